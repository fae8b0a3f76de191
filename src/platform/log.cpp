/*
 * Writes each message that passes the level threshold to the installed sink, or to standard error
 * when there is none. The threshold comes from the environment at first use.
 */
#include "platform/log.hpp"

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <utility>

namespace hm {
namespace {
LogSink& sink() {
    static LogSink s;
    return s;
}
std::atomic<LogLevel>& lowest() {
    static std::atomic<LogLevel> level{[] {
        const char* env = std::getenv("HEXMACHINA_LOG");
        return env && std::strcmp(env, "debug") == 0 ? LogLevel::Debug : LogLevel::Info;
    }()};
    return level;
}
}  // namespace

void log(LogLevel level, std::string_view message) {
    if (level < lowest().load(std::memory_order_relaxed)) return;
    if (sink()) {
        sink()(message);
        return;
    }
    // A string_view need not end in a null character, so its length is passed as the precision.
    std::fprintf(stderr, "%.*s\n", static_cast<int>(message.size()), message.data());
}

LogSink setLogSink(LogSink s) {
    return std::exchange(sink(), std::move(s));
}

LogLevel setLogLevel(LogLevel level) {
    return lowest().exchange(level);
}

}  // namespace hm
