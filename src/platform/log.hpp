#pragma once

#include <functional>
#include <string_view>

namespace hm {

// Debug lines are for developers chasing a problem (a message nobody answers, say); info lines
// are worth a player's terminal (no sound card, no accelerated renderer).
enum class LogLevel { Debug, Info };

// The one log. By default it writes info lines to standard error; HEXMACHINA_LOG=debug in the
// environment, or setLogLevel, lets debug lines through too. Tests install a sink to capture it.
void log(LogLevel level, std::string_view message);
inline void debugLog(std::string_view message) {
    log(LogLevel::Info, message);
}

using LogSink = std::function<void(std::string_view)>;
// Installs a sink and returns the previous one; an empty sink restores standard error.
LogSink setLogSink(LogSink sink);
// The lowest level that is written; returns the previous one.
LogLevel setLogLevel(LogLevel lowest);

}  // namespace hm
