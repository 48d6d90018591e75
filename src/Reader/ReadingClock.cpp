#include "Reader/ReadingClock.h"

#include "Utilites/ToolUtility.h"
#include "base/Clock.h"
#include "base/Dates.h"
#include "base/RunLoop.h"

ReadingClock::ReadingClock(std::weak_ptr<Host> host) : ReadingClock(std::move(host), ToolUtility::Is24HourFormat()) {}

ReadingClock::ReadingClock(std::weak_ptr<Host> host, bool clock24) : host_(std::move(host)), clock24_(clock24) {
  // The clock stops its timer when it goes: a firing always finds it.
  timer_ = base::Timer::scheduled(kInterval, true, [this](base::Timer&) { tick(); });
}

ReadingClock::~ReadingClock() {
  if (timer_) timer_->invalidate();
}

std::string ReadingClock::timeString() const {
  // The day period is the locale's ("下午 11:25" in Chinese).
  return base::formatDate(base::Clock::wallNow(), clock24_ ? "HH:mm" : "a hh:mm");
}

void ReadingClock::tick() {
  if (auto host = host_.lock()) host->stampTime(timeString());
}

void ReadingClock::stop() {
  if (timer_) timer_->invalidate();
  timer_.reset();
}
