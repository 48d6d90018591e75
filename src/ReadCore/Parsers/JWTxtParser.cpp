#include "ReadCore/Parsers/JWTxtParser.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <deque>
#include <map>

#include <unicode/regex.h>
#include <unicode/unistr.h>

#include "ReadCore/Library/JWBookTitle.h"
#include "ReadCore/Library/JWReadParam.h"
#include "Utilites/ToolUtility.h"
#include "base/Files.h"
#include "base/Log.h"
#include "base/Shared.h"

namespace {

// How a block's bytes become text.
enum class Codec {
  None,
  Utf8,
  Utf16LE,
  Utf16BE,
  GbTrials,  // 8-bit GB files: each block tries the family in order
  Hz,        // HZ-GB-2312: "~{" ... "~}" shifts, state carried across blocks
  Iso2022,   // ISO-2022-CN: designations and SO/SI, state carried across blocks
};

// A character boundary, with the bytes a decoder must see before it to be in the state the
// file is in there (only the 7-bit encodings carry a state).
struct Boundary {
  uint64_t pos = 0;
  std::string prefix;
};

constexpr uint64_t kJumpTail = 400;
constexpr uint64_t kSyncScanLimit = 4 * 1024 * 1024;
constexpr std::size_t kStateCacheSize = 256;

bool isUtf8Continuation(unsigned char b) { return (b & 0xC0) == 0x80; }

// Length of a UTF-8 sequence from its first byte (1 for anything that cannot start one).
int utf8SequenceLength(unsigned char b) {
  if (b < 0xC2) return 1;
  if (b < 0xE0) return 2;
  if (b < 0xF0) return 3;
  if (b < 0xF5) return 4;
  return 1;
}

// Length of the GB character at `i` (GB 18030 structure, which GBK and EUC-CN share): one
// byte below 0x81 and for 0xFF; four bytes for lead, digit, lead, digit; else two bytes when
// the second byte is a trail byte; an invalid lead stands alone. A sequence cut by the end of
// the buffer answers the length it needs.
int gbCharLength(std::string_view b, std::size_t i) {
  const auto c = static_cast<unsigned char>(b[i]);
  if (c < 0x81 || c == 0xFF) return 1;
  if (i + 1 >= b.size()) return 2;
  const auto c1 = static_cast<unsigned char>(b[i + 1]);
  if (c1 >= 0x30 && c1 <= 0x39) {
    if (i + 3 >= b.size()) return 4;
    const auto c2 = static_cast<unsigned char>(b[i + 2]);
    const auto c3 = static_cast<unsigned char>(b[i + 3]);
    if (c2 >= 0x81 && c2 <= 0xFE && c3 >= 0x30 && c3 <= 0x39) return 4;
    return 1;
  }
  if ((c1 >= 0x40 && c1 <= 0x7E) || (c1 >= 0x80 && c1 <= 0xFE)) return 2;
  return 1;
}

// State of a 7-bit GB stream at a boundary. HZ: `shifted` inside "~{". ISO-2022-CN: `shifted`
// after SO, with the designations seen on the line. Both start over at each line.
struct SevenBitState {
  bool shifted = false;
  std::string g1;  // ISO-2022-CN: the last SO designation escape
  std::string g2;  // ISO-2022-CN: the last SS2 designation escape

  std::string prefix(Codec codec) const {
    if (codec == Codec::Hz) return shifted ? "~{" : "";
    std::string p = g1 + g2;
    if (shifted) p += '\x0E';
    return p;
  }
};

// Length of the token at `i` of a 7-bit stream, updating the state.
std::size_t sevenBitToken(Codec codec, std::string_view b, std::size_t i, SevenBitState& s) {
  const char c = b[i];
  const auto at = [&](std::size_t k) -> char { return i + k < b.size() ? b[i + k] : '\0'; };
  if (c == '\n') {
    s = SevenBitState{};
    return 1;
  }
  if (codec == Codec::Hz) {
    if (c == '~') {
      const char n = at(1);
      if (n == '{') s.shifted = true;
      if (n == '}') s.shifted = false;
      return 2;
    }
    return s.shifted ? 2 : 1;
  }
  // ISO-2022-CN.
  if (c == '\x1B') {
    std::size_t k = 1;
    while (i + k < b.size() && b[i + k] >= 0x20 && b[i + k] <= 0x2F) ++k;
    const std::size_t len = std::min(k + 1, b.size() - i);
    const std::string esc(b.substr(i, len));
    if (esc.size() >= 2 && esc[1] == 'N') return len + 2;  // SS2 and its two bytes
    if (esc.size() >= 3 && esc[1] == '$' && esc[2] == ')') s.g1 = esc;
    if (esc.size() >= 3 && esc[1] == '$' && esc[2] == '*') s.g2 = esc;
    return len;
  }
  if (c == '\x0E') {
    s.shifted = true;
    return 1;
  }
  if (c == '\x0F') {
    s.shifted = false;
    return 1;
  }
  if (s.shifted && c >= 0x21 && c <= 0x7E) return 2;
  return 1;
}

}  // namespace

const icu::RegexPattern* JWTxtParser::chapterTitlePattern() {
  static const icu::RegexPattern* pattern = [] {
    UErrorCode status = U_ZERO_ERROR;
    UParseError parseError{};
    const auto source = icu::UnicodeString::fromUTF8(JWTxtParser::kChapterTitlePattern);
    icu::RegexPattern* p = icu::RegexPattern::compile(source, 0, parseError, status);
    if (U_FAILURE(status)) {
      base::logError(std::string("chapter pattern does not compile: ") + u_errorName(status));
      delete p;
      return static_cast<icu::RegexPattern*>(nullptr);
    }
    return p;
  }();
  return pattern;
}

// ---------------------------------------------------------------------------------------------

struct JWTxtParser::Impl {
  std::string filePath;
  int fd = -1;
  int encodeType = kEncodeUnknown;
  Codec codec = Codec::None;
  uint64_t fileSize = 0;
  int bomPos = -1;
  bool fileEof = false;
  bool fileBegin = false;
  std::deque<uint64_t> positions;
  // Boundaries already found, with the 7-bit state there: reading on from one needs no rescan.
  mutable std::map<uint64_t, SevenBitState> stateCache;

  ~Impl() { closeFile(); }

  void closeFile() {
    if (fd >= 0) ::close(fd);
    fd = -1;
  }

  uint64_t mark() const { return bomPos > 0 ? static_cast<uint64_t>(bomPos) : 0; }

  // Bytes [from, to) of the file, cut to its size.
  std::string readBytes(uint64_t from, uint64_t to) const {
    std::string out;
    if (fd < 0) return out;
    to = std::min(to, fileSize);
    if (from >= to) return out;
    out.resize(to - from);
    std::size_t done = 0;
    while (done < out.size()) {
      const ssize_t n = ::pread(fd, out.data() + done, out.size() - done, static_cast<off_t>(from + done));
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) break;
      done += static_cast<std::size_t>(n);
    }
    out.resize(done);
    return out;
  }

  // ---- The position list.
  void addPos(uint64_t p) {
    positions.push_back(p);
    if (positions.size() >= 5) positions.pop_front();
  }
  void insertPos(uint64_t p) {
    positions.push_front(p);
    if (positions.size() >= 5) positions.pop_back();
  }
  uint64_t firstPos() const { return positions.empty() ? 0 : positions.front(); }
  uint64_t lastPos() const { return positions.empty() ? 0 : positions.back(); }
  uint64_t prevLastPos() const { return positions.size() < 2 ? 0 : positions[positions.size() - 2]; }

  // ---- Character boundaries.

  // Where scanning for a 7-bit state or a GB character may start at or before x: just after
  // the last byte before x that can only stand alone (a line break for the 7-bit encodings,
  // any byte below 0x30 for the 8-bit GB family), or `floor` (the start of the text, or a
  // boundary whose state is known), looking back at most kSyncScanLimit bytes.
  uint64_t syncPoint(uint64_t x, uint64_t floor) const {
    const bool sevenBit = codec == Codec::Hz || codec == Codec::Iso2022;
    const uint64_t limit = kSyncScanLimit;
    uint64_t chunk = 2048;
    for (;;) {
      const uint64_t start = x - floor > chunk ? x - chunk : floor;
      const std::string bytes = readBytes(start, x);
      for (std::size_t k = bytes.size(); k > 0; --k) {
        const auto b = static_cast<unsigned char>(bytes[k - 1]);
        if (sevenBit ? b == '\n' : b < 0x30) return start + k;
      }
      if (start == floor) return floor;
      if (chunk >= limit) return start;  // no anchor in reach: take the window's start
      chunk *= 4;
    }
  }

  // The boundaries around x: the last one at or before x, and the first one at or after x.
  std::pair<Boundary, Boundary> boundariesAround(uint64_t x) const {
    const uint64_t m = mark();
    x = std::clamp(x, m, fileSize);
    if (x == m || x == fileSize) {
      Boundary b{x, {}};
      if (x == fileSize && x != m && (codec == Codec::Hz || codec == Codec::Iso2022)) {
        b = scanStateful(x).first;
      }
      return {b, b};
    }
    switch (codec) {
      case Codec::Utf8: {
        const uint64_t from = x - m >= 3 ? x - 3 : m;
        const std::string bytes = readBytes(from, x + 4);
        const auto byteAt = [&](uint64_t p) { return static_cast<unsigned char>(bytes[p - from]); };
        if (x - from >= bytes.size() || !isUtf8Continuation(byteAt(x))) return {{x, {}}, {x, {}}};
        // x is inside a sequence when a lead byte before it reaches past x.
        uint64_t lead = x;
        while (lead > from && isUtf8Continuation(byteAt(lead - 1))) --lead;
        if (lead == from || static_cast<uint64_t>(utf8SequenceLength(byteAt(lead - 1))) <= x - (lead - 1)) {
          return {{x, {}}, {x, {}}};  // stray continuation bytes: no character to keep whole
        }
        const uint64_t down = lead - 1;
        uint64_t up = x;
        while (up < fileSize && up - from < bytes.size() && isUtf8Continuation(byteAt(up)) && up - down < 4) ++up;
        return {{down, {}}, {up, {}}};
      }
      case Codec::Utf16LE:
      case Codec::Utf16BE: {
        const uint64_t rel = x - m;
        uint64_t down = m + (rel & ~uint64_t{1});
        uint64_t up = std::min(fileSize, m + ((rel + 1) & ~uint64_t{1}));
        const auto isLowSurrogate = [&](uint64_t p) {
          const std::string u = readBytes(p, p + 2);
          if (u.size() < 2) return false;
          const auto hi = static_cast<unsigned char>(codec == Codec::Utf16LE ? u[1] : u[0]);
          return hi >= 0xDC && hi <= 0xDF;
        };
        if (down > m && isLowSurrogate(down)) down -= 2;
        if (up < fileSize && isLowSurrogate(up)) up = std::min(fileSize, up + 2);
        return {{down, {}}, {up, {}}};
      }
      case Codec::GbTrials: {
        uint64_t floor = mark();
        if (auto it = stateCache.upper_bound(x); it != stateCache.begin()) floor = std::prev(it)->first;
        const uint64_t start = syncPoint(x, floor);
        const std::string bytes = readBytes(start, x + 4);
        uint64_t p = start;
        uint64_t down = start;
        while (p < x) {
          down = p;
          p += static_cast<uint64_t>(gbCharLength(bytes, static_cast<std::size_t>(p - start)));
        }
        if (p == x) down = x;
        remember(std::min(p, fileSize), SevenBitState{});
        return {{down, {}}, {std::min(p, fileSize), {}}};
      }
      case Codec::Hz:
      case Codec::Iso2022:
        return scanStateful(x);
      case Codec::None:
        break;
    }
    return {{x, {}}, {x, {}}};
  }

  // The 7-bit boundaries around x, scanning from the line's start or from the nearest boundary
  // before x whose state is known; the states found are remembered.
  std::pair<Boundary, Boundary> scanStateful(uint64_t x) const {
    uint64_t floor = mark();
    SevenBitState state;
    if (auto it = stateCache.upper_bound(x); it != stateCache.begin()) {
      --it;
      floor = it->first;
      state = it->second;
    }
    const uint64_t start = syncPoint(x, floor);
    if (start != floor) state = SevenBitState{};
    const std::string bytes = readBytes(start, x + 8);
    uint64_t p = start;
    Boundary down{start, state.prefix(codec)};
    while (p < x && p - start < bytes.size()) {
      down = {p, state.prefix(codec)};
      p += sevenBitToken(codec, bytes, static_cast<std::size_t>(p - start), state);
    }
    Boundary up{std::min(p, fileSize), state.prefix(codec)};
    if (p == x) down = up;
    remember(up.pos, state);
    return {down, up};
  }

  void remember(uint64_t pos, const SevenBitState& state) const {
    if (stateCache.size() >= kStateCacheSize) stateCache.erase(stateCache.begin());
    stateCache[pos] = state;
  }

  Boundary alignDown(uint64_t x) const { return boundariesAround(x).first; }
  Boundary alignUp(uint64_t x) const { return boundariesAround(x).second; }

  // ---- Decoding.
  std::optional<std::u16string> decode(const std::string& prefix, std::string bytes) const {
    switch (codec) {
      case Codec::Utf8:
        return base::decodeToUtf16(bytes, base::TextEncoding::Utf8);
      case Codec::Utf16LE:
      case Codec::Utf16BE:
        if (bytes.size() % 2) bytes.pop_back();  // a lone last byte of a damaged file
        return base::decodeToUtf16(bytes, codec == Codec::Utf16LE ? base::TextEncoding::Utf16LE
                                                                  : base::TextEncoding::Utf16BE);
      case Codec::GbTrials:
        for (const base::TextEncoding e : base::gbTrialOrder()) {
          if (auto text = base::decodeToUtf16(bytes, e)) return text;
        }
        return std::nullopt;
      case Codec::Hz:
        return base::decodeToUtf16(prefix + bytes, base::TextEncoding::HzGb2312);
      case Codec::Iso2022:
        return base::decodeToUtf16(prefix + bytes, base::TextEncoding::Iso2022Cn);
      case Codec::None:
        break;
    }
    return std::nullopt;
  }

  std::u16string decodeOrFail(const Boundary& start, uint64_t end) const {
    auto text = decode(start.prefix, readBytes(start.pos, end));
    if (!text) {
      base::logError("txt " + std::filesystem::path(filePath).filename().string() + ": block at " +
                     std::to_string(start.pos) + " cannot be decoded");
      return failedBlockText();
    }
    return std::move(*text);
  }

  // ---- Blocks.
  std::optional<std::u16string> readForward() {
    const uint64_t last = lastPos();
    if (fd < 0 || last >= fileSize) {
      fileEof = true;
      return std::nullopt;
    }
    fileEof = false;
    const Boundary start = alignUp(last);
    if (start.pos >= fileSize) {
      fileEof = true;
      return std::nullopt;
    }
    uint64_t end = std::min(fileSize, start.pos + kBlockSize);
    if (end < fileSize) {
      const uint64_t down = alignDown(end).pos;
      end = down > start.pos ? down : alignUp(end).pos;
    }
    if (positions.empty()) {
      positions.push_back(start.pos);
    } else if (positions.back() != start.pos) {
      positions.back() = start.pos;
    }
    addPos(end);
    return decodeOrFail(start, end);
  }

  std::optional<std::u16string> readBackward() {
    fileBegin = false;
    const uint64_t first = firstPos();
    const uint64_t m = mark();
    if (fd < 0 || first <= m) {
      fileBegin = true;
      return std::nullopt;
    }
    Boundary start{m, {}};
    if (first - m > kBlockSize) {
      start = alignUp(first - kBlockSize);
      if (start.pos >= first) start = alignDown(first - kBlockSize);
    }
    insertPos(start.pos);
    return decodeOrFail(start, first);
  }
};

// ---------------------------------------------------------------------------------------------

namespace {
base::SharedSlot<JWTxtParser>& txtSlot() {
  static base::SharedSlot<JWTxtParser> slot;
  return slot;
}
}  // namespace

std::shared_ptr<JWTxtParser> JWTxtParser::txtParser() {
  return txtSlot().get([] { return std::make_shared<JWTxtParser>(); });
}

void JWTxtParser::destroy() { txtSlot().reset(); }

const std::u16string& JWTxtParser::failedBlockText() {
  static const std::u16string text = u"解析失败!";
  return text;
}

JWTxtParser::JWTxtParser() : impl_(std::make_unique<Impl>()) {}
JWTxtParser::~JWTxtParser() = default;

JWTxtParser::Detection JWTxtParser::checkFileEncodeType(std::string_view sample, bool wholeFile) {
  const auto byte = [&](std::size_t i) { return i < sample.size() ? static_cast<unsigned char>(sample[i]) : -1; };
  Detection d;
  // A byte-order mark decides.
  if (byte(0) == 0xFE && byte(1) == 0xFF) return {kEncodeUtf16BE, 2, std::nullopt};
  if (byte(0) == 0xFF && byte(1) == 0xFE) return {kEncodeUtf16LE, 2, std::nullopt};
  if (byte(0) == 0xEF && byte(1) == 0xBB && byte(2) == 0xBF) return {kEncodeUtf8Bom, 3, std::nullopt};

  // UTF-16 without a mark: NUL bytes at one parity only.
  std::size_t nulEven = 0, nulOdd = 0;
  const std::size_t utf16Sample = std::min<std::size_t>(sample.size(), kUtf16SampleSize);
  for (std::size_t i = 0; i < utf16Sample; ++i) {
    if (sample[i] == '\0') ++(i % 2 ? nulOdd : nulEven);
  }
  if (nulEven > 0 && nulOdd == 0) return {kEncodeUtf16BE, 0, std::nullopt};
  if (nulOdd > 0 && nulEven == 0) return {kEncodeUtf16LE, 0, std::nullopt};

  // The first non-ASCII byte decides between UTF-8 and the GB family.
  std::size_t firstHigh = 0;
  while (firstHigh < sample.size() && static_cast<unsigned char>(sample[firstHigh]) < 0x80) ++firstHigh;
  if (firstHigh == sample.size()) {
    // All ASCII: UTF-8, unless the text announces a 7-bit GB encoding by its escapes.
    if (sample.find("~{") != std::string_view::npos) {
      // HZ only when the text reads as HZ (whole lines) and holds GB characters.
      const auto lastLine = sample.rfind('\n');
      std::size_t end = wholeFile || lastLine == std::string_view::npos ? sample.size() : lastLine + 1;
      auto hz = base::decodeToUtf16(sample.substr(0, end), base::TextEncoding::HzGb2312);
      // A sample cut inside a line may end inside an escape or a character.
      for (int k = 0; !hz && !wholeFile && k < 2 && end > 0; ++k) {
        hz = base::decodeToUtf16(sample.substr(0, --end), base::TextEncoding::HzGb2312);
      }
      if (hz && std::any_of(hz->begin(), hz->end(), [](char16_t c) { return c >= 0x80; })) {
        return {kEncodeGB, 0, base::TextEncoding::HzGb2312};
      }
    }
    if (sample.find("\x1B$)A") != std::string_view::npos || sample.find("\x1B$)G") != std::string_view::npos ||
        sample.find("\x1B$*H") != std::string_view::npos) {
      return {kEncodeGB, 0, base::TextEncoding::Iso2022Cn};
    }
    return {kEncodeUtf8, 0, std::nullopt};
  }
  std::string_view rest = sample.substr(firstHigh);
  base::CodecError error;
  if (base::isValidUtf8(rest, &error)) return {kEncodeUtf8, 0, std::nullopt};
  if (!wholeFile && error.offset + 4 > rest.size()) {
    // A sequence cut by the end of the sample: valid when its bytes so far are.
    const auto lead = static_cast<unsigned char>(rest[error.offset]);
    const std::size_t need = static_cast<std::size_t>(utf8SequenceLength(lead));
    const std::size_t have = rest.size() - error.offset;
    bool prefixOk = need > 1 && have < need;
    for (std::size_t k = 1; prefixOk && k < have; ++k) {
      prefixOk = isUtf8Continuation(static_cast<unsigned char>(rest[error.offset + k]));
    }
    if (prefixOk && base::isValidUtf8(rest.substr(0, error.offset))) return {kEncodeUtf8, 0, std::nullopt};
  }
  d.encodeType = kEncodeGB;
  d.bomLength = 0;
  return d;
}

bool JWTxtParser::startParseFile(const std::string& path) {
  std::lock_guard<std::recursive_mutex> lock(mutex_);
  Impl& s = *impl_;
  s.positions.clear();
  s.stateCache.clear();
  s.closeFile();
  s.filePath = path;
  s.fileEof = false;
  s.fileBegin = false;
  s.fd = base::openRegularFile(path);  // never waits on a pipe named like a book
  struct stat st {};
  if (s.fd >= 0 && (::fstat(s.fd, &st) != 0 || !S_ISREG(st.st_mode))) s.closeFile();
  if (s.fd < 0) {
    base::logError("txt " + std::filesystem::path(path).filename().string() + ": cannot open for reading");
    s.fileSize = 0;
    s.codec = Codec::None;
    return false;
  }
  s.fileSize = static_cast<uint64_t>(st.st_size);
  const uint64_t sampleSize = std::min(s.fileSize, kDetectSampleSize);
  const std::string sample = s.readBytes(0, sampleSize);
  const Detection d = checkFileEncodeType(sample, sampleSize == s.fileSize);
  s.encodeType = d.encodeType;
  s.bomPos = d.bomLength;
  switch (d.encodeType) {
    case kEncodeUtf8Bom:
    case kEncodeUtf8:
      s.codec = Codec::Utf8;
      break;
    case kEncodeUtf16LE:
      s.codec = Codec::Utf16LE;
      break;
    case kEncodeUtf16BE:
      s.codec = Codec::Utf16BE;
      break;
    default:
      s.codec = !d.sevenBit                                     ? Codec::GbTrials
                : *d.sevenBit == base::TextEncoding::HzGb2312 ? Codec::Hz
                                                                : Codec::Iso2022;
      break;
  }
  s.positions.push_back(s.mark());
  return true;
}

std::optional<std::u16string> JWTxtParser::readNextSectionData() {
  std::lock_guard<std::recursive_mutex> lock(mutex_);
  return impl_->readForward();
}

std::optional<std::u16string> JWTxtParser::readPrevSectionData() {
  std::lock_guard<std::recursive_mutex> lock(mutex_);
  return impl_->readBackward();
}

std::optional<std::u16string> JWTxtParser::readRandomSectionData(float percent) {
  std::lock_guard<std::recursive_mutex> lock(mutex_);
  Impl& s = *impl_;
  s.positions.clear();
  s.fileBegin = false;
  if (!(percent > 0)) percent = 0;  // negative or NaN
  if (percent > 100) percent = 100;
  const float scaled = static_cast<float>(s.fileSize) * percent;
  int64_t pos = static_cast<int64_t>(static_cast<uint64_t>(scaled) / 100);
  if (static_cast<uint64_t>(pos) + kJumpTail >= s.fileSize) pos = static_cast<int64_t>(s.fileSize) - static_cast<int64_t>(kJumpTail);
  if (pos < static_cast<int64_t>(s.mark())) {
    pos = static_cast<int64_t>(s.mark());
    s.fileBegin = true;
  }
  s.addPos(static_cast<uint64_t>(pos));
  return s.readForward();
}

std::optional<std::u16string> JWTxtParser::readRandomSectionDataFromPos(uint64_t pos) {
  std::lock_guard<std::recursive_mutex> lock(mutex_);
  Impl& s = *impl_;
  s.positions.clear();
  s.fileBegin = pos < s.mark();
  if (s.fileBegin) pos = s.mark();
  s.addPos(pos);
  return s.readForward();
}

std::optional<std::u16string> JWTxtParser::readCustomFromPos(uint64_t from, uint64_t to) {
  std::lock_guard<std::recursive_mutex> lock(mutex_);
  Impl& s = *impl_;
  if (s.fd < 0 || from >= to || from >= s.fileSize) return std::nullopt;
  return s.decode(s.alignDown(from).prefix, s.readBytes(from, to));
}

float JWTxtParser::getPercent() {
  std::lock_guard<std::recursive_mutex> lock(mutex_);
  if (impl_->fileSize == 0) return 0;
  return static_cast<float>(impl_->firstPos()) * 100.0f / static_cast<float>(impl_->fileSize);
}

double JWTxtParser::getSubPercent() {
  std::lock_guard<std::recursive_mutex> lock(mutex_);
  if (impl_->fileSize == 0) return 0;
  return static_cast<float>(impl_->lastPos() - impl_->firstPos()) * 100.0f / static_cast<float>(impl_->fileSize);
}

uint64_t JWTxtParser::getVisibleFirstPos() {
  std::lock_guard<std::recursive_mutex> lock(mutex_);
  return impl_->firstPos();
}

int64_t JWTxtParser::fileSize() {
  std::lock_guard<std::recursive_mutex> lock(mutex_);
  return static_cast<int64_t>(impl_->fileSize);
}

uint64_t JWTxtParser::fileContentSize() {
  std::lock_guard<std::recursive_mutex> lock(mutex_);
  return impl_->fileSize - std::min<uint64_t>(impl_->fileSize, impl_->mark());
}

bool JWTxtParser::isFileEof() {
  std::lock_guard<std::recursive_mutex> lock(mutex_);
  return impl_->fileEof;
}

bool JWTxtParser::isFileBegin() {
  std::lock_guard<std::recursive_mutex> lock(mutex_);
  return impl_->fileBegin;
}

bool JWTxtParser::isAtBeginPos() {
  std::lock_guard<std::recursive_mutex> lock(mutex_);
  return impl_->firstPos() == impl_->mark();
}

int JWTxtParser::encodeType() {
  std::lock_guard<std::recursive_mutex> lock(mutex_);
  return impl_->encodeType;
}

int JWTxtParser::fileBomPos() {
  std::lock_guard<std::recursive_mutex> lock(mutex_);
  return impl_->bomPos;
}

std::vector<uint64_t> JWTxtParser::visiblePositions() {
  std::lock_guard<std::recursive_mutex> lock(mutex_);
  return {impl_->positions.begin(), impl_->positions.end()};
}

const char* const JWTxtParser::kChapterTitlePattern =
    "^(.{0,20}第[\\s]*([0-9○一二三四五六七八九十零壹贰叁肆伍陆柒捌玖拾百佰千仟０１２３４５６７８９Ｏ两]+)[\\s]*["
        "章节卷集回篇](.*))$";

bool JWTxtParser::isChapterTitleLine(std::u16string_view line, std::string* name) {
  if (line.size() < 4 || line.size() > 127) return false;
  if (line.find(u'第') == std::u16string_view::npos) return false;
  const icu::RegexPattern* pattern = chapterTitlePattern();
  if (!pattern) return false;
  // The matcher keeps a reference to its input: the string lives until the end of the call.
  const icu::UnicodeString text(false, reinterpret_cast<const UChar*>(line.data()), static_cast<int32_t>(line.size()));
  UErrorCode status = U_ZERO_ERROR;
  std::unique_ptr<icu::RegexMatcher> matcher(pattern->matcher(text, status));
  // A search, as "$" may stand before a final line terminator ("\r").
  if (U_FAILURE(status) || !matcher->find(0, status) || U_FAILURE(status)) return false;
  if (name) {
    icu::UnicodeString whole = matcher->group(status);
    if (U_FAILURE(status)) return false;
    if (whole.length() > 0 && whole.charAt(whole.length() - 1) == u'\r') whole.truncate(whole.length() - 1);
    std::string utf8;
    whole.toUTF8String(utf8);
    *name = ToolUtility::filterStringBlank(utf8);
  }
  return true;
}

std::optional<std::vector<std::shared_ptr<JWBookTitle>>> JWTxtParser::makeTxtContents() {
  std::lock_guard<std::recursive_mutex> lock(mutex_);
  Impl& s = *impl_;
  const auto savedPositions = s.positions;
  const bool savedEof = s.fileEof;
  const bool savedBegin = s.fileBegin;
  s.positions.clear();
  s.addPos(s.mark());

  std::vector<std::shared_ptr<JWBookTitle>> entries;
  const double size = static_cast<double>(s.fileSize);
  std::u16string remainder;
  uint64_t prevStart = 0;
  int64_t remainderOffset = 0;  // where the remainder began, in the text read from prevStart
  const auto& factory = JWReadParam::getInstance();
  // The block's start plus the line's share of the block's characters, taken as that share of
  // the block's bytes (the last block is usually shorter than a full one).
  const auto percentAt = [&](uint64_t start, int64_t i, std::size_t blockChars, uint64_t blockBytes) {
    const double share = blockChars ? static_cast<double>(i) / static_cast<double>(blockChars) : 0.0;
    return (static_cast<double>(start) + share * static_cast<double>(blockBytes)) * 100.0 / size;
  };
  const auto test = [&](std::u16string_view line, uint64_t pos, int64_t offset, double percent) {
    std::string name;
    if (isChapterTitleLine(line, &name)) {
      entries.push_back(factory.createBookTitleWithName(name, pos, static_cast<uint64_t>(offset),
                                                        std::clamp(percent, 0.0, 100.0)));
    }
  };

  while (auto block = s.readForward()) {
    const uint64_t start = s.prevLastPos();
    const uint64_t blockBytes = s.lastPos() - start;
    const std::size_t blockChars = block->size();
    const auto remLen = static_cast<int64_t>(remainder.size());
    std::u16string text = std::move(remainder);
    text += *block;
    std::size_t lineStart = 0;
    if (remLen > 0) {
      const std::size_t nl = text.find(u'\n');
      if (nl != std::u16string::npos) {
        test(std::u16string_view(text).substr(0, nl), prevStart, remainderOffset,
             percentAt(start, -remLen, blockChars, blockBytes));
        lineStart = nl + 1;
      }
    }
    if (remLen == 0 || lineStart > 0) {
      for (std::size_t nl = text.find(u'\n', lineStart); nl != std::u16string::npos; nl = text.find(u'\n', lineStart)) {
        const int64_t i = static_cast<int64_t>(lineStart) - remLen;
        test(std::u16string_view(text).substr(lineStart, nl - lineStart), start, i, percentAt(start, i, blockChars, blockBytes));
        lineStart = nl + 1;
      }
      remainderOffset = static_cast<int64_t>(lineStart) - remLen;
      prevStart = start;
    }
    // Without a line break the whole text is carried on, still starting where it started.
    remainder = text.substr(lineStart);
  }

  s.positions = savedPositions;
  s.fileEof = savedEof;
  s.fileBegin = savedBegin;
  if (entries.empty()) return std::nullopt;
  entries.insert(entries.begin(), factory.createBookTitleWithName("首页", 0, 0, 0));
  return entries;
}
