/*
 * Writes each log line to stderr under one mutex, prefixed by the program's short name, then
 * passes it to an optional replaceable sink.
 */
#include "base/Log.h"

#include <errno.h>

#include <cstdio>
#include <mutex>

namespace base {
namespace {
std::mutex& logMutex() {
  static std::mutex m;
  return m;
}
LogSink& sinkSlot() {
  static LogSink sink;
  return sink;
}

void emit(LogLevel level, std::string_view line) {
  // The sink is copied under the lock and called outside it, so a sink that logs again or calls
  // setLogSink cannot deadlock on the non-recursive mutex.
  LogSink sink;
  {
    std::lock_guard<std::mutex> lock(logMutex());
    // Each line names the program that writes it (pelmaro, one of the tools, a benchmark).
    std::fprintf(stderr, "%s%s: %.*s\n", program_invocation_short_name, level == LogLevel::Error ? " error" : "",
                 static_cast<int>(line.size()), line.data());
    sink = sinkSlot();
  }
  if (sink) sink(level, line);
}
}  // namespace

void logInfo(std::string_view line) { emit(LogLevel::Info, line); }
void logError(std::string_view line) { emit(LogLevel::Error, line); }

LogSink setLogSink(LogSink sink) {
  std::lock_guard<std::mutex> lock(logMutex());
  LogSink old = std::move(sinkSlot());
  sinkSlot() = std::move(sink);
  return old;
}

}  // namespace base
