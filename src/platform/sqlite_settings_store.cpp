#include "platform/sqlite_settings_store.hpp"

#include <pwd.h>
#include <sqlite3.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <ctime>
#include <stdexcept>
#include <utility>
#include <vector>

#include "platform/log.hpp"

namespace hm {

namespace {

// Long enough to ride out another instance of the game saving at the same moment.
constexpr int kBusyTimeoutMs = 5000;

constexpr const char* kCreateTable =
    "CREATE TABLE IF NOT EXISTS settings ("
    " key TEXT PRIMARY KEY NOT NULL,"
    " kind TEXT NOT NULL CHECK (kind IN ('int', 'text')),"
    " int_value INTEGER,"
    " text_value TEXT)";
constexpr const char* kSelect = "SELECT kind, int_value, text_value FROM settings WHERE key = ?1";
constexpr const char* kUpsert =
    "INSERT INTO settings (key, kind, int_value, text_value) VALUES (?1, ?2, ?3, ?4)"
    " ON CONFLICT (key) DO UPDATE SET kind = excluded.kind, int_value = excluded.int_value,"
    " text_value = excluded.text_value";
constexpr const char* kDelete = "DELETE FROM settings WHERE key = ?1";
constexpr const char* kSelectAll = "SELECT key, kind, int_value, text_value FROM settings";

struct StatementDeleter {
    void operator()(sqlite3_stmt* statement) const { sqlite3_finalize(statement); }
};
using Statement = std::unique_ptr<sqlite3_stmt, StatementDeleter>;

struct DatabaseDeleter {
    void operator()(sqlite3* db) const { sqlite3_close(db); }
};
using Database = std::unique_ptr<sqlite3, DatabaseDeleter>;

// A view may hold no data pointer at all, and SQLite binds a null pointer as NULL, not "".
void bindText(sqlite3_stmt* statement, int index, std::string_view text) {
    sqlite3_bind_text(statement, index, text.empty() ? "" : text.data(),
                      static_cast<int>(text.size()), SQLITE_STATIC);
}

// Why a file could not be opened: damaged files are moved aside, anything else (permissions,
// locks, a full disk) is not the file's fault and must leave it alone.
enum class OpenStatus { Ok, Unusable, Failed };

struct OpenError {
    OpenStatus status = OpenStatus::Ok;
    std::string message;
};

// Anything but trouble with the surroundings (locks, permissions, the disk, memory) means the
// file itself cannot serve as a store: "unsupported file format", for one, is a plain
// SQLITE_ERROR. Erring this way is safe because an unusable file is moved aside, never deleted.
bool isDamage(int rc) {
    switch (rc & 0xff) {
        case SQLITE_BUSY:
        case SQLITE_LOCKED:
        case SQLITE_NOMEM:
        case SQLITE_IOERR:
        case SQLITE_CANTOPEN:
        case SQLITE_PERM:
        case SQLITE_READONLY:
        case SQLITE_FULL:
        case SQLITE_INTERRUPT:
        case SQLITE_AUTH:
        case SQLITE_NOLFS:
            return false;
        default:
            return true;
    }
}

OpenError errorFrom(sqlite3* db, int rc, std::string_view what) {
    return {isDamage(rc) ? OpenStatus::Unusable : OpenStatus::Failed,
            std::string(what) + ": " + (db ? sqlite3_errmsg(db) : sqlite3_errstr(rc))};
}

// The file may come from anywhere (a copied profile, a damaged disk): keep SQLite from running
// anything its schema asks for and from letting statements rewrite the file format.
void harden(sqlite3* db) {
    sqlite3_db_config(db, SQLITE_DBCONFIG_DEFENSIVE, 1, nullptr);
    sqlite3_db_config(db, SQLITE_DBCONFIG_TRUSTED_SCHEMA, 0, nullptr);
    sqlite3_busy_timeout(db, kBusyTimeoutMs);
}

// Runs `sql` and returns the first column of its first row ("" when there is none).
int queryText(sqlite3* db, const char* sql, std::string& result) {
    sqlite3_stmt* raw = nullptr;
    int rc = sqlite3_prepare_v2(db, sql, -1, &raw, nullptr);
    Statement statement(raw);
    if (rc != SQLITE_OK) return rc;
    result.clear();
    rc = sqlite3_step(statement.get());
    if (rc == SQLITE_ROW) {
        if (const auto* text = sqlite3_column_text(statement.get(), 0)) {
            result.assign(reinterpret_cast<const char*>(text),
                          static_cast<std::size_t>(sqlite3_column_bytes(statement.get(), 0)));
        }
        return SQLITE_OK;
    }
    return rc == SQLITE_DONE ? SQLITE_OK : rc;
}

std::string utcTimestamp() {
    const std::time_t now = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
    std::tm utc{};
    gmtime_r(&now, &utc);
    char text[32];
    std::strftime(text, sizeof text, "%Y%m%dT%H%M%SZ", &utc);
    return text;
}

std::filesystem::path withSuffix(const std::filesystem::path& file, std::string_view suffix) {
    std::filesystem::path result = file;
    result += std::string(suffix);
    return result;
}

// Renames the damaged file, and the journal files that belong to it, out of the way. The
// journals go along because replaying one onto a fresh file would damage that one too.
std::filesystem::path moveAside(const std::filesystem::path& file) {
    const std::string stamp = ".corrupt-" + utcTimestamp();
    std::filesystem::path aside = withSuffix(file, stamp);
    for (int n = 2; std::filesystem::exists(aside); ++n) {
        aside = withSuffix(file, stamp + "-" + std::to_string(n));
    }
    std::error_code error;
    std::filesystem::rename(file, aside, error);
    if (error) {
        throw std::runtime_error("cannot move the damaged settings file " + file.string() +
                                 " aside: " + error.message());
    }
    for (const char* journal : {"-wal", "-journal"}) {
        if (std::filesystem::exists(withSuffix(file, journal), error)) {
            std::filesystem::rename(withSuffix(file, journal), withSuffix(aside, journal), error);
        }
    }
    std::filesystem::remove(withSuffix(file, "-shm"), error);  // only an index of the WAL
    return aside;
}

}  // namespace

struct SqliteSettingsStore::Connection {
    Database db;  // declared first: the statements must be finalised before it closes
    Statement select;
    Statement upsert;
    Statement remove;
    Statement begin;
    Statement commit;
    Statement rollback;

    static OpenError open(const std::filesystem::path& file, std::unique_ptr<Connection>& out);
    static OpenError openReadOnly(const std::filesystem::path& file,
                                  std::unique_ptr<Connection>& out);
    bool prepare(const char* sql, Statement& statement);
};

bool SqliteSettingsStore::Connection::prepare(const char* sql, Statement& statement) {
    sqlite3_stmt* raw = nullptr;
    const int rc = sqlite3_prepare_v3(db.get(), sql, -1, SQLITE_PREPARE_PERSISTENT, &raw, nullptr);
    statement.reset(raw);
    return rc == SQLITE_OK;
}

OpenError SqliteSettingsStore::Connection::open(const std::filesystem::path& file,
                                                std::unique_ptr<Connection>& out) {
    auto connection = std::make_unique<Connection>();
    sqlite3* raw = nullptr;
    int rc =
        sqlite3_open_v2(file.c_str(), &raw, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    connection->db.reset(raw);
    if (rc != SQLITE_OK) return errorFrom(raw, rc, "open");
    sqlite3* db = raw;
    harden(db);

    // Nothing is written before the file is known to be a settings store of ours (or empty):
    // a file that gets moved aside must stay exactly as it was found. The first statement reads
    // the header, so a file that is not SQLite shows up here.
    std::string check;
    if ((rc = queryText(db, "PRAGMA quick_check", check)) != SQLITE_OK) {
        return errorFrom(db, rc, "quick check");
    }
    if (check != "ok") return {OpenStatus::Unusable, "quick check: " + check};
    std::string type;
    if ((rc = queryText(db, "SELECT type FROM sqlite_schema WHERE name = 'settings'", type)) !=
        SQLITE_OK) {
        return errorFrom(db, rc, "schema");
    }
    if (!type.empty() && type != "table") {
        return {OpenStatus::Unusable, "'settings' is a " + type + ", not a table"};
    }
    const bool fresh = type.empty();
    // A table of that name from some other program has other columns: preparing fails.
    auto prepareAccess = [&connection] {
        return connection->prepare(kSelect, connection->select) &&
               connection->prepare(kUpsert, connection->upsert) &&
               connection->prepare(kDelete, connection->remove);
    };
    if (!fresh && !prepareAccess()) {
        return errorFrom(db, sqlite3_errcode(db), "foreign settings table");
    }

    std::string mode;
    if ((rc = queryText(db, "PRAGMA journal_mode=WAL", mode)) != SQLITE_OK) {
        return errorFrom(db, rc, "journal mode");
    }
    if (mode != "wal") debugLog("settings: WAL journal unavailable, using " + mode);
    if ((rc = sqlite3_exec(db, "PRAGMA synchronous=FULL", nullptr, nullptr, nullptr)) !=
        SQLITE_OK) {
        return errorFrom(db, rc, "synchronous");
    }
    if (fresh) {
        if ((rc = sqlite3_exec(db, kCreateTable, nullptr, nullptr, nullptr)) != SQLITE_OK) {
            return errorFrom(db, rc, "create table");
        }
        if (!prepareAccess()) return errorFrom(db, sqlite3_errcode(db), "prepare");
    }
    if (!connection->prepare("BEGIN IMMEDIATE", connection->begin) ||
        !connection->prepare("COMMIT", connection->commit) ||
        !connection->prepare("ROLLBACK", connection->rollback)) {
        return errorFrom(db, sqlite3_errcode(db), "prepare");
    }
    out = std::move(connection);
    return {};
}

namespace {

// "file:" URI of a path, every byte outside the plain ones escaped ("?" and "#" would end it).
std::string fileUri(const std::filesystem::path& file) {
    static const char* hex = "0123456789ABCDEF";
    std::string uri = "file:";
    for (const unsigned char ch : std::filesystem::absolute(file).string()) {
        if ((ch >= 'a' && ch <= 'z') || (ch >= 'A' && ch <= 'Z') || (ch >= '0' && ch <= '9') ||
            ch == '/' || ch == '-' || ch == '_' || ch == '.' || ch == '~') {
            uri += static_cast<char>(ch);
        } else {
            uri += '%';
            uri += hex[ch >> 4];
            uri += hex[ch & 15];
        }
    }
    return uri;
}

}  // namespace

OpenError SqliteSettingsStore::Connection::openReadOnly(const std::filesystem::path& file,
                                                        std::unique_ptr<Connection>& out) {
    auto connection = std::make_unique<Connection>();
    sqlite3* raw = nullptr;
    int rc = sqlite3_open_v2(file.c_str(), &raw, SQLITE_OPEN_READONLY, nullptr);
    connection->db.reset(raw);
    if (rc != SQLITE_OK) return errorFrom(raw, rc, "open");
    sqlite3* db = raw;
    harden(db);
    // The same checks as for writing, but nothing is set up: no journal mode, no table.
    std::string check;
    rc = queryText(db, "PRAGMA quick_check", check);
    // A WAL file needs its shared-memory index beside it, which a read-only folder cannot hold.
    // When no log is waiting to be merged, the file alone is the whole store and can be read as
    // unchanging; with a log waiting, reading the file alone would show old values.
    std::error_code ec;
    const auto wal = std::filesystem::path(file.string() + "-wal");
    if ((rc & 0xff) == SQLITE_READONLY || (rc & 0xff) == SQLITE_CANTOPEN) {
        if (std::filesystem::exists(wal, ec) && std::filesystem::file_size(wal, ec) > 0) {
            return {OpenStatus::Failed,
                    "its folder cannot be written and it has unmerged changes in " + wal.string()};
        }
        connection = std::make_unique<Connection>();
        raw = nullptr;
        rc = sqlite3_open_v2((fileUri(file) + "?immutable=1").c_str(), &raw,
                             SQLITE_OPEN_READONLY | SQLITE_OPEN_URI, nullptr);
        connection->db.reset(raw);
        if (rc != SQLITE_OK) return errorFrom(raw, rc, "open");
        db = raw;
        harden(db);
        rc = queryText(db, "PRAGMA quick_check", check);
    }
    if (rc != SQLITE_OK) return errorFrom(db, rc, "quick check");
    if (check != "ok") return {OpenStatus::Unusable, "quick check: " + check};
    std::string type;
    if ((rc = queryText(db, "SELECT type FROM sqlite_schema WHERE name = 'settings'", type)) !=
        SQLITE_OK) {
        return errorFrom(db, rc, "schema");
    }
    if (!type.empty() && type != "table") {
        return {OpenStatus::Unusable, "'settings' is a " + type + ", not a table"};
    }
    // An empty database is an empty store: with no table there is no statement to prepare.
    if (!type.empty() && !connection->prepare(kSelect, connection->select)) {
        return errorFrom(db, sqlite3_errcode(db), "foreign settings table");
    }
    out = std::move(connection);
    return {};
}

namespace {

struct SalvagedRow {
    std::string key;
    std::variant<long long, std::string> value;
};

// Reads whatever rows a damaged file still yields, stopping at the first damaged page.
std::vector<SalvagedRow> salvage(const std::filesystem::path& file) {
    std::vector<SalvagedRow> rows;
    sqlite3* raw = nullptr;
    const int rc = sqlite3_open_v2(file.c_str(), &raw, SQLITE_OPEN_READONLY, nullptr);
    Database db(raw);
    if (rc != SQLITE_OK) return rows;
    harden(db.get());
    sqlite3_stmt* rawStatement = nullptr;
    if (sqlite3_prepare_v2(db.get(), kSelectAll, -1, &rawStatement, nullptr) != SQLITE_OK) {
        return rows;
    }
    Statement statement(rawStatement);
    sqlite3_stmt* s = statement.get();
    while (sqlite3_step(s) == SQLITE_ROW) {
        if (sqlite3_column_type(s, 0) != SQLITE_TEXT) continue;
        const auto* key = reinterpret_cast<const char*>(sqlite3_column_text(s, 0));
        SalvagedRow row{std::string(key, static_cast<std::size_t>(sqlite3_column_bytes(s, 0))),
                        0LL};
        const auto* kind = reinterpret_cast<const char*>(sqlite3_column_text(s, 1));
        const std::string_view kindText = kind ? kind : "";
        if (kindText == "int" && sqlite3_column_type(s, 2) == SQLITE_INTEGER) {
            row.value = static_cast<long long>(sqlite3_column_int64(s, 2));
        } else if (kindText == "text" && sqlite3_column_type(s, 3) == SQLITE_TEXT) {
            const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(s, 3));
            row.value = std::string(text, static_cast<std::size_t>(sqlite3_column_bytes(s, 3)));
        } else {
            continue;
        }
        rows.push_back(std::move(row));
    }
    return rows;
}

}  // namespace

SqliteSettingsStore::SqliteSettingsStore(std::filesystem::path file, Access access)
    : file_(std::move(file)), access_(access) {
    if (access_ == Access::ReadOnly) {
        std::error_code ec;
        if (!std::filesystem::exists(file_, ec) && !ec) return;  // nothing stored yet
        const OpenError error = Connection::openReadOnly(file_, db_);
        if (error.status == OpenStatus::Unusable) {
            throw std::runtime_error("the settings file " + file_.string() +
                                     " is damaged or not a settings file (" + error.message +
                                     "); it was left as it is");
        }
        if (error.status != OpenStatus::Ok) {
            throw std::runtime_error("cannot read the settings file " + file_.string() + ": " +
                                     error.message);
        }
        return;
    }
    OpenError error = Connection::open(file_, db_);
    if (error.status == OpenStatus::Unusable) {
        const std::string fresh = startAfresh(error.message);
        error = fresh.empty() ? OpenError{} : OpenError{OpenStatus::Failed, fresh};
    }
    if (error.status != OpenStatus::Ok) {
        throw std::runtime_error("cannot open the settings file " + file_.string() + ": " +
                                 error.message);
    }
}

std::string SqliteSettingsStore::startAfresh(const std::string& why) {
    db_.reset();
    const std::filesystem::path aside = moveAside(file_);
    std::vector<SalvagedRow> rows = salvage(aside);
    // Reading may leave an index and an empty journal beside the damaged file; neither holds
    // anything of the player's.
    std::error_code ignored;
    std::filesystem::remove(withSuffix(aside, "-shm"), ignored);
    if (std::filesystem::file_size(withSuffix(aside, "-wal"), ignored) == 0) {
        std::filesystem::remove(withSuffix(aside, "-wal"), ignored);
    }
    debugLog("settings: " + file_.string() + " is not a usable settings file (" + why +
             "); moved it to " + aside.string() + " and started afresh with " +
             std::to_string(rows.size()) + " keys recovered from it");
    keptAside_.push_back({aside, static_cast<int>(rows.size())});
    const OpenError error = Connection::open(file_, db_);
    if (error.status != OpenStatus::Ok)
        return error.message.empty() ? "cannot open" : error.message;
    // What was written since it was opened is newer than anything read back from it.
    for (SalvagedRow& row : rows) pending_.try_emplace(row.key, std::move(row.value));
    if (!pending_.empty()) writePending();
    return {};
}

SqliteSettingsStore::~SqliteSettingsStore() = default;

Expected<std::unique_ptr<SqliteSettingsStore>> SqliteSettingsStore::open(std::filesystem::path file,
                                                                         Access access) {
    try {
        return std::unique_ptr<SqliteSettingsStore>(
            new SqliteSettingsStore(std::move(file), access));
    } catch (const std::runtime_error& e) {
        return Failure{e.what()};
    }
}

Expected<std::unique_ptr<SqliteSettingsStore>> SqliteSettingsStore::openProfile(
    const std::string& dir, Access access) {
    std::filesystem::path folder = dir;
    if (folder.empty()) {
        Expected<std::filesystem::path> profile = defaultProfileDir();
        if (!profile) {
            if (access == Access::ReadWrite) return Failure{profile.error()};
            // Reading from a profile that cannot even be made: there is nothing stored in it.
            return std::unique_ptr<SqliteSettingsStore>(new SqliteSettingsStore({}, access));
        }
        folder = *profile;
    }
    if (access == Access::ReadWrite) {
        std::error_code error;
        std::filesystem::create_directories(folder, error);
        if (error)
            return Failure{"cannot create the profile folder " + folder.string() + ": " +
                           error.message()};
    }
    return open(folder / kFileName, access);
}

std::optional<SqliteSettingsStore::Value> SqliteSettingsStore::read(std::string_view key) const {
    if (const auto it = pending_.find(key); it != pending_.end()) return it->second;
    if (!db_ || !db_->select) return std::nullopt;  // read-only, and nothing stored

    sqlite3_stmt* s = db_->select.get();
    bindText(s, 1, key);
    std::optional<Value> value;
    const int rc = sqlite3_step(s);
    if (rc == SQLITE_ROW) {
        const auto* kind = reinterpret_cast<const char*>(sqlite3_column_text(s, 0));
        const std::string_view kindText = kind ? kind : "";
        if (kindText == "int") {
            value = static_cast<long long>(sqlite3_column_int64(s, 1));
        } else {
            const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(s, 2));
            value = text ? std::string(text, static_cast<std::size_t>(sqlite3_column_bytes(s, 2)))
                         : std::string();
        }
    } else if (rc != SQLITE_DONE) {
        debugLog("settings: reading '" + std::string(key) +
                 "' failed: " + sqlite3_errmsg(db_->db.get()));
    }
    sqlite3_reset(s);
    sqlite3_clear_bindings(s);
    return value;
}

bool SqliteSettingsStore::hasKey(std::string_view key) const {
    return read(key).has_value();
}

std::optional<long long> SqliteSettingsStore::getInt(std::string_view key) const {
    const std::optional<Value> value = read(key);
    if (!value || !std::holds_alternative<long long>(*value)) return std::nullopt;
    return std::get<long long>(*value);
}

std::optional<std::string> SqliteSettingsStore::getString(std::string_view key) const {
    std::optional<Value> value = read(key);
    if (!value || !std::holds_alternative<std::string>(*value)) return std::nullopt;
    return std::get<std::string>(std::move(*value));
}

void SqliteSettingsStore::setInt(std::string_view key, long long value) {
    pending_.insert_or_assign(std::string(key), Value(value));
}

void SqliteSettingsStore::setString(std::string_view key, std::string_view value) {
    pending_.insert_or_assign(std::string(key), Value(std::string(value)));
}

void SqliteSettingsStore::deleteKey(std::string_view key) {
    pending_.insert_or_assign(std::string(key), std::nullopt);
}

namespace {
int stepOnce(sqlite3_stmt* statement) {
    const int rc = sqlite3_step(statement);
    sqlite3_reset(statement);
    sqlite3_clear_bindings(statement);
    return rc;
}
}  // namespace

bool SqliteSettingsStore::save() {
    if (pending_.empty()) return true;
    if (access_ == Access::ReadOnly) {
        debugLog("settings: " + file_.string() + " is open for reading only; " +
                 std::to_string(pending_.size()) + " unsaved keys were not written");
        return false;
    }
    if (writePending()) return true;
    // Damage that the checks at opening did not see shows itself only when pages are written:
    // the file goes aside as it would have then, and the save is made into a fresh one.
    const int code = lastWriteError_ & 0xff;
    if (code != SQLITE_CORRUPT && code != SQLITE_NOTADB) return false;
    return startAfresh(lastWriteMessage_).empty() && pending_.empty();
}

bool SqliteSettingsStore::writePending() {
    if (!db_) return false;
    sqlite3* db = db_->db.get();
    auto fail = [&](std::string_view what) {
        // Kept before the rollback, which would clear it.
        lastWriteError_ = sqlite3_errcode(db);
        lastWriteMessage_ = sqlite3_errmsg(db);
        debugLog("settings: save failed (" + std::string(what) + "): " + sqlite3_errmsg(db) + "; " +
                 std::to_string(pending_.size()) + " unsaved keys kept for the next save");
        if (sqlite3_get_autocommit(db) == 0) stepOnce(db_->rollback.get());
        return false;
    };

    if (stepOnce(db_->begin.get()) != SQLITE_DONE) return fail("begin");
    for (const auto& [key, value] : pending_) {
        int rc;
        if (!value) {
            sqlite3_stmt* s = db_->remove.get();
            bindText(s, 1, key);
            rc = stepOnce(s);
        } else {
            sqlite3_stmt* s = db_->upsert.get();
            bindText(s, 1, key);
            if (const auto* number = std::get_if<long long>(&*value)) {
                bindText(s, 2, "int");
                sqlite3_bind_int64(s, 3, *number);
                sqlite3_bind_null(s, 4);
            } else {
                const std::string& text = std::get<std::string>(*value);
                bindText(s, 2, "text");
                sqlite3_bind_null(s, 3);
                bindText(s, 4, text);
            }
            rc = stepOnce(s);
        }
        if (rc != SQLITE_DONE) return fail("write '" + key + "'");
    }
    if (stepOnce(db_->commit.get()) != SQLITE_DONE) return fail("commit");
    pending_.clear();
    return true;
}

Expected<std::filesystem::path> SqliteSettingsStore::defaultProfileDir() {
    std::filesystem::path base;
    const char* xdg = std::getenv("XDG_DATA_HOME");
    if (xdg != nullptr && std::filesystem::path(xdg).is_absolute()) {
        base = xdg;
    } else {
        const char* home = std::getenv("HOME");
        std::string homeDir = home != nullptr ? home : "";
        if (homeDir.empty()) {
            passwd entry{};
            passwd* found = nullptr;
            std::vector<char> buffer(16384);
            if (getpwuid_r(getuid(), &entry, buffer.data(), buffer.size(), &found) == 0 &&
                found != nullptr && found->pw_dir != nullptr) {
                homeDir = found->pw_dir;
            }
        }
        if (homeDir.empty()) {
            return Failure{"no profile folder: neither XDG_DATA_HOME nor HOME is set"};
        }
        base = std::filesystem::path(homeDir) / ".local" / "share";
    }
    const std::filesystem::path dir = base / "hexmachina";
    std::error_code error;
    std::filesystem::create_directories(dir, error);
    if (error) {
        return Failure{"cannot create the profile folder " + dir.string() + ": " + error.message()};
    }
    return dir;
}

}  // namespace hm
