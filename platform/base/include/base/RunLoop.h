#pragma once
// The main thread's run loop: posted tasks, timers and delayed performs, all run on main.
// Posting is allowed from any thread; running only from the main thread.
#include <cstddef>
#include <functional>
#include <memory>

namespace base {

using Task = std::function<void()>;

class RunLoop {
 public:
  static RunLoop& main();

  // A task for a later turn of the loop, never run inside this call. Any thread.
  void post(Task task);
  // A task after `delay` seconds of Clock time. `target` (may be null) names the object
  // the perform is aimed at, for cancelPerforms. Any thread.
  void performAfter(const void* target, double delay, Task task);
  // Cancels every pending delayed perform aimed at `target`. Main thread.
  void cancelPerforms(const void* target);

  // Runs ready tasks (with those they post) and due timers once, then waits up to `maxWait` real
  // seconds for new work (0: no wait). A turn ends early, with tasks still ready, once the end is
  // requested (after the task running then) or after kTurnSeconds of real time: a steady feed of
  // tasks never keeps the caller from the end, nor a window from its events. Due timers wait
  // while tasks posted before them are left. Returns true when anything ran. Main thread.
  bool runOnce(double maxWait);
  static constexpr double kTurnSeconds = 0.05;
  // Runs until quit() (real clock).
  void run();
  void quit();

  // Test drivers (virtual clock). runFor fires every timer and perform at its own due
  // time, in order, then waits for dispatched work; runUntilIdle runs until no task is
  // ready and no dispatched block or registered activity is outstanding.
  void runFor(double seconds);
  void runUntilIdle(double realTimeout = 30.0);
  // runFor for a run that must keep to its length (a headless run of the program): the real
  // time spent waiting for dispatched work or transfers moves the virtual clock on too, and
  // once `seconds` have passed nothing more is waited for, so the call takes about `seconds`
  // of real time at most however slow a server is.
  void runForPaced(double seconds);
  // Whether a task is ready or dispatched work or a transfer is outstanding (what runUntilIdle
  // waits for); timers do not count.
  bool isBusy() const;
  // Whether a task is ready to run (a turn that ended early left some). Any thread.
  bool hasReadyTasks() const;
  // Runs until `pred` holds or `realTimeout` real seconds pass; returns pred().
  bool runUntil(const std::function<bool()>& pred, double realTimeout);

  // Seconds until the next timer or perform is due (negative: none).
  double nextDueIn() const;
  // Drops every task, timer and perform, and a request to end (test reset, shutdown).
  void clear();

  // The program is asked to end (a signal: the host's handler calls this, which only sets a
  // flag and is safe there; any thread; the program's end calls it too). From then on until
  // clear(), run, runFor, runForPaced, runUntilIdle and runUntil stop waiting and return soon,
  // the virtual clock where it got to, so that the run notices and ends; every drain of the
  // loop, theirs and runOnce's, stops after the task it is running, so that a caller looks at
  // the end (and its own deadline) between any two tasks. Tasks still run in the order posted.
  void requestEnd() noexcept;
  bool endRequested() const noexcept;
  // Timers scheduled and still valid (tests: what a screen leaves running).
  size_t scheduledTimerCount() const;

  struct Impl;

 private:
  RunLoop();
  std::unique_ptr<Impl> impl_;
  friend class Timer;
};

// A run-loop timer, one-shot or repeating. The timer keeps its task (and what it
// captures) until it is invalidated or, for a one-shot, has fired.
class Timer : public std::enable_shared_from_this<Timer> {
 public:
  static std::shared_ptr<Timer> scheduled(double interval, bool repeats, std::function<void(Timer&)> fire);
  // A timer aimed at `target` that does not keep it alive: each firing locks the target and
  // calls `fire` with it; once the target is gone the timer invalidates itself instead.
  template <class T>
  static std::shared_ptr<Timer> scheduled(double interval, bool repeats, std::weak_ptr<T> target,
                                          std::function<void(T&, Timer&)> fire) {
    return scheduled(interval, repeats, [target = std::move(target), fire = std::move(fire)](Timer& timer) {
      if (auto t = target.lock())
        fire(*t, timer);
      else
        timer.invalidate();
    });
  }
  void invalidate();
  bool isValid() const;
  double interval() const { return interval_; }
  // Fires now, out of turn (a repeating timer keeps its schedule).
  void fire();
  ~Timer();

  struct Private;

 private:
  Timer(double interval, bool repeats, std::function<void(Timer&)> fire);
  double interval_;
  bool repeats_;
  std::function<void(Timer&)> fire_;
  bool valid_ = true;
  friend struct RunLoop::Impl;
  friend class RunLoop;
};

// Outstanding work that runUntilIdle waits for (dispatched blocks, in-flight transfers).
// Each source reports how many items it has in flight.
void addActivitySource(const void* key, std::function<int()> inFlight);
void removeActivitySource(const void* key);

}  // namespace base
