// The reading screen driven headless against the loopback stand-in: opening at the saved
// position, turning pages across chapter ends, the end toasts, the life cycle, leaving, the
// status line, local books, and positions that must not be lost or must not crash.
#include <cstdio>
#include <regex>

#include <base/Files.h>
#include <base/Notifications.h>
#include <base/TextCodec.h>
#include <base/UserDefaults.h>
#include <gtest/gtest.h>

#include "OnlineSources/OLOnlineParser.h"
#include "OnlineSources/Records/VQOLBookText.h"
#include "OnlineSources/Records/ZSBookText.h"
#include "ReadCore/Library/JWBookMark.h"
#include "ReadCore/Library/ReadBehaveManager.h"
#include "Reader/ReadingClock.h"
#include "Reader/TutrialReadingView.h"
#include "src/Reader/ReaderTestSupport.h"
#include "ui/Application.h"
#include "ui/Device.h"
#include "Utilites/NotificationNames.h"

namespace {

using namespace readertest;
namespace fs = std::filesystem;

std::u16string u16(const std::string& s) { return base::utf8ToUtf16(s); }

bool contains(const std::u16string& text, const std::string& part) {
  return text.find(u16(part)) != std::u16string::npos;
}

// The last words of a chapter: ten characters before its closing full stop.
std::string lastWords(int chapter) {
  const std::u16string body = u16(chapterBody(chapter));
  return base::utf16ToUtf8(body.substr(body.size() - 12, 10));
}

class ReadingScreen : public ReaderTest {
 protected:
  int64_t section() const { return reader->textReader()->getVisiableSection(); }
  void goOffline() {
    JWNetworkStatusManagement::setStatusReader([] { return 0u; });
    JWNetworkStatusManagement::shareManager().setNetworkStatus(0);
  }
  void leave() {
    reader->doBack();
    runFor(0.2);
  }
};

TEST_F(ReadingScreen, OnlineBookOfEachKindOpensAtItsSavedPositionBehindTheBusyIndicator) {
  for (const auto& kind : kOnlineKinds) {
    SCOPED_TRACE(kind.name);
    auto book = addOnlineBook(kind);
    savePosition(*book, 2, 0);
    present(*book);
    ASSERT_TRUE(JWAnimationView::current()) << "the opening runs behind the busy indicator";
    EXPECT_FALSE(reader->textReader());
    ASSERT_TRUE(runUntil([&] { return reader->textReader() && !reader->isWorking(); }, 30));
    EXPECT_FALSE(JWAnimationView::current());
    EXPECT_EQ(section(), 2);
    EXPECT_EQ(pageText().rfind(u16(chapterTitle(2)), 0), 0u) << base::utf16ToUtf8(pageText()).substr(0, 60);
    EXPECT_TRUE(reader->ring().prev());
    EXPECT_TRUE(reader->ring().next());
    // The contents come from the chapter list and are kept as the book's contents record.
    ASSERT_EQ(reader->titleArray().size(), static_cast<size_t>(kChapters));
    EXPECT_EQ(reader->titleArray()[3]->name(), chapterTitle(3));
    EXPECT_EQ(reader->titleArray()[3]->pos(), 3u);
    EXPECT_FLOAT_EQ(reader->titleArray()[3]->percent(), 50.f);
    EXPECT_TRUE(fs::exists(ReadBehaveManager::recordDirectory(true) + "/" + kind.bookId + "_title.json"));
    // Chapters 1 to 3 were fetched for the window; the others are not cached.
    EXPECT_TRUE(reader->textReader()->isChapterSwapAtIndex(2, kind.bookId));
    EXPECT_FALSE(reader->textReader()->isChapterSwapAtIndex(5, kind.bookId));
    EXPECT_FALSE(reader->textReader()->isChapterSwapAtIndex(kChapters, kind.bookId));
    EXPECT_FALSE(reader->textReader()->isChapterSwapAtIndex(-1, kind.bookId));
    leave();
    reader.reset();
    nav.reset();
    runFor(0.1);
  }
}

TEST_F(ReadingScreen, TapsTurnAcrossChapterEndsFetchingAnUncachedChapterOnce) {
  for (const auto& kind : kOnlineKinds) {
    SCOPED_TRACE(kind.name);
    auto book = addOnlineBook(kind);
    ASSERT_TRUE(open(*book));
    struct Entered : ReadingSession::Listener {
      int count = 0;
      void chapterEntered() override { ++count; }
    };
    auto entered = std::make_shared<Entered>();
    reader->session()->addListener(entered);
    int& posted = entered->count;
    EXPECT_EQ(section(), 0);
    EXPECT_EQ(chapterHits(kind, 2), 0);
    std::vector<std::u16string> pages{pageText()};
    for (int i = 0; i < 100 && section() < 1; ++i) {
      tapNext();
      pages.push_back(pageText());
      ASSERT_NE(pages[pages.size() - 1], pages[pages.size() - 2]) << "a tap in the next-page zone turns";
    }
    ASSERT_EQ(section(), 1);
    EXPECT_TRUE(contains(pageText(), chapterTitle(1)));
    // The window took in chapter 3 from the stand-in, behind the indicator, announced once.
    EXPECT_EQ(posted, 1);
    EXPECT_EQ(chapterHits(kind, 2), 1);
    EXPECT_TRUE(reader->textReader()->isChapterSwapAtIndex(2, kind.bookId));
    EXPECT_FALSE(JWAnimationView::current() && JWAnimationView::current()->labelText().empty());

    // Back across the chapter end to the first page, then the first-page toast.
    for (int i = 0; i < 100 && !reader->textReader()->isHead(); ++i) tapPrev();
    EXPECT_EQ(section(), 0);
    EXPECT_EQ(pageText(), pages.front()) << "backward pages meet the forward ones";
    ui().tap({30, 300});
    runFor(0.1);
    EXPECT_TRUE(ui().findByText(XRReadingViewController::kFirstPageToast));
    EXPECT_EQ(pageText(), pages.front());

    // Forward to the end of the book: the last page holds the book's last words.
    for (int i = 0; i < 400 && !ui().findByText(XRReadingViewController::kLastPageToast); ++i) {
      ui().tap({340, 600});
      settle();
    }
    ASSERT_TRUE(ui().findByText(XRReadingViewController::kLastPageToast));
    EXPECT_EQ(section(), kChapters - 1);
    EXPECT_TRUE(contains(pageText(), lastWords(kChapters - 1)));
    EXPECT_EQ(posted, kChapters - 2) << "each chapter beyond the first two was announced once";
    for (int i = 0; i < kChapters; ++i) EXPECT_EQ(chapterHits(kind, i), 1) << "chapter " << i;
    leave();
    reader.reset();
    nav.reset();
    runFor(1.2);
  }
}

TEST_F(ReadingScreen, BackgroundAndForegroundSaveAndRestoreLeavingWritesThatBookOnly) {
  auto other = addOnlineBook(kZSBook);
  auto book = addOnlineBook(kMakerBook);
  ASSERT_TRUE(open(*book));
  for (int i = 0; i < 3; ++i) tapNext();
  const std::u16string shown = pageText();
  const float percent = reader->textReader()->getPercent();
  ASSERT_GT(percent, 0.f);

  base::NotificationCenter::defaultCenter().post("gotoBackground");
  EXPECT_FALSE(reader->ring().current());
  EXPECT_FALSE(reader->ring().prev());
  EXPECT_FALSE(reader->ring().next());
  ASSERT_TRUE(reader->screenShootView());
  EXPECT_TRUE(reader->screenShootView()->superview());
  auto stored = storedPosition(*book);
  ASSERT_TRUE(stored);
  EXPECT_FLOAT_EQ(stored->percent(), percent);

  base::NotificationCenter::defaultCenter().post("gotoForgeround");
  EXPECT_FALSE(reader->screenShootView());
  ASSERT_TRUE(reader->ring().current());
  EXPECT_EQ(pageText(), shown);
  tapNext();

  int exits = 0;
  auto watch = base::NotificationCenter::defaultCenter().addObserver(notify::kExitReading, nullptr,
                                                                     [&](const base::Notification&) { ++exits; });
  const float leftAt = reader->textReader()->getPercent();
  leave();
  EXPECT_EQ(exits, 1);
  EXPECT_TRUE(fs::exists(ReadBehaveManager::recordDirectory(true) + "/" + kMakerBook.bookId + "_readenv.json"));
  EXPECT_FALSE(fs::exists(ReadBehaveManager::recordDirectory(true) + "/" + kZSBook.bookId + "_readenv.json"));
  EXPECT_FLOAT_EQ(storedPosition(*book)->percent(), leftAt);
  auto& library = JWBookManager::manager();
  library.reLoad();
  EXPECT_FLOAT_EQ(static_cast<float>(library.getBookFromBookId(kMakerBook.bookId)->progress()), leftAt);
  EXPECT_EQ(library.getBookFromBookId(kZSBook.bookId)->progress(), 0);
  auto recent = library.latestReadBooks();
  ASSERT_EQ(recent.size(), 1u);
  EXPECT_EQ(recent.front()->bookId(), kMakerBook.bookId);
  EXPECT_FALSE(nav->presentingViewController());
  EXPECT_FALSE(reader->timer());
  (void)other;
}

// The program's end (or a minimised window) while the book opens on a worker: the application
// goes to the background before the reader is there, and the place is saved once it is.
TEST_F(ReadingScreen, ABookThatFinishesOpeningInTheBackgroundSavesItsPlace) {
  auto book = addLocal("text/sunzi-bingfa-simplified-utf-8.txt", "sunzi.txt");
  present(*book);
  ASSERT_FALSE(reader->textReader()) << "the opening comes back to the main thread only as the loop runs";
  auto& app = ui::Application::shared();
  app.enterBackground();
  base::NotificationCenter::defaultCenter().post("gotoBackground");
  EXPECT_FALSE(storedPosition(*book));
  ASSERT_TRUE(runUntil([&] { return reader->textReader() && !reader->isWorking(); }, 30));
  EXPECT_TRUE(storedPosition(*book)) << "the place of a book that opened in the background was not saved";
  EXPECT_FALSE(reader->ring().current()) << "its pages go, as on going to the background";
  auto recent = JWBookManager::manager().latestReadBooks();
  ASSERT_EQ(recent.size(), 1u);
  EXPECT_EQ(recent.front()->bookName(), book->bookName());

  app.enterForeground();
  base::NotificationCenter::defaultCenter().post("gotoForgeround");
  EXPECT_TRUE(reader->ring().current());
}

TEST_F(ReadingScreen, StatusLineShowsTimePercentAndBatteryGauge) {
  ui::Device::current().setBatteryMonitoringEnabled(true);
  ui::Device::current().setBatteryLevel(0.5);
  auto book = addOnlineBook(kMakerBook);
  savePosition(*book, 2, 0);
  // The clock's text is read from the wall clock: a minute may turn while the pages are built.
  const std::string timeBefore = ReadingClock(std::weak_ptr<ReadingClock::Host>()).timeString();
  ASSERT_TRUE(open(*book));
  tapNext();
  auto page = reader->ring().current();
  ASSERT_TRUE(page);
  auto info = page->readingInfoView();
  const std::string timeAfter = reader->curTimeString();
  char expected[32];
  std::snprintf(expected, sizeof expected, "%.2f %%", static_cast<double>(page->percent()));
  EXPECT_EQ(info->percentLabel()->text(), expected);
  EXPECT_TRUE(std::regex_match(info->percentLabel()->text(), std::regex(R"(\d+\.\d\d %)")));
  EXPECT_TRUE(info->timeLabel()->text() == timeBefore || info->timeLabel()->text() == timeAfter)
      << info->timeLabel()->text() << " is neither " << timeBefore << " nor " << timeAfter;
  EXPECT_TRUE(std::regex_match(info->timeLabel()->text(), std::regex(R"(\d\d:\d\d|(上午|下午) \d\d:\d\d)")));
  EXPECT_FLOAT_EQ(info->batteryLevel(), 0.5f);

  // The gauge: the left half of the body is filled, the right half is not.
  gfx::Image shot = ui().render();
  EXPECT_EQ(info->frame(), gfx::Rect(0, 667 - 22, 375, 22));
  ui().screenshot("reader-status-line");
  const gfx::Rect body = info->convertRectTo(info->batteryBodyRect(), nullptr);
  const double y = body.origin.y + body.size.height / 2;
  auto inkAt = [&](double x) {
    gfx::Color c = shot.pixelColor(static_cast<int>(x * 2), static_cast<int>(y * 2));
    return c.r + c.g + c.b;
  };
  EXPECT_LT(inkAt(body.origin.x + body.size.width * 0.25), inkAt(body.origin.x + body.size.width * 0.75) - 0.1);

  page->setSectionStr("", 3.14159f);
  EXPECT_EQ(info->percentLabel()->text(), "3.14 %");
}

TEST_F(ReadingScreen, SaveBeforeTheReaderExistsSavesNothing) {
  auto book = addOnlineBook(kMakerBook);
  savePosition(*book, 3, 0, 55.f);
  auto& library = JWBookManager::manager();
  auto record = library.getBookFromBookId(kMakerBook.bookId);
  record->setProgress(55);
  library.updateBookInfoAtIndex(*record, library.indexOfBook(*record));
  present(*book);
  ASSERT_FALSE(reader->textReader());
  reader->gotoBackgroundNotification();
  EXPECT_EQ(storedPosition(*book)->pos(), 3u);
  EXPECT_FLOAT_EQ(static_cast<float>(library.getBookFromBookId(kMakerBook.bookId)->progress()), 55.f);
  EXPECT_TRUE(library.latestReadBooks().empty());
  ASSERT_TRUE(runUntil([&] { return reader->textReader() && !reader->isWorking(); }, 30));
  EXPECT_EQ(section(), 3);
}

// ---- Local books.

class LocalBooks : public ReadingScreen {};

TEST_F(LocalBooks, TxtAndEpubOpenAndTurn) {
  const std::pair<const char*, const char*> books[] = {{"text/sunzi-bingfa-simplified-utf-8.txt", "sunzi.txt"},
                                                       {"epub/debmake-doc.zh-cn.epub", "debmake.epub"}};
  for (const auto& [fixtureName, name] : books) {
    SCOPED_TRACE(name);
    auto book = addLocal(fixtureName, name);
    // The book's cover picture is one the image decoder cannot read; the shelf cover stays.
    if (std::string(name).ends_with(".epub")) expectErrorLog("Image: cannot read");
    ASSERT_TRUE(open(*book));
    const std::u16string first = pageText();
    ASSERT_FALSE(first.empty());
    std::vector<std::u16string> pages{first};
    for (int i = 0; i < 5; ++i) {
      tapNext();
      pages.push_back(pageText());
      EXPECT_NE(pages.back(), pages[pages.size() - 2]);
    }
    for (int i = 0; i < 5; ++i) {
      tapPrev();
      EXPECT_EQ(pageText(), pages[pages.size() - 2 - i]);
    }
    ui().tap({30, 300});
    runFor(0.1);
    EXPECT_TRUE(ui().findByText(XRReadingViewController::kFirstPageToast));
    if (std::string(name).ends_with(".epub")) {
      EXPECT_FALSE(reader->titleArray().empty());
    }
    leave();
    EXPECT_TRUE(storedPosition(*book));
    reader.reset();
    nav.reset();
    runFor(1.2);
  }
}

TEST_F(LocalBooks, TxtPositionPastTheFileOpensAtTheEnd) {
  auto book = addLocal("text/sunzi-bingfa-simplified-utf-8.txt", "sunzi.txt");
  savePosition(*book, 50000000, 0, 250.f);
  expectErrorLog("no text at byte");
  ASSERT_TRUE(open(*book));
  EXPECT_TRUE(reader->textReader()->isRealTail(nullptr));
}

// A damaged record whose offset lies past all the text of its block on (1e15) opens at the
// record's percent, and leaving saves a place there, not the book's end.
TEST_F(LocalBooks, TxtOffsetPastTheTextOpensAtTheRecordsPercent) {
  auto book = addLocal("text/sunzi-bingfa-simplified-utf-8.txt", "sunzi.txt");
  savePosition(*book, 0, 1000000000000000, 15.23f);
  expectErrorLog("no text at offset");
  ASSERT_TRUE(open(*book));
  EXPECT_FALSE(reader->textReader()->isRealTail(nullptr));
  EXPECT_NEAR(reader->textReader()->getPercent(), 15.23, 5);
  leave();
  auto saved = storedPosition(*book);
  ASSERT_TRUE(saved);
  EXPECT_NEAR(saved->percent(), 15.23, 5) << "the record's percent, not the book's end";
}

// ---- Tap zones.

// The first book read after an update shows how the page zones work; its close button sits in
// the next-page zone, and closing the overlay leaves the first page on screen.
TEST_F(LocalBooks, ClosingTheReadingTutorialDoesNotTurnThePage) {
  base::UserDefaults::standard().setBool("firshRead", true);
  auto book = addLocal("text/sunzi-bingfa-simplified-utf-8.txt", "sunzi.txt");
  ASSERT_TRUE(open(*book));
  std::shared_ptr<TutrialReadingView> tutorial;
  for (const auto& sub : reader->view()->subviews())
    if (auto t = std::dynamic_pointer_cast<TutrialReadingView>(sub)) tutorial = t;
  ASSERT_TRUE(tutorial);
  ui().window()->layoutIfNeeded();
  const std::u16string first = pageText();
  ASSERT_FALSE(first.empty());
  ASSERT_EQ(reader->getTapLocation(tutorial->exitButton()->frame().center()), XRTapZoneNext);
  ui().tap(*tutorial->exitButton());
  settle();
  runFor(0.4);
  EXPECT_FALSE(tutorial->superview());
  EXPECT_EQ(pageText(), first);
  EXPECT_FALSE(base::UserDefaults::standard().boolForKey("firshRead"));
  // The next-page zone turns as ever once the overlay is gone.
  tapNext();
  EXPECT_NE(pageText(), first);
}

TEST_F(LocalBooks, TapZonesAreFractionsOfTheScreen) {
  struct Case {
    double x, y;
    XRTapZone zone;
  };
  const double w = 375, h = 667;
  const Case cases[] = {
      {0.5 * w, 0.1 * h, XRTapZonePrev},   {0.5 * w, 0.9 * h, XRTapZoneNext}, {0.5 * w, 0.5 * h, XRTapZoneMenu},
      {0.8 * w, 0.1 * h, XRTapZoneNext},   {0.1 * w, 0.9 * h, XRTapZonePrev}, {w / 4, 0.9 * h, XRTapZoneMenu},
      {3 * w / 4, 0.1 * h, XRTapZoneMenu},
  };
  auto book = addLocal("text/sunzi-bingfa-simplified-utf-8.txt", "sunzi.txt");
  ASSERT_TRUE(open(*book));
  ASSERT_EQ(reader->view()->bounds(), gfx::Rect(0, 0, w, h));
  for (const auto& c : cases) EXPECT_EQ(reader->getTapLocation({c.x, c.y}), c.zone) << c.x << "," << c.y;
  // A tap in the menu zone opens the menu; with the menu open the tool bar's strip ignores taps.
  const std::u16string shown = pageText();
  ui().tap({w / 2, h / 2});
  runFor(0.4);
  EXPECT_TRUE(reader->isManueMode());
  EXPECT_EQ(reader->getTapLocation({w / 2, h - 20}), XRTapZoneToolBar);
  ui().tap({w / 2, h - 20});
  runFor(0.4);
  EXPECT_TRUE(reader->isManueMode());
  EXPECT_EQ(pageText(), shown);
  // A next-page tap with the menu open turns and closes the menu.
  ui().tap({w - 20, h / 2});
  settle();
  EXPECT_FALSE(reader->isManueMode());
  EXPECT_NE(pageText(), shown);
}

TEST(TurnHelpers, PullDownTest) {
  EXPECT_TRUE(XRReadingViewController::isMoveDownWithFromPoint({100, 100}, {110, 120}));
  EXPECT_TRUE(XRReadingViewController::isMoveDownWithFromPoint({100, 100}, {110.9, 119}));
  EXPECT_FALSE(XRReadingViewController::isMoveDownWithFromPoint({100, 100}, {112, 120}));
  EXPECT_FALSE(XRReadingViewController::isMoveDownWithFromPoint({100, 100}, {50, 100}));
}

}  // namespace
