/*
 * Keeps one player's records and leaderboards in a shared SQLite file. write() changes the
 * in-memory mirror and wakes the worker, whose cycle() opens the file when needed, flushes pending
 * writes, runs submitted jobs and polls the change log for rows by other devices. What it finds
 * goes back into the mirror, from which read() answers without touching the file. The connection
 * and the retry state belong to the worker, so the destructor stops it before closing. The game
 * services submit jobs that get the open database or null, and post their answers back.
 */
#include "platform/headless/sqlite_cloud.hpp"

#include <sqlite3.h>

#include <ctime>
#include <set>
#include <stdexcept>
#include <vector>

#include "platform/log.hpp"

namespace hm {
namespace {

// Runs at each open, so every statement is IF NOT EXISTS and leaves existing tables alone.
// AUTOINCREMENT never hands out an old seq again, which keeps the devices' marks valid. A new
// device starts at mark 0, below the first seq, and so reads the whole log.
constexpr const char* kSchema =
    "CREATE TABLE IF NOT EXISTS devices ("
    " id INTEGER PRIMARY KEY AUTOINCREMENT, name TEXT NOT NULL, player TEXT NOT NULL,"
    " mark INTEGER NOT NULL DEFAULT 0, UNIQUE (name, player));"
    "CREATE TABLE IF NOT EXISTS records ("
    " player TEXT NOT NULL, key TEXT NOT NULL, value TEXT NOT NULL, PRIMARY KEY (player, key));"
    "CREATE TABLE IF NOT EXISTS changes ("
    " seq INTEGER PRIMARY KEY AUTOINCREMENT, player TEXT NOT NULL, key TEXT NOT NULL,"
    " device INTEGER NOT NULL);"
    "CREATE TABLE IF NOT EXISTS players (name TEXT PRIMARY KEY NOT NULL);"
    "CREATE TABLE IF NOT EXISTS leaderboard ("
    " board TEXT NOT NULL, player TEXT NOT NULL, score INTEGER NOT NULL, PRIMARY KEY (board, "
    "player));";

struct StatementDeleter {
    void operator()(sqlite3_stmt* s) const { sqlite3_finalize(s); }
};
using Statement = std::unique_ptr<sqlite3_stmt, StatementDeleter>;

// One statement with its parameters bound in order; reset when it goes out of scope.
class Query {
  public:
    // A failed prepare is remembered instead of thrown: binding then does nothing and step()
    // returns the prepare error, so callers can chain calls and check only the last result.
    Query(sqlite3* db, const char* sql) {
        sqlite3_stmt* raw = nullptr;
        rc_ = sqlite3_prepare_v2(db, sql, -1, &raw, nullptr);
        statement_.reset(raw);
        prepared_ = rc_ == SQLITE_OK && statement_;
    }
    bool ok() const { return prepared_; }
    Query& text(std::string_view value) {
        // SQLITE_TRANSIENT makes SQLite copy the bytes, so the view may die before step(). The
        // index is raised before use because parameters count from 1.
        if (ok())
            sqlite3_bind_text(statement_.get(), ++index_, value.data(),
                              static_cast<int>(value.size()), SQLITE_TRANSIENT);
        return *this;
    }
    Query& integer(long long value) {
        if (ok()) sqlite3_bind_int64(statement_.get(), ++index_, value);
        return *this;
    }
    // SQLITE_ROW, SQLITE_DONE or an error code.
    int step() { return ok() ? (rc_ = sqlite3_step(statement_.get())) : rc_; }
    // Folds a returned row into SQLITE_DONE, so callers that need no rows compare with one value.
    int run() {
        const int rc = step();
        return rc == SQLITE_ROW ? SQLITE_DONE : rc;
    }
    // Valid only after step() returned SQLITE_ROW; columns count from 0, unlike parameters. The
    // text is fetched before its byte count because fetching may convert the value. SQL NULL
    // becomes an empty string.
    std::string column(int i) const {
        const auto* t = reinterpret_cast<const char*>(sqlite3_column_text(statement_.get(), i));
        return t ? std::string(t,
                               static_cast<std::size_t>(sqlite3_column_bytes(statement_.get(), i)))
                 : std::string();
    }
    long long number(int i) const { return sqlite3_column_int64(statement_.get(), i); }
    int code() const { return rc_; }

  private:
    Statement statement_;
    int rc_ = SQLITE_ERROR;
    bool prepared_ = false;
    int index_ = 0;
};

// Extended codes keep the primary code in the low byte: 779 (SQLITE_CORRUPT_INDEX) & 0xff is 11,
// SQLITE_CORRUPT. Lock and I/O errors are not damage, so they lead to a retry and never to moving
// the file.
bool isDamage(int rc) {
    const int primary = rc & 0xff;
    return primary == SQLITE_CORRUPT || primary == SQLITE_NOTADB;
}

// Sixteen characters without colons, fit for a file name. gmtime_r fills a local struct, where
// gmtime would share a static one between threads.
std::string utcStamp() {
    const std::time_t now = std::time(nullptr);
    std::tm utc{};
    gmtime_r(&now, &utc);
    char text[32];
    std::strftime(text, sizeof text, "%Y%m%dT%H%M%SZ", &utc);
    return text;
}

// Appends to the file name itself, where operator/ would add a path component: cloud.sqlite plus
// -wal is cloud.sqlite-wal.
std::filesystem::path plus(const std::filesystem::path& file, std::string_view suffix) {
    std::filesystem::path p = file;
    p += std::string(suffix);
    return p;
}

// Keeps a damaged file (and its journals) under another name: nothing of the player's is
// deleted, and the next open starts a fresh file.
bool moveAside(const std::filesystem::path& file, std::string& message) {
    std::filesystem::path aside = plus(file, ".corrupt-" + utcStamp());
    // The stamp has a resolution of one second, and a rename can replace an existing file, so a
    // second move within that second takes -2, the next -3.
    for (int n = 2; std::filesystem::exists(aside); ++n)
        aside = plus(file, ".corrupt-" + utcStamp() + "-" + std::to_string(n));
    std::error_code error;
    std::filesystem::rename(file, aside, error);
    if (error) {
        message =
            "cloud: cannot move the damaged file " + file.string() + " aside: " + error.message();
        return false;
    }
    // The journals take the new name too, since -wal can hold commits that are not in the main
    // file yet. Errors here do not undo the move.
    for (const char* journal : {"-wal", "-journal"})
        if (std::filesystem::exists(plus(file, journal), error))
            std::filesystem::rename(plus(file, journal), plus(aside, journal), error);
    // Only an index into the WAL, which SQLite can rebuild, so it is not kept.
    std::filesystem::remove(plus(file, "-shm"), error);
    message = "cloud: " + file.string() + " is not a usable cloud file; moved it to " +
              aside.string() + " and started a fresh one";
    return true;
}

}  // namespace

// Owns the handle from before the open call, because sqlite3_open_v2 usually yields a handle that
// needs closing even when it fails.
struct SqliteCloudStore::Connection {
    sqlite3* db = nullptr;
    ~Connection() {
        if (db) sqlite3_close(db);
    }
};

SqliteCloudStore::SqliteCloudStore(MainThreadQueue& queue, std::filesystem::path file,
                                   std::string player, std::string device, Options options)
    : CloudStore(queue),
      queue_(&queue),
      file_(std::move(file)),
      player_(std::move(player)),
      device_(std::move(device)),
      options_(options) {
    // Checks the members, as the parameters have been moved from. Neither the file nor the worker
    // is touched before initialise().
    if (!isValidPlayerId(player_))
        throw std::invalid_argument("not a usable player name: \"" + player_ + "\"");
    if (device_.empty()) throw std::invalid_argument("a cloud device needs a name");
}

SqliteCloudStore::~SqliteCloudStore() {
    worker_.stop();
    close();
}

void SqliteCloudStore::initialise() {
    worker_.start([this] { cycle(); }, options_.pollInterval);
}

std::optional<std::string> SqliteCloudStore::read(std::string_view key) const {
    return mirror_.read(key);
}

void SqliteCloudStore::write(std::string_view key, std::string_view text) {
    if (mirror_.write(key, text)) worker_.wake();
}

std::string SqliteCloudStore::describe() const {
    return "sqlite:" + file_.string() + " (player " + player_ + ", " +
           (open_.load() ? "open" : "not open") + ")";
}

bool SqliteCloudStore::waitIdle(std::chrono::milliseconds timeout) {
    const auto deadline = CloudWorker::Clock::now() + timeout;
    while (true) {
        // Recomputed on each pass, so the timeout bounds the whole wait and not each cycle.
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - CloudWorker::Clock::now());
        if (left.count() <= 0 || !worker_.waitCycle(left)) return false;
        // An empty queue alone is not enough: before the file is open, nothing has been synced.
        if (open_.load() && !mirror_.hasPending()) return true;
        // The file is still locked or being retried: give the back-off time to pass.
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

void SqliteCloudStore::submit(std::function<void(sqlite3*)> job) {
    {
        // The lock must end before the code below, as runJobs() takes the same mutex.
        std::lock_guard lock(jobsMutex_);
        jobs_.push_back(std::move(job));
    }
    if (worker_.running()) {
        worker_.wake();
    } else {
        // Not initialised: there is no file to ask.
        runJobs();
    }
}

// With db_ null, the next cycle() goes through open() again. The data version is forgotten because
// its values compare only within one connection.
void SqliteCloudStore::close() {
    db_.reset();
    open_.store(false);
    dataVersion_ = -1;
}

bool SqliteCloudStore::moveAsideLogged() {
    std::string message;
    const bool moved = moveAside(file_, message);
    logLater(message);
    return moved;
}

// Builds the connection locally and hands it to db_ only after every step has passed, so cycle()
// finds either a fully prepared database or none.
bool SqliteCloudStore::open() {
    auto connection = std::make_unique<Connection>();
    int rc = sqlite3_open_v2(file_.c_str(), &connection->db,
                             SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    sqlite3* db = connection->db;
    auto failed = [&](const char* what) {
        // Code and message are read before the connection is dropped, since they belong to the
        // handle.
        const int code = db ? sqlite3_extended_errcode(db) : rc;
        const std::string why =
            std::string(what) + ": " + (db ? sqlite3_errmsg(db) : sqlite3_errstr(rc));
        connection.reset();
        if (isDamage(code) && moveAsideLogged()) {
            // Due at once, so cycle() can try the fresh file in the same pass.
            retryAt_ = CloudWorker::Clock::now();
            return false;
        }
        // Logged once per outage; a successful open() clears the flag.
        if (!reportedUnavailable_)
            logLater("cloud: " + file_.string() + " is not available yet (" + why +
                     "); sync waits for it");
        reportedUnavailable_ = true;
        retryAt_ = CloudWorker::Clock::now() + backoff_;
        // The waits run 100, 200, 400, 800, 1600, 3200 and then 5000 ms, until a successful open
        // sets them back to 100.
        backoff_ = std::min(backoff_ * 2, std::chrono::milliseconds(5000));
        return false;
    };
    if (rc != SQLITE_OK) return failed("open");
    // The file may come from anywhere: nothing in it runs, nothing rewrites its format.
    sqlite3_db_config(db, SQLITE_DBCONFIG_DEFENSIVE, 1, nullptr);
    sqlite3_db_config(db, SQLITE_DBCONFIG_TRUSTED_SCHEMA, 0, nullptr);
    // A lock held elsewhere is waited for this long; then the call fails with SQLITE_BUSY, which
    // means back-off here and a requeue in flushWrites().
    sqlite3_busy_timeout(db, static_cast<int>(options_.busyTimeout.count()));
    {
        // Gives the single row "ok" for a sound database, else rows describing the problems.
        // Opening does not yet read the file, so one that is not SQLite at all shows up here, as
        // an error from step().
        Query check(db, "PRAGMA quick_check");
        if ((rc = check.step()) != SQLITE_ROW) return failed("quick check");
        if (check.column(0) != "ok") {
            connection.reset();
            if (moveAsideLogged()) retryAt_ = CloudWorker::Clock::now();
            return false;
        }
    }
    // In WAL mode other instances can go on reading while one writes.
    if (sqlite3_exec(db, "PRAGMA journal_mode=WAL", nullptr, nullptr, nullptr) != SQLITE_OK)
        return failed("journal");
    if (sqlite3_exec(db, kSchema, nullptr, nullptr, nullptr) != SQLITE_OK) return failed("schema");
    // A table of one of these names from another program has other columns.
    if (!Query(db, "SELECT id, name, player, mark FROM devices LIMIT 0").ok() ||
        !Query(db, "SELECT seq, player, key, device FROM changes LIMIT 0").ok() ||
        !Query(db, "SELECT player, key, value FROM records LIMIT 0").ok() ||
        !Query(db, "SELECT board, player, score FROM leaderboard LIMIT 0").ok()) {
        // Compiling the queries is the whole test: an unknown column already fails there. SQLite
        // reports that as a general error and not as damage, so the file is moved here and not
        // through failed().
        connection.reset();
        if (moveAsideLogged()) retryAt_ = CloudWorker::Clock::now();
        return false;
    }
    // An existing row keeps its id and mark, so a returning device resumes where it stopped
    // reading. The id is then selected, because an insert that did nothing yields none.
    if (Query(db,
              "INSERT INTO devices (name, player) VALUES (?1, ?2) ON CONFLICT (name, player) DO "
              "NOTHING")
            .text(device_)
            .text(player_)
            .run() != SQLITE_DONE)
        return failed("device");
    Query device(db, "SELECT id, mark FROM devices WHERE name = ?1 AND player = ?2");
    device.text(device_).text(player_);
    if (device.step() != SQLITE_ROW) return failed("device");
    deviceId_.store(device.number(0));
    mark_ = device.number(1);
    {
        Query profile(db, "SELECT 1 FROM players WHERE name = ?1");
        profile.text(player_);
        profileExists_.store(profile.step() == SQLITE_ROW);
    }
    {
        Query records(db, "SELECT key, value FROM records WHERE player = ?1");
        records.text(player_);
        while (records.step() == SQLITE_ROW) mirror_.received(records.column(0), records.column(1));
    }
    db_ = std::move(connection);
    open_.store(true);
    backoff_ = std::chrono::milliseconds(100);
    if (reportedUnavailable_) logLater("cloud: " + file_.string() + " is open; sync goes on");
    reportedUnavailable_ = false;
    return true;
}

void SqliteCloudStore::cycle() {
    if (!db_) {
        bool opened = false;
        // Ordinary failures put retryAt_ in the future, so the second attempt below runs only when
        // it is already due.
        if (CloudWorker::Clock::now() >= retryAt_) {
            opened = open();
            // A damaged file was just moved aside: the fresh one opens at once.
            if (!opened && CloudWorker::Clock::now() >= retryAt_) opened = open();
        }
        if (!opened) {
            if (!initialisedSent_ && reportedUnavailable_) {
                initialisedSent_ = true;
                postInitialised(false);
            }
            // Jobs run even without a file: they get null and can answer with an error instead of
            // waiting.
            runJobs();
            return;
        }
        // Can follow an earlier postInitialised(false), but is sent once; a later reopening does
        // not repeat it.
        if (!openedOnce_) postInitialised(true);
        openedOnce_ = initialisedSent_ = true;
        poll(true);
    }
    flushWrites();
    runJobs();
    // flushWrites() may have closed a damaged file.
    if (db_) poll(false);
}

// Sends all pending writes in one transaction: either all are committed or all go back to the
// mirror.
void SqliteCloudStore::flushWrites() {
    std::map<std::string, std::string> pending = mirror_.takePending();
    if (pending.empty()) return;
    sqlite3* db = db_->db;
    auto giveBack = [&](const char* what) {
        // Read before the ROLLBACK, which would replace the connection's last error.
        const int code = sqlite3_extended_errcode(db);
        logLater("cloud: " + std::to_string(pending.size()) + " writes wait (" + what + ": " +
                 sqlite3_errmsg(db) + ")");
        sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
        // A later local write of the same key is newer than the one that failed.
        for (auto& [key, value] : pending) mirror_.requeue(key, value);
        if (isDamage(code)) close();
    };
    // Takes the write lock up front, so no other device can change a value between the comparison
    // and the insert.
    if (sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) != SQLITE_OK)
        return giveBack("begin");
    for (const auto& [key, value] : pending) {
        Query current(db, "SELECT value FROM records WHERE player = ?1 AND key = ?2");
        current.text(player_).text(key);
        const int rc = current.step();
        // An unchanged value gets no log row, so other devices are not told of a write that
        // changed nothing.
        if (rc == SQLITE_ROW && current.column(0) == value) continue;
        if (rc != SQLITE_ROW && rc != SQLITE_DONE) return giveBack("read");
        // Record and log row commit together, so no device sees a change announced before its
        // value is there. The device id lets poll() skip its own rows.
        if (Query(db,
                  "INSERT INTO records (player, key, value) VALUES (?1, ?2, ?3)"
                  " ON CONFLICT (player, key) DO UPDATE SET value = excluded.value")
                    .text(player_)
                    .text(key)
                    .text(value)
                    .run() != SQLITE_DONE ||
            Query(db, "INSERT INTO changes (player, key, device) VALUES (?1, ?2, ?3)")
                    .text(player_)
                    .text(key)
                    .integer(deviceId_.load())
                    .run() != SQLITE_DONE)
            return giveBack("write");
    }
    if (sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr) != SQLITE_OK)
        return giveBack("commit");
}

void SqliteCloudStore::poll(bool initial) {
    sqlite3* db = db_->db;
    {
        // Changes only when another connection has committed: most polls end here.
        Query version(db, "PRAGMA data_version");
        if (version.step() != SQLITE_ROW) {
            if (isDamage(sqlite3_extended_errcode(db))) close();
            return;
        }
        const long long now = version.number(0);
        if (!initial && now == dataVersion_) return;
        // Stored before the log is read: a commit that lands in between gives another version, and
        // the next poll looks again.
        dataVersion_ = now;
    }
    Query changes(
        db, "SELECT seq, key, device FROM changes WHERE player = ?1 AND seq > ?2 ORDER BY seq");
    changes.text(player_).integer(mark_);
    std::vector<std::string> keys;
    std::set<std::string> seen;
    long long last = mark_;
    int rc;
    while ((rc = changes.step()) == SQLITE_ROW) {
        // Moves on before the skip, so own rows count as read too. With mark 4 and rows 5 "a"
        // (other device), 6 "b" (this one), 7 "a" (other), last becomes 7 and keys holds just "a".
        last = changes.number(0);
        if (changes.number(2) == deviceId_.load()) continue;
        std::string key = changes.column(1);
        if (seen.insert(key).second) keys.push_back(std::move(key));
    }
    // Returns with mark_ unmoved, so no row counts as read.
    if (rc != SQLITE_DONE) {
        if (isDamage(sqlite3_extended_errcode(db))) close();
        return;
    }
    // The log holds only keys, so several changes of one key collapse into its current value. The
    // mirror is filled before postChanged(), so a handler can read the new values.
    for (const std::string& key : keys) {
        Query value(db, "SELECT value FROM records WHERE player = ?1 AND key = ?2");
        value.text(player_).text(key);
        if (value.step() == SQLITE_ROW) mirror_.received(key, value.column(0));
    }
    // The update is itself a commit that wakes the other devices' polls. Writing only when the
    // mark moved keeps idle devices from answering each other forever.
    if (last != mark_) {
        mark_ = last;
        // Losing this update only means the same keys are reported once more.
        Query(db, "UPDATE devices SET mark = ?1 WHERE id = ?2")
            .integer(mark_)
            .integer(deviceId_.load())
            .run();
    }
    if (!keys.empty())
        postChanged(initial ? CloudChangeReason::InitialSync : CloudChangeReason::ServerChange,
                    std::move(keys));
}

void SqliteCloudStore::runJobs() {
    std::deque<std::function<void(sqlite3*)>> jobs;
    {
        // Jobs are swapped out and run without the lock, in the order submitted. A job may
        // therefore call submit(), and callers never wait for SQL.
        std::lock_guard lock(jobsMutex_);
        jobs.swap(jobs_);
    }
    for (auto& job : jobs) job(db_ ? db_->db : nullptr);
}

// --- game services ------------------------------------------------------------------------

void SqliteGameServices::signIn(Completion done) {
    // Signing in again also succeeds, as the conflict is ignored. The job captures the store and
    // not this object, and sets the profile flag before posting the answer.
    store_->submit([store = store_, post = poster(), done = std::move(done)](sqlite3* db) {
        const bool ok =
            db && Query(db, "INSERT INTO players (name) VALUES (?1) ON CONFLICT (name) DO NOTHING")
                          .text(store->player())
                          .run() == SQLITE_DONE;
        if (ok) store->setPlayerProfileExists(true);
        post([ok, done] {
            if (done) done(ok, ok ? "" : "the cloud file is not available");
        });
    });
}

void SqliteGameServices::signOut(Completion done) {
    // Deleting an absent profile succeeds as well. Records and scores stay in the file.
    store_->submit([store = store_, post = poster(), done = std::move(done)](sqlite3* db) {
        const bool ok =
            db && Query(db, "DELETE FROM players WHERE name = ?1").text(store->player()).run() ==
                      SQLITE_DONE;
        if (ok) store->setPlayerProfileExists(false);
        post([ok, done] {
            if (done) done(ok, ok ? "" : "the cloud file is not available");
        });
    });
}

void SqliteGameServices::reportScore(std::string_view id, long long score, Completion done) {
    // The id is copied because the view may be gone when the job runs. Sign-in is checked inside
    // the job, so a signIn() submitted earlier counts.
    store_->submit([store = store_, post = poster(), id = std::string(id), score,
                    done = std::move(done)](sqlite3* db) {
        std::string error;
        if (!db)
            error = "the cloud file is not available";
        else if (!store->playerProfileExists())
            error = "not signed in";
        else if (Query(db,
                       "INSERT INTO leaderboard (board, player, score) VALUES (?1, ?2, ?3)"
                       " ON CONFLICT (board, player) DO UPDATE SET score = max(score, "
                       "excluded.score)")
                     .text(id)
                     .text(store->player())
                     .integer(score)
                     .run() != SQLITE_DONE)
            error = sqlite3_errmsg(db);
        // An empty error means success, also for a lower score: with 120 stored, reporting 90
        // keeps 120 and answers true.
        post([error, done] {
            if (done) done(error.empty(), error);
        });
    });
}

void SqliteGameServices::loadScores(const Leaderboard& board, PageCompletion done) {
    store_->submit([store = store_, post = poster(), id = board.id(), max = board.maxResults(),
                    done = std::move(done)](sqlite3* db) {
        LeaderboardPage page;
        page.id = id;
        std::string error;
        if (!db) {
            error = "the cloud file is not available";
        } else {
            Query top(db,
                      "SELECT player, score FROM leaderboard WHERE board = ?1 ORDER BY score DESC, "
                      "player LIMIT ?2");
            top.text(id).integer(max);
            // The rank is the row's position: the list is empty at the first row, which gives 1.
            while (top.step() == SQLITE_ROW)
                page.top.push_back(
                    {static_cast<int>(page.top.size()) + 1, top.column(0), top.number(1)});
            // Counts the players ahead by the same score and name order as the list, so both ranks
            // agree: with ann 50, bob 50 and cat 30, bob has ann ahead and ranks 2. It also finds
            // a player below the limit; without a score, own is left unset.
            Query own(
                db,
                "SELECT l.score, (SELECT count(*) FROM leaderboard o WHERE o.board = l.board AND"
                " (o.score > l.score OR (o.score = l.score AND o.player < l.player))) + 1"
                " FROM leaderboard l WHERE l.board = ?1 AND l.player = ?2");
            own.text(id).text(store->player());
            if (own.step() == SQLITE_ROW)
                page.own = LeaderboardEntry{static_cast<int>(own.number(1)), store->player(),
                                            own.number(0)};
        }
        post([page = std::move(page), error, done] {
            if (done) done(page, error);
        });
    });
}

}  // namespace hm
