#pragma once
// One line per event, to standard error ("PROGRAM: LINE" or "PROGRAM error: LINE", PROGRAM the
// name the process was started by) and to an optional sink (tests install one). Any thread may
// log.
#include <functional>
#include <string>
#include <string_view>

namespace base {

enum class LogLevel { Info, Error };

void logInfo(std::string_view line);
void logError(std::string_view line);

// A sink sees every line; returns the previous sink. Installed by the test environment;
// an empty sink restores plain output.
using LogSink = std::function<void(LogLevel, std::string_view)>;
LogSink setLogSink(LogSink sink);

}  // namespace base
