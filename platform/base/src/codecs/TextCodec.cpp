/*
 * Converts text between UTF-8, UTF-16 and several Chinese legacy encodings. Hand-written code
 * handles UTF-8 and UTF-16, and ICU converters reached through IcuLibrary.h handle the rest.
 * utf8Sequence is the shared validator: strict functions stop at the first ill-formed input and
 * report its offset through CodecError, while lenient ones substitute U+FFFD and may count the
 * substitutions. GB18030 text made only of one- and two-byte characters is decoded from a built
 * table before any converter is opened. Converters are cached per thread and per encoding and
 * reset before each use.
 */
#include "codecs/IcuLibrary.h"
// (first: it reads the ICU headers before redirecting ICU's names)
#include "base/TextCodec.h"
// kGb18030PairTable, made when the system is built (platform/base/generate/gb18030_pairs.cpp)
#include "Gb18030PairTable.inc"

#include <algorithm>
#include <array>
#include <memory>

namespace base {
namespace {

// The order gbTrialOrder hands out, with GB18030 first.
constexpr TextEncoding kGbOrder[] = {TextEncoding::Gb18030, TextEncoding::Gbk, TextEncoding::Iso2022Cn,
                                     TextEncoding::EucCn, TextEncoding::HzGb2312};

// ICU's names for our encodings.
const char* icuName(TextEncoding encoding) {
  switch (encoding) {
    case TextEncoding::Utf8:
      return "UTF-8";
    case TextEncoding::Utf16LE:
      return "UTF-16LE";
    case TextEncoding::Utf16BE:
      return "UTF-16BE";
    case TextEncoding::Gb18030:
      return "GB18030";
    case TextEncoding::Gbk:
      return "GBK";
    case TextEncoding::Iso2022Cn:
      return "ISO-2022-CN";
    case TextEncoding::EucCn:
      return "EUC-CN";
    case TextEncoding::HzGb2312:
      return "HZ";
  }
  // Reached only for a value outside the enumerators, which then falls back to UTF-8.
  return "UTF-8";
}

struct ConverterCloser {
  void operator()(UConverter* c) const { ucnv_close(c); }
};
using ConverterPtr = std::unique_ptr<UConverter, ConverterCloser>;

// One strict converter per encoding and thread, reset before each use.
UConverter* strictConverter(TextEncoding encoding) {
  // Each thread owns 8 slots indexed by the encoding's numeric value, so a converter's state is
  // never shared between threads. A slot is filled on first use and kept for the thread's life.
  thread_local std::array<ConverterPtr, 8> cache;
  auto& slot = cache[static_cast<std::size_t>(encoding)];
  if (!slot) {
    UErrorCode status = U_ZERO_ERROR;
    UConverter* c = ucnv_open(icuName(encoding), &status);
    if (U_FAILURE(status) || !c) return nullptr;
    // ICU substitutes silently unless told to stop, in both directions.
    ucnv_setToUCallBack(c, UCNV_TO_U_CALLBACK_STOP, nullptr, nullptr, nullptr, &status);
    ucnv_setFromUCallBack(c, UCNV_FROM_U_CALLBACK_STOP, nullptr, nullptr, nullptr, &status);
    // Fallback mappings are turned off, so only round-trip mappings are accepted.
    ucnv_setFallback(c, false);
    // status gathers both callback settings. If either fails, the converter is closed and the slot
    // stays empty, so the next call tries again.
    if (U_FAILURE(status)) {
      ucnv_close(c);
      return nullptr;
    }
    slot.reset(c);
  }
  // Reset clears any state left by an earlier, possibly failed, conversion.
  ucnv_reset(slot.get());
  return slot.get();
}

// One lenient converter per encoding and thread: invalid and unmappable input becomes U+FFFD,
// counted through the callback's context.
struct LenientCount {
  std::size_t replaced = 0;
};

void U_CALLCONV countingSubstitute(const void* context, UConverterToUnicodeArgs* args, const char* codeUnits,
                                   int32_t length, UConverterCallbackReason reason, UErrorCode* err) {
  // Only the unassigned, illegal and irregular reasons are substituted; the reset, close and clone
  // calls pass through untouched. Each substituted event writes one U+FFFD and adds one to the
  // count, however many bytes were bad.
  if (reason <= UCNV_IRREGULAR) {
    if (auto* count = static_cast<LenientCount*>(const_cast<void*>(context))) ++count->replaced;
    static const UChar kReplacement = 0xFFFD;
    *err = U_ZERO_ERROR;
    ucnv_cbToUWriteUChars(args, &kReplacement, 1, 0, err);
  }
  (void)codeUnits;
  (void)length;
}

UConverter* lenientConverter(TextEncoding encoding, LenientCount* count) {
  // This cache is separate from the strict one because the two install different callbacks on
  // converters for the same encoding.
  thread_local std::array<ConverterPtr, 8> cache;
  auto& slot = cache[static_cast<std::size_t>(encoding)];
  if (!slot) {
    UErrorCode status = U_ZERO_ERROR;
    UConverter* c = ucnv_open(icuName(encoding), &status);
    if (U_FAILURE(status) || !c) return nullptr;
    ucnv_setFallback(c, false);
    slot.reset(c);
  }
  UErrorCode status = U_ZERO_ERROR;
  // The callback is reinstalled on every call because its context is this caller's counter, which
  // lives only for the call. Keeping an older pointer would count into a dead object.
  ucnv_setToUCallBack(slot.get(), countingSubstitute, count, nullptr, nullptr, &status);
  if (U_FAILURE(status)) return nullptr;
  ucnv_reset(slot.get());
  return slot.get();
}

// A null CodecError means the caller wants no offset.
void setError(CodecError* error, std::size_t offset) {
  if (error) error->offset = offset;
}

}  // namespace

// Returns the length of one well-formed sequence at bytes[i] with its code point, or 0 for
// anything ill-formed. Ill-formed means stray continuations, leads C0, C1 or F5-FF, overlongs,
// surrogates, values above U+10FFFF, or a sequence cut by the end. For E2 82 AC the value goes
// 0x02, 0x82, 0x20AC, and the length is 3. i must be below bytes.size().
std::size_t utf8Sequence(std::string_view bytes, std::size_t i, char32_t* cp) {
  auto b = [&](std::size_t k) { return static_cast<unsigned char>(bytes[k]); };
  const unsigned char c0 = b(i);
  if (c0 < 0x80) {
    *cp = c0;
    return 1;
  }
  std::size_t len;
  char32_t value;
  unsigned char lo = 0x80, hi = 0xBF;  // allowed range of the second byte
  if (c0 >= 0xC2 && c0 <= 0xDF) {
    len = 2;
    value = c0 & 0x1F;
  } else if (c0 >= 0xE0 && c0 <= 0xEF) {
    len = 3;
    value = c0 & 0x0F;
    if (c0 == 0xE0) lo = 0xA0;  // overlong
    if (c0 == 0xED) hi = 0x9F;  // surrogates
  } else if (c0 >= 0xF0 && c0 <= 0xF4) {
    len = 4;
    value = c0 & 0x07;
    if (c0 == 0xF0) lo = 0x90;  // overlong
    if (c0 == 0xF4) hi = 0x8F;  // above U+10FFFF
  } else {
    return 0;
  }
  // Checked before any continuation byte is read, so a truncated sequence never reads past the
  // end.
  if (i + len > bytes.size()) return 0;
  for (std::size_t k = 1; k < len; ++k) {
    const unsigned char ck = b(i + k);
    // Only the second byte gets the narrowed range; later bytes take the full 0x80-0xBF.
    const unsigned char min = k == 1 ? lo : 0x80, max = k == 1 ? hi : 0xBF;
    if (ck < min || ck > max) return 0;
    value = (value << 6) | (ck & 0x3F);
  }
  *cp = value;
  return len;
}

namespace {

// Length of the ill-formed subpart at bytes[i] (where utf8Sequence found no valid sequence):
// the lead and the continuation bytes that are still allowed after it, at least 1 byte.
// `cut` is set when those bytes run to the end of the input (a character cut off there).
std::size_t utf8BadLength(std::string_view bytes, std::size_t i, bool* cut) {
  auto b = [&](std::size_t k) { return static_cast<unsigned char>(bytes[k]); };
  const unsigned char c0 = b(i);
  std::size_t len = 0;
  unsigned char lo = 0x80, hi = 0xBF;
  if (c0 >= 0xC2 && c0 <= 0xDF) {
    len = 2;
  } else if (c0 >= 0xE0 && c0 <= 0xEF) {
    len = 3;
    if (c0 == 0xE0) lo = 0xA0;
    if (c0 == 0xED) hi = 0x9F;
  } else if (c0 >= 0xF0 && c0 <= 0xF4) {
    len = 4;
    if (c0 == 0xF0) lo = 0x90;
    if (c0 == 0xF4) hi = 0x8F;
  }
  // Counts the lead plus the continuations still allowed. For F0 90 41, 0x90 is allowed after F0
  // but 0x41 is not, giving 2. A byte that starts nothing leaves len 0 and yields 1.
  std::size_t k = 1;
  while (k < len && i + k < bytes.size()) {
    const unsigned char ck = b(i + k);
    const unsigned char min = k == 1 ? lo : 0x80, max = k == 1 ? hi : 0xBF;
    if (ck < min || ck > max) break;
    ++k;
  }
  // cut holds only when every byte read was allowed and the input ended before the sequence was
  // complete, e.g. E2 82 as the last two bytes.
  if (cut) *cut = len > 0 && k < len && i + k == bytes.size();
  return k;
}

// Code points from U+10000 become a pair: U+1F600 minus 0x10000 is 0xF600, giving D83D then DE00.
void appendUtf16(std::u16string& out, char32_t cp) {
  if (cp < 0x10000) {
    out.push_back(static_cast<char16_t>(cp));
  } else {
    cp -= 0x10000;
    out.push_back(static_cast<char16_t>(0xD800 + (cp >> 10)));
    out.push_back(static_cast<char16_t>(0xDC00 + (cp & 0x3FF)));
  }
}

// Expects a code point that is not a surrogate; both callers convert or reject lone surrogates
// first.
void appendUtf8(std::string& out, char32_t cp) {
  if (cp < 0x80) {
    out.push_back(static_cast<char>(cp));
  } else if (cp < 0x800) {
    out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else if (cp < 0x10000) {
    out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  }
}

std::optional<std::u16string> utf8ToUtf16Strict(std::string_view bytes, CodecError* error) {
  std::u16string out;
  // One unit per byte is enough, since no UTF-8 sequence yields more units than it has bytes.
  out.reserve(bytes.size());
  for (std::size_t i = 0; i < bytes.size();) {
    char32_t cp;
    const std::size_t len = utf8Sequence(bytes, i, &cp);
    if (len == 0) {
      setError(error, i);
      return std::nullopt;
    }
    appendUtf16(out, cp);
    i += len;
  }
  return out;
}

std::optional<std::string> utf16ToUtf8Strict(std::u16string_view text, CodecError* error) {
  std::string out;
  out.reserve(text.size() * 3);
  for (std::size_t i = 0; i < text.size(); ++i) {
    char32_t c = text[i];
    // A high surrogate followed by a low one combines into one code point. Any other surrogate,
    // including a high one at the very end, fails at its unit offset.
    if (c >= 0xD800 && c <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF) {
      c = 0x10000 + ((c - 0xD800) << 10) + (text[i + 1] - 0xDC00);
      ++i;
    } else if (c >= 0xD800 && c <= 0xDFFF) {
      setError(error, i);
      return std::nullopt;
    }
    appendUtf8(out, c);
  }
  return out;
}

// ICU's EUC-CN table (IBM 1383) reads the bytes 0x80-0xA0 and 0xFF as C1 controls; in EUC-CN
// they start no character. Returns the offset of the first such lead byte.
std::optional<std::size_t> eucCnBadLead(std::string_view bytes) {
  for (std::size_t i = 0; i < bytes.size();) {
    const auto b = static_cast<unsigned char>(bytes[i]);
    if (b < 0x80) {
      ++i;
    } else if (b >= 0xA1 && b <= 0xFE) {
      i += 2;  // the converter checks the pair
    } else {
      return i;
    }
  }
  return std::nullopt;
}

// GB 18030's one- and two-byte characters, read through a table made from ICU's converter when
// the system is built (no ICU is opened for them). A text with anything else (a four-byte
// character, a byte no character starts with, a character cut at the end) is left to the
// converter whole, so both read every text alike.
class Gb18030Pairs {
 public:
  // A row of trails for each lead 0x81-0xFE.
  static_assert(std::size(kGb18030PairTable) == (0xFE - 0x81 + 1) * kGb18030Trails);

  static const char16_t* units() { return kGb18030PairTable; }

  // The text, or nullopt when it holds more than the table knows.
  static std::optional<std::u16string> decode(std::string_view bytes) {
    std::u16string out(bytes.size(), u'\0');  // no character is shorter than a unit
    char16_t* o = out.data();
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
    const auto* const end = p + bytes.size();
    while (p < end) {
      const unsigned lead = *p;
      if (lead < 0x80) {
        *o++ = static_cast<char16_t>(lead);
        ++p;
        continue;
      }
      // A lead byte in the last position is a cut character, so the text is left to ICU.
      if (end - p < 2) return std::nullopt;
      const char16_t unit = gb18030PairUnit(kGb18030PairTable, lead, p[1]);
      // Zero marks a pair the table has no character for, including the first half of a four-byte
      // character.
      if (unit == 0) return std::nullopt;
      *o++ = unit;
      p += 2;
    }
    out.resize(static_cast<std::size_t>(o - out.data()));
    return out;
  }
};

std::optional<std::u16string> icuDecode(std::string_view bytes, TextEncoding encoding, CodecError* error) {
  // The table path needs no converter. On nullopt the same bytes go through ICU from the start.
  if (encoding == TextEncoding::Gb18030) {
    if (auto text = Gb18030Pairs::decode(bytes)) return text;
  }
  if (encoding == TextEncoding::EucCn) {
    // This check runs first because the converter would accept these bytes as controls.
    if (auto bad = eucCnBadLead(bytes)) {
      setError(error, *bad);
      return std::nullopt;
    }
  }
  UConverter* cnv = strictConverter(encoding);
  if (!cnv) {
    setError(error, 0);
    return std::nullopt;
  }
  // The buffer starts at 16 spare units plus one per byte. On overflow it doubles, and
  // ucnv_toUnicode resumes from where source and written stopped.
  std::u16string out(bytes.size() + 16, u'\0');
  const char* source = bytes.data();
  const char* const sourceLimit = bytes.data() + bytes.size();
  std::size_t written = 0;
  for (;;) {
    UErrorCode status = U_ZERO_ERROR;
    UChar* target = reinterpret_cast<UChar*>(out.data()) + written;
    UChar* const targetStart = target;
    ucnv_toUnicode(cnv, &target, reinterpret_cast<UChar*>(out.data()) + out.size(), &source, sourceLimit, nullptr, true,
                   &status);
    written += static_cast<std::size_t>(target - targetStart);
    if (status == U_BUFFER_OVERFLOW_ERROR) {
      out.resize(out.size() * 2);
      continue;
    }
    if (U_FAILURE(status)) {
      char bad[32];
      int8_t badLength = sizeof bad;
      UErrorCode ignored = U_ZERO_ERROR;
      // ICU keeps the bytes of the failing sequence, which are already counted in consumed. The
      // error offset is consumed minus their count, e.g. 7 consumed with 2 invalid gives offset 5.
      ucnv_getInvalidChars(cnv, bad, &badLength, &ignored);
      if (U_FAILURE(ignored)) badLength = 0;
      const auto consumed = static_cast<std::size_t>(source - bytes.data());
      setError(error, consumed >= static_cast<std::size_t>(badLength) ? consumed - badLength : 0);
      return std::nullopt;
    }
    break;
  }
  out.resize(written);
  return out;
}

std::optional<std::string> icuEncode(std::u16string_view text, TextEncoding encoding, CodecError* error) {
  UConverter* cnv = strictConverter(encoding);
  if (!cnv) {
    setError(error, 0);
    return std::nullopt;
  }
  // The buffer starts at four bytes per unit plus 16, and doubles on overflow.
  std::string out(text.size() * 4 + 16, '\0');
  const UChar* source = reinterpret_cast<const UChar*>(text.data());
  const UChar* const sourceStart = source;
  const UChar* const sourceLimit = source + text.size();
  std::size_t written = 0;
  for (;;) {
    UErrorCode status = U_ZERO_ERROR;
    char* target = out.data() + written;
    char* const targetStart = target;
    ucnv_fromUnicode(cnv, &target, out.data() + out.size(), &source, sourceLimit, nullptr, true, &status);
    written += static_cast<std::size_t>(target - targetStart);
    if (status == U_BUFFER_OVERFLOW_ERROR) {
      out.resize(out.size() * 2);
      continue;
    }
    if (U_FAILURE(status)) {
      UChar bad[8];
      int8_t badLength = 8;
      UErrorCode ignored = U_ZERO_ERROR;
      // The offset is in UTF-16 units, found as in icuDecode: units consumed minus the unmappable
      // units ICU kept.
      ucnv_getInvalidUChars(cnv, bad, &badLength, &ignored);
      if (U_FAILURE(ignored)) badLength = 0;
      const auto consumed = static_cast<std::size_t>(source - sourceStart);
      setError(error, consumed >= static_cast<std::size_t>(badLength) ? consumed - badLength : 0);
      return std::nullopt;
    }
    break;
  }
  out.resize(written);
  return out;
}

// Byte offset in valid UTF-8 of the UTF-16 unit at `unitOffset`.
std::size_t utf8OffsetOfUnit(std::string_view utf8, std::size_t unitOffset) {
  // Counts one unit per code point below U+10000 and two above it. In "a", U+20AC, U+1F600, "b",
  // unit 4 maps to byte 8. The loop stops early at an invalid byte.
  std::size_t units = 0, i = 0;
  while (i < utf8.size() && units < unitOffset) {
    char32_t cp;
    const std::size_t len = utf8Sequence(utf8, i, &cp);
    if (len == 0) break;
    units += cp >= 0x10000 ? 2 : 1;
    i += len;
  }
  return i;
}

}  // namespace

const char* encodingName(TextEncoding encoding) {
  // ICU calls this encoding "HZ"; callers get the longer name.
  if (encoding == TextEncoding::HzGb2312) return "HZ-GB-2312";
  return icuName(encoding);
}

std::span<const TextEncoding> gbTrialOrder() { return kGbOrder; }

const char16_t* gb18030PairUnits() { return Gb18030Pairs::units(); }

bool isValidUtf8(std::string_view bytes, CodecError* error) {
  for (std::size_t i = 0; i < bytes.size();) {
    char32_t cp;
    const std::size_t len = utf8Sequence(bytes, i, &cp);
    if (len == 0) {
      setError(error, i);
      return false;
    }
    i += len;
  }
  return true;
}

Utf8Tally tallyUtf8(std::string_view bytes) {
  Utf8Tally tally;
  for (std::size_t i = 0; i < bytes.size();) {
    char32_t cp;
    std::size_t len = utf8Sequence(bytes, i, &cp);
    if (len > 0) {
      // Counts each well-formed sequence of two to four bytes.
      if (len > 1) ++tally.multiByte;
      i += len;
      continue;
    }
    bool cut = false;
    len = utf8BadLength(bytes, i, &cut);
    // A sequence cut by the end sets cutAtEnd instead of adding to invalid.
    if (cut) {
      tally.cutAtEnd = true;
    } else {
      ++tally.invalid;
    }
    i += len;
  }
  return tally;
}

std::size_t utf8CutTailLength(std::string_view bytes) {
  // Only the last 3 bytes can hold the lead of an unfinished sequence. Continuation bytes are
  // stepped over, and the first other byte decides. For "ab" E2 82, the lead E2 at back 2 is cut
  // with both bytes allowed, so 2 is returned; a complete or ill-formed tail gives 0.
  for (std::size_t back = 1; back <= 3 && back <= bytes.size(); ++back) {
    const std::size_t i = bytes.size() - back;
    const auto c = static_cast<unsigned char>(bytes[i]);
    if ((c & 0xC0) == 0x80) continue;  // a continuation byte: its lead lies further back
    bool cut = false;
    char32_t cp;
    if (utf8Sequence(bytes, i, &cp) == 0 && utf8BadLength(bytes, i, &cut) == back && cut) return back;
    return 0;
  }
  return 0;
}

// Stops at maxBytes without splitting a character, stepping back at most 3 bytes. With "ab" E2 82
// AC and maxBytes 3, bytes[3] is a continuation, so end moves to 2 and "ab" is returned.
std::string utf8Prefix(std::string_view bytes, std::size_t maxBytes) {
  if (bytes.size() <= maxBytes) return std::string(bytes);
  // Cut before the character the limit falls in (a continuation byte follows the cut).
  std::size_t end = maxBytes;
  while (end > 0 && (static_cast<unsigned char>(bytes[end]) & 0xC0) == 0x80 && maxBytes - end < 3) --end;
  return std::string(bytes.substr(0, end));
}

// UTF-8 is repaired here, with one U+FFFD per ill-formed subpart as utf8BadLength measures it.
// Other encodings are tried strictly first, and only text the strict path refuses reaches the
// lenient converter. When replaced is given, it receives the substitution count.
std::u16string decodeToUtf16Lenient(std::string_view bytes, TextEncoding encoding, std::size_t* replaced) {
  std::size_t count = 0;
  std::u16string out;
  if (encoding == TextEncoding::Utf8) {
    out.reserve(bytes.size());
    for (std::size_t i = 0; i < bytes.size();) {
      char32_t cp;
      std::size_t len = utf8Sequence(bytes, i, &cp);
      if (len == 0) {
        len = utf8BadLength(bytes, i, nullptr);
        cp = 0xFFFD;
        ++count;
      }
      appendUtf16(out, cp);
      i += len;
    }
  } else if (auto strict = icuDecode(bytes, encoding, nullptr)) {
    out = std::move(*strict);
  } else {
    LenientCount counter;
    UConverter* cnv = lenientConverter(encoding, &counter);
    if (!cnv) {
      // Without a converter, the whole input counts as replaced and becomes one U+FFFD, or an
      // empty string for empty input.
      if (replaced) *replaced = bytes.size();
      return std::u16string(bytes.empty() ? 0 : 1, u'\uFFFD');
    }
    // Appends the decoding of one piece to out, doubling on overflow like icuDecode. Errors are
    // not checked because the callback substitutes for bad input. flush is true, so each piece is
    // finished on its own.
    auto decodePiece = [&](std::string_view piece) {
      std::size_t written = out.size();
      out.resize(written + piece.size() + 16);
      const char* source = piece.data();
      const char* const sourceLimit = piece.data() + piece.size();
      for (;;) {
        UErrorCode status = U_ZERO_ERROR;
        UChar* target = reinterpret_cast<UChar*>(out.data()) + written;
        UChar* const targetStart = target;
        ucnv_toUnicode(cnv, &target, reinterpret_cast<UChar*>(out.data()) + out.size(), &source, sourceLimit, nullptr,
                       true, &status);
        written += static_cast<std::size_t>(target - targetStart);
        if (status == U_BUFFER_OVERFLOW_ERROR) {
          out.resize(out.size() * 2);
          continue;
        }
        break;
      }
      out.resize(written);
    };
    if (encoding == TextEncoding::EucCn) {
      // The lead bytes the strict decoding refuses (the converter would read them as C1
      // controls) are replaced here as well, each on its own.
      std::string_view rest = bytes;
      while (auto bad = eucCnBadLead(rest)) {
        decodePiece(rest.substr(0, *bad));
        out.push_back(u'\uFFFD');
        ++count;
        // The bad lead byte is skipped alone, and the byte after it starts the next piece.
        rest.remove_prefix(*bad + 1);
      }
      decodePiece(rest);
    } else {
      decodePiece(bytes);
    }
    // The converter's own substitutions are added to those made for bad lead bytes.
    count += counter.replaced;
  }
  if (replaced) *replaced = count;
  return out;
}

std::optional<std::u16string> decodeToUtf16(std::string_view bytes, TextEncoding encoding, CodecError* error) {
  if (encoding == TextEncoding::Utf8) return utf8ToUtf16Strict(bytes, error);
  return icuDecode(bytes, encoding, error);
}

std::optional<std::string> decodeToUtf8(std::string_view bytes, TextEncoding encoding, CodecError* error) {
  if (encoding == TextEncoding::Utf8) {
    if (!isValidUtf8(bytes, error)) return std::nullopt;
    return std::string(bytes);
  }
  // Other encodings decode to UTF-16 and then convert to UTF-8, so the error offset is in input
  // bytes.
  auto text = icuDecode(bytes, encoding, error);
  if (!text) return std::nullopt;
  return utf16ToUtf8(*text);
}

std::optional<std::string> encodeFromUtf16(std::u16string_view text, TextEncoding encoding, CodecError* error) {
  if (encoding == TextEncoding::Utf8) return utf16ToUtf8Strict(text, error);
  return icuEncode(text, encoding, error);
}

std::optional<std::string> encodeFromUtf8(std::string_view utf8, TextEncoding encoding, CodecError* error) {
  if (encoding == TextEncoding::Utf8) {
    if (!isValidUtf8(utf8, error)) return std::nullopt;
    return std::string(utf8);
  }
  // The text is checked and turned into UTF-16 first. An icuEncode error comes back in units and
  // is mapped to a byte offset in utf8 by utf8OffsetOfUnit.
  auto text = utf8ToUtf16Strict(utf8, error);
  if (!text) return std::nullopt;
  CodecError unitError;
  auto bytes = icuEncode(*text, encoding, &unitError);
  if (!bytes) setError(error, utf8OffsetOfUnit(utf8, unitError.offset));
  return bytes;
}

// Unlike the lenient decoder, each byte that starts no valid sequence becomes its own U+FFFD, so
// E2 82 followed by "A" gives two.
std::u16string utf8ToUtf16(std::string_view utf8) {
  std::u16string out;
  out.reserve(utf8.size());
  for (std::size_t i = 0; i < utf8.size();) {
    char32_t cp;
    const std::size_t len = utf8Sequence(utf8, i, &cp);
    if (len == 0) {
      out.push_back(u'\uFFFD');
      ++i;
      continue;
    }
    appendUtf16(out, cp);
    i += len;
  }
  return out;
}

std::string utf16ToUtf8(std::u16string_view text) {
  std::string out;
  out.reserve(text.size() * 3);
  for (std::size_t i = 0; i < text.size(); ++i) {
    char32_t c = text[i];
    if (c >= 0xD800 && c <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF) {
      c = 0x10000 + ((c - 0xD800) << 10) + (text[i + 1] - 0xDC00);
      ++i;
    } else if (c >= 0xD800 && c <= 0xDFFF) {
      // A lone surrogate becomes U+FFFD here, where utf16ToUtf8Strict would fail.
      c = 0xFFFD;
    }
    appendUtf8(out, c);
  }
  return out;
}

}  // namespace base
