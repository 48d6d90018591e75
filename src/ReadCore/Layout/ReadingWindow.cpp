/*
 * Chooses the window type for each kind of book and holds helpers that all windows share, plus
 * EmptyWindow, whose methods load nothing and answer with zeros, no growth and Kept jumps.
 */
#include "ReadCore/Layout/ReadingWindow.h"

#include "ReadCore/Layout/BlockWindow.h"
#include "ReadCore/Layout/SectionWindow.h"
#include "ReadCore/Layout/TextLayout.h"
#include "ReadCore/Layout/TextReader.h"
#include "ReadCore/Library/XRBook.h"
#include "ReadCore/Parsers/JWEpubParser.h"
#include "ReadCore/Parsers/JWOnlineBookParser.h"
#include "ReadCore/Parsers/JWTxtParser.h"
#include "base/Log.h"

std::unique_ptr<ReadingWindow> ReadingWindow::forBook(JWBookKind kind, const std::shared_ptr<XRBook>& book) {
  switch (kind) {
    case JWBookKind::Text:
      return std::make_unique<BlockWindow>(JWTxtParser::txtParser());
    case JWBookKind::Epub:
      return std::make_unique<EpubWindow>(JWEpubParser::epubParser());
    case JWBookKind::Online:
      // The online parser is chosen by whether the book record is one of the second service's
      // books.
      if (auto parser = JWOnlineBookParser::onlineParserFor(book && book->isVQOnlineBook())) {
        return std::make_unique<OnlineWindow>(std::move(parser));
      }
      base::logError("reader: no parser for online books");
      break;
    case JWBookKind::Umd:
      break;
  }
  // UMD books, and online books with no registered parser, get a window that loads nothing.
  return std::make_unique<EmptyWindow>();
}

bool ReadingWindow::moveCounterBack(const TextLayout& layout, int64_t& counter) {
  const int64_t n = layout.getSwapSectionNum();
  // counter - n + 1 is the window's first section. With counter 5 and n 3 the first section is 3,
  // so the function returns true and the counter becomes 4. With counter 2 and n 3 the first
  // section is 0, so it returns false.
  if (counter - n + 1 <= 0) return false;
  // With fewer than three sections held, the window just gains the one in front, and the last
  // section held stays the same.
  if (n == 3) --counter;
  return true;
}

void ReadingWindow::endParsers() {
  JWEpubParser::destroy();
  JWTxtParser::destroy();
  JWOnlineBookParser::destroyYSParser();
}

// ---- EmptyWindow.

bool EmptyWindow::start(const std::string&, const std::shared_ptr<XRBook>&) { return true; }

void EmptyWindow::loadFirst(TextLayout&, int64_t&) {}

bool EmptyWindow::needsToGrow(const TextLayout&, int64_t, bool) const { return false; }

bool EmptyWindow::advanceCounter(int64_t&) { return false; }

ReadingWindow::Growth EmptyWindow::growFollowing(int64_t&, Join) { return {}; }

ReadingWindow::Growth EmptyWindow::growPreceding(const TextLayout&, int64_t&, Join) { return {}; }

bool EmptyWindow::isAtEnd(TextReader&, bool*) { return true; }

// EmptyWindow is at the head only when the reader reports no previous section (-1).
bool EmptyWindow::isAtHead(TextReader& reader) { return reader.getPrevSection() == -1; }

int64_t EmptyWindow::sectionBefore(TextReader&, int64_t, const Titles&) { return 0; }

int64_t EmptyWindow::sectionAfter(TextReader&, int64_t, const Titles&) { return 0; }

float EmptyWindow::percentAtLine(const TextLayout&, int64_t, int64_t) { return 0; }

ReadingWindow::Position EmptyWindow::positionOf(const TextLayout&, int64_t, int64_t) { return {}; }

ReadingWindow::Jump EmptyWindow::loadTitle(const JWBookTitle&, TextLayout&, int64_t&, int64_t&) { return Jump::Kept; }

ReadingWindow::Jump EmptyWindow::loadPercent(float, TextLayout&, int64_t&, int64_t&) { return Jump::Kept; }
