/*
 * Holds what all adapters share: an overridable random draw for picking ads, and the single load
 * time-out whose firing calls the subclass's onTimeout.
 */
#include "Ads/VQAdBaseAdapter.h"

#include <cstdint>
#include <random>

namespace {
std::function<uint32_t()>& randomSource() {
  static std::function<uint32_t()> source;
  return source;
}
}  // namespace

void VQAdBaseAdapter::setRandomSource(std::function<uint32_t()> source) { randomSource() = std::move(source); }

uint32_t VQAdBaseAdapter::randomValue() {
  if (randomSource()) return randomSource()();
  // Seeded once on first use when no source is set.
  static std::mt19937 generator{std::random_device{}()};
  return static_cast<uint32_t>(generator());
}

VQAdBaseAdapter::~VQAdBaseAdapter() { dropTimer(); }

// The address as a decimal number, distinct only among live adapters.
std::string VQAdBaseAdapter::selfTag() const { return std::to_string(reinterpret_cast<uintptr_t>(this)); }

void VQAdBaseAdapter::startTimer() {
  dropTimer();
  // Held weakly so a pending timer keeps no adapter alive; a destroyed or stopped adapter ignores
  // the firing.
  std::weak_ptr<VQAdBaseAdapter> weak = shared_from_this();
  timer_ = base::Timer::scheduled(kLoadTimeout, false, [weak](base::Timer&) {
    auto self = weak.lock();
    if (!self || self->isStop_) return;
    // Cleared before onTimeout so isLoading is false and a restart inside onTimeout keeps its new
    // timer.
    self->timer_.reset();
    self->onTimeout();
  });
}

void VQAdBaseAdapter::dropTimer() {
  if (timer_) timer_->invalidate();
  timer_.reset();
}
