// The reading screen with its contents and bookmark side panel, the chapter clock that follows
// a jump chosen there, and the progress slider of a plain-text book, driven headless on a
// 375 by 667 screen against the loopback stand-in.
#include <chrono>
#include <filesystem>
#include <thread>

#include <gtest/gtest.h>

#include "ReadCore/Library/JWBookMark.h"
#include "ReadCore/Library/JWBookTitle.h"
#include "ReadCore/Library/ReadBehaveManager.h"
#include "Reader/JWBookMarkTitleCell.h"
#include "src/Reader/ReaderTestSupport.h"
#include "ui/AlertView.h"

namespace {

using namespace readertest;
namespace fs = std::filesystem;

// Two hundred chapters give 202 contents rows: one per chapter, plus the book-name row and the
// ornament row.
constexpr int kLongBook = 200;

// Every panel test runs on a 375 by 667 screen, the size the fixed taps and frames below assume.
class ReaderPanel : public ReaderTest {
 protected:
  void SetUp() override {
    ReaderTest::SetUp();
    useScreen(375, 667);
  }

  // The maker's book with `chapters` chapters, in the stand-in's catalogue and in the library.
  std::shared_ptr<XRBook> addLongMakerBook(int chapters) {
    using nlohmann::json;
    // Builds the catalogue JSON: one title and link per chapter, plus a map from each link to its
    // body text.
    json list = json::array(), texts = json::object();
    for (int i = 0; i < chapters; ++i) {
      list.push_back({{"title", longTitle(i)}, {"link", chapterLink(kMakerBook, i)}});
      texts[chapterLink(kMakerBook, i)] = chapterBody(i);
    }
    json maker = {{"books", json::array({{{"_id", 9101},
                                          {"title", "潮声"},
                                          {"author", "海边人"},
                                          {"shortIntro", "小镇的故事"},
                                          {"booksites", json::array({{{"id", 701},
                                                                      {"domain", "潮声书馆"},
                                                                      {"link", kMakerBook.linkBase},
                                                                      {"gmt_modified", "2015-06-01T12:30:00+08:00"},
                                                                      {"chapters", list}}})}}})},
                  {"chapters", texts}};
    // The catalogue is written first; the library entry, folder and saved chapter list that follow
    // describe the same chapters, so the reader's list and the served texts agree row by row.
    base::writeFile(catalogue_ / "maker" / "online_books.json", maker.dump());
    auto& library = JWBookManager::manager();
    auto folder = library.createVQBookPathWithBookid(kMakerBook.bookId);
    auto book = std::make_shared<XRBook>();
    book->setBookId(kMakerBook.bookId);
    book->setBookName("潮声");
    book->setIsOnlineBook(true);
    book->setIsVQOnlineBook(true);
    // An empty path is used when the folder or its relative path is absent, rather than failing at
    // this point.
    book->setBookPath(ToolUtility::getBookRelativePath(folder.value_or("")).value_or(""));
    book->setBookSource(kMakerBook.linkBase);
    book->setBookSourceId(kMakerBook.sourceId);
    book->setBookSourceName("潮声书馆");
    // The saved contents reuse longTitle and chapterLink for each index, so saved row i names and
    // links the same chapter as catalogue entry i.
    VQOLBookToc toc;
    toc.setBookSiteId(kMakerBook.sourceId);
    for (int i = 0; i < chapters; ++i) {
      auto c = std::make_shared<VQOLBookChapter>();
      c->setChapterName(longTitle(i));
      c->setChapterURL(chapterLink(kMakerBook, i));
      toc.chapters().push_back(c);
    }
    library.saveVQOnlineBookChapterList(toc, kMakerBook.bookId);
    library.addBook(book);
    return book;
  }
  // Numbers chapters from 1: longTitle(0) is "第1章 潮声".
  static std::string longTitle(int i) { return "第" + std::to_string(i + 1) + "章 潮声"; }

  // Taps the middle of the 375 by 667 screen, which toggles the menu, then waits 0.5 s for its
  // animation.
  void tapMenu() {
    ui().tap({187, 333});
    runFor(0.5);
  }
  // The menu, then the panel slid over the page. The navigation bar of the menu would cover
  // the panel's header; an owner that opens the panel full puts the bar away.
  void openPanel() {
    tapMenu();
    nav->setNavigationBarHidden(true, false);
    reader->markView()->doAnimationToFull(true);
    runFor(0.5);
    reader->markView()->layoutIfNeeded();
    table().layoutIfNeeded();
  }
  ui::TableView& table() { return *reader->markView()->titleTable(); }
  // Taps a row of the panel's table, scrolled into view first.
  void tapRow(ui::IndexPath ip) {
    table().scrollToRowAtIndexPath(ip, ui::TableViewScrollPosition::Middle, false);
    table().layoutIfNeeded();
    const gfx::Rect r = table().rectForRowAtIndexPath(ip);
    ui().tap(table().convertPointTo(r.center(), nullptr));
  }
  // Type 1 taps the contents button; any other value taps the bookmark button.
  void chooseTab(int64_t type) {
    auto header = reader->markView()->tapView();
    ui().tap(type == 1 ? *header->titleButton() : *header->markButton());
    runFor(0.5);
    table().layoutIfNeeded();
  }
  // Jumps through the panel's contents to chapter `row` and waits for the pages.
  void jumpTo(int row) {
    openPanel();
    tapRow({1, row});
    ASSERT_TRUE(settle());
    runFor(0.5);
  }
  // Waits, within the limit of 10 given to runUntil, for at least n chapter-statistics requests;
  // on timeout the EXPECT records the failure and whatever has arrived is still returned.
  std::vector<standin::JournalEntry> reports(size_t n) {
    EXPECT_TRUE(runUntil([&] { return server->journalFor("/api/chapter_statistics").size() >= n; }, 10));
    return server->journalFor("/api/chapter_statistics");
  }
};

// Follows the panel from hidden through shrunk to full and back to shrunk, and checks the contents
// rows and the bookmark tab in between.
TEST_F(ReaderPanel, PanelFollowsTheMenuAndOpensOverThePageWithTheReadersRows) {
  auto book = addOnlineBook(kMakerBook);
  ASSERT_TRUE(open(*book));
  auto panel = reader->markView();
  ASSERT_TRUE(panel);
  // An online book has no progress slider on screen.
  EXPECT_EQ(reader->percentSliderView()->superview(), nullptr);
  EXPECT_EQ(panel->bookMarkViewMode(), JWBookMarkViewHidden);
  // Hidden, the panel waits 37 beyond its own width to the left: x = -375 - 37 = -412, and its
  // height is 667 - 20 = 647.
  EXPECT_EQ(panel->frame(), gfx::Rect(-375 - 37, 20, 375, 647));

  tapMenu();
  EXPECT_EQ(panel->bookMarkViewMode(), JWBookMarkViewShrunk);
  EXPECT_EQ(panel->frame().x(), -375);

  nav->setNavigationBarHidden(true, false);
  panel->doAnimationToFull(true);
  runFor(0.5);
  EXPECT_EQ(panel->bookMarkViewMode(), JWBookMarkViewFull);
  EXPECT_EQ(panel->frame().x(), 0);
  // The page takes no taps while the panel covers it.
  EXPECT_EQ(reader->view()->gestureRecognizers().size(), 0u);
  EXPECT_TRUE(reader->view()->isUserInteractionEnabled());
  panel->layoutIfNeeded();
  table().layoutIfNeeded();
  EXPECT_FALSE(panel->tapView()->titleButton()->isHidden());
  EXPECT_FALSE(panel->tapView()->markButton()->isHidden());

  // The contents: the book's name, one row per chapter, the ornament.
  ASSERT_EQ(table().numberOfSections(), 3);
  EXPECT_EQ(table().numberOfRowsInSection(0), 1);
  EXPECT_EQ(table().numberOfRowsInSection(1), kChapters);
  EXPECT_EQ(table().numberOfRowsInSection(2), 1);
  EXPECT_EQ(table().rectForRowAtIndexPath({0, 0}).height(), 100);
  EXPECT_EQ(table().rectForRowAtIndexPath({1, 0}).height(), 48);
  EXPECT_EQ(table().rectForRowAtIndexPath({2, 0}).height(), 80);
  // The book-name row holds exactly one label showing the book's name at 30 points.
  tapRow({0, 0});  // scrolls to the top
  auto logo = table().cellForRowAtIndexPath({0, 0});
  ASSERT_TRUE(logo);
  ASSERT_EQ(logo->contentView()->subviews().size(), 1u);
  auto name = std::dynamic_pointer_cast<ui::Label>(logo->contentView()->subviews()[0]);
  ASSERT_TRUE(name);
  EXPECT_EQ(name->text(), book->bookName());
  EXPECT_EQ(name->font().pointSize(), 30);
  for (int row = 0; row < kChapters; ++row) {
    table().scrollToRowAtIndexPath({1, row}, ui::TableViewScrollPosition::Middle, false);
    table().layoutIfNeeded();
    auto cell = std::dynamic_pointer_cast<JWBookMarkTitleCell>(table().cellForRowAtIndexPath({1, row}));
    ASSERT_TRUE(cell) << row;
    EXPECT_EQ(cell->titleLabel()->text(), chapterTitle(row));
    // The chapter being read (the first) has the larger name.
    EXPECT_EQ(cell->titleLabel()->font().pointSize(), row == 0 ? 22 : 16) << row;
    // A chapter's row shows the cached mode only when the text reader has that chapter cached.
    const bool cached = reader->textReader()->isChapterSwapAtIndex(row, kMakerBook.bookId);
    EXPECT_EQ(cell->mode(), cached ? JWBookMarkTitleCell::kModeSwaped : JWBookMarkTitleCell::kModeNone) << row;
    EXPECT_FALSE(cell->bGrayMode()) << row;  // the network is up
  }
  ui().screenshot("reader-side-panel-contents");

  // The bookmark tab: no bookmark yet, the empty hint; no slider, no create button.
  chooseTab(2);
  // The bookmark tab has one section and no rows, shows the empty hint, and hides the slider and
  // the create button.
  EXPECT_EQ(reader->curTableType(), 2);
  ASSERT_EQ(table().numberOfSections(), 1);
  EXPECT_EQ(table().numberOfRowsInSection(0), 0);
  EXPECT_FALSE(panel->noBookMarkLabel()->isHidden());
  EXPECT_TRUE(panel->titleSlider()->isHidden());
  EXPECT_FALSE(panel->noTitleButtonShown());
  chooseTab(1);
  EXPECT_EQ(reader->curTableType(), 1);
  EXPECT_FALSE(panel->titleSlider()->isHidden());
  EXPECT_EQ(table().numberOfRowsInSection(1), kChapters);

  // Closing: mode 2 again, the page takes taps again.
  panel->doAnimationToFull(false);
  runFor(0.5);
  EXPECT_EQ(panel->bookMarkViewMode(), JWBookMarkViewShrunk);
  EXPECT_EQ(reader->view()->gestureRecognizers().size(), 1u);
}

// With 200 chapters the rows add up to 202, and the first and last rows only lose their selection.
TEST_F(ReaderPanel, TwoHundredChaptersGiveTwoHundredAndTwoRowsAndTheEndsOnlyDeselect) {
  auto book = addLongMakerBook(kLongBook);
  ASSERT_TRUE(open(*book));
  ASSERT_EQ(reader->titleArray().size(), static_cast<size_t>(kLongBook));
  openPanel();
  int rows = 0;
  for (int s = 0; s < table().numberOfSections(); ++s) rows += table().numberOfRowsInSection(s);
  EXPECT_EQ(rows, kLongBook + 2);

  // The first and the last row are only deselected: the menu and the panel stay.
  for (ui::IndexPath ends : {ui::IndexPath{0, 0}, ui::IndexPath{2, 0}}) {
    tapRow(ends);
    runFor(0.5);
    // Neither end row keeps a selection; the panel stays full, the menu open and the book at
    // chapter 0.
    EXPECT_FALSE(table().indexPathForSelectedRow().has_value());
    EXPECT_EQ(reader->markView()->bookMarkViewMode(), JWBookMarkViewFull);
    EXPECT_TRUE(reader->isManueMode());
    EXPECT_EQ(reader->textReader()->getVisiableSection(), 0);
  }

  // The fast-scroll slider follows the table while the finger is off it.
  table().setContentOffset({0, table().contentSize().height / 2});
  runFor(0.5);
  EXPECT_NEAR(reader->markView()->lastSliderValue(), 0.5, 0.01);
  EXPECT_NEAR(reader->markView()->titleSlider()->value(), 0.5, 0.01);
}

// A chapter's stay is reported when the reader leaves it: the first jump reports chapter 0, and
// the second, after 37.4 s of reading, reports chapter 3 with its book, source and whole-second
// stay.
TEST_F(ReaderPanel, AContentsRowJumpsAndReportsTheStayInTheChapterLeft) {
  auto book = addLongMakerBook(10);
  ASSERT_TRUE(open(*book));
  jumpTo(3);
  EXPECT_EQ(reader->textReader()->getVisiableSection(), 3);
  EXPECT_FALSE(reader->isManueMode());  // the menu closed and took the panel with it
  EXPECT_EQ(reader->markView()->bookMarkViewMode(), JWBookMarkViewHidden);
  EXPECT_EQ(reader->view()->gestureRecognizers().size(), 1u);
  EXPECT_EQ(reader->lastReadingChapterIndex(), 3);
  auto first = reports(1);
  ASSERT_EQ(first.size(), 1u);
  EXPECT_EQ(first[0].param("chapter_index").value_or(""), "0");

  runFor(37.4);  // reading chapter 3
  jumpTo(7);
  EXPECT_EQ(reader->textReader()->getVisiableSection(), 7);
  EXPECT_EQ(reader->lastReadingChapterIndex(), 7);
  auto hits = reports(2);
  ASSERT_EQ(hits.size(), 2u);
  EXPECT_EQ(hits[1].method, "POST");
  EXPECT_EQ(hits[1].param("book_id").value_or(""), "9101");
  EXPECT_EQ(hits[1].param("source_id").value_or(""), kMakerBook.sourceId);
  EXPECT_EQ(hits[1].param("chapter_index").value_or(""), "3");
  // Chapter 3's stay: the 37.4 s read plus the menu and the panel's slides, whole seconds.
  const int stay = std::stoi(hits[1].param("stay_time").value_or("-1"));
  EXPECT_GE(stay, 37);
  // The slides of the menu and the panel add to the 37.4 s, so 37 to 40 whole seconds are
  // accepted.
  EXPECT_LE(stay, 40);
  // The clock of chapter 7 started at the jump.
  EXPECT_TRUE(reader->chapterStatistics().enterDate().has_value());
}

// With the network set to down and the alerts cleared, an uncached chapter's row is grey, and
// tapping it keeps chapter 0, shows the not-cached toast and sends no report.
TEST_F(ReaderPanel, AnUncachedChapterOfflineStaysAndReportsNothing) {
  auto book = addLongMakerBook(10);
  ASSERT_TRUE(open(*book));
  JWNetworkStatusManagement::setStatusReader([] { return 0u; });
  JWNetworkStatusManagement::shareManager().setNetworkStatus(0);
  runFor(0.2);
  while (auto alert = ui::AlertView::front()) alert->dismissWithClickedButtonIndex(0);  // "network disconnected"
  runFor(0.2);
  openPanel();
  // The row may not be on screen yet, so the cell is read again after scrolling to it.
  auto cell = std::dynamic_pointer_cast<JWBookMarkTitleCell>(table().cellForRowAtIndexPath({1, 8}));
  table().scrollToRowAtIndexPath({1, 8}, ui::TableViewScrollPosition::Middle, false);
  table().layoutIfNeeded();
  cell = std::dynamic_pointer_cast<JWBookMarkTitleCell>(table().cellForRowAtIndexPath({1, 8}));
  ASSERT_TRUE(cell);
  EXPECT_TRUE(cell->bGrayMode());
  tapRow({1, 8});
  ASSERT_TRUE(settle());
  EXPECT_EQ(reader->textReader()->getVisiableSection(), 0);
  EXPECT_EQ(reader->lastReadingChapterIndex(), 0);
  auto toast = JWAnimationView::current();
  ASSERT_TRUE(toast);
  EXPECT_EQ(toast->labelText(), XRReadingViewController::kChapterNotCachedToast);
  runFor(0.5);
  EXPECT_TRUE(server->journalFor("/api/chapter_statistics").empty());
}

// Marks chapter 2, moves on to chapter 5, and jumps back through the bookmark tab; the row is 100
// high and titled with chapter 2's name.
TEST_F(ReaderPanel, ABookmarkRowJumpsAndDeletingTheLastShowsTheHint) {
  auto book = addLongMakerBook(10);
  ASSERT_TRUE(open(*book));
  jumpTo(2);
  reader->addBookMark();
  jumpTo(5);
  ASSERT_EQ(reader->textReader()->getVisiableSection(), 5);

  openPanel();
  chooseTab(2);
  ASSERT_EQ(table().numberOfRowsInSection(0), 1);
  EXPECT_EQ(table().rectForRowAtIndexPath({0, 0}).height(), 100);
  auto cell = std::dynamic_pointer_cast<JWBookMarkManageCell>(table().cellForRowAtIndexPath({0, 0}));
  ASSERT_TRUE(cell);
  EXPECT_EQ(cell->titleLabel()->text(), longTitle(2));
  EXPECT_TRUE(reader->markView()->noBookMarkLabel()->isHidden());
  ui().screenshot("reader-side-panel-bookmarks");

  tapRow({0, 0});
  ASSERT_TRUE(settle());
  runFor(0.5);
  EXPECT_EQ(reader->textReader()->getVisiableSection(), 2);
  EXPECT_EQ(reader->lastReadingChapterIndex(), 2);
  EXPECT_FALSE(reader->isManueMode());
  EXPECT_TRUE(reader->curPageHaveBookMark());

  // Deleting the only bookmark from the panel leaves the empty hint.
  openPanel();
  // The panel reopens on the bookmark tab it was left on.
  EXPECT_EQ(reader->curTableType(), 2);
  ASSERT_TRUE(table().showDeleteConfirmationForRowAtIndexPath({0, 0}));
  reader->tableViewCommitEditingStyleForRowAtIndexPath(table(), ui::TableViewCellEditingStyle::Delete, {0, 0});
  runFor(0.5);
  EXPECT_EQ(table().numberOfRowsInSection(0), 0);
  EXPECT_FALSE(reader->markView()->noBookMarkLabel()->isHidden());
  // A missing list and an empty list both count as no bookmarks.
  auto marks = ReadBehaveManager::shareManager().getMarkArray(reader->filePath(), true);
  EXPECT_TRUE(!marks || marks->empty());
}

// A mark at position 149 in a 10-chapter book has no chapter to jump to: the reader shows an
// alert, keeps the row selected, stays on chapter 0 with the menu open and reports nothing.
TEST_F(ReaderPanel, ABookmarkBeyondTheSourcesChaptersAlertsAndStays) {
  auto book = addLongMakerBook(10);
  ASSERT_TRUE(open(*book));
  auto mark = std::make_shared<JWBookMark>();
  mark->setName("海风吹过小镇");
  mark->setSection("第150章");
  mark->setPos(149);
  mark->setPercent(80);
  ReadBehaveManager::shareManager().saveBookMark(mark, reader->filePath(), true);
  openPanel();
  chooseTab(2);
  ASSERT_EQ(table().numberOfRowsInSection(0), 1);
  tapRow({0, 0});
  runFor(0.5);
  auto alert = ui::AlertView::front();
  ASSERT_TRUE(alert);
  EXPECT_EQ(alert->title(), "Pelmaro");
  EXPECT_EQ(alert->message(), XRReadingViewController::kMarkChapterMissingMessage);
  EXPECT_TRUE(table().indexPathForSelectedRow().has_value());  // the row stays selected
  alert->dismissWithClickedButtonIndex(0);
  EXPECT_EQ(reader->textReader()->getVisiableSection(), 0);
  EXPECT_TRUE(reader->isManueMode());
  EXPECT_TRUE(server->journalFor("/api/chapter_statistics").empty());
}

// A plain-text book with 12 headed chapters and no saved contents shows the create button until
// createTxtTitles has finished its work off the main thread.
TEST_F(ReaderPanel, ContentsMadeOnAWorkerReplaceTheListOnlyOnTheMainThread) {
  // A plain-text book with chapter headings and no saved contents yet.
  fs::create_directories(home() / "Documents");
  std::string text;
  for (int i = 0; i < 12; ++i) text += longTitle(i) + "\n" + chapterBody(i) + "\n";
  base::writeFile(home() / "Documents" / "tide.txt", text);
  auto book = std::make_shared<XRBook>();
  book->setBookName("tide.txt");
  book->setBookPath("Documents/tide.txt");
  JWBookManager::manager().addBook(book);
  ASSERT_TRUE(open(*book));
  ASSERT_TRUE(reader->titleArray().empty());
  openPanel();
  EXPECT_TRUE(reader->markView()->noTitleButtonShown());
  EXPECT_EQ(table().numberOfRowsInSection(1), 0);

  reader->createTxtTitles();
  ASSERT_TRUE(reader->isWorking());
  EXPECT_EQ(JWAnimationView::current()->labelText(), XRReadingViewController::kContentsBusyText);
  // The worker has its list ready and waits for the main thread: until then the list the
  // table reads is the old one, whole.
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  EXPECT_TRUE(reader->titleArray().empty());
  table().reloadData();
  EXPECT_EQ(table().numberOfRowsInSection(1), 0);
  ASSERT_TRUE(settle());
  runFor(0.5);
  // At least 12 entries: one per heading, and the last names chapter 12.
  ASSERT_GE(reader->titleArray().size(), 12u);
  EXPECT_EQ(reader->titleArray().back()->name(), longTitle(11));
  EXPECT_EQ(table().numberOfRowsInSection(1), static_cast<int>(reader->titleArray().size()));
  EXPECT_FALSE(reader->markView()->noTitleButtonShown());
}

// A text without chapter headings ends the attempt with the failure toast, no contents and the
// create button still shown.
TEST_F(ReaderPanel, ABookWithoutHeadingsKeepsTheCreateButtonAfterTheAttempt) {
  auto book = addLocal("text/sunzi-bingfa-simplified-utf-8.txt", "sunzi.txt");
  ASSERT_TRUE(open(*book));
  openPanel();
  ASSERT_TRUE(reader->markView()->noTitleButtonShown());
  ui().tap(*reader->markView()->createTitleButton());
  ASSERT_TRUE(settle());
  EXPECT_TRUE(reader->titleArray().empty());
  auto toast = JWAnimationView::current();
  ASSERT_TRUE(toast);
  EXPECT_EQ(toast->labelText(), XRReadingViewController::kContentsFailedToast);
  EXPECT_TRUE(reader->markView()->noTitleButtonShown());
}

// The progress slider is shown only with the menu open; dragging its thumb to the middle moves
// nothing until the finger lifts, and the jump then lands near the slider's value.
TEST_F(ReaderPanel, APlainTextBooksProgressSliderJumpsWhenTheFingerLifts) {
  auto book = addLocal("text/sunzi-bingfa-simplified-utf-8.txt", "sunzi.txt");
  ASSERT_TRUE(open(*book));
  auto slider = reader->percentSliderView();
  ASSERT_EQ(slider->superview(), reader->view());
  EXPECT_EQ(slider->alpha(), 0);
  tapMenu();
  EXPECT_EQ(slider->alpha(), 1);
  slider->layoutIfNeeded();
  ui().screenshot("reader-progress-slider");

  // Drag the thumb from the left end to the middle: nothing moves until the finger lifts.
  auto bar = slider->percentSlider();
  const gfx::Rect track = bar->bounds();
  const gfx::Point from = bar->convertPointTo({track.x() + 2, track.center().y}, nullptr);
  const gfx::Point to = bar->convertPointTo({track.center().x, track.center().y}, nullptr);
  ui().touchDown(from);
  // Five moves 0.02 s apart carry the finger evenly from the left end of the track to its centre.
  for (int i = 1; i <= 5; ++i) {
    ui().advance(0.02);
    ui().touchMove({from.x + (to.x - from.x) * i / 5, from.y});
  }
  EXPECT_FALSE(reader->isWorking());
  EXPECT_LT(reader->textReader()->getPercent(), 1);
  ui().advance(0.02);
  ui().touchUp(to);
  ASSERT_TRUE(settle());
  // The reached percent may differ from the slider's value by up to 3, and must lie past 30.
  EXPECT_NEAR(reader->textReader()->getPercent(), bar->value(), 3.0);
  EXPECT_GT(reader->textReader()->getPercent(), 30);
}

}  // namespace
