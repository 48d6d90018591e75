#pragma once
// Dates in the local time zone (the process's TZ) and the locale's clock style.
// Times are seconds since 1970 (UTC), read from base::Clock so tests control "now".
#include <optional>
#include <string>
#include <string_view>

namespace base {

// Current wall time, seconds since 1970.
double nowSince1970();

// The AM and PM texts of a day period ("a").
struct DayPeriodSymbols {
  std::string am;
  std::string pm;
};

// A fixed date pattern, formatted and parsed in the local time zone.
// Letters: yyyy (or yy) year, MM (M) month, dd (d) day, HH (H) hour 0-23, hh (h) hour 1-12,
// mm (m) minute, ss (s) second, a the day period. Text in single quotes is literal ('' is one
// quote); any other character is literal too.
// Parsing reads the whole text: numbers take at most their pattern's width (yyyy up to 4
// digits, the others up to 2), out-of-range fields fail, missing fields default to
// 1970-01-01 00:00:00. A blank in the pattern matches one or more blanks; a run of blanks
// holding a "T" ("yyyy-MM-dd T HH:mm:ss") is the date/time separator and matches blanks with
// at most one "T" between them ("2015-06-01 12:30:00" and "2015-06-01T12:30:00").
class DateFormatter {
 public:
  // Day-period symbols default to those of dateLocale().
  explicit DateFormatter(std::string pattern);
  DateFormatter(std::string pattern, DayPeriodSymbols symbols);

  const std::string& pattern() const { return pattern_; }
  std::string format(double secondsSince1970) const;
  std::optional<double> parse(std::string_view text) const;

 private:
  std::string pattern_;
  DayPeriodSymbols symbols_;
};

std::string formatDate(double secondsSince1970, std::string_view pattern);
std::optional<double> parseDate(std::string_view text, std::string_view pattern);

// Same year, month and day in the local calendar.
bool isSameDay(double a, double b);
// `later` falls on the local calendar day right after the day of `earlier`.
bool isNextDay(double earlier, double later);

// The locale used for clock style and day periods: an ICU locale id ("zh_CN", "en_US").
// Defaults to the simulated system's locale, "zh_CN" (not the machine's); tests may set another;
// an empty id restores the default.
std::string dateLocale();
void setDateLocale(const std::string& localeId);
DayPeriodSymbols localeDayPeriodSymbols();
// True when the locale's short time style, applied to the current time, shows neither its AM
// nor its PM symbol.
bool uses24HourClock();

}  // namespace base
