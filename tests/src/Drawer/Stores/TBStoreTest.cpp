// The TB store against the stand-in: the colour themes and the colour chain of the rows, the
// rankings with a ranking's books paged and tapped onto the shelf (rate prompt at five books),
// the categories under review and live, the search's hot words, suggestions and results, and
// the store root's tab changes.
#include <ui/AlertView.h>
#include <ui/SearchBar.h>

#include "Drawer/Stores/OL/OLBookStoreBookListViewController.h"
#include "Drawer/Stores/TB/TBItemSummaryCell.h"
#include "Drawer/Stores/TB/TBRankViewController.h"
#include "Drawer/Stores/TB/TBSearchViewController.h"
#include "Drawer/Stores/TB/TBStoreViewController.h"
#include "OnlineSources/Records/VQOLBook.h"
#include "ReadCore/Library/JWBookManager.h"
#include "ReadCore/Library/XRBook.h"
#include "Store/StoreLook.h"
#include "Store/StoreRequests.h"
#include "base/Notifications.h"
#include "src/Drawer/Stores/StoresTestSupport.h"

namespace {

class TBStoreTest : public storestest::DrawerStoreTest {
 protected:
  void SetUp() override {
    DrawerStoreTest::SetUp();
    // Every "olbookAddNoti" posted while the fixture lives bumps addNotices, so tests reset the
    // counter to zero right before the tap whose add they check.
    added = base::NotificationCenter::defaultCenter().addObserver("olbookAddNoti", nullptr,
                                                                  [this](const base::Notification&) { ++addNotices; });
  }
  // With nullopt the stored key is removed rather than set, which is how the first test reaches
  // the no-theme fallback.
  static void setTheme(const std::optional<std::string>& name) {
    if (name)
      base::UserDefaults::standard().setString(TBMutiColorManage::kCurThemeKey, *name);
    else
      base::UserDefaults::standard().remove(TBMutiColorManage::kCurThemeKey);
  }
  // This flag decides whether rows are coloured; with it off, rows are white with gray status
  // text.
  static void colourRows(bool on) { base::UserDefaults::standard().setBool(TBMutiColorManage::kModeKey, on); }
  // The optional is dereferenced unchecked, so this is only called with theme names the table
  // holds.
  static std::vector<std::string> coloursOf(const std::string& theme) {
    return *TBMutiColorManage::shareManage().colorThemeForKey(theme);
  }
  // Local books on the shelf, so that the library holds `n` records.
  static void shelve(int n) {
    // Each book gets a name and path built from its index (n = 2 gives 旧书0 and 旧书1). They are
    // added to whatever the library already holds, so callers clear it first when they need an
    // exact count.
    for (int i = 0; i < n; ++i) {
      auto b = std::make_shared<XRBook>();
      b->setBookName("旧书" + std::to_string(i));
      b->setBookPath("Documents/旧书" + std::to_string(i) + ".txt");
      JWBookManager::manager().addBook(b);
    }
  }
  // The list starts loading as soon as it is shown, so callers wait on dataArray before reading
  // it.
  std::shared_ptr<TBRankBookListViewController> openRanking() {
    auto list = std::make_shared<TBRankBookListViewController>();
    list->setNavTitle("畅销榜");
    list->setRankType("hot");
    list->setBookType(10);
    showStack(list);
    return list;
  }
  std::vector<std::string> pagesAsked(const std::string& path) const {
    std::vector<std::string> out;
    // Reads "page", then "p", and falls back to "?" so a request carrying neither still takes its
    // place in the sequence.
    for (const auto& e : server.journalFor(path)) out.push_back(e.param("page").value_or(e.param("p").value_or("?")));
    return out;
  }

  int addNotices = 0;
  base::Observation added;
};

// The table holds five themes. With no stored theme it reports index 0 and writes the first
// theme's name back to user defaults. With an unknown name it colours with the first theme.
// Indexes -1 and 5 (one past the last of five) give no key and leave the current theme as it was.
TEST_F(TBStoreTest, TheThemeTableFallsBackToTheFirstThemeAndKeepsIndexesInRange) {
  auto& themes = TBMutiColorManage::shareManage();
  EXPECT_EQ(themes.colorThemeCount(), 5);
  setTheme(std::nullopt);
  EXPECT_EQ(themes.corColorThemeIndex(), 0);
  EXPECT_EQ(base::UserDefaults::standard().stringForKey(TBMutiColorManage::kCurThemeKey), "小糖果");
  // A name that is no theme (an older build's, a hand-edited file) colours with the first theme.
  setTheme("不存在");
  EXPECT_EQ(themes.curColorTheme(), coloursOf("小糖果"));
  for (int i = 0; i < 20; ++i) {
    const auto c = TBMutiColorCell::randomColorHex(std::nullopt);
    EXPECT_NE(std::find(coloursOf("小糖果").begin(), coloursOf("小糖果").end(), c), coloursOf("小糖果").end());
  }
  setTheme("梦幻色");
  // Both bad indexes are tried after 梦幻色 is set, so an unchanged key proves the setter ignored
  // them.
  for (int64_t bad : {-1, 5}) {
    EXPECT_FALSE(themes.colorKeyAtIndex(bad));
    themes.setColorThemeAtIndex(bad);
    EXPECT_EQ(themes.curColorKey(), "梦幻色");
  }
  themes.setColorThemeAtIndex(1);
  EXPECT_EQ(themes.curColorKey(), "简洁色");
}

// fillInChain reads the previous row's colour from `last` and writes the new row's colour back
// into it. Twelve rows per case thread that chain the way a table would.
TEST_F(TBStoreTest, EachRowTakesAThemeColourOtherThanThePreviousRowsAndWhiteWhenColouringIsOff) {
  auto book = JWBaseDataObject::withDictionary<VQOLBook>(
      nlohmann::json{{"_id", 800001}, {"title", "星河旧梦"}, {"category", "玄幻"}, {"publishStatus", "连载中"}});
  struct Case {
    std::string theme;
    bool on;
  };
  for (const Case& c : {Case{"简洁色", true}, Case{"梦幻色", true}, Case{"小糖果", true}, Case{"小糖果", false}}) {
    SCOPED_TRACE(c.theme + (c.on ? " on" : " off"));
    setTheme(c.theme);
    colourRows(c.on);
    const auto colours = coloursOf(c.theme);
    std::optional<std::string> last;
    std::vector<std::string> built;
    for (int row = 0; row < 12; ++row) {
      auto cell = std::make_shared<TBItemSummaryCell>();
      cell->setUpSubviews();
      // Kept so each row can be checked against the colour of the row before it.
      const auto before = last;
      cell->fillInChain(book, last);
      // With colouring off, the chain stays empty and the cell takes fixed colours.
      if (!c.on) {
        EXPECT_FALSE(last);
        EXPECT_EQ(cell->backgroundColor(), gfx::Color::white());
        EXPECT_EQ(cell->statusLabel()->textColor(), gfx::Color::gray());
        continue;
      }
      ASSERT_TRUE(last);
      // A row's colour must differ from the previous row's, which also holds for the first row,
      // where the previous colour is empty.
      EXPECT_NE(last, before);
      EXPECT_NE(std::find(colours.begin(), colours.end(), *last), colours.end());
      EXPECT_EQ(cell->backgroundColor(), storeHex(*last));
      EXPECT_EQ(cell->statusLabel()->textColor(), gfx::Color::black());
      built.push_back(*last);
    }
    // Two colours: the rows alternate.
    if (c.on && colours.size() == 2) {
      for (size_t i = 2; i < built.size(); ++i) EXPECT_EQ(built[i], built[i - 2]);
    }
  }
}

// A store book shows its title and publish status, with progress and cover hidden. A library entry
// shows progress with two decimals (progress 0 gives "0.00%") and the updated mark, and hides
// author and status.
TEST_F(TBStoreTest, ASummaryRowShowsAStoreBookOrALibraryEntry) {
  colourRows(false);
  auto cell = std::make_shared<TBItemSummaryCell>();
  cell->setFrame({0, 0, 375, 80});
  cell->setUpSubviews();
  cell->requestLayoutWithBook(JWBaseDataObject::withDictionary<VQOLBook>(nlohmann::json{{"_id", 800001},
                                                                                        {"title", "星河旧梦"},
                                                                                        {"author", "林问溪"},
                                                                                        {"category", "玄幻"},
                                                                                        {"publishStatus", "连载中"}}),
                              std::nullopt);
  cell->layoutIfNeeded();
  EXPECT_EQ(cell->titleLabel()->text(), "星河旧梦");
  EXPECT_EQ(cell->statusLabel()->text(), "连载中");
  EXPECT_TRUE(cell->percentLabel()->isHidden());
  EXPECT_TRUE(cell->coverView()->isHidden());
  EXPECT_EQ(cell->titleLabel()->frame().minX(), 12);

  auto entry = std::make_shared<XRBook>();
  entry->setBookName("雾港来信");
  entry->setProgress(0);
  entry->setExtType(2);
  entry->setBUpdated(true);
  cell->requestLayoutWithBook(entry, std::nullopt);
  EXPECT_EQ(cell->percentLabel()->text(), "0.00%");
  EXPECT_FALSE(cell->percentLabel()->isHidden());
  EXPECT_TRUE(cell->authorLabel()->isHidden());
  EXPECT_TRUE(cell->statusLabel()->isHidden());
  EXPECT_FALSE(cell->updatedView()->isHidden());
}

TEST_F(TBStoreTest, ARankingsBooksComePageByPageInColoursAndARetryAsksForTheFailedPageAgainWhileTheListStays) {
  setTheme("简洁色");
  colourRows(true);
  auto list = openRanking();
  ASSERT_TRUE(waitFor([&] { return list->dataArray().size() == 30; }));
  // pageIndex is the next page to ask for: 2 after the first fill, 3 once page 2 has arrived.
  EXPECT_EQ(list->pageIndex(), 2);
  EXPECT_FALSE(list->isEnd());
  // Neighbouring rows on screen differ in colour.
  auto cells = ui().findAll<TBItemSummaryCell>();
  ASSERT_GE(cells.size(), 3u);
  // Sorted by vertical position so neighbours on screen are compared, whatever order findAll
  // returns.
  std::sort(cells.begin(), cells.end(),
            [](const auto& a, const auto& b) { return a->frame().minY() < b->frame().minY(); });
  for (size_t i = 1; i < cells.size(); ++i) EXPECT_NE(cells[i]->backgroundColor(), cells[i - 1]->backgroundColor());

  // Page 2 fails: the list waits on page 2, and "重试" asks for page 2 again.
  standin::Knobs failOnce;
  // Only the next request on the path fails; the retry after it succeeds.
  failOnce.failFirst = 1;
  server.setKnobs("/t/book_rank/", failOnce);
  list->loadmoreData();
  ASSERT_TRUE(waitFor([&] { return static_cast<bool>(ui::AlertView::front()); }));
  EXPECT_EQ(list->pageIndex(), 2);
  ui::AlertView::front()->dismissWithClickedButtonIndex(1, false);  // "重试"
  ASSERT_TRUE(waitFor([&] { return list->dataArray().size() > 30; }));
  // The journal shows the failed page 2 asked for again, not skipped, and the first fill as one
  // request.
  EXPECT_EQ(pagesAsked("/t/book_rank/"), (std::vector<std::string>{"1", "2", "2"}));
  EXPECT_EQ(list->pageIndex(), 3);

  // Page 3 fails and the list goes away before the user answers: "重试" asks nothing.
  server.setKnobs("/t/book_rank/", failOnce);
  list->loadmoreData();
  ASSERT_TRUE(waitFor([&] { return static_cast<bool>(ui::AlertView::front()); }));
  // The list is told it is going away while the alert is still up; the retry answer that follows
  // must send nothing, so the journal ends with the single failed request for page 3.
  list->viewWillDisappear(false);
  ui::AlertView::front()->dismissWithClickedButtonIndex(1, false);  // "重试"
  ui().advance(0.5);
  EXPECT_EQ(pagesAsked("/t/book_rank/"), (std::vector<std::string>{"1", "2", "2", "3"}));
}

// With store review on, a tap shelves the book at once when four books are shelved. With five, the
// rate prompt comes first and the book goes on only after its Cancel button (index 0).
TEST_F(TBStoreTest, ATappedBookGoesOntoTheShelfWithTheRatePromptAtFiveBooks) {
  setStoreReview(true);
  struct Case {
    int shelved;
    bool prompt;
  };
  for (const Case& c : {Case{4, false}, Case{5, true}}) {
    SCOPED_TRACE(c.shelved);
    JWBookManager::manager().deleteAllBook();
    // Cleared each round so the prompt is allowed to show again.
    base::UserDefaults::standard().setBool("haveEvaluateChecked", false);
    shelve(c.shelved);
    addNotices = 0;
    auto list = openRanking();
    ASSERT_TRUE(waitFor([&] { return !list->dataArray().empty(); }));
    auto book = std::dynamic_pointer_cast<VQOLBook>(list->dataArray()[0]);
    // The follow path takes the book id without its first three characters.
    const std::string followPath = "/t/follow_book/" + book->bookId().substr(3);
    const int followsBefore = server.hits(followPath);
    list->dataSelectActionAtIndexPath({0, 0});
    auto alert = ui::AlertView::front();
    ASSERT_EQ(static_cast<bool>(alert), c.prompt);
    if (alert) {
      EXPECT_EQ(JWBookManager::manager().bookCount(), c.shelved);
      alert->dismissWithClickedButtonIndex(0, false);  // "Cancel" adds the book
    }
    EXPECT_EQ(JWBookManager::manager().bookCount(), c.shelved + 1);
    EXPECT_TRUE(JWBookManager::manager().getBookFromBookId(book->bookId()));
    EXPECT_EQ(addNotices, 1);
    // The follow request is sent asynchronously, so the test waits for it instead of checking at
    // once.
    ASSERT_TRUE(waitFor([&] { return server.hits(followPath) == followsBefore + 1; }));
    // A second tap finds it on the shelf and adds nothing.
    list->dataSelectActionAtIndexPath({0, 0});
    alert = ui::AlertView::front();
    ASSERT_TRUE(alert);
    EXPECT_NE(alert->message().find(book->title()), std::string::npos);
    alert->dismissWithClickedButtonIndex(0, false);
    EXPECT_EQ(JWBookManager::manager().bookCount(), c.shelved + 1);
  }
  // "OK" of the prompt opens the store page and adds nothing; the next book goes on at once.
  JWBookManager::manager().deleteAllBook();
  base::UserDefaults::standard().setBool("haveEvaluateChecked", false);
  shelve(5);
  auto list = openRanking();
  ASSERT_TRUE(waitFor([&] { return list->dataArray().size() > 2; }));
  list->dataSelectActionAtIndexPath({0, 1});
  ASSERT_TRUE(ui::AlertView::front());
  ui::AlertView::front()->dismissWithClickedButtonIndex(1, false);
  EXPECT_EQ(JWBookManager::manager().bookCount(), 5);
  EXPECT_TRUE(base::UserDefaults::standard().boolForKey("haveEvaluateChecked"));
  list->dataSelectActionAtIndexPath({0, 2});
  EXPECT_FALSE(ui::AlertView::front());
  EXPECT_EQ(JWBookManager::manager().bookCount(), 6);
}

// With the review flag off, the names are the built-in list and /t/categorys is never asked. With
// it on, they are loaded with type 10.
TEST_F(TBStoreTest, TheCategoriesAreFixedUnderReviewAndLoadedWhenLiveAndOpenOnTheStoresStack) {
  setStoreReview(false);
  auto fixed = std::make_shared<TBCategoryViewController>();
  // A separate stack is handed to the controller, so the push from row 3 is checked there and not
  // on the fixture's stack.
  auto store = ui::NavigationController::create(std::make_shared<shelltest::Root>());
  fixed->setNavController(store);
  showStack(fixed);
  ui().advance(0.5);
  EXPECT_EQ(fixed->names(), TBCategoryViewController::fixedNames());
  EXPECT_EQ(server.hits("/t/categorys"), 0);
  // Under review too the books open on the stack that shows the categories.
  fixed->dataSelectActionAtIndexPath({0, 3});
  ASSERT_EQ(store->viewControllers().size(), 2u);
  auto books = std::dynamic_pointer_cast<TBCategoryBookListViewController>(store->viewControllers().back());
  ASSERT_TRUE(books);
  EXPECT_EQ(books->query(), "历史");

  setStoreReview(true);
  auto live = std::make_shared<TBCategoryViewController>();
  showStack(live);
  ASSERT_TRUE(waitFor([&] { return !live->names().empty(); }));
  EXPECT_EQ(only("/t/categorys").param("type"), "10");
  // A pull-down whose answer is no list ends the loading: "暂无内容", no spinner asking again.
  server.setJson("/t/categorys", R"({"detail": "busy"})");
  live->refreshData();
  ASSERT_TRUE(waitFor([&] { return server.hits("/t/categorys") == 2; }));
  ui().advance(0.5);
  EXPECT_TRUE(live->names().empty());
  EXPECT_TRUE(live->isEnd());
  EXPECT_TRUE(ui().findByText("暂无内容"));
  // One more second with still only two hits shows no spinner asks again after the failed refresh.
  ui().advance(1);
  EXPECT_EQ(server.hits("/t/categorys"), 2);
}

TEST_F(TBStoreTest, TheSearchShowsHotWordsSuggestsWhileTypingAndOpensTheResults) {
  auto search = std::make_shared<TBSearchViewController>();
  search->setQueryType(0);
  showStack(search);
  // Set after showing, so the results screen is pushed onto the fixture's stack.
  search->setNavController(nav);
  ASSERT_TRUE(waitFor([&] { return !search->hotKeys().empty(); }));
  EXPECT_FALSE(ui::AlertView::front());
  auto bar = search->searchView()->searchBar();
  // The delegate method is called directly, the way the search bar would report typing.
  search->searchBarTextDidChange(*bar, "星");
  ASSERT_TRUE(waitFor([&] { return !search->suggestList().empty(); }));
  EXPECT_FALSE(search->searchView()->suggestTable()->isHidden());
  EXPECT_EQ(server.journalFor("/t/book_suggest/").back().param("type"), "0");
  // An empty suggestion answer keeps the earlier ones; an empty text hides them.
  const auto before = search->suggestList();
  server.setJson("/t/book_suggest/", "[]");
  search->searchBarTextDidChange(*bar, "星河");
  ASSERT_TRUE(waitFor([&] { return server.journalFor("/t/book_suggest/").size() == 2; }));
  ui().advance(0.2);
  EXPECT_EQ(search->suggestList(), before);
  search->searchBarTextDidChange(*bar, "");
  EXPECT_TRUE(search->searchView()->suggestTable()->isHidden());

  search->doSearch("星河");
  ASSERT_TRUE(waitFor([&] { return nav->viewControllers().size() == 3; }));
  auto results = std::dynamic_pointer_cast<OLBookStoreBookListViewController>(nav->viewControllers().back());
  ASSERT_TRUE(results);
  EXPECT_FALSE(results->bookArray().empty());
  // The last search request is checked for the statistics flag and a page size of 100.
  const auto asked = server.journalFor("/t/search/").back();
  EXPECT_EQ(asked.param("is_statistics"), "1");
  EXPECT_EQ(asked.param("psize"), "100");
}

// Focusing the field hides the navigation bar: the search bar moves up under the status bar
// instead of leaving a blank band where the navigation bar was; cancel brings both back.
TEST_F(TBStoreTest, FocusingTheSearchMovesItsBarUpUnderTheStatusBar) {
  // The bar's top is 64 (20 for the status bar plus 44 for the navigation bar) before focus, 20
  // after it, and 64 again after cancel.
  auto search = std::make_shared<TBSearchViewController>();
  showStack(search);
  search->setNavController(nav);
  auto bar = search->searchView()->searchBar();
  // Lays the window out first so the measured position reflects the hidden or shown navigation
  // bar.
  auto top = [&] {
    ui().window()->layoutIfNeeded();
    return bar->convertRectTo(bar->bounds(), nullptr).y();
  };
  EXPECT_DOUBLE_EQ(top(), 64);
  ui().tap(*bar->textField());
  ui().advance(0.5);
  EXPECT_TRUE(nav->isNavigationBarHidden());
  EXPECT_DOUBLE_EQ(top(), 20);
  search->searchBarCancelButtonClicked(*bar);
  ui().advance(0.5);
  EXPECT_FALSE(nav->isNavigationBarHidden());
  EXPECT_DOUBLE_EQ(top(), 64);
}

// No screen makes the plain result list; made with a search's books from the stand-in, it lists
// them one row each and a tapped row puts its book on the shelf.
TEST_F(TBStoreTest, ThePlainResultListShowsTheBooksItIsGivenAndATapShelvesOne) {
  setStoreReview(true);
  auto search = VQOLSearchRequest::create("星河", 10, true);
  ASSERT_TRUE(run(search));
  auto found = search->books();
  ASSERT_TRUE(found);
  ASSERT_GE(found->size(), 2u);
  TBSearchListViewController::Books books;
  for (const auto& b : *found) books.push_back(std::dynamic_pointer_cast<VQOLBook>(b));
  auto list = std::make_shared<TBSearchListViewController>();
  list->setBookArray(books);
  list->setNavTitle("搜索结果");
  showStack(list);
  auto table = list->tableView();
  ASSERT_TRUE(table);
  EXPECT_EQ(table->numberOfRowsInSection(0), static_cast<int>(books.size()));
  EXPECT_TRUE(ui().findByText("搜索结果"));
  EXPECT_TRUE(ui().findByText(books[0]->title()));
  EXPECT_TRUE(ui().findByText(books[1]->title()));
  ui().screenshot("tb-search-list");

  // The library is emptied so the tapped book must be the only one afterwards.
  JWBookManager::manager().deleteAllBook();
  list->tableViewDidSelectRowAtIndexPath(*table, {0, 1});
  EXPECT_TRUE(JWBookManager::manager().getBookFromBookId(books[1]->bookId()));
  EXPECT_EQ(JWBookManager::manager().bookCount(), 1);
  EXPECT_EQ(addNotices, 1);
  // Going back pops the list, leaving the stack's single root.
  list->doBack();
  ui().advance(0.5);
  EXPECT_EQ(nav->viewControllers().size(), 1u);
}

// Selecting tab 0 while it is already shown leaves the title as it was. Selecting tab 2 switches
// to the search, and lastSelectViewController is then empty.
TEST_F(TBStoreTest, TheRootShowsTheRankingsFirstAndChangesTabsOnlyForAnotherTab) {
  auto store = std::make_shared<TBStoreViewController>();
  showStack(store);
  EXPECT_EQ(store->controllerTitle(), "排行榜");
  EXPECT_EQ(store->selectViewController(), store->rankViewController());
  ASSERT_TRUE(waitFor([&] { return !store->rankViewController()->ranks().empty(); }));
  store->selectTab(0);
  EXPECT_EQ(store->controllerTitle(), "排行榜");
  store->selectTab(2);
  EXPECT_EQ(store->controllerTitle(), "搜索");
  EXPECT_EQ(store->selectedIndex(), 2);
  EXPECT_FALSE(store->lastSelectViewController());
  // The tabs push onto the stack that holds the store.
  store->rankViewController()->dataSelectActionAtIndexPath({0, 0});
  ASSERT_EQ(nav->viewControllers().size(), 3u);
  EXPECT_TRUE(std::dynamic_pointer_cast<TBRankBookListViewController>(nav->viewControllers().back()));
}

}  // namespace
