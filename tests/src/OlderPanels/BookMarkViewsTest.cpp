// The bookmark area's small views that no screen builds: the leftward-drag table, the
// handle strip and the page controller's gesture mark.
#include <gtest/gtest.h>

#include <ui/testing/Harness.h>

#include "OlderPanels/Bookmarks/BookMarkViews.h"
#include "OlderPanels/Bookmarks/XRPageViewController.h"
#include "Utilites/UIDeviceResolutions.h"

namespace {

// The cases pin the rule down. The move must go left, and its vertical part must be at least one
// whole point. Its horizontal part, counted in whole points with the fraction dropped, must be at
// least as large as the vertical one. So (−5.7, 5.2) gives 5 against 5 and counts, while (−30,
// 0.9) has a vertical part of 0 and does not.
TEST(BookMarkTableView, ALeftwardMoveIsOneAtLeastAsFarAcrossAsUpOrDown) {
  struct Case {
    gfx::Point to;
    bool left;
  } cases[] = {
      {{-30, 10}, true},    // well to the left
      {{-10, -10}, true},   // as far across as up
      {{-9, 10}, false},    // steeper than across
      {{-30, 0}, false},    // no vertical part at all: not taken
      {{-30, 0.9}, false},  // under a whole point of vertical move counts as none
      {{-5.7, 5.2}, true},  // whole points: 5 and 5
      {{0, 20}, false},     // straight down
      {{30, 5}, false},     // to the right
  };
  // Each offset is applied to a touch that starts at (100, 100).
  for (const auto& c : cases) {
    EXPECT_EQ(BookMarkTableView::isMoveLeft({100, 100}, {100 + c.to.x, 100 + c.to.y}), c.left)
        << c.to.x << "," << c.to.y;
  }
}

// takesEnd is what respondsToTouchesEnd reports, so a test can make the table skip the end
// callback.
struct DragRecorder : TouchTabelViewDelegate {
  bool takesEnd = true;
  std::vector<std::string> calls;
  void tableViewTouchesBegan(BookMarkTableView&, const ui::TouchSet&, const ui::Event&) override {
    calls.push_back("began");
  }
  void tableViewTouchesMoved(BookMarkTableView&, const ui::TouchSet&, const ui::Event&) override {
    calls.push_back("moved");
  }
  bool respondsToTouchesEnd() const override { return takesEnd; }
  void tableViewTouchesEnd(BookMarkTableView&, const ui::TouchSet&, const ui::Event&) override {
    calls.push_back("end");
  }
};

// Forty rows make the content taller than the 600-high table, so it can scroll. Cells are reused
// under the identifier "row".
struct Rows : ui::TableViewDataSource {
  int tableViewNumberOfRowsInSection(ui::TableView&, int) override { return 40; }
  std::shared_ptr<ui::TableViewCell> tableViewCellForRowAtIndexPath(ui::TableView& table,
                                                                    const ui::IndexPath& path) override {
    auto cell = table.dequeueReusableCellWithIdentifier("row");
    if (!cell) cell = std::make_shared<JWBookMarkLogoCell>(ui::TableViewCellStyle::Default, "row");
    cell->textLabel()->setText("第" + std::to_string(path.row + 1) + "条");
    return cell;
  }
};

class BookMarkViews : public ui::testing::UITest {
 protected:
  void SetUp() override {
    UITest::SetUp();
    table = BookMarkTableView::create({0, 0, 375, 600});
    table->setDataSource(rows);
    recorder = std::make_shared<DragRecorder>();
    table->setTouchDelegate(recorder);
    ui().window()->addSubview(table);
    // The rows are loaded and laid out after both the data source and the touch delegate are set,
    // so they exist before the first touch.
    table->reloadData();
    ui().window()->layoutIfNeeded();
  }
  std::shared_ptr<Rows> rows = std::make_shared<Rows>();
  std::shared_ptr<DragRecorder> recorder;
  std::shared_ptr<BookMarkTableView> table;
};

TEST_F(BookMarkViews, ALeftwardDragGoesToTheDelegateAndNeverScrollsTheTable) {
  EXPECT_TRUE(table->backgroundColor() == gfx::Color::clear());
  ui().touchDown({300, 300});
  EXPECT_EQ(table->touchDownPoint().x, 300);
  // The move from (300, 300) to (260, 280) goes 40 left and 20 up. The table therefore captures it
  // and turns off its own scrolling.
  ui().touchMove({260, 280});
  EXPECT_EQ(table->moveType(), BookMarkTableView::kCaptured);
  EXPECT_FALSE(table->isScrollEnabled());
  ui().touchMove({200, 250});
  ui().touchUp({200, 250});
  EXPECT_EQ(recorder->calls, (std::vector<std::string>{"began", "moved", "moved", "end"}));
  // Once the end reaches the delegate, scrolling comes back on and the state returns to
  // kUndecided. The offset never moved.
  EXPECT_EQ(table->contentOffset().y, 0);
  EXPECT_TRUE(table->isScrollEnabled());
  EXPECT_EQ(table->moveType(), BookMarkTableView::kUndecided);
  EXPECT_FALSE(table->indexPathForSelectedRow());  // the drag selected no row
}

TEST_F(BookMarkViews, AnUpwardDragScrollsAndTellsTheDelegateOnlyOfItsStart) {
  // 10 across against 300 up is steeper than across, so the table scrolls instead of capturing.
  // The second of waiting lets the scroll finish.
  ui().drag({200, 500}, {190, 200});
  ui().advance(1.0);
  EXPECT_EQ(recorder->calls, (std::vector<std::string>{"began"}));
  EXPECT_GT(table->contentOffset().y, 100);
  EXPECT_TRUE(table->isScrollEnabled());
  EXPECT_EQ(table->moveType(), BookMarkTableView::kUndecided);
}

TEST_F(BookMarkViews, ADelegateThatDoesNotTakeTheEndLeavesScrollingOff) {
  recorder->takesEnd = false;
  ui().touchDown({300, 300});
  // 50 left and 10 up is captured. Without the end callback, scrolling stays off even though the
  // state resets.
  ui().touchMove({250, 290});
  ui().touchUp({250, 290});
  EXPECT_EQ(recorder->calls, (std::vector<std::string>{"began", "moved"}));
  EXPECT_FALSE(table->isScrollEnabled());
  EXPECT_EQ(table->moveType(), BookMarkTableView::kUndecided);
}

TEST_F(BookMarkViews, HandleStripTurnsItsArrowAndPlacesItHalfWayDown) {
  auto strip = BookMarkNavbarView::create({0, 20, BookMarkNavbarView::kWidth, 400});
  ui().window()->addSubview(strip);
  ui().window()->layoutIfNeeded();
  // The arrow sits at y 200, half of the strip's 400 height. The background spans the screen
  // height less the strip's y of 20.
  EXPECT_EQ(strip->arrowView()->frame(), gfx::Rect(5, 200, 13, 15));
  EXPECT_EQ(strip->backgroundView()->frame(), gfx::Rect(0, 0, 23, mainScreenHeight() - 20));
  EXPECT_FALSE(strip->backgroundView()->image().isEmpty());
  const gfx::Image right = strip->arrowView()->image();
  ASSERT_FALSE(right.isEmpty());
  strip->rotateArrow(true);
  ui().advance(BookMarkNavbarView::kArrowTurnSeconds);
  EXPECT_TRUE(strip->arrowPointsLeft());
  EXPECT_FALSE(strip->arrowView()->image().isEmpty());
  // Turned left, the arrow shows a different picture; turned back, it keeps the original width.
  EXPECT_FALSE(strip->arrowView()->image().sharesPixelsWith(right));
  strip->rotateArrow(false);
  ui().advance(BookMarkNavbarView::kArrowTurnSeconds);
  const gfx::Image back = strip->arrowView()->image();
  EXPECT_EQ(back.pixelWidth(), right.pixelWidth());
  EXPECT_FALSE(strip->arrowPointsLeft());
}

TEST_F(BookMarkViews, PageControllerMarksGesturesOnlyOnceItsViewIsLoaded) {
  auto pages = XRPageViewController::create();
  // The gesture mark is set only once the view loads, which reading view() forces.
  EXPECT_FALSE(pages->bShoudGesture());
  (void)pages->view();
  EXPECT_TRUE(pages->bShoudGesture());
}

}  // namespace
