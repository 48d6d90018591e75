/*
 * Percent-encodes and decodes text for URLs. urlEncode escapes every byte outside the unreserved
 * set. percentEscapeUrl first converts UTF-8 into the given encoding, then escapes only bytes that
 * no URL may hold, so the URL's own punctuation stays. percentUnescape turns each %XX back into a
 * byte and decodes the bytes from the given encoding into UTF-8; urlDecode does this for UTF-8. A
 * malformed escape or a failed conversion yields nullopt.
 */
#include "base/UrlCoding.h"

#include <cstring>

namespace base {
namespace {

constexpr char kHex[] = "0123456789ABCDEF";

bool isUnreserved(unsigned char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '_' ||
         c == '.' || c == '~';
}

// Characters a URL may hold unescaped: unreserved ones and the URL's own punctuation.
bool isLegalInUrl(unsigned char c) {
  if (isUnreserved(c)) return true;
  // The c != 0 test matters because strchr also matches the string's terminating NUL; without it,
  // byte 0 would pass unescaped.
  return c != 0 && std::strchr(":/?#@!$&'()*+,;=", c) != nullptr;
}

// Writes uppercase hex with the high nibble first: byte 0xE9 gives "%E9" and a space gives "%20".
void appendEscape(std::string& out, unsigned char c) {
  out.push_back('%');
  out.push_back(kHex[c >> 4]);
  out.push_back(kHex[c & 0x0F]);
}

int hexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

std::optional<std::string> unescapeBytes(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '%') {
      out.push_back(text[i]);
      continue;
    }
    // An escape needs two more characters. For "a%4" (size 3, i = 1), i + 2 = 3 is past the end,
    // so the whole decode fails instead of passing the '%' through.
    if (i + 2 >= text.size()) return std::nullopt;
    const int hi = hexValue(text[i + 1]), lo = hexValue(text[i + 2]);
    if (hi < 0 || lo < 0) return std::nullopt;
    // Only %XX sequences change; '+' and every other byte are copied as they are.
    out.push_back(static_cast<char>(hi * 16 + lo));
    i += 2;
  }
  return out;
}

}  // namespace

std::string urlEncode(std::string_view utf8) {
  std::string out;
  out.reserve(utf8.size() * 3);
  for (const char ch : utf8) {
    const auto c = static_cast<unsigned char>(ch);
    if (isUnreserved(c)) {
      out.push_back(ch);
    } else {
      appendEscape(out, c);
    }
  }
  return out;
}

std::optional<std::string> urlDecode(std::string_view text) { return percentUnescape(text, TextEncoding::Utf8); }

std::optional<std::string> percentEscapeUrl(std::string_view utf8, TextEncoding encoding) {
  auto bytes = encodeFromUtf8(utf8, encoding);
  if (!bytes) return std::nullopt;
  std::string out;
  out.reserve(bytes->size() * 3);
  for (const char ch : *bytes) {
    const auto c = static_cast<unsigned char>(ch);
    if (isLegalInUrl(c)) {
      out.push_back(ch);
    } else {
      appendEscape(out, c);
    }
  }
  return out;
}

std::optional<std::string> percentUnescape(std::string_view text, TextEncoding encoding) {
  auto bytes = unescapeBytes(text);
  if (!bytes) return std::nullopt;
  return decodeToUtf8(*bytes, encoding);
}

}  // namespace base
