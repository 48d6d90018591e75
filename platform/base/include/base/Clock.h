#pragma once
// Everything that measures or waits for time reads this clock. In tests it is virtual:
// it moves only when the run loop is driven (RunLoop::runFor), never by itself.
namespace base {

class Clock {
 public:
  // Monotonic seconds; the run loop's timers and delayed performs use it.
  static double now();
  // Wall time in seconds since 1970 (virtual mode: a settable base plus the virtual offset).
  static double wallNow();

  // Virtual mode for tests. Entering it starts monotonic time at 0.
  static void useVirtual(bool on);
  static bool isVirtual();
  // Moves virtual time forward (only the run loop should call this).
  static void advanceVirtual(double seconds);
  // Sets the virtual wall time (seconds since 1970) that corresponds to now().
  static void setVirtualWallTime(double secondsSince1970);
};

}  // namespace base
