#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace hm {

// The player's persistent key-value store. Writes become durable only on save(), which commits
// everything written since the last save at once: after a crash every key holds either its old
// or its new value.
class SettingsStore {
  public:
    virtual ~SettingsStore() = default;

    virtual bool hasKey(std::string_view key) const = 0;
    virtual std::optional<long long> getInt(std::string_view key) const = 0;
    virtual std::optional<std::string> getString(std::string_view key) const = 0;
    virtual void setInt(std::string_view key, long long value) = 0;
    virtual void setString(std::string_view key, std::string_view value) = 0;
    virtual void deleteKey(std::string_view key) = 0;
    // Returns false (and logs why) when the commit failed; nothing written since the last
    // successful save is lost from memory, so a later save may still succeed.
    virtual bool save() = 0;

    // A damaged store file that was moved out of the way (and kept, never deleted) so that a
    // fresh one could take its place: the player is told where it went.
    struct KeptAside {
        std::filesystem::path file;
        int recoveredKeys = 0;  // how many entries could still be read from it
    };
    // Every file moved aside since the store was opened, oldest first; stores that never move
    // a file have none.
    virtual std::vector<KeptAside> keptAside() const { return {}; }

    long long getInt(std::string_view key, long long fallback) const {
        return getInt(key).value_or(fallback);
    }
    std::string getString(std::string_view key, std::string_view fallback) const {
        auto v = getString(key);
        return v ? *v : std::string(fallback);
    }
};

}  // namespace hm
