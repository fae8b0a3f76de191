#pragma once

#include <functional>
#include <string_view>

namespace hm {

// The one debug log. By default it writes to standard error; tests install a sink to capture it.
void debugLog(std::string_view message);

using LogSink = std::function<void(std::string_view)>;
// Installs a sink and returns the previous one; an empty sink restores standard error.
LogSink setLogSink(LogSink sink);

}  // namespace hm
