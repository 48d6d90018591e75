// The movable grid: its layout, a long-press drag into the delete area with confirmation,
// and the drag's end in every outcome.
#include "Drawer/XRGridMoveView.h"
#include "src/Drawer/DrawerTestSupport.h"
#include "ui/AlertView.h"

namespace {

using gfx::Rect;

// Serves as both data source and delegate for the grid. It builds each item at the fixed size and
// keeps every built item in made so the items stay alive. Each delegate call is logged as a short
// string that the tests compare in order. Deleting lowers count, so numOfItems agrees with the
// grid after a removal, and canDelete lets a test make the delegate refuse.
class Items : public XRGridMoveDataSource, public XRGridMoveDelegate {
 public:
  int count = 7;
  gfx::Size size{90, 120};
  bool canDelete = true;
  std::vector<std::string> log;
  std::vector<std::shared_ptr<XRGridMoveItem>> made;
  int64_t numOfItems() override { return count; }
  std::shared_ptr<XRGridMoveItem> xrGridMoveViewItemAtIndex(XRGridMoveView&, int64_t) override {
    auto item = XRGridMoveItem::create(size);
    item->contentView()->setBackgroundColor(gfx::Color::fromRGBA8(0x7a, 0x9c, 0xc8));
    made.push_back(item);
    return item;
  }
  void xrGridMoveViewClickedItemAtIndex(XRGridMoveView&, int64_t i) override {
    log.push_back("click " + std::to_string(i));
  }
  bool xrGridMoveViewCanMoveItemAtIndex(XRGridMoveView&, int64_t) override { return true; }
  bool xrGridMoveViewCanDeleteItemAtIndex(XRGridMoveView&, int64_t) override { return canDelete; }
  void xrGridMoveViewDeleteItemAtIndex(XRGridMoveView&, int64_t i) override {
    log.push_back("delete " + std::to_string(i));
    --count;
  }
  void xrGridMoveViewItemInsideDeleteRect(XRGridMoveView&, bool inside) override {
    log.push_back(inside ? "inside" : "outside");
  }
  void xrGridMoveViewInEditModeItemAtIndex(XRGridMoveView&, bool on, int64_t i) override {
    log.push_back(std::string(on ? "drag " : "drop ") + std::to_string(i));
  }
};

class MovableGrid : public ui::testing::UITest {
 protected:
  void SetUp() override {
    UITest::SetUp();
    // A fresh Items for each test keeps log and count from carrying over between tests.
    items = std::make_shared<Items>();
  }
  void TearDown() override {
    // The test's reference to the grid is dropped before the harness tears down its window.
    grid.reset();
    UITest::TearDown();
  }
  // The delete area is the bottom 60 points of the 500-high grid, from y 440 to 500. Delegate and
  // data source are set before the grid joins the window and is laid out, and the short advance
  // lets pending work run.
  void open(double width = 320, std::shared_ptr<ui::View> header = nullptr) {
    grid = XRGridMoveView::create({0, 0, width, 500});
    if (header) grid->setHeaderView(header);
    grid->setDeleteItemRect({0, 440, width, 60});
    grid->setDeleteTitle("删除");
    grid->setDeleteMessage("确定删除这本书吗?");
    grid->setDelegate(items);
    grid->setDataSource(items);
    ui().window()->addSubview(grid);
    grid->layoutIfNeeded();
    ui().advance(0.01);
  }
  // Converts the item's center from its superview into window coordinates (the null target), which
  // is what the touch calls take.
  gfx::Point itemCenter(int64_t i) {
    return grid->itemAtIndex(i)->superview()->convertPointTo(grid->itemAtIndex(i)->center(), nullptr);
  }
  // Lifts item i and brings it into the delete area.
  void dragIntoDeleteArea(int64_t i) {
    ui().touchDown(itemCenter(i));
    // Holding for 0.7 s lasts long enough to start the long-press drag before any move.
    ui().advance(0.7);
    // y 400 lies above the delete area and 470 inside it. The further move to 475 stays inside,
    // which checks that no second notice is sent, and lifting there starts the delete decision.
    ui().touchMove({160, 400});
    ui().touchMove({160, 470});
    ui().touchMove({170, 475});
    ui().touchUp({170, 475});
  }
  std::shared_ptr<Items> items;
  std::shared_ptr<XRGridMoveView> grid;
};

TEST_F(MovableGrid, LaysOutItemsInLinesWithEvenMargins) {
  open(320);
  EXPECT_EQ(grid->itemCount(), 7);
  EXPECT_EQ(grid->itemAtIndex(0)->frame(), (Rect{12.5, 20, 90, 120}));
  EXPECT_EQ(grid->itemAtIndex(1)->frame().origin.x, 115);
  EXPECT_EQ(grid->itemAtIndex(2)->frame().origin.x, 217.5);
  EXPECT_EQ(grid->itemAtIndex(6)->frame(), (Rect{12.5, 20 + 2 * 140, 90, 120}));
  EXPECT_EQ(grid->contentView()->contentSize().height, 3 * 140);
  // Indexes outside 0..6 give null rather than failing.
  EXPECT_EQ(grid->itemAtIndex(7), nullptr);
  EXPECT_EQ(grid->itemAtIndex(-1), nullptr);

  ui().tap(itemCenter(4));
  EXPECT_EQ(items->log, (std::vector<std::string>{"click 4"}));
  // In edit mode the same tap selects the item.
  grid->setEditMode(true);
  ui().tap(itemCenter(4));
  EXPECT_TRUE(grid->itemAtIndex(4)->isSelected());
}

TEST_F(MovableGrid, TheHeaderHidesUntilPulledAndBlocksDragsOverIt) {
  auto header = std::make_shared<ui::View>(Rect{0, 0, 320, 60});
  open(320, header);
  // The 60-high header pushes the items down to 20 + 60 = 80 and adds 60 to the content height.
  // The starting offset of 60 scrolls the header out of view.
  EXPECT_EQ(grid->contentView()->contentOffset().y, 60);
  EXPECT_EQ(grid->contentView()->contentSize().height, 3 * 140 + 60);
  EXPECT_EQ(grid->itemAtIndex(0)->frame().origin.y, 80);
  grid->setEditMode(true);
  grid->layoutIfNeeded();
  // Turning on edit mode scrolls back to 0, so the header shows.
  EXPECT_EQ(grid->contentView()->contentOffset().y, 0);
  // No drag in edit mode.
  ui().touchDown(itemCenter(0));
  ui().advance(0.7);
  EXPECT_FALSE(grid->isLongPressMode());
  ui().touchUp(itemCenter(0));
}

TEST_F(MovableGrid, AnItemDroppedOnTheDeleteAreaGoesAfterConfirmation) {
  open();
  auto item = grid->itemAtIndex(1);
  dragIntoDeleteArea(1);
  EXPECT_EQ(items->log, (std::vector<std::string>{"drag 1", "inside"})) << "one notice per crossing";
  auto alert = ui::AlertView::front();
  ASSERT_TRUE(alert);
  EXPECT_EQ(alert->title(), "删除");
  EXPECT_EQ(alert->buttonTitleAtIndex(0), "取消");
  EXPECT_EQ(alert->buttonTitleAtIndex(1), "确定");
  // Button 1 confirms the deletion. The 0.6 s advance lets the removal finish before the checks,
  // and the delegate hears the delete before the drop.
  alert->dismissWithClickedButtonIndex(1);
  ui().advance(0.6);
  EXPECT_EQ(items->log, (std::vector<std::string>{"drag 1", "inside", "delete 1", "drop 1"}));
  EXPECT_EQ(item->superview(), nullptr);
  EXPECT_EQ(grid->itemCount(), 6);
  // With item 1 gone, the former item 2 now fills slot 1 at x 115.
  EXPECT_EQ(grid->itemAtIndex(1)->frame(), (Rect{115, 20, 90, 120})) << "the next item took its place";
  EXPECT_EQ(grid->contentView()->contentSize().height, 3 * 140) << "6 items give 6 / 3 + 1 rows";
  EXPECT_FALSE(grid->isLongPressMode());
}

TEST_F(MovableGrid, CancellingOrARefusedDeleteReturnsTheItemAndEndsTheDrag) {
  open();
  auto item = grid->itemAtIndex(2);
  const Rect home = item->frame();
  dragIntoDeleteArea(2);
  // Button 0 cancels the deletion. After 0.5 s the item is back in its home frame with full
  // opacity and no transform.
  ui::AlertView::front()->dismissWithClickedButtonIndex(0);
  ui().advance(0.5);
  EXPECT_EQ(item->frame(), home);
  EXPECT_NEAR(item->alpha(), 1.0, 1e-9);
  EXPECT_EQ(item->transform(), gfx::AffineTransform::identity());
  EXPECT_EQ(grid->itemCount(), 7);
  EXPECT_FALSE(grid->isLongPressMode());

  // The delegate refuses: no alert, and nothing stays stuck.
  items->canDelete = false;
  items->log.clear();
  dragIntoDeleteArea(2);
  // With the delegate refusing, dropping in the delete area raises no alert.
  EXPECT_EQ(ui::AlertView::front(), nullptr);
  ui().advance(0.5);
  EXPECT_FALSE(grid->isLongPressMode());
  EXPECT_EQ(grid->longPressedItemIndex(), -1);
  EXPECT_EQ(item->frame(), home);
  // The refused drag ends at once: "drop 2" comes before the "outside" notice, and
  // longPressedItemIndex −1 means no item is held.
  EXPECT_EQ(items->log, (std::vector<std::string>{"drag 2", "inside", "drop 2", "outside"}));
  // The next long press lifts the item under the finger, not the old one.
  ui().touchDown(itemCenter(5));
  ui().advance(0.7);
  EXPECT_EQ(grid->longPressedItemIndex(), 5);
  ui().touchUp(itemCenter(5));
}

}  // namespace
