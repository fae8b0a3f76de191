#pragma once

#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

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

    enum class Access {
        ReadWrite,
        // For commands that only look: nothing in the folder is created, changed or moved
        // (SQLite may add its shared-memory index beside the file where the folder allows it),
        // so a read-only profile folder works. A missing file reads as an empty store; a damaged
        // one is left where it is and reported as the failure; save() writes nothing and
        // returns false while there are unsaved writes.
        ReadOnly,
    };

    // Opens or creates `file`; fails only when no usable store can be had there at all
    // (unwritable folder, file held locked by another program, ...).
    static Expected<std::unique_ptr<SqliteSettingsStore>> open(std::filesystem::path file,
                                                               Access access = Access::ReadWrite);
    // The player's store: kFileName in `dir`, or in defaultProfileDir() when `dir` is empty;
    // the folder is created when missing (for writing only).
    static Expected<std::unique_ptr<SqliteSettingsStore>> openProfile(
        const std::string& dir, Access access = Access::ReadWrite);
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

    std::vector<KeptAside> keptAside() const override { return keptAside_; }

    const std::filesystem::path& file() const { return file_; }
    bool readOnly() const { return access_ == Access::ReadOnly; }

    // $XDG_DATA_HOME/hexmachina when XDG_DATA_HOME is an absolute path, else
    // ~/.local/share/hexmachina; created when missing. Fails when there is no home folder or
    // the folder cannot be created.
    static Expected<std::filesystem::path> defaultProfileDir();

    struct Connection;  // the SQLite handle and its prepared statements

  private:
    // Throws std::runtime_error when no store can be had; open() turns that into its Failure.
    SqliteSettingsStore(std::filesystem::path file, Access access);

    using Value = std::variant<long long, std::string>;
    std::optional<Value> read(std::string_view key) const;
    // Moves a damaged file aside and opens a fresh one holding what could be read from it, the
    // unsaved writes kept on top. Why the fresh file could not be opened, "" when it was.
    std::string startAfresh(const std::string& why);
    bool writePending();
    int lastWriteError_ = 0;  // SQLite's code of the last failed write
    std::string lastWriteMessage_;

    std::filesystem::path file_;
    std::vector<KeptAside> keptAside_;
    Access access_;
    std::unique_ptr<Connection> db_;  // null for a read-only store whose file does not exist
    // Written but not saved; nullopt marks a deletion.
    std::map<std::string, std::optional<Value>, std::less<>> pending_;
};

}  // namespace hm
