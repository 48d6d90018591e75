/*
 * Checks the text codec against book fixtures, fixed byte sequences, round trips, invalid input
 * and ICU's own GB18030 converter. Each test calls the free functions of base directly. Strict
 * decoders return an empty optional and write the failing offset into a CodecError; lenient ones
 * substitute U+FFFD and count the replacements. The fixture class only adds readShared, which
 * loads a fixture file whole. The GB 18030 test opens its own ICU converter with a stop callback
 * and compares it with decodeToUtf16 over every byte, every byte pair and a set of seeded random
 * texts.
 */
#include <fstream>
#include <sstream>

#include <gtest/gtest.h>
#include <unicode/ucnv.h>

#include "base/TextCodec.h"
#include "base/testing/TestEnvironment.h"

namespace {

using base::TextEncoding;

class CodecsTest : public base::testing::TestEnvironment {
 protected:
  // Reads in binary mode so no newline translation touches the bytes; a file that cannot be opened
  // yields an empty string, which the callers' non-empty assertions then catch.
  static std::string readShared(const std::string& relative) {
    std::ifstream in(fixture(relative), std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
};

// Each row decodes a real file and must match its UTF-8 twin exactly, through both the UTF-8 and
// the UTF-16 entry points; the UTF-8 row checks that decoding UTF-8 hands it back unchanged.
TEST_F(CodecsTest, RealGbkHzAndUtf8FilesDecodeToTheirUtf8TwinsByteForByte) {
  struct Row {
    const char* file;
    TextEncoding encoding;
    const char* twin;
  };
  const std::vector<Row> rows = {
      {"text/sunzi-bingfa-simplified-gbk.txt", TextEncoding::Gbk, "text/sunzi-bingfa-simplified-utf-8.txt"},
      // GB 18030 is a superset of GBK: the first trial of a plain-text book must read it.
      {"text/sunzi-bingfa-simplified-gbk.txt", TextEncoding::Gb18030, "text/sunzi-bingfa-simplified-utf-8.txt"},
      {"text/sunzi-bingfa-gb-levels-1-and-2-hz-gb2312.txt", TextEncoding::HzGb2312,
       "text/sunzi-bingfa-gb-levels-1-and-2-utf-8.txt"},
      {"text/sunzi-bingfa-simplified-utf-8.txt", TextEncoding::Utf8, "text/sunzi-bingfa-simplified-utf-8.txt"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(std::string(row.file) + " as " + base::encodingName(row.encoding));
    const std::string bytes = readShared(row.file);
    const std::string twin = readShared(row.twin);
    // Without these, two missing fixtures would both read as empty and compare equal.
    ASSERT_FALSE(bytes.empty());
    ASSERT_FALSE(twin.empty());
    base::CodecError error;
    auto utf8 = base::decodeToUtf8(bytes, row.encoding, &error);
    ASSERT_TRUE(utf8) << "failed at byte " << error.offset;
    // EXPECT_TRUE rather than EXPECT_EQ keeps gtest from printing a whole book when the texts
    // differ.
    EXPECT_TRUE(*utf8 == twin);
    auto utf16 = base::decodeToUtf16(bytes, row.encoding);
    ASSERT_TRUE(utf16);
    EXPECT_TRUE(*utf16 == base::utf8ToUtf16(twin));
  }
}

TEST_F(CodecsTest, Gb18030RoundTripsFourByteAndEuroCharacters) {
  struct Row {
    std::u16string text;
    std::string bytes;
  };
  const std::vector<Row> rows = {
      {u"\U00020000", "\x95\x32\x82\x36"},
      {u"\u20AC", "\xA2\xE3"},
      {u"\U0001F600", "\x94\x39\xFC\x36"},
      {u"第一章 风起云涌，é", base::encodeFromUtf16(u"第一章 风起云涌，é", TextEncoding::Gb18030).value_or("")},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(base::utf16ToUtf8(row.text));
    ASSERT_FALSE(row.bytes.empty());
    EXPECT_EQ(base::encodeFromUtf16(row.text, TextEncoding::Gb18030), row.bytes);
    // Goes through UTF-8 first so both encoder entry points are held to the same bytes.
    EXPECT_EQ(base::encodeFromUtf8(base::utf16ToUtf8(row.text), TextEncoding::Gb18030), row.bytes);
    EXPECT_EQ(base::decodeToUtf16(row.bytes, TextEncoding::Gb18030), row.text);
  }
}

// The text mixes Chinese, full-width punctuation, curly quotes, ASCII letters and digits, and must
// survive encoding and decoding unchanged in all eight encodings.
TEST_F(CodecsTest, EveryEncodingRoundTripsCommonChineseText) {
  const std::string text = "第三章 夜雨，“你好”。abc 123";
  for (TextEncoding encoding :
       {TextEncoding::Utf8, TextEncoding::Utf16LE, TextEncoding::Utf16BE, TextEncoding::Gb18030, TextEncoding::Gbk,
        TextEncoding::Iso2022Cn, TextEncoding::EucCn, TextEncoding::HzGb2312}) {
    SCOPED_TRACE(base::encodingName(encoding));
    auto bytes = base::encodeFromUtf8(text, encoding);
    ASSERT_TRUE(bytes);
    EXPECT_EQ(base::decodeToUtf8(*bytes, encoding), text);
  }
  // No byte order mark is written: "ab" becomes exactly four bytes, low byte first for LE and high
  // byte first for BE.
  EXPECT_EQ(base::encodeFromUtf8("ab", TextEncoding::Utf16LE), std::string("a\0b\0", 4));
  EXPECT_EQ(base::encodeFromUtf8("ab", TextEncoding::Utf16BE), std::string("\0a\0b", 4));
}

// Each row gives the byte offset where the bad sequence starts; for example,
// "\xE4\xB8\xAD\xE4\xB8" holds one complete three-byte UTF-8 character followed by a cut one, so
// the offset is 3.
TEST_F(CodecsTest, InvalidInputFailsWithTheOffsetOfTheBadSequence) {
  struct Row {
    const char* what;
    TextEncoding encoding;
    std::string bytes;
    std::size_t offset;
  };
  const std::vector<Row> rows = {
      {"utf-8 lone continuation byte", TextEncoding::Utf8, "ab\x80", 2},
      {"utf-8 overlong slash", TextEncoding::Utf8, "a\xC0\xAF", 1},
      {"utf-8 overlong three bytes", TextEncoding::Utf8, "\xE0\x80\xAF", 0},
      {"utf-8 encoded surrogate", TextEncoding::Utf8, "ok\xED\xA0\x80", 2},
      {"utf-8 above U+10FFFF", TextEncoding::Utf8, "\xF4\x90\x80\x80", 0},
      {"utf-8 cut off at the end", TextEncoding::Utf8, "\xE4\xB8\xAD\xE4\xB8", 3},
      {"utf-8 byte 0xFF", TextEncoding::Utf8, "abc\xFF", 3},
      {"gbk lead byte without trail", TextEncoding::Gbk, "\xC4\xE3\xBA", 2},
      {"gbk bad trail byte", TextEncoding::Gbk, "ab\x81\x20", 2},
      {"gb18030 cut four-byte sequence", TextEncoding::Gb18030, "\xC4\xE3\x95\x32\x82", 2},
      {"euc-cn byte outside gb 2312", TextEncoding::EucCn, "\xC4\xE3\x81\x40", 2},
      {"utf-16le odd length", TextEncoding::Utf16LE, std::string("a\0b", 3), 2},
      {"utf-16le lone low surrogate", TextEncoding::Utf16LE, std::string("a\0\x00\xDC", 4), 2},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    base::CodecError error;
    // Preset before each call, so a matching offset proves the call wrote it rather than
    // inheriting it from the previous call.
    error.offset = 999;
    EXPECT_FALSE(base::decodeToUtf16(row.bytes, row.encoding, &error));
    EXPECT_EQ(error.offset, row.offset);
    error.offset = 999;
    EXPECT_FALSE(base::decodeToUtf8(row.bytes, row.encoding, &error));
    EXPECT_EQ(error.offset, row.offset);
  }
  EXPECT_TRUE(base::isValidUtf8("plain ASCII only"));
  // An empty string counts as valid UTF-8.
  EXPECT_TRUE(base::isValidUtf8(""));
}

// utf8Prefix keeps the longest run of whole characters within limit bytes. 长 is three bytes in
// UTF-8, so "长长" at limit 5 keeps only the first; the four-byte 😀 at limit 3 leaves nothing.
TEST_F(CodecsTest, ANameCutToALimitEndsBeforeTheCharacterTheLimitFallsIn) {
  struct Row {
    std::string bytes;
    std::size_t limit;
    std::string start;
  };
  const std::vector<Row> rows = {
      {"长长", 6, "长长"}, {"长长", 5, "长"}, {"长长", 4, "长"}, {"长长", 3, "长"}, {"a长", 3, "a"},
      {"a长", 1, "a"},     {"😀x", 3, ""},     {"x😀", 4, "x"},    {"ab", 0, ""},
  };
  for (const Row& row : rows)
    EXPECT_EQ(base::utf8Prefix(row.bytes, row.limit), row.start) << row.bytes << " " << row.limit;
}

// GB 18030 is decoded through a table of its one- and two-byte characters, the rest by ICU's
// converter: both together read every text as the converter alone does, text and refusal.
TEST_F(CodecsTest, Gb18030DecodesAsTheConverterAlone) {
  UErrorCode status = U_ZERO_ERROR;
  UConverter* cnv = ucnv_open("GB18030", &status);
  ASSERT_TRUE(U_SUCCESS(status));
  // The stop callback makes the converter fail on an illegal or unmappable sequence instead of
  // substituting, and turning fallbacks off keeps it to exact mappings, so its refusals can be
  // compared with the strict decoder's.
  ucnv_setToUCallBack(cnv, UCNV_TO_U_CALLBACK_STOP, nullptr, nullptr, nullptr, &status);
  ucnv_setFallback(cnv, false);
  const auto viaConverter = [&](const std::string& bytes) -> std::optional<std::u16string> {
    // Clears any state a previous call may have left, such as a partial sequence after a failure.
    ucnv_reset(cnv);
    // Room for two UTF-16 units per input byte, plus two.
    std::u16string out(bytes.size() * 2 + 2, u'\0');
    UErrorCode st = U_ZERO_ERROR;
    const char* source = bytes.data();
    UChar* target = reinterpret_cast<UChar*>(out.data());
    // flush is true, so a sequence cut off at the end of the input is reported as an error.
    ucnv_toUnicode(cnv, &target, target + out.size(), &source, bytes.data() + bytes.size(), nullptr, true, &st);
    if (U_FAILURE(st)) return std::nullopt;
    // Shrinks the buffer to the units actually written, measured from where target stopped.
    out.resize(static_cast<std::size_t>(target - reinterpret_cast<UChar*>(out.data())));
    return out;
  };
  const auto check = [&](const std::string& bytes) {
    const auto expected = viaConverter(bytes);
    const auto actual = base::decodeToUtf16(bytes, TextEncoding::Gb18030);
    // Equal when both refuse, or when both produce the same text.
    if (expected == actual) return true;
    std::string hex;
    for (unsigned char c : bytes) hex += "0123456789ABCDEF"[c >> 4], hex += "0123456789ABCDEF"[c & 15], hex += ' ';
    ADD_FAILURE() << "bytes " << hex << (expected ? "" : ": the converter refuses them")
                  << (actual ? "" : ": the decoder refuses them");
    return false;
  };
  // Every byte and every pair, after ASCII text; the table the scans read pairs through holds
  // a pair's unit exactly where the converter makes one unit of it.
  const char16_t* pairs = base::gb18030PairUnits();
  ASSERT_NE(pairs, nullptr);
  for (unsigned lead = 0; lead < 0x100; ++lead) {
    // A failure at a single byte stops the byte and pair scan and moves on to the random texts; a
    // failure at a pair ends the test, so a wrong table is reported once rather than thousands of
    // times.
    if (!check(std::string("ab") + static_cast<char>(lead))) break;
    for (unsigned trail = 0; trail < 0x100; ++trail) {
      const std::string pair{static_cast<char>(lead), static_cast<char>(trail)};
      if (!check("ab" + pair)) return;
      // Only pairs with lead 0x81–0xFE and trail 0x40–0xFE are in the table.
      if (lead < 0x81 || lead > 0xFE || trail < 0x40 || trail > 0xFE) continue;
      const auto one = viaConverter(pair);
      // The table must hold 0 wherever the converter refuses the pair on its own or makes anything
      // other than one unit of it.
      const char16_t expected = one && one->size() == 1 ? (*one)[0] : 0;
      // Row-major index: lead 0x82 with trail 0x41 sits at kGb18030Trails + 1.
      ASSERT_EQ(pairs[(lead - 0x81) * base::kGb18030Trails + (trail - 0x40)], expected) << lead << " " << trail;
    }
  }
  // Random texts of ASCII, pairs, four-byte characters and stray bytes (a fixed seed).
  uint64_t seed = 18030;
  // Advances the 64-bit state and takes its high bits modulo n, so every run sees the same texts.
  const auto next = [&](unsigned n) {
    seed = seed * 6364136223846793005ULL + 1442695040888963407ULL;
    return static_cast<unsigned>((seed >> 33) % n);
  };
  for (int i = 0; i < 20000; ++i) {
    std::string bytes;
    // From zero to 39 pieces, so the empty text is among the inputs.
    const unsigned pieces = next(40);
    for (unsigned k = 0; k < pieces; ++k) {
      // Of the eight outcomes, one gives a four-byte-shaped sequence, one any byte, two ASCII, and
      // four a two-byte pair.
      switch (next(8)) {
        case 0:
          // First byte 0x81–0x84, second and fourth 0x30–0x39, third 0x81–0xFE; the converter
          // decides which of these are real characters.
          bytes += static_cast<char>(0x81 + next(4)), bytes += static_cast<char>(0x30 + next(10)),
              bytes += static_cast<char>(0x81 + next(126)), bytes += static_cast<char>(0x30 + next(10));
          break;
        case 1:
          bytes += static_cast<char>(next(256));
          break;
        case 2:
        case 3:
          bytes += static_cast<char>(next(0x80));
          break;
        default:
          // Lead 0x81–0xFE and trail 0x40–0xFE, since next(0xBF) yields 0 to 0xBE.
          bytes += static_cast<char>(0x81 + next(126)), bytes += static_cast<char>(0x40 + next(0xBF));
          break;
      }
    }
    if (!check(bytes)) break;
  }
  ucnv_close(cnv);
}

TEST_F(CodecsTest, EncodingFailsInsteadOfSubstitutingUnmappableCharacters) {
  base::CodecError error;
  // GBK has no U+20000: ICU would write '?' without a stop callback.
  EXPECT_FALSE(base::encodeFromUtf8("ab\xF0\xA0\x80\x80", TextEncoding::Gbk, &error));
  // The offset counts input bytes: the two ASCII letters come first, so the four-byte character
  // starts at 2.
  EXPECT_EQ(error.offset, 2u);
  EXPECT_FALSE(base::encodeFromUtf16(u"abc\U00020000", TextEncoding::EucCn, &error));
  // For UTF-16 input the offset counts units: the surrogate pair starts right after "abc".
  EXPECT_EQ(error.offset, 3u);
  // Lone surrogates are not text.
  const char16_t lone[] = {u'a', 0xD800, u'b'};
  EXPECT_FALSE(base::encodeFromUtf16(std::u16string_view(lone, 3), TextEncoding::Utf8, &error));
  // The lone high surrogate sits at unit 1.
  EXPECT_EQ(error.offset, 1u);
  EXPECT_FALSE(base::encodeFromUtf16(std::u16string_view(lone, 3), TextEncoding::Gb18030, &error));
  EXPECT_EQ(error.offset, 1u);
}

TEST_F(CodecsTest, GbTrialOrderAndLenientConversions) {
  const std::vector<TextEncoding> expected = {TextEncoding::Gb18030, TextEncoding::Gbk, TextEncoding::Iso2022Cn,
                                              TextEncoding::EucCn, TextEncoding::HzGb2312};
  const auto order = base::gbTrialOrder();
  // The trial order must be exactly these five encodings, GB 18030 first and HZ last.
  EXPECT_EQ(std::vector<TextEncoding>(order.begin(), order.end()), expected);
  // Surrogate pairs stay one character across the two in-memory forms.
  EXPECT_EQ(base::utf8ToUtf16("a\xF0\x9F\x98\x80"), u"a\U0001F600");
  EXPECT_EQ(base::utf16ToUtf8(u"a\U0001F600"), "a\xF0\x9F\x98\x80");
  // Unlike the strict decoders, utf8ToUtf16 turns an invalid byte into U+FFFD rather than failing.
  EXPECT_EQ(base::utf8ToUtf16("a\xFF"), u"a\uFFFD");
}

// The lenient decoding replaces exactly what the strict one refuses, and counts it: in EUC-CN
// also the bytes 0x80-0xA0 and 0xFF, which start no character there.
TEST_F(CodecsTest, LenientDecodingReplacesWhatTheStrictOneRefuses) {
  struct Row {
    const char* bytes;
    TextEncoding encoding;
    std::u16string text;
    std::size_t replaced;
  };
  const Row rows[] = {
      {"\xC4\xE3\x85\xBA\xC3", TextEncoding::EucCn, u"你\uFFFD好", 1},
      {"a\x85\xFF b", TextEncoding::EucCn, u"a\uFFFD\uFFFD b", 2},
      {"\xC4\xE3\xBA\xC3", TextEncoding::EucCn, u"你好", 0},
      {"\xC4\xE3\xC4", TextEncoding::Gbk, u"你\uFFFD", 1},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.bytes);
    // The strict decoder must succeed exactly when no replacement is expected.
    EXPECT_EQ(base::decodeToUtf16(row.bytes, row.encoding).has_value(), row.replaced == 0);
    // Preset to 99, so a reported 0 proves the count was actually written.
    std::size_t replaced = 99;
    EXPECT_EQ(base::decodeToUtf16Lenient(row.bytes, row.encoding, &replaced), row.text);
    EXPECT_EQ(replaced, row.replaced);
  }
}

}  // namespace
