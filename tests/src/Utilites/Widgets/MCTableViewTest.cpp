// Tables with pull-down refresh and pull-up load-more, driven as a screen drives them:
// the footer's visibility, its trigger limit, the end of the pages, the header in a real
// drag, and the base cell's separators.
#include <gtest/gtest.h>

#include "Utilites/Widgets/MCTableView.h"
#include "Utilites/Widgets/MCTableViewCell.h"
#include "gfx/FontRegistry.h"
#include "ui/testing/Harness.h"
#include "support/IsolatedFontSet.h"

namespace {

// A list screen: rows of 50 points, forwards scroll events to both areas, logs triggers.
class ListScreen : public ui::TableViewDataSource, public ui::TableViewDelegate, public RefreshTableDelegate {
 public:
  // Row count the table is given; tests change it through reload.
  int rows = 12;
  // The answer to each area's is-loading question; a trigger sets it, and tests clear it to allow
  // another trigger.
  bool loading = false;
  // Positions passed by triggers: 1 from the footer and 0 from the header, as the tests show.
  std::vector<long> triggers;
  // Non-owning pointer to the table, set by the test before any scroll event arrives.
  MCTableView* table = nullptr;

  int tableViewNumberOfRowsInSection(ui::TableView&, int) override { return rows; }
  std::shared_ptr<ui::TableViewCell> tableViewCellForRowAtIndexPath(ui::TableView& t,
                                                                    const ui::IndexPath& ip) override {
    auto cell = t.dequeueReusableCellWithIdentifier("row");
    if (!cell) cell = std::make_shared<ui::TableViewCell>(ui::TableViewCellStyle::Default, "row");
    cell->textLabel()->setText("Row " + std::to_string(ip.row));
    return cell;
  }
  // Fixed 50-point rows: 8 rows make 400 points, as tall as the table, and 12 rows make 600.
  std::optional<double> tableViewHeightForRowAtIndexPath(ui::TableView&, const ui::IndexPath&) override { return 50; }
  // Both areas learn of scrolls only through these forwards; without them a real drag changes
  // neither.
  void scrollViewDidScroll(ui::ScrollView& sv) override {
    table->loadMoreView()->refreshScrollViewDidScroll(sv);
    table->reloadView()->refreshScrollViewDidScroll(sv);
  }
  void scrollViewDidEndDraggingWillDecelerate(ui::ScrollView& sv, bool) override {
    table->loadMoreView()->refreshScrollViewDidEndDragging(sv);
    table->reloadView()->refreshScrollViewDidEndDragging(sv);
  }
  // Each trigger records its position and marks the screen as loading, which blocks a second
  // trigger until a test clears it.
  void refreshTableDidTriggerRefresh(long position) override {
    triggers.push_back(position);
    loading = true;
  }
  bool refreshTableDataSourceIsLoading(ui::View&) override { return loading; }
  // A fixed time, so the last-updated line is the same on every run.
  std::optional<double> refreshTableDataSourceLastUpdated(ui::View&) override { return 1700000000.0; }
};

class RefreshTableTest : public ui::testing::UITest {
 protected:
  void SetUp() override {
    UITest::SetUp();
    list = std::make_shared<ListScreen>();
    table = MCTableView::create({0, 0, 320, 400});
    // The pointer must be set before the delegate is, since the scroll forwarding reads it.
    list->table = table.get();
    table->setDataSource(list);
    table->setDelegate(list);
    table->setRefreshTableDelegate(list);
    ui().window()->addSubview(table);
    ui().window()->layoutIfNeeded();
  }
  void reload(int rows) {
    list->rows = rows;
    table->reloadData();
    // Layout after the reload updates the content size and the footer's frame.
    table->layoutIfNeeded();
  }
  // Lets go of a drag with the content at offset y.
  void releaseAt(double y) {
    table->setContentOffset({0, y});
    // Only the footer is told the drag ended; the header never sees these releases.
    table->loadMoreView()->refreshScrollViewDidEndDragging(*table);
  }
  std::shared_ptr<ListScreen> list;
  std::shared_ptr<MCTableView> table;
};

TEST_F(RefreshTableTest, FooterHiddenWhileContentFitsTheTable) {
  reload(8);  // 400 points: as high as the table
  EXPECT_EQ(table->contentSize().height, 400);
  // Content exactly as tall as the table leaves the footer hidden.
  EXPECT_TRUE(table->loadMoreView()->isHidden());
  reload(9);
  // Nine rows make 450 points, more than the table, so the footer shows; it starts at the
  // content's end, is as big as the table, and the header sits one table height above the top.
  EXPECT_FALSE(table->loadMoreView()->isHidden());
  EXPECT_EQ(table->loadMoreView()->frame(), gfx::Rect(0, 450, 320, 400));
  EXPECT_EQ(table->reloadView()->frame(), gfx::Rect(0, -400, 320, 400));
}

TEST_F(RefreshTableTest, FooterTriggersOnlyPastContentHeightPlus65) {
  reload(12);  // 600 points of content, limit 665 for the bottom edge
  auto footer = table->loadMoreView();
  EXPECT_EQ(footer->statusLabel()->text(), "上拉可以加载更多");
  // With offset 265 the bottom edge is 265 + 400 = 665, equal to the limit, so nothing triggers;
  // 266 gives 666 and passes.
  releaseAt(265);  // bottom edge exactly at the limit
  EXPECT_TRUE(list->triggers.empty());
  EXPECT_EQ(footer->state(), RefreshTableFooterView::Normal);

  list->loading = true;  // a screen still loading blocks the trigger
  releaseAt(266);
  EXPECT_TRUE(list->triggers.empty());
  list->loading = false;

  // The trigger puts the footer in Loading; after 0.3 seconds the table has a 65-point bottom
  // inset.
  releaseAt(266);
  EXPECT_EQ(list->triggers, std::vector<long>{1});
  EXPECT_EQ(footer->state(), RefreshTableFooterView::Loading);
  EXPECT_EQ(footer->statusLabel()->text(), "加载中...");
  ui().advance(0.3);
  EXPECT_EQ(table->contentInset(), gfx::EdgeInsets(0, 0, 65, 0));
  // Every scroll while loading puts the bottom inset back.
  table->setContentInset({});
  footer->refreshScrollViewDidScroll(*table);
  EXPECT_EQ(table->contentInset(), gfx::EdgeInsets(0, 0, 65, 0));

  list->loading = false;
  // Finishing with no more pages removes the inset after its animation and marks all loaded; a
  // later release at 300, 700 points against the 665 limit, no longer triggers.
  footer->refreshScrollViewDataSourceDidFinishedLoadingHasMore(*table, false);
  ui().advance(0.4);
  EXPECT_TRUE(table->contentInset().isZero());
  EXPECT_EQ(footer->state(), RefreshTableFooterView::AllLoaded);
  EXPECT_EQ(footer->statusLabel()->text(), "已经全部加载完毕");
  releaseAt(300);
  EXPECT_EQ(list->triggers.size(), 1u);

  // Only the screen brings it back, by reporting more pages.
  footer->refreshScrollViewDataSourceDidFinishedLoadingHasMore(*table, true);
  EXPECT_EQ(footer->state(), RefreshTableFooterView::Normal);
  // After more pages are reported, the same release triggers a second time.
  releaseAt(300);
  EXPECT_EQ(list->triggers.size(), 2u);
}

TEST_F(RefreshTableTest, DragsThroughTheScreenPullBothAreas) {
  reload(12);
  // At offset 200 the bottom edge is at 600, the end of the content.
  table->setContentOffset({0, 200});  // at the end of the content
  ui().touchDown({160, 380});
  // The finger moves up from 380 to 40 in 20-point steps, pulling the content past 265, so the
  // footer is Pulling before the lift.
  for (double y = 360; y >= 40; y -= 20) ui().touchMove({160, y});
  EXPECT_GT(table->contentOffset().y, 265);
  EXPECT_EQ(table->loadMoreView()->state(), RefreshTableFooterView::Pulling);
  EXPECT_EQ(table->loadMoreView()->statusLabel()->text(), "松开即可加载更多");
  ui().touchUp({160, 40});
  ui().advance(1.0);
  EXPECT_EQ(list->triggers, std::vector<long>{1});
  list->loading = false;
  // Reporting more pages returns the footer to normal before the header is pulled.
  table->loadMoreView()->refreshScrollViewDataSourceDidFinishedLoadingHasMore(*table, true);
  ui().advance(1.0);

  table->setContentOffset({0, 0});
  ui().touchDown({160, 60});
  // The finger moves down from 80 to 380, pulling the content above its top by more than 65
  // points, so the header is Pulling.
  for (double y = 80; y <= 380; y += 20) ui().touchMove({160, y});
  EXPECT_LT(table->contentOffset().y, -65);
  EXPECT_EQ(table->reloadView()->state(), RefreshTableHeaderView::Pulling);
  EXPECT_EQ(table->reloadView()->statusLabel()->text(), "松开即可刷新");
  // The line was made before the table had a delegate; it is refreshed on finished loads.
  EXPECT_TRUE(table->reloadView()->lastUpdatedLabel()->text().empty());
  EXPECT_FALSE(table->loadMoreView()->lastUpdatedLabel()->text().empty());
  ui().screenshot("widgets-refresh-table-mid-pull");
  ui().touchUp({160, 380});
  ui().advance(1.0);
  // The header's trigger adds 0 after the footer's 1.
  EXPECT_EQ(list->triggers, (std::vector<long>{1, 0}));
  EXPECT_EQ(table->reloadView()->state(), RefreshTableHeaderView::Loading);
  // While loading, the header keeps a top inset of 60 points, not the footer's 65.
  EXPECT_EQ(table->contentInset().top, 60);
  ui().screenshot("widgets-refresh-table-reloading");
  table->reloadView()->refreshScrollViewDataSourceDidFinishedLoading(*table);
  ui().advance(0.5);
  EXPECT_TRUE(table->contentInset().isZero());
  EXPECT_EQ(table->reloadView()->statusLabel()->text(), "下拉可以刷新");
  // After loading ends, the header's line is built from the delegate's fixed time by the same
  // function the footer uses.
  EXPECT_EQ(table->reloadView()->lastUpdatedLabel()->text(), RefreshTableFooterView::lastUpdatedLine(1700000000.0));
}

TEST_F(RefreshTableTest, WithoutHeadReloadTheDelegateReachesOnlyTheFooter) {
  auto other = std::make_shared<ListScreen>();
  // With head reload off, a new delegate reaches only the footer: the header is hidden and keeps
  // the first delegate, while the table reports the new one.
  table->haveHeadReload(false);
  table->setRefreshTableDelegate(other);
  EXPECT_TRUE(table->reloadView()->isHidden());
  EXPECT_EQ(table->refreshTableDelegate(), other);
  EXPECT_EQ(table->reloadView()->delegate(), list);
}

TEST_F(RefreshTableTest, LastUpdatedLineUsesMonthDayYearAndTheChineseDayPeriod) {
  // Only the line's shape is checked: prefix, length, slashes after month and day, and a
  // day-period suffix.
  const std::string line = RefreshTableFooterView::lastUpdatedLine(1700000000.0);
  const std::string prefix = "最后更新：";
  ASSERT_EQ(line.rfind(prefix, 0), 0u) << line;
  const std::string date = line.substr(prefix.size());
  // Sizes are compared in bytes, so the Chinese day period counts by its UTF-8 bytes in both
  // strings.
  ASSERT_EQ(date.size(), std::string("11/14/2023 10:13 下午").size()) << date;
  EXPECT_EQ(date[2], '/');
  EXPECT_EQ(date[5], '/');
  EXPECT_TRUE(date.ends_with("上午") || date.ends_with("下午")) << date;
}

TEST_F(RefreshTableTest, CellHidesItsTopLineOnTheFirstRow) {
  auto cell = std::make_shared<MCTableViewCell>(ui::TableViewCellStyle::Default, "c");
  cell->setFrame({0, 0, 320, 44});
  // The first row's index path hides the white top line; the next row shows it.
  cell->setSeparator({0, 0});
  EXPECT_TRUE(cell->separatorWhite()->isHidden());
  cell->setSeparator({0, 1});
  EXPECT_FALSE(cell->separatorWhite()->isHidden());
  cell->layoutIfNeeded();
  // In a 44-point cell the bottom line sits at 43.5 and is 0.5 thick; both lines are inset 20
  // points on each side, so they are 280 points wide.
  EXPECT_EQ(cell->separatorBlack()->frame(), gfx::Rect(20, 43.5, 280, 0.5));
  EXPECT_EQ(cell->separatorWhite()->frame(), gfx::Rect(20, 0, 280, 0.5));
}

}  // namespace
