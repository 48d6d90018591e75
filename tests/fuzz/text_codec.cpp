// The text codecs on any bytes, in every encoding: strict and lenient decoding agree, what
// decodes encodes back to bytes that decode to the same text, and the UTF-8 helpers stay
// within their input.
#include <array>
#include <cstdio>
#include <cstring>

#include "FuzzSupport.h"
#include "base/TextCodec.h"

namespace {
// Every encoding below gets the same checks on the same bytes.
constexpr std::array kEncodings = {
    base::TextEncoding::Utf8, base::TextEncoding::Utf16LE,   base::TextEncoding::Utf16BE, base::TextEncoding::Gb18030,
    base::TextEncoding::Gbk,  base::TextEncoding::Iso2022Cn, base::TextEncoding::EucCn,   base::TextEncoding::HzGb2312};
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view bytes = fuzz::text(data, size);
  for (auto encoding : kEncodings) {
    base::CodecError error;
    // Strict decoding returns nothing on failure and records where it failed in error.
    auto text = base::decodeToUtf16(bytes, encoding, &error);
    auto utf8 = base::decodeToUtf8(bytes, encoding);
    // The UTF-16 and UTF-8 strict decoders must accept and reject the same inputs.
    FUZZ_CHECK(text.has_value() == utf8.has_value());
    std::size_t replaced = 0;
    std::u16string lenient = base::decodeToUtf16Lenient(bytes, encoding, &replaced);
    if (text) {
      FUZZ_CHECK(base::utf16ToUtf8(*text) == *utf8);
      // For input that decodes strictly, lenient decoding must replace nothing and give the same
      // text.
      FUZZ_CHECK(replaced == 0 && lenient == *text);
      auto back = base::encodeFromUtf16(*text, encoding);
      FUZZ_CHECK(back.has_value());
      auto again = base::decodeToUtf16(*back, encoding);
      // The encoding's name is printed before the check aborts, so the log shows which encoding
      // broke.
      if (!again || *again != *text)
        std::fprintf(stderr, "fuzz: %s does not round-trip\n", base::encodingName(encoding));
      FUZZ_CHECK(again.has_value() && *again == *text);
    } else {
      // The failure offset may be at most the input's length.
      FUZZ_CHECK(error.offset <= bytes.size());
      if (replaced == 0) std::fprintf(stderr, "fuzz: %s replaced nothing\n", base::encodingName(encoding));
      FUZZ_CHECK(replaced > 0);
    }
  }
  FUZZ_CHECK(base::isValidUtf8(bytes) == base::decodeToUtf8(bytes, base::TextEncoding::Utf8).has_value());
  auto tally = base::tallyUtf8(bytes);
  FUZZ_CHECK(tally.multiByte <= bytes.size() && tally.invalid <= bytes.size());
  // The cut tail is never longer than 3 bytes, nor longer than the input.
  FUZZ_CHECK(base::utf8CutTailLength(bytes) <= std::min<std::size_t>(3, bytes.size()));
  // The lenient in-memory conversions take any input.
  std::u16string units(size / 2, u'\0');
  // Copies size/2 whole units, so an odd last byte is dropped. The units may hold any values,
  // unpaired surrogates included.
  std::memcpy(units.data(), data, units.size() * 2);
  std::string fromUnits = base::utf16ToUtf8(units);
  FUZZ_CHECK(base::isValidUtf8(fromUnits));
  // Converting back must give no more units than the conversion started from.
  FUZZ_CHECK(base::utf8ToUtf16(fromUnits).size() <= units.size());
  return 0;
}
