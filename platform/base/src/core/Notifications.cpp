/*
 * Delivers named notifications to handlers registered with a center, where an empty name or a null
 * object in a registration matches any post. Registrations sit in a map keyed by increasing id, so
 * matching handlers run in registration order. An Observation holds one id and, when reset, moved
 * over or destroyed, erases that entry, looking it up in the default center.
 */
#include "base/Notifications.h"

#include <map>
#include <mutex>
#include <vector>

#include <nlohmann/json.hpp>

namespace base {

const Json& Notification::userInfo() const {
  static const Json null;
  // Without user info a shared static null Json is returned, so callers always get a valid
  // reference.
  return userInfoPtr ? *userInfoPtr : null;
}

struct NotificationCenter::Impl {
  struct Entry {
    std::string name;
    const void* object;
    // Held through a shared_ptr so post can keep a handler alive while it runs even if its entry
    // is erased meanwhile.
    std::shared_ptr<std::function<void(const Notification&)>> handler;
  };
  std::recursive_mutex m;
  std::map<uint64_t, Entry> entries;  // by id: registration order
  uint64_t nextId = 0;
};

namespace {
std::mutex gCentersMutex;
NotificationCenter* gDefault = nullptr;
}  // namespace

NotificationCenter::NotificationCenter() : impl_(std::make_unique<Impl>()) {}

NotificationCenter& NotificationCenter::defaultCenter() {
  std::lock_guard<std::mutex> lock(gCentersMutex);
  if (!gDefault) gDefault = new NotificationCenter();  // lives for the process
  return *gDefault;
}

Observation NotificationCenter::addObserver(const std::string& name, const void* object,
                                            std::function<void(const Notification&)> handler) {
  std::lock_guard<std::recursive_mutex> lock(impl_->m);
  // Ids start at 1, so 0 stays free to mean an Observation that owns nothing.
  uint64_t id = ++impl_->nextId;
  impl_->entries[id] =
      Impl::Entry{name, object, std::make_shared<std::function<void(const Notification&)>>(std::move(handler))};
  return Observation(id);
}

void NotificationCenter::post(const std::string& name, const void* object) {
  Notification n;
  n.name = name;
  n.object = object;
  post(n);
}

void NotificationCenter::post(const std::string& name, const void* object, const Json& userInfo) {
  Notification n;
  n.name = name;
  n.object = object;
  n.userInfoPtr = std::make_shared<const Json>(userInfo);
  post(n);
}

void NotificationCenter::post(const Notification& n) {
  // Take the matching ids first; each handler is looked up again just before it runs, so
  // one removed during delivery is not called.
  std::vector<uint64_t> ids;
  {
    std::lock_guard<std::recursive_mutex> lock(impl_->m);
    for (auto& [id, e] : impl_->entries) {
      // Example: a registration with an empty name and null object matches every post; one named
      // "x" with object p matches only posts named "x" from p.
      if ((e.name.empty() || e.name == n.name) && (!e.object || e.object == n.object)) ids.push_back(id);
    }
  }
  for (uint64_t id : ids) {
    std::shared_ptr<std::function<void(const Notification&)>> handler;
    {
      std::lock_guard<std::recursive_mutex> lock(impl_->m);
      auto it = impl_->entries.find(id);
      if (it == impl_->entries.end()) continue;
      handler = it->second.handler;
    }
    if (handler && *handler) (*handler)(n);
  }
}

void NotificationCenter::removeAll() {
  // Declared before the lock guard, so the swapped-out entries and their handlers are destroyed
  // after the mutex is released.
  std::map<uint64_t, Impl::Entry> old;
  std::lock_guard<std::recursive_mutex> lock(impl_->m);
  old.swap(impl_->entries);
}

// The moved-from observation gets id 0, so its destructor removes nothing.
Observation::Observation(Observation&& o) noexcept : id_(o.id_) { o.id_ = 0; }

Observation& Observation::operator=(Observation&& o) noexcept {
  if (this != &o) {
    reset();
    id_ = o.id_;
    o.id_ = 0;
  }
  return *this;
}

Observation::~Observation() { reset(); }

void Observation::reset() {
  if (id_ == 0) return;
  auto& impl = *NotificationCenter::defaultCenter().impl_;
  std::shared_ptr<std::function<void(const Notification&)>> handler;  // released outside the lock
  {
    std::lock_guard<std::recursive_mutex> lock(impl.m);
    auto it = impl.entries.find(id_);
    if (it != impl.entries.end()) {
      handler = std::move(it->second.handler);
      impl.entries.erase(it);
    }
  }
  id_ = 0;
}

}  // namespace base
