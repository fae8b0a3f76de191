/*
 * Keeps one player's records in step with a Redis server through a local mirror, and runs sign-in,
 * score and leaderboard commands over the same link. Reads and writes touch the mirror alone; the
 * worker's cycle connects, catches up, uploads pending writes, runs queued jobs and then reads
 * what other devices announced, in that order. Two connections are held, one for commands and one
 * for the subscription. The mark, the highest change number this device has dealt with, decides
 * what counts as news and is stored on the server as well. When a step finds its connection
 * broken, both are dropped and a later cycle starts again from connecting.
 */
#include "platform/redis/redis_cloud.hpp"

#include <hiredis.h>
#include <poll.h>

#include <charconv>
#include <cstdlib>
#include <set>
#include <stdexcept>
#include <vector>

#include "platform/log.hpp"

namespace hm {

// Redis runs a script as one unit, so no client sees a new text without its number and writer. An
// equal text returns before the INCR, so it gets no number and no announcement. With the counter
// at 41, device pad writing level1 stores 42 as the version and publishes "42 pad level1".
const char* const kRedisWriteScript =
    "local current = redis.call('HGET', KEYS[1], ARGV[1])\n"
    "if current == ARGV[2] then return 0 end\n"
    "local seq = redis.call('INCR', KEYS[2])\n"
    "redis.call('HSET', KEYS[1], ARGV[1], ARGV[2])\n"
    "redis.call('HSET', KEYS[3], ARGV[1], seq)\n"
    "redis.call('HSET', KEYS[4], ARGV[1], ARGV[3])\n"
    "redis.call('PUBLISH', KEYS[5], seq .. ' ' .. ARGV[3] .. ' ' .. ARGV[1])\n"
    "return seq\n";

namespace {

// Keeps the higher of the stored and the reported total.
constexpr const char* kReportScript =
    "local current = redis.call('ZSCORE', KEYS[1], ARGV[2])\n"
    "if (not current) or tonumber(current) < tonumber(ARGV[1]) then\n"
    "  redis.call('ZADD', KEYS[1], ARGV[1], ARGV[2])\n"
    "end\n"
    "return 1\n";

// One set shared by all players: signing in adds the name, signing out removes it, and catchUp()
// asks whether it is there.
constexpr const char* kPlayersKey = "hexmachina:players";

// Freeing a reply frees its nested elements too, so only the outermost reply may be held in a
// Reply; elements are read through plain pointers.
struct ReplyDeleter {
    void operator()(redisReply* r) const { freeReplyObject(r); }
};
using Reply = std::unique_ptr<redisReply, ReplyDeleter>;

// 1500 ms becomes 1 s and 500000 us; the remainder keeps the microseconds below a million.
timeval toTimeval(std::chrono::milliseconds ms) {
    return {static_cast<time_t>(ms.count() / 1000),
            static_cast<suseconds_t>((ms.count() % 1000) * 1000)};
}

// The whole text must be the number: "42" gives 42, while "42x", " 42", an empty text or a value
// too large for long long gives none.
std::optional<long long> toNumber(std::string_view text) {
    long long value = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return value;
}

// Copies by length, so zero bytes inside a record survive. A null reply, nil or any other kind
// gives an empty string.
std::string text(const redisReply* r) {
    if (!r || (r->type != REDIS_REPLY_STRING && r->type != REDIS_REPLY_STATUS)) return {};
    return std::string(r->str, r->len);
}

}  // namespace

// Owns one hiredis context. Connecting can yield null or a context with its error set, and
// broken() covers both; after an error the context is of no more use and has to be replaced.
struct RedisCloudStore::Connection {
    redisContext* context = nullptr;
    ~Connection() {
        if (context) redisFree(context);
    }
    bool broken() const { return !context || context->err != 0; }
    std::string error() const { return context ? context->errstr : "no connection"; }
    // Every argument is passed as its own bytes: nothing from outside is ever parsed as a command.
    Reply command(std::initializer_list<std::string_view> args) {
        // Pointers into the caller's views are enough, as the call blocks until the reply is in or
        // has failed. The lengths go along because a view need not end in a zero byte. The context
        // must not be null here.
        std::vector<const char*> argv;
        std::vector<size_t> lengths;
        for (std::string_view a : args) {
            argv.push_back(a.data());
            lengths.push_back(a.size());
        }
        return Reply(static_cast<redisReply*>(
            redisCommandArgv(context, static_cast<int>(argv.size()), argv.data(), lengths.data())));
    }
};

RedisAddress parseRedisUrl(const std::string& url) {
    constexpr std::string_view scheme = "redis://";
    if (!url.starts_with(scheme)) throw std::runtime_error("a Redis URL starts with redis://");
    std::string_view rest = std::string_view(url).substr(scheme.size());
    if (rest.ends_with('/')) rest.remove_suffix(1);
    RedisAddress address;
    const std::size_t colon = rest.rfind(':');
    std::string_view host = colon == std::string_view::npos ? rest : rest.substr(0, colon);
    if (colon != std::string_view::npos) {
        const auto port = toNumber(rest.substr(colon + 1));
        if (!port || *port < 1 || *port > 65535)
            throw std::runtime_error("the port of " + url + " is not 1 to 65535");
        address.port = static_cast<int>(*port);
    }
    if (host.empty() || host.size() > 253) throw std::runtime_error(url + " names no host");
    // A user name or password before an @, a path, or a bracketed IPv6 address thus ends in an
    // exception, here or at the port, and never becomes part of the host.
    for (const char c : host) {
        const bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
                        (c >= '0' && c <= '9') || c == '.' || c == '-';
        if (!ok) throw std::runtime_error("only a host name and a port are taken from " + url);
    }
    address.host = std::string(host);
    return address;
}

// An empty variable counts as unset, so connect() sends no AUTH for it.
std::optional<std::string> redisPasswordFromEnvironment() {
    const char* password = std::getenv("HEXMACHINA_CLOUD_PASSWORD");
    if (!password || !*password) return std::nullopt;
    return std::string(password);
}

RedisCloudStore::RedisCloudStore(MainThreadQueue& queue, RedisAddress address, std::string player,
                                 std::string device, std::optional<std::string> password,
                                 Options options)
    : CloudStore(queue),
      address_(std::move(address)),
      player_(std::move(player)),
      device_(std::move(device)),
      password_(std::move(password)),
      options_(options) {
    // Checked before anything uses them: the player name becomes part of the key names, and the
    // device name is the middle field of the space-separated announcements.
    if (!isValidPlayerId(player_))
        throw std::invalid_argument("not a usable player name: \"" + player_ + "\"");
    if (!isValidPlayerId(device_)) throw std::invalid_argument("not a usable device name");
}

// The worker's cycle works on this object's members, so it is stopped before they are destroyed.
RedisCloudStore::~RedisCloudStore() {
    worker_.stop();
}

// For player ann, "records" gives "hexmachina:player:ann:records".
std::string RedisCloudStore::key(std::string_view part) const {
    return "hexmachina:player:" + player_ + ":" + std::string(part);
}

void RedisCloudStore::initialise() {
    worker_.start([this] { cycle(); }, options_.interval);
}

std::optional<std::string> RedisCloudStore::read(std::string_view k) const {
    return mirror_.read(k);
}

// Does not wait for the network: the upload happens in flushWrites() on a later cycle, and the
// worker is woken early when the mirror's write returns true.
void RedisCloudStore::write(std::string_view k, std::string_view text) {
    if (mirror_.write(k, text)) worker_.wake();
}

std::string RedisCloudStore::describe() const {
    return "redis://" + address_.host + ":" + std::to_string(address_.port) + " (player " +
           player_ + ", " + (connected_.load() ? "connected" : "not connected") + ")";
}

// Idle means that a cycle went by, the server is connected and no write is pending. While the
// server is away this keeps trying until the time is up; a timeout of zero gives false even when
// all is sent.
bool RedisCloudStore::waitIdle(std::chrono::milliseconds timeout) {
    const auto deadline = CloudWorker::Clock::now() + timeout;
    while (true) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - CloudWorker::Clock::now());
        if (left.count() <= 0 || !worker_.waitCycle(left)) return false;
        if (connected_.load() && !mirror_.hasPending()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

void RedisCloudStore::submit(std::function<void(Connection*)> job) {
    {
        std::lock_guard lock(jobsMutex_);
        jobs_.push_back(std::move(job));
    }
    // Without a running worker nothing would ever take the job from the queue, so it is run here
    // at once and its completion still gets an answer.
    if (worker_.running())
        worker_.wake();
    else
        runJobs();
}

void RedisCloudStore::runJobs() {
    std::deque<std::function<void(Connection*)>> jobs;
    {
        // The lock is held for the swap alone, so a job may submit another without deadlock, and
        // submitters do not wait on the network.
        std::lock_guard lock(jobsMutex_);
        jobs.swap(jobs_);
    }
    // Looked at anew for each job: when one breaks the connection, those after it get null and
    // report failure.
    for (auto& job : jobs) job(commands_ && !commands_->broken() ? commands_.get() : nullptr);
}

bool RedisCloudStore::connect() {
    // "" when the connection is ready, else why not.
    auto open = [this](std::unique_ptr<Connection>& out) -> std::string {
        out = std::make_unique<Connection>();
        out->context = redisConnectWithTimeout(address_.host.c_str(), address_.port,
                                               toTimeval(options_.connectTimeout));
        if (out->broken()) return out->error();
        redisSetTimeout(out->context, toTimeval(options_.commandTimeout));
        if (password_) {
            Reply r = out->command({"AUTH", *password_});
            // The reply names no secret, but keep even that out of the log.
            if (!r || r->type == REDIS_REPLY_ERROR) return "the server refused the password";
        }
        return "";
    };
    // The second connection is opened only after the first succeeds, so the reason logged is that
    // of the first failure.
    std::string why = open(commands_);
    if (why.empty()) why = open(changes_);
    if (!why.empty()) {
        disconnect(why);
        return false;
    }
    // Comes before catchUp() reads the change counter: a change numbered above that reading was
    // published after this subscription, so its message will arrive for readChanges(). A
    // subscribed connection takes no ordinary commands, hence the separate one.
    Reply subscribed = changes_->command({"SUBSCRIBE", key("changes")});
    if (!subscribed || changes_->broken()) {
        disconnect(changes_->error());
        return false;
    }
    connected_.store(true);
    backoff_ = std::chrono::milliseconds(100);
    if (outageLogged_)
        logLater("cloud: " + describe() + " reached again; uploads resume with the next change");
    outageLogged_ = false;
    dropLogged_ = false;
    return true;
}

// Logs once per outage, until connect() succeeds and clears the flag. Callers pass error() as a
// copy, so the reason outlives the contexts freed here.
void RedisCloudStore::disconnect(const std::string& why) {
    if (!outageLogged_)
        logLater("cloud: the Redis server cannot be reached (" + why + "); the game plays on");
    outageLogged_ = true;
    commands_.reset();
    changes_.reset();
    connected_.store(false);
    // The wait is set before it doubles: after a good connection the retries come after 100, 200,
    // 400 ms and so on up to 3200, then every 5000.
    retryAt_ = CloudWorker::Clock::now() + backoff_;
    backoff_ = std::min(backoff_ * 2, std::chrono::milliseconds(5000));
}

void RedisCloudStore::dropPending(const std::string& why) {
    std::map<std::string, std::string> dropped = mirror_.takePending();
    if (dropped.empty()) return;
    // One line per outage, however many uploads come while it lasts.
    if (!dropLogged_)
        logLater("cloud: writes are dropped while " + why +
                 "; the next upload after it is back sends them again");
    dropLogged_ = true;
    // Forgotten, so that the next upload of the same text is sent rather than taken as known.
    for (const auto& [k, v] : dropped) mirror_.forget(k);
}

// Runs right after connecting: loads the server's records into the mirror and reports those other
// devices changed since this one's mark. A device without a stored mark starts at 0, so it hears
// of all records written by others.
void RedisCloudStore::catchUp() {
    Reply mark = commands_->command({"HGET", key("marks"), device_});
    mark_ = mark && mark->type == REDIS_REPLY_STRING ? toNumber(text(mark.get())).value_or(0) : 0;
    Reply records = commands_->command({"HGETALL", key("records")});
    Reply versions = commands_->command({"HGETALL", key("version")});
    Reply writers = commands_->command({"HGETALL", key("writer")});
    Reply seq = commands_->command({"GET", key("seq")});
    Reply profile = commands_->command({"SISMEMBER", kPlayersKey, player_});
    if (!records || !versions || !writers || commands_->broken())
        return disconnect(commands_->error());
    profileExists_.store(profile && profile->type == REDIS_REPLY_INTEGER && profile->integer == 1);
    std::map<std::string, std::string> values;
    if (records->type == REDIS_REPLY_ARRAY)
        for (size_t i = 0; i + 1 < records->elements; i += 2)
            values[text(records->element[i])] = text(records->element[i + 1]);
    // Filled before the change event is posted, so that whoever handles the event reads the new
    // texts.
    mirror_.reset(values);
    std::map<std::string, std::string> writer;
    if (writers->type == REDIS_REPLY_ARRAY)
        for (size_t i = 0; i + 1 < writers->elements; i += 2)
            writer[text(writers->element[i])] = text(writers->element[i + 1]);
    std::vector<std::string> keys;
    if (versions->type == REDIS_REPLY_ARRAY)
        for (size_t i = 0; i + 1 < versions->elements; i += 2) {
            const std::string k = text(versions->element[i]);
            // With the mark at 40, a record at version 42 by another device is reported; one at 43
            // by this device, or one at 39, is not.
            if (toNumber(text(versions->element[i + 1])).value_or(0) > mark_ &&
                writer[k] != device_)
                keys.push_back(k);
        }
    const long long now =
        seq && seq->type == REDIS_REPLY_STRING ? toNumber(text(seq.get())).value_or(0) : 0;
    // Stored on the server too, so the next session counts from here and does not report the same
    // changes again.
    if (now > mark_) {
        mark_ = now;
        commands_->command({"HSET", key("marks"), device_, std::to_string(mark_)});
    }
    // Sent once in the store's life, and ahead of the first change event. If the first attempt
    // failed, cycle() has already sent false, and a later connection does not send it again.
    if (!initialisedSent_) postInitialised(true);
    initialisedSent_ = true;
    if (!keys.empty()) postChanged(CloudChangeReason::InitialSync, std::move(keys));
}

void RedisCloudStore::cycle() {
    if (!connected_.load()) {
        // Writes made while offline are given up before reconnecting is tried, rather than
        // uploaded over what the server holds by then.
        dropPending("the server cannot be reached");
        if (CloudWorker::Clock::now() < retryAt_ || !connect()) {
            if (!initialisedSent_) {
                initialisedSent_ = true;
                postInitialised(false);
            }
            // Still run while offline, with a null connection, so that their completions hear of
            // the failure instead of waiting for the server.
            runJobs();
            return;
        }
        catchUp();
        // catchUp() may have lost the connection, which leaves both pointers null for the steps
        // below.
        if (!connected_.load()) return;
    }
    flushWrites();
    runJobs();
    // Asked again because flushWrites() may have disconnected, and readChanges() uses both
    // connections unchecked.
    if (connected_.load()) readChanges();
}

void RedisCloudStore::flushWrites() {
    std::map<std::string, std::string> pending = mirror_.takePending();
    if (pending.empty()) return;
    const std::string records = key("records"), seq = key("seq"), version = key("version"),
                      writer = key("writer"), channel = key("changes");
    for (const auto& [k, v] : pending) {
        Reply r = commands_->command({"EVAL", kRedisWriteScript, "5", records, seq, version, writer,
                                      channel, k, v, device_});
        if (!r || commands_->broken()) {
            // The whole batch goes back so that dropPending() takes it and has the mirror forget
            // it, including writes that did arrive. Sending those again does no harm: the script
            // returns 0 for an equal text.
            for (const auto& [pk, pv] : pending) mirror_.requeue(pk, pv);
            disconnect(commands_->error());
            dropPending("the server cannot be reached");
            return;
        }
        if (r->type == REDIS_REPLY_ERROR)
            logLater("cloud: the server refused a write of " + k + ": " + text(r.get()));
    }
}

void RedisCloudStore::readChanges() {
    std::vector<std::string> keys;
    std::set<std::string> seen;
    // Kept apart from mark_, which moves only once the records are fetched. If the connection
    // breaks before that, the next catchUp() still finds these changes newer than the mark.
    long long last = mark_;
    // Everything that has arrived, without waiting: a flood becomes one event per cycle.
    for (int rounds = 0; rounds < 1000; ++rounds) {
        pollfd p{changes_->context->fd, POLLIN, 0};
        if (::poll(&p, 1, 0) <= 0) break;
        if (redisBufferRead(changes_->context) != REDIS_OK) return disconnect(changes_->error());
        void* raw = nullptr;
        // A null reply means that no complete message is left. A half-received one stays in the
        // reader until a later round brings the rest.
        while (redisGetReplyFromReader(changes_->context, &raw) == REDIS_OK && raw) {
            Reply message(static_cast<redisReply*>(raw));
            raw = nullptr;
            if (message->type != REDIS_REPLY_ARRAY || message->elements != 3 ||
                text(message->element[0]) != "message")
                continue;
            // "seq device key"
            const std::string payload = text(message->element[2]);
            // In "42 pad level 1" the spaces at 2 and 6 give number 42, device pad and key "level
            // 1": the key comes last, so it may hold spaces itself.
            const std::size_t a = payload.find(' '),
                              b = payload.find(' ', a == std::string::npos ? a : a + 1);
            if (a == std::string::npos || b == std::string::npos) continue;
            const auto number = toNumber(std::string_view(payload).substr(0, a));
            if (!number || *number <= mark_) continue;
            // Raised before this device's own writes are skipped, so that they move the mark
            // forward as well.
            last = std::max(last, *number);
            if (payload.compare(a + 1, b - a - 1, device_) == 0) continue;
            std::string k = payload.substr(b + 1);
            if (seen.insert(k).second) keys.push_back(std::move(k));
        }
        if (changes_->broken()) return disconnect(changes_->error());
    }
    for (const std::string& k : keys) {
        // The message names the key without its text, so the current one is fetched: ten changes
        // to a record in one cycle cost a single HGET.
        Reply value = commands_->command({"HGET", key("records"), k});
        if (!value || commands_->broken()) return disconnect(commands_->error());
        if (value->type == REDIS_REPLY_STRING) mirror_.received(k, text(value.get()));
    }
    if (last > mark_) {
        mark_ = last;
        commands_->command({"HSET", key("marks"), device_, std::to_string(mark_)});
    }
    if (!keys.empty()) postChanged(CloudChangeReason::ServerChange, std::move(keys));
}

// --- game services ------------------------------------------------------------------------

namespace {
std::string boardKey(const std::string& id) {
    return "hexmachina:leaderboard:" + id;
}
}  // namespace

void RedisGameServices::signIn(Completion done) {
    store_->submit(
        [store = store_, post = poster(), done = std::move(done)](RedisCloudStore::Connection* c) {
            Reply r = c ? c->command({"SADD", kPlayersKey, store->player()}) : nullptr;
            // SADD answers 1 for a new name and 0 for one already there, so any integer is success
            // and signing in twice does no harm.
            const bool ok = r && r->type == REDIS_REPLY_INTEGER;
            if (ok) store->setPlayerProfileExists(true);
            post([ok, done] {
                if (done) done(ok, ok ? "" : "the server cannot be reached");
            });
        });
}

void RedisGameServices::signOut(Completion done) {
    // Only the name in the players set goes; scores already on the leaderboards stay.
    store_->submit(
        [store = store_, post = poster(), done = std::move(done)](RedisCloudStore::Connection* c) {
            Reply r = c ? c->command({"SREM", kPlayersKey, store->player()}) : nullptr;
            const bool ok = r && r->type == REDIS_REPLY_INTEGER;
            if (ok) store->setPlayerProfileExists(false);
            post([ok, done] {
                if (done) done(ok, ok ? "" : "the server cannot be reached");
            });
        });
}

void RedisGameServices::reportScore(std::string_view id, long long score, Completion done) {
    // The id is copied because the job may run after the caller's view is gone. The checks sit
    // inside the job so that a refusal reaches done by the same path as a result.
    store_->submit([store = store_, post = poster(), id = std::string(id), score,
                    done = std::move(done)](RedisCloudStore::Connection* c) {
        std::string error;
        if (!isValidPlayerId(id))
            error = "not a leaderboard id";
        else if (!c)
            error = "the server cannot be reached";
        else if (!store->playerProfileExists())
            error = "not signed in";
        else {
            // With 120 stored, a report of 100 leaves it and one of 150 replaces it. Comparing
            // inside the script keeps two devices reporting at once from lowering the total.
            Reply r = c->command(
                {"EVAL", kReportScript, "1", boardKey(id), std::to_string(score), store->player()});
            if (!r || r->type == REDIS_REPLY_ERROR) error = r ? text(r.get()) : c->error();
        }
        post([error, done] {
            if (done) done(error.empty(), error);
        });
    });
}

void RedisGameServices::loadScores(const Leaderboard& board, PageCompletion done) {
    store_->submit([store = store_, post = poster(), id = board.id(), max = board.maxResults(),
                    done = std::move(done)](RedisCloudStore::Connection* c) {
        LeaderboardPage page;
        page.id = id;
        std::string error;
        if (!isValidPlayerId(id))
            error = "not a leaderboard id";
        else if (!c)
            error = "the server cannot be reached";
        else {
            // The end index is inclusive, so 10 results are 0 to 9. Names and scores alternate in
            // the reply, and the rank is the number of entries so far plus one.
            Reply top =
                c->command({"ZREVRANGE", boardKey(id), "0", std::to_string(max - 1), "WITHSCORES"});
            if (top && top->type == REDIS_REPLY_ARRAY)
                for (size_t i = 0; i + 1 < top->elements; i += 2)
                    page.top.push_back({static_cast<int>(page.top.size()) + 1,
                                        text(top->element[i]),
                                        toNumber(text(top->element[i + 1])).value_or(0)});
            // Asked apart from the top list, so a player below it still gets an entry. Redis
            // counts ranks from 0, hence the plus one; without a score both replies are nil and
            // own stays unset.
            Reply rank = c->command({"ZREVRANK", boardKey(id), store->player()});
            Reply score = c->command({"ZSCORE", boardKey(id), store->player()});
            if (rank && rank->type == REDIS_REPLY_INTEGER && score &&
                score->type == REDIS_REPLY_STRING)
                page.own = LeaderboardEntry{static_cast<int>(rank->integer) + 1, store->player(),
                                            toNumber(text(score.get())).value_or(0)};
            if (c->broken()) error = c->error();
        }
        post([page = std::move(page), error, done] {
            if (done) done(page, error);
        });
    });
}

}  // namespace hm
