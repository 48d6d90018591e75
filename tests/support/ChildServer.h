// A server program a test starts (Xvfb, a private dbus-daemon) that says it is ready by writing
// one line on descriptor 3 (its display number, its address). The object ends it (SIGTERM) and
// waits for it. Its output goes to a log file the test names.
#pragma once

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

extern char** environ;

namespace testsupport {

class ChildServer {
 public:
  // The program `name` in a folder of PATH, or empty.
  static std::string onPath(const std::string& name) {
    const char* path = std::getenv("PATH");
    std::stringstream folders(path ? path : "/usr/bin:/bin");
    for (std::string folder; std::getline(folders, folder, ':');) {
      const std::string candidate = (folder.empty() ? "." : folder) + "/" + name;
      if (::access(candidate.c_str(), X_OK) == 0) return candidate;
    }
    return {};
  }

  // Starts `args` (the first the program, looked up on PATH) and waits for its line. Null, with
  // the reason in `why`, when the program is missing, does not start or ends without the line.
  static std::unique_ptr<ChildServer> start(std::vector<std::string> args, const std::filesystem::path& log,
                                            std::string& why) {
    const std::string program = onPath(args.at(0));
    if (program.empty()) {
      why = args[0] + " is not installed (scripts/setup installs it)";
      return nullptr;
    }
    args[0] = program;
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) != 0) {
      why = "no pipe for " + program + "'s line";
      return nullptr;
    }
    // A copy of the write end that is never 3 already, so that its copy onto 3 loses close-on-exec.
    const int writeEnd = ::fcntl(fds[1], F_DUPFD_CLOEXEC, 10);
    ::close(fds[1]);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, writeEnd, 3);
    posix_spawn_file_actions_addopen(&actions, 1, log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_t pid = 0;
    const int spawned = ::posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(writeEnd);
    if (spawned != 0) {
      ::close(fds[0]);
      why = program + " could not be started";
      return nullptr;
    }
    std::unique_ptr<ChildServer> server(new ChildServer(pid));
    // The line comes when the server is ready; the bound only ends a hang.
    std::string line;
    for (char c = 0; c != '\n';) {
      pollfd p{fds[0], POLLIN, 0};
      if (::poll(&p, 1, 60000) <= 0 || ::read(fds[0], &c, 1) != 1) break;
      if (c != '\n') line += c;
    }
    ::close(fds[0]);
    if (line.empty()) {
      why = program + " did not say it was ready (see " + log.string() + ")";
      return nullptr;
    }
    server->line_ = line;
    return server;
  }
  ~ChildServer() {
    ::kill(pid_, SIGTERM);
    ::waitpid(pid_, nullptr, 0);
  }
  ChildServer(const ChildServer&) = delete;
  ChildServer& operator=(const ChildServer&) = delete;

  // What it wrote on descriptor 3, without the newline.
  const std::string& line() const { return line_; }

 private:
  explicit ChildServer(pid_t pid) : pid_(pid) {}
  pid_t pid_;
  std::string line_;
};

}  // namespace testsupport
