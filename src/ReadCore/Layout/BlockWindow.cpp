#include "ReadCore/Layout/BlockWindow.h"

#include <algorithm>

#include "ReadCore/Layout/TextLayout.h"
#include "ReadCore/Layout/TextReader.h"
#include "ReadCore/Library/JWBookTitle.h"
#include "base/Log.h"

namespace {

ReadingWindow::Text shared(std::optional<std::u16string> text) {
  if (!text || text->empty()) return nullptr;
  return std::make_shared<const std::u16string>(std::move(*text));
}

ReadingWindow::Growth shared(std::optional<JWBlockBookParser::Growth> growth) {
  if (!growth) return {};
  return {shared(std::move(growth->text)), growth->joined};
}

// Puts text a growth read after / before the window into the layout: more of the section at that
// end when it was joined, else a section of its own. The window position `pos` after it.
int64_t takeFollowing(TextLayout& layout, const JWBlockBookParser::Growth& growth, int64_t pos) {
  return growth.joined ? layout.extendLastSection(growth.text, pos) : layout.appendText(growth.text, pos);
}
int64_t takePreceding(TextLayout& layout, const JWBlockBookParser::Growth& growth, int64_t pos) {
  return growth.joined ? layout.extendFirstSection(growth.text, pos) : layout.insertText(growth.text, pos);
}

const JWBlockBookParser::ShowsNothing kShowsNothing = [](std::u16string_view text) {
  return TextLayout::showsNothing(text);
};

}  // namespace

BlockWindow::BlockWindow(std::shared_ptr<JWBlockBookParser> parser) : parser_(std::move(parser)) {}

bool BlockWindow::start(const std::string& path, const std::shared_ptr<XRBook>&) {
  if (parser_->startParseFile(path)) return true;
  base::logError("reader: cannot open " + path);
  return false;
}

void BlockWindow::loadFirst(TextLayout& layout, int64_t&) {
  // One block only (with those after it while it shows nothing): the window grows as the pages
  // near its end.
  if (auto first = parser_->growForward(Join::No, kShowsNothing, kBlankRunLimit))
    layout.setText(std::move(first->text));
}

std::optional<ReadingWindow::Titles> BlockWindow::makeTitles() { return parser_->makeTxtContents(); }

bool BlockWindow::needsToGrow(const TextLayout& layout, int64_t line, bool next) const {
  if (next) return static_cast<int64_t>(layout.lines().size()) - line <= kGrowLines;
  return line <= kGrowLines;
}

bool BlockWindow::advanceCounter(int64_t&) { return false; }

ReadingWindow::Growth BlockWindow::growFollowing(int64_t&, Join join) {
  return shared(parser_->growForward(join, kShowsNothing, kBlankRunLimit));
}

ReadingWindow::Growth BlockWindow::growPreceding(const TextLayout&, int64_t&, Join join) {
  return shared(parser_->growBackward(join, kShowsNothing, kBlankRunLimit));
}

bool BlockWindow::isAtEnd(TextReader&, bool*) { return isAtEnd(); }

bool BlockWindow::isAtEnd() const {
  // The true end: the window reaches the end of the file.
  const auto positions = parser_->visiblePositions();
  return positions.empty() || positions.back() >= static_cast<uint64_t>(parser_->fileSize());
}

bool BlockWindow::isAtHead(TextReader&) { return parser_->isAtBeginPos(); }

int64_t BlockWindow::sectionBefore(TextReader& reader, int64_t, const Titles& contents) {
  const float p = reader.getPercent();
  for (int64_t j = static_cast<int64_t>(contents.size()) - 1; j >= 0; --j) {
    if (contents[static_cast<std::size_t>(j)]->percent() <= p) return std::max<int64_t>(0, j - 1);
  }
  return 0;
}

int64_t BlockWindow::sectionAfter(TextReader& reader, int64_t, const Titles& contents) {
  const float p = reader.getPercent();
  for (std::size_t j = 0; j < contents.size(); ++j) {
    if (contents[j]->percent() >= p) return static_cast<int64_t>(j);
  }
  return 0;
}

float BlockWindow::percentAtLine(const TextLayout& layout, int64_t line, int64_t) {
  float inner = 0;
  const int64_t length = layout.getTextLength();
  if (line < static_cast<int64_t>(layout.lines().size()) && length > 0) {
    inner = static_cast<float>(layout.lines()[static_cast<std::size_t>(line)]->startPos) * 100.0f /
            static_cast<float>(length);
  }
  return std::min(100.0f, parser_->getPercent() + static_cast<float>(inner * parser_->getSubPercent() / 100.0));
}

std::optional<float> BlockWindow::percentWithoutLines() { return std::min(100.0f, parser_->getPercent()); }

ReadingWindow::Position BlockWindow::positionOf(const TextLayout& layout, int64_t line, int64_t) {
  return {parser_->getVisibleFirstPos(), line >= 0 ? layout.lines()[static_cast<std::size_t>(line)]->startPos : 0};
}

ReadingWindow::Jump BlockWindow::loadTitle(const JWBookTitle& title, TextLayout& layout, int64_t& target,
                                           int64_t& counter) {
  const auto saved = parser_->visiblePositions();
  // Puts the parser's window back where the reader's window is.
  auto restore = [&] { parser_->restoreVisiblePositions(saved); };
  auto text = parser_->readRandomSectionDataFromPos(title.pos());
  if (!text || text->empty()) {
    restore();
    base::logError("reader: no text at byte " + std::to_string(title.pos()));
    return Jump::Failed;
  }
  const int64_t before = startWindow(std::move(*text), layout);
  while (layout.getSwapSectionNum() < 3) {
    auto more = parser_->growForward(Join::No, kShowsNothing, kBlankRunLimit);
    if (!more) break;
    takeFollowing(layout, *more, 0);
  }
  // The window saved can hold more text than three blocks read afresh (blocks read backward end
  // elsewhere, sections were joined): read on, into the last section, until the text holds the
  // place's first character, within kReopenLimit bytes.
  const uint64_t limit = title.pos() + kReopenLimit;
  while (title.offset() >= layout.getTextLength() - before && parser_->visiblePositions().back() < limit) {
    auto more = parser_->growForward(Join::UnlessBlank, kShowsNothing, kBlankRunLimit);
    if (!more) break;
    if (!more->joined) {
      // Blank lines past kBlankRunLimit: the place is out of reach.
      restore();
      base::logError("reader: no text at offset " + std::to_string(title.offset()) + " from byte " +
                     std::to_string(title.pos()) + " within the blank lines read");
      return Jump::Failed;
    }
    layout.extendLastSection(more->text, 0);
  }
  // A place past all the text read from its block on is no place in this book (a damaged
  // record): the jump fails, so the caller falls back to the record's percent.
  if (title.offset() > layout.getTextLength() - before) {
    restore();
    base::logError("reader: no text at offset " + std::to_string(title.offset()) + " from byte " +
                   std::to_string(title.pos()));
    return Jump::Failed;
  }
  target = before + title.offset();
  // The counter takes the block's byte position.
  counter = static_cast<int64_t>(title.pos());
  return Jump::Loaded;
}

ReadingWindow::Jump BlockWindow::loadPercent(float percent, TextLayout& layout, int64_t& target, int64_t&) {
  const auto saved = parser_->visiblePositions();
  auto text = parser_->readRandomSectionData(percent);
  if (!text || text->empty()) {
    parser_->restoreVisiblePositions(saved);
    return Jump::Failed;
  }
  int64_t before = startWindow(std::move(*text), layout);
  if (auto earlier = parser_->growBackward(Join::No, kShowsNothing, kBlankRunLimit);
      earlier && !earlier->text.empty()) {
    before = takePreceding(layout, *earlier, before);
  }
  // 100 characters before the start of the block at the percent.
  if (before > 0) target = before - 100;
  return Jump::Loaded;
}

int64_t BlockWindow::startWindow(std::u16string text, TextLayout& layout) {
  const bool nothing = TextLayout::showsNothing(text);
  layout.setText(std::move(text));
  if (!nothing) return 0;
  if (auto more = parser_->growForward(Join::UnlessBlank, kShowsNothing, kBlankRunLimit))
    takeFollowing(layout, *more, 0);
  if (!TextLayout::showsNothing(layout.textSb()) || !isAtEnd()) return 0;
  // Blank lines to the file's end: the window starts at the text before them.
  auto earlier = parser_->growBackward(Join::UnlessBlank, kShowsNothing, kBlankRunLimit);
  if (!earlier) return 0;
  return takePreceding(layout, *earlier, 0);
}
