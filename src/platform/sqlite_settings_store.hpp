#pragma once

#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <variant>

#include "platform/expected.hpp"
#include "platform/settings_store.hpp"

namespace hm {

// The player's settings in one SQLite file. Writes wait in memory until save(), which commits
// all of them in one transaction (WAL journal, synchronous=FULL): when save() returns true they
// survive a crash or power cut, and a crash at any moment leaves every key at its old or its new
// value. Unsaved writes are dropped when the store is destroyed.
//
// A file that is not a usable settings database (not SQLite, damaged, foreign schema) is never
// deleted: it is renamed to "<file>.corrupt-<UTC timestamp>", whatever rows can still be read
// from it are carried over, and a fresh store is started. Errors after opening are logged and
// reported through return values, never thrown.
class SqliteSettingsStore final : public SettingsStore {
  public:
    static constexpr const char* kFileName = "settings.sqlite3";

    // Opens or creates `file`; fails only when no usable store can be had there at all
    // (unwritable folder, file held locked by another program, ...).
    static Expected<std::unique_ptr<SqliteSettingsStore>> open(std::filesystem::path file);
    // The player's store: kFileName in `dir`, or in defaultProfileDir() when `dir` is empty;
    // the folder is created when missing.
    static Expected<std::unique_ptr<SqliteSettingsStore>> openProfile(const std::string& dir);
    ~SqliteSettingsStore() override;
    SqliteSettingsStore(const SqliteSettingsStore&) = delete;
    SqliteSettingsStore& operator=(const SqliteSettingsStore&) = delete;

    bool hasKey(std::string_view key) const override;
    std::optional<long long> getInt(std::string_view key) const override;
    std::optional<std::string> getString(std::string_view key) const override;
    void setInt(std::string_view key, long long value) override;
    void setString(std::string_view key, std::string_view value) override;
    void deleteKey(std::string_view key) override;
    bool save() override;

    using SettingsStore::getInt;
    using SettingsStore::getString;

    const std::filesystem::path& file() const { return file_; }

    // $XDG_DATA_HOME/hexmachina when XDG_DATA_HOME is an absolute path, else
    // ~/.local/share/hexmachina; created when missing. Fails when there is no home folder or
    // the folder cannot be created.
    static Expected<std::filesystem::path> defaultProfileDir();

    struct Connection;  // the SQLite handle and its prepared statements

  private:
    // Throws std::runtime_error when no store can be had; open() turns that into its Failure.
    explicit SqliteSettingsStore(std::filesystem::path file);

    using Value = std::variant<long long, std::string>;
    std::optional<Value> read(std::string_view key) const;

    std::filesystem::path file_;
    std::unique_ptr<Connection> db_;
    // Written but not saved; nullopt marks a deletion.
    std::map<std::string, std::optional<Value>, std::less<>> pending_;
};

}  // namespace hm
