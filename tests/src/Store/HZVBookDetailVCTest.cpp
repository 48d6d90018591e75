// The book page against the stand-in's catalogue: what it shows, the add button (with the rate
// prompt), the follow report, and the road on to the shelf.
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"

#include <gtest/gtest.h>
#include <ui/AlertView.h>
#include <ui/Application.h>

#include "ReadCore/Library/JWBookManager.h"
#include "ReadCore/Library/XRBook.h"
#include "Shelf/HVZBookShelfVC.h"
#include "Store/HZVBookDetailVC.h"
#include "src/Store/StoreTestSupport.h"

namespace {

// Fixture for the book page. openBook sets the title, name and id before the page is shown, with
// "星河旧梦" as the default title.
class BookDetailTest : public storetest::StoreTest {
 protected:
  std::shared_ptr<HZVBookDetailVC> openBook(const std::string& id, const std::string& title = "星河旧梦") {
    auto page = std::make_shared<HZVBookDetailVC>();
    page->setTitle(title);
    page->setBookName(title);
    page->setBookId(id);
    showStack(page);
    return page;
  }
  // A page counts as loaded once the record, exactly three suggested books and the top view are
  // all present.
  bool loaded(HZVBookDetailVC& page) {
    return waitFor([&] { return page.bookDetail() && page.hotBooks().size() == 3 && page.topView(); });
  }
  std::shared_ptr<HZVBookDetailDescribeCell> describeCell(HZVBookDetailVC& page) {
    return std::dynamic_pointer_cast<HZVBookDetailDescribeCell>(
        page.detailView()->tableView()->cellForRowAtIndexPath(ui::IndexPath{0, 0}));
  }
  // Adds plain local text books to the library, to reach the library sizes the rate prompt depends
  // on.
  static void fillLibrary(int books) {
    for (int i = 0; i < books; ++i) {
      auto b = std::make_shared<XRBook>();
      b->setBookName("旧书" + std::to_string(i));
      b->setBookPath("Documents/旧书" + std::to_string(i) + ".txt");
      b->setExtType(1);
      JWBookManager::manager().addBook(b);
    }
  }
  // Counts the follow reports for a catalogue id, which is given without the "vq_" prefix.
  int follows(const std::string& id) const { return server.hits("/t/follow_book/" + id); }
};

TEST_F(BookDetailTest, ShowsTheBookItsStateLatestChapterAndWhatReadersAlsoRead) {
  auto page = openBook("vq_800001");
  ASSERT_TRUE(loaded(*page));
  ui().advance(0.3);
  auto cell = describeCell(*page);
  ASSERT_TRUE(cell);
  // The labels are compared with the record the page parsed, so the test holds whatever the
  // catalogue's values are.
  const auto& detail = *page->bookDetail();
  EXPECT_EQ(detail.bookId(), "vq_800001");
  auto top = cell->topView();
  EXPECT_EQ(top->nameLabel()->text(), "星河旧梦");
  EXPECT_EQ(top->authorLabel()->text(), "林问溪");
  EXPECT_TRUE(top->stateLabel()->text() == "连载中" || top->stateLabel()->text() == "已完结");
  EXPECT_EQ(top->stateLabel()->text(), detail.publishStatus());
  // One chapter count feeds both labels: a count of 12 gives "连载至第12章" and an update line ending
  // "| 共12章".
  const std::string count = std::to_string(detail.getLastChapterCount());
  EXPECT_GT(detail.getLastChapterCount(), 0u);
  EXPECT_EQ(cell->chaptersLabel()->text(), "连载至第" + count + "章");
  EXPECT_EQ(top->updateLabel()->text(),
            "更新时间" + detail.getCalendarFormatUpdated().value_or("") + " | 共" + count + "章");
  ASSERT_TRUE(cell->introView()->attributedText());
  EXPECT_EQ(cell->introView()->attributedText()->text, detail.longIntro());
  EXPECT_EQ(cell->introView()->attributedText()->lineSpacing, 10);
  // Readers also read: three books of the catalogue.
  auto row = std::dynamic_pointer_cast<HZVBookDetailRecommendCell>(
      page->detailView()->tableView()->cellForRowAtIndexPath(ui::IndexPath{1, 0}));
  ASSERT_TRUE(row);
  for (int i = 0; i < 3; ++i)
    EXPECT_EQ(row->bottomView()->title(i)->text(), page->hotBooks()[static_cast<size_t>(i)]->title());
  EXPECT_TRUE(ui().findByText("书友还看过"));
  // The cover comes through the image relay.
  ASSERT_TRUE(waitFor([&] { return !top->coverLoader()->request(); }));
  // Image requests go through the server's relay, and at least four have been made by now.
  EXPECT_GE(server.hits("/t/cache_img/"), 4);
  ui().screenshot("store-book-page");

  // A suggested book opens its own page.
  ui().tap(*row->bottomView()->cover(1));
  // The suggestion at index 1 opens a third page, flagged as a recommendation and carrying that
  // book's id.
  ASSERT_TRUE(waitFor([&] { return nav->viewControllers().size() == 3; }));
  auto next = std::dynamic_pointer_cast<HZVBookDetailVC>(nav->topViewController());
  ASSERT_TRUE(next);
  EXPECT_TRUE(next->bRecommend());
  EXPECT_EQ(next->bookId(), page->hotBooks()[1]->bookId());
}

TEST_F(BookDetailTest, TheAddButtonWaitsForTheRecordThenPutsTheBookOnTheShelfAndReportsIt) {
  // Shown and laid out, without a turn of the main loop: the record has not arrived yet.
  auto page = std::make_shared<HZVBookDetailVC>();
  page->setTitle("星河旧梦");
  page->setBookName("星河旧梦");
  page->setBookId("vq_800001");
  nav = ui::NavigationController::create(std::make_shared<shelltest::Root>());
  ui::setRootViewController(*ui().window(), nav);
  nav->pushViewController(page, false);
  ui().window()->layoutIfNeeded();
  page->detailView()->tableView()->layoutIfNeeded();
  ASSERT_TRUE(page->topView());
  ASSERT_FALSE(page->bookDetail());
  auto button = page->topView()->joinButton();
  // Before the record arrives the add button is off, and even a direct call to joinBookToShelf
  // adds nothing.
  EXPECT_FALSE(button->isEnabled());
  EXPECT_EQ(button->currentTitle(), "加入书架");
  page->joinBookToShelf();
  EXPECT_EQ(JWBookManager::manager().bookCount(), 0);

  ASSERT_TRUE(loaded(*page));
  button = page->topView()->joinButton();
  EXPECT_TRUE(button->isEnabled());
  // The tap adds the book at once, as an online book at index 0 of the library. The button turns
  // to its disabled, selected "已加入书架" state.
  ui().tap(*button);
  auto book = JWBookManager::manager().getBookFromBookId("vq_800001");
  ASSERT_TRUE(book);
  EXPECT_EQ(book->bookName(), "星河旧梦");
  EXPECT_TRUE(book->isOnlineBook());
  EXPECT_EQ(JWBookManager::manager().bookAtIndex(0)->bookId(), "vq_800001");
  EXPECT_FALSE(button->isEnabled());
  EXPECT_TRUE(button->isSelected());
  EXPECT_EQ(button->currentTitle(), "已加入书架");
  // The follow report is asynchronous, so the test waits for it. It is sent under the id without
  // "vq_".
  ASSERT_TRUE(waitFor([&] { return follows("800001") == 1; }));
  // The page entry and the add are each logged exactly once.
  const auto events = svc::Analytics::loggedEvents();
  EXPECT_EQ(std::count(events.begin(), events.end(), "addShelf"), 1);
  EXPECT_EQ(std::count(events.begin(), events.end(), "enterDetail"), 1);

  // Opened again, the page knows the book is on the shelf.
  auto again = openBook("vq_800001");
  ASSERT_TRUE(loaded(*again));
  EXPECT_FALSE(again->topView()->joinButton()->isEnabled());
  EXPECT_EQ(again->topView()->joinButton()->currentTitle(), "已加入书架");
}

TEST_F(BookDetailTest, ABookOfARankingIsAskedForByItsRankingIdAndStoredUnderTheCatalogueId) {
  // A ranking's book is fetched from the book route by its ranking id. Yet the shelf entry is
  // stored under "vq_800001", and the follow report goes to 800001.
  auto page = openBook("5c00000000000000000c3501");
  ASSERT_TRUE(loaded(*page));
  EXPECT_EQ(server.hits("/t/book/5c00000000000000000c3501"), 1);
  ui().tap(*page->topView()->joinButton());
  EXPECT_TRUE(JWBookManager::manager().getBookFromBookId("vq_800001"));
  ASSERT_TRUE(waitFor([&] { return follows("800001") == 1; }));
}

TEST_F(BookDetailTest, TheRatePromptComesBeforeTheFifthBookAndOnlyCancelAdds) {
  // With the review switch on and five books already in the library, the add shows the rate prompt
  // first.
  setStoreReview(true);
  fillLibrary(5);
  auto page = openBook("vq_800001");
  ASSERT_TRUE(loaded(*page));
  auto button = page->topView()->joinButton();
  // With the review switch on, the cartoon button is visible.
  EXPECT_FALSE(page->topView()->cartoonButton()->isHidden());

  // OK goes to the review page: nothing is added, and the button offers the add again.
  ui().tap(*button);
  auto alert = ui::AlertView::front();
  ASSERT_TRUE(alert);
  EXPECT_EQ(alert->title(), "Pelmaro");
  EXPECT_NE(alert->message().find("Pelmaro"), std::string::npos);
  // Button 1 is OK. It sets haveEvaluateChecked and opens the review address, but adds nothing and
  // sends no follow report.
  alert->dismissWithClickedButtonIndex(1, false);
  ui().advance(0.3);
  EXPECT_EQ(JWBookManager::manager().bookCount(), 5);
  EXPECT_TRUE(base::UserDefaults::standard().boolForKey("haveEvaluateChecked"));
  EXPECT_EQ(ui::Application::shared().openedURLs().back(), HZVBookDetailVC::reviewURL());
  EXPECT_TRUE(button->isEnabled());
  EXPECT_EQ(button->currentTitle(), "加入书架");
  EXPECT_EQ(follows("800001"), 0);

  // Now the flag is set: the next add goes straight through.
  ui().tap(*button);
  EXPECT_FALSE(ui::AlertView::front());
  EXPECT_EQ(JWBookManager::manager().bookCount(), 6);
  EXPECT_EQ(button->currentTitle(), "已加入书架");
}

TEST_F(BookDetailTest, CancelInTheRatePromptAddsTheBook) {
  setStoreReview(true);
  fillLibrary(5);
  auto page = openBook("vq_800002", "青云旧梦");
  ASSERT_TRUE(loaded(*page));
  ui().tap(*page->topView()->joinButton());
  ASSERT_TRUE(ui::AlertView::front());
  // Button 0 cancels the prompt yet still adds and reports the book. It leaves haveEvaluateChecked
  // unset, so the prompt can come again.
  ui::AlertView::front()->dismissWithClickedButtonIndex(0, false);
  ui().advance(0.3);
  EXPECT_TRUE(JWBookManager::manager().getBookFromBookId("vq_800002"));
  EXPECT_EQ(page->topView()->joinButton()->currentTitle(), "已加入书架");
  EXPECT_FALSE(base::UserDefaults::standard().boolForKey("haveEvaluateChecked"));
  ASSERT_TRUE(waitFor([&] { return follows("800002") == 1; }));
}

TEST_F(BookDetailTest, FourBooksOrTheSwitchOffAddWithoutAPrompt) {
  struct Case {
    int books;
    bool review;
  };
  // Each case uses its own id, counting up from 800010, so every case adds a book that is not yet
  // shelved.
  int id = 800010;
  // Four books with the switch on, or six with it off: both add without a prompt.
  for (const Case& c : {Case{4, true}, Case{6, false}}) {
    SCOPED_TRACE(c.books);
    // The library is emptied before each case so its size is exactly the case's count.
    JWBookManager::manager().deleteAllBook();
    fillLibrary(c.books);
    setStoreReview(c.review);
    auto page = openBook("vq_" + std::to_string(id));
    ASSERT_TRUE(loaded(*page));
    ui().tap(*page->topView()->joinButton());
    EXPECT_FALSE(ui::AlertView::front());
    EXPECT_TRUE(JWBookManager::manager().getBookFromBookId("vq_" + std::to_string(id)));
    ++id;
  }
}

TEST_F(BookDetailTest, TheShelfButtonLeavesForTheShelfWhereTheAddedBookIs) {
  auto page = openBook("vq_800001");
  ASSERT_TRUE(loaded(*page));
  ui().tap(*page->topView()->joinButton());
  int heard = 0;
  // The observer is registered only after the add, so only the post from downLoad is counted.
  auto observation = base::NotificationCenter::defaultCenter().addObserver("gotoBookShelf", nullptr,
                                                                           [&](const base::Notification&) { ++heard; });
  // downLoad posts "gotoBookShelf" once and leaves the stack with its root alone.
  page->downLoad();
  EXPECT_EQ(heard, 1);
  EXPECT_EQ(nav->viewControllers().size(), 1u);

  // A fresh shelf set as the window's root must list the book added above.
  auto shelf = std::make_shared<HVZBookShelfVC>();
  auto shelfNav = ui::NavigationController::create(shelf);
  shelf->setNavController(shelfNav);
  ui::setRootViewController(*ui().window(), shelfNav);
  ui().window()->layoutIfNeeded();
  ui().advance(0.3);
  EXPECT_TRUE(ui().findByText("星河旧梦"));
}

TEST_F(BookDetailTest, AFailedPageStopsTheBusyIndicatorAndLeavesTheButtonOff) {
  standin::Knobs failing;
  failing.status = 500;
  // Both the record and the suggestions answer 500. After each is asked once, the busy indicator
  // must go, no record is kept and the add button stays off.
  server.setKnobs("/t/book/800001", failing);
  server.setKnobs("/t/suggest_books/800001", failing);
  auto page = openBook("vq_800001");
  ASSERT_TRUE(
      waitFor([&] { return server.hits("/t/book/800001") == 1 && server.hits("/t/suggest_books/800001") == 1; }));
  ASSERT_TRUE(waitFor([] { return !JWAnimationView::current(); }));
  EXPECT_FALSE(page->bookDetail());
  ASSERT_TRUE(page->topView());
  EXPECT_FALSE(page->topView()->joinButton()->isEnabled());
}

}  // namespace
