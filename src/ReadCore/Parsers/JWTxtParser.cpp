#include "ReadCore/Parsers/JWTxtParser.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <functional>
#include <iterator>
#include <map>

#include "ReadCore/Library/JWBookTitle.h"
#include "ReadCore/Library/JWReadParam.h"
#include "Utilites/ToolUtility.h"
#include "base/Dispatch.h"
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
// How far apart a long 7-bit scan leaves the states it passes.
constexpr uint64_t kStateCheckpointBytes = 64 * 1024;
// Detection takes a sample for UTF-8 when at most one of this many of its sequences is invalid.
constexpr std::size_t kUtf8StrayShare = 16;
// A block with at most this many bad sequences reads with U+FFFD in their place.
constexpr std::size_t kMaxStraySequences = 16;
// The contents scan reads the file through small buffers used again and again: on this kind of
// machine a page touched for the first time (of a mapping, or of fresh memory) costs more than
// copying it, so a buffer that stays in the cache beats mapping the whole file.
constexpr uint64_t kReadAheadSize = 256 * 1024;
constexpr uint64_t kReadAheadBack = 16 * 1024;
// The contents scan cuts its blocks into about this many runs, of at most so many blocks.
// (A run's bytes are read into a buffer each thread keeps: a smaller run touches fewer fresh pages.)
constexpr std::size_t kScanRuns = 128;
constexpr std::size_t kScanRunBlocks = 32;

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

// The share of the UTF-16 units of `bytes` (read little- or big-endian) that are usual in a
// Chinese text: ASCII text characters and line ends, general and CJK punctuation, CJK
// ideographs, full-width forms.
double utf16TextShare(std::string_view bytes, bool littleEndian) {
  std::size_t units = 0, text = 0;
  for (std::size_t i = 0; i + 1 < bytes.size(); i += 2) {
    const auto b0 = static_cast<unsigned char>(bytes[i]);
    const auto b1 = static_cast<unsigned char>(bytes[i + 1]);
    const char16_t c = littleEndian ? static_cast<char16_t>(b0 | (b1 << 8)) : static_cast<char16_t>((b0 << 8) | b1);
    ++units;
    if ((c >= 0x20 && c < 0x7F) || c == u'\t' || c == u'\n' || c == u'\r' || (c >= 0x2000 && c <= 0x206F) ||
        (c >= 0x3000 && c <= 0x303F) || (c >= 0x3400 && c <= 0x9FFF) || (c >= 0xFF00 && c <= 0xFFEF)) {
      ++text;
    }
  }
  return units ? static_cast<double>(text) / static_cast<double>(units) : 0.0;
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

// ---- The contents scan's lines.
//
// The scan reads the file as the forward reads do, block by block, and tests every line the
// blocks' texts hold, "\n" ended (the last line of the file, without one, is not tested). A line
// is placed by the block in which it starts and its character index in that block's text (a
// line that starts right after a block's last "\n" starts in the next block that has text); its
// percent is the start of the block that ends it plus the line's share of that block's characters
// taken as that share of its bytes (negative for a line begun in earlier blocks).
//
// The blocks are cut into runs scanned apart. The first line of a run may continue a line of the
// run before, so a run keeps it aside as it stands; joining the runs in order settles it. A line
// longer than the longest title is only counted, so a long line costs no more than a short one.

constexpr std::size_t kLongestTitle = 127;
constexpr std::size_t kShortestTitle = 4;

// One block of the scan: its start, its length in bytes and in characters.
struct ScanBlock {
  uint64_t start = 0;
  uint64_t bytes = 0;
  std::size_t chars = 0;
};

struct FoundTitle {
  std::string name;
  uint64_t pos = 0;
  int64_t offset = 0;
  double percent = 0;
};

// A line not ended yet: where it starts, its length so far, and its first units (all of them
// as long as it can still be a title).
struct OpenLine {
  uint64_t pos = 0;
  int64_t offset = 0;
  uint64_t length = 0;
  std::u16string head;

  // Units the head can still take.
  std::size_t room() const { return head.size() < kLongestTitle ? kLongestTitle - head.size() : 0; }
  // Appends `units` units, of which `first` holds at least the first room() ones.
  void append(std::size_t units, std::u16string_view first) {
    length += units;
    if (head.size() < kLongestTitle) head.append(first.substr(0, kLongestTitle - head.size()));
  }
  void append(const OpenLine& more) {
    length += more.length;
    if (head.size() < kLongestTitle) head.append(std::u16string_view(more.head).substr(0, kLongestTitle - head.size()));
  }
};

double percentIn(const ScanBlock& block, int64_t index, double fileSize) {
  const double share = block.chars ? static_cast<double>(index) / static_cast<double>(block.chars) : 0.0;
  return (static_cast<double>(block.start) + share * static_cast<double>(block.bytes)) * 100.0 / fileSize;
}

// Tests a whole line (its units all in `text`, or in the line's head when it is short enough).
void testLine(std::u16string_view text, uint64_t length, uint64_t pos, int64_t offset, double percent,
              std::vector<FoundTitle>& out) {
  if (length < kShortestTitle || length > kLongestTitle) return;  // never a title
  std::string name;
  if (JWTxtParser::isChapterTitleLine(text, &name))
    out.push_back({std::move(name), pos, offset, std::clamp(percent, 0.0, 100.0)});
}

// A block's text decoded whole, as the scan reads it.
class WholeText {
 public:
  explicit WholeText(std::u16string_view text) : text_(text) {}
  std::size_t size() const { return text_.size(); }
  // The index of the first "\n" at or after `from`; npos when there is none.
  std::size_t newlineFrom(std::size_t from) const { return text_.find(u'\n', from); }
  // Units [from, to), at most `most` of them; `from` is 0 or just after a "\n". Good until the
  // next call.
  std::u16string_view part(std::size_t from, std::size_t to, std::size_t most) const {
    return text_.substr(from, std::min(to - from, most));
  }
  // Whether the whole line of units [from, to) can hold a title (here: it is to be tested).
  bool mayBeTitle(std::size_t, std::size_t) const { return true; }

 private:
  std::u16string_view text_;
};

// A block of GB 18030 text made of ASCII and one-unit pairs alone (nearly every Chinese book),
// read from its bytes: one pass finds its length in units and its line ends and notes the lines
// with a "第" (no title is without one); only the parts the scan keeps are decoded. Its text is
// the text strict decoding makes of the block, which reads through the same table.
class GbPairText {
 public:
  // Reads the block; false when it holds anything else (it is then decoded whole).
  bool read(std::string_view bytes, const char16_t* pairs) {
    bytes_ = bytes;
    pairs_ = pairs;
    newlines_.clear();
    const auto* const begin = reinterpret_cast<const unsigned char*>(bytes.data());
    const auto* const end = begin + bytes.size();
    std::size_t units = 0;
    bool di = false;
    for (const unsigned char* p = begin; p < end;) {
      const unsigned lead = *p;
      if (lead < 0x80) {
        if (lead == '\n') {
          newlines_.push_back({units, static_cast<std::size_t>(p - begin), di});
          di = false;
        }
        ++units;
        ++p;
        continue;
      }
      const char16_t unit = pairAt(p, end);
      if (unit == 0) return false;
      di |= unit == u'第';
      ++units;
      p += 2;
    }
    units_ = units;
    return true;
  }

  std::size_t size() const { return units_; }
  std::size_t newlineFrom(std::size_t from) const {
    const auto it = lineEndFrom(from);
    return it == newlines_.end() ? std::u16string_view::npos : it->unit;
  }
  std::u16string_view part(std::size_t from, std::size_t to, std::size_t most) const {
    const std::size_t count = std::min(to - from, most);
    scratch_.clear();
    if (count == 0) return {};
    // `from` starts the block or follows a "\n", whose byte is known.
    const std::size_t at = from == 0 ? 0 : lineEndFrom(from - 1)->byte + 1;
    const auto* p = reinterpret_cast<const unsigned char*>(bytes_.data()) + at;
    const auto* const end = reinterpret_cast<const unsigned char*>(bytes_.data()) + bytes_.size();
    while (scratch_.size() < count) {
      if (*p < 0x80) {
        scratch_.push_back(static_cast<char16_t>(*p++));
      } else {
        scratch_.push_back(pairAt(p, end));
        p += 2;
      }
    }
    return scratch_;
  }
  bool mayBeTitle(std::size_t, std::size_t to) const { return lineEndFrom(to)->di; }

 private:
  struct LineEnd {
    std::size_t unit;  // of the "\n"
    std::size_t byte;
    bool di;  // the line it ends holds a "第"
  };

  // The unit of the pair at `p` (a lead byte), 0 when it is none.
  char16_t pairAt(const unsigned char* p, const unsigned char* end) const {
    return end - p < 2 ? 0 : base::gb18030PairUnit(pairs_, p[0], p[1]);
  }
  std::vector<LineEnd>::const_iterator lineEndFrom(std::size_t from) const {
    return std::lower_bound(newlines_.begin(), newlines_.end(), from,
                            [](const LineEnd& e, std::size_t unit) { return e.unit < unit; });
  }

  std::string_view bytes_;
  const char16_t* pairs_ = nullptr;
  std::size_t units_ = 0;
  std::vector<LineEnd> newlines_;
  mutable std::u16string scratch_;
};

// The scan of one run of consecutive blocks.
class RunScan {
 public:
  explicit RunScan(double fileSize) : fileSize_(fileSize) {}

  template <typename Text>
  void feed(const ScanBlock& block, const Text& text) {
    const std::size_t size = text.size();
    constexpr std::size_t npos = std::u16string_view::npos;
    std::size_t from = 0;
    if (!firstEnded) {
      // The run's first line, as if nothing came before the run.
      if (open.length == 0 && size > 0) open = OpenLine{block.start, 0, 0, {}};
      const std::size_t nl = text.newlineFrom(0);
      if (nl == npos) {
        open.append(size, text.part(0, size, open.room()));
        return;
      }
      firstBefore = open.length;
      open.append(nl, text.part(0, nl, open.room()));
      first = std::move(open);
      firstEnd = block;
      firstEnded = true;
      from = nl + 1;
    } else if (open.length > 0) {
      const std::size_t nl = text.newlineFrom(0);
      if (nl == npos) {
        open.append(size, text.part(0, size, open.room()));
        return;
      }
      const uint64_t before = open.length;
      open.append(nl, text.part(0, nl, open.room()));
      testLine(open.head, open.length, open.pos, open.offset,
               percentIn(block, -static_cast<int64_t>(before), fileSize_), found);
      from = nl + 1;
    }
    for (std::size_t nl = text.newlineFrom(from); nl != npos; nl = text.newlineFrom(from)) {
      const std::size_t length = nl - from;
      if (length >= kShortestTitle && length <= kLongestTitle && text.mayBeTitle(from, nl)) {
        const auto i = static_cast<int64_t>(from);
        testLine(text.part(from, nl, kLongestTitle), length, block.start, i, percentIn(block, i, fileSize_), found);
      }
      from = nl + 1;
    }
    open = OpenLine{block.start, static_cast<int64_t>(from), 0, {}};
    open.append(size - from, text.part(from, size, kLongestTitle));
  }

  // Whether a "\n" ended the run's first line; until then `open` is the run so far.
  bool firstEnded = false;
  OpenLine first;                 // the first line, placed as if nothing came before the run
  uint64_t firstBefore = 0;       // its units before the block that ends it
  ScanBlock firstEnd;             // the block that ends it
  std::vector<FoundTitle> found;  // the titles after the first line
  OpenLine open;                  // the line open at the run's end

 private:
  double fileSize_;
};

// Joins the runs' results in order into the titles of the whole file.
template <typename Runs>
std::vector<FoundTitle> joinRuns(Runs& runs, double fileSize) {
  std::vector<FoundTitle> titles;
  std::size_t most = 0;
  for (const auto& each : runs) most += each.scan.found.size() + 1;
  titles.reserve(most);
  OpenLine carried;  // the line open before the current run
  for (auto& each : runs) {
    RunScan& run = each.scan;
    if (!run.firstEnded) {
      if (carried.length == 0) {
        carried = std::move(run.open);
      } else {
        carried.append(run.open);
      }
      continue;
    }
    if (carried.length == 0) {
      testLine(run.first.head, run.first.length, run.first.pos, run.first.offset,
               percentIn(run.firstEnd, -static_cast<int64_t>(run.firstBefore), fileSize), titles);
    } else {
      const uint64_t before = carried.length + run.firstBefore;
      carried.append(run.first);
      testLine(carried.head, carried.length, carried.pos, carried.offset,
               percentIn(run.firstEnd, -static_cast<int64_t>(before), fileSize), titles);
    }
    std::move(run.found.begin(), run.found.end(), std::back_inserter(titles));
    carried = std::move(run.open);
  }
  return titles;
}

// Jobs handed from the thread that finds them to the cores. The calling thread posts jobs,
// closes the board, helps with what is left and waits until every job is done; helpers of the
// global queue take jobs as they come. A helper that starts late finds the board closed and
// empty, and touches nothing of the caller's.
struct JobBoard {
  std::mutex mutex;
  std::condition_variable changed;
  std::deque<std::function<void()>> ready;
  std::size_t open = 0;  // posted and not finished
  bool closed = false;

  void post(std::function<void()> job) {
    {
      std::lock_guard<std::mutex> lock(mutex);
      ready.push_back(std::move(job));
      ++open;
    }
    changed.notify_one();
  }
  void close() {
    {
      std::lock_guard<std::mutex> lock(mutex);
      closed = true;
    }
    changed.notify_all();
  }
  // Takes jobs until the board is closed and empty.
  void help() {
    std::unique_lock<std::mutex> lock(mutex);
    for (;;) {
      changed.wait(lock, [&] { return !ready.empty() || closed; });
      if (ready.empty()) return;
      std::function<void()> job = std::move(ready.front());
      ready.pop_front();
      lock.unlock();
      job();
      job = nullptr;
      lock.lock();
      if (--open == 0) changed.notify_all();
    }
  }
  void waitAllDone() {
    std::unique_lock<std::mutex> lock(mutex);
    changed.wait(lock, [&] { return open == 0; });
  }
};

// A board with a helper per core beside the caller, but no more than the `jobs` expected beside
// the caller's own (a small book is scanned by the caller alone, without waking the queue).
std::shared_ptr<JobBoard> openJobBoard(uint64_t jobs) {
  auto board = std::make_shared<JobBoard>();
  const uint64_t cores = base::usableProcessors() - 1;
  const auto helpers = static_cast<unsigned>(std::min(cores, jobs > 0 ? jobs - 1 : 0));
  for (unsigned i = 0; i < helpers; ++i) base::async(base::Queue::Default, [board] { board->help(); });
  return board;
}

}  // namespace

namespace {

// What the pattern's "." leaves out: ICU's line terminators.
bool isLineTerminator(char32_t c) { return (c >= 0x0A && c <= 0x0D) || c == 0x85 || c == 0x2028 || c == 0x2029; }

// The pattern's "\s": the White_Space property.
bool isPatternSpace(char32_t c) {
  return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 ||
         (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F || c == 0x3000;
}

// The numerals of a chapter number.
bool isChapterNumeral(char32_t c) {
  if ((c >= u'0' && c <= u'9') || (c >= u'０' && c <= u'９')) return true;
  static constexpr std::u16string_view kNumerals = u"○一二三四五六七八九十零壹贰叁肆伍陆柒捌玖拾百佰千仟Ｏ两";
  return c <= 0xFFFF && kNumerals.find(static_cast<char16_t>(c)) != std::u16string_view::npos;
}

bool isChapterUnit(char32_t c) {
  return c == u'章' || c == u'节' || c == u'卷' || c == u'集' || c == u'回' || c == u'篇';
}

// The code point at `i` (a lone surrogate stands for itself), moving `i` past it.
char32_t nextCodePoint(std::u16string_view s, std::size_t& i) {
  const char32_t c = s[i++];
  if (c >= 0xD800 && c <= 0xDBFF && i < s.size() && s[i] >= 0xDC00 && s[i] <= 0xDFFF) {
    return 0x10000 + ((c - 0xD800) << 10) + (s[i++] - 0xDC00);
  }
  return c;
}

}  // namespace

// The pattern, "^(.{0,20}第[\s]*([numerals]+)[\s]*[章节卷集回篇](.*))$", read by hand: the
// numerals, the spaces and the units are disjoint sets, so after a "第" there is one way to
// go on; only the "第" the title starts at is to be chosen, among the first 21 characters.
std::optional<std::size_t> JWTxtParser::matchChapterTitle(std::u16string_view text, bool whole) {
  // "$" stands at the end, or before one final line terminator (a final "\r\n" as one).
  std::size_t end = text.size();
  if (!whole && end > 0 && isLineTerminator(text[end - 1])) {
    end -= (end >= 2 && text[end - 2] == u'\r' && text[end - 1] == u'\n') ? 2 : 1;
  }
  const std::u16string_view body = text.substr(0, end);
  // "(.*)" runs to the end: no line terminator may stand after the unit.
  std::size_t lastTerminator = std::u16string_view::npos;
  for (std::size_t i = body.size(); i-- > 0;) {
    if (isLineTerminator(body[i])) {
      lastTerminator = i;
      break;
    }
  }
  const auto titleFrom = [&](std::size_t i) {
    while (i < body.size() && isPatternSpace(body[i])) ++i;
    const std::size_t numerals = i;
    while (i < body.size()) {
      std::size_t next = i;
      if (!isChapterNumeral(nextCodePoint(body, next))) break;
      i = next;
    }
    if (i == numerals) return false;
    while (i < body.size() && isPatternSpace(body[i])) ++i;
    if (i >= body.size() || !isChapterUnit(body[i])) return false;
    return lastTerminator == std::u16string_view::npos || lastTerminator < i;
  };
  std::size_t i = 0;
  for (int before = 0; before <= 20 && i < body.size(); ++before) {
    const char32_t c = nextCodePoint(body, i);
    if (c == u'第' && titleFrom(i)) return end;
    if (isLineTerminator(c)) break;
  }
  return std::nullopt;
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
  // The read-ahead buffer of the contents scan (used by the scanning thread alone).
  bool readAheadOn = false;
  mutable std::string readAhead;
  mutable uint64_t readAheadStart = 0;

  ~Impl() { closeFile(); }

  void closeFile() {
    if (fd >= 0) ::close(fd);
    fd = -1;
  }

  uint64_t mark() const { return bomPos > 0 ? static_cast<uint64_t>(bomPos) : 0; }

  // Bytes [from, to) of the file, cut to its size. Safe from any thread.
  std::string readBytesDirect(uint64_t from, uint64_t to) const {
    std::string out;
    readInto(out, from, to);
    return out;
  }

  // The same into `out`, reusing its storage.
  void readInto(std::string& out, uint64_t from, uint64_t to) const {
    to = std::min(to, fileSize);
    if (fd < 0 || from >= to) {
      out.clear();
      return;
    }
    out.resize(to - from);
    std::size_t done = 0;
    while (done < out.size()) {
      const ssize_t n = ::pread(fd, out.data() + done, out.size() - done, static_cast<off_t>(from + done));
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) break;
      done += static_cast<std::size_t>(n);
    }
    out.resize(done);
  }

  // Bytes [from, to) of the file. While the contents scan walks the block boundaries through
  // the file, the many small reads of the alignment are served from one buffer.
  std::string readBytes(uint64_t from, uint64_t to) const {
    if (const auto view = bufferedView(from, to)) return std::string(*view);
    return readBytesDirect(from, to);
  }

  // The same as a view: of the read-ahead buffer while the scan runs (good until the next
  // read), else of `storage`.
  std::string_view viewBytes(uint64_t from, uint64_t to, std::string& storage) const {
    if (const auto view = bufferedView(from, to)) return *view;
    storage = readBytesDirect(from, to);
    return storage;
  }

  // Bytes [from, to), cut to the file's size, in the read-ahead buffer (filled anew when they
  // are not all there); nullopt when there is no buffer or the file reads short.
  std::optional<std::string_view> bufferedView(uint64_t from, uint64_t to) const {
    if (!readAheadOn) return std::nullopt;
    to = std::min(to, fileSize);
    if (from >= to) return std::string_view();
    if (from < readAheadStart || to > readAheadStart + readAhead.size()) {
      const uint64_t back = std::min<uint64_t>(from, kReadAheadBack);
      readAheadStart = from - back;
      readInto(readAhead, readAheadStart, std::max(to, from + kReadAheadSize));
      if (to > readAheadStart + readAhead.size()) return std::nullopt;  // a short read
    }
    return std::string_view(readAhead).substr(static_cast<std::size_t>(from - readAheadStart),
                                              static_cast<std::size_t>(to - from));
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
      std::string storage;
      const std::string_view bytes = viewBytes(start, x, storage);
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
        std::string storage;
        const std::string_view bytes = viewBytes(from, x + 4, storage);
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
        std::string storage;
        const std::string_view bytes = viewBytes(start, x + 4, storage);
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
    // A long scan (text without line breaks) leaves states on its way, so that the next
    // boundary before x starts near it instead of megabytes back.
    uint64_t checkpoint = start;
    while (p < x && p - start < bytes.size()) {
      down = {p, state.prefix(codec)};
      p += sevenBitToken(codec, bytes, static_cast<std::size_t>(p - start), state);
      if (p - checkpoint >= kStateCheckpointBytes && p < x) {
        remember(p, state);
        checkpoint = p;
      }
    }
    Boundary up{std::min(p, fileSize), state.prefix(codec)};
    if (p == x) down = up;
    remember(up.pos, state);
    return {down, up};
  }

  void remember(uint64_t pos, const SevenBitState& state) const {
    if (stateCache.size() >= kStateCacheSize && !stateCache.count(pos)) {
      // The state farthest from this one goes: reading moves on from here, either way.
      const uint64_t first = stateCache.begin()->first, last = std::prev(stateCache.end())->first;
      const uint64_t below = pos > first ? pos - first : 0, above = last > pos ? last - pos : 0;
      stateCache.erase(below >= above ? stateCache.begin() : std::prev(stateCache.end()));
    }
    stateCache[pos] = state;
  }

  Boundary alignDown(uint64_t x) const { return boundariesAround(x).first; }
  Boundary alignUp(uint64_t x) const { return boundariesAround(x).second; }

  // ---- Decoding.
  std::optional<std::u16string> decodeStrict(const std::string& prefix, std::string_view bytes) const {
    switch (codec) {
      case Codec::Utf8:
        return base::decodeToUtf16(bytes, base::TextEncoding::Utf8);
      case Codec::Utf16LE:
      case Codec::Utf16BE:
        return base::decodeToUtf16(bytes, lenientEncoding());
      case Codec::GbTrials:
        for (const base::TextEncoding e : base::gbTrialOrder()) {
          if (auto text = base::decodeToUtf16(bytes, e)) return text;
        }
        return std::nullopt;
      case Codec::Hz:
      case Codec::Iso2022:
        return base::decodeToUtf16(prefix + std::string(bytes), lenientEncoding());
      case Codec::None:
        break;
    }
    return std::nullopt;
  }

  // The encoding that reads a block with a few bad sequences.
  base::TextEncoding lenientEncoding() const {
    switch (codec) {
      case Codec::Utf16LE:
        return base::TextEncoding::Utf16LE;
      case Codec::Utf16BE:
        return base::TextEncoding::Utf16BE;
      case Codec::GbTrials:
        return base::TextEncoding::Gb18030;
      case Codec::Hz:
        return base::TextEncoding::HzGb2312;
      case Codec::Iso2022:
        return base::TextEncoding::Iso2022Cn;
      default:
        return base::TextEncoding::Utf8;
    }
  }

  // The bytes of a character that the end of `bytes` cuts off (0 when it cuts none).
  std::size_t cutTailLength(const std::string& prefix, std::string_view bytes) const {
    switch (codec) {
      case Codec::Utf8:
        return base::utf8CutTailLength(bytes);
      case Codec::Utf16LE:
      case Codec::Utf16BE: {
        if (bytes.size() < 2) return 0;
        const auto hi = static_cast<unsigned char>(bytes[bytes.size() - (codec == Codec::Utf16LE ? 1 : 2)]);
        return hi >= 0xD8 && hi <= 0xDB ? 2 : 0;  // a high surrogate without its pair
      }
      case Codec::GbTrials: {
        // From just after the last byte that stands alone (or the start, a boundary), char by char.
        std::size_t i = 0;
        for (std::size_t k = bytes.size(); k > 0; --k) {
          if (static_cast<unsigned char>(bytes[k - 1]) < 0x30) {
            i = k;
            break;
          }
        }
        while (i < bytes.size()) {
          const auto len = static_cast<std::size_t>(gbCharLength(bytes, i));
          if (i + len > bytes.size()) return bytes.size() - i;
          i += len;
        }
        return 0;
      }
      case Codec::Hz:
      case Codec::Iso2022: {
        const std::string all = prefix + std::string(bytes);
        SevenBitState state;
        for (std::size_t i = 0; i < all.size();) {
          const std::size_t len = sevenBitToken(codec, all, i, state);
          if (i + len > all.size()) return std::min(all.size() - i, bytes.size());
          i += len;
        }
        return 0;
      }
      case Codec::None:
        break;
    }
    return 0;
  }

  // Some bytes of the file as text: `atEnd` when they end the file, where a character cut off
  // is dropped. A block with at most a few bad sequences reads with U+FFFD in their place;
  // nullopt for bytes that do not decode.
  std::optional<std::u16string> decode(const std::string& prefix, std::string_view bytes, bool atEnd) const {
    if (codec == Codec::None) return std::nullopt;
    if ((codec == Codec::Utf16LE || codec == Codec::Utf16BE) && bytes.size() % 2) {
      bytes.remove_suffix(1);  // a lone last byte of a damaged file
    }
    if (auto text = decodeStrict(prefix, bytes)) return text;
    if (atEnd) {
      if (const std::size_t cut = cutTailLength(prefix, bytes)) {
        bytes.remove_suffix(cut);
        if (auto text = decodeStrict(prefix, bytes)) return text;
      }
    }
    std::size_t replaced = 0;
    const std::string sevenBitPrefix = codec == Codec::Hz || codec == Codec::Iso2022 ? prefix : std::string();
    auto text = base::decodeToUtf16Lenient(sevenBitPrefix + std::string(bytes), lenientEncoding(), &replaced);
    if (replaced <= kMaxStraySequences) return text;
    return std::nullopt;
  }

  std::u16string decodeOrFail(const Boundary& start, std::string_view bytes, bool atEnd) const {
    auto text = decode(start.prefix, bytes, atEnd);
    if (!text) {
      base::logError("txt " + std::filesystem::path(filePath).filename().string() + ": block at " +
                     std::to_string(start.pos) + " cannot be decoded");
      return failedBlockText();
    }
    return std::move(*text);
  }

  std::u16string decodeOrFail(const Boundary& start, uint64_t end) const {
    return decodeOrFail(start, readBytes(start.pos, end), end >= fileSize);
  }

  // ---- Blocks.
  // The end of the forward block that starts at the boundary `start`: kBlockSize bytes on, moved
  // back to a boundary (on to the next one when the block holds none).
  uint64_t forwardEnd(uint64_t start) const {
    uint64_t end = std::min(fileSize, start + kBlockSize);
    if (end < fileSize) {
      const uint64_t down = alignDown(end).pos;
      end = down > start ? down : alignUp(end).pos;
    }
    return end;
  }

  // The start of the backward block that ends at the boundary `end` (after the mark): kBlockSize
  // bytes back, moved on to a boundary; the whole stretch from the mark when it is shorter.
  Boundary backwardStart(uint64_t end) const {
    const uint64_t m = mark();
    Boundary start{m, {}};
    if (end - m > kBlockSize) {
      start = alignUp(end - kBlockSize);
      if (start.pos >= end) start = alignDown(end - kBlockSize);
    }
    return start;
  }

  // The first boundary (with the decoder's prefix) of the block that follows the window; nullopt
  // at the end of the file (noted in fileEof).
  std::optional<Boundary> forwardStart() {
    const uint64_t last = lastPos();
    fileEof = fd < 0 || last >= fileSize;
    if (fileEof) return std::nullopt;
    const Boundary start = alignUp(last);
    fileEof = start.pos >= fileSize;
    if (fileEof) return std::nullopt;
    return start;
  }

  // Puts a block read forward from `start` to `end` in the position list, after the window's.
  void placeForward(uint64_t start, uint64_t end) {
    if (positions.empty()) {
      positions.push_back(start);
    } else {
      positions.back() = start;
    }
    addPos(end);
  }

  // Whether a block lies before the window (not at the mark, the text's start); else notes that in
  // fileBegin.
  bool anythingBefore() {
    fileBegin = fd < 0 || firstPos() <= mark();
    return !fileBegin;
  }

  // The block that follows the window: its first boundary (with the decoder's prefix) and its
  // end. Moves the position list; nullopt at the end of the file.
  std::optional<std::pair<Boundary, uint64_t>> advanceForward() {
    const auto start = forwardStart();
    if (!start) return std::nullopt;
    const uint64_t end = forwardEnd(start->pos);
    placeForward(start->pos, end);
    return std::make_pair(*start, end);
  }

  std::optional<std::u16string> readForward() {
    auto block = advanceForward();
    if (!block) return std::nullopt;
    return decodeOrFail(block->first, block->second);
  }

  // ---- The contents scan.

  // The titles of the whole file. The blocks are those forward reads from the mark find, walked
  // here one after another (alignment is cheap); each run of consecutive blocks is handed to
  // the cores as soon as it is known, to be decoded and tested there (the costly part).
  std::vector<FoundTitle> scanTitles() {
    positions.clear();
    addPos(mark());
    const double size = static_cast<double>(fileSize);
    const uint64_t estimate = (fileSize - std::min(fileSize, mark())) / kBlockSize + 1;
    const std::size_t perRun =
        std::clamp<std::size_t>(static_cast<std::size_t>(estimate / kScanRuns), 1, kScanRunBlocks);
    struct Run {
      std::vector<std::pair<Boundary, uint64_t>> blocks;
      RunScan scan;
    };
    std::deque<Run> runs;  // elements stay in place while more are added
    // Blocks of GB text are read from their bytes while strict decoding would read them
    // through the pairs' table (the first encoding tried is GB 18030).
    const char16_t* pairs = codec == Codec::GbTrials && base::gbTrialOrder().front() == base::TextEncoding::Gb18030
                                ? base::gb18030PairUnits()
                                : nullptr;
    const auto scanRun = [this, pairs](Run& run) {
      const uint64_t from = run.blocks.front().first.pos;
      // Each thread reads its runs into one buffer of its own, kept for the next run.
      thread_local std::string read;
      readInto(read, from, run.blocks.back().second);
      const std::string_view bytes = read;
      for (const auto& [start, end] : run.blocks) {
        const std::size_t at = std::min<std::size_t>(bytes.size(), static_cast<std::size_t>(start.pos - from));
        const std::size_t to = std::min<std::size_t>(bytes.size(), static_cast<std::size_t>(end - from));
        const std::string_view blockBytes = bytes.substr(at, to - at);
        thread_local GbPairText gbText;
        if (pairs && gbText.read(blockBytes, pairs)) {
          run.scan.feed(ScanBlock{start.pos, end - start.pos, gbText.size()}, gbText);
          continue;
        }
        const std::u16string text = decodeOrFail(start, blockBytes, end >= fileSize);
        run.scan.feed(ScanBlock{start.pos, end - start.pos, text.size()}, WholeText(text));
      }
    };
    const auto board = openJobBoard((estimate + perRun - 1) / perRun);
    std::vector<std::pair<Boundary, uint64_t>> blocks;
    const auto postRun = [&] {
      runs.push_back(Run{std::move(blocks), RunScan(size)});
      blocks = {};
      Run* run = &runs.back();
      board->post([run, &scanRun] { scanRun(*run); });
    };
    readAheadOn = true;
    while (auto block = advanceForward()) {
      blocks.push_back(std::move(*block));
      if (blocks.size() == perRun) postRun();
    }
    if (!blocks.empty()) postRun();
    readAheadOn = false;
    readAhead = std::string();
    board->close();
    board->help();
    board->waitAllDone();
    return joinRuns(runs, size);
  }

  std::optional<std::u16string> readBackward() {
    if (!anythingBefore()) return std::nullopt;
    const uint64_t first = firstPos();
    const Boundary start = backwardStart(first);
    insertPos(start.pos);
    return decodeOrFail(start, first);
  }

  // ---- Growing past blocks that show nothing (see JWBlockBookParser::growForward).

  // Whether a growth that showed `nothing` up to `atEdge` (the file's end or the text's start) joins.
  static bool joins(JWBlockBookParser::Join join, bool nothing, bool atEdge) {
    if (nothing && atEdge) return true;
    return join == JWBlockBookParser::Join::Always || (join == JWBlockBookParser::Join::UnlessBlank && !nothing);
  }

  std::optional<JWBlockBookParser::Growth> growForward(JWBlockBookParser::Join join,
                                                       const JWBlockBookParser::ShowsNothing& showsNothing,
                                                       uint64_t limit) {
    const auto begun = forwardStart();
    if (!begun) return std::nullopt;
    const Boundary start = *begun;
    JWBlockBookParser::Growth growth;
    Boundary from = start;
    uint64_t end = start.pos;
    bool nothing = true;  // every block read shows nothing
    for (;;) {
      end = forwardEnd(from.pos);
      std::u16string text = decodeOrFail(from, end);
      nothing = showsNothing && showsNothing(text);
      if (growth.text.empty()) {
        growth.text = std::move(text);
      } else {
        growth.text += text;
      }
      if (!nothing || end >= fileSize || end - start.pos >= limit) break;
      from = alignUp(end);
    }
    growth.joined = positions.size() >= 2 && joins(join, nothing, end >= fileSize);
    if (growth.joined) {
      positions.back() = end;
    } else {
      placeForward(start.pos, end);
    }
    return growth;
  }

  std::optional<JWBlockBookParser::Growth> growBackward(JWBlockBookParser::Join join,
                                                        const JWBlockBookParser::ShowsNothing& showsNothing,
                                                        uint64_t limit) {
    if (!anythingBefore()) return std::nullopt;
    const uint64_t first = firstPos();
    const uint64_t m = mark();
    std::vector<std::u16string> pieces;  // last first
    std::size_t length = 0;
    Boundary start{first, {}};
    bool nothing = true;
    for (;;) {
      const uint64_t end = start.pos;
      start = backwardStart(end);
      pieces.push_back(decodeOrFail(start, end));
      length += pieces.back().size();
      nothing = showsNothing && showsNothing(pieces.back());
      if (!nothing || start.pos <= m || first - start.pos >= limit) break;
    }
    JWBlockBookParser::Growth growth;
    if (pieces.size() == 1) {
      growth.text = std::move(pieces.front());
    } else {
      growth.text.reserve(length);
      for (auto it = pieces.rbegin(); it != pieces.rend(); ++it) growth.text += *it;
    }
    growth.joined = positions.size() >= 2 && joins(join, nothing, start.pos <= m);
    if (growth.joined) {
      positions.front() = start.pos;
    } else {
      insertPos(start.pos);
    }
    return growth;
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

  // UTF-16 without a mark: NUL bytes, none of them a whole NUL unit (NUL padding is no text),
  // and one byte order that reads as text; Chinese text has NULs at both parities (U+4E00 "一"
  // and its kin have a NUL low byte). Else, as ever, NULs at one parity only (the high bytes
  // of ASCII text).
  std::size_t nulEven = 0, nulOdd = 0, nulUnits = 0;
  const std::size_t utf16Sample = std::min<std::size_t>(sample.size(), kUtf16SampleSize) & ~std::size_t{1};
  for (std::size_t i = 0; i < utf16Sample; i += 2) {
    if (sample[i] == '\0') ++nulEven;
    if (sample[i + 1] == '\0') ++nulOdd;
    if (sample[i] == '\0' && sample[i + 1] == '\0') ++nulUnits;
  }
  if ((nulEven > 0 || nulOdd > 0) && nulUnits == 0) {
    const double le = utf16TextShare(sample.substr(0, utf16Sample), true);
    const double be = utf16TextShare(sample.substr(0, utf16Sample), false);
    if (le >= 0.9 && le > be) return {kEncodeUtf16LE, 0, std::nullopt};
    if (be >= 0.9 && be > le) return {kEncodeUtf16BE, 0, std::nullopt};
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
  // UTF-8 when its sequences are valid but for a few stray bytes: GB text read as UTF-8 is
  // mostly invalid. A character cut by the end of the sample (or of the file, where reading
  // drops it) counts for nothing.
  const base::Utf8Tally tally = base::tallyUtf8(sample.substr(firstHigh));
  if (tally.invalid == 0 || tally.invalid * kUtf8StrayShare <= tally.multiByte) return {kEncodeUtf8, 0, std::nullopt};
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
      s.codec = !d.sevenBit                                   ? Codec::GbTrials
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

std::optional<JWBlockBookParser::Growth> JWTxtParser::growForward(Join join, const ShowsNothing& showsNothing,
                                                                  uint64_t limit) {
  std::lock_guard<std::recursive_mutex> lock(mutex_);
  return impl_->growForward(join, showsNothing, limit);
}

std::optional<JWBlockBookParser::Growth> JWTxtParser::growBackward(Join join, const ShowsNothing& showsNothing,
                                                                   uint64_t limit) {
  std::lock_guard<std::recursive_mutex> lock(mutex_);
  return impl_->growBackward(join, showsNothing, limit);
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
  if (static_cast<uint64_t>(pos) + kJumpTail >= s.fileSize)
    pos = static_cast<int64_t>(s.fileSize) - static_cast<int64_t>(kJumpTail);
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
  // A saved position of a file that has since become shorter: its end, never past it.
  pos = std::min<uint64_t>(pos, s.fileSize);
  s.addPos(pos);
  return s.readForward();
}

std::optional<std::u16string> JWTxtParser::readCustomFromPos(uint64_t from, uint64_t to) {
  std::lock_guard<std::recursive_mutex> lock(mutex_);
  Impl& s = *impl_;
  if (s.fd < 0 || from >= to || from >= s.fileSize) return std::nullopt;
  return s.decode(s.alignDown(from).prefix, s.readBytes(from, to), to >= s.fileSize);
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

void JWTxtParser::restoreVisiblePositions(const std::vector<uint64_t>& positions) {
  std::lock_guard<std::recursive_mutex> lock(mutex_);
  impl_->positions.assign(positions.begin(), positions.end());
}

const char* const JWTxtParser::kChapterTitlePattern =
    "^(.{0,20}第[\\s]*([0-9○一二三四五六七八九十零壹贰叁肆伍陆柒捌玖拾百佰千仟０１２３４５６７８９Ｏ两]+)[\\s]*["
    "章节卷集回篇](.*))$";

bool JWTxtParser::isChapterTitleLine(std::u16string_view line, std::string* name) {
  if (line.size() < 4 || line.size() > 127) return false;
  if (line.find(u'第') == std::u16string_view::npos) return false;
  const std::optional<std::size_t> length = matchChapterTitle(line, false);
  if (!length) return false;
  if (name) *name = ToolUtility::filterStringBlank(base::utf16ToUtf8(line.substr(0, *length)));
  return true;
}

std::optional<std::vector<std::shared_ptr<JWBookTitle>>> JWTxtParser::makeTxtContents() {
  std::lock_guard<std::recursive_mutex> lock(mutex_);
  Impl& s = *impl_;
  const auto savedPositions = s.positions;
  const bool savedEof = s.fileEof;
  const bool savedBegin = s.fileBegin;
  const std::vector<FoundTitle> titles = s.scanTitles();
  s.positions = savedPositions;
  s.fileEof = savedEof;
  s.fileBegin = savedBegin;
  if (titles.empty()) return std::nullopt;

  const auto& factory = JWReadParam::getInstance();
  std::vector<std::shared_ptr<JWBookTitle>> entries;
  entries.reserve(titles.size() + 1);
  entries.push_back(factory.createBookTitleWithName("首页", 0, 0, 0));
  for (const FoundTitle& t : titles) {
    entries.push_back(factory.createBookTitleWithName(t.name, t.pos, static_cast<uint64_t>(t.offset), t.percent));
  }
  return entries;
}
