// The store's paged lists against the stand-in's catalogue: category paging, the ranking list,
// the placeholder rows, the ad row, pull-down refresh, pull-up loading and the retry alert.
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"

#include <gtest/gtest.h>
#include <ui/AlertView.h>

#include "Ads/XRNativeManagement.h"
#include "Store/HVZSectionListCell.h"
#include "Store/HVZSectionListVC.h"
#include "Store/HZVBookDetailVC.h"
#include "src/Store/StoreTestSupport.h"

namespace {

// Fixture for the paged store lists. Each test opens one list on a stack and reads the search
// requests the server received through searches().
class SectionListTest : public storetest::StoreTest {
 protected:
  // The name serves as both the category and the title. nav then holds two controllers, and three
  // once a book page is pushed.
  std::shared_ptr<HVZSectionListVC> openCategory(const std::string& name) {
    auto list = HVZSectionListVC::initWithCategory(name);
    list->setNavTitle(name);
    showStack(list);
    return list;
  }
  // Rankings are opened by id with the same fixed title whatever the id.
  std::shared_ptr<HVZSectionListVC> openRanking(const std::string& id) {
    auto list = HVZSectionListVC::initWithRankId(id);
    list->setNavTitle("综合热门榜");
    showStack(list);
    return list;
  }
  // books and ads split dataArray by bAd, so together they count every row record.
  static int books(HVZSectionListVC& list) {
    int n = 0;
    for (const auto& r : list.dataArray()) n += r->bAd() ? 0 : 1;
    return n;
  }
  static int ads(HVZSectionListVC& list) { return static_cast<int>(list.dataArray().size()) - books(list); }
  // Scrolls to the end of the list and pulls up past the footer's threshold.
  void pullUp(HVZSectionListVC& list) {
    auto t = list.tableView();
    t->layoutIfNeeded();
    // The end offset is clamped at zero so a list shorter than the table is not scrolled to a
    // negative offset. The upward drag from y 560 to 300 then pulls past the bottom.
    const double end = std::max(0.0, t->contentSize().height - t->bounds().height());
    t->setContentOffset({0, end});
    ui().drag({187, 560}, {187, 300}, 0.4, 12);
    ui().advance(0.1);
  }
  void pullDown() {
    // The downward drag from y 150 to 450 pulls the table past its top.
    ui().drag({187, 150}, {187, 450}, 0.4, 12);
    ui().advance(0.1);
  }
  std::vector<std::string> pagesAsked() const {
    std::vector<std::string> out;
    // Collects the page parameter of each search request in order. A request without one shows as
    // "?".
    for (const auto& e : searches()) out.push_back(e.param("p").value_or("?"));
    return out;
  }
};

TEST_F(SectionListTest, ACategoryPagesByThirtyAndStopsWithoutNext) {
  // "武侠" holds 31 books: a full page with "next", then one book without.
  auto list = openCategory("武侠");
  // The first page is one request with psize 30 and p 1, and pageIndex afterwards already points
  // at page 2.
  ASSERT_TRUE(waitFor([&] { return books(*list) == 30; }));
  auto first = searches();
  ASSERT_EQ(first.size(), 1u);
  EXPECT_EQ(first[0].param("q"), "武侠");
  EXPECT_EQ(first[0].param("type"), "0");
  EXPECT_EQ(first[0].param("psize"), "30");
  EXPECT_EQ(first[0].param("p"), "1");
  EXPECT_FALSE(list->isEnd());
  EXPECT_EQ(list->pageIndex(), 2);
  ui().screenshot("store-category-list");

  // The second page brings the 31st book. Without "next" the list sets isEnd and stops loading.
  pullUp(*list);
  ASSERT_TRUE(waitFor([&] { return books(*list) == 31; }));
  EXPECT_EQ(pagesAsked(), (std::vector<std::string>{"1", "2"}));
  EXPECT_TRUE(list->isEnd());
  EXPECT_FALSE(list->isLoadingmore());

  // At the end, pulling up again asks for nothing more.
  pullUp(*list);
  // A full second of virtual time gives any further request the chance to show up.
  ui().advance(1.0);
  EXPECT_EQ(pagesAsked(), (std::vector<std::string>{"1", "2"}));
}

TEST_F(SectionListTest, DrawingThePlaceholderAgainWhileLoadingKeepsTheFirstPage) {
  // Shown and laid out, without a turn of the main loop: page 1 is under way.
  auto list = HVZSectionListVC::initWithCategory("玄幻");
  nav = ui::NavigationController::create(std::make_shared<shelltest::Root>());
  ui::setRootViewController(*ui().window(), nav);
  nav->pushViewController(list, false);
  ui().window()->layoutIfNeeded();
  list->tableView()->layoutIfNeeded();
  // isLoadingmore is already true, so page 1 was requested by the layout alone.
  ASSERT_TRUE(list->isLoadingmore());
  // The placeholder row is drawn again (appearing, reloading) while page 1 is under way.
  for (int i = 0; i < 3; ++i) {
    // Each reload draws the placeholder row again. The check afterwards is that these redraws
    // added no second request for page 1.
    list->tableView()->reloadData();
    list->tableView()->layoutIfNeeded();
  }
  ASSERT_TRUE(waitFor([&] { return books(*list) == 30; }));
  EXPECT_EQ(pagesAsked(), std::vector<std::string>{"1"});
  EXPECT_EQ(list->pageIndex(), 2);
}

TEST_F(SectionListTest, AFailureOffersARetryThatStartsAgainFromPageOne) {
  standin::Knobs failing;
  // The test relies on only the first search failing, so that the retry succeeds.
  failing.failFirst = 1;
  server.setKnobs("/t/search/", failing);
  auto list = openCategory("玄幻");
  ASSERT_TRUE(waitFor([] { return ui::AlertView::front() != nullptr; }));
  auto alert = ui::AlertView::front();
  EXPECT_EQ(alert->title(), "连接失败");
  EXPECT_EQ(alert->message(), "加载列表数据失败。");
  EXPECT_EQ(alert->buttonTitleAtIndex(0), "取消");
  EXPECT_EQ(alert->buttonTitleAtIndex(1), "重试");
  // The page number did not move on, and the placeholder stopped spinning.
  EXPECT_EQ(list->pageIndex(), 1);
  auto placeholder =
      std::dynamic_pointer_cast<XRBookStoreLoadmoreCell>(list->tableView()->cellForRowAtIndexPath(ui::IndexPath{0, 0}));
  ASSERT_TRUE(placeholder);
  EXPECT_FALSE(placeholder->activityView()->isAnimating());
  ui().screenshot("store-list-retry");

  // Button 1 is the retry. It asks for page 1 again, so the journal shows "1" twice, and pageIndex
  // reaches 2 only after that answer.
  alert->dismissWithClickedButtonIndex(1, false);
  ASSERT_TRUE(waitFor([&] { return books(*list) == 30; }));
  EXPECT_EQ(pagesAsked(), (std::vector<std::string>{"1", "1"}));
  EXPECT_EQ(list->pageIndex(), 2);
}

TEST_F(SectionListTest, DecliningTheRetryLeavesTheListAbleToLoad) {
  standin::Knobs failing;
  failing.failFirst = 1;
  server.setKnobs("/t/search/", failing);
  auto list = openCategory("玄幻");
  ASSERT_TRUE(waitFor([] { return ui::AlertView::front() != nullptr; }));
  // Button 0 cancels. The list must drop its loading flag, so that redrawing the placeholder
  // through a reload can start page 1 again.
  ui::AlertView::front()->dismissWithClickedButtonIndex(0, false);
  EXPECT_FALSE(list->isLoadingmore());
  list->tableView()->reloadData();
  ASSERT_TRUE(waitFor([&] { return books(*list) == 30; }));
}

TEST_F(SectionListTest, AnEmptyCategoryShowsItsNoContentRow) {
  // "诗集" has no books. The list reaches isEnd with a single no-content row, tapping that row
  // pushes nothing, and no ad row is added.
  auto list = openCategory("诗集");
  ASSERT_TRUE(waitFor([&] { return list->isEnd(); }));
  ui().advance(0.2);
  EXPECT_EQ(list->tableView()->numberOfRowsInSection(0), 1);
  auto cell = std::dynamic_pointer_cast<XRBookStoreNoContentCell>(
      list->tableView()->cellForRowAtIndexPath(ui::IndexPath{0, 0}));
  ASSERT_TRUE(cell);
  EXPECT_TRUE(ui().findByText("暂无内容"));
  ui().tap(*cell);
  ui().advance(0.5);
  EXPECT_EQ(nav->viewControllers().size(), 2u);
  EXPECT_EQ(ads(*list), 0);
}

TEST_F(SectionListTest, TheAdRowLandsSecondInShortListsAndThirdInLongOnes) {
  struct Case {
    const char* category;
    int books;
    size_t adIndex;
  };
  // With 3 books the ad row is expected at index 1, and with a full page of 30 at index 2. Either
  // way the table shows one row more than the book count.
  for (const Case& c : {Case{"散文", 3, 1}, Case{"玄幻", 30, 2}}) {
    SCOPED_TRACE(c.category);
    auto list = openCategory(c.category);
    // The wait needs both the books and the single ad row to be in place.
    ASSERT_TRUE(waitFor([&] { return books(*list) == c.books && ads(*list) == 1; }));
    EXPECT_TRUE(list->dataArray()[c.adIndex]->bAd());
    EXPECT_EQ(list->tableView()->numberOfRowsInSection(0), c.books + 1);
  }
  // The switch of the online configuration off: no ad row.
  useNativeAd(false);
  auto list = openCategory("散文");
  ASSERT_TRUE(waitFor([&] { return books(*list) == 3; }));
  ui().advance(0.5);
  EXPECT_EQ(ads(*list), 0);
}

TEST_F(SectionListTest, TheAdRowShowsItsMarksOnlyWithTheReviewSwitchOffAndOpensNoBook) {
  // Both switch states are checked on the same category. The ad marks are hidden exactly when
  // review is on, and tapping the ad row pushes no book page.
  for (bool review : {false, true}) {
    SCOPED_TRACE(review);
    setStoreReview(review);
    auto list = openCategory("散文");
    ASSERT_TRUE(waitFor([&] { return ads(*list) == 1; }));
    list->tableView()->layoutIfNeeded();
    auto adCell =
        std::dynamic_pointer_cast<HVZSectionListCell>(list->tableView()->cellForRowAtIndexPath(ui::IndexPath{0, 1}));
    ASSERT_TRUE(adCell);
    EXPECT_EQ(adCell->adLabel()->isHidden(), review);
    EXPECT_EQ(adCell->adImg()->isHidden(), review);
    auto bookCell =
        std::dynamic_pointer_cast<HVZSectionListCell>(list->tableView()->cellForRowAtIndexPath(ui::IndexPath{0, 0}));
    // A book row keeps its ad label hidden.
    EXPECT_TRUE(bookCell->adLabel()->isHidden());
    if (!review) ui().screenshot("store-list-ad-row");
    ui().tap(*adCell);
    ui().advance(0.5);
    EXPECT_EQ(nav->viewControllers().size(), 2u);
  }
}

TEST_F(SectionListTest, PullingDownStartsAgainFromPageOneWithoutASecondAdRow) {
  auto list = openCategory("玄幻");
  ASSERT_TRUE(waitFor([&] { return books(*list) == 30 && ads(*list) == 1; }));
  // After two pages, 60 books, a pull-down from the top restarts at page 1. The journal then reads
  // 1, 2, 1, the list drops back to 30 books, and at most one ad row remains.
  pullUp(*list);
  ASSERT_TRUE(waitFor([&] { return books(*list) == 60; }));
  list->tableView()->setContentOffset({0, 0});
  pullDown();
  // Waiting for both the third request and the cleared loading flag makes sure the refresh answer
  // is applied before counting.
  ASSERT_TRUE(waitFor([&] { return pagesAsked().size() == 3 && !list->isLoadingmore(); }));
  EXPECT_EQ(pagesAsked(), (std::vector<std::string>{"1", "2", "1"}));
  EXPECT_EQ(books(*list), 30);
  EXPECT_LE(ads(*list), 1);
  EXPECT_EQ(list->pageIndex(), 2);
}

TEST_F(SectionListTest, ARankingLoadsWholeInOneAnswerAndItsRowsOpenBookPages) {
  auto list = openRanking("54d42d92321052167dfb75e3");
  // A ranking comes whole in one answer of 40 books from its own route. So isEnd is set at once
  // and no search request is made.
  ASSERT_TRUE(waitFor([&] { return books(*list) == 40; }));
  EXPECT_TRUE(list->isEnd());
  EXPECT_EQ(server.hits("/t/zs_ranking/54d42d92321052167dfb75e3"), 1);
  EXPECT_TRUE(searches().empty());
  list->tableView()->layoutIfNeeded();
  auto cell =
      std::dynamic_pointer_cast<HVZSectionListCell>(list->tableView()->cellForRowAtIndexPath(ui::IndexPath{0, 0}));
  ASSERT_TRUE(cell);
  EXPECT_EQ(cell->bookName()->text(), "星河旧梦");
  EXPECT_EQ(cell->authorLabel()->text(), "林问溪");
  // The row's cover arrives from the stand-in's drawing.
  ASSERT_TRUE(waitFor([&] { return !cell->coverLoader()->request(); }));
  ui().tap(*cell);
  // The tapped row pushes a third controller, a book page carrying the ranking's book id rather
  // than a "vq_" id.
  ASSERT_TRUE(waitFor([&] { return nav->viewControllers().size() == 3; }));
  auto page = std::dynamic_pointer_cast<HZVBookDetailVC>(nav->topViewController());
  ASSERT_TRUE(page);
  EXPECT_EQ(page->bookName(), "星河旧梦");
  EXPECT_EQ(page->bookId(), "5c00000000000000000c3501");
}

TEST_F(SectionListTest, AnUnknownRankingEndsItsLoading) {
  // An id with no ranking is still requested once. The list must then clear its loading flag and
  // stop the placeholder's spinner.
  auto list = openRanking("000000000000000000000000");
  ASSERT_TRUE(waitFor([&] { return server.hits("/t/zs_ranking/000000000000000000000000") == 1; }));
  ASSERT_TRUE(waitFor([&] { return !list->isLoadingmore(); }));
  auto placeholder =
      std::dynamic_pointer_cast<XRBookStoreLoadmoreCell>(list->tableView()->cellForRowAtIndexPath(ui::IndexPath{0, 0}));
  ASSERT_TRUE(placeholder);
  EXPECT_FALSE(placeholder->activityView()->isAnimating());
}

}  // namespace
