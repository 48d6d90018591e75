#include "base/Shared.h"

#include <cstdlib>
#include <set>
#include <vector>

namespace base {
namespace {
// Never destroyed: slots defined anywhere may unregister during the process's exit.
std::mutex& resetMutex() {
  static auto* m = new std::mutex;
  return *m;
}
std::vector<std::pair<const void*, std::function<void()>>>& resets() {
  static auto* r = new std::vector<std::pair<const void*, std::function<void()>>>;
  return *r;
}
}  // namespace

void registerSharedReset(const void* key, std::function<void()> reset) {
  std::lock_guard<std::mutex> lock(resetMutex());
  for (auto& [k, f] : resets()) {
    if (k == key) return;
  }
  resets().emplace_back(key, std::move(reset));
  // Each key's first registration comes after its object was made, so an exit handler added now
  // runs before that object is destroyed: the newest such handler ends every instance while all
  // of them still stand (the later ones find nothing left to do). Keys are static objects, so
  // this adds a bounded number of handlers.
  static auto* seen = new std::set<const void*>;
  if (seen->insert(key).second) std::atexit(resetSharedInstances);
}

void unregisterSharedReset(const void* key) {
  std::lock_guard<std::mutex> lock(resetMutex());
  auto& r = resets();
  for (auto it = r.begin(); it != r.end(); ++it) {
    if (it->first == key) {
      r.erase(it);
      return;
    }
  }
}

void resetSharedInstances() {
  std::vector<std::pair<const void*, std::function<void()>>> r;
  {
    std::lock_guard<std::mutex> lock(resetMutex());
    r.swap(resets());
  }
  for (auto it = r.rbegin(); it != r.rend(); ++it) it->second();
}

}  // namespace base
