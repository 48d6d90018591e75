#pragma once
// The reading screen's clock: the time on every page's status line, "HH:mm" or, on a 12-hour
// system, the day period and "hh:mm" ("下午 11:25" in Chinese). A repeating timer (every
// `kInterval` seconds, from creation until `stop`) has the host put the time on its pages.
//
// Host: it puts a time on the pages it shows. The clock holds its host weakly; a tick after the
// host has gone does nothing.
//
// Threads: the main thread (the timer fires on the main run loop).
#include <memory>
#include <string>

namespace base {
class Timer;
}

class ReadingClock {
 public:
  class Host {
   public:
    virtual ~Host() = default;
    // Puts `time` on the status line of every page the screen shows.
    virtual void stampTime(const std::string& time) = 0;
  };

  static constexpr double kInterval = 20.0;

  // Starts the timer; `clock24` as the system shows its times.
  explicit ReadingClock(std::weak_ptr<Host> host);
  ReadingClock(std::weak_ptr<Host> host, bool clock24);
  ~ReadingClock();
  ReadingClock(const ReadingClock&) = delete;
  ReadingClock& operator=(const ReadingClock&) = delete;

  // The time now, as the pages show it.
  std::string timeString() const;
  // Puts the time now on the host's pages.
  void tick();
  // The timer stops for good (leaving the screen).
  void stop();
  // The running timer; nothing once stopped.
  const std::shared_ptr<base::Timer>& timer() const { return timer_; }

 private:
  std::weak_ptr<Host> host_;
  std::shared_ptr<base::Timer> timer_;
  bool clock24_ = true;
};
