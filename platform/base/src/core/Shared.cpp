#include "base/Shared.h"

#include <vector>

namespace base {
namespace {
std::mutex& resetMutex() {
  static std::mutex m;
  return m;
}
std::vector<std::pair<const void*, std::function<void()>>>& resets() {
  static std::vector<std::pair<const void*, std::function<void()>>> r;
  return r;
}
}  // namespace

void registerSharedReset(const void* key, std::function<void()> reset) {
  std::lock_guard<std::mutex> lock(resetMutex());
  for (auto& [k, f] : resets()) {
    if (k == key) return;
  }
  resets().emplace_back(key, std::move(reset));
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
