#pragma once
// The notification centre: named posts with an optional object and user info, delivered
// synchronously on the posting thread. Observations are RAII tokens; an observer removed
// while a post is being delivered is not called after its removal.
#include <functional>
#include <memory>
#include <string>
#include <nlohmann/json_fwd.hpp>

namespace base {

using Json = nlohmann::json;

struct Notification {
  std::string name;
  const void* object = nullptr;
  std::shared_ptr<const Json> userInfoPtr;  // null when the post had none
  // The user info, or a null JSON value.
  const Json& userInfo() const;
};

class Observation {
 public:
  Observation() = default;
  Observation(Observation&&) noexcept;
  Observation& operator=(Observation&&) noexcept;
  Observation(const Observation&) = delete;
  Observation& operator=(const Observation&) = delete;
  ~Observation();
  void reset();
  explicit operator bool() const { return id_ != 0; }

 private:
  friend class NotificationCenter;
  explicit Observation(uint64_t id) : id_(id) {}
  uint64_t id_ = 0;
};

class NotificationCenter {
 public:
  static NotificationCenter& defaultCenter();

  // Observes `name` (empty: every name) from `object` (null: any sender).
  [[nodiscard]] Observation addObserver(const std::string& name, const void* object,
                                        std::function<void(const Notification&)> handler);
  void post(const std::string& name, const void* object = nullptr);
  void post(const std::string& name, const void* object, const Json& userInfo);
  void post(const Notification& n);

  // Removes every observer (test reset).
  void removeAll();

  struct Impl;

 private:
  NotificationCenter();
  std::unique_ptr<Impl> impl_;
  friend class Observation;
};

}  // namespace base
