#pragma once
// Shared instances ("singletons"): created on first use under a mutex, registered in one
// reset list that the test environment clears between tests.
#include <functional>
#include <memory>
#include <mutex>

namespace base {

// Registers a reset function (called by resetSharedInstances, in reverse order). The process's
// exit also runs resetSharedInstances, before any registered object is destroyed: an instance
// whose destructor reaches another shared instance finds that slot still there, whatever order
// the slots were defined in.
void registerSharedReset(const void* key, std::function<void()> reset);
void unregisterSharedReset(const void* key);
void resetSharedInstances();

template <class T>
class SharedSlot {
 public:
  SharedSlot() = default;
  SharedSlot(const SharedSlot&) = delete;
  SharedSlot& operator=(const SharedSlot&) = delete;
  ~SharedSlot() {
    unregisterSharedReset(this);
    reset();
  }

  // The instance, made by `make` on first use.
  template <class Make>
  std::shared_ptr<T> get(Make&& make) {
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    if (!value_) {
      value_ = make();
      registerSharedReset(this, [this] { reset(); });
    }
    return value_;
  }
  std::shared_ptr<T> peek() {
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    return value_;
  }
  void reset() {
    std::shared_ptr<T> old;
    {
      std::lock_guard<std::recursive_mutex> lock(mutex_);
      old.swap(value_);
    }
  }
  std::recursive_mutex& mutex() { return mutex_; }

 private:
  std::recursive_mutex mutex_;
  std::shared_ptr<T> value_;
};

}  // namespace base
