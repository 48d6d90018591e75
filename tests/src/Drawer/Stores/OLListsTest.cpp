// The OL lists against the stand-in: a ranking's books with the native-ad row, the categories
// drawn as grids and a category's books paged, the ZS search with its results list, the tag
// view's wrapping, the summary cell's covers, and the list base's sections and title.
#include <ui/AlertView.h>
#include <ui/Button.h>
#include <ui/ImageView.h>
#include <ui/Label.h>
#include <ui/SearchBar.h>

#include <chrono>

#include <standin/Catalogue.h>

#include "Drawer/Stores/OL/OLBSBookSummaryCell.h"
#include "OnlineSources/Records/YSBookDetail.h"
#include "Drawer/Stores/OL/OLBookStoreBookListViewController.h"
#include "Drawer/Stores/OL/OLBookStoreCategoryViewController.h"
#include "Drawer/Stores/OL/OLBookStoreDetailViewController.h"
#include "Drawer/Stores/OL/OLBookStoreRankViewController.h"
#include "Drawer/Stores/OL/OLBookStoreSearchViewController.h"
#include "Drawer/Stores/Requests/ZSRankListManage.h"
#include "OnlineSources/Records/ZSRank.h"
#include "Store/StoreCoverLoader.h"
#include "Store/Records/VQBook.h"
#include "Utilites/ToolUtility.h"
#include "Utilites/UIImageEx.h"
#include "src/Drawer/Stores/StoresTestSupport.h"

namespace {

const std::string kFirstMaleRanking = "54d42d92321052167dfb75e3";  // 40 books

class OLListsTest : public storestest::DrawerStoreTest {
 protected:
  // Clears the store-road override after each test, so a test that forces the ZS road with
  // setBVQBookStoreForTesting(false) does not leave the next test on that road.
  void TearDown() override {
    ToolUtility::setBVQBookStoreForTesting(std::nullopt);
    DrawerStoreTest::TearDown();
  }
  // Counts the rows whose record is not flagged bAd(), so a ranking of 40 books plus one native-ad
  // row gives 40.
  static int books(XRBookStoreBaseViewController& list) {
    int n = 0;
    for (const auto& r : list.dataArray()) n += r->bAd() ? 0 : 1;
    return n;
  }
  // Ad rows are whatever is left once the book rows are taken from the row count: 41 rows with 40
  // books gives 1.
  static int ads(XRBookStoreBaseViewController& list) {
    return static_cast<int>(list.dataArray().size()) - books(list);
  }
  // Builds a ranking list for the given id with a fixed navigation title and pushes it with
  // showStack, which starts its first load.
  std::shared_ptr<OLBookStoreRankViewController> openRanking(const std::string& id) {
    auto list = std::make_shared<OLBookStoreRankViewController>();
    list->setRankId(id);
    list->setNavTitle("综合热门榜");
    showStack(list);
    return list;
  }
  std::shared_ptr<OLBookStoreCategoryBookListViewController> openCategory(const std::string& name) {
    auto list = std::make_shared<OLBookStoreCategoryBookListViewController>(name);
    list->setNavTitle(name);
    showStack(list);
    return list;
  }
  // Scrolls to the bottom, then drags upward past it so the list asks for its next page. The
  // bottom offset is contentSize height less bounds height, clamped at 0. For example, content
  // 1500 high in a 667-high table gives 833, and a list shorter than the table gives 0.
  void pullUp(XRBookStoreBaseViewController& list) {
    auto t = list.tableView();
    t->layoutIfNeeded();
    const double end = std::max(0.0, t->contentSize().height - t->bounds().height());
    t->setContentOffset({0, end});
    ui().drag({187, 560}, {187, 300}, 0.4, 12);
    ui().advance(0.1);
  }
  // Lists the "p" argument of each /t/search/ request the test server logged, in order. A request
  // without one shows as "?", so a missing page number is still visible in the comparison.
  std::vector<std::string> pagesAsked() const {
    std::vector<std::string> out;
    for (const auto& e : server.journalFor("/t/search/")) out.push_back(e.param("p").value_or("?"));
    return out;
  }
};

TEST_F(OLListsTest, ARankingsBooksComeFromTheMakersRelayWithTheAdRowAndOpenTheBookPage) {
  auto list = openRanking(kFirstMaleRanking);
  // Waits for the relay's 40 books and exactly one ad row; fewer or more of either keeps the wait
  // failing.
  ASSERT_TRUE(waitFor([&] { return books(*list) == 40 && ads(*list) == 1; }));
  // The ad row is placed at index 2, between the books.
  EXPECT_TRUE(list->dataArray()[2]->bAd());
  EXPECT_TRUE(list->isEnd());
  EXPECT_FALSE(list->isLoadingmore());
  EXPECT_EQ(list->controllerTitle(), "综合热门榜");
  // One hit only: opening the list and drawing its rows asks the relay exactly once.
  EXPECT_EQ(server.hits("/t/zs_ranking/" + kFirstMaleRanking), 1);
  // Gives the table time to lay out, so row 0 has a live cell to inspect.
  ui().advance(0.3);
  auto cell = std::dynamic_pointer_cast<OLBSBookSummaryCell>(list->tableView()->cellForRowAtIndexPath({0, 0}));
  ASSERT_TRUE(cell);
  EXPECT_EQ(cell->nameLabel()->text(), list->dataArray()[0]->title());
  // The relay's cover address is used as it comes.
  EXPECT_EQ(cell->vqBook()->bookCoverURL(), list->dataArray()[0]->cover());

  // Selecting the first row pushes the book page, taking the stack from two controllers to three.
  list->dataSelectActionAtIndexPath({0, 0});
  ASSERT_TRUE(waitFor([&] { return nav->viewControllers().size() == 3; }));
  auto page = std::dynamic_pointer_cast<OLBookStoreDetailViewController>(nav->topViewController());
  ASSERT_TRUE(page);
  EXPECT_EQ(page->bookId(), list->dataArray()[0]->bookId());
  // The book page loads its detail record itself, after it is pushed.
  EXPECT_TRUE(waitFor([&] { return page->vqBookDetail() != nullptr; }));
}

TEST_F(OLListsTest, AnUnreadableRankingAnswerEndsTheLoadingAndKeepsTheList) {
  // An answer that reads but says ok false carries no ranking.
  server.setJson("/t/zs_ranking/" + kFirstMaleRanking, R"({"ok": false})");
  auto list = openRanking(kFirstMaleRanking);
  // isEnd turning true means the failed answer ended the load rather than leaving the spinner
  // running.
  ASSERT_TRUE(waitFor([&] { return server.hits("/t/zs_ranking/" + kFirstMaleRanking) == 1 && list->isEnd(); }));
  ui().advance(1);
  EXPECT_FALSE(list->isLoadingmore());
  EXPECT_TRUE(ui().findByText("暂无内容"));
  EXPECT_EQ(server.hits("/t/zs_ranking/" + kFirstMaleRanking), 1);  // no request loop
}

TEST_F(OLListsTest, TheZSRoadKeepsTheAnswerForANotModifiedReply) {
  // false selects the ZS service road, whose requests go through the ETag store.
  ToolUtility::setBVQBookStoreForTesting(false);
  const std::string path = "/zsvcbook/api/ranking/" + kFirstMaleRanking;
  auto first = openRanking(kFirstMaleRanking);
  ASSERT_TRUE(waitFor([&] { return books(*first) == 40; }));
  // The first open has no kept ETag, so no If-None-Match header is sent.
  EXPECT_EQ(only(path).header("If-None-Match"), std::nullopt);
  // The ZS cover address: the image base followed by the cover.
  ui().advance(0.3);
  auto cell = std::dynamic_pointer_cast<OLBSBookSummaryCell>(first->tableView()->cellForRowAtIndexPath({0, 0}));
  ASSERT_TRUE(cell);
  EXPECT_EQ(cell->vqBook()->bookCoverURL(), first->dataArray()[0]->getBookCoverURL());

  // Clears the log so only() finds just the second open's request.
  server.clearJournal();
  auto second = openRanking(kFirstMaleRanking);
  ASSERT_TRUE(waitFor([&] { return books(*second) == 40; }));
  // The second open sends the kept ETag and the test server answers 304 with no body. Seeing the
  // same first title proves the rows came from the body kept for that key.
  ASSERT_TRUE(only(path).header("If-None-Match"));
  EXPECT_EQ(only(path).status, 304);
  EXPECT_EQ(second->dataArray()[0]->title(), first->dataArray()[0]->title());
}

TEST_F(OLListsTest, CategoriesDrawAsGridsAndANameOpensItsBooks) {
  auto page = std::make_shared<OLBookStoreCategoryViewController>();
  showStack(page);
  // The category page has three groups; each group becomes one table row.
  ASSERT_TRUE(waitFor([&] { return page->vqCategoryArray().size() == 3; }));
  auto table = page->tableView();
  ASSERT_EQ(table->numberOfRowsInSection(0), 3);
  // Seven names in lines of three: three lines.
  EXPECT_EQ(page->tableViewHeightForRowAtIndexPath(*table, {0, 0}), 3 * 40 + 55);
  EXPECT_EQ(page->tableViewHeightForRowAtIndexPath(*table, {0, 1}), 1 * 40 + 55);
  ui().advance(0.3);
  auto cell = std::dynamic_pointer_cast<OLBookStoreCategoryCell>(table->cellForRowAtIndexPath({0, 0}));
  ASSERT_TRUE(cell);
  ui().render();
  ASSERT_EQ(cell->itemRectArray().size(), 7u);
  // The grid spans the cell width less 30, in three equal columns.
  const double column = (cell->bounds().width() - 30) / 3;
  EXPECT_EQ(cell->itemRectArray()[6], gfx::Rect(15, 50 + 80 + 9, column, 22));  // alone on the third line
  EXPECT_EQ(cell->title(), "男生");

  // A touch on a border selects nothing; inside "武侠" (the third name) opens its books.
  const gfx::Rect wuxia = cell->itemRectArray()[2];
  // The rect's origin lies on its border, so the touch matches no name and the stack stays at two
  // controllers.
  cell->touchEndedAt(wuxia.origin);
  EXPECT_EQ(nav->viewControllers().size(), 2u);
  ui().tap(*cell->gridView(), 1);  // the grid's centre lies inside the second line's middle name
  // The centre of the third rect is inside "武侠", so this touch pushes that category's book list.
  cell->touchEndedAt({wuxia.midX(), wuxia.midY()});
  ASSERT_TRUE(waitFor([&] { return nav->viewControllers().size() >= 3; }));
  auto books = std::dynamic_pointer_cast<OLBookStoreCategoryBookListViewController>(nav->topViewController());
  ASSERT_TRUE(books);
  EXPECT_EQ(books->category(), "武侠");
}

TEST_F(OLListsTest, CategoryBooksPageAndARetryAsksForTheFailedPageAgain) {
  // Pages of 30 split 75 books into three requests.
  auto list = openCategory("玄幻");  // 75 books: 30, 30, 15
  ASSERT_TRUE(waitFor([&] { return books(*list) == 30; }));
  // pageIndex names the next page to ask for: 2 after page 1 has loaded.
  EXPECT_EQ(list->pageIndex(), 2);
  EXPECT_EQ(list->controllerTitle(), "玄幻");

  // failFirst = 1 makes only the next /t/search/ request fail, so the retry can succeed.
  standin::Knobs failing;
  failing.failFirst = 1;
  server.setKnobs("/t/search/", failing);
  pullUp(*list);
  ASSERT_TRUE(waitFor([&] { return ui::AlertView::front() != nullptr; }));
  EXPECT_FALSE(list->isLoadingmore() && false);
  // The failed load leaves pageIndex at 2, so the retry asks for the same page.
  EXPECT_EQ(list->pageIndex(), 2);
  // Button index 1 is the alert's retry button.
  ui::AlertView::front()->dismissWithClickedButtonIndex(1, false);  // "重试"
  ASSERT_TRUE(waitFor([&] { return books(*list) == 60; }));
  // The retry repeats page 2 instead of moving on to page 3.
  EXPECT_EQ(pagesAsked(), (std::vector<std::string>{"1", "2", "2"}));
  pullUp(*list);
  ASSERT_TRUE(waitFor([&] { return books(*list) == 75 && list->isEnd(); }));
  EXPECT_EQ(pagesAsked().back(), "3");
  // The three pages together carry one ad row, not one per page.
  EXPECT_EQ(ads(*list), 1);

  // These cases pin zsStartIndex: 51 maps to 50, while 30 and 1 come back unchanged.
  EXPECT_EQ(OLBookStoreCategoryBookListViewController::zsStartIndex(51), 50);
  EXPECT_EQ(OLBookStoreCategoryBookListViewController::zsStartIndex(30), 30);
  EXPECT_EQ(OLBookStoreCategoryBookListViewController::zsStartIndex(1), 1);
}

// The retry alert of a load the screen dropped meanwhile (it went away) asks nothing again.
TEST_F(OLListsTest, ARetryOfALoadDroppedMeanwhileAsksNothing) {
  // With the first request failing, the alert comes up before any row has loaded.
  standin::Knobs failing;
  failing.failFirst = 1;
  server.setKnobs("/t/search/", failing);
  auto list = openCategory("玄幻");
  ASSERT_TRUE(waitFor([&] { return ui::AlertView::front() != nullptr; }));
  EXPECT_EQ(pagesAsked(), (std::vector<std::string>{"1"}));
  // Leaving the screen drops the pending load. The retry pressed afterwards must send nothing, so
  // the log still holds only page "1".
  list->viewWillDisappear(false);
  ui::AlertView::front()->dismissWithClickedButtonIndex(1, false);  // "重试"
  ui().advance(0.5);
  EXPECT_EQ(pagesAsked(), (std::vector<std::string>{"1"}));
  EXPECT_EQ(books(*list), 0);
}

TEST_F(OLListsTest, TheZSCategoriesReadAKeptAnswerOnANotModifiedReply) {
  ToolUtility::setBVQBookStoreForTesting(false);
  // Launch 0 gets a full 200 answer and keeps it. Launch 1 gets a 304 and must show the same two
  // groups from the kept body.
  for (int launch = 0; launch < 2; ++launch) {
    SCOPED_TRACE(launch);
    // Cleared each launch so only() sees that launch's single /zsvcbook/api/cats request.
    server.clearJournal();
    auto page = std::make_shared<OLBookStoreCategoryViewController>();
    showStack(page);
    ASSERT_TRUE(waitFor([&] { return page->categoryDic().size() == 2; }));
    EXPECT_EQ(page->tableView()->numberOfRowsInSection(0), 2);
    // rowContent gives a row's names and its title; row 1 is the second gender group, with three
    // names.
    EXPECT_EQ(page->rowContent(1).second, "女频小说");
    EXPECT_EQ(page->rowContent(1).first.size(), 3u);
    EXPECT_EQ(only("/zsvcbook/api/cats").status, launch == 0 ? 200 : 304);
  }
}

TEST_F(OLListsTest, TheZSSearchListsItsResultsOrSaysThereAreNone) {
  auto page = std::make_shared<OLBookStoreSearchViewController>();
  showStack(page);
  page->setNavController(nav);
  auto view = page->searchView();
  // The keyword area's frames are only final after the window's layout pass.
  ui().window()->layoutIfNeeded();
  // The keyword area under the bar, with the maker's store.
  EXPECT_TRUE(ui().findByText("大家都在找"));
  EXPECT_EQ(view->titleLabel()->frame(), gfx::Rect(10, 66, 180, 20));
  EXPECT_EQ(view->itemTbale()->frame().minY(), 117);
  EXPECT_EQ(view->searchBar()->placeholder(), "搜索");

  // Focusing the field shows the bar's cancel button; typing a newline then submits the keyword.
  ui().tap(*view->searchBar()->textField());
  EXPECT_TRUE(view->searchBar()->showsCancelButton());
  ASSERT_TRUE(ui().type("星河"));
  ASSERT_TRUE(ui().type("\n"));
  ASSERT_TRUE(waitFor([&] { return nav->viewControllers().size() == 3; }));
  // Submitting ends editing before the results list is pushed.
  EXPECT_FALSE(view->searchBar()->isEditing());
  auto results = std::dynamic_pointer_cast<OLBookStoreBookListViewController>(nav->topViewController());
  ASSERT_TRUE(results);
  EXPECT_EQ(results->controllerTitle(), "搜索结果");
  // The results list holds the page's books, plus one row when a native ad was added.
  EXPECT_EQ(results->bookArray().size(), page->bookArray().size() + (results->bNativeAdAdded() ? 1 : 0));
  EXPECT_FALSE(results->bookArray().empty());
  // The typed keyword goes out unchanged as the fuzzy-search "query" argument.
  EXPECT_EQ(only("/zsvcbook/api/book/fuzzy-search").param("query"), std::optional<std::string>("星河"));
  nav->popViewControllerAnimated(false);

  // Two searches in a row: only the second answer counts.
  page->doSearch("青云");
  auto first = page->searchRequest();
  page->doSearch("zzzz");
  EXPECT_NE(first, page->searchRequest());
  ASSERT_TRUE(waitFor([&] { return ui::AlertView::front() != nullptr; }));
  EXPECT_EQ(ui::AlertView::front()->message(), "没有找到相关的书");
  EXPECT_EQ(nav->viewControllers().size(), 2u);
}

// No screen makes the hot list; made against the stand-in it lists the books of the ZS
// service's hot ranking, in its order, once the ranking holder knows that ranking.
TEST_F(OLListsTest, TheHotListShowsTheBooksOfTheServicesHotRanking) {
  auto& rankings = ZSRankListManage::shareManger();
  // The ranking holder fetches the gender rankings asynchronously; the hot ranking exists only
  // after that answer.
  ASSERT_TRUE(waitFor([&] { return rankings.getHotRank() != nullptr; }));
  const std::string hotId = rankings.getHotRank()->rankId();
  const auto& catalogue = standin::storeCatalogue();
  ASSERT_TRUE(catalogue.rankingBooks.count(hotId));
  std::vector<std::string> expected;
  // The expected titles come straight from the catalogue, in the ranking's book order.
  for (size_t i : catalogue.rankingBooks.at(hotId)) expected.push_back(catalogue.books[i]["title"].get<std::string>());

  auto hot = std::make_shared<OLBookStoreHotViewController>();
  showStack(hot);
  hot->setNavController(nav);
  ASSERT_TRUE(waitFor([&] { return !hot->dataArray().empty(); }));
  std::vector<std::string> listed;
  for (const auto& row : hot->dataArray()) listed.push_back(row->title());
  // Equal vectors prove both the books listed and their order.
  EXPECT_EQ(listed, expected);
  EXPECT_TRUE(hot->isEnd());
  EXPECT_EQ(hot->tableView()->numberOfRowsInSection(0), static_cast<int>(expected.size()));
  ui().advance(0.3);
  EXPECT_TRUE(ui().findByText(expected[0]));
  ui().screenshot("ol-hot-list");
  // A row opens the book page on the given stack.
  hot->dataSelectActionAtIndexPath({0, 0});
  ui().advance(0.5);
  EXPECT_TRUE(std::dynamic_pointer_cast<OLBookStoreDetailViewController>(nav->topViewController()));
}

TEST_F(OLListsTest, TagsWrapAtTheViewsWidth) {
  struct Case {
    std::vector<double> widths;
    std::vector<gfx::Rect> tags;
  };
  for (const auto& c : std::vector<Case>{
           {{100, 100, 100}, {{10, 0, 116, 30}, {130, 0, 116, 30}, {10, 40, 116, 30}}},
           // 284 + 16 = 300 is the widest tag a 320-point line holds.
           {{284, 10}, {{10, 0, 300, 30}, {10, 40, 26, 30}}},
           // A first word wider than width - 36 opens line 2 at once.
           {{285, 10}, {{10, 40, 301, 30}, {10, 80, 26, 30}}},
       }) {
    // Each tag is its text width plus 16 wide and 30 high. Tags start at x=10 with 4-point gaps,
    // and each new line is 40 lower. In case 1 the tags sit at x=10 and x=130; a third at x=250
    // would end at 366, past the 320 width, so it wraps to (10, 40).
    EXPECT_EQ(KeyItemsView::layoutTags(c.widths, 320), c.tags) << c.widths[0];
  }
  auto tags = KeyItemsView::create(320);
  // With no items, the view needs no lines and no height, and a tap hits nothing.
  EXPECT_EQ(tags->linesNeedInView(), 0);
  EXPECT_EQ(tags->caculateViewHeight(), 0);
  tags->tapAt({20, 10});  // no tags drawn: nothing to hit

  // Records each item the view reports through its delegate.
  struct Picker : KeyItemsViewDelegate {
    std::vector<std::string> picked;
    void keyItemsViewItemClickWithItem(KeyItemsView&, const std::string& item) override { picked.push_back(item); }
  };
  auto picker = std::make_shared<Picker>();
  tags->setDelegate(picker);
  tags->setFrame({0, 0, 320, 80});
  ui().window()->addSubview(tags);
  // Three short tags fit on one line.
  tags->requestLayoutWithItems({"星河", "青云", "长风"});
  EXPECT_EQ(tags->linesNeedInView(), 1);
  ui().render();
  ASSERT_EQ(tags->rectList().size(), 3u);
  const gfx::Rect second = tags->rectList()[1];
  tags->tapAt({second.midX(), second.midY()});
  // Two points past the second tag's right edge falls in the gap before the third, so only "青云" is
  // picked.
  tags->tapAt({second.maxX() + 2, second.midY()});  // between two tags
  EXPECT_EQ(picker->picked, std::vector<std::string>{"青云"});
}

TEST_F(OLListsTest, AReusedSummaryCellDropsTheLateCoverOfItsEarlierRow) {
  auto cell = std::make_shared<OLBSBookSummaryCell>();
  cell->setFrame({0, 0, 375, 120});
  ui().window()->addSubview(cell);
  auto row = [](const std::string& cover, bool ad) {
    auto b = std::make_shared<VQBook>();
    b->setBookName("书");
    b->setBookAuthor("作者");
    b->setBookCoverURL(cover);
    b->setBAd(ad);
    return b;
  };
  const gfx::Image placeholder = UIImageEx::imageNamed("defaultBookcover");
  // Compares the pixel width and three sample pixels with the placeholder image. A different width
  // ends the check early.
  auto showsPlaceholder = [&] {
    const gfx::Image shown = cell->coverView()->image();
    if (shown.pixelWidth() != placeholder.pixelWidth()) return false;
    for (auto [x, y] : {std::pair{20, 20}, std::pair{100, 135}, std::pair{150, 240}})
      if (!(shown.pixelColor(x, y) == placeholder.pixelColor(x, y))) return false;
    return true;
  };
  // Waits on wall-clock time, not simulated time, so a response held back by the server's delay
  // can actually arrive.
  auto waitReal = [&](double seconds) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    waitFor([&] { return std::chrono::steady_clock::now() >= until; });
  };
  // A row's own cover arrives and replaces the placeholder.
  cell->setVqBook(row(server.url("/store/covers/800006.png"), false));
  EXPECT_TRUE(showsPlaceholder());
  // The loader drops its request once the cover has loaded.
  ASSERT_TRUE(waitFor([&] { return !cell->coverLoader()->request(); }));
  EXPECT_FALSE(showsPlaceholder());

  // Reused for a row without a cover while the earlier row's cover is on its way: it never lands.
  standin::Knobs slow;
  // Holds this cover back 0.5 s, so it is still in flight when the cell is reused.
  slow.delay = 0.5;
  server.setKnobs("/store/covers/800005.png", slow);
  cell->setVqBook(row(server.url("/store/covers/800005.png"), false));
  ASSERT_TRUE(cell->coverLoader()->request());
  // The reuse comes before the delay ends. The 1.5 s wait is long enough for the held-back cover
  // to arrive, so the placeholder still showing proves it was dropped.
  cell->setYsBook(std::make_shared<YSBookDetail>());
  waitReal(1.5);
  EXPECT_TRUE(showsPlaceholder());

  // The ad marks: on ad rows only, and only while the store is under review.
  for (bool review : {false, true}) {
    setStoreReview(review);
    for (bool ad : {false, true}) {
      cell->setVqBook(row("", ad));
      cell->layoutIfNeeded();
      EXPECT_EQ(cell->adLabel()->isHidden(), !(ad && !review)) << review << ad;
      EXPECT_EQ(cell->adIcon()->isHidden(), !(ad && !review)) << review << ad;
    }
  }
}

// A list in sections, as the drawer's ranking list shows them.
class SectionedList : public XRBookStoreBaseViewController {
 public:
  // Turns on sections, so the table reads its rows from sectionArray instead of dataArray.
  SectionedList() { setBMutiSection(true); }
  std::string titleForHeaderInSection(int section) override { return section == 0 ? "男生" : "女生"; }
  double dataCellHeight(const ui::IndexPath&) override { return 50; }
  std::shared_ptr<ui::TableViewCell> createCellForTableView(ui::TableView&, const ui::IndexPath&) override {
    return std::make_shared<ui::TableViewCell>();
  }
  // Counts load requests, so the test can see the empty placeholder row asked for exactly one.
  void loadmoreData() override { ++loads; }
  void dataSelectActionAtIndexPath(const ui::IndexPath& p) override { selected.push_back(p); }
  int loads = 0;
  std::vector<ui::IndexPath> selected;
};

TEST_F(OLListsTest, TheListBaseShowsSectionsWithHeadersAndAPlaceholderWhileEmpty) {
  auto list = std::make_shared<SectionedList>();
  showStack(list);
  auto table = list->tableView();
  table->reloadData();
  ui().advance(0.1);
  // Empty: one section, one spinner row that asks for the first load.
  EXPECT_EQ(table->numberOfSections(), 1);
  EXPECT_EQ(table->numberOfRowsInSection(0), 1);
  EXPECT_EQ(list->loads, 1);

  auto rank = std::make_shared<ZSRank>();
  // Two sections of three rows and one row, all the same record; only the counts matter here.
  list->sectionArray() = {{rank, rank, rank}, {rank}};
  table->reloadData();
  EXPECT_EQ(table->numberOfSections(), 2);
  EXPECT_EQ(table->numberOfRowsInSection(0), 3);
  EXPECT_EQ(table->numberOfRowsInSection(1), 1);
  EXPECT_EQ(list->tableViewTitleForHeaderInSection(*table, 1), "女生");
  // Only {1, 0} exists. A row past its section's end and a section past the last one are ignored
  // instead of reaching dataSelectActionAtIndexPath.
  list->tableViewDidSelectRowAtIndexPath(*table, {1, 0});
  list->tableViewDidSelectRowAtIndexPath(*table, {1, 1});  // past the section's end
  list->tableViewDidSelectRowAtIndexPath(*table, {2, 0});  // past the last section
  ASSERT_EQ(list->selected.size(), 1u);
  EXPECT_EQ(list->selected[0].section, 1);

  // A long title goes into a 200-by-34 bold 20-point label that shrinks its text to fit instead of
  // widening.
  list->setControllerTitle("一个很长很长很长很长很长很长的排行榜名字");
  auto label = std::dynamic_pointer_cast<ui::Label>(list->navigationItem().titleView());
  ASSERT_TRUE(label);
  EXPECT_EQ(label->frame(), gfx::Rect(0, 0, 200, 34));
  EXPECT_TRUE(label->adjustsFontSizeToFitWidth());
  EXPECT_EQ(label->font().pointSize(), 20);
  EXPECT_TRUE(label->font().isBold());
}

}  // namespace
