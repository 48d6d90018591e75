#include "base/Dispatch.h"
#include "base/Threads.h"

#include <sched.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <deque>
#include <map>
#include <mutex>
#include <thread>
#include <vector>

#include "base/Log.h"
#include "base/RunLoop.h"

namespace base {

namespace {

std::atomic<std::thread::id> gMainThread{std::this_thread::get_id()};

// The global queues' thread pool. It grows while every thread is busy (a block may wait
// on another block, as the layout group does), up to a cap.
class Pool {
 public:
  static Pool& shared() {
    static Pool* p = new Pool();
    return *p;
  }

  void submit(Queue q, std::function<void()> block) {
    std::unique_lock<std::mutex> lock(m_);
    if (stopping_) stopping_ = false;
    (q == Queue::High ? high_ : normal_).push_back(std::move(block));
    ++inFlight_;
    if (idle_ == 0 && threads_.size() < kMaxThreads) {
      threads_.push_back(startThread([this] { work(); }));
    }
    cv_.notify_one();
  }

  int inFlight() const { return inFlight_.load(); }

  void stop() {
    std::vector<std::thread> threads;
    {
      std::lock_guard<std::mutex> lock(m_);
      stopping_ = true;
      high_.clear();
      normal_.clear();
      threads.swap(threads_);
    }
    cv_.notify_all();
    for (auto& t : threads) {
      if (t.get_id() == std::this_thread::get_id()) {
        t.detach();
      } else {
        t.join();
      }
    }
    std::lock_guard<std::mutex> lock(m_);
    stopping_ = false;
    idle_ = 0;
    inFlight_ = 0;
  }

 private:
  static constexpr size_t kMaxThreads = 64;

  void work() {
    std::unique_lock<std::mutex> lock(m_);
    for (;;) {
      ++idle_;
      cv_.wait(lock, [this] { return stopping_ || !high_.empty() || !normal_.empty(); });
      --idle_;
      if (stopping_) return;
      auto& q = !high_.empty() ? high_ : normal_;
      auto block = std::move(q.front());
      q.pop_front();
      lock.unlock();
      if (block) block();
      block = nullptr;
      --inFlight_;
      lock.lock();
    }
  }

  std::mutex m_;
  std::condition_variable cv_;
  std::deque<std::function<void()>> high_, normal_;
  std::vector<std::thread> threads_;
  size_t idle_ = 0;
  std::atomic<int> inFlight_{0};
  bool stopping_ = false;
};

std::mutex& hookMutex() {
  static std::mutex m;
  return m;
}
std::vector<std::pair<const void*, std::function<void()>>>& hooks() {
  static std::vector<std::pair<const void*, std::function<void()>>> h;
  return h;
}

}  // namespace

bool isMainThread() { return std::this_thread::get_id() == gMainThread.load(); }
void setMainThread() { gMainThread = std::this_thread::get_id(); }

void async(Queue queue, std::function<void()> block) {
  if (queue == Queue::Main) {
    RunLoop::main().post(std::move(block));
  } else {
    Pool::shared().submit(queue, std::move(block));
  }
}

// MainWaits

// A worker waiting for the main loop: its block runs only if the main loop starts it before the
// wait is let go.
struct MainWaits::Wait {
  std::mutex m;
  std::condition_variable cv;
  bool started = false;
  bool done = false;
  bool dropped = false;
};

struct MainWaits::State {
  std::mutex m;
  bool released = false;  // from release() to reopen()
  std::vector<std::shared_ptr<Wait>> waiting;
};

MainWaits::MainWaits() : state_(std::make_shared<State>()) {}
MainWaits::~MainWaits() = default;

bool MainWaits::run(const std::function<void()>& block) {
  if (isMainThread()) {
    block();
    return true;
  }
  auto w = std::make_shared<Wait>();
  {
    std::lock_guard<std::mutex> lock(state_->m);
    if (state_->released) return false;
    state_->waiting.push_back(w);
  }
  RunLoop::main().post([w, &block] {
    {
      std::lock_guard<std::mutex> lock(w->m);
      if (w->dropped) return;  // the worker went on without it; `block` is gone
      w->started = true;
    }
    block();
    std::lock_guard<std::mutex> lock(w->m);
    w->done = true;
    w->cv.notify_all();
  });
  {
    std::unique_lock<std::mutex> lock(w->m);
    w->cv.wait(lock, [&] { return w->done || w->dropped; });
  }
  std::lock_guard<std::mutex> lock(state_->m);
  std::erase(state_->waiting, w);
  return w->done;
}

void MainWaits::release() {
  std::vector<std::shared_ptr<Wait>> waiting;
  {
    std::lock_guard<std::mutex> lock(state_->m);
    state_->released = true;
    waiting = state_->waiting;
  }
  for (auto& w : waiting) {
    std::lock_guard<std::mutex> lock(w->m);
    if (w->started) continue;  // the main loop runs it (maybe on the releasing thread): it ends on its own
    w->dropped = true;
    w->cv.notify_all();
  }
}

void MainWaits::reopen() {
  std::lock_guard<std::mutex> lock(state_->m);
  state_->released = false;
}

namespace {

// The workers waiting in sync for the main loop. Let go when the program shuts down before the
// main loop started their blocks: the main thread then joins the workers and runs the loop no
// more, so waiting on would never end.
MainWaits& syncWaits() {
  static MainWaits* w = new MainWaits();  // workers may still use it while statics go
  return *w;
}

}  // namespace

void sync(Queue queue, const std::function<void()>& block) {
  if (queue != Queue::Main) {
    block();
    return;
  }
  syncWaits().run(block);
}

void postOnMain(std::function<void()> task) { RunLoop::main().post(std::move(task)); }

struct DispatchGroup::State {
  std::mutex m;
  std::condition_variable cv;
  int pending = 0;
};

DispatchGroup::DispatchGroup() : state_(std::make_shared<State>()) {}
DispatchGroup::~DispatchGroup() = default;

void DispatchGroup::async(Queue queue, std::function<void()> block) {
  {
    std::lock_guard<std::mutex> lock(state_->m);
    ++state_->pending;
  }
  auto st = state_;
  base::async(queue, [st, block = std::move(block)] {
    if (block) block();
    std::lock_guard<std::mutex> lock(st->m);
    if (--st->pending == 0) st->cv.notify_all();
  });
}

void DispatchGroup::wait() {
  std::unique_lock<std::mutex> lock(state_->m);
  state_->cv.wait(lock, [&] { return state_->pending == 0; });
}

int dispatchedInFlight() { return Pool::shared().inFlight(); }

unsigned usableProcessors() {
  cpu_set_t set;
  CPU_ZERO(&set);
  if (::sched_getaffinity(0, sizeof set, &set) == 0 && CPU_COUNT(&set) > 0)
    return static_cast<unsigned>(CPU_COUNT(&set));
  return std::max(1u, std::thread::hardware_concurrency());
}

void addShutdownHook(const void* key, std::function<void()> hook) {
  std::lock_guard<std::mutex> lock(hookMutex());
  hooks().emplace_back(key, std::move(hook));
}

void removeShutdownHook(const void* key) {
  std::lock_guard<std::mutex> lock(hookMutex());
  auto& h = hooks();
  h.erase(std::remove_if(h.begin(), h.end(), [key](auto& p) { return p.first == key; }), h.end());
}

void shutdown() {
  syncWaits().release();
  std::vector<std::pair<const void*, std::function<void()>>> hs;
  {
    std::lock_guard<std::mutex> lock(hookMutex());
    hs = hooks();
  }
  for (auto it = hs.rbegin(); it != hs.rend(); ++it) {
    if (it->second) it->second();
  }
  Pool::shared().stop();
  syncWaits().reopen();
}

}  // namespace base
