// The open book behind the reading screen, driven without a window against the loopback
// stand-in: where opening places the reader, which page moves need the worker to fetch a
// chapter, and what saving writes in each save state.
#include <base/Notifications.h>
#include <base/TextCodec.h>
#include <gtest/gtest.h>

#include <functional>
#include <map>

#include "OnlineSources/OLOnlineParser.h"
#include "OnlineSources/Records/VQOLBookText.h"
#include "OnlineSources/Records/ZSBookText.h"
#include "ReadCore/Library/JWBookMark.h"
#include "ReadCore/Library/ReadBehaveManager.h"
#include "Reader/ReadingSession.h"
#include "Utilites/JWImageCacheManager.h"
#include "base/Hash.h"
#include "src/Reader/ReaderTestSupport.h"
#include "Utilites/NotificationNames.h"

namespace {

using namespace readertest;

const gfx::Rect kFrame(0, 0, 375, 667);

class Session : public ReaderTest {
 protected:
  void TearDown() override {
    if (session) runUntil([&] { return !session->isWorking(); }, 20);
    session.reset();
    ReaderTest::TearDown();
  }
  bool openSession(const XRBook& book) {
    session = ReadingSession::create(book);
    bool opened = false;
    session->open(kFrame, [&](const ReadingSession::Opening&) { opened = true; });
    return runUntil([&] { return opened && !session->isWorking(); }, 30) && session->reader();
  }
  struct Move {
    bool moved = false;
    bool afterWorker = false;
  };
  // One page forward or back, as a finished turn asks for it.
  Move move(bool forward) {
    Move result;
    bool placed = false;
    session->moveToNeighbour(forward, [&](bool moved, bool afterWorker) {
      placed = true;
      result = {moved, afterWorker};
    });
    EXPECT_TRUE(runUntil([&] { return placed && !session->isWorking(); }, 30));
    return result;
  }
  int64_t section() const { return session->reader()->getVisiableSection(); }
  std::u16string firstLine(PageType pageType) const {
    auto lines = session->reader()->pageLines(pageType);
    return lines.empty() ? std::u16string() : std::u16string(lines.front()->lineText);
  }

  std::shared_ptr<ReadingSession> session;
};

TEST_F(Session, PageMovesFetchOnTheWorkerOnlyTheUncachedChaptersTheyTakeIn) {
  for (const auto& kind : kOnlineKinds) {
    SCOPED_TRACE(kind.name);
    auto book = addOnlineBook(kind);
    for (int i : {0, 1, 3}) cacheChapter(kind, i);
    ASSERT_TRUE(openSession(*book));
    struct Entered : ReadingSession::Listener {
      int count = 0;
      void chapterEntered() override { ++count; }
    };
    auto entered = std::make_shared<Entered>();
    session->addListener(entered);
    int& posted = entered->count;
    std::vector<int64_t> workerSections;
    int guard = 0;
    for (Move m; guard < 400; ++guard) {
      const bool needed = session->neighbourNeedsWorker(true);
      m = move(true);
      EXPECT_EQ(m.afterWorker, needed);
      if (m.afterWorker) workerSections.push_back(section());
      if (!m.moved) break;
    }
    ASSERT_LT(guard, 400);
    EXPECT_EQ(section(), kChapters - 1);
    EXPECT_TRUE(session->reader()->isRealTail(nullptr));
    // Chapters 2, 4 and 5 came from the stand-in, once each, each announced once; the cached
    // ones never did.
    for (int i = 0; i < kChapters; ++i) EXPECT_EQ(chapterHits(kind, i), (i == 2 || i >= 4) ? 1 : 0) << "chapter " << i;
    EXPECT_EQ(workerSections.size(), 3u);
    EXPECT_EQ(posted, kChapters - 2) << "each chapter beyond the first two was announced once";

    // Back to the first page: every chapter is cached now, nothing needs the worker.
    for (guard = 0; guard < 400; ++guard) {
      const Move m = move(false);
      EXPECT_FALSE(m.afterWorker);
      if (!m.moved) break;
    }
    EXPECT_EQ(section(), 0);
    EXPECT_TRUE(session->reader()->isHead());
    for (int i = 0; i < kChapters; ++i) EXPECT_LE(chapterHits(kind, i), 1) << "chapter " << i;
    session.reset();
    runFor(0.1);
    JWBookManager::manager().deleteBookByBook(*book);
  }
}

TEST_F(Session, BackwardMoveFetchesTheChapterTheWindowTakesIn) {
  // The window holds the last chapters; going back it takes in chapter 3, which is not cached
  // while an earlier one is.
  auto book = addOnlineBook(kMakerBook);
  for (int i = 0; i < 3; ++i) cacheChapter(kMakerBook, i);
  savePosition(*book, kChapters - 1, 0);
  ASSERT_TRUE(openSession(*book));
  ASSERT_EQ(section(), kChapters - 1);
  EXPECT_EQ(chapterHits(kMakerBook, 3), 0);
  int workerMoves = 0;
  for (int i = 0; i < 400 && section() > 1; ++i) {
    workerMoves += move(false).afterWorker ? 1 : 0;
    EXPECT_EQ(firstLine(PageType::Prev).find(base::utf8ToUtf16(OLOnlineParser::kFetchFailedText)),
              std::u16string::npos);
  }
  EXPECT_EQ(workerMoves, 1);
  EXPECT_EQ(chapterHits(kMakerBook, 3), 1);
  EXPECT_EQ(chapterHits(kMakerBook, 2), 0);
}

struct OutOfBook {
  const char* name;
  int64_t pos;
  int64_t offset;
  float percent;
  int64_t section;  // where the page lands
  bool lastPageOfSection;
};

TEST_F(Session, PositionOutsideTheBookOpensAtTheNearestPage) {
  const OutOfBook cases[] = {
      {"chapter past the list", 99, 0, 300.f, kChapters - 1, true},
      {"offset past the chapter", 2, 1000000, 40.f, 2, true},
      {"negative offset", 2, -50, 40.f, 2, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto book = addOnlineBook(kMakerBook);
    savePosition(*book, c.pos, c.offset, c.percent);
    ASSERT_TRUE(openSession(*book));
    EXPECT_EQ(section(), c.section);
    if (!c.lastPageOfSection) {
      EXPECT_EQ(firstLine(PageType::Current), base::utf8ToUtf16(chapterTitle(static_cast<int>(c.section))));
    } else if (c.section == kChapters - 1) {
      EXPECT_TRUE(session->reader()->isRealTail(nullptr));
    } else {
      // The last page of its chapter: the page after it opens the next chapter.
      EXPECT_EQ(firstLine(PageType::Next), base::utf8ToUtf16(chapterTitle(static_cast<int>(c.section) + 1)));
    }
    session.reset();
    runFor(0.1);
    JWBookManager::manager().deleteBookByBook(*book);
  }
}

TEST_F(Session, UnusedSavedPositionIsKeptUntilTheReaderMoves) {
  auto book = addOnlineBook(kMakerBook);
  for (int i = 0; i < 3; ++i) cacheChapter(kMakerBook, i);
  savePosition(*book, 4, 10, 70.f);
  JWNetworkStatusManagement::setStatusReader([] { return 0u; });
  JWNetworkStatusManagement::shareManager().setNetworkStatus(0);
  ASSERT_TRUE(openSession(*book));
  EXPECT_EQ(section(), 0) << "the saved chapter is not cached and there is no network";
  EXPECT_EQ(session->saveState(), ReadingSession::SaveState::KeepsSaved);
  session->save();
  EXPECT_EQ(storedPosition(*book)->pos(), 4u);
  EXPECT_EQ(storedPosition(*book)->offset(), 10);
  EXPECT_EQ(JWBookManager::manager().latestReadBooks().size(), 1u) << "the book is still the one read last";

  session->userMoved();
  ASSERT_TRUE(move(true).moved);
  EXPECT_EQ(session->saveState(), ReadingSession::SaveState::Saves);
  session->save();
  EXPECT_EQ(storedPosition(*book)->pos(), 0u);
  EXPECT_GT(storedPosition(*book)->offset(), 0);
}

TEST_F(Session, SaveDuringARelayoutWaitsAndSavesThePageThenShown) {
  auto book = addOnlineBook(kMakerBook);
  savePosition(*book, 1, 0);
  ASSERT_TRUE(openSession(*book));
  for (int i = 0; i < 3; ++i) ASSERT_TRUE(move(true).moved);
  const float before = session->reader()->getPercent();
  bool relaidOut = false;
  std::shared_ptr<JWBookMark> storedWhenDone;
  // A narrower page: the first character stays, the line it starts moves.
  session->relayout(gfx::Rect(0, 0, 300, 600), 4, [&] {
    relaidOut = true;
    storedWhenDone = storedPosition(*book);
  });
  ASSERT_TRUE(session->isWorking());
  EXPECT_EQ(session->saveState(), ReadingSession::SaveState::WaitsForRelayout);
  session->save();
  EXPECT_EQ(session->saveState(), ReadingSession::SaveState::SavesAfterRelayout);
  ASSERT_TRUE(runUntil([&] { return relaidOut && !session->isWorking(); }, 30));
  ASSERT_TRUE(storedWhenDone);
  EXPECT_EQ(storedWhenDone->pos(), 1u) << "nothing was written while the reader was moving";
  EXPECT_EQ(storedWhenDone->offset(), 0);
  auto shown = session->reader()->saveBookMark();
  auto stored = storedPosition(*book);
  ASSERT_TRUE(stored);
  EXPECT_EQ(stored->pos(), shown->pos());
  EXPECT_EQ(stored->offset(), shown->offset());
  EXPECT_NEAR(stored->percent(), before, 1.0);
  EXPECT_EQ(session->saveState(), ReadingSession::SaveState::Saves);
}

// Leaving an EPUB book: its own cover becomes the shelf thumbnail only when the book is the
// library's first and has no cached thumbnail.
TEST_F(Session, LeavingGivesTheFrontEpubWithoutAThumbnailItsOwnCover) {
  const struct {
    const char* name;
    bool thumbCached;
    bool otherInFront;
    bool coverTaken;
  } cases[] = {
      {"front.epub", false, false, true}, {"cached.epub", true, false, false}, {"behind.epub", false, true, false}};
  auto& library = JWBookManager::manager();
  auto& images = JWImageCacheManager::manager();
  std::filesystem::create_directories(home() / "Documents");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::filesystem::copy_file(fixture("fuzz/epub_zip/seed-two-chapters.epub"), home() / "Documents" / c.name);
    auto book = std::make_shared<XRBook>();
    book->setBookName(c.name);
    book->setBookPath(std::string("Documents/") + c.name);
    const std::string shelfThumb = c.thumbCached ? "shelf-thumb" : "";
    if (c.thumbCached) images.cacheImage(gfx::Image::withColor(gfx::Color::black(), {4, 6}), shelfThumb);
    book->setBookThumb(shelfThumb);
    library.addBook(book);
    if (c.otherInFront) {
      auto other = std::make_shared<XRBook>();
      other->setBookName("other.txt");
      other->setBookPath("Documents/other.txt");
      library.addBook(other);
    }
    ASSERT_TRUE(openSession(*book));
    const auto cover = session->reader()->getCoverPath();
    ASSERT_TRUE(cover);
    session->setEpubOriCover();
    auto stored = library.bookAtIndex(c.otherInFront ? 1 : 0);
    ASSERT_EQ(stored->bookPath(), book->bookPath());
    EXPECT_EQ(stored->bookThumb(), c.coverTaken ? base::hashString(*cover) : shelfThumb);
    EXPECT_EQ(static_cast<bool>(images.imageWithName(stored->bookThumb())), c.thumbCached || c.coverTaken);
    session.reset();
  }
}

// A text book in the given encoding: chapters of paragraphs long enough to break into several
// lines, each paragraph named by its chapter and number, so that no two pages begin alike.
std::string textBookBytes(base::TextEncoding encoding) {
  static const std::u16string kPool =
      u"天地玄黄宇宙洪荒日月盈昃辰宿列张寒来暑往秋收冬藏闰余成岁律吕调阳云腾致雨露结为霜金生丽水玉出昆冈";
  std::u16string text;
  for (int c = 1; c <= 20; ++c) {
    text += u"第" + base::utf8ToUtf16(std::to_string(c)) + u"章 风起\n";
    for (int p = 1; p <= 12; ++p) {
      text += u"　　" + base::utf8ToUtf16(std::to_string(c) + "-" + std::to_string(p)) + u"：";
      const std::size_t length = 50 + static_cast<std::size_t>((c * 7 + p * 13) % 60);
      for (std::size_t k = 0; k < length; ++k)
        text += kPool[(static_cast<std::size_t>(c * 31 + p * 7) + k) % kPool.size()];
      text += u"。\n";
    }
  }
  std::string bytes = encoding == base::TextEncoding::Utf16LE ? std::string("\xFF\xFE") : std::string();
  bytes += base::encodeFromUtf16(text, encoding).value_or("");
  return bytes;
}

// A text book opened again at a place saved anywhere in it shows the line it was left on, in
// every encoding, wherever in the reader's window of blocks that line lies; and the place saved
// again at once is the record. (A text book's place is the byte where its window starts and
// the offset of the line in that window, not a chapter.)
TEST_F(Session, ATextBookReopensOnTheLineItWasLeftOnWhereverThatLineLies) {
  struct Book {
    const char* name;
    std::function<std::shared_ptr<XRBook>()> add;
  };
  auto addTextBook = [&](const std::string& name, base::TextEncoding encoding) {
    std::filesystem::create_directories(home() / "Documents");
    EXPECT_TRUE(base::writeFile(home() / "Documents" / name, textBookBytes(encoding)));
    return addDocument(name);
  };
  const Book books[] = {
      {"the fixture, UTF-8", [&] { return addLocal("text/sunzi-bingfa-simplified-utf-8.txt", "sunzi.txt"); }},
      {"UTF-8", [&] { return addTextBook("utf8.txt", base::TextEncoding::Utf8); }},
      {"GB 18030", [&] { return addTextBook("gb18030.txt", base::TextEncoding::Gb18030); }},
      {"UTF-16 LE", [&] { return addTextBook("utf16le.txt", base::TextEncoding::Utf16LE); }},
  };
  struct Place {
    std::shared_ptr<JWBookMark> record;
    std::u16string line;
  };
  for (const auto& b : books) {
    SCOPED_TRACE(b.name);
    auto book = b.add();
    ASSERT_TRUE(openSession(*book));
    // The byte where the book's text starts (after a byte order mark).
    const uint64_t start = session->reader()->saveBookMark()->pos();
    // Where the line shown lies: its block of the reader's window and how many blocks the
    // window holds, and whether the window starts at the book's start. A reopened book's window
    // starts where the saved one did, so the line lies in the same block of it.
    auto where = [&] {
      const auto& layout = session->reader()->textLayout();
      const int blocks =
          (layout.firstSectionLength() > 0) + (layout.secondSectionLength() > 0) + (layout.thirdSectionLength() > 0);
      const int64_t block = layout.lineIndexTypeAtIndex(session->reader()->firstLineIndex());
      const bool atStart = session->reader()->saveBookMark()->pos() == start;
      return std::string(atStart ? "window at the start, " : "window further in, ") + "line in block " +
             std::to_string(block) + " of " + std::to_string(blocks);
    };
    // Each kind of place, saved by the session as leaving saves it, with the line it shows:
    // paging to the end; at the end as the progress slider reaches it (the window holds the
    // block at the end and the one before it), paging on from there; and back to the start.
    std::map<std::string, Place> places;
    auto keep = [&] {
      const std::string key = where();
      if (places.count(key)) return;
      session->save();
      places[key] = {storedPosition(*book), firstLine(PageType::Current)};
    };
    keep();
    for (int guard = 0; guard < 2000 && move(true).moved; ++guard) keep();
    bool jumped = false;
    session->jumpToPercent(100, [&] { jumped = true; });
    ASSERT_TRUE(runUntil([&] { return jumped && !session->isWorking(); }, 30));
    keep();
    for (int guard = 0; guard < 2000 && move(true).moved; ++guard) keep();
    for (int guard = 0; guard < 2000 && move(false).moved; ++guard) keep();
    for (const char* wanted : {"window at the start, line in block 1 of 1", "window at the start, line in block 1 of 3",
                               "window at the start, line in block 2 of 3", "window further in, line in block 1 of 3",
                               "window further in, line in block 2 of 3", "window further in, line in block 3 of 3",
                               "window further in, line in block 1 of 2"}) {
      EXPECT_TRUE(places.count(wanted)) << "no place of the kind " << wanted;
    }
    session.reset();
    runFor(0.1);

    for (const auto& [kind, place] : places) {
      SCOPED_TRACE(kind);
      ReadBehaveManager::shareManager().saveReadEnv(place.record, book->bookPath(), false);
      ASSERT_TRUE(openSession(*book));
      EXPECT_EQ(base::utf16ToUtf8(firstLine(PageType::Current)), base::utf16ToUtf8(place.line));
      session->save();
      auto again = storedPosition(*book);
      ASSERT_TRUE(again);
      EXPECT_EQ(again->pos(), place.record->pos());
      EXPECT_EQ(again->offset(), place.record->offset());
      // The percent is worked out anew from the blocks read in: close, not always equal.
      EXPECT_NEAR(again->percent(), place.record->percent(), 1.0);
      session.reset();
      runFor(0.1);
    }
    JWBookManager::manager().deleteBookByBook(*book);
  }
}

}  // namespace
