// The reading clock without the screen: the status line's text on a 24-hour and a 12-hour
// system, and the timer that stamps the host's pages every 20 seconds until it is stopped.
#include <base/Clock.h>
#include <base/Dates.h>
#include <base/RunLoop.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Reader/ReadingClock.h"

namespace {

struct Pages : ReadingClock::Host {
  void stampTime(const std::string& time) override { stamps.push_back(time); }
  std::vector<std::string> stamps;
};

class ReadingClockTest : public ::testing::Test {
 protected:
  void SetUp() override {
    wasVirtual_ = base::Clock::isVirtual();
    if (!wasVirtual_) base::Clock::useVirtual(true);
    base::Clock::setVirtualWallTime(*base::parseDate("2026-12-16 23:25", "yyyy-MM-dd HH:mm"));
  }
  void TearDown() override {
    if (!wasVirtual_) base::Clock::useVirtual(false);
  }
  std::shared_ptr<Pages> pages = std::make_shared<Pages>();

 private:
  bool wasVirtual_ = false;
};

TEST_F(ReadingClockTest, ShowsTheTimeAsTheSystemDoes) {
  const struct {
    bool clock24;
    const char* shown;
  } cases[] = {{true, "23:25"}, {false, "下午 11:25"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.shown);
    ReadingClock clock(pages, c.clock24);
    EXPECT_EQ(clock.timeString(), c.shown);
  }
}

TEST_F(ReadingClockTest, StampsThePagesEveryTwentySecondsUntilStopped) {
  ReadingClock clock(pages, true);
  base::RunLoop::main().runFor(ReadingClock::kInterval - 1);
  EXPECT_TRUE(pages->stamps.empty());
  base::RunLoop::main().runFor(2);
  EXPECT_EQ(pages->stamps, std::vector<std::string>{"23:25"});
  clock.stop();
  EXPECT_FALSE(clock.timer());
  base::RunLoop::main().runFor(ReadingClock::kInterval * 2);
  EXPECT_EQ(pages->stamps.size(), 1u);
}

}  // namespace
