/*
 * Starts threads that are first placed on CPUs other than the creator's current one, then widened
 * back to the process's full affinity. The new thread spins until the creator has applied that
 * first placement, so body never runs before it.
 */
#include "base/Threads.h"

#include <pthread.h>
#include <sched.h>

#include <atomic>
#include <memory>

namespace base {

std::thread startThread(std::function<void()> body) {
  struct Start {
    cpu_set_t all;
    bool known = false;
    std::atomic<bool> placed{false};
  };
  auto start = std::make_shared<Start>();
  CPU_ZERO(&start->all);
  start->known = ::sched_getaffinity(0, sizeof start->all, &start->all) == 0;
  std::thread thread([start, body = std::move(body)] {
    // Once placed away from the creator, the thread may go anywhere the process may.
    while (!start->placed.load(std::memory_order_acquire)) std::this_thread::yield();
    if (start->known) ::sched_setaffinity(0, sizeof start->all, &start->all);
    body();
  });
  if (start->known && CPU_COUNT(&start->all) > 1) {
    cpu_set_t others = start->all;
    const int here = ::sched_getcpu();
    // sched_getcpu returns -1 on failure; then no CPU is removed from the set.
    if (here >= 0) CPU_CLR(here, &others);
    if (CPU_COUNT(&others) > 0) ::pthread_setaffinity_np(thread.native_handle(), sizeof others, &others);
  }
  start->placed.store(true, std::memory_order_release);
  return thread;
}

}  // namespace base
