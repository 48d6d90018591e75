// The XR store against the stand-in: the Hot page's tiles (3 a row on a phone, 5 on a pad),
// their covers fetched one at a time, the page switch that keeps each page's list, a
// category's books, the search in the catalogue and the YS paging bound, and the OL store
// root's rankings and tabs.
#include <ui/AlertView.h>
#include <ui/Device.h>

#include "Drawer/Stores/OL/OLBookStoreBookListViewController.h"
#include "Drawer/Stores/OL/OLBookStoreViewController.h"
#include "Drawer/Stores/Records/VQBookList.h"
#include "Drawer/Stores/TB/TBSearchViewController.h"
#include "Drawer/Stores/XR/XRBookStoreViewController.h"
#include "Drawer/Stores/XR/XRSearchViewController.h"
#include "OnlineSources/Records/ZSBook.h"
#include "OnlineSources/YSESIDManager.h"
#include "OnlineSources/Records/ZSRank.h"
#include "Store/Records/VQBook.h"
#include "Store/XRBookDetailViewController.h"
#include "Utilites/Network/VQImageDownloadRequest.h"
#include "Utilites/JWImageCacheManager.h"
#include "Utilites/UIImageEx.h"
#include "src/Drawer/Stores/StoresTestSupport.h"

namespace {

// The ranking path the Hot page requests. `setJson` and `hits` key on this exact string, so it
// must match what XRBookStoreViewController asks the server for.
const std::string kHotPath = std::string("/t/zs_ranking/") + XRBookStoreViewController::kHotRankingId;

// Fixture for the XR store tests. It builds ranking books with predictable covers and lays out one
// XRBookListCell at the device's width. It opens the XR store on the shared stack. Tests change
// the global device idiom freely and rely on TearDown to restore it.
class XRStoreTest : public storestest::DrawerStoreTest {
 protected:
  void TearDown() override {
    // The idiom lives on `ui::Device::current()` for the whole process. A Pad left set would
    // change `itemsPerRow` and the 768-wide rows of the next test, so Phone is restored before the
    // base teardown.
    ui::Device::current().setUserInterfaceIdiom(ui::UserInterfaceIdiom::Phone);
    DrawerStoreTest::TearDown();
  }
  // `n` ranking books whose covers are the stand-in's covers 800001, 800002, ...
  std::vector<std::shared_ptr<JWBaseDataObject>> books(int n) const {
    std::vector<std::shared_ptr<JWBaseDataObject>> out;
    // Each book is built from `bookJson(i)`, so book i's cover URL is `coverUrl(i)`.
    for (int i = 0; i < n; ++i) out.push_back(JWBaseDataObject::withDictionary<ZSBook>(bookJson(i)));
    return out;
  }
  nlohmann::json bookJson(int i) const {
    // Title and author end in the index, so a tile's labels can be matched back to its book. Book
    // 6, for example, carries "书6" and "作者6".
    return {{"_id", "5c00000000000000000c35" + std::to_string(10 + i)},
            {"title", "书" + std::to_string(i)},
            {"author", "作者" + std::to_string(i)},
            {"cover", coverUrl(i)}};
  }
  // The file number is 800001 + i. Book 3's cover is therefore 800004.png, which the knobs in the
  // cover test refer to directly.
  std::string coverUrl(int i) const { return server.url("/store/covers/" + std::to_string(800001 + i) + ".png"); }
  // Builds the same path as `coverUrl`, so a nonzero count means the cell requested book i's
  // cover.
  int coverHits(int i) const { return server.hits("/store/covers/" + std::to_string(800001 + i) + ".png"); }
  // Lays out one cell that holds the books from `start` on: 768 wide on a Pad, 375 otherwise, and
  // 160 high. `layoutIfNeeded` makes `tiles()` and their frames exist on return. Setting the items
  // is also what queues any missing covers.
  std::shared_ptr<XRBookListCell> row(const std::vector<std::shared_ptr<JWBaseDataObject>>& list, int64_t start) {
    auto cell = std::make_shared<XRBookListCell>(ui::TableViewCellStyle::Default, XRBookListCell::kReuseIdentifier);
    cell->setFrame(
        {0, 0, ui::Device::current().userInterfaceIdiom() == ui::UserInterfaceIdiom::Pad ? 768.0 : 375.0, 160});
    cell->setItemArray(list, start);
    cell->layoutIfNeeded();
    return cell;
  }
  std::shared_ptr<XRBookStoreViewController> openStore() {
    auto store = std::make_shared<XRBookStoreViewController>();
    // The store is the visible page on the stack. Showing it starts its first load.
    store->setBShowBack(false);
    showStack(store);
    return store;
  }
};

TEST_F(XRStoreTest, TilesLayThreeToARowOnAPhoneAndFiveOnAPad) {
  struct Case {
    ui::UserInterfaceIdiom idiom;
    int perRow;
    int rows;
  };
  const auto list = books(7);
  // Seven books split as 3+3+1 on a phone (three rows) and 5+2 on a pad (two rows).
  for (const Case& c : {Case{ui::UserInterfaceIdiom::Phone, 3, 3}, Case{ui::UserInterfaceIdiom::Pad, 5, 2}}) {
    SCOPED_TRACE(c.perRow);
    ui::Device::current().setUserInterfaceIdiom(c.idiom);
    EXPECT_EQ(XRBookListCell::itemsPerRow(), c.perRow);
    std::vector<size_t> counts;
    // Row r starts at book r*perRow, so the phone's rows start at books 0, 3 and 6.
    for (int r = 0; r < c.rows; ++r) counts.push_back(row(list, r * c.perRow)->tiles().size());
    // The last row holds the remainder: 7 - 2*3 = 1 on a phone and 7 - 1*5 = 2 on a pad.
    EXPECT_EQ(counts.back(), static_cast<size_t>(7 - (c.rows - 1) * c.perRow));
    for (int r = 0; r + 1 < c.rows; ++r) EXPECT_EQ(counts[static_cast<size_t>(r)], static_cast<size_t>(c.perRow));
  }
  // The phone's last row: book 6 alone, in the first slot, named and tagged by its index.
  ui::Device::current().setUserInterfaceIdiom(ui::UserInterfaceIdiom::Phone);
  auto last = row(list, 6);
  ASSERT_EQ(last->tiles().size(), 1u);
  // Three 84-wide tiles take 252 of the 375 width. The other 123 splits into four equal gaps (two
  // outer, two between) of 30.75. A lone tile sits at x 30.75, y 10.
  const double gap = (375 - 252) / 4.0;
  EXPECT_EQ(last->tiles()[0]->frame(), gfx::Rect(gap, 10, 84, 150));
  EXPECT_EQ(last->tiles()[0]->bookNameLabel()->text(), "书6");
  EXPECT_EQ(last->tiles()[0]->authorLabel()->text(), "作者6");
  // The tag is the book's index in the whole list (6), not its slot in the row (0). A tap hands
  // this index to the delegate.
  EXPECT_EQ(last->tiles()[0]->button()->tag(), 6);
}

TEST_F(XRStoreTest, CachedCoversSendNothingAndMissingOnesComeOneAtATimePastAFailure) {
  const auto list = books(3);
  auto& cache = JWImageCacheManager::manager();
  // Row one: all cached.
  for (int i = 0; i < 3; ++i)
    cache.cacheImage(UIImageEx::imageNamed("defaultBookcover"), JWImageCacheManager::imageNameForURL(coverUrl(i)));
  // All three covers are already cached under their URL names, so the cell should start no
  // request.
  auto cached = row(list, 0);
  EXPECT_FALSE(cached->imgRequest());
  // Half a second gives any late request time to reach the server before the hit counts are
  // checked.
  ui().advance(0.5);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(coverHits(i), 0);

  // Row two: books 3 and 4 missing (5 cached), the first of them failing.
  const auto more = books(6);
  // Only book 5's cover is cached. The row of books 3 to 5 needs covers for books 3 and 4.
  cache.cacheImage(UIImageEx::imageNamed("defaultBookcover"), JWImageCacheManager::imageNameForURL(coverUrl(5)));
  standin::Knobs gone;
  gone.status = 404;
  // 800004 is book 3's cover, so the first missing cover is the one that gets 404.
  server.setKnobs("/store/covers/800004.png", gone);
  auto cell = row(more, 3);
  ASSERT_TRUE(cell->imgRequest());
  EXPECT_EQ(cell->imgRequest()->urlString(), coverUrl(3));
  // Only one cover request is in flight at a time. Book 4 waits in the queue, and cached book 5 is
  // never queued.
  EXPECT_EQ(cell->coverQueue().size(), 1u);  // book 4 waits for the first answer
  // Book 4 must still be fetched after book 3 fails, and the cell must end with no request in
  // flight. This shows that a failure does not stall the queue.
  ASSERT_TRUE(waitFor([&] { return coverHits(4) == 1 && !cell->imgRequest(); }));
  EXPECT_EQ(coverHits(3), 1);
  // A failed answer leaves nothing in the cache. The cover that succeeded is stored under its URL
  // name.
  EXPECT_FALSE(cache.imageWithName(JWImageCacheManager::imageNameForURL(coverUrl(3))));
  EXPECT_TRUE(cache.imageWithName(JWImageCacheManager::imageNameForURL(coverUrl(4))));
  // The failed cover's tile keeps the default cover.
  EXPECT_TRUE(cell->tiles()[0]->coverView()->image());
}

TEST_F(XRStoreTest, TheHotPageFillsItsTilesOnceAndKeepsThemAcrossTheSearchPage) {
  server.setJson(kHotPath, nlohmann::json{{"ok", true},
                                          {"ranking",
                                           {{"_id", "x"},
                                            {"books",
                                             [&] {
                                               // Seven books under `ranking.books`: enough for
                                               // three phone rows, with one book in the last.
                                               auto a = nlohmann::json::array();
                                               for (int i = 0; i < 7; ++i) a.push_back(bookJson(i));
                                               return a;
                                             }()}}}}
                               .dump());
  auto store = openStore();
  // The load is done once all seven books are in the store's list.
  ASSERT_TRUE(waitFor([&] { return store->currentList().size() == 7; }));
  // A single answer ends the Hot page, so a scroll to the bottom asks for nothing more.
  EXPECT_TRUE(store->isEnd());
  EXPECT_EQ(store->controllerTitle(), "书城");
  // Seven books at three per phone row give ceil(7/3) = 3 rows.
  EXPECT_EQ(store->tableView()->numberOfRowsInSection(0), 3);
  EXPECT_EQ(server.hits(kHotPath), 1);

  // Segment 1 turns the store view into search mode. The table is hidden and the search bar is
  // placed in the view.
  store->segmentedViewControllerTouchedAtIndex(1);
  EXPECT_TRUE(store->storeView()->bSearchMode());
  EXPECT_TRUE(store->tableView()->isHidden());
  EXPECT_TRUE(store->storeView()->searchBar()->superview());
  // Back on segment 0 the same seven books stay. Even a second later the Hot ranking has been
  // requested only once.
  store->segmentedViewControllerTouchedAtIndex(0);
  EXPECT_FALSE(store->tableView()->isHidden());
  EXPECT_EQ(store->currentList().size(), 7u);
  ui().advance(1);
  EXPECT_EQ(server.hits(kHotPath), 1);

  // A tile's tap opens the OL book page.
  store->xrBookListCellBookClickedAtIndex(*row(store->currentList(), 0), 2);
  EXPECT_EQ(nav->viewControllers().size(), 3u);
}

TEST_F(XRStoreTest, AnUnreadableHotAnswerEndsTheLoadingInsteadOfAskingAgain) {
  // `ok` false is an answer the store cannot use.
  server.setJson(kHotPath, R"({"ok": false})");
  auto store = openStore();
  // The store must both have asked and ended its loading. Without the end it would stay in its
  // loading state.
  ASSERT_TRUE(waitFor([&] { return server.hits(kHotPath) >= 1 && store->isEnd(); }));
  // Two idle seconds bring no second request: the failed answer is not retried by itself.
  ui().advance(2);
  EXPECT_EQ(server.hits(kHotPath), 1);
  EXPECT_TRUE(ui().findByText("暂无内容"));
  // A pull-down asks again, and the books then show.
  server.setJson(kHotPath, nlohmann::json{{"ok", true}, {"ranking", {{"books", {bookJson(0)}}}}}.dump());
  // Only an explicit refresh asks again. The newly served one-book answer then fills the list.
  store->refreshData();
  ASSERT_TRUE(waitFor([&] { return store->currentList().size() == 1; }));
}

TEST_F(XRStoreTest, ACategorysBooksShowTheFirstAnswerOnlyAndOpenTheDownloadPage) {
  auto category = std::make_shared<VQCategory>();
  // Category ID 1 becomes the path /api/categorys/1. The request also carries `ext=all`.
  category->setCategoryID(1);
  category->setCategoryName("玄幻");
  auto list = std::make_shared<XRBookStoreListViewController>();
  list->setCategory(category);
  list->setControllerTitle("玄幻");
  showStack(list);
  ASSERT_TRUE(waitFor([&] { return !list->books().empty(); }));
  // The first answer ends the category list, whatever its length.
  EXPECT_TRUE(list->isEnd());
  EXPECT_EQ(only("/api/categorys/1").param("ext"), "all");
  const auto n = list->books().size();
  // (n + 2) / 3 is n/3 rounded up, the phone's row count. Seven books, for example, give 3 rows.
  EXPECT_EQ(list->tableView()->numberOfRowsInSection(0), static_cast<int>((n + 2) / 3));
  // A tap in a category list opens XRBookDetailViewController, not the OL book page the Hot tab
  // opens.
  list->xrBookListCellBookClickedAtIndex(*row(list->books(), 0), 0);
  EXPECT_TRUE(std::dynamic_pointer_cast<XRBookDetailViewController>(nav->viewControllers().back()));
  // Back again: the page's own request goes with it.
  nav->popViewControllerAnimated(false);
  ui().advance(0.5);
}

TEST_F(XRStoreTest, TheSearchEndsOnACatalogueAnswerAndStopsYsPagesAtTheSmallerOfTotalAndTen) {
  auto search = std::make_shared<XRSearchViewController>();
  showStack(search);
  // The catalogue: one answer, with "next", still ends the list.
  server.setJson(
      "/api/books/search",
      R"({"count": 40, "next": "http://x/api/books/search?page=2", "results": [{"id": 1, "name": "旧书"}]})");
  search->doSearch("旧");
  ASSERT_TRUE(waitFor([&] { return search->currentList().size() == 1; }));
  EXPECT_TRUE(search->isEnd());
  EXPECT_EQ(only("/api/books/search").param("q"), "旧");
  // A catalogue search never touches the YS search endpoint.
  EXPECT_EQ(server.hits("/ysvc/ta/tsAjax.m"), 0);

  struct Case {
    int totalPage;
    int asked;
  };
  // Switching the source to type 2 sends the following searches to the YS endpoint.
  search->searchView()->sourceSwitch()->setCurType(2);
  search->sourceTypeClicked(2);
  // The pages asked are min(totalPage, 10): 25 gives 10 and 2 gives 2.
  for (const Case& c : {Case{25, 10}, Case{2, 2}}) {
    SCOPED_TRACE(c.totalPage);
    server.setJson("/ysvc/ta/searchAjax.m",
                   nlohmann::json{{"total", 250},
                                  {"page", 1},
                                  {"totalPage", c.totalPage},
                                  {"esid", "e" + std::to_string(c.totalPage)},
                                  {"searchResultBos", {{{"nid", 7001}, {"novelName", "雾港来信"}}}}}
                       .dump());
    // Hit counts add up across cases, so each case counts from this baseline.
    const int before = server.hits("/ysvc/ta/searchAjax.m");
    search->doSearch("雾");
    // Every YS page answers one book, so the list size equals the pages loaded. Each round waits
    // for `currentList().size() == ysPageNum()` before asking for the next. The cap of 20 rounds
    // keeps the loop bounded if `isEnd` never turns true.
    for (int i = 0; i < 20 && !search->isEnd(); ++i) {
      ASSERT_TRUE(waitFor([&] { return static_cast<int>(search->currentList().size()) == search->ysPageNum(); }));
      if (!search->isEnd()) search->loadmoreData();
    }
    EXPECT_EQ(server.hits("/ysvc/ta/searchAjax.m") - before, c.asked);
    // The manager keeps the esid from the latest answer.
    EXPECT_EQ(YSESIDManager::shareManager().esid(), "e" + std::to_string(c.totalPage));
    // The last request's `tpg` is the bound itself, for example 10 when totalPage is 25.
    EXPECT_EQ(server.journalFor("/ysvc/ta/searchAjax.m").back().param("tpg"), std::to_string(c.asked));
  }
}

TEST_F(XRStoreTest, TheOLRootLoadsItsRankingsAndIgnoresATapOnTheTabInFront) {
  auto store = std::make_shared<OLBookStoreViewController>();
  showStack(store);
  auto ranks = store->rankListViewController();
  // The rankings fetched from /t/zs_rankings/gender/ fill two sections.
  ASSERT_TRUE(waitFor([&] { return ranks->sectionArray().size() == 2; }));
  EXPECT_EQ(server.hits("/t/zs_rankings/gender/"), 1);
  EXPECT_EQ(store->controllerTitle(), "排行榜");
  EXPECT_TRUE(std::dynamic_pointer_cast<TBSearchViewController>(store->searchViewController()));
  // Tab 0 is already in front. Selecting it keeps the same rankings controller.
  store->selectTab(0);
  EXPECT_EQ(store->selectViewController(), ranks);
  store->selectTab(1);
  EXPECT_EQ(store->controllerTitle(), "分类");
  // The TB search keeps the title shown before.
  store->selectTab(2);
  EXPECT_EQ(store->controllerTitle(), "分类");
  EXPECT_EQ(store->selectedIndex(), 2);
  // A ranking opens its books on the store's stack.
  ranks->dataSelectActionAtIndexPath({0, 0});
  EXPECT_EQ(nav->viewControllers().size(), 3u);
}

// The rankings' table runs under the tab bar; scrolled to its end, the last row stands clear of it.
TEST_F(XRStoreTest, TheOLRankingsLastRowScrollsClearOfTheTabBar) {
  auto store = std::make_shared<OLBookStoreViewController>();
  showStack(store);
  auto ranks = store->rankListViewController();
  ASSERT_TRUE(waitFor([&] { return ranks->sectionArray().size() == 2; }));
  auto table = ranks->tableView();
  ui().window()->layoutIfNeeded();
  // The table must be taller than its bounds, or no drag could bring the last row near the tab
  // bar.
  ASSERT_GT(table->contentSize().height, table->bounds().height()) << "too few rows to reach the tab bar";
  for (int i = 0; i < 6; ++i) {
    // Six upward drags of 440 points, each followed by a second to settle, reach the end of the
    // table.
    ui().drag({187, 560}, {187, 120}, 0.3, 12);
    ui().advance(1.0);
  }
  ui().advance(1.0);
  const int section = table->numberOfSections() - 1;
  const ui::IndexPath last{section, table->numberOfRowsInSection(section) - 1};
  // Passing `nullptr` converts to window coordinates, the same space the tab bar's frame is
  // converted into.
  const gfx::Rect row = table->convertRectTo(table->rectForRowAtIndexPath(last), nullptr);
  auto bar = store->tabBarController()->tabBar();
  const gfx::Rect tabs = bar->convertRectTo(bar->bounds(), nullptr);
  // The row's bottom must be within 60 points above the tab bar's top. Otherwise the table did not
  // reach its end.
  EXPECT_GT(row.maxY(), tabs.minY() - 60) << "not scrolled to the end";
  // The row's bottom may not fall below the tab bar's top, allowing half a point for rounding.
  EXPECT_LE(row.maxY(), tabs.minY() + 0.5);
  ui().screenshot("ol-rankings-end");
}

}  // namespace
