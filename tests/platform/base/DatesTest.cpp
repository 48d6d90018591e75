/*
 * Checks base's date formatting and parsing with patterns, its day comparisons, the clock style
 * and day-period symbols taken from the locale, and the wall-clock reading, all pinned to one time
 * zone. SetUp switches TZ to a fixed zone eight hours east of UTC and saves the date locale.
 * TearDown puts both back, so every test sees the same calendar whatever the host runs in. The
 * helper local() turns a calendar time in that zone into seconds since 1970, so expected values
 * can be written as dates.
 */
#include <cstdlib>
#include <ctime>

#include <gtest/gtest.h>

#include "base/Clock.h"
#include "base/Dates.h"
#include "base/testing/TestEnvironment.h"

namespace {

// Runs in a fixed zone of UTC+8 without daylight saving, whatever the machine's zone.
class DatesTest : public base::testing::TestEnvironment {
 protected:
  void SetUp() override {
    TestEnvironment::SetUp();
    // Whether TZ was set at all is kept apart from its text, so TearDown can unset it rather than
    // set it to an empty string.
    const char* tz = std::getenv("TZ");
    hadTz_ = tz != nullptr;
    if (tz) oldTz_ = tz;
    // In POSIX TZ syntax the offset counts westward, so "CST-8" is UTC+8 with no daylight rule;
    // tzset() must follow before mktime and localtime see the change.
    setenv("TZ", "CST-8", 1);
    tzset();
    oldLocale_ = base::dateLocale();
  }
  void TearDown() override {
    if (hadTz_) {
      setenv("TZ", oldTz_.c_str(), 1);
    } else {
      unsetenv("TZ");
    }
    tzset();
    base::setDateLocale(oldLocale_);
    TestEnvironment::TearDown();
  }
  static double local(int y, int mo, int d, int h, int mi, int s) {
    std::tm tm{};
    tm.tm_year = y - 1900;
    tm.tm_mon = mo - 1;
    tm.tm_mday = d;
    tm.tm_hour = h;
    tm.tm_min = mi;
    tm.tm_sec = s;
    // Passing -1 leaves daylight saving to mktime, and mktime reads the zone set in SetUp, so
    // local(2015, 6, 1, 12, 30, 0) matches the 1433133000 used below.
    tm.tm_isdst = -1;
    return static_cast<double>(mktime(&tm));
  }

 private:
  bool hadTz_ = false;
  std::string oldTz_;
  std::string oldLocale_;
};

TEST_F(DatesTest, FormatsTheListedPatternsInLocalTime) {
  const base::DayPeriodSymbols ampm{"AM", "PM"};
  struct Row {
    double time;
    const char* pattern;
    const char* expected;
  };
  const double morning = 1700000000;  // 2023-11-14 22:13:20 UTC, 06:13:20 on the 15th here
  // Adding 8 hours to morning gives 14:13, shown as PM 02:13. 1700064300 is 64300 s after morning,
  // and 06:13:20 plus 17:51:40 is 00:05 on the 16th, so the 12-hour form shows 12:05; twelve hours
  // later gives 12:05 PM.
  const std::vector<Row> rows = {
      {morning, "yyyy-MM-dd", "2023-11-15"},
      {morning, "yyyy-MM-dd HH:mm:ss", "2023-11-15 06:13:20"},
      {morning, "HH:mm", "06:13"},
      {morning, "a hh:mm", "AM 06:13"},
      {morning + 8 * 3600, "a hh:mm", "PM 02:13"},
      {morning, "MM/dd/yyyy hh:mm a", "11/15/2023 06:13 AM"},
      {1700064300, "MM/dd/yyyy hh:mm a", "11/16/2023 12:05 AM"},  // hour 0 is 12 AM
      {1700064300 + 12 * 3600, "hh:mm a", "12:05 PM"},
      {morning + 0.999, "ss", "20"},  // fractions are cut, not rounded
      {morning, "yy/M/d 'at' H'h'", "23/11/15 at 6h"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.pattern);
    EXPECT_EQ(base::DateFormatter(row.pattern, ampm).format(row.time), row.expected);
  }
}

TEST_F(DatesTest, ParsesTheListedPatternsAndRefusesBadDates) {
  const base::DayPeriodSymbols ampm{"AM", "PM"};
  const double expected = 1433133000;  // 2015-06-01 12:30:00 here
  struct Row {
    const char* pattern;
    const char* text;
    std::optional<double> value;
  };
  // The date alone lands on midnight, 12.5 hours before expected. "pm 01:00" shows that day
  // periods match regardless of case and that a pattern with no date lands on 1970-01-01, where
  // 13:00 here is 13*3600 - 8*3600 = 18000. Leftover text, a missing part, month 13, 2015-02-29,
  // hour 24 and hour 13 with a day period all give nullopt. The " T " rows take a space or a T
  // between date and time, but not nothing.
  const std::vector<Row> rows = {
      {"yyyy-MM-dd HH:mm:ss", "2015-06-01 12:30:00", expected},
      {"yyyy-MM-dd T HH:mm:ss", "2015-06-01 12:30:00", expected},
      {"yyyy-MM-dd T HH:mm:ss", "2015-06-01T12:30:00", expected},
      {"yyyy-MM-dd", "2015-06-01", expected - 12.5 * 3600},
      {"MM/dd/yyyy hh:mm a", "06/01/2015 12:30 PM", expected},
      {"MM/dd/yyyy hh:mm a", "06/01/2015 12:30 AM", expected - 12 * 3600},
      {"a hh:mm", "pm 01:00", 13 * 3600 - 8 * 3600},  // 1970-01-01 13:00 here
      {"yyyy-MM-dd HH:mm:ss", "2015-06-01", std::nullopt},
      {"yyyy-MM-dd HH:mm:ss", "2015-06-01 12:30:00+08", std::nullopt},
      {"yyyy-MM-dd HH:mm:ss", "2015-13-01 12:30:00", std::nullopt},
      {"yyyy-MM-dd", "2015-02-29", std::nullopt},
      {"yyyy-MM-dd", "2016-02-29", local(2016, 2, 29, 0, 0, 0)},
      {"HH:mm", "24:00", std::nullopt},
      {"MM/dd/yyyy hh:mm a", "06/01/2015 13:30 PM", std::nullopt},
      {"yyyy-MM-dd T HH:mm:ss", "2015-06-0112:30:00", std::nullopt},
      {"yyyy-MM-dd", "", std::nullopt},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(std::string(row.pattern) + " <- " + row.text);
    EXPECT_EQ(base::DateFormatter(row.pattern, ampm).parse(row.text), row.value);
  }
  // Formatting and parsing agree.
  const base::DateFormatter f("yyyy-MM-dd HH:mm:ss", ampm);
  // The round trip uses a whole second, since formatting cuts fractions.
  EXPECT_EQ(f.parse(f.format(1700000000)), 1700000000);
}

TEST_F(DatesTest, SameDayAndNextDayFollowTheLocalCalendar) {
  struct Row {
    double a, b;
    bool sameDay, nextDay;
  };
  // 2024's Feb 29 puts a day between Feb 28 and Mar 1, while 2023 has none. The reversed row shows
  // isNextDay depends on order. 1700002800 is 07:00 here and 1700010000 is 09:00 here, both on the
  // 15th.
  const std::vector<Row> rows = {
      {local(2023, 12, 31, 23, 59, 0), local(2024, 1, 1, 0, 1, 0), false, true},
      {local(2024, 2, 28, 10, 0, 0), local(2024, 2, 29, 23, 0, 0), false, true},
      {local(2024, 2, 28, 10, 0, 0), local(2024, 3, 1, 1, 0, 0), false, false},
      {local(2023, 2, 28, 10, 0, 0), local(2023, 3, 1, 1, 0, 0), false, true},
      {local(2024, 5, 5, 0, 0, 0), local(2024, 5, 5, 23, 59, 59), true, false},
      {local(2024, 5, 6, 9, 0, 0), local(2024, 5, 5, 9, 0, 0), false, false},  // the day before
      // 23:00 and 01:00 UTC on different UTC days, both on 2023-11-15 here.
      {1700002800, 1700010000, true, false},
  };
  for (std::size_t i = 0; i < rows.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(base::isSameDay(rows[i].a, rows[i].b), rows[i].sameDay);
    EXPECT_EQ(base::isNextDay(rows[i].a, rows[i].b), rows[i].nextDay);
  }
}

TEST_F(DatesTest, ClockStyleAndDayPeriodsComeFromTheLocale) {
  // Unset, the locale is the simulated system's, Chinese, whatever the machine runs in.
  base::setDateLocale("");
  EXPECT_EQ(base::dateLocale(), "zh_CN");
  // With no symbols given, the formatter takes the locale's day periods; 14:13 here falls in the
  // afternoon.
  EXPECT_EQ(base::DateFormatter("a hh:mm").format(1700000000 + 8 * 3600), "下午 02:13");
  base::setDateLocale("en_US");
  EXPECT_FALSE(base::uses24HourClock());
  EXPECT_EQ(base::localeDayPeriodSymbols().am, "AM");
  base::setDateLocale("de_DE");
  EXPECT_TRUE(base::uses24HourClock());
  base::setDateLocale("zh_CN");
  EXPECT_EQ(base::localeDayPeriodSymbols().am, "上午");
  EXPECT_EQ(base::DateFormatter("a hh:mm").format(1700000000), "上午 06:13");
  // Parsing accepts the locale's afternoon symbol too, and with no date in the pattern it lands on
  // 1970-01-01.
  EXPECT_EQ(base::DateFormatter("a hh:mm").parse("下午 02:13"), local(1970, 1, 1, 14, 13, 0));
}

TEST_F(DatesTest, NowReadsTheClock) {
  base::Clock::setVirtualWallTime(1700000000);
  // The tolerance allows the clock to move on after it is set.
  EXPECT_NEAR(base::nowSince1970(), 1700000000, 1.0);
  EXPECT_EQ(base::formatDate(base::nowSince1970(), "yyyy-MM-dd"), "2023-11-15");
}

}  // namespace
