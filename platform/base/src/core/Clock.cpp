/*
 * Gives monotonic and wall time as seconds in doubles, or a virtual clock that moves only when
 * advanced. In virtual mode now() is the total advanced since useVirtual, and wallNow() adds it to
 * a wall base taken at the switch.
 */
#include "base/Clock.h"

#include <atomic>
#include <chrono>
#include <mutex>

namespace base {
namespace {
std::atomic<bool> gVirtual{false};
std::mutex gClockMutex;
double gVirtualNow = 0;
double gVirtualWallBase = 0;

double realMonotonic() {
  using namespace std::chrono;
  return duration<double>(steady_clock::now().time_since_epoch()).count();
}
double realWall() {
  using namespace std::chrono;
  return duration<double>(system_clock::now().time_since_epoch()).count();
}
}  // namespace

double Clock::now() {
  if (!gVirtual.load()) return realMonotonic();
  std::lock_guard<std::mutex> lock(gClockMutex);
  return gVirtualNow;
}

double Clock::wallNow() {
  if (!gVirtual.load()) return realWall();
  std::lock_guard<std::mutex> lock(gClockMutex);
  return gVirtualWallBase + gVirtualNow;
}

void Clock::useVirtual(bool on) {
  std::lock_guard<std::mutex> lock(gClockMutex);
  gVirtual = on;
  // Each switch, on or off, restarts virtual time at zero and anchors the base to real wall time.
  gVirtualNow = 0;
  gVirtualWallBase = realWall();
}

bool Clock::isVirtual() { return gVirtual.load(); }

void Clock::advanceVirtual(double seconds) {
  if (seconds <= 0) return;
  std::lock_guard<std::mutex> lock(gClockMutex);
  gVirtualNow += seconds;
}

void Clock::setVirtualWallTime(double secondsSince1970) {
  std::lock_guard<std::mutex> lock(gClockMutex);
  // After advancing 10 s, setting 1000 makes the base 990, so wallNow returns 1000, then 1005
  // after 5 s more.
  gVirtualWallBase = secondsSince1970 - gVirtualNow;
}

}  // namespace base
