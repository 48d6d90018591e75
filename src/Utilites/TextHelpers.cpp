/*
 * Stateless text helpers: ASCII suffix and case tests, reading a leading integer, two-decimal
 * percent texts, comparing texts by their 64-bit FNV-1a hash, localized lookup and a single "%@"
 * substitution.
 */
#include "Utilites/TextHelpers.h"

#include <cstdio>

#include "Utilites/JWBaseDataObject.h"
#include "base/Bundle.h"
#include "base/Hash.h"

namespace textutil {

namespace {
char lowerAscii(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }
bool isSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; }
}  // namespace

bool endsWith(std::string_view s, std::string_view tail) {
  return s.size() >= tail.size() && s.substr(s.size() - tail.size()) == tail;
}

// Only `s` is lower-cased, so an upper-case letter in `lowerTail` never matches.
bool endsWithNoCase(std::string_view s, std::string_view lowerTail) {
  if (s.size() < lowerTail.size()) return false;
  const auto end = s.substr(s.size() - lowerTail.size());
  for (size_t i = 0; i < end.size(); ++i)
    if (lowerAscii(end[i]) != lowerTail[i]) return false;
  return true;
}

std::string lower(std::string_view s) {
  std::string out(s);
  for (auto& c : out) c = lowerAscii(c);
  return out;
}

// "  -42abc" gives -42 and "abc" gives 0.
int64_t integerValue(std::string_view text) {
  size_t i = 0;
  while (i < text.size() && isSpace(text[i])) ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  int64_t value = 0;
  for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
    // The limit is 922337203685477579, so "9223372036854775807" stops after 18 digits at
    // 922337203685477580.
    if (value > (INT64_MAX - 9) / 10) break;
    value = value * 10 + (text[i] - '0');
  }
  return negative ? -value : value;
}

int64_t integerValueOfJson(const nlohmann::json& value) {
  if (value.is_string()) return integerValue(value.get_ref<const std::string&>());
  int64_t n = 0;
  // The number is wrapped as {"n": value} so the shared object reader does the conversion; n stays
  // 0 when that read fails.
  if (value.is_number()) JWBaseDataObject::readInt(nlohmann::json{{"n", value}}, "n", n);
  return n;
}

std::string percentText(double percent) {
  char text[64];
  std::snprintf(text, sizeof text, "%.2f%%", percent);
  return text;
}

std::string spacedPercentText(double percent) {
  char text[64];
  std::snprintf(text, sizeof text, "%.2f %%", percent);
  return text;
}

// Any two texts whose hashes are equal count as the same.
bool sameHash(const std::string& a, const std::string& b) { return base::fnv1a64(a) == base::fnv1a64(b); }

std::string localized(const std::string& key) { return base::Bundle::localizedString(key); }

std::string formatted(const std::string& format, const std::string& value) {
  std::string out = format;
  // Only the first "%@" is replaced; any later ones stay in the text.
  if (auto at = out.find("%@"); at != std::string::npos) out.replace(at, 2, value);
  return out;
}

}  // namespace textutil
