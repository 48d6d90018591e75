// pelmaro-bench-launch BOOK [RUNS]: the whole application, headless at 375 x 667 @2, as separate
// processes of the pelmaro built beside this program, on a data folder of its own that holds BOOK
// (added by pelmaro-library) and whose first two launches have passed (the welcome pages, then
// the splash ad's first showing):
//   launch_ms   from starting the process to the shelf's first frame drawn: median, p90, min
//   shelf_hour  resident memory after an hour of the virtual clock on the shelf
//   turns       resident memory after 2,000 page turns of BOOK on the reading screen (the tab
//               edition's shelf opens online books only; pelmaro-bench-reading turns them)
// The program reports its first frame and its memory on a pipe (the setting "bench_report_fd").
// A BOOK that cannot be opened, a pelmaro that cannot be found or that fails stops the run with a
// message and status 1.
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "BenchSupport.h"

namespace fs = std::filesystem;

extern char** environ;

namespace {

constexpr const char* kProgram = "pelmaro-bench-launch";

long long monotonicNs() {
  timespec ts{};
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<long long>(ts.tv_sec) * 1000000000LL + ts.tv_nsec;
}

struct Run {
  bool ok = false;
  long long startNs = 0;
  long long exitNs = 0;
  std::map<std::string, long long> report;  // the lines of the report pipe
};

// Runs `args` (args[0] the program) with its standard output and error in `log`, the report pipe
// on the descriptor named by PELMARO_BENCH_REPORT_FD when `report` is true.
Run runProcess(const std::vector<std::string>& args, const fs::path& log, bool report) {
  Run r;
  int fds[2] = {-1, -1};
  if (report && ::pipe2(fds, O_CLOEXEC) != 0) return r;
  std::vector<std::string> env;
  for (char** e = environ; *e; ++e) {
    if (std::string_view(*e).rfind("PELMARO_BENCH_REPORT_FD=", 0) != 0) env.emplace_back(*e);
  }
  constexpr int kReportFd = 9;
  if (report) env.push_back("PELMARO_BENCH_REPORT_FD=" + std::to_string(kReportFd));
  std::vector<char*> argv, envp;
  for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  for (const auto& e : env) envp.push_back(const_cast<char*>(e.c_str()));
  envp.push_back(nullptr);

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, log.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
  posix_spawn_file_actions_adddup2(&actions, STDOUT_FILENO, STDERR_FILENO);
  if (report) posix_spawn_file_actions_adddup2(&actions, fds[1], kReportFd);
  pid_t pid = -1;
  r.startNs = monotonicNs();
  const int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  if (report) ::close(fds[1]);
  if (spawned != 0) {
    if (report) ::close(fds[0]);
    return r;
  }
  if (report) {
    std::string text;
    char buf[256];
    for (ssize_t n; (n = ::read(fds[0], buf, sizeof buf)) != 0;) {
      if (n < 0) {
        if (errno == EINTR) continue;
        break;
      }
      // The first frame's time is the child's own clock reading: nothing is lost by reading late.
      text.append(buf, static_cast<size_t>(n));
    }
    ::close(fds[0]);
    size_t at = 0;
    for (size_t nl; (nl = text.find('\n', at)) != std::string::npos; at = nl + 1) {
      const std::string line = text.substr(at, nl - at);
      const size_t space = line.find(' ');
      if (space != std::string::npos) r.report[line.substr(0, space)] = std::atoll(line.c_str() + space + 1);
    }
  }
  int status = 0;
  while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  r.exitNs = monotonicNs();
  r.ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
  return r;
}

double percentile(std::vector<double> v, double p) {
  std::sort(v.begin(), v.end());
  return v[std::min(v.size() - 1, static_cast<size_t>(static_cast<double>(v.size()) * p))];
}

int fail(const std::string& message, const fs::path& home) {
  std::fprintf(stderr, "%s: %s\n", kProgram, message.c_str());
  std::error_code ec;
  if (!home.empty()) fs::remove_all(home, ec);
  return 1;
}

constexpr const char* kHelp =
    "usage: pelmaro-bench-launch BOOK [RUNS]\n"
    "\n"
    "The whole application, as processes of the pelmaro built beside this program, headless at\n"
    "375 x 667 @2 on a data folder of its own that holds BOOK and whose first two launches have\n"
    "passed: launch_ms (start to the shelf's first frame: median, p90, min), shelf_hour (resident\n"
    "memory after an hour of the virtual clock on the shelf) and turns (resident memory after\n"
    "2,000 page turns of BOOK, by pelmaro-bench-reading).\n"
    "\n"
    "  BOOK        a plain-text book (as pelmaro-gen-novel writes it)\n"
    "  RUNS        the launches timed, 1 to 1000 (20)\n"
    "  -h, --help  prints this help\n";

}  // namespace

int main(int argc, char** argv) {
  // "--help" is an answer, not a file name; no other option exists.
  if (bench::answeredHelp(argc, argv, kHelp)) return 0;
  if (!bench::argumentCountFits(kProgram, argc, argv, 1, 2, "BOOK [RUNS]")) return 2;
  const auto runsGiven = argc > 2 ? bench::wholeNumber(kProgram, "RUNS", argv[2], 1, 1000) : 20;
  if (!runsGiven) return 2;
  const int runs = static_cast<int>(*runsGiven);
  const auto bytes = bench::inputBytes(kProgram, argv[1]);
  if (!bytes) return 1;
  const fs::path book = fs::absolute(argv[1]);

  // The programs of the build tree this one belongs to.
  std::error_code ec;
  const fs::path build = fs::read_symlink("/proc/self/exe", ec).parent_path().parent_path();
  const fs::path pelmaro = build / "app" / "pelmaro";
  const fs::path library = build / "tools" / "pelmaro-library";
  for (const auto& p : {pelmaro, library}) {
    if (::access(p.c_str(), X_OK) != 0) return fail(p.string() + ": not found (build it first)", {});
  }

  std::string pattern = (fs::temp_directory_path() / "pelmaro-bench-launch-XXXXXX").string();
  if (!::mkdtemp(pattern.data())) return fail("cannot make a scratch folder", {});
  const fs::path work = pattern;
  const fs::path home = work / "home";
  const fs::path log = work / "log.txt";
  const std::string shot = (work / "shot.png").string();
  auto pelmaroRun = [&](std::vector<std::string> extra, bool report) {
    std::vector<std::string> args = {pelmaro.string(), "--home", home.string(), "--size", "375x667@2"};
    args.insert(args.end(), extra.begin(), extra.end());
    return runProcess(args, log, report);
  };
  auto logTail = [&] {
    std::ifstream in(log);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    return text.size() > 2000 ? text.substr(text.size() - 2000) : text;
  };

  if (!runProcess({library.string(), "--home", home.string(), "--add", book.string()}, log, false).ok) {
    return fail(book.string() + ": pelmaro-library could not add it:\n" + logTail(), work);
  }
  for (int i = 0; i < 2; ++i) {
    if (!pelmaroRun({"--screenshot", shot}, false).ok) return fail("a first launch failed:\n" + logTail(), work);
  }

  std::vector<double> launches, exits;
  for (int i = 0; i < runs; ++i) {
    const Run r = pelmaroRun({"--run-seconds", "0", "--screenshot", shot}, true);
    const auto frame = r.report.find("first_frame_ns");
    if (!r.ok || frame == r.report.end()) return fail("a launch failed or drew no frame:\n" + logTail(), work);
    launches.push_back(static_cast<double>(frame->second - r.startNs) / 1e6);
    exits.push_back(static_cast<double>(r.exitNs - r.startNs) / 1e6);
  }
  std::printf(
      "launch_ms median %.1f p90 %.1f min %.1f (%d launches to the shelf's first frame; whole process "
      "median %.1f)\n",
      percentile(launches, 0.5), percentile(launches, 0.9), percentile(launches, 0.0), runs, percentile(exits, 0.5));

  const Run hour = pelmaroRun({"--run-seconds", "3600", "--screenshot", shot}, true);
  if (!hour.ok || !hour.report.count("rss_kb")) return fail("the hour on the shelf failed:\n" + logTail(), work);
  std::printf("shelf_hour_rss_mb %.1f (3600 s of the virtual clock on the shelf, %lld-byte book in the library)\n",
              static_cast<double>(hour.report.at("rss_kb")) / 1024.0, *bytes);

  // The tab edition's shelf opens online books only: BOOK's 2,000 page turns are taken on the
  // reading screen of the same system by pelmaro-bench-reading, its memory reported here.
  constexpr int kTurns = 2000;
  const fs::path reading = build / "bench" / "pelmaro-bench-reading";
  const Run turns = runProcess({reading.string(), book.string(), std::to_string(kTurns)}, work / "turns.txt", false);
  std::ifstream in(work / "turns.txt");
  std::string line, rss;
  while (std::getline(in, line)) {
    if (line.rfind("rss_mb ", 0) == 0) rss = line.substr(7, line.find(' ', 7) - 7);
  }
  if (!turns.ok || rss.empty()) return fail(reading.string() + " failed on " + book.string(), work);
  std::printf("turns_rss_mb %s (after %d page turns of the %lld-byte book on the reading screen)\n", rss.c_str(),
              kTurns, *bytes);
  fs::remove_all(work, ec);
  return 0;
}
