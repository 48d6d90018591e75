/*
 * Reads a book one section at a time through the parser a subclass supplies, and keeps up to three
 * consecutive sections in a TextLayout, where `counter` is the number of the last section held.
 * loadFirst seeds sections 0 and 1. growFollowing and growPreceding read one more section past
 * either edge and put the counter back when the parser returns nothing. loadTitle, and
 * EpubWindow::loadPercent, replace the layout's text with one section, set `target` to an offset
 * in it, then addNeighbours loads the sections on either side. percentAtLine turns a line back
 * into a section and an offset to get the reading percent.
 */
#include "ReadCore/Layout/SectionWindow.h"

#include <algorithm>

#include "ReadCore/Layout/TextLayout.h"
#include "ReadCore/Layout/TextReader.h"
#include "ReadCore/Library/JWBookTitle.h"
#include "ReadCore/Library/XRBook.h"
#include "ReadCore/Parsers/JWEpubParser.h"
#include "ReadCore/Parsers/JWOnlineBookParser.h"
#include "base/Log.h"

namespace {

// The section of the loaded section `t` (1..3) of a window of `n` sections whose last one is
// section `counter`.
int64_t sectionOfLoaded(int64_t t, int64_t n, int64_t counter) {
  // Example: counter 7 with three sections held gives 5, 6, 7 for t = 1, 2, 3; with two held it
  // gives 6 for t = 1 and 7 for t = 2.
  int64_t s;
  if (t == 3) {
    s = counter;
  } else if (t == 2) {
    s = n == 2 ? counter : counter - 1;
  } else {
    s = n == 3 ? counter - 2 : (n == 2 ? counter - 1 : counter);
  }
  // A window near the start can compute a negative section; it is clamped to section 0.
  return std::max<int64_t>(0, s);
}

// Any t other than 1 or 2 reads the third section's length.
int64_t loadedSectionLength(const TextLayout& layout, int64_t t) {
  if (t == 1) return static_cast<int64_t>(layout.firstSectionLength());
  if (t == 2) return static_cast<int64_t>(layout.secondSectionLength());
  return static_cast<int64_t>(layout.thirdSectionLength());
}

}  // namespace

// ---- SectionWindow.

std::optional<std::u16string> SectionWindow::readSection(int64_t n) {
  auto text = parser().readSectionDataBySectionNum(n);
  // setText and appendText ignore empty text, so an empty section becomes one newline and still
  // takes a slot in the window.
  if (text && text->empty()) *text = u"\n";
  return text;
}

ReadingWindow::Text SectionWindow::readSectionShared(int64_t n) {
  auto text = parser().readSectionText(n);
  if (text && text->empty()) {
    // One shared newline text serves every empty section, so an empty section allocates nothing.
    static const auto kEmptySection = std::make_shared<const std::u16string>(u"\n");
    return kEmptySection;
  }
  return text;
}

void SectionWindow::loadFirst(TextLayout& layout, int64_t& counter) {
  // When section 0 cannot be read, the layout keeps whatever text it had.
  if (auto text = readSection(0)) layout.setText(std::move(*text));
  // The counter reaches 1 only when the book has a second section, and drops back to 0 when that
  // section cannot be read.
  if (advanceCounter(counter)) {
    if (auto text = readSection(1)) {
      layout.appendText(*text, 0);
    } else {
      --counter;
    }
  }
}

bool SectionWindow::needsToGrow(const TextLayout& layout, int64_t line, bool next) const {
  const int64_t t = layout.lineIndexTypeAtIndex(line);
  // Forward: the next page lies in the last loaded section; backward: the previous page lies
  // in the first.
  return next ? t >= layout.getSwapSectionNum() : t == 1;
}

bool SectionWindow::advanceCounter(int64_t& counter) {
  // The counter never passes the last section, sectionNum() - 1.
  if (counter >= parser().sectionNum() - 1) return false;
  ++counter;
  return true;
}

ReadingWindow::Growth SectionWindow::growFollowing(int64_t& counter, Join) {
  if (!advanceCounter(counter)) return {};
  auto text = readSectionShared(counter);
  // On a failed read the counter is restored, so it still names the last section held.
  if (!text) --counter;
  return {std::move(text)};
}

ReadingWindow::Growth SectionWindow::growPreceding(const TextLayout& layout, int64_t& counter, Join) {
  const int64_t before = counter;
  const int64_t n = layout.getSwapSectionNum();
  if (!moveCounterBack(layout, counter)) return {};
  // before - n is the section just ahead of the first one held: counter 7 with three held reads
  // section 4.
  auto text = readSectionShared(before - n);
  if (!text) counter = before;
  return {std::move(text)};
}

// A previous section of -1 means the reader is at the head.
bool SectionWindow::isAtHead(TextReader& reader) { return reader.getPrevSection() == -1; }

int64_t SectionWindow::sectionBefore(TextReader&, int64_t v, const Titles&) { return v - 1; }

int64_t SectionWindow::sectionAfter(TextReader&, int64_t v, const Titles&) { return v + 1; }

float SectionWindow::percentAtLine(const TextLayout& layout, int64_t line, int64_t counter) {
  const int64_t t = layout.lineIndexTypeAtIndex(line);
  const double f = static_cast<double>(layout.startPosAtSelfSection(line));
  const int64_t s = sectionOfLoaded(t, layout.getSwapSectionNum(), counter);
  const double length = static_cast<double>(loadedSectionLength(layout, t));
  // Example: offset 500 in a 2000-character section gives inner 25, which is scaled by
  // getSubPercent() and added to the section's start percent. The result is capped at 100. A zero
  // length adds nothing.
  const double inner = length > 0 ? f * 100.0 / length : 0;
  return static_cast<float>(std::min(100.0, parser().getPercent(s) + inner * parser().getSubPercent() / 100.0));
}

ReadingWindow::Position SectionWindow::positionOf(const TextLayout& layout, int64_t line, int64_t shownSection) {
  // A negative line gives offset 0 in the shown section.
  return {static_cast<uint64_t>(shownSection), line >= 0 ? layout.startPosAtSelfSection(line) : 0};
}

void SectionWindow::addNeighbours(int64_t s, TextLayout& layout, int64_t& target, int64_t& counter) {
  if (s > 0) {
    if (auto before = readSection(s - 1)) {
      // Putting the text in front shifts every position, so `target` grows by that section's
      // length.
      layout.insertText(*before, 0);
      target += static_cast<int64_t>(before->size());
    }
  }
  if (s < parser().sectionNum() - 1) {
    if (auto after = readSection(s + 1)) {
      layout.appendText(*after, 0);
      // The counter stays at s when there is no following section, or when it cannot be read.
      counter = s + 1;
    }
  }
}

ReadingWindow::Jump SectionWindow::loadTitle(const JWBookTitle& title, TextLayout& layout, int64_t& target,
                                             int64_t& counter) {
  // A title's pos is its section number.
  const auto s = static_cast<int64_t>(title.pos());
  auto text = readSection(s);
  if (!text) {
    base::logError("reader: no section " + std::to_string(s));
    return Jump::Failed;
  }
  layout.setText(std::move(*text));
  target = title.offset();
  counter = s;
  addNeighbours(s, layout, target, counter);
  return Jump::Loaded;
}

// ---- EpubWindow.

EpubWindow::EpubWindow(std::shared_ptr<JWEpubParser> parser) : parser_(std::move(parser)) {}

JWSectionBookParser& EpubWindow::parser() { return *parser_; }

bool EpubWindow::start(const std::string& path, const std::shared_ptr<XRBook>&) {
  // bookOpened_ is handed to the parser along with the path.
  if (parser_->startParseFile(path, bookOpened_)) return true;
  base::logError("reader: cannot open " + path);
  return false;
}

std::optional<ReadingWindow::Titles> EpubWindow::makeTitles() {
  const auto entries = parser_->makeEpubContents();
  Titles titles;
  titles.reserve(entries.size());
  for (std::size_t i = 0; i < entries.size(); ++i) {
    auto title = std::make_shared<JWBookTitle>();
    title->setName(entries[i].value("text", ""));
    // An entry without playOrder points at section 0.
    title->setPos(static_cast<uint64_t>(entries[i].value("playOrder", 0)));
    // Titles are spread evenly by index: four entries get 0, 25, 50 and 75.
    title->setPercent(static_cast<float>(static_cast<double>(i) * 100.0 / static_cast<double>(entries.size())));
    titles.push_back(std::move(title));
  }
  return titles;
}

bool EpubWindow::isAtEnd(TextReader& reader, bool*) {
  // An EPUB book ends when there is no next section or when the visible section is the last one.
  return reader.getNextSection() == -1 || reader.getVisiableSectionNum() >= parser_->sectionNum() - 1;
}

ReadingWindow::Jump EpubWindow::loadPercent(float percent, TextLayout& layout, int64_t& target, int64_t& counter) {
  int64_t offset = 0;
  auto text = parser_->readRandomSectionDataFromPercent(percent, &offset);
  if (!text) return Jump::Failed;
  // Same handling of an empty section as in readSection.
  if (text->empty()) *text = u"\n";
  layout.setText(std::move(*text));
  // The section number is asked of the parser separately, at the same percent as the text.
  const int64_t s = parser_->getSectionNumAtPercent(percent);
  target = offset;
  counter = s;
  addNeighbours(s, layout, target, counter);
  return Jump::Loaded;
}

std::optional<std::string> EpubWindow::coverPath() { return parser_->getCoverPath(); }

std::optional<std::string> EpubWindow::bookTitle() { return parser_->getTitle(); }

std::optional<std::string> EpubWindow::bookCreator() { return parser_->getCreator(); }

// ---- OnlineWindow.

OnlineWindow::OnlineWindow(std::shared_ptr<JWOnlineBookParser> parser) : parser_(std::move(parser)) {}

JWSectionBookParser& OnlineWindow::parser() { return *parser_; }

bool OnlineWindow::start(const std::string& path, const std::shared_ptr<XRBook>& book) {
  if (parser_->startParseFileWithBook(book)) return true;
  base::logError("reader: cannot open " + path);
  return false;
}

std::optional<ReadingWindow::Titles> OnlineWindow::makeTitles() {
  // Each parser answers the contents of its own server.
  auto chapters = parser_->makeVQContents();
  // The ZS contents are tried only when the VQ contents give nothing; when both give nothing,
  // there are no titles.
  if (!chapters) chapters = parser_->makeZSContents();
  if (!chapters) return std::nullopt;
  Titles titles;
  titles.reserve(chapters->size());
  for (std::size_t i = 0; i < chapters->size(); ++i) {
    auto title = std::make_shared<JWBookTitle>();
    title->setName((*chapters)[i]->chapterTitle());
    // An online title's pos is its index in the chapter list.
    title->setPos(i);
    title->setPercent(static_cast<float>(static_cast<double>(i) * 100.0 / static_cast<double>(chapters->size())));
    titles.push_back(std::move(title));
  }
  return titles;
}

bool OnlineWindow::isAtEnd(TextReader& reader, bool* noMoreChapter) {
  // Always reports the end; the flag only says whether a next chapter exists.
  if (noMoreChapter) *noMoreChapter = reader.getNextSection() == -1;
  return true;
}

// A percent jump leaves the online window as it is.
ReadingWindow::Jump OnlineWindow::loadPercent(float, TextLayout&, int64_t&, int64_t&) { return Jump::Kept; }

std::optional<std::string> OnlineWindow::chapterLinkAt(TextReader& reader, double percent) {
  auto chapter = parser_->chapterAtIndex(reader.getSectionNum(percent));
  if (!chapter) return std::nullopt;
  return chapter->chapterLink();
}

void OnlineWindow::changeSource(const std::shared_ptr<XRBook>& book) {
  // When no parser is found for the record, the current one is kept, but it is still bound to the
  // new record.
  if (auto parser = JWOnlineBookParser::onlineParserFor(book->isVQOnlineBook())) parser_ = std::move(parser);
  parser_->startParseFileWithBook(book);
}
