// The store tab's two forms, its rankings and categories pages against the stand-in's
// catalogue, and the paged tab control under them.
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"

#include <gtest/gtest.h>
#include <ui/AlertView.h>

#include "OnlineSources/Records/ZSRank.h"
#include "Store/HVZBookStoreCategorysVC.h"
#include "Store/HVZBookStoreRanksVC.h"
#include "Store/HVZBookStoreVC.h"
#include "Store/HVZSearchListVC.h"
#include "Store/HVZSectionListVC.h"
#include "Store/TNNavTabBarController.h"
#include "Store/Records/VQBook.h"
#include "Utilites/UIDeviceResolutions.h"
#include "src/Store/StoreTestSupport.h"

namespace {

// Fixture for the store tab. Every test here reaches its pages through showStore, which replaces
// the window's root, so the nav the tests count starts with the store alone, one view controller.
class StoreTabTest : public storetest::StoreTest {
 protected:
  // The store as the root's page, with the root's navigation controller, as the tab root does.
  std::shared_ptr<HVZBookStoreVC> showStore() {
    auto store = std::make_shared<HVZBookStoreVC>();
    // The store gets the same navigation controller it is the root of, and the ranking and
    // category taps below push onto it, which makes nav's count two.
    nav = ui::NavigationController::create(store);
    store->setNavController(nav);
    ui::setRootViewController(*ui().window(), nav);
    ui().window()->layoutIfNeeded();
    // A tenth of a second of virtual time lets the first layout and appearance run before a test
    // looks at the tab.
    ui().advance(0.1);
    return store;
  }
  std::shared_ptr<HVZBookStoreRanksVC> ranksPage(HVZBookStoreVC& store) {
    // Index 0 of the tab control's pages is the rankings page and index 1 the categories page.
    // Both can be fetched from the start, though only the first has a parent at first.
    return std::dynamic_pointer_cast<HVZBookStoreRanksVC>(store.tnNav()->subViewControllers()[0]);
  }
  std::shared_ptr<HVZBookStoreCategorysVC> categoriesPage(HVZBookStoreVC& store) {
    return std::dynamic_pointer_cast<HVZBookStoreCategorysVC>(store.tnNav()->subViewControllers()[1]);
  }
  // Titles are read from dataArr, not from cells, and only as many as the table reports rows for
  // the section, so a folded group yields just its visible rows. Row 0 is the group's header
  // title, such as "女生".
  static std::vector<std::string> visibleTitles(HVZBookStoreRanksVC& page, int section) {
    auto table = page.ranksView()->myTableView();
    std::vector<std::string> out;
    for (int r = 0; r < table->numberOfRowsInSection(section); ++r)
      out.push_back(page.dataArr()[static_cast<size_t>(section)]->ranksArr[static_cast<size_t>(r)]->title());
    return out;
  }
};

TEST_F(StoreTabTest, WithTheReviewSwitchOffTheTabIsTheFixedRankingWithItsAdRow) {
  // With the review switch off the tab has no paged control, only listVC, a single ranking list
  // with a fixed id.
  setStoreReview(false);
  auto store = showStore();
  ASSERT_TRUE(store->listVC());
  EXPECT_FALSE(store->tnNav());
  EXPECT_EQ(store->listVC()->rankId(), "54d42d92321052167dfb75e3");
  EXPECT_FALSE(ui().findByText("排行"));
  // The 41 entries are the 40 books that ranking returns in the section list tests plus one ad
  // row, which sits at index 2.
  ASSERT_TRUE(waitFor([&] { return store->listVC()->bookArray().size() == 41; }));
  EXPECT_TRUE(store->listVC()->bookArray()[2]->bAd());
  // Waiting for the busy animation to end lets the frame check and the screenshot see the settled
  // layout.
  ASSERT_TRUE(waitFor([] { return !JWAnimationView::current(); }));
  const gfx::Rect list = store->listVC()->view()->frame();
  // The list's bottom edge sits 49 points above the screen's bottom.
  EXPECT_DOUBLE_EQ(list.origin.y + list.size.height, mainScreenHeight() - 49);
  ui().screenshot("store-review-off");

  // Back from a book page, the ad row is renewed, never doubled.
  store->listVC()->viewWillAppear(false);
  // Calling viewWillAppear again plays the return from a book page. The count must settle back at
  // 41 with a single ad row.
  ASSERT_TRUE(waitFor([&] { return store->listVC()->bookArray().size() == 41; }));
  ui().advance(0.5);
  int ads = 0;
  for (const auto& b : store->listVC()->bookArray()) ads += b->bAd() ? 1 : 0;
  EXPECT_EQ(ads, 1);
}

TEST_F(StoreTabTest, WithTheReviewSwitchOnTheTabPagesBetweenRankingsAndCategories) {
  setStoreReview(true);
  auto store = showStore();
  ASSERT_TRUE(store->tnNav());
  EXPECT_FALSE(store->listVC());
  auto tabs = store->tnNav();
  EXPECT_EQ(tabs->titles(), (std::vector<std::string>{"排行", "分类"}));
  const auto& items = tabs->navTabBar()->items();
  ASSERT_EQ(items.size(), 2u);
  // The two short titles share the screen's width; the strip is white.
  EXPECT_NEAR(items[0]->frame().size.width + items[1]->frame().size.width, mainScreenWidth(), 0.01);
  EXPECT_EQ(tabs->navTabBar()->backgroundColor(), gfx::Color::white());
  EXPECT_TRUE(items[0]->isSelected());
  EXPECT_TRUE(tabs->navTabBar()->dots().empty());
  // Only the first page is built at first.
  EXPECT_EQ(ranksPage(*store)->parentViewController(), tabs);
  EXPECT_FALSE(categoriesPage(*store)->parentViewController());
  // dataArr holds one group per gender, so the rankings page has two: index 0 male and index 1
  // female.
  ASSERT_TRUE(waitFor([&] { return ranksPage(*store)->dataArr().size() == 2; }));
  ui().advance(0.3);
  ui().screenshot("store-rankings");

  ui().tap(*items[1]);
  ui().advance(0.5);
  // The categories page gains its parent only once its tab is tapped.
  EXPECT_EQ(categoriesPage(*store)->parentViewController(), tabs);
  EXPECT_TRUE(items[1]->isSelected());
  EXPECT_FALSE(items[0]->isSelected());
  // currentIndex follows the tapped item.
  EXPECT_EQ(tabs->currentIndex(), 1);
  // The categories page settles at three groups.
  ASSERT_TRUE(waitFor([&] { return categoriesPage(*store)->dataArr().size() == 3; }));
  ui().advance(0.3);
  ui().screenshot("store-categories");
}

TEST_F(StoreTabTest, AGroupOfSevenRowsFoldsToSixAndUnfolds) {
  setStoreReview(true);
  auto store = showStore();
  auto page = ranksPage(*store);
  ASSERT_TRUE(waitFor([&] { return page->dataArr().size() == 2; }));
  // Female: the header and six rankings, renamed and filtered, fold after the fourth.
  EXPECT_EQ(visibleTitles(*page, 1),
            (std::vector<std::string>{"女生", "综合热门榜", "综合完结榜", "综合留存榜", "女频月票榜", "其他更多榜单"}));
  auto table = page->ranksView()->myTableView();
  // Row 5 is the last visible row while the group is folded, so it is scrolled into view to get a
  // laid-out cell. That row holds the fold button, which is shown, while its bottom line is
  // hidden.
  table->scrollToRowAtIndexPath(ui::IndexPath{1, 5}, ui::TableViewScrollPosition::Bottom, false);
  table->layoutIfNeeded();
  auto more = std::dynamic_pointer_cast<HZVBookStoreRanksCell>(table->cellForRowAtIndexPath(ui::IndexPath{1, 5}));
  ASSERT_TRUE(more);
  EXPECT_FALSE(more->showBtn()->isHidden());
  EXPECT_TRUE(more->bottomLineView()->isHidden());
  // Unfolding adds the two hidden rankings, for eight rows. Tapping the same row's button again
  // folds back to six.
  ui().tap(*more->showBtn());
  ui().advance(0.2);
  EXPECT_EQ(visibleTitles(*page, 1),
            (std::vector<std::string>{"女生", "综合热门榜", "综合完结榜", "综合留存榜", "女频月票榜", "其他更多榜单",
                                      "言情畅销榜", "新书潜力榜"}));
  table->layoutIfNeeded();
  // The cell is fetched again after the tap rather than reusing the earlier pointer.
  more = std::dynamic_pointer_cast<HZVBookStoreRanksCell>(table->cellForRowAtIndexPath(ui::IndexPath{1, 5}));
  ASSERT_TRUE(more);
  ui().tap(*more->showBtn());
  ui().advance(0.2);
  EXPECT_EQ(table->numberOfRowsInSection(1), 6);
  // Male: eight rankings after the filter; "追书好评榜" is left out.
  EXPECT_EQ(page->dataArr()[0]->ranksArr.size(), 10u);
  // No title left in the male group contains "追书".
  for (const auto& r : page->dataArr()[0]->ranksArr) EXPECT_EQ(r->title().find("追书"), std::string::npos);
}

TEST_F(StoreTabTest, ARankingOpensItsListAndTheHeaderAndMoreRowsOpenNothing) {
  setStoreReview(true);
  auto store = showStore();
  auto page = ranksPage(*store);
  ASSERT_TRUE(waitFor([&] { return page->dataArr().size() == 2; }));
  ui().advance(0.2);
  auto table = page->ranksView()->myTableView();
  // Row 0 is the group header and row 5 the fold row. Tapping either pushes nothing, so nav keeps
  // one view controller.
  for (int row : {0, 5}) {
    ui().tap(*table->cellForRowAtIndexPath(ui::IndexPath{0, row}));
    ui().advance(0.5);
    EXPECT_EQ(nav->viewControllers().size(), 1u) << row;
  }
  // Row 1 is the first ranking, "综合热门榜". It pushes a section list titled after it and carrying its
  // ranking id.
  ui().tap(*table->cellForRowAtIndexPath(ui::IndexPath{0, 1}));
  ASSERT_TRUE(waitFor([&] { return nav->viewControllers().size() == 2; }));
  auto list = std::dynamic_pointer_cast<HVZSectionListVC>(nav->topViewController());
  ASSERT_TRUE(list);
  EXPECT_EQ(list->rankId(), "54d42d92321052167dfb75e3");
  EXPECT_EQ(list->navTitle(), "综合热门榜");
}

TEST_F(StoreTabTest, RankingKindsFollowTheirTitles) {
  struct Case {
    const char* title;
    int kind;
  };
  // Only the title is set on each rank, so getRankType must derive the kind from it. Both wordings
  // of the completed ranking give 3, the well-rated one 4, the retention one 2, the hottest 1, and
  // a monthly-vote title 0.
  for (const Case& c : {Case{"追书最热榜", 1}, Case{"追书完结榜", 3}, Case{"追书热门完结", 3}, Case{"追书好评榜", 4},
                        Case{"女频留存率榜", 2}, Case{"青云月票榜", 0}}) {
    ZSRank rank;
    rank.setTitle(c.title);
    EXPECT_EQ(HVZBookStoreRanksVC::getRankType(rank), c.kind) << c.title;
  }
}

TEST_F(StoreTabTest, CategoriesShowThreeNamesARowAndOpenTheirLists) {
  setStoreReview(true);
  auto store = showStore();
  ui().tap(*store->tnNav()->navTabBar()->items()[1]);
  auto page = categoriesPage(*store);
  ASSERT_TRUE(waitFor([&] { return page->dataArr().size() == 3; }));
  ui().advance(0.3);
  auto table = page->categorysView()->myTableView();
  EXPECT_EQ(table->numberOfRowsInSection(0), 4);  // 7 names: 3 + 3 + 1
  EXPECT_EQ(table->numberOfRowsInSection(1), 2);
  EXPECT_EQ(table->numberOfRowsInSection(2), 2);
  // Row 0 of a section is its title cell, a rankings-cell type. From row 1 on, the names fill rows
  // of three buttons.
  auto title = std::dynamic_pointer_cast<HZVBookStoreRanksCell>(table->cellForRowAtIndexPath(ui::IndexPath{0, 0}));
  ASSERT_TRUE(title);
  EXPECT_EQ(title->titleLabel()->text(), "男生");
  auto row = std::dynamic_pointer_cast<HZVBookStoreCategoryCell>(table->cellForRowAtIndexPath(ui::IndexPath{0, 1}));
  ASSERT_TRUE(row);
  EXPECT_EQ(row->leftBtn()->currentTitle(), "玄幻");
  EXPECT_EQ(row->centerBtn()->currentTitle(), "奇幻");
  EXPECT_EQ(row->rightBtn()->currentTitle(), "武侠");
  // Row 3 holds the seventh name alone, so its centre and right buttons are hidden.
  table->scrollToRowAtIndexPath(ui::IndexPath{0, 3}, ui::TableViewScrollPosition::Top, false);
  table->layoutIfNeeded();
  auto last = std::dynamic_pointer_cast<HZVBookStoreCategoryCell>(table->cellForRowAtIndexPath(ui::IndexPath{0, 3}));
  ASSERT_TRUE(last);
  EXPECT_EQ(last->leftBtn()->currentTitle(), "军事");
  EXPECT_TRUE(last->centerBtn()->isHidden());
  EXPECT_TRUE(last->rightBtn()->isHidden());

  // Scrolling back to the top gives row 1 a laid-out cell to tap.
  table->setContentOffset({0, 0});
  table->layoutIfNeeded();
  row = std::dynamic_pointer_cast<HZVBookStoreCategoryCell>(table->cellForRowAtIndexPath(ui::IndexPath{0, 1}));
  // The centre button of row 1 is "奇幻". Its list is opened by that category and titled with the
  // same name.
  ui().tap(*row->centerBtn());
  ASSERT_TRUE(waitFor([&] { return nav->viewControllers().size() == 2; }));
  auto list = std::dynamic_pointer_cast<HVZSectionListVC>(nav->topViewController());
  ASSERT_TRUE(list);
  EXPECT_EQ(list->category(), "奇幻");
  EXPECT_EQ(list->navTitle(), "奇幻");
}

TEST_F(StoreTabTest, CategoryRowCounts) {
  using Names = std::vector<std::string>;
  // The expected counts are one header row plus the remaining names in rows of three, rounded up.
  // So 1 name gives 1 row, 4 names give 1 + 1 = 2, 8 names give 1 + 3 = 4, and no names give 0.
  EXPECT_EQ(HVZBookStoreCategorysVC::calculateRowNum(Names{}), 0);
  EXPECT_EQ(HVZBookStoreCategorysVC::calculateRowNum(Names{"男生"}), 1);
  EXPECT_EQ(HVZBookStoreCategorysVC::calculateRowNum(Names{"男生", "a", "b", "c"}), 2);
  EXPECT_EQ(HVZBookStoreCategorysVC::calculateRowNum(Names{"男生", "a", "b", "c", "d", "e", "f", "g"}), 4);
}

TEST_F(StoreTabTest, AFailedRankingsLoadAlertsAndEndsTheRefresh) {
  setStoreReview(true);
  // A 500 on the rankings route makes the load fail. The page must then show the network alert and
  // leave its reloading state.
  standin::Knobs failing;
  failing.status = 500;
  server.setKnobs("/t/zs_rankings/gender/", failing);
  auto store = showStore();
  ASSERT_TRUE(waitFor([] { return ui::AlertView::front() != nullptr; }));
  EXPECT_EQ(ui::AlertView::front()->message(), "网络连接失败，请检查网络设置");
  EXPECT_FALSE(ranksPage(*store)->isReloading());
}

TEST(VQBookCover, TheLargeCoverOfAShortAddressIsTheAddressItself) {
  struct Case {
    const char* cover;
    const char* large;
  };
  // Expected results: an address of four characters or more loses its last four and gains
  // "_l.jpg", so "a.jp" and ".png" both become just "_l.jpg". Shorter addresses, the empty one
  // included, come back unchanged.
  for (const Case& c : {Case{"http://h/c123.jpg", "http://h/c123_l.jpg"}, Case{"a.j", "a.j"}, Case{"a.jp", "_l.jpg"},
                        Case{"", ""}, Case{".png", "_l.jpg"}}) {
    VQBook book;
    book.setBookCoverURL(c.cover);
    EXPECT_EQ(book.largeCoverURL(), c.large) << c.cover;
  }
}

}  // namespace
