#include "ReadCore/Layout/TextLayout.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <memory>
#include <mutex>
#include <utility>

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
  if (a.size() != b.size()) return false;
  return a.data() == b.data() || std::memcmp(a.data(), b.data(), a.size() * sizeof(char16_t)) == 0;
}

// The characters of a filler line.
constexpr std::u16string_view kFillerText = u"  ";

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

bool TextLayout::showsNothing(std::u16string_view text) {
  return std::all_of(text.begin(), text.end(),
                     [](char16_t c) { return c <= 0x20 || c == 0x3000 || (c >= 0x7F && c <= 0xA0); });
}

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

void TextLayout::useBodyFaceWithoutLayout(const std::string& name) {
  // Only the set the pages draw with changes: the layout's own font keeps the face its tables
  // measured, so the next setFont with the settings' face sees a new face and measures it.
  onMain([&] {
    if (!laidOutFonts_) return;
    auto fonts = std::make_shared<LineFonts>(*laidOutFonts_);
    fonts->font = fontNamed(name, laidOutFonts_->font.pointSize(), false);
    laidOutFonts_ = std::move(fonts);
  });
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

void TextLayout::setSection(int k, Text text, std::vector<std::size_t> cuts) {
  texts_[k] = std::move(text);
  cuts_[k] = std::move(cuts);
  sectionLength_[k] = texts_[k] ? texts_[k]->size() : 0;
  joinedValid_ = false;
}

void TextLayout::setText(std::u16string text) {
  if (text.empty()) return;
  for (auto& c : cache_) retire(std::exchange(c, SectionCache{}).block);
  reuse_ = Reuse{};
  setSection(0, std::make_shared<const std::u16string>(std::move(text)));
  setSection(1, nullptr);
  setSection(2, nullptr);
}

int64_t TextLayout::appendText(std::u16string_view text, int64_t pos) {
  if (text.empty()) return pos;
  return appendText(std::make_shared<const std::u16string>(text), pos);
}

int64_t TextLayout::appendText(Text text, int64_t pos) {
  if (!text || text->empty()) return pos;
  reuse_ = Reuse{};
  if (sectionLength_[0] == 0) {
    setSection(0, std::move(text));
    retire(std::exchange(cache_[0], SectionCache{}).block);
  } else if (sectionLength_[1] == 0) {
    setSection(1, std::move(text));
    retire(std::exchange(cache_[1], SectionCache{}).block);
  } else {
    if (sectionLength_[2] != 0) {
      // The first section leaves before the new one comes.
      noteReuse(0, 2, *text);
      pos -= static_cast<int64_t>(sectionLength_[0]);
      retire(std::exchange(cache_[0], SectionCache{}).block);
      setSection(0, std::move(texts_[1]), std::move(cuts_[1]));
      setSection(1, std::move(texts_[2]), std::move(cuts_[2]));
      cache_[0] = std::move(cache_[1]);
      cache_[1] = std::move(cache_[2]);
    }
    setSection(2, std::move(text));
    retire(std::exchange(cache_[2], SectionCache{}).block);
  }
  return pos;
}

int64_t TextLayout::insertText(std::u16string_view text, int64_t pos) {
  if (text.empty()) return pos;
  return insertText(std::make_shared<const std::u16string>(text), pos);
}

int64_t TextLayout::insertText(Text text, int64_t pos) {
  if (!text || text->empty()) return pos;
  reuse_ = Reuse{};
  const auto size = static_cast<int64_t>(text->size());
  if (sectionLength_[0] == 0) {
    setSection(0, std::move(text));
    for (auto& c : cache_) retire(std::exchange(c, SectionCache{}).block);
    return pos;
  }
  if (sectionLength_[1] == 0) {
    setSection(1, std::move(texts_[0]), std::move(cuts_[0]));
    setSection(0, std::move(text));
    cache_[1] = std::move(cache_[0]);
    cache_[0] = SectionCache{};
    return pos + size;
  }
  if (sectionLength_[2] != 0) {
    noteReuse(2, 0, *text);
    retire(std::exchange(cache_[2], SectionCache{}).block);
  }
  setSection(2, std::move(texts_[1]), std::move(cuts_[1]));
  setSection(1, std::move(texts_[0]), std::move(cuts_[0]));
  setSection(0, std::move(text));
  cache_[2] = std::move(cache_[1]);
  cache_[1] = std::move(cache_[0]);
  cache_[0] = SectionCache{};
  return pos + size;
}

int64_t TextLayout::extendLastSection(std::u16string_view text, int64_t pos) {
  if (text.empty()) return pos;
  const int64_t n = getSwapSectionNum();
  if (n == 0) {
    setText(std::u16string(text));
    return pos;
  }
  reuse_ = Reuse{};
  const int k = static_cast<int>(n) - 1;
  auto joined = std::make_shared<std::u16string>();
  joined->reserve(texts_[k]->size() + text.size());
  (*joined += *texts_[k]) += text;
  std::vector<std::size_t> cuts = std::move(cuts_[k]);
  cuts.push_back(texts_[k]->size());
  setSection(k, std::move(joined), std::move(cuts));
  retire(std::exchange(cache_[k], SectionCache{}).block);
  return pos;
}

int64_t TextLayout::extendFirstSection(std::u16string_view text, int64_t pos) {
  if (text.empty()) return pos;
  if (getSwapSectionNum() == 0) {
    setText(std::u16string(text));
    return pos;
  }
  reuse_ = Reuse{};
  auto joined = std::make_shared<std::u16string>();
  joined->reserve(text.size() + texts_[0]->size());
  (*joined += text) += *texts_[0];
  std::vector<std::size_t> cuts{text.size()};
  for (const std::size_t cut : cuts_[0]) cuts.push_back(cut + text.size());
  setSection(0, std::move(joined), std::move(cuts));
  retire(std::exchange(cache_[0], SectionCache{}).block);
  return pos + static_cast<int64_t>(text.size());
}

const std::u16string& TextLayout::textSb() const {
  if (!joinedValid_) {
    joined_.clear();
    joined_.reserve(static_cast<std::size_t>(getTextLength()));
    for (const Text& text : texts_) {
      if (text) joined_ += *text;
    }
    joinedValid_ = true;
  }
  return joined_;
}

void TextLayout::noteReuse(int leaving, int target, std::u16string_view text) {
  if (!cache_[leaving].valid || !texts_[leaving] || !cuts_[leaving].empty() || !sameText(*texts_[leaving], text)) {
    return;
  }
  reuse_ = Reuse{true, target, cache_[leaving]};
}

std::shared_ptr<LineBlock> TextLayout::takeBlock(std::size_t lines) {
  // The smallest spare that holds `lines` lines, else the largest (grown once, it is kept).
  auto& spares = spare_.blocks;
  if (spares.empty()) {
    auto block = std::make_shared<LineBlock>();
    block->lines.reserve(lines);
    return block;
  }
  auto best = spares.end();
  auto largest = spares.begin();
  for (auto it = spares.begin(); it != spares.end(); ++it) {
    const std::size_t capacity = (*it)->lines.capacity();
    if (capacity > (*largest)->lines.capacity()) largest = it;
    if (capacity >= lines && (best == spares.end() || capacity < (*best)->lines.capacity())) best = it;
  }
  if (best == spares.end()) best = largest;
  std::shared_ptr<LineBlock> block = std::move(*best);
  spares.erase(best);
  block->lines.reserve(lines);
  return block;
}

void TextLayout::retire(std::shared_ptr<LineBlock> block) {
  if (block) leaving_.push_back(std::move(block));
}

void TextLayout::giveBack(std::shared_ptr<LineBlock> block) {
  constexpr std::size_t kKept = 6;
  if (!block || block.use_count() != 1 || spare_.blocks.size() >= kKept) return;
  // Whoever dropped the block last is done with it before it is filled again.
  std::atomic_thread_fence(std::memory_order_acquire);
  block->lines.clear();
  block->text.reset();
  spare_.blocks.push_back(std::move(block));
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
  lines_.clear();
  padding_.reset();
  sectionLineNum_[0] = sectionLineNum_[1] = sectionLineNum_[2] = 0;

  const int64_t n = getSwapSectionNum();
  const LayoutKey key = layoutKey();
  if (!(key == cacheKey_)) {
    for (auto& c : cache_) giveBack(std::exchange(c, SectionCache{}).block);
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
  std::u16string_view texts[3];
  for (int k = 0; k < 3; ++k) {
    if (texts_[k]) texts[k] = *texts_[k];
  }
  const int64_t starts[3] = {0, static_cast<int64_t>(sectionLength_[0]),
                             static_cast<int64_t>(sectionLength_[0] + sectionLength_[1])};
  if (reuse_.valid && reuse_.target < n && !cache_[reuse_.target].valid) {
    // The section that left the window had the text of the one that came in (chapters that
    // are parts of one file): its lines move over, to be shifted below like kept ones.
    cache_[reuse_.target] = std::move(reuse_.lines);
  }
  reuse_ = Reuse{};
  // The lines of sections that left the window (the list no longer refers to them).
  for (auto& block : leaving_) giveBack(std::move(block));
  leaving_.clear();
  // Only sections new to the window are broken; the others keep their lines. A new section
  // whose text equals that of another section of the window (chapters that are parts of one
  // file) takes copies of that section's lines.
  std::shared_ptr<LineBlock> fresh[3];
  int copyOf[3] = {-1, -1, -1};
  int pending = 0;
  for (int k = 0; k < n; ++k) {
    if (cache_[k].valid) continue;
    for (int j = 0; j < n && copyOf[k] < 0; ++j) {
      if (j == k || cuts_[j] != cuts_[k] || !sameText(texts[j], texts[k])) continue;
      if (cache_[j].valid || (j < k && copyOf[j] < 0)) copyOf[k] = j;
    }
    if (copyOf[k] < 0) {
      fresh[k] = takeBlock(lineEstimate(texts[k]));
      ++pending;
    }
  }
  auto breakNew = [&](int k) { layoutSection(texts_[k], cuts_[k], starts[k], *fresh[k]); };
  if (pending == 1) {
    // One section (the usual page turn into a new section): no hand-over to a worker.
    for (int k = 0; k < n; ++k) {
      if (fresh[k]) breakNew(k);
    }
  } else if (pending > 1) {
    base::DispatchGroup group;
    for (int k = 0; k < n; ++k) {
      if (fresh[k]) group.async(base::Queue::High, [&breakNew, k] { breakNew(k); });
    }
    group.wait();
  }
  // Copies are taken before kept lines are shifted: a source's lines still stand where its
  // cache says.
  for (int k = 0; k < n; ++k) {
    const int j = copyOf[k];
    if (j < 0) continue;
    const bool kept = cache_[j].valid;
    const LineBlock& source = kept ? *cache_[j].block : *fresh[j];
    const int64_t delta = starts[k] - (kept ? cache_[j].start : starts[j]);
    fresh[k] = takeBlock(source.lines.size());
    fresh[k]->text = source.text;
    fresh[k]->lines.assign(source.lines.begin(), source.lines.end());
    for (LineInfo& line : fresh[k]->lines) line.startPos += delta;
  }

  for (int k = 0; k < n; ++k) {
    SectionCache& cache = cache_[k];
    if (cache.valid) {
      // Lines kept from the last pass: shifted when the section moved.
      if (cache.start != starts[k]) {
        const int64_t delta = starts[k] - cache.start;
        for (LineInfo& line : cache.block->lines) line.startPos += delta;
      }
    } else {
      cache.valid = true;
      cache.block = std::move(fresh[k]);
    }
    cache.start = starts[k];
    lines_.append(cache.block);
    sectionLineNum_[k] = cache.block->lines.size();
  }
  for (int k = static_cast<int>(n); k < 3; ++k) giveBack(std::exchange(cache_[k], SectionCache{}).block);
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

std::size_t TextLayout::lineEstimate(std::u16string_view text) const {
  // Room for every line at once (lines of full cells, plus a short last line per paragraph, and
  // the filler).
  const double cell = chsCharWidth_ + static_cast<double>(charDistance_);
  const double width = static_cast<double>(totalWidth_ - 2 * marginHorizontal_ + charDistance_);
  const auto perLine = static_cast<std::size_t>(std::max(1.0, cell > 0 ? width / cell : 1.0));
  return text.size() / perLine + static_cast<std::size_t>(std::count(text.begin(), text.end(), u'\n')) + 2;
}

void TextLayout::layoutSection(const Text& section, const std::vector<std::size_t>& cuts, int64_t origin,
                               LineBlock& block) const {
  block.text = section;
  const std::u16string_view whole = section ? std::u16string_view(*section) : std::u16string_view();
  std::vector<LineInfo>& lines = block.lines;  // its room was reserved when the block was taken
  // Each part of a section joined from parts breaks as a section of its own would.
  std::size_t from = 0;
  for (std::size_t part = 0; part <= cuts.size(); ++part) {
    const std::size_t to = part < cuts.size() ? std::min(cuts[part], whole.size()) : whole.size();
    if (to <= from) continue;
    const std::u16string_view text = whole.substr(from, to - from);
    const int64_t base = origin + static_cast<int64_t>(from);
    from = to;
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
        breakParagraph(paragraph, base + static_cast<int64_t>(a), isTitle(paragraph, lines.empty()), lines);
      }
      if (nl == std::u16string_view::npos) break;
      i = nl + 1;
      while (i < n && text[i] < 0x21) ++i;
    }
  }
  addFiller(block, origin);
}

void TextLayout::addFiller(LineBlock& block, int64_t sectionStart) {
  std::vector<LineInfo>& lines = block.lines;
  if (static_cast<int>(lines.size()) > kFillerLineLimit) return;
  // The filler stands at the end of its own section, so its position stays inside it.
  const int64_t at = lines.empty() ? sectionStart : lines.back().startPos + lines.back().charCount;
  lines.emplace_back(kFillerText, at, 0);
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
    LineInfo& line = out.emplace_back(text.substr(lineStart, end - lineStart), base + static_cast<int64_t>(lineStart),
                                      static_cast<int64_t>(end - lineStart));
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
    LineInfo& line = out.emplace_back(text.substr(lineStart), base + static_cast<int64_t>(lineStart),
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
  const auto per = static_cast<std::size_t>(pageLineCount_);
  const std::size_t missing = (per - lines_.size() % per) % per;
  if (missing == 0) return;
  const int64_t start = lines_.empty() ? 0 : lines_.back()->startPos;
  padding_ = std::make_shared<LineBlock>();
  padding_->lines.assign(missing, LineInfo(kFillerText, start, 0));
  lines_.append(padding_);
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
  padding_.reset();
  leaving_.clear();
  spare_.blocks.clear();
}
