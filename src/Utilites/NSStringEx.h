#pragma once
// Text helpers shared by the system. Positions and lengths count UTF-16 units, as the
// reading core does.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

class NSStringEx {
 public:
  static constexpr uint64_t kNotFound = UINT64_MAX;

  // nullopt when `pos` is at or beyond the end; the length is cut to what remains.
  static std::optional<std::u16string> subStringFromPos(std::u16string_view text, uint64_t pos, uint64_t length);
  // First literal occurrence of `sub` at or after `pos`; kNotFound when there is none or
  // `pos` is at or beyond the end.
  static uint64_t locationOfSubStr(std::u16string_view text, std::u16string_view sub, uint64_t pos);
  static bool isEndWithString(std::string_view text, std::string_view suffix);
  // MD5 of the UTF-8 bytes as 32 lower-case hex digits.
  static std::string md5(std::string_view text);
};

class NSStringHTML {
 public:
  // Every tag ("<[^>]+>") becomes a line break.
  static std::string stringByStrippingHTML(std::string_view text);
  // Percent-encoding of the UTF-8 bytes, including "!*'();:@&=+$,/?%#[]".
  static std::string URLEncodedString(std::string_view text);
  // nullopt when an escape is malformed or not UTF-8; "+" stays "+".
  static std::optional<std::string> URLDecodedString(std::string_view text);
};

class NSStringHex {
 public:
  // The hexadecimal number at the start of the text as an unsigned 32-bit value; 0 when none.
  static uint32_t integerValueFromHex(std::string_view text);
};
