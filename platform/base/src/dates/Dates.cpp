/*
 * Formats and parses local times with a small set of pattern letters (y, M, d, H, h, m, s, a), and
 * answers calendar questions such as same day or next day. tokenize splits a pattern into fields,
 * literals, blank runs and date–time separators. format writes each token from the local std::tm,
 * while parse walks the same tokens over the text, then checks the ranges and converts with
 * mktime. ICU serves only the locale: its name, its AM/PM symbols (cached per locale) and whether
 * its short time format shows them. The locale is zh_CN unless setDateLocale sets another one.
 */
#include "codecs/IcuLibrary.h"
// (first: it reads the ICU headers before redirecting ICU's names)
#include "base/Dates.h"

#include <cctype>
#include <cmath>
#include <ctime>
#include <memory>
#include <mutex>
#include <vector>

#include "base/Clock.h"
#include "base/Log.h"
#include "base/TextCodec.h"

namespace base {
namespace {

std::mutex gLocaleMutex;
// Written by setDateLocale and read by currentLocale, both under gLocaleMutex.
std::string gLocaleId;  // empty: the simulated system's locale

// The phone the system simulates runs in Chinese, whatever the machine's own locale is.
constexpr const char* kSystemLocale = "zh_CN";

// The locale's name as ICU gives it ("zh-CN" reads "zh_CN"); empty when ICU refuses it.
std::string currentLocale() {
  std::string id;
  {
    std::lock_guard lock(gLocaleMutex);
    id = gLocaleId.empty() ? kSystemLocale : gLocaleId;
  }
  char name[ULOC_FULLNAME_CAPACITY];
  UErrorCode status = U_ZERO_ERROR;
  const int32_t length = uloc_getName(id.c_str(), name, sizeof name, &status);
  // A name that exactly fills the buffer comes back unterminated, and that is treated as a failure
  // too.
  if (U_FAILURE(status) || status == U_STRING_NOT_TERMINATED_WARNING) return {};
  return std::string(name, static_cast<std::size_t>(length));
}

struct DateFormatCloser {
  void operator()(UDateFormat* format) const { udat_close(format); }
};
using DateFormatPtr = std::unique_ptr<UDateFormat, DateFormatCloser>;

// The locale's short time format (as its clock shows the time); null when it has none.
DateFormatPtr shortTimeFormat(const std::string& locale) {
  UErrorCode status = U_ZERO_ERROR;
  // UDAT_NONE as the date style makes a time-only formatter. No zone or pattern is given, so the
  // locale's own short time pattern and the default zone apply.
  DateFormatPtr format(udat_open(UDAT_SHORT, UDAT_NONE, locale.c_str(), nullptr, -1, nullptr, -1, &status));
  if (U_FAILURE(status)) return nullptr;
  return format;
}

std::string toUtf8(const UChar* text, int32_t length) {
  return utf16ToUtf8(std::u16string_view(reinterpret_cast<const char16_t*>(text), static_cast<std::size_t>(length)));
}

// One piece of a pattern: a field (letter repeated `width` times), a literal, or a separator.
struct Token {
  // Blanks and DateTimeSeparator tokens keep their original text, so format copies them unchanged.
  enum Kind { Field, Literal, Blanks, DateTimeSeparator } kind;
  char letter = 0;
  int width = 0;
  std::string text;
};

bool isFieldLetter(char c) {
  return c == 'y' || c == 'M' || c == 'd' || c == 'H' || c == 'h' || c == 'm' || c == 's' || c == 'a';
}

std::vector<Token> tokenize(std::string_view p) {
  std::vector<Token> tokens;
  // Adjacent literal characters merge into one token, so parse compares them as one run.
  auto appendLiteral = [&](char c) {
    if (!tokens.empty() && tokens.back().kind == Token::Literal) {
      tokens.back().text.push_back(c);
    } else {
      tokens.push_back({Token::Literal, 0, 0, std::string(1, c)});
    }
  };
  for (std::size_t i = 0; i < p.size();) {
    const char c = p[i];
    if (c == '\'') {
      // Two quotes outside a quoted run stand for one literal quote.
      if (i + 1 < p.size() && p[i + 1] == '\'') {
        appendLiteral('\'');
        i += 2;
        continue;
      }
      std::size_t j = i + 1;
      // Inside quotes every character is literal, field letters included, and an unclosed quote
      // runs to the end of the pattern.
      for (; j < p.size(); ++j) {
        if (p[j] == '\'') {
          if (j + 1 < p.size() && p[j + 1] == '\'') {
            appendLiteral('\'');
            ++j;
            continue;
          }
          break;
        }
        appendLiteral(p[j]);
      }
      // Skips the closing quote; when there is none, j is p.size() and i lands one past it, which
      // still ends the loop.
      i = j + 1;
      continue;
    }
    if (isFieldLetter(c)) {
      std::size_t j = i;
      while (j < p.size() && p[j] == c) ++j;
      tokens.push_back({Token::Field, c, static_cast<int>(j - i), {}});
      i = j;
      continue;
    }
    if (c == ' ' || c == 'T') {
      std::size_t j = i;
      bool hasT = false, hasBlank = false;
      while (j < p.size() && (p[j] == ' ' || p[j] == 'T')) {
        hasT = hasT || p[j] == 'T';
        hasBlank = hasBlank || p[j] == ' ';
        ++j;
      }
      // A run mixing blanks and 'T', such as " T ", separates date and time; parse accepts blanks,
      // a 'T', or both there.
      if (hasT && hasBlank) {
        tokens.push_back({Token::DateTimeSeparator, 0, 0, std::string(p.substr(i, j - i))});
        i = j;
        continue;
      }
      // A run of 'T' alone is neither kind, so it falls through and each 'T' becomes a literal.
      if (!hasT) {
        tokens.push_back({Token::Blanks, 0, 0, std::string(p.substr(i, j - i))});
        i = j;
        continue;
      }
    }
    appendLiteral(c);
    ++i;
  }
  return tokens;
}

std::tm localTm(double seconds) {
  // Flooring first makes -0.5 the second before the epoch rather than the epoch itself.
  const auto t = static_cast<std::time_t>(std::floor(seconds));
  std::tm tm{};
  localtime_r(&t, &tm);
  return tm;
}

void appendNumber(std::string& out, int value, int width) {
  std::string digits = std::to_string(value);
  while (static_cast<int>(digits.size()) < width) digits.insert(digits.begin(), '0');
  out += digits;
}

bool startsWithNoCase(std::string_view text, std::string_view prefix) {
  // An empty prefix never matches, so an empty AM or PM symbol can never be parsed.
  if (prefix.empty() || text.size() < prefix.size()) return false;
  for (std::size_t i = 0; i < prefix.size(); ++i) {
    if (std::tolower(static_cast<unsigned char>(text[i])) != std::tolower(static_cast<unsigned char>(prefix[i])))
      return false;
  }
  return true;
}

int daysInMonth(int year, int month) {
  static const int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  // Gregorian leap rule: 2000 is a leap year, 1900 is not.
  if (month == 2 && ((year % 4 == 0 && year % 100 != 0) || year % 400 == 0)) return 29;
  // month must be 1–12; parse checks that before it calls this.
  return days[month - 1];
}

}  // namespace

double nowSince1970() { return Clock::wallNow(); }

DateFormatter::DateFormatter(std::string pattern) : DateFormatter(std::move(pattern), localeDayPeriodSymbols()) {}

DateFormatter::DateFormatter(std::string pattern, DayPeriodSymbols symbols)
    : pattern_(std::move(pattern)), symbols_(std::move(symbols)) {}

std::string DateFormatter::format(double secondsSince1970) const {
  const std::tm tm = localTm(secondsSince1970);
  std::string out;
  for (const Token& token : tokenize(pattern_)) {
    if (token.kind != Token::Field) {
      out += token.text;
      continue;
    }
    switch (token.letter) {
      case 'y':
        if (token.width == 2) {
          // A two-letter year prints its last two digits; any other width pads the full year, so
          // "y" gives 2024.
          appendNumber(out, (tm.tm_year + 1900) % 100, 2);
        } else {
          appendNumber(out, tm.tm_year + 1900, token.width);
        }
        break;
      case 'M':
        appendNumber(out, tm.tm_mon + 1, token.width);
        break;
      case 'd':
        appendNumber(out, tm.tm_mday, token.width);
        break;
      case 'H':
        appendNumber(out, tm.tm_hour, token.width);
        break;
      case 'h':
        // Midnight and noon both show as 12 on the 12-hour clock.
        appendNumber(out, tm.tm_hour % 12 == 0 ? 12 : tm.tm_hour % 12, token.width);
        break;
      case 'm':
        appendNumber(out, tm.tm_min, token.width);
        break;
      case 's':
        appendNumber(out, tm.tm_sec, token.width);
        break;
      case 'a':
        // Hours 0–11 take the am symbol, and 12–23 take the pm symbol.
        out += tm.tm_hour < 12 ? symbols_.am : symbols_.pm;
        break;
    }
  }
  return out;
}

std::optional<double> DateFormatter::parse(std::string_view text) const {
  int year = 1970, month = 1, day = 1, hour = 0, minute = 0, second = 0;
  int hour12 = -1, period = -1;  // 12-hour clock fields
  std::size_t i = 0;
  auto isBlank = [&](std::size_t k) { return k < text.size() && std::isspace(static_cast<unsigned char>(text[k])); };
  for (const Token& token : tokenize(pattern_)) {
    switch (token.kind) {
      case Token::Literal:
        // Literals must match byte for byte, case included.
        if (text.substr(i, token.text.size()) != token.text) return std::nullopt;
        i += token.text.size();
        break;
      case Token::Blanks:
        if (!isBlank(i)) return std::nullopt;
        while (isBlank(i)) ++i;
        break;
      case Token::DateTimeSeparator: {
        const std::size_t start = i;
        while (isBlank(i)) ++i;
        if (i < text.size() && text[i] == 'T') ++i;
        while (isBlank(i)) ++i;
        // The separator needs at least one blank or 'T'; with none there, the parse fails.
        if (i == start) return std::nullopt;
        break;
      }
      case Token::Field: {
        if (token.letter == 'a') {
          if (startsWithNoCase(text.substr(i), symbols_.am)) {
            period = 0;
            i += symbols_.am.size();
          } else if (startsWithNoCase(text.substr(i), symbols_.pm)) {
            period = 1;
            i += symbols_.pm.size();
          } else {
            return std::nullopt;
          }
          break;
        }
        // A year of any width other than 2 reads up to 4 digits and every other field reads up to
        // 2, so "2024" in a "yy" field stops after "20".
        const int maxDigits = token.letter == 'y' && token.width != 2 ? 4 : 2;
        int value = 0, digits = 0;
        while (digits < maxDigits && i < text.size() && std::isdigit(static_cast<unsigned char>(text[i]))) {
          value = value * 10 + (text[i] - '0');
          ++digits;
          ++i;
        }
        if (digits == 0) return std::nullopt;
        switch (token.letter) {
          case 'y':
            // A two-letter year is taken as 2000 plus its value, e.g. "24" gives 2024.
            year = token.width == 2 && digits <= 2 ? 2000 + value : value;
            break;
          case 'M':
            month = value;
            break;
          case 'd':
            day = value;
            break;
          case 'H':
            hour = value;
            break;
          case 'h':
            hour12 = value;
            break;
          case 'm':
            minute = value;
            break;
          case 's':
            second = value;
            break;
        }
        break;
      }
    }
  }
  // Text left over after the last token fails the parse.
  if (i != text.size()) return std::nullopt;
  if (hour12 >= 0) {
    if (hour12 < 1 || hour12 > 12) return std::nullopt;
    // With 'h', 12 AM becomes 0 and 12 PM stays 12; without an 'a' field, period is -1 and the
    // hour counts as AM.
    hour = hour12 % 12 + (period == 1 ? 12 : 0);
  } else if (period == 1 && hour < 12) {
    hour += 12;
  }
  if (month < 1 || month > 12 || day < 1 || day > daysInMonth(year, month) || hour > 23 || minute > 59 || second > 59)
    return std::nullopt;
  std::tm tm{};
  tm.tm_year = year - 1900;
  tm.tm_mon = month - 1;
  tm.tm_mday = day;
  tm.tm_hour = hour;
  tm.tm_min = minute;
  tm.tm_sec = second;
  // -1 lets mktime decide whether daylight saving applies at that local time.
  tm.tm_isdst = -1;
  const std::time_t t = mktime(&tm);
  // mktime returns -1 both on failure and for the second before the epoch, so on 31 Dec 1969 a
  // result of -1 is returned as the time.
  if (t == static_cast<std::time_t>(-1) && !(year == 1969 && month == 12 && day == 31)) return std::nullopt;
  return static_cast<double>(t);
}

std::string formatDate(double secondsSince1970, std::string_view pattern) {
  // A fresh formatter is made on every call, and its day-period symbols come from the
  // localeDayPeriodSymbols cache.
  return DateFormatter(std::string(pattern)).format(secondsSince1970);
}

std::optional<double> parseDate(std::string_view text, std::string_view pattern) {
  return DateFormatter(std::string(pattern)).parse(text);
}

bool isSameDay(double a, double b) {
  const std::tm ta = localTm(a), tb = localTm(b);
  return ta.tm_year == tb.tm_year && ta.tm_mon == tb.tm_mon && ta.tm_mday == tb.tm_mday;
}

bool isNextDay(double earlier, double later) {
  std::tm next = localTm(earlier);
  next.tm_mday += 1;
  // Noon keeps the added day clear of a skipped or repeated hour when mktime normalises it.
  next.tm_hour = 12;  // away from daylight-saving gaps
  next.tm_min = next.tm_sec = 0;
  next.tm_isdst = -1;
  // mktime rolls an overflowing day into the next month, e.g. 31 Jan plus one becomes 1 Feb; only
  // the fields are compared, not the returned time.
  mktime(&next);  // normalises month and year ends
  const std::tm tl = localTm(later);
  return next.tm_year == tl.tm_year && next.tm_mon == tl.tm_mon && next.tm_mday == tl.tm_mday;
}

std::string dateLocale() { return currentLocale(); }

void setDateLocale(const std::string& localeId) {
  std::lock_guard lock(gLocaleMutex);
  gLocaleId = localeId;
}

DayPeriodSymbols localeDayPeriodSymbols() {
  // Reading a locale's symbols loads its whole calendar data: they are read once per locale (a
  // clock on every page asks for them on every page turn).
  static std::mutex cacheMutex;
  static std::string cachedLocale;
  static DayPeriodSymbols cached;
  const std::string locale = currentLocale();
  {
    std::lock_guard lock(cacheMutex);
    // An empty locale name, which currentLocale gives when ICU refuses the locale, is never served
    // from the cache.
    if (!cachedLocale.empty() && cachedLocale == locale) return cached;
  }
  // Stays "AM"/"PM" when the locale has no short time format or either symbol fails to fit.
  DayPeriodSymbols read{"AM", "PM"};
  if (const DateFormatPtr format = shortTimeFormat(locale)) {
    std::string periods[2];
    bool good = true;
    for (int i = 0; i < 2 && good; ++i) {
      UChar text[64];
      UErrorCode status = U_ZERO_ERROR;
      const int32_t length = udat_getSymbols(format.get(), UDAT_AM_PMS, i, text, 64, &status);
      // A symbol longer than the 64-unit buffer reports its true length, which this test catches.
      good = U_SUCCESS(status) && length <= 64;
      if (good) periods[i] = toUtf8(text, length);
    }
    if (good) read = {periods[0], periods[1]};
  }
  // Two threads may both read the symbols for a new locale; the last one to finish fills the cache
  // with the same result.
  std::lock_guard lock(cacheMutex);
  cachedLocale = locale;
  cached = read;
  return read;
}

bool uses24HourClock() {
  const std::string locale = currentLocale();
  const DateFormatPtr format = shortTimeFormat(locale);
  if (!format) {
    logError("dates: no short time format for locale " + locale);
    // Without a format, the answer falls back to the 24-hour clock.
    return true;
  }
  UChar shown[128];
  UErrorCode status = U_ZERO_ERROR;
  // ICU takes milliseconds, hence the factor of 1000.
  const int32_t length = udat_format(format.get(), nowSince1970() * 1000.0, shown, 128, nullptr, &status);
  if (U_FAILURE(status) || length > 128) return true;
  const DayPeriodSymbols symbols = localeDayPeriodSymbols();
  const std::string text = toUtf8(shown, length);
  // The clock counts as 24-hour when the formatted current time contains neither day-period
  // symbol.
  return text.find(symbols.am) == std::string::npos && text.find(symbols.pm) == std::string::npos;
}

}  // namespace base
