#include "ReadCore/Layout/TextLayout.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <mutex>

#include "ReadCore/Config/ReadConfigManager.h"
#include "ReadCore/Parsers/JWTxtParser.h"
#include "base/TextCodec.h"
#include "gfx/LineBreakRules.h"
#include "base/Dispatch.h"
#include "base/Log.h"
#include "gfx/FontRegistry.h"

namespace {

bool isAsciiLetter(char16_t c) { return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z'); }

// The marks the line breaker treats apart (see breakParagraph).
constexpr char16_t kOpenQuote = u'\u201C';            // “ never ends a line
constexpr char16_t kCloseQuote = u'\u201D';           // ” hangs past a line's end
constexpr char16_t kIdeographicFullStop = u'\u3002';  // 。 hangs after a closing quote

// The marks that may not begin a line: gfx::mayNotBeginLine (gfx/LineBreakRules.h).
using gfx::mayNotBeginLine;

bool isTrimmedLead(char16_t c) { return c == 0 || c == 0x0A || c == 0x20 || c == 0x3000 || (c >= 0x7F && c <= 0xA0); }
bool isTrimmedTail(char16_t c) { return c == 0 || c == 0x20 || c == 0x3000 || (c >= 0x7F && c <= 0xA0); }

bool sameText(std::u16string_view a, std::u16string_view b) {
  return a.size() == b.size() && std::memcmp(a.data(), b.data(), a.size() * sizeof(char16_t)) == 0;
}

// Runs `fn` on the main thread, inline when already there.
void onMain(const std::function<void()>& fn) {
  if (base::isMainThread()) {
    fn();
  } else {
    base::sync(base::Queue::Main, fn);
  }
}

gfx::Font fontNamed(const std::string& name, double size, bool bold) {
  if (!name.empty()) {
    if (auto f = gfx::Font::named(name, size)) return *f;
  }
  return bold ? gfx::Font::boldSystemFont(size) : gfx::Font::systemFont(size);
}

// The faces and sizes of the body and the titles, as the reader settings give them.
struct FontSettings {
  std::string face;
  std::string titleFace;
  int64_t size = 0;
  int64_t titleSize = 0;
};

FontSettings fontSettings() {
  ReadConfigManager& config = ReadConfigManager::sharManager();
  FontSettings s;
  s.size = config.getFontSize();
  s.titleSize = s.size + 3;
  s.face = config.getFontName();
  s.titleFace = config.getTitleFontName();
  return s;
}

// Every character of the width tables, "金" (the cell) last.
const std::u32string& tableCharacters() {
  static const std::u32string chars = [] {
    std::u32string out;
    for (int c = 0; c < LineFonts::kLatinCount; ++c) out += static_cast<char32_t>(c);
    for (int c = 0; c < LineFonts::kSpecialCount; ++c) out += static_cast<char32_t>(0x2010 + c);
    out += U'金';
    return out;
  }();
  return chars;
}

// The fonts made by the start on a worker: they keep their measured advances alive until a
// layout has made its own fonts of the same faces and sizes, which share them.
std::mutex gPreparedMutex;
std::vector<gfx::Font> gPreparedFonts;

}  // namespace

bool TextLayout::isTitleParagraph(std::u16string_view paragraph) {
  // Cheap test first: "第" must come within the first 21 characters.
  const std::size_t limit = std::min<std::size_t>(paragraph.size(), 42);
  if (std::u16string_view(paragraph.data(), limit).find(u'第') == std::u16string_view::npos) return false;
  return JWTxtParser::matchChapterTitle(paragraph, true).has_value();
}

TextLayout::TextLayout() {
  onMain([this] {
    font_ = gfx::Font::systemFont(20);
    titleFont_ = gfx::Font::boldSystemFont(23);
  });
}

TextLayout::TextLayout(int32_t width) : TextLayout() { applySettings(width); }

void TextLayout::startFontsInBackground() {
  const FontSettings s = fontSettings();
  gfx::FontRegistry::startInBackground([s] {
    std::vector<gfx::Font> fonts = {fontNamed(s.face, static_cast<double>(s.size), false),
                                    fontNamed(s.titleFace, static_cast<double>(s.titleSize), true)};
    for (const gfx::Font& font : fonts) (void)font.advances(tableCharacters());
    std::lock_guard<std::mutex> lock(gPreparedMutex);
    gPreparedFonts = std::move(fonts);
  });
}

void TextLayout::applySettings(int32_t width) {
  totalWidth_ = width;
  ReadConfigManager& config = ReadConfigManager::sharManager();
  marginHorizontal_ = config.getFrameInsetX();
  charDistance_ = std::max(0, config.getFontSpacing());
  const FontSettings s = fontSettings();
  fontSize_ = s.size;
  titleFontSize_ = s.titleSize;
  onMain([&] {
    font_ = fontNamed(s.face, static_cast<double>(fontSize_), false);
    titleFont_ = fontNamed(s.titleFace, static_cast<double>(titleFontSize_), true);
    buildTables();
  });
  // Our fonts hold the advances now (when a start on a worker measured them first).
  std::lock_guard<std::mutex> lock(gPreparedMutex);
  gPreparedFonts.clear();
}

void TextLayout::buildTables() {
  // Every character of the tables in one measuring pass per font.
  const std::u32string& chars = tableCharacters();
  auto fill = [&chars](const gfx::Font& font, Tables& t, double& cell) {
    const std::vector<double> widths = font.advances(chars);
    for (int c = 0; c < kLatinCount; ++c) t.latin[c] = static_cast<float>(widths[c]);
    for (int c = 0; c < kSpecialCount; ++c) t.special[c] = static_cast<float>(widths[kLatinCount + c]);
    cell = widths.back();
  };
  fill(font_, body_, chsCharWidth_);
  fill(titleFont_, title_, chsTitleCharWidth_);
}

void TextLayout::setFontSize(int64_t size) {
  if (size == fontSize_) return;
  fontSize_ = size;
  onMain([this] {
    font_ = font_.withSize(static_cast<double>(fontSize_));
    buildTables();
  });
}

void TextLayout::setTitleFontSize(int64_t size) {
  if (size == titleFontSize_) return;
  titleFontSize_ = size;
  onMain([this] {
    titleFont_ = titleFont_.withSize(static_cast<double>(titleFontSize_));
    buildTables();
  });
}

void TextLayout::setFont(const gfx::Font& font) {
  const auto size = static_cast<int64_t>(font.pointSize());
  const bool newFace = font.fontName() != font_.fontName();
  onMain([&] { font_ = font.withSize(font.pointSize()); });
  if (size != fontSize_) {
    setFontSize(size);
  } else if (newFace) {
    // Another face at the same size measures differently: the tables follow the face.
    onMain([this] {
      font_ = font_.withSize(static_cast<double>(fontSize_));
      buildTables();
    });
  }
}

void TextLayout::setTitleFont(const gfx::Font& font) {
  const auto size = static_cast<int64_t>(font.pointSize());
  const bool newFace = font.fontName() != titleFont_.fontName();
  onMain([&] { titleFont_ = font; });
  if (size != titleFontSize_) {
    setTitleFontSize(size);
  } else if (newFace) {
    onMain([this] {
      titleFont_ = titleFont_.withSize(static_cast<double>(titleFontSize_));
      buildTables();
    });
  }
}

void TextLayout::setCharDistance(int64_t distance) {
  if (distance >= 0) charDistance_ = distance;
}

void TextLayout::setMarginHorizontal(int64_t margin) {
  if (margin >= 0) marginHorizontal_ = margin;
}

// ---- Window text.

void TextLayout::setText(std::u16string text) {
  if (text.empty()) return;
  for (auto& c : cache_) c = SectionCache{};
  reuse_ = Reuse{};
  textSb_ = std::move(text);
  textStart_ = 0;
  sectionLength_[0] = textSb_.size();
  sectionLength_[1] = sectionLength_[2] = 0;
}

int64_t TextLayout::appendText(std::u16string_view text, int64_t pos) {
  if (text.empty()) return pos;
  reuse_ = Reuse{};
  if (sectionLength_[0] != 0 && sectionLength_[1] != 0 && sectionLength_[2] != 0) {
    noteReuse(0, 2, text);
    // The first section leaves before the new one comes.
    textStart_ += sectionLength_[0];
    const std::size_t held = textSb_.size() - textStart_;
    if (textStart_ > 2 * held) {
      textSb_.erase(0, textStart_);
      textStart_ = 0;
    }
  }
  if (textStart_ > 0 && textSb_.size() + text.size() > textSb_.capacity()) {
    // The storage would grow and copy the text that left with it: the held text moves down
    // first, within the storage it has.
    textSb_.erase(0, textStart_);
    textStart_ = 0;
  }
  textSb_.append(text);
  if (sectionLength_[0] == 0) {
    sectionLength_[0] = textSb_.size() - textStart_;
    cache_[0] = SectionCache{};
  } else if (sectionLength_[1] == 0) {
    sectionLength_[1] = text.size();
    cache_[1] = SectionCache{};
  } else {
    if (sectionLength_[2] != 0) {
      pos -= static_cast<int64_t>(sectionLength_[0]);
      sectionLength_[0] = sectionLength_[1];
      sectionLength_[1] = sectionLength_[2];
      cache_[0] = std::move(cache_[1]);
      cache_[1] = std::move(cache_[2]);
    }
    sectionLength_[2] = text.size();
    cache_[2] = SectionCache{};
  }
  return pos;
}

int64_t TextLayout::insertText(std::u16string_view text, int64_t pos) {
  if (text.empty()) return pos;
  reuse_ = Reuse{};
  if (sectionLength_[0] == 0) {
    insertAtFront(text);
    sectionLength_[0] = textSb_.size() - textStart_;
    for (auto& c : cache_) c = SectionCache{};
    return pos;
  }
  if (sectionLength_[1] == 0) {
    insertAtFront(text);
    sectionLength_[1] = sectionLength_[0];
    sectionLength_[0] = text.size();
    cache_[1] = std::move(cache_[0]);
    cache_[0] = SectionCache{};
    return pos + static_cast<int64_t>(text.size());
  }
  if (sectionLength_[2] != 0) {
    noteReuse(2, 0, text);
    textSb_.erase(textSb_.size() - sectionLength_[2]);
  }
  insertAtFront(text);
  sectionLength_[2] = sectionLength_[1];
  sectionLength_[1] = sectionLength_[0];
  sectionLength_[0] = text.size();
  cache_[2] = std::move(cache_[1]);
  cache_[1] = std::move(cache_[0]);
  cache_[0] = SectionCache{};
  return pos + static_cast<int64_t>(text.size());
}

const std::u16string& TextLayout::textSb() const {
  if (textStart_ != 0) {
    textSb_.erase(0, textStart_);
    textStart_ = 0;
  }
  return textSb_;
}

void TextLayout::insertAtFront(std::u16string_view text) {
  if (text.size() <= textStart_) {
    textStart_ -= text.size();
    std::copy(text.begin(), text.end(), textSb_.begin() + static_cast<std::ptrdiff_t>(textStart_));
    return;
  }
  // Not enough room: the text and the held text go to the end of new storage, with room
  // before them for another section of this size.
  const std::u16string_view held = windowText();
  const std::size_t room = text.size();
  std::u16string storage;
  storage.reserve(room + text.size() + held.size());
  storage.append(room, u'\0');
  storage.append(text);
  storage.append(held);
  textSb_ = std::move(storage);
  textStart_ = room;
}

void TextLayout::noteReuse(int leaving, int target, std::u16string_view text) {
  if (!cache_[leaving].valid) return;
  std::size_t from = 0;
  for (int k = 0; k < leaving; ++k) from += sectionLength_[k];
  if (!sameText(windowText().substr(from, sectionLength_[leaving]), text)) return;
  reuse_ = Reuse{true, target, cache_[leaving]};
}

int64_t TextLayout::getSwapSectionNum() const {
  if (sectionLength_[2] != 0) return 3;
  if (sectionLength_[1] != 0) return 2;
  if (sectionLength_[0] != 0) return 1;
  return 0;
}

// ---- Layout.

void TextLayout::requestLayout() {
  const int inset = ReadConfigManager::sharManager().getFrameInsetX();
  if (inset == -1) {
    const auto cell = static_cast<int64_t>(chsCharWidth_ + static_cast<double>(charDistance_));
    marginHorizontal_ = cell > 0 ? ((totalWidth_ + charDistance_) % cell) / 2 : 0;
  } else if (inset >= 0) {
    marginHorizontal_ = inset;
  }
  // The last pass's lines go to the spare list, and the new ones into the spare's storage:
  // neither list is allocated anew on each pass.
  std::vector<LineInfoPtr>& previous = spareLines_;
  previous.swap(lines_);
  lines_.clear();
  sectionLineNum_[0] = sectionLineNum_[1] = sectionLineNum_[2] = 0;

  const int64_t n = getSwapSectionNum();
  const LayoutKey key = layoutKey();
  if (!(key == cacheKey_)) {
    for (auto& c : cache_) c = SectionCache{};
    reuse_ = Reuse{};
    cacheKey_ = key;
    auto fonts = std::make_shared<LineFonts>();
    fonts->font = font_;
    fonts->titleFont = titleFont_;
    fonts->body = body_;
    fonts->title = title_;
    fonts->cell = chsCharWidth_;
    fonts->titleCell = chsTitleCharWidth_;
    fonts->charDistance = charDistance_;
    laidOutFonts_ = std::move(fonts);
  }
  const std::u16string_view all = windowText();
  std::u16string_view texts[3];
  int64_t starts[3];
  texts[0] = all.substr(0, sectionLength_[0]);
  texts[1] = all.substr(std::min<std::size_t>(all.size(), sectionLength_[0]), sectionLength_[1]);
  texts[2] = all.substr(std::min<std::size_t>(all.size(), sectionLength_[0] + sectionLength_[1]));
  starts[0] = 0;
  starts[1] = static_cast<int64_t>(sectionLength_[0]);
  starts[2] = static_cast<int64_t>(sectionLength_[0] + sectionLength_[1]);
  // Only sections new to the window are broken; the others keep their lines. A new section
  // whose text equals that of another section of the window (chapters that are parts of one
  // file) takes copies of that section's lines.
  std::vector<LineInfoPtr> fresh[3];
  int copyOf[3] = {-1, -1, -1};
  bool reused[3] = {false, false, false};
  if (reuse_.valid && reuse_.target < n && !cache_[reuse_.target].valid) {
    // The section that left the window had the text of the one that came in (chapters that
    // are parts of one file): its lines move over instead of being copied and dropped.
    const int k = reuse_.target;
    const auto from = previous.begin() + static_cast<std::ptrdiff_t>(reuse_.lines.first);
    const auto to = from + static_cast<std::ptrdiff_t>(reuse_.lines.count);
    const int64_t delta = starts[k] - reuse_.lines.start;
    for (auto it = from; it != to; ++it) (*it)->startPos += delta;
    fresh[k].assign(std::make_move_iterator(from), std::make_move_iterator(to));
    reused[k] = true;
  }
  reuse_ = Reuse{};
  int pending = 0;
  for (int k = 0; k < n; ++k) {
    if (cache_[k].valid || reused[k]) continue;
    for (int j = 0; j < n && copyOf[k] < 0; ++j) {
      if (j == k || !sameText(texts[j], texts[k])) continue;
      if (cache_[j].valid || (j < k && copyOf[j] < 0 && !reused[j])) copyOf[k] = j;
    }
    if (copyOf[k] < 0) ++pending;
  }
  auto breakNew = [&](int k) { layoutSection(texts[k], starts[k], fresh[k]); };
  if (pending == 1) {
    // One section (the usual page turn into a new section): no hand-over to a worker.
    for (int k = 0; k < n; ++k) {
      if (!cache_[k].valid && !reused[k] && copyOf[k] < 0) breakNew(k);
    }
  } else if (pending > 1) {
    base::DispatchGroup group;
    for (int k = 0; k < n; ++k) {
      if (cache_[k].valid || reused[k] || copyOf[k] >= 0) continue;
      group.async(base::Queue::High, [&breakNew, k] { breakNew(k); });
    }
    group.wait();
  }
  for (int k = 0; k < n; ++k) {
    const int j = copyOf[k];
    if (j < 0) continue;
    const bool kept = cache_[j].valid;
    const auto from = kept ? previous.begin() + static_cast<std::ptrdiff_t>(cache_[j].first) : fresh[j].begin();
    const auto to = kept ? from + static_cast<std::ptrdiff_t>(cache_[j].count) : fresh[j].end();
    const int64_t delta = starts[k] - (kept ? cache_[j].start : starts[j]);
    std::vector<LineInfo> copies;
    copies.reserve(static_cast<std::size_t>(to - from));
    for (auto it = from; it != to; ++it) copies.emplace_back(**it).startPos += delta;
    shareBlock(std::move(copies), fresh[k]);
  }

  for (int k = 0; k < n; ++k) {
    auto& cache = cache_[k];
    const int64_t sectionStart = starts[k];
    const std::size_t first = lines_.size();
    if (cache.valid) {
      // Lines kept from the last pass: moved over, and shifted when the section moved.
      const auto from = previous.begin() + static_cast<std::ptrdiff_t>(cache.first);
      const auto to = from + static_cast<std::ptrdiff_t>(cache.count);
      if (cache.start != sectionStart) {
        const int64_t delta = sectionStart - cache.start;
        for (auto it = from; it != to; ++it) (*it)->startPos += delta;
      }
      lines_.insert(lines_.end(), std::make_move_iterator(from), std::make_move_iterator(to));
    } else {
      lines_.insert(lines_.end(), std::make_move_iterator(fresh[k].begin()), std::make_move_iterator(fresh[k].end()));
    }
    cache.valid = true;
    cache.start = sectionStart;
    cache.first = first;
    cache.count = lines_.size() - first;
    std::size_t count = cache.count;
    if (static_cast<int>(count) <= kFillerLineLimit) {
      // The filler stands at the end of its own section, so its position stays inside it.
      const int64_t at = count == 0 ? sectionStart : lines_.back()->startPos + lines_.back()->charCount;
      lines_.push_back(std::make_shared<LineInfo>(u"  ", at, 0));
      ++count;
    }
    sectionLineNum_[k] = count;
  }
  for (int k = static_cast<int>(n); k < 3; ++k) cache_[k] = SectionCache{};
  previous.clear();  // the lines of sections that left the window
}

TextLayout::LayoutKey TextLayout::layoutKey() const {
  LayoutKey k;
  k.totalWidth = totalWidth_;
  k.margin = marginHorizontal_;
  k.charDistance = charDistance_;
  k.kind = fileFormatType_;
  k.cell = chsCharWidth_;
  k.titleCell = chsTitleCharWidth_;
  k.face = font_.fontName() + "/" + std::to_string(font_.pointSize());
  k.titleFace = titleFont_.fontName() + "/" + std::to_string(titleFont_.pointSize());
  return k;
}

void TextLayout::layoutSection(std::u16string_view text, int64_t origin, std::vector<LineInfoPtr>& out) const {
  std::vector<LineInfo> lines;
  // Room for every line at once (lines of full cells, plus a short last line per paragraph), so
  // that the lines are not moved while the vector grows.
  const double cell = chsCharWidth_ + static_cast<double>(charDistance_);
  const double width = static_cast<double>(totalWidth_ - 2 * marginHorizontal_ + charDistance_);
  const auto perLine = static_cast<std::size_t>(std::max(1.0, cell > 0 ? width / cell : 1.0));
  lines.reserve(text.size() / perLine + static_cast<std::size_t>(std::count(text.begin(), text.end(), u'\n')) + 1);
  std::size_t i = 0;
  const std::size_t n = text.size();
  while (i < n && text[i] <= 0x20) ++i;
  while (i < n) {
    const std::size_t nl = text.find(u'\n', i);
    const std::size_t end = nl == std::u16string_view::npos ? n : nl;
    std::size_t stop = end;
    if (nl != std::u16string_view::npos && stop > i && text[stop - 1] == u'\r') --stop;
    // Trim the paragraph; the start positions count the trimmed characters.
    std::size_t a = i;
    std::size_t b = stop;
    while (a < b && isTrimmedLead(text[a])) ++a;
    while (b > a && isTrimmedTail(text[b - 1])) --b;
    if (a < b) {
      const std::u16string_view paragraph = text.substr(a, b - a);
      breakParagraph(paragraph, origin + static_cast<int64_t>(a), isTitle(paragraph, lines.empty()), lines);
    }
    if (nl == std::u16string_view::npos) break;
    i = nl + 1;
    while (i < n && text[i] < 0x21) ++i;
  }
  shareBlock(std::move(lines), out);
}

bool TextLayout::isTitle(std::u16string_view paragraph, bool firstOfSection) const {
  switch (fileFormatType_) {
    case JWBookKind::Text:
      return isTitleParagraph(paragraph);
    case JWBookKind::Epub:
    case JWBookKind::Online:
      return firstOfSection;
    case JWBookKind::Umd:
      break;
  }
  return false;
}

void TextLayout::shareBlock(std::vector<LineInfo> lines, std::vector<LineInfoPtr>& out) {
  // One allocation holds every line of the section; each pointer keeps the block alive.
  const auto block = std::make_shared<std::vector<LineInfo>>(std::move(lines));
  out.reserve(out.size() + block->size());
  for (LineInfo& line : *block) out.emplace_back(block, &line);
}

double TextLayout::getCharWidth(char16_t c, LineType lineType) const {
  return lineType == LineTypeTitle ? LineFonts::advance(title_, chsTitleCharWidth_, charDistance_, c)
                                   : LineFonts::advance(body_, chsCharWidth_, charDistance_, c);
}

void TextLayout::breakParagraph(std::u16string_view text, int64_t base, bool title, std::vector<LineInfo>& out) const {
  const LineType type = title ? LineTypeTitle : LineTypeBody;
  const auto spacing = static_cast<double>(charDistance_);
  const double fullWidth = static_cast<double>(totalWidth_ - 2 * marginHorizontal_) + spacing;
  // A body paragraph's first line leaves room for its two-cell indent.
  double available = title ? fullWidth : fullWidth - 2 * mainTextBeginSpace();
  const std::size_t n = text.size();

  // The line being filled.
  std::size_t lineStart = 0;  // its first unit
  double lineWidth = 0;       // its width so far
  int64_t lineChars = 0;      // its characters so far
  std::size_t lastChar = 0;   // the unit index of its last character (valid when lineChars > 0)

  auto advanceAt = [&](std::size_t idx, std::size_t* len) -> double {
    const char16_t c = text[idx];
    *len = base::isHighSurrogate(c) && idx + 1 < n && base::isLowSurrogate(text[idx + 1]) ? 2 : 1;
    return static_cast<double>(static_cast<float>(getCharWidth(c, type)));
  };
  // Ends the line before unit `end`; `width` and `chars` are what it holds.
  auto closeLine = [&](std::size_t end, double width, int64_t chars) {
    LineInfo& line = out.emplace_back(std::u16string(text.substr(lineStart, end - lineStart)),
                                      base + static_cast<int64_t>(lineStart), static_cast<int64_t>(end - lineStart));
    line.lineType = title ? LineTypeTitle : (lineStart == 0 ? LineTypeParagraph : LineTypeBody);
    line.adjustOffset = chars > 0 ? (available - width) / static_cast<double>(chars) : 0;
    lineStart = end;
    lineWidth = 0;
    lineChars = 0;
    available = fullWidth;
  };
  // The line ends before its last character, which moves down to open the next line.
  auto moveLastCharDown = [&] {
    const std::size_t moved = lastChar;
    std::size_t len = 0;
    const double movedWidth = advanceAt(moved, &len);
    closeLine(moved, lineWidth - movedWidth, lineChars - 1);
    lineWidth = movedWidth;
    lineChars = 1;
    lastChar = moved;
  };

  // Characters join the line while they fit; a line always takes its first character. An ASCII
  // word moves down whole, unless it is longer than a line: then it is cut at the letter that
  // does not fit. At the first other character c that does not fit, the line ends as follows:
  //   - the line's last character is an opening quote: the quote moves down with c (a line
  //     never ends with one), unless it is the line's only character, when c hangs;
  //   - c is an opening quote: the line ends before it;
  //   - c is a closing quote: it hangs past the end (the line is compressed to hold it);
  //   - c may not begin a line (ASCII or CJK punctuation, full-width forms): a full stop after a
  //     closing quote hangs, as does c after a line's only character; otherwise the line's last
  //     character moves down with c;
  //   - anything else begins the next line.
  std::size_t i = 0;
  while (i < n) {
    const char16_t c = text[i];
    if (isAsciiLetter(c)) {
      std::size_t wordEnd = i;
      double wordWidth = 0;
      while (wordEnd < n && isAsciiLetter(text[wordEnd])) {
        wordWidth += static_cast<double>(body_.latin[text[wordEnd]]) + spacing;
        ++wordEnd;
      }
      if (wordWidth > available) {
        const double a = static_cast<double>(body_.latin[c]) + spacing;
        if (lineWidth + a <= available || lineChars == 0) {
          lineWidth += a;
          ++lineChars;
          lastChar = i;
          ++i;
        } else {
          closeLine(i, lineWidth, lineChars);
        }
      } else if (lineWidth + wordWidth <= available) {
        lineWidth += wordWidth;
        lineChars += static_cast<int64_t>(wordEnd - i);
        lastChar = wordEnd - 1;
        i = wordEnd;
      } else {
        closeLine(i, lineWidth, lineChars);
      }
      continue;
    }
    std::size_t len = 1;
    const double a = advanceAt(i, &len);
    if (lineWidth + a <= available || lineChars == 0) {
      lineWidth += a;
      ++lineChars;
      lastChar = i;
      i += len;
      continue;
    }
    const char16_t before = text[lastChar];
    const bool onlyChar = lastChar == lineStart;
    auto hang = [&] {
      closeLine(i + len, lineWidth + a, lineChars + 1);
      i += len;
    };
    if (before == kOpenQuote) {
      if (onlyChar) {
        hang();
      } else {
        moveLastCharDown();
      }
    } else if (c == kOpenQuote) {
      closeLine(i, lineWidth, lineChars);
    } else if (c == kCloseQuote) {
      hang();
    } else if (mayNotBeginLine(c)) {
      if ((c == kIdeographicFullStop && before == kCloseQuote) || onlyChar) {
        hang();
      } else {
        moveLastCharDown();
      }
    } else {
      closeLine(i, lineWidth, lineChars);
    }
  }
  if (lineStart < n) {
    LineInfo& line = out.emplace_back(std::u16string(text.substr(lineStart)), base + static_cast<int64_t>(lineStart),
                                      static_cast<int64_t>(n - lineStart));
    line.lineType = title ? LineTypeTitle : (lineStart == 0 ? LineTypeParagraph : LineTypeBody);
  }
}

// ---- Queries.

int64_t TextLayout::lineIndexTypeAtIndex(int64_t index) const {
  if (index < static_cast<int64_t>(sectionLineNum_[0])) return 1;
  if (index < static_cast<int64_t>(sectionLineNum_[0] + sectionLineNum_[1])) return 2;
  return 3;
}

int64_t TextLayout::startPosAtSelfSection(int64_t index) const {
  if (lines_.empty()) return 0;
  if (index < 0) index = 0;
  if (index >= static_cast<int64_t>(lines_.size())) index = static_cast<int64_t>(lines_.size()) - 1;
  const int64_t t = lineIndexTypeAtIndex(index);
  int64_t before = 0;
  if (t >= 2) before += static_cast<int64_t>(sectionLength_[0]);
  if (t >= 3) before += static_cast<int64_t>(sectionLength_[1]);
  return lines_[static_cast<std::size_t>(index)]->startPos - before;
}

bool TextLayout::isLineIndexInNewChapter(int64_t index) const {
  if (index == 0 || sectionLineNum_[0] == 0) return false;
  if (index == static_cast<int64_t>(sectionLineNum_[0])) return true;
  return sectionLength_[1] != 0 && index == static_cast<int64_t>(sectionLineNum_[0] + sectionLineNum_[1]);
}

double TextLayout::getStringWidth(std::u16string_view text) const { return getStringWidth(text, 0); }

double TextLayout::getStringWidth(std::u16string_view text, double extraDistance) const {
  double w = 0;
  for (char16_t c : text) {
    if (base::isLowSurrogate(c)) continue;
    w += getCharWidth(c, LineTypeBody) + extraDistance;
  }
  return w;
}

void TextLayout::appendBlockLines() {
  if (pageLineCount_ <= 0) return;
  const int64_t start = lines_.empty() ? 0 : lines_.back()->startPos;
  while (static_cast<int64_t>(lines_.size()) % pageLineCount_ != 0) {
    lines_.push_back(std::make_shared<LineInfo>(u"  ", start, 0));
  }
}

std::vector<double> TextLayout::buildTextPositions(const LineInfo& line, double y) const {
  (void)y;
  std::vector<double> xs;
  double x = static_cast<double>(marginHorizontal_);
  for (char16_t c : line.lineText) {
    if (base::isLowSurrogate(c)) continue;
    xs.push_back(x);
    x += getCharWidth(c, line.lineType) + line.adjustOffset;
  }
  return xs;
}

void TextLayout::recycle() {
  for (auto& c : cache_) c = SectionCache{};
  reuse_ = Reuse{};
  lines_.clear();
  lines_.shrink_to_fit();
  spareLines_.shrink_to_fit();
}
