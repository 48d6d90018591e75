// The open book behind the reading screen, driven without a window against the loopback
// stand-in: where opening places the reader, which page moves need the worker to fetch a
// chapter, and what saving writes in each save state.
#include <base/Notifications.h>
#include <base/TextCodec.h>
#include <gtest/gtest.h>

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

}  // namespace
