#include "Utilites/NSStringEx.h"

#include <regex>

#include "base/Crypto.h"
#include "base/UrlCoding.h"

std::optional<std::u16string> NSStringEx::subStringFromPos(std::u16string_view text, uint64_t pos, uint64_t length) {
  if (pos >= text.size()) return std::nullopt;
  return std::u16string(text.substr(pos, std::min<uint64_t>(length, text.size() - pos)));
}

uint64_t NSStringEx::locationOfSubStr(std::u16string_view text, std::u16string_view sub, uint64_t pos) {
  if (pos >= text.size()) return kNotFound;
  auto found = text.find(sub, pos);
  return found == std::u16string_view::npos ? kNotFound : found;
}

bool NSStringEx::isEndWithString(std::string_view text, std::string_view suffix) {
  return text.size() >= suffix.size() && text.substr(text.size() - suffix.size()) == suffix;
}

std::string NSStringEx::md5(std::string_view text) { return base::md5Hex(text); }

std::string NSStringHTML::stringByStrippingHTML(std::string_view text) {
  static const std::regex tag("<[^>]+>");
  return std::regex_replace(std::string(text), tag, "\n");
}

std::string NSStringHTML::URLEncodedString(std::string_view text) { return base::urlEncode(text); }

std::optional<std::string> NSStringHTML::URLDecodedString(std::string_view text) { return base::urlDecode(text); }

uint32_t NSStringHex::integerValueFromHex(std::string_view text) {
  uint32_t v = 0;
  for (char c : text) {
    int d = c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10 : c >= 'A' && c <= 'F' ? c - 'A' + 10 : -1;
    if (d < 0) break;
    v = v * 16 + static_cast<uint32_t>(d);
  }
  return v;
}
