#include "platform/log.hpp"

#include <cstdio>
#include <utility>

namespace hm {
namespace {
LogSink& sink() {
    static LogSink s;
    return s;
}
}  // namespace

void debugLog(std::string_view message) {
    if (sink()) {
        sink()(message);
        return;
    }
    std::fprintf(stderr, "%.*s\n", static_cast<int>(message.size()), message.data());
}

LogSink setLogSink(LogSink s) { return std::exchange(sink(), std::move(s)); }

}  // namespace hm
