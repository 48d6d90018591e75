#include "host/Exit.h"

#include <pthread.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>

#include "base/Dispatch.h"
#include "base/Log.h"
#include "base/Notifications.h"
#include "base/RunLoop.h"
#include "base/Shared.h"
#include "base/UserDefaults.h"
#include "ui/Application.h"

namespace host {

namespace {

// The signals a run ends on.
constexpr int kEndSignals[] = {SIGINT, SIGTERM, SIGHUP};

// Real seconds that what leaving set going on the workers may take to come back.
constexpr int kLeavingSeconds = 5;

std::atomic<int> gEndSignal{0};
static_assert(std::atomic<int>::is_always_lock_free, "read and written in a signal handler");

// Only what is safe in a handler: a lock-free exchange, a flag, signal and raise.
void askForTheEnd(int signal) {
  const int savedErrno = errno;
  int none = 0;
  if (gEndSignal.compare_exchange_strong(none, signal)) {
    base::RunLoop::main().requestEnd();
  } else {
    // Asked again before the end began: the process ends now, as the signal would have ended it.
    std::signal(signal, SIG_DFL);
    std::raise(signal);
  }
  errno = savedErrno;
}

// The program is ending already: a terminating signal from now on ends it at once (whoever
// caught it before, this file or SDL). One that is ignored stays ignored.
void endSignalsEndAtOnce() {
  for (int signal : kEndSignals) {
    struct sigaction now {};
    if (::sigaction(signal, nullptr, &now) != 0) continue;
    if (now.sa_handler == SIG_IGN || now.sa_handler == SIG_DFL) continue;
    std::signal(signal, SIG_DFL);
  }
}

// Runs what leaving the foreground set going: the main loop's tasks, and what the workers bring
// back to it, until no block is left on the workers. Transfers are not waited for (the network's
// shutdown hook ends them); a worker that waits for a server, or work that keeps arriving (the
// end is asked for by now, so each turn of the loop stops after a task), is given up after
// kLeavingSeconds.
void settleLeaving() {
  auto& loop = base::RunLoop::main();
  using Steady = std::chrono::steady_clock;
  const auto deadline = Steady::now() + std::chrono::seconds(kLeavingSeconds);
  for (;;) {
    const bool ran = loop.runOnce(0);
    if (!ran && base::dispatchedInFlight() == 0) {
      // A block may have posted just before it finished.
      if (!loop.runOnce(0)) return;
      continue;
    }
    if (Steady::now() > deadline) {
      base::logError("host: the workers are still busy " + std::to_string(kLeavingSeconds) +
                     " s after the application left the foreground; what they bring back is dropped");
      return;
    }
    if (!ran) loop.runOnce(0.002);
  }
}

}  // namespace

void catchEndSignals(std::initializer_list<int> signals) {
  // Made now: the handler must find the loop, not make it.
  base::RunLoop::main();
  for (int signal : signals) {
    struct sigaction now {};
    if (::sigaction(signal, nullptr, &now) == 0 && now.sa_handler == SIG_IGN) continue;
    struct sigaction ask {};
    ask.sa_handler = askForTheEnd;
    sigemptyset(&ask.sa_mask);
    ask.sa_flags = SA_RESTART;
    ::sigaction(signal, &ask, nullptr);
  }
}

int endSignal() { return gEndSignal.load(); }

void endProgram() {
  endSignalsEndAtOnce();
  // However the run ended, the end is asked for now: what looks at it (servers that stop taking
  // requests, work that would wait for the main thread) stops, and the loop's drains stop between
  // tasks so that leaving keeps to its deadline however much work keeps arriving.
  base::RunLoop::main().requestEnd();
  auto& app = ui::Application::shared();
  if (app.isLaunched()) {
    // A phone sends an application to the background before it ends it.
    app.enterBackground();
    settleLeaving();
  }
  app.tearDown();
  base::UserDefaults::standard().synchronize();
  // Worker blocks may still hold screens; they end here, and what they posted back is dropped.
  base::shutdown();
  base::RunLoop::main().clear();
  base::NotificationCenter::defaultCenter().removeAll();
  base::resetSharedInstances();
}

void raiseEndSignal() {
  const int signal = gEndSignal.load();
  if (signal == 0) return;
  std::fflush(nullptr);
  std::signal(signal, SIG_DFL);
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, signal);
  ::pthread_sigmask(SIG_UNBLOCK, &set, nullptr);
  std::raise(signal);
  // A signal whose default action does not end the process (none of those caught here).
  std::_Exit(128 + signal);
}

}  // namespace host
