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
