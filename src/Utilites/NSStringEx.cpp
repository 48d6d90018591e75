/*
 * Implements the text helpers with standard string_view operations plus the base library's MD5 and
 * URL coding. Each function is stateless and reads only the view it is given.
 */
#include "Utilites/NSStringEx.h"

#include <algorithm>

#include "base/Crypto.h"
#include "base/UrlCoding.h"

std::optional<std::u16string> NSStringEx::subStringFromPos(std::u16string_view text, uint64_t pos, uint64_t length) {
  if (pos >= text.size()) return std::nullopt;
  // The length is clamped to what remains: with size 10, pos 7 and length 5, the result is 3
  // units.
  return std::u16string(text.substr(pos, std::min<uint64_t>(length, text.size() - pos)));
}

uint64_t NSStringEx::locationOfSubStr(std::u16string_view text, std::u16string_view sub, uint64_t pos) {
  if (pos >= text.size()) return kNotFound;
  auto found = text.find(sub, pos);
  // An empty `sub` is found at `pos` itself, because find with an empty view returns the start
  // position.
  return found == std::u16string_view::npos ? kNotFound : found;
}

bool NSStringEx::isEndWithString(std::string_view text, std::string_view suffix) {
  // The size test comes first so the suffix offset never goes below zero.
  return text.size() >= suffix.size() && text.substr(text.size() - suffix.size()) == suffix;
}

std::string NSStringEx::md5(std::string_view text) { return base::md5Hex(text); }

std::string NSStringHTML::stringByStrippingHTML(std::string_view text) {
  // Every "<[^>]+>" becomes a line break: a "<" followed by at least one character other
  // than ">" up to the next ">". Scanned by hand: a regex engine is far slower on chapters.
  std::string out;
  out.reserve(text.size());
  size_t i = 0;
  while (i < text.size()) {
    size_t lt = text.find('<', i);
    if (lt == std::string_view::npos) break;
    size_t gt = text.find('>', lt + 1);
    if (gt == std::string_view::npos) break;  // no later "<" can close either
    // Worked case: for "a<>b<i>c" this branch copies "a<", then "<i>" becomes a line break, giving
    // "a<>b\nc".
    if (gt == lt + 1) {                       // "<>" is no tag; look again after the "<"
      out.append(text.substr(i, lt + 1 - i));
      i = lt + 1;
      continue;
    }
    out.append(text.substr(i, lt - i));
    out += '\n';
    i = gt + 1;
  }
  out.append(text.substr(std::min(i, text.size())));
  return out;
}

std::string NSStringHTML::URLEncodedString(std::string_view text) { return base::urlEncode(text); }

std::optional<std::string> NSStringHTML::URLDecodedString(std::string_view text) { return base::urlDecode(text); }

uint32_t NSStringHex::integerValueFromHex(std::string_view text) {
  uint32_t v = 0;
  for (char c : text) {
    int d = c >= '0' && c <= '9'   ? c - '0'
            : c >= 'a' && c <= 'f' ? c - 'a' + 10
            : c >= 'A' && c <= 'F' ? c - 'A' + 10
                                   : -1;
    // Parsing stops at the first non-hex character: "1aZ" gives 26 and "0x1F" gives 0. Past eight
    // digits, unsigned wrap keeps only the low 32 bits.
    if (d < 0) break;
    v = v * 16 + static_cast<uint32_t>(d);
  }
  return v;
}
