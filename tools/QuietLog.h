// Keeps log lines off standard error while a tool lets the system's code work (the reading core
// and the parsers log what they meet in a book); their error lines are kept, for the tool's own
// one-line message of a failure.
#pragma once

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "base/Log.h"

namespace tools {

class QuietLog {
 public:
  QuietLog() {
    std::fflush(stderr);
    saved_ = ::dup(STDERR_FILENO);
    const int null = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
    if (saved_ >= 0 && null >= 0) ::dup2(null, STDERR_FILENO);
    if (null >= 0) ::close(null);
    previous_ = base::setLogSink([this](base::LogLevel level, std::string_view line) {
      if (level == base::LogLevel::Error) errors_.emplace_back(line);
    });
  }
  ~QuietLog() { restore(); }
  QuietLog(const QuietLog&) = delete;
  QuietLog& operator=(const QuietLog&) = delete;

  // Standard error and the log as they were; once.
  void restore() {
    if (restored_) return;
    restored_ = true;
    base::setLogSink(previous_);
    std::fflush(stderr);
    if (saved_ >= 0) {
      ::dup2(saved_, STDERR_FILENO);
      ::close(saved_);
      saved_ = -1;
    }
  }
  const std::vector<std::string>& errors() const { return errors_; }

 private:
  int saved_ = -1;
  bool restored_ = false;
  base::LogSink previous_;
  std::vector<std::string> errors_;
};

}  // namespace tools
