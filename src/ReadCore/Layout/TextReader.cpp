#include "ReadCore/Layout/TextReader.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <ctime>

#include "OnlineSources/Records/YSBookChapterDetail.h"
#include "OnlineSources/Records/VQOLBookChapter.h"
#include "OnlineSources/Records/ZSBookChapter.h"
#include "ReadCore/Config/ReadConfigManager.h"
#include "ReadCore/Library/JWBookManager.h"
#include "ReadCore/Library/JWBookMark.h"
#include "ReadCore/Library/JWBookTitle.h"
#include "ReadCore/Library/ReadBehaveManager.h"
#include "ReadCore/Library/XRBook.h"
#include "Utilites/ToolUtility.h"
#include "base/Clock.h"
#include "base/Dispatch.h"
#include "base/Log.h"
#include "base/TextCodec.h"

namespace {

// The name of the chapter that holds a place: the entry `byPercent` found by the percent when
// it is the chapter's own (the last entry, by place, at or before the place), else that own
// entry's. A list out of order (edited, damaged) finds another chapter by the percent; the
// place does not.
std::string chapterNameOfPlace(const ReadingWindow::Titles& list, int64_t byPercent, uint64_t pos, int64_t offset) {
  const JWBookTitle* found = list[static_cast<std::size_t>(byPercent)].get();
  const JWBookTitle* own = nullptr;
  for (const auto& t : list) {
    if (!t || t->pos() > pos || (t->pos() == pos && t->offset() > offset)) continue;
    if (!own || own->pos() < t->pos() || (own->pos() == t->pos() && own->offset() < t->offset())) own = t.get();
  }
  if (own && (!found || own->pos() != found->pos() || own->offset() != found->offset())) return own->name();
  return found ? found->name() : std::string();
}

std::string trimRealString(std::string s) {
  // Leading "\n", "\r", NUL, spaces and U+3000.
  std::size_t i = 0;
  while (i < s.size()) {
    if (s[i] == '\n' || s[i] == '\r' || s[i] == '\0' || s[i] == ' ') {
      ++i;
    } else if (s.compare(i, 3, "\xE3\x80\x80") == 0) {
      i += 3;
    } else {
      break;
    }
  }
  return s.substr(i);
}

std::string nowText() {
  const auto seconds = static_cast<std::time_t>(base::Clock::wallNow());
  std::tm tm{};
  localtime_r(&seconds, &tm);
  char buf[32];
  std::strftime(buf, sizeof buf, "%Y-%m-%d %H:%M:%S", &tm);
  return buf;
}

// The window's lines start in order (a line's start is never before the one before it), and the
// lines that hold characters do not overlap: positions are found by bisection.

// The first line that starts at `pos` or after it (the line count when none does).
std::size_t firstStartingFrom(const LineList& lines, int64_t pos) {
  std::size_t lo = 0;
  std::size_t hi = lines.size();
  while (lo < hi) {
    const std::size_t mid = lo + (hi - lo) / 2;
    if (lines[mid]->startPos >= pos) {
      hi = mid;
    } else {
      lo = mid + 1;
    }
  }
  return lo;
}

// The first line from line `from` on that holds characters (the line count when none does).
std::size_t firstWithCharacters(const LineList& lines, std::size_t from) {
  while (from < lines.size() && lines[from]->charCount == 0) ++from;
  return from;
}

constexpr std::size_t kNoLine = static_cast<std::size_t>(-1);

// The line whose characters include window position `pos`, else kNoLine.
std::size_t lineHolding(const LineList& lines, int64_t pos) {
  // Past the last line that starts at or before `pos`, back to the nearest one with characters.
  std::size_t i = pos == INT64_MAX ? lines.size() : firstStartingFrom(lines, pos + 1);
  while (i > 0) {
    const LineInfo* line = lines[--i];
    if (line->charCount == 0) continue;
    return pos < line->startPos + line->charCount ? i : kNoLine;
  }
  return kNoLine;
}

}  // namespace

TextReader::TextReader(const std::string& filePath, const gfx::Rect& frame, bool firstOpen,
                       std::shared_ptr<XRBook> book)
    : filePath_(filePath), frame_(frame), book_(std::move(book)) {
  const bool online = book_ && book_->isOnlineBook();
  kind_ = JWBookParser::bookKindForPath(filePath_, online);
  window_ = ReadingWindow::forBook(kind_, book_);
  // The book is opened before the layout measures its fonts: the book's first bytes come
  // before the font system starts. Once they are read, the font system starts on a worker
  // (when nothing started it before) while the book is read on; a kind that has no such hook
  // starts it here (a second start does nothing).
  window_->whenBookOpened([] { TextLayout::startFontsInBackground(); });
  const bool started = window_->start(filePath_, book_);
  window_->whenBookOpened(nullptr);
  TextLayout::startFontsInBackground();
  textLayout_ = std::make_unique<TextLayout>(static_cast<int32_t>(frame_.size.width));
  textLayout_->setFileFormatType(kind_);
  if (started) window_->loadFirst(*textLayout_, visiableSectionNum_);
  updateLineCount();
  textLayout_->setPageLineCount(pageLineCount_);
  if (firstOpen) textLayout_->requestLayout();
  placeFrom(0);
  prevPageFirstLineIndex_ = 0;
}

TextReader::~TextReader() { ReadingWindow::endParsers(); }

std::optional<TextReader::Titles> TextReader::bookContents(const std::string& filePath,
                                                           const std::shared_ptr<XRBook>& book) {
  const auto kind = JWBookParser::bookKindForPath(filePath, book && book->isOnlineBook());
  std::optional<Titles> titles;
  {
    auto window = ReadingWindow::forBook(kind, book);
    if (window->start(filePath, book)) titles = window->makeTitles().value_or(Titles{});
  }
  ReadingWindow::endParsers();
  return titles;
}

// ---- Paging.

TextReader::Metrics TextReader::metrics() const {
  const ReadConfigManager::PageMetrics p = ReadConfigManager::sharManager().pageMetrics();
  Metrics m;
  m.height = frame_.size.height - 2.0 * p.frameInsetY;
  m.fontSize = p.fontSize;
  m.titleFontSize = p.titleFontSize;
  m.lineSpacing = p.lineSpacing;
  m.paragraphSpacing = p.paragraphSpacing;
  m.sectionSpacing = p.sectionSpacing;
  return m;
}

void TextReader::updateLineCount() {
  const Metrics m = metrics();
  const double step = m.fontSize + m.lineSpacing;
  pageLineCount_ = step > 0 ? std::max<int64_t>(0, static_cast<int64_t>((m.height + m.lineSpacing) / step)) : 0;
}

int64_t TextReader::getLineHeight() const {
  ReadConfigManager& config = ReadConfigManager::sharManager();
  return config.getFontSize() + config.getLineSpacing();
}

LineType TextReader::lineTypeAt(int64_t index) const {
  return textLayout_->lines()[static_cast<std::size_t>(index)]->lineType;
}

int64_t TextReader::pageLineCountFromIndex(int64_t index, bool isNext, int64_t* tailHeight) const {
  const int64_t total = lineCount();
  if (total == 0 || index < 0) return 0;
  const Metrics m = metrics();
  auto sizeOf = [&](LineType type) { return type == LineTypeTitle ? m.titleFontSize : m.fontSize; };
  if (isNext) {
    if (index >= total) return 0;
    const LineType first = lineTypeAt(index);
    if (first == LineTypeWholePage) return 1;
    double used = sizeOf(first);
    // A line taller than the page still fills a page alone, so paging always moves on.
    if (used > m.height) return 1;
    LineType prevType = first;
    for (int64_t j = index + 1; j < total; ++j) {
      const LineType type = lineTypeAt(j);
      if (type == LineTypeWholePage) return j - index;
      double h;
      if (type == LineTypeTitle) {
        if (prevType != LineTypeTitle) {
          if (tailHeight) *tailHeight = static_cast<int64_t>(m.height - used);
          return j - index;
        }
        h = m.titleFontSize + m.lineSpacing;
      } else if (type == LineTypeParagraph) {
        h = m.fontSize + (prevType == LineTypeTitle ? m.sectionSpacing : m.paragraphSpacing);
      } else {
        h = m.fontSize + m.lineSpacing;
      }
      if (used + h > m.height) return j - index;
      used += h;
      prevType = type;
    }
    return 0;
  }
  if (index > total) index = total;
  if (index < 2) return index;
  const LineType last = lineTypeAt(index - 1);
  if (last == LineTypeWholePage) return 1;
  double used = sizeOf(last);
  if (used > m.height) return 1;
  int64_t count = 1;
  LineType ft = last;  // the line after line e
  for (int64_t e = index - 2; e >= 0; --e) {
    const LineType et = lineTypeAt(e);
    if (et == LineTypeWholePage) break;
    double h;
    if (et == LineTypeTitle) {
      h = m.titleFontSize + (ft == LineTypeTitle ? m.lineSpacing : m.sectionSpacing);
    } else if (ft == LineTypeTitle) {
      break;
    } else {
      h = m.fontSize + (ft == LineTypeParagraph ? m.paragraphSpacing : m.lineSpacing);
    }
    if (used + h > m.height) break;
    used += h;
    ++count;
    ft = et;
  }
  return count;
}

void TextReader::updatePrevPageFirstLineIndex() {
  prevPageFirstLineIndex_ = std::max<int64_t>(0, firstLineIndex_ - pageLineCountFromIndex(firstLineIndex_, false));
}

void TextReader::updateNextPageFirstLineIndex() {
  const int64_t count = pageLineCountFromIndex(firstLineIndex_, true);
  nextPageFirstLineIndex_ = count == 0 ? firstLineIndex_ : firstLineIndex_ + count;
}

void TextReader::placeFrom(int64_t shown) {
  firstLineIndex_ = std::clamp<int64_t>(shown, 0, std::max<int64_t>(0, lineCount() - 1));
  updatePrevPageFirstLineIndex();
  updateNextPageFirstLineIndex();
}

int64_t TextReader::pageFirstLine(PageType pageType) const {
  if (pageType == PageType::Prev) return prevPageFirstLineIndex_;
  if (pageType == PageType::Next) return nextPageFirstLineIndex_;
  return firstLineIndex_;
}

std::vector<LineInfoPtr> TextReader::pageLines(PageType pageType, int64_t* tailHeight) const {
  const auto& all = textLayout_->lines();
  const auto total = static_cast<int64_t>(all.size());
  const int64_t index = pageFirstLine(pageType);
  int64_t tail = 0;
  int64_t count = pageLineCountFromIndex(index, true, &tail);
  if (count == 0) count = total - index;
  // The page shown ends where the next page begins (after a turn back the two may differ).
  if (pageType == PageType::Current && nextPageFirstLineIndex_ > index) count = nextPageFirstLineIndex_ - index;
  if (tailHeight) *tailHeight = tail;
  if (count < 1 || index < 0 || index >= total) return {};
  std::vector<LineInfoPtr> out;
  const int64_t end = std::min(total, index + count);
  out.reserve(static_cast<std::size_t>(end - index));
  for (int64_t i = index; i < end; ++i) out.push_back(all.share(static_cast<std::size_t>(i)));
  return out;
}

TextPage TextReader::page(PageType pageType) {
  TextPage page;
  page.type = pageType;
  page.lines = pageLines(pageType, &page.tailHeight);
  page.percent = getPercentWithPageType(pageType);
  page.sectionName = getSectionName(page.percent);
  const ReadConfigManager::PageMetrics p = ReadConfigManager::sharManager().pageMetrics();
  PageGeometry& g = page.geometry;
  g.fonts = textLayout_->laidOutFonts();
  g.fontSize = p.fontSize;
  g.titleFontSize = p.titleFontSize;
  g.lineSpacing = p.lineSpacing;
  g.paragraphSpacing = p.paragraphSpacing;
  g.sectionSpacing = p.sectionSpacing;
  g.insetX = p.frameInsetX;
  g.insetY = p.frameInsetY;
  g.adjustOffsetY = ReadConfigManager::sharManager().getAdjustOffsetY();
  return page;
}

bool TextReader::getNextPageFirstLineIndex() {
  anchorPos_ = -1;
  if (chackNeedToLoadString(true)) {
    if (updateNextString()) {
      ++chaptersTakenIn_;
      return true;
    }
    if (isRealTail(nullptr)) return false;
  }
  // A move that cannot move answers no.
  if (nextPageFirstLineIndex_ == firstLineIndex_) return false;
  prevPageFirstLineIndex_ = firstLineIndex_;
  firstLineIndex_ = nextPageFirstLineIndex_;
  updateNextPageFirstLineIndex();
  return true;
}

bool TextReader::getPrePageFirstLineIndex() {
  anchorPos_ = -1;
  const int64_t before = firstLineIndex_;
  bool grew = false;
  if (chackNeedToLoadString(false)) {
    // Growing keeps the page shown and recomputes the previous page in front of it.
    grew = updatePrevString();
    if (!grew && prevPageFirstLineIndex_ == 0) {
      firstLineIndex_ = 0;
      nextPageFirstLineIndex_ = before;
      if (before == 0) updateNextPageFirstLineIndex();
      // The page moved when it was not the first one already.
      return before != 0;
    }
  }
  // The previous page ends right before the page shown, and the page shown becomes the next
  // page: backward pages tile the text exactly and a turn forward returns to the same line.
  const int64_t shown = firstLineIndex_;
  if (prevPageFirstLineIndex_ == shown) return grew;
  nextPageFirstLineIndex_ = shown;
  firstLineIndex_ = prevPageFirstLineIndex_;
  updatePrevPageFirstLineIndex();
  return true;
}

bool TextReader::havePrevPage() const { return firstLineIndex_ != 0 && prevPageFirstLineIndex_ != firstLineIndex_; }

bool TextReader::haveNextPage() const { return nextPageFirstLineIndex_ != firstLineIndex_; }

std::u16string TextReader::firstLineString() const {
  if (firstLineIndex_ >= lineCount()) return {};
  return std::u16string(textLayout_->lines()[static_cast<std::size_t>(firstLineIndex_)]->lineText);
}

int64_t TextReader::getVisiableSection() const {
  const int64_t c = visiableSectionNum_;
  const int64_t n = textLayout_->getSwapSectionNum();
  const int64_t t = textLayout_->lineIndexTypeAtIndex(firstLineIndex_);
  int64_t v;
  if (t == 3) {
    v = c;
  } else if (t == 2) {
    v = n == 2 ? c : (n == 3 ? c - 1 : 0);
  } else {
    v = n == 3 ? c - 2 : (n == 2 ? c - 1 : c);
  }
  return std::max<int64_t>(0, v);
}

std::shared_ptr<const TextReader::Titles> TextReader::savedContents() {
  // The revision first: contents saved while they are read make the next call read again.
  const uint64_t revision = ReadBehaveManager::contentsRevision();
  std::lock_guard<std::mutex> lock(contentsMutex_);
  if (contentsRevision_ != revision) {
    const bool online = book_ && book_->isOnlineBook();
    auto titles = ReadBehaveManager::shareManager().getTitleArray(filePath_, online);
    contents_ = titles ? std::make_shared<const Titles>(std::move(*titles)) : nullptr;
    contentsRevision_ = revision;
  }
  return contents_;
}

void TextReader::setBook(std::shared_ptr<XRBook> book) {
  book_ = std::move(book);
  std::lock_guard<std::mutex> lock(contentsMutex_);
  contentsRevision_.reset();
}

int64_t TextReader::getPrevSection() {
  auto contents = savedContents();
  const int64_t v = getVisiableSection();
  if (v == 0 || !contents || contents->empty()) return -1;
  return window_->sectionBefore(*this, v, *contents);
}

int64_t TextReader::getNextSection() {
  auto contents = savedContents();
  const int64_t v = getVisiableSection();
  if (!contents || contents->empty() || v >= static_cast<int64_t>(contents->size()) - 1) return -1;
  return window_->sectionAfter(*this, v, *contents);
}

bool TextReader::isHead() { return prevPageFirstLineIndex_ == 0 && firstLineIndex_ == 0 && window_->isAtHead(*this); }

bool TextReader::isRealTail(bool* noMoreChapter) {
  if (nextPageFirstLineIndex_ != firstLineIndex_) return false;
  if (lineCount() - firstLineIndex_ > pageLineCount_) return false;
  return window_->isAtEnd(*this, noMoreChapter);
}

bool TextReader::isNextPageNewChapter() const { return textLayout_->isLineIndexInNewChapter(firstLineIndex_); }

bool TextReader::chackNeedToLoadString(bool next) const {
  return window_->needsToGrow(*textLayout_, next ? nextPageFirstLineIndex_ : prevPageFirstLineIndex_, next);
}

bool TextReader::updateVisiableSectionNumWithNext(bool next) {
  if (next) return window_->advanceCounter(visiableSectionNum_);
  return ReadingWindow::moveCounterBack(*textLayout_, visiableSectionNum_);
}

int64_t TextReader::getLineIndexByCharPos(int64_t pos) const {
  const std::size_t i = lineHolding(textLayout_->lines(), pos);
  return i == kNoLine ? 0 : static_cast<int64_t>(i);
}

int64_t TextReader::lineForPos(int64_t pos) const {
  const std::size_t i = lineHolding(textLayout_->lines(), pos);
  return i == kNoLine ? firstLineAtOrAfter(pos) : static_cast<int64_t>(i);
}

int64_t TextReader::firstLineAtOrAfter(int64_t pos) const {
  const LineList& lines = textLayout_->lines();
  const std::size_t first = firstStartingFrom(lines, pos);
  const std::size_t text = firstWithCharacters(lines, first);
  return text < lines.size() ? static_cast<int64_t>(text) : pastTheText();
}

std::optional<int64_t> TextReader::firstLineFrom(int64_t pos) const {
  const LineList& lines = textLayout_->lines();
  const std::size_t first = firstStartingFrom(lines, pos);
  const std::size_t text = firstWithCharacters(lines, first);
  if (text < lines.size()) return static_cast<int64_t>(text);
  if (first < lines.size()) return static_cast<int64_t>(first);
  return std::nullopt;
}

int64_t TextReader::pastTheText() const {
  // A book of sections shows line 0, its reading screen pages on to the chapter's end itself.
  return kind_ == JWBookKind::Text ? lastPageStart() : 0;
}

int64_t TextReader::lastPageStart() const {
  const int64_t total = lineCount();
  return std::max<int64_t>(0, total - pageLineCountFromIndex(total, false));
}

bool TextReader::insideBlankRun(int64_t target, int64_t after) const {
  const LineList& lines = textLayout_->lines();
  const auto total = static_cast<int64_t>(lines.size());
  int64_t next = after;
  while (next < total && lines[static_cast<std::size_t>(next)]->charCount == 0) ++next;
  if (next >= total) return false;
  int64_t from = 0;  // the end of the text before the target
  for (int64_t i = after - 1; i >= 0; --i) {
    const LineInfo& line = *lines[static_cast<std::size_t>(i)];
    if (line.charCount == 0) continue;
    from = line.startPos + line.charCount;
    break;
  }
  const int64_t to = lines[static_cast<std::size_t>(next)]->startPos;
  if (target < from || to <= from) return false;
  const std::u16string& text = textLayout_->textSb();
  const int64_t enough = std::max<int64_t>(2, pageLineCount_);
  int64_t lineEnds = 0;
  for (int64_t p = from; p < to && lineEnds < enough; ++p) {
    if (text[static_cast<std::size_t>(p)] == u'\n') ++lineEnds;
  }
  return lineEnds >= enough;
}

ReadingWindow::Join TextReader::joinAtEnd(int64_t kept, int64_t neighbour) const {
  // Growing forward pushes the first of three sections out.
  using Join = ReadingWindow::Join;
  if (!window_->joinsSections() || textLayout_->getSwapSectionNum() != 3) return Join::No;
  const auto first = static_cast<int64_t>(textLayout_->firstSectionLineNum());
  if (kept >= 0 && kept < first) return Join::Always;
  return neighbour >= 0 && neighbour < first ? Join::UnlessBlank : Join::No;
}

ReadingWindow::Join TextReader::joinAtStart(int64_t kept, int64_t neighbour) const {
  // Growing backward pushes the last of three sections out.
  using Join = ReadingWindow::Join;
  if (!window_->joinsSections() || textLayout_->getSwapSectionNum() != 3) return Join::No;
  const auto last = static_cast<int64_t>(textLayout_->firstSectionLineNum() + textLayout_->secondSectionLineNum());
  if (kept >= last) return Join::Always;
  return neighbour >= last ? Join::UnlessBlank : Join::No;
}

bool TextReader::updateNextString() {
  const bool ranToEnd = nextPageFirstLineIndex_ == firstLineIndex_;
  // The page the turn shows stays (when the page shown runs to the window's end it comes with
  // the text read), and so does the page shown, which becomes the page before.
  const ReadingWindow::Growth grown =
      window_->growFollowing(visiableSectionNum_, joinAtEnd(ranToEnd ? -1 : nextPageFirstLineIndex_, firstLineIndex_));
  const ReadingWindow::Text& text = grown.text;
  if (!text || text->empty()) return false;
  const auto& lines = textLayout_->lines();
  const int64_t oldShownPos = lines.empty() ? 0 : lines[static_cast<std::size_t>(firstLineIndex_)]->startPos;
  const int64_t oldEnd = textLayout_->getTextLength();
  firstLineIndex_ = nextPageFirstLineIndex_;
  const int64_t pos = lines.empty() ? 0 : lines[static_cast<std::size_t>(firstLineIndex_)]->startPos;
  tmpFirstLinecharIndex_ = pos;
  const int64_t shifted =
      grown.joined ? textLayout_->extendLastSection(*text, pos) : textLayout_->appendText(text, pos);
  const int64_t delta = shifted - pos;
  textLayout_->requestLayout();
  if (ranToEnd) {
    // The page after the one shown: where the old window ended.
    const std::optional<int64_t> after = firstLineFrom(oldEnd + delta);
    if (!after) {
      // The text read shows nothing (blank lines to the file's end): the page stays.
      placeFrom(lineForPos(std::max<int64_t>(0, oldShownPos + delta)));
      return false;
    }
    firstLineIndex_ = *after;
  } else {
    firstLineIndex_ = lineForPos(shifted);
  }
  updateNextPageFirstLineIndex();
  // The page that was shown becomes the previous page, so a turn back returns to it.
  if (oldShownPos + delta >= 0 && firstLineIndex_ > 0) {
    prevPageFirstLineIndex_ = std::min(lineForPos(oldShownPos + delta), firstLineIndex_);
    if (prevPageFirstLineIndex_ == firstLineIndex_) updatePrevPageFirstLineIndex();
  } else {
    updatePrevPageFirstLineIndex();
  }
  return true;
}

bool TextReader::updatePrevString() {
  // The page shown stays, and so does the page after it (or the rest of the page shown, when it
  // runs to the window's end).
  const int64_t after = nextPageFirstLineIndex_ == firstLineIndex_ ? lineCount() - 1 : nextPageFirstLineIndex_;
  const ReadingWindow::Growth grown =
      window_->growPreceding(*textLayout_, visiableSectionNum_, joinAtStart(firstLineIndex_, after));
  const ReadingWindow::Text& text = grown.text;
  if (!text || text->empty()) return false;
  const auto& lines = textLayout_->lines();
  const int64_t pos = lines.empty() ? 0 : lines[static_cast<std::size_t>(firstLineIndex_)]->startPos;
  const bool hadPrev = !lines.empty() && prevPageFirstLineIndex_ < firstLineIndex_;
  const int64_t prevPos = hadPrev ? lines[static_cast<std::size_t>(prevPageFirstLineIndex_)]->startPos : 0;
  tmpFirstLinecharIndex_ = pos;
  const int64_t shifted =
      grown.joined ? textLayout_->extendFirstSection(*text, pos) : textLayout_->insertText(text, pos);
  const int64_t delta = shifted - pos;
  if (anchorPos_ >= 0) anchorPos_ += delta;
  textLayout_->requestLayout();
  placeFrom(lineForPos(shifted));
  // The previous page stays where it was (a turn forward then back must meet the same line).
  if (hadPrev) {
    const int64_t prev = lineForPos(prevPos + delta);
    if (prev < firstLineIndex_) prevPageFirstLineIndex_ = prev;
  }
  return true;
}

// ---- Positions and progress.

float TextReader::getPercentWithPageType(PageType pageType) {
  if (lineCount() == 0) return 0;
  return window_->percentAtLine(*textLayout_, pageFirstLine(pageType), visiableSectionNum_);
}

float TextReader::getPercent() {
  if (lineCount() == 0 || firstLineIndex_ >= lineCount()) {
    if (auto percent = window_->percentWithoutLines()) return *percent;
  }
  return getPercentWithPageType(PageType::Current);
}

double TextReader::getPercentWithSection(int64_t section) { return window_->percentOfSection(section); }

int64_t TextReader::getSectionNum(double percent) {
  const auto contents = savedContents();
  if (!contents || contents->empty()) return 0;
  return sectionIn(*contents, percent);
}

int64_t TextReader::sectionIn(const Titles& contents, double percent) {
  // Binary search for the last entry whose percent is at most `percent`.
  int64_t lo = 0;
  int64_t hi = static_cast<int64_t>(contents.size()) - 1;
  int64_t found = 0;
  while (lo <= hi) {
    const int64_t mid = (lo + hi) / 2;
    if (static_cast<double>(contents[static_cast<std::size_t>(mid)]->percent()) <= percent) {
      found = mid;
      lo = mid + 1;
    } else {
      hi = mid - 1;
    }
  }
  return found;
}

std::string TextReader::getSectionName(double percent) {
  const auto contents = savedContents();
  if (!contents || contents->empty()) return ToolUtility::getBookNameFromPath(filePath_).value_or("");
  return (*contents)[static_cast<std::size_t>(sectionIn(*contents, percent))]->name();
}

std::shared_ptr<JWBookMark> TextReader::saveBookMark() {
  auto mark = std::make_shared<JWBookMark>();
  const auto& lines = textLayout_->lines();
  const bool hasLine = firstLineIndex_ < lineCount();
  const ReadingWindow::Position position =
      window_->positionOf(*textLayout_, hasLine ? firstLineIndex_ : -1, getVisiableSection());
  mark->setPos(position.pos);
  mark->setOffset(position.offset);
  mark->setTime(nowText());
  std::u16string name;
  for (int64_t k = 0; k < 3; ++k) {
    const int64_t i = firstLineIndex_ + k;
    if (i < lineCount()) {
      name += lines[static_cast<std::size_t>(i)]->lineText;
    } else {
      name += u" ";
    }
  }
  mark->setName(base::utf16ToUtf8(name));
  const float percent = getPercentWithPageType(PageType::Current);
  mark->setPercent(percent);
  if (const auto contents = savedContents(); contents && !contents->empty()) {
    mark->setSection(chapterNameOfPlace(*contents, sectionIn(*contents, percent), position.pos, position.offset));
  } else {
    mark->setSection(getSectionName(percent));
  }
  return mark;
}

std::shared_ptr<JWBookMark> TextReader::saveBookMarkWithName(const std::string& name) {
  auto mark = saveBookMark();
  if (!name.empty()) mark->setName(name);
  return mark;
}

bool TextReader::updateWithBookTitle(const std::shared_ptr<JWBookTitle>& title, const std::function<void()>& done) {
  if (!title) return false;
  int64_t target = 0;
  int64_t counter = visiableSectionNum_;
  auto layout = std::make_unique<TextLayout>(*textLayout_);
  switch (window_->loadTitle(*title, *layout, target, counter)) {
    case ReadingWindow::Jump::Failed:
      if (done) done();
      return false;
    case ReadingWindow::Jump::Kept:
      if (done) done();
      return true;
    case ReadingWindow::Jump::Loaded:
      break;
  }
  *textLayout_ = std::move(*layout);
  visiableSectionNum_ = counter;
  anchorPos_ = -1;
  textLayout_->requestLayout();
  placeFrom(firstLineAtOrAfter(target));
  if (done) done();
  return true;
}

bool TextReader::updateWithBookMark(const std::shared_ptr<JWBookMark>& mark, const std::function<void()>& done) {
  if (!mark) return false;
  auto title = std::make_shared<JWBookTitle>();
  title->setName(mark->name());
  title->setPos(mark->pos());
  title->setOffset(mark->offset());
  title->setPercent(mark->percent());
  return updateWithBookTitle(title, done);
}

bool TextReader::updateWithPercent(float percent, const std::function<void()>& done) {
  if (!(percent > 0)) percent = 0;
  if (percent > 100) percent = 100;
  int64_t target = 0;
  int64_t counter = visiableSectionNum_;
  auto layout = std::make_unique<TextLayout>(*textLayout_);
  switch (window_->loadPercent(percent, *layout, target, counter)) {
    case ReadingWindow::Jump::Failed:
      if (done) done();
      return false;
    case ReadingWindow::Jump::Kept:
      // The window stays; the pages go back to its first line.
      prevPageFirstLineIndex_ = firstLineIndex_ = nextPageFirstLineIndex_ = 0;
      updateLineCount();
      if (done) done();
      return true;
    case ReadingWindow::Jump::Loaded:
      break;
  }

  *textLayout_ = std::move(*layout);
  visiableSectionNum_ = counter;
  anchorPos_ = -1;
  updateLineCount();
  textLayout_->setPageLineCount(pageLineCount_);
  textLayout_->requestLayout();
  // The page of the line before the first that starts past the target, on the grid of pages
  // from the window's start; but in a plain-text book a target inside a run of blank lines shows
  // the first page after the run, and one past the window's last line its last page.
  std::optional<int64_t> shown;
  const auto& lines = textLayout_->lines();
  for (std::size_t i = 0; i < lines.size(); ++i) {
    if (lines[i]->startPos > target) {
      const auto after = static_cast<int64_t>(i);
      if (kind_ == JWBookKind::Text && insideBlankRun(target, after)) {
        shown = firstLineAtOrAfter(lines[i]->startPos);
      } else {
        const int64_t before = std::max<int64_t>(0, after - 1);
        shown = pageLineCount_ > 0 ? before / pageLineCount_ * pageLineCount_ : 0;
      }
      break;
    }
  }
  placeFrom(shown ? *shown : pastTheText());
  if (done) done();
  return true;
}

void TextReader::useSettingsFaceWithoutLayout() {
  textLayout_->useBodyFaceWithoutLayout(ReadConfigManager::sharManager().getFontName());
}

void TextReader::resetPageInfo(const gfx::Rect& frame) {
  frame_ = frame;
  textLayout_->setTotalWidth(static_cast<int64_t>(frame.size.width));
  textLayout_->setPageLineCount(pageLineCount_);
  if (lineCount() == 0) return;
  // The first character on screen: the one noted at the last relayout while the page has not
  // moved since (so sizes changed back and forth do not creep), else the shown line's first.
  const auto& shownLine = *textLayout_->lines()[static_cast<std::size_t>(firstLineIndex_)];
  if (anchorPos_ < shownLine.startPos || anchorPos_ >= shownLine.startPos + std::max<int64_t>(1, shownLine.charCount)) {
    anchorPos_ = shownLine.startPos;
  }
  const int64_t anchor = anchorPos_;
  updateLineCount();
  textLayout_->setPageLineCount(pageLineCount_);

  ReadConfigManager& config = ReadConfigManager::sharManager();
  const int size = config.getFontSize();
  textLayout_->setFontSize(size);
  const std::string face = config.getFontName();
  gfx::Font font = textLayout_->getFont();
  if (auto named = gfx::Font::named(face, size)) font = *named;
  textLayout_->setFont(font.withSize(size));
  textLayout_->setTitleFontSize(size + 3);
  textLayout_->requestLayout();

  placeFrom(lineForPos(anchor));
  anchorPos_ = anchor;

  if (firstLineIndex_ + pageLineCount_ == lineCount() && chackNeedToLoadString(true)) {
    // Grow the window behind the page; the page shown stays on the same first character.
    const ReadingWindow::Growth grown =
        window_->growFollowing(visiableSectionNum_, joinAtEnd(firstLineIndex_, prevPageFirstLineIndex_));
    const ReadingWindow::Text& text = grown.text;
    if (text && !text->empty()) {
      anchorPos_ =
          grown.joined ? textLayout_->extendLastSection(*text, anchorPos_) : textLayout_->appendText(text, anchorPos_);
      textLayout_->requestLayout();
      placeFrom(lineForPos(anchorPos_));
    }
  }
  if (firstLineIndex_ == 0 && chackNeedToLoadString(false)) updatePrevString();
}

// ---- Books.

int64_t TextReader::sectionCount() { return window_->sectionCount(); }

std::optional<TextReader::Titles> TextReader::makeTitles() {
  auto titles = window_->makeTitles();
  if (titles) {
    ReadBehaveManager::shareManager().saveBookTitleFilePathIsOnline(*titles, filePath_, book_ && book_->isOnlineBook());
  }
  return titles;
}

std::optional<std::string> TextReader::getCurChapterSourceURLWithPercent(double percent) {
  return window_->chapterLinkAt(*this, percent);
}

void TextReader::onlineBookDidChangeSource(const std::shared_ptr<XRBook>& book) {
  if (!book) return;
  setBook(book);
  window_->changeSource(book);
}

std::optional<std::string> TextReader::getCoverPath() { return window_->coverPath(); }

std::optional<std::string> TextReader::getBookTitle() {
  auto title = window_->bookTitle();
  if (!title) return std::nullopt;
  return trimRealString(*title);
}

std::optional<std::string> TextReader::getBookCreator() {
  auto creator = window_->bookCreator();
  if (!creator) return std::nullopt;
  return trimRealString(*creator);
}

bool TextReader::isChapterSwapAtIndexWithNid(int64_t index, int64_t nid) {
  auto parser = JWOnlineBookParser::ysOnlineParser();
  if (!parser) return false;
  auto chapter = std::dynamic_pointer_cast<const YSBookChapterDetail>(parser->chapterAtIndex(index));
  if (!chapter) return false;
  return JWBookManager::manager().isChapterTextExistWithNid(chapter.get(), nid);
}

std::optional<int64_t> TextReader::sectionTakenInBy(bool forward) const {
  if (!chackNeedToLoadString(forward)) return std::nullopt;
  if (forward) return getVisiableSectionNum() + 1;
  // Growing backward inserts the section in front of the window's first one.
  const int64_t first = getVisiableSectionNum() - textLayout().getSwapSectionNum() + 1;
  return first - 1;
}

bool TextReader::isChapterSwapAtIndex(int64_t index, const std::string& bookId) {
  if (!book_ || !book_->isOnlineBook() || index < 0) return false;
  auto online = JWOnlineBookParser::onlineParserFor(book_->isVQOnlineBook());
  if (!online) return false;
  auto chapter = online->chapterAtIndex(index);
  if (!chapter) return false;
  auto& library = JWBookManager::manager();
  if (auto vq = std::dynamic_pointer_cast<const VQOLBookChapter>(chapter))
    return library.isVQChapterTextExist(vq.get(), bookId);
  if (auto zs = std::dynamic_pointer_cast<const ZSBookChapter>(chapter))
    return library.isChapterTextExistWithBookId(zs.get(), bookId);
  return false;
}
