#pragma once
// What every benchmark shares: the clock, the process's memory, and the check that an input
// can be opened at all (a benchmark of nothing prints figures that mean nothing).
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fstream>
#include <optional>
#include <string>

namespace bench {

using Clock = std::chrono::steady_clock;

inline double msSince(Clock::time_point t0) {
  return std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
}

// This thread's processor time in milliseconds (what the work cost, without the waits for a turn
// on a busy machine).
inline double threadCpuMs() {
  timespec ts{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
  return static_cast<double>(ts.tv_sec) * 1e3 + static_cast<double>(ts.tv_nsec) / 1e6;
}

// The process's page faults so far that needed no disk (every first touch of fresh memory is one;
// on some machines they cost more than the drawing itself).
inline long minorFaults() {
  rusage u{};
  getrusage(RUSAGE_SELF, &u);
  return u.ru_minflt;
}

// A line "Key:  N kB" of /proc/self/status, in kB (-1 when missing).
inline long statusKb(const char* key) {
  std::ifstream in("/proc/self/status");
  std::string line;
  const std::string prefix = std::string(key) + ":";
  while (std::getline(in, line)) {
    if (line.rfind(prefix, 0) == 0) return std::strtol(line.c_str() + prefix.size(), nullptr, 10);
  }
  return -1;
}

// The command line of a benchmark: its arguments are positional and -h or --help is its only
// option.

// Answers -h or --help, given anywhere, with `help` (the usage line, then each argument
// explained) on standard output; true when it did (the program exits with status 0).
inline bool answeredHelp(int argc, char** argv, const char* help) {
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0) {
      std::fputs(help, stdout);
      return true;
    }
  }
  return false;
}

// A usage error: "PROGRAM: what is wrong" in one line on standard error; the status, 2.
inline int usageError(const char* program, const std::string& what) {
  std::fprintf(stderr, "%s: %s (--help explains the arguments)\n", program, what.c_str());
  return 2;
}

// Checks that the positional arguments are `least` to `most` in number and that none looks
// like an option; false after the usage error's line.
inline bool argumentCountFits(const char* program, int argc, char** argv, int least, int most, const char* names) {
  for (int i = 1; i < argc; ++i) {
    if (argv[i][0] == '-' && argv[i][1] != '\0' && !(argv[i][1] >= '0' && argv[i][1] <= '9')) {
      usageError(program, std::string("unknown option ") + argv[i]);
      return false;
    }
  }
  const int given = argc - 1;
  if (given >= least && given <= most) return true;
  usageError(program, std::string(given < least ? "too few arguments" : "too many arguments") + ": it takes " + names);
  return false;
}

// The whole number `text` from `low` to `high`, the value of the argument `name`; else nullopt
// after the usage error's line, which names the argument and the range.
inline std::optional<long> wholeNumber(const char* program, const char* name, const char* text, long low, long high) {
  char* end = nullptr;
  errno = 0;
  const long value = std::strtol(text, &end, 10);
  if (text[0] >= '0' && text[0] <= '9' && end && *end == '\0' && errno == 0 && value >= low && value <= high)
    return value;
  usageError(program, std::string(name) + " takes a whole number from " + std::to_string(low) + " to " +
                          std::to_string(high) + ", not \"" + text + "\"");
  return std::nullopt;
}

// The size in bytes of the regular, readable, non-empty file `path`; else nullopt, after a line
// "PROGRAM: PATH: why" on standard error.
inline std::optional<long long> inputBytes(const char* program, const std::string& path) {
  struct stat st {};
  const char* why = nullptr;
  if (::stat(path.c_str(), &st) != 0) {
    why = std::strerror(errno);
  } else if (!S_ISREG(st.st_mode)) {
    why = "not a regular file";
  } else if (std::FILE* f = std::fopen(path.c_str(), "rb")) {
    std::fclose(f);
    if (st.st_size == 0) why = "the file is empty";
  } else {
    why = std::strerror(errno);
  }
  if (why) {
    std::fprintf(stderr, "%s: %s: %s\n", program, path.c_str(), why);
    return std::nullopt;
  }
  return static_cast<long long>(st.st_size);
}

// One phase of a run under the profiler: with PELMARO_BENCH_PERF_CTL naming the control fifo of
// `perf record -D -1 --control=fifo:FIFO` and PELMARO_BENCH_PERF_PHASE this phase's name, the
// profiler records from begin() to end() only. Without them it does nothing.
class PerfPhase {
 public:
  explicit PerfPhase(const char* name) {
    const char* fifo = std::getenv("PELMARO_BENCH_PERF_CTL");
    const char* phase = std::getenv("PELMARO_BENCH_PERF_PHASE");
    if (fifo && phase && std::strcmp(phase, name) == 0) fd_ = ::open(fifo, O_WRONLY | O_CLOEXEC);
  }
  ~PerfPhase() {
    end();
    if (fd_ >= 0) ::close(fd_);
  }
  PerfPhase(const PerfPhase&) = delete;
  PerfPhase& operator=(const PerfPhase&) = delete;
  void begin() { say("enable\n"); }
  void end() { say("disable\n"); }

 private:
  void say(const char* command) {
    if (fd_ < 0) return;
    const ssize_t n = ::write(fd_, command, std::strlen(command));
    (void)n;
  }
  int fd_ = -1;
};

}  // namespace bench
