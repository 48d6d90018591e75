#include "base/RunLoop.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <limits>
#include <map>
#include <mutex>
#include <thread>
#include <vector>

#include "base/Clock.h"
#include "base/Dispatch.h"
#include "base/Log.h"

namespace base {

namespace {
struct Scheduled {
  double due = 0;
  uint64_t seq = 0;
  const void* target = nullptr;
  Task task;                     // a delayed perform
  std::shared_ptr<Timer> timer;  // or a timer (kept alive while scheduled)
};

std::mutex& activityMutex() {
  static std::mutex m;
  return m;
}
std::map<const void*, std::function<int()>>& activitySources() {
  static std::map<const void*, std::function<int()>> s;
  return s;
}

int outstandingActivity() {
  int n = dispatchedInFlight();
  std::vector<std::function<int()>> sources;
  {
    std::lock_guard<std::mutex> lock(activityMutex());
    for (auto& [k, f] : activitySources()) sources.push_back(f);
  }
  for (auto& f : sources) n += f();
  return n;
}

double realNow() {
  using namespace std::chrono;
  return duration<double>(steady_clock::now().time_since_epoch()).count();
}

constexpr double kNoLimit = std::numeric_limits<double>::infinity();
}  // namespace

struct RunLoop::Impl {
  mutable std::mutex m;
  std::condition_variable cv;
  std::deque<Task> ready;
  std::vector<Scheduled> scheduled;  // kept as a heap on (due, seq)
  uint64_t seq = 0;
  bool quit = false;
  // Set from a signal handler: lock-free.
  std::atomic<bool> endRequested{false};
  static_assert(std::atomic<bool>::is_always_lock_free);

  static bool later(const Scheduled& a, const Scheduled& b) { return a.due != b.due ? a.due > b.due : a.seq > b.seq; }

  void schedule(Scheduled s) {
    {
      std::lock_guard<std::mutex> lock(m);
      s.seq = ++seq;
      scheduled.push_back(std::move(s));
      std::push_heap(scheduled.begin(), scheduled.end(), later);
    }
    cv.notify_all();
  }

  void removeIf(const std::function<bool(const Scheduled&)>& pred) {
    std::vector<Scheduled> dropped;  // destroyed outside the lock
    std::lock_guard<std::mutex> lock(m);
    auto it = std::stable_partition(scheduled.begin(), scheduled.end(), [&](const Scheduled& s) { return !pred(s); });
    std::move(it, scheduled.end(), std::back_inserter(dropped));
    scheduled.erase(it, scheduled.end());
    std::make_heap(scheduled.begin(), scheduled.end(), later);
  }

  // Runs every task that is ready now, including ones posted while running, in the order they
  // were posted, until none is ready, the end is requested (the task running then finishes) or
  // the real time `until` has passed; what is left waits for the next drain. A steady feed of
  // tasks (a peer's requests, what they post) thus never keeps the caller from looking at the end
  // or, in a window, at its events. Returns count.
  int drainReady(double until = kNoLimit) {
    int n = 0;
    for (;;) {
      Task t;
      {
        std::lock_guard<std::mutex> lock(m);
        if (ready.empty()) break;
        t = std::move(ready.front());
        ready.pop_front();
      }
      runTask(t);
      ++n;
      if (stopsDraining(until)) break;
    }
    return n;
  }

  bool stopsDraining(double until) const { return endRequested || (until < kNoLimit && realNow() > until); }

  bool hasReady() const {
    std::lock_guard<std::mutex> lock(m);
    return !ready.empty();
  }

  // Pops one scheduled entry due at or before `now`, if any.
  bool popDue(double now, Scheduled& out) {
    std::lock_guard<std::mutex> lock(m);
    if (scheduled.empty() || scheduled.front().due > now) return false;
    std::pop_heap(scheduled.begin(), scheduled.end(), later);
    out = std::move(scheduled.back());
    scheduled.pop_back();
    return true;
  }

  double nextDue() const {
    std::lock_guard<std::mutex> lock(m);
    return scheduled.empty() ? -1 : scheduled.front().due;
  }

  void fire(Scheduled& s);

  // Fires every entry due now, draining ready tasks after each; stops as a drain does (the end,
  // `until`). Returns count.
  int fireDue(double until = kNoLimit) {
    int n = 0;
    Scheduled s;
    while (popDue(Clock::now(), s)) {
      fire(s);
      ++n;
      n += drainReady(until);
      if (stopsDraining(until)) break;
    }
    return n;
  }

  // One turn of the loop: the ready tasks, then the due timers, unless the drain stopped with
  // tasks left.
  int turn(double until) {
    const int n = drainReady(until);
    if (hasReady() && stopsDraining(until)) return n;
    return n + fireDue(until);
  }

  static void runTask(Task& t) {
    if (t) t();
  }
};

void RunLoop::Impl::fire(Scheduled& s) {
  if (s.timer) {
    std::shared_ptr<Timer> timer = std::move(s.timer);
    if (!timer->valid_) return;
    if (timer->repeats_) {
      Scheduled again;
      again.due = s.due + std::max(timer->interval_, 1e-4);
      if (!Clock::isVirtual() && again.due < Clock::now()) again.due = Clock::now() + timer->interval_;
      again.timer = timer;
      schedule(std::move(again));
    }
    auto f = timer->fire_;
    if (!timer->repeats_) {
      timer->valid_ = false;
      timer->fire_ = nullptr;
    }
    if (f) f(*timer);
  } else {
    runTask(s.task);
  }
}

RunLoop::RunLoop() : impl_(std::make_unique<Impl>()) {}

RunLoop& RunLoop::main() {
  static RunLoop* loop = new RunLoop();  // lives for the process; cleared by clear()
  return *loop;
}

void RunLoop::post(Task task) {
  {
    std::lock_guard<std::mutex> lock(impl_->m);
    impl_->ready.push_back(std::move(task));
  }
  impl_->cv.notify_all();
}

void RunLoop::performAfter(const void* target, double delay, Task task) {
  Scheduled s;
  s.due = Clock::now() + std::max(0.0, delay);
  s.target = target;
  s.task = std::move(task);
  impl_->schedule(std::move(s));
}

void RunLoop::cancelPerforms(const void* target) {
  if (!target) return;
  impl_->removeIf([target](const Scheduled& s) { return !s.timer && s.target == target; });
}

bool RunLoop::runOnce(double maxWait) {
  int n = impl_->turn(realNow() + kTurnSeconds);
  if (n > 0 || maxWait <= 0) return n > 0;
  {
    std::unique_lock<std::mutex> lock(impl_->m);
    double wait = maxWait;
    if (!impl_->scheduled.empty() && !Clock::isVirtual()) {
      wait = std::min(wait, std::max(0.0, impl_->scheduled.front().due - Clock::now()));
    }
    if (impl_->ready.empty() && !impl_->quit) {
      impl_->cv.wait_for(lock, std::chrono::duration<double>(wait));
    }
  }
  n += impl_->turn(realNow() + kTurnSeconds);
  return n > 0;
}

void RunLoop::run() {
  {
    std::lock_guard<std::mutex> lock(impl_->m);
    impl_->quit = false;
  }
  for (;;) {
    {
      std::lock_guard<std::mutex> lock(impl_->m);
      if (impl_->quit) break;
    }
    if (endRequested()) break;
    runOnce(1.0);
  }
}

void RunLoop::quit() {
  {
    std::lock_guard<std::mutex> lock(impl_->m);
    impl_->quit = true;
  }
  impl_->cv.notify_all();
}

void RunLoop::runUntilIdle(double realTimeout) {
  const double deadline = realNow() + realTimeout;
  for (;;) {
    if (endRequested()) return;
    int n = impl_->turn(deadline);
    // Work that keeps arriving (a transfer trickling a byte at a time) is no reason to wait
    // past the deadline either.
    if (n > 0 && realNow() <= deadline) continue;
    if (n == 0 && outstandingActivity() == 0) {
      // A block may have posted just before finishing: look once more.
      if (impl_->drainReady() == 0) return;
      continue;
    }
    if (realNow() > deadline) {
      logError("run loop: still busy after waiting for dispatched work (" + std::to_string(dispatchedInFlight()) +
               " dispatched blocks, " + std::to_string(outstandingActivity() - dispatchedInFlight()) +
               " from activity sources)");
      return;
    }
    std::unique_lock<std::mutex> lock(impl_->m);
    if (impl_->ready.empty()) impl_->cv.wait_for(lock, std::chrono::milliseconds(2));
  }
}

// Moves the virtual clock to `end` timer by timer, settling the loop (as `settle` does) after
// each firing.
template <class Loop, class Settle>
void advanceVirtualTo(Loop& loop, double end, const Settle& settle) {
  settle();
  for (;;) {
    if (loop.endRequested) return;
    double next = loop.nextDue();
    if (next < 0 || next > end) break;
    if (next > Clock::now()) Clock::advanceVirtual(next - Clock::now());
    loop.fireDue();
    settle();
  }
  if (end > Clock::now()) Clock::advanceVirtual(end - Clock::now());
  loop.fireDue();
  settle();
}

void RunLoop::runFor(double seconds) {
  if (!Clock::isVirtual()) {
    const double end = realNow() + seconds;
    for (double left = seconds; left > 0 && !endRequested(); left = end - realNow()) runOnce(std::min(left, 0.05));
    runOnce(0);
    return;
  }
  advanceVirtualTo(*impl_, Clock::now() + seconds, [this] { runUntilIdle(); });
}

void RunLoop::runForPaced(double seconds) {
  if (!Clock::isVirtual()) {
    runFor(seconds);
    return;
  }
  const double end = Clock::now() + seconds;
  // Settles like runUntilIdle, but real time spent waiting for outstanding work moves the
  // virtual clock on as well, and no waiting happens once the span is used up.
  auto settle = [&] {
    double last = realNow();
    for (;;) {
      if (endRequested()) return;
      int n = impl_->drainReady();
      n += impl_->fireDue();
      // Real time moves the virtual clock whether work is waited for or keeps arriving (a
      // transfer trickling a byte at a time), so neither stretches the span.
      const double now = realNow();
      const double room = end - Clock::now();
      if (now > last && room > 0) Clock::advanceVirtual(std::min(now - last, room));
      last = now;
      if (n > 0) {
        if (end - Clock::now() <= 0) return;
        continue;
      }
      if (outstandingActivity() == 0) {
        if (impl_->drainReady() == 0) return;
        continue;
      }
      if (end - Clock::now() <= 0) return;
      std::unique_lock<std::mutex> lock(impl_->m);
      if (impl_->ready.empty()) impl_->cv.wait_for(lock, std::chrono::milliseconds(2));
    }
  };
  advanceVirtualTo(*impl_, end, settle);
}

bool RunLoop::hasReadyTasks() const { return impl_->hasReady(); }

bool RunLoop::isBusy() const {
  {
    std::lock_guard<std::mutex> lock(impl_->m);
    if (!impl_->ready.empty()) return true;
  }
  return outstandingActivity() > 0;
}

bool RunLoop::runUntil(const std::function<bool()>& pred, double realTimeout) {
  const double deadline = realNow() + realTimeout;
  while (!pred()) {
    if (realNow() > deadline || endRequested()) return pred();
    runOnce(0.005);
  }
  return true;
}

double RunLoop::nextDueIn() const {
  double next = impl_->nextDue();
  return next < 0 ? -1 : std::max(0.0, next - Clock::now());
}

void RunLoop::clear() {
  std::deque<Task> ready;
  std::vector<Scheduled> scheduled;
  {
    std::lock_guard<std::mutex> lock(impl_->m);
    ready.swap(impl_->ready);
    scheduled.swap(impl_->scheduled);
    impl_->quit = false;
  }
  impl_->endRequested = false;
  for (auto& s : scheduled) {
    if (s.timer) {
      s.timer->valid_ = false;
      s.timer->fire_ = nullptr;
    }
  }
}

void RunLoop::requestEnd() noexcept {
  impl_->endRequested = true;
  // No notify: a condition variable is no business of a signal handler. The drivers look at the
  // flag between their short waits.
}

bool RunLoop::endRequested() const noexcept { return impl_->endRequested; }

// Timer

Timer::Timer(double interval, bool repeats, std::function<void(Timer&)> fire)
    : interval_(interval), repeats_(repeats), fire_(std::move(fire)) {}

Timer::~Timer() = default;

std::shared_ptr<Timer> Timer::scheduled(double interval, bool repeats, std::function<void(Timer&)> fire) {
  std::shared_ptr<Timer> t(new Timer(std::max(0.0, interval), repeats, std::move(fire)));
  Scheduled s;
  s.due = Clock::now() + t->interval_;
  s.timer = t;
  RunLoop::main().impl_->schedule(std::move(s));
  return t;
}

void Timer::invalidate() {
  if (!valid_) return;
  valid_ = false;
  auto keep = shared_from_this();
  RunLoop::main().impl_->removeIf([this](const Scheduled& s) { return s.timer.get() == this; });
  fire_ = nullptr;
}

bool Timer::isValid() const { return valid_; }

size_t RunLoop::scheduledTimerCount() const {
  std::lock_guard<std::mutex> lock(impl_->m);
  return static_cast<size_t>(std::count_if(impl_->scheduled.begin(), impl_->scheduled.end(),
                                           [](const Scheduled& s) { return s.timer && s.timer->isValid(); }));
}

void Timer::fire() {
  if (!valid_) return;
  auto keep = shared_from_this();
  auto f = fire_;
  if (!repeats_) invalidate();
  if (f) f(*this);
}

void addActivitySource(const void* key, std::function<int()> inFlight) {
  std::lock_guard<std::mutex> lock(activityMutex());
  activitySources()[key] = std::move(inFlight);
}

void removeActivitySource(const void* key) {
  std::lock_guard<std::mutex> lock(activityMutex());
  activitySources().erase(key);
}

}  // namespace base
