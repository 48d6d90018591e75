#pragma once
// Dispatch queues: the main queue (the main run loop) and two global queues on a
// shared thread pool. Blocks never throw across these calls.
#include <functional>
#include <memory>

namespace base {

enum class Queue { Main, Default, High };

bool isMainThread();
// Marks the calling thread as the main thread (the program and the test environment do this).
void setMainThread();

// Runs `block` on `queue` later. Any thread.
void async(Queue queue, std::function<void()> block);
// Runs `block` on `queue` and waits. To main from main it runs inline; to main from a
// worker it waits for the main loop to run it. On a global queue it runs on the caller's thread.
// Once shutdown() has begun, a worker's sync to main that the main loop has not started returns
// without running its block (the main thread no longer runs the loop, it joins the workers).
void sync(Queue queue, const std::function<void()>& block);
// The task for a later turn of the main run loop (same as RunLoop::main().post).
void postOnMain(std::function<void()> task);

// Workers waiting for the main loop that can be let go together: an owner whose threads wait for
// the main thread lets them go before it joins them (the main thread may be the one joining, and
// neither would ever go on). sync to main waits in such a set, let go by shutdown().
class MainWaits {
 public:
  MainWaits();
  ~MainWaits();
  MainWaits(const MainWaits&) = delete;
  MainWaits& operator=(const MainWaits&) = delete;
  // Runs `block` on the main loop and waits until it has run: true. False, with `block` never
  // run, when release() came before the main loop started it, or since the last reopen(). On the
  // main thread it runs `block` at once.
  bool run(const std::function<void()>& block);
  // Lets every wait go whose block the main loop has not started; run() answers false at once
  // until reopen(). Any thread.
  void release();
  void reopen();

 private:
  struct Wait;
  struct State;
  std::shared_ptr<State> state_;
};

class DispatchGroup {
 public:
  DispatchGroup();
  ~DispatchGroup();
  void async(Queue queue, std::function<void()> block);
  // Waits without time-out for every block of the group. On main only when the blocks
  // never need main (the reading core's layout group).
  void wait();

 private:
  struct State;
  std::shared_ptr<State> state_;
};

// Blocks queued or running on the global queues.
int dispatchedInFlight();

// The processors this process may run on (its affinity, which may be fewer than the machine's);
// at least 1.
unsigned usableProcessors();

// Joins every worker thread and drops queued blocks; run at exit and after every test.
// Shutdown hooks (the network thread) run first, in reverse order of registration. Workers
// waiting in sync to main are let go first, their blocks dropped. Main thread.
void shutdown();
void addShutdownHook(const void* key, std::function<void()> hook);
void removeShutdownHook(const void* key);

}  // namespace base
