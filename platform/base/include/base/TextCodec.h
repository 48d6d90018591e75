#pragma once
// Text encodings. Decoding is strict: invalid or unmappable input fails and reports the byte
// offset of the first bad sequence, never a silent substitution (the lenient decoding below
// substitutes, and says how often). Texts are UTF-8 std::string,
// or UTF-16 std::u16string where positions count UTF-16 units (the reading core).
// Failures are answers, not faults: nothing here logs (callers try encodings in turn).
#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace base {

enum class TextEncoding {
  Utf8,
  Utf16LE,
  Utf16BE,
  Gb18030,
  Gbk,
  Iso2022Cn,
  EucCn,  // GB 2312 in EUC form
  HzGb2312,
};

// The two halves of a UTF-16 surrogate pair.
constexpr bool isHighSurrogate(char16_t c) { return c >= 0xD800 && c <= 0xDBFF; }
constexpr bool isLowSurrogate(char16_t c) { return c >= 0xDC00 && c <= 0xDFFF; }

// A readable name ("UTF-8", "GB18030", "GBK", "ISO-2022-CN", "EUC-CN", "HZ-GB-2312", ...).
const char* encodingName(TextEncoding encoding);

// The GB family in the order a plain-text book without a byte-order mark is tried:
// GB 18030, GBK, ISO-2022-CN, EUC-CN, HZ-GB-2312.
std::span<const TextEncoding> gbTrialOrder();

// Where a strict conversion stopped: the offset (bytes of the input for decoding and for
// UTF-8 input, UTF-16 units for UTF-16 input) of the first sequence that could not be
// converted. A sequence cut off by the end of the input fails at its first byte.
struct CodecError {
  std::size_t offset = 0;
};

// GB 18030's two-byte characters that are one UTF-16 unit each, as a table for scans that walk GB
// bytes themselves: the unit of the pair (lead, trail) is at
// [(lead - 0x81) * kGb18030Trails + (trail - 0x40)] for leads 0x81-0xFE and trails 0x40-0xFE, 0 where
// the pair is no such character. Strict GB 18030 decoding of a text of ASCII and such pairs alone
// reads through this very table (made from ICU's converter when the system is built).
inline constexpr unsigned kGb18030Trails = 0xFE - 0x40 + 1;
const char16_t* gb18030PairUnits();
// The unit of the pair (lead, trail) in that table; 0 when it is no such character, or the bytes
// are outside the leads' or trails' range.
inline char16_t gb18030PairUnit(const char16_t* table, unsigned lead, unsigned trail) {
  if (lead < 0x81 || lead > 0xFE || trail < 0x40 || trail > 0xFE) return 0;
  return table[(lead - 0x81) * kGb18030Trails + (trail - 0x40)];
}

// Bytes in `encoding` to text. nullopt on the first invalid, unmappable or truncated sequence.
// UTF-8 refuses overlong forms, surrogates and values above U+10FFFF; plain ASCII is valid.
// A byte-order mark is kept as U+FEFF (callers that detect it skip it themselves).
std::optional<std::u16string> decodeToUtf16(std::string_view bytes, TextEncoding encoding, CodecError* error = nullptr);
std::optional<std::string> decodeToUtf8(std::string_view bytes, TextEncoding encoding, CodecError* error = nullptr);

// Text to bytes in `encoding`. nullopt when a character has no mapping there (GBK has no
// U+20000, for example) or the input is not valid UTF-8 / UTF-16 (lone surrogates).
std::optional<std::string> encodeFromUtf8(std::string_view utf8, TextEncoding encoding, CodecError* error = nullptr);
std::optional<std::string> encodeFromUtf16(std::u16string_view text, TextEncoding encoding,
                                           CodecError* error = nullptr);

// Strict UTF-8 check (same rules as decoding).
bool isValidUtf8(std::string_view bytes, CodecError* error = nullptr);
// The length (1 to 4) of the valid UTF-8 sequence at bytes[i], decoding it into *cp; 0 when the
// bytes there are none (by the same rules) or one cut off by the end.
std::size_t utf8Sequence(std::string_view bytes, std::size_t i, char32_t* cp);

// How UTF-8-like some bytes are: the valid sequences of two or more bytes, the invalid
// sequences (each maximal ill-formed subpart counts once), and whether the input ends inside a
// sequence that is valid so far (not counted as invalid: more bytes may follow).
struct Utf8Tally {
  std::size_t multiByte = 0;
  std::size_t invalid = 0;
  bool cutAtEnd = false;
};
Utf8Tally tallyUtf8(std::string_view bytes);

// The length of a sequence at the end of `bytes` that is a valid start of a UTF-8 character
// but cut off (0 when the input does not end inside a character).
std::size_t utf8CutTailLength(std::string_view bytes);
// The longest start of `bytes` of at most `maxBytes` bytes that does not end inside a UTF-8
// character (a name cut to fit a limit).
std::string utf8Prefix(std::string_view bytes, std::size_t maxBytes);

// Bytes in `encoding` to text, with every invalid or unmappable sequence (each maximal
// ill-formed subpart, and a sequence cut off by the end of the input) replaced by U+FFFD;
// `replaced` receives how many were replaced. For input known to be mostly sound.
std::u16string decodeToUtf16Lenient(std::string_view bytes, TextEncoding encoding, std::size_t* replaced = nullptr);

// Lenient conversions between the two in-memory forms, for text already known to be valid:
// an invalid sequence or a lone surrogate becomes U+FFFD.
std::u16string utf8ToUtf16(std::string_view utf8);
std::string utf16ToUtf8(std::u16string_view text);

}  // namespace base
