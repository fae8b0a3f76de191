#pragma once

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <variant>

#include "platform/settings_store.hpp"

namespace hm {

// Settings kept in memory, for tests and tools. It keeps the difference between written and
// saved values so that tests can check what a crash would leave behind (discardUnsaved()).
class MemorySettingsStore final : public SettingsStore {
  public:
    bool hasKey(std::string_view key) const override;
    std::optional<long long> getInt(std::string_view key) const override;
    std::optional<std::string> getString(std::string_view key) const override;
    void setInt(std::string_view key, long long value) override;
    void setString(std::string_view key, std::string_view value) override;
    void deleteKey(std::string_view key) override;
    bool save() override;

    using SettingsStore::getInt;
    using SettingsStore::getString;

    // Forgets every write since the last save, as a crash would.
    void discardUnsaved();
    int saveCount() const { return saveCount_; }
    bool hasUnsaved() const { return !pending_.empty(); }

  private:
    using Value = std::variant<long long, std::string>;
    const Value* find(std::string_view key) const;

    std::map<std::string, Value, std::less<>> saved_;
    // nullopt marks a deletion that is not saved yet.
    std::map<std::string, std::optional<Value>, std::less<>> pending_;
    int saveCount_ = 0;
};

}  // namespace hm
