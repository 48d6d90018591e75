// Dragging a long-pressed cell: the lift, auto-scroll near the edges, moving among the other
// cells, and refusals. The system leaves long presses and dragging off; these tests switch
// them on as the shelf would.
#include "src/Drawer/DrawerTestSupport.h"

namespace {

using namespace drawer_testing;

class GridDrag : public GridTest {
 protected:
  void openDraggable(int books, gfx::Size screen = {375, 667}) {
    model->setBooks(books);
    open(screen);
    grid->setCanResponseLongPressGesture(true);
    grid->setCanDrag(true);
  }
};

TEST_F(GridDrag, ALongPressLiftsTheCellAboveEverythingAndItFollowsTheFinger) {
  openDraggable(9);
  auto cell = tile(1);
  lift(1);
  EXPECT_TRUE(model->saw("lift 1"));
  EXPECT_EQ(cell->lifts, 1);
  EXPECT_EQ(cell->superview(), root->view()) << "the dragged cell rides above the grid";
  EXPECT_NEAR(cell->transform().a, 1.1, 1e-9);
  EXPECT_NEAR(cell->alpha(), 0.9, 1e-9);

  const gfx::Point start = slotCenter(1);
  ui().touchMove({start.x + 5, start.y + 40});
  EXPECT_NEAR(cell->center().x, start.x + 5, 1e-6);
  EXPECT_NEAR(cell->center().y, start.y + 40, 1e-6);

  // Released away from every other cell, it flies back into its slot at full size.
  ui().touchUp({start.x + 5, start.y + 40});
  ui().advance(0.5);
  EXPECT_TRUE(model->saw("end 1"));
  EXPECT_EQ(cell->ends, 1);
  EXPECT_EQ(cell->superview(), grid->scrollView());
  EXPECT_EQ(cell->center(), grid->cellsInfoArray()[1]->center);
  EXPECT_NEAR(cell->transform().a, 1.0, 1e-9);
  EXPECT_NEAR(cell->alpha(), 1.0, 1e-9);
  EXPECT_FALSE(grid->inLongPress());
}

TEST_F(GridDrag, WithoutDraggingOrPermissionNothingMoves) {
  openDraggable(9);
  grid->setCanDrag(false);
  auto cell = tile(0);
  lift(0);
  const gfx::Point before = cell->center();
  ui().touchMove({300, 400});
  ui().advance(0.5);
  EXPECT_EQ(cell->center(), before) << "the lifted cell does not follow without dragging";
  ui().touchUp({300, 400});
  ui().advance(0.5);
  EXPECT_EQ(cell->superview(), grid->scrollView());

  model->refuseLongPress = true;
  lift(2);
  EXPECT_FALSE(model->saw("lift 2"));
  EXPECT_EQ(tile(2)->superview(), grid->scrollView());
  ui().touchUp(slotCenter(2));
}

TEST_F(GridDrag, HoveringBesideACellMovesTheDraggedCellThereAfterTheMoveDelay) {
  openDraggable(9);
  model->canGroup = false;
  lift(0);
  const gfx::Rect five = grid->cellRectAtIndex(5);
  const gfx::Point side = grid->scrollView()->convertPointTo({five.origin.x + 8, five.midY()}, nullptr);
  ui().touchMove(side);
  ui().advance(0.2);
  EXPECT_EQ(model->shelf()[0], "B0") << "0.2 s is not enough";
  ui().advance(0.2);
  EXPECT_TRUE(model->saw("move 0 5"));
  EXPECT_EQ(model->shelf(), (std::vector<std::string>{"B1", "B2", "B3", "B4", "B5", "B0", "B6", "B7", "B8"}));
  ui().advance(0.3);
  // The others slid one slot back; their cells sit on their new slots.
  for (uint64_t i = 0; i < 5; ++i) {
    EXPECT_EQ(tile(i)->title, "B" + std::to_string(i + 1));
    EXPECT_EQ(tile(i)->center(), grid->cellsInfoArray()[i]->center);
  }
  EXPECT_EQ(grid->longPressedCell()->index(), 5u);
  ui().touchUp(side);
  ui().advance(0.5);
  EXPECT_EQ(tile(5)->title, "B0");
  EXPECT_EQ(tile(5)->frame(), grid->cellRectAtIndex(5));
  EXPECT_EQ(std::count_if(model->log.begin(), model->log.end(), [](auto& s) { return s.rfind("move", 0) == 0; }), 1);
}

TEST_F(GridDrag, AFingerInTheBottomZoneScrollsOnePointPerStepThenThree) {
  openDraggable(60);
  model->canMove = false;
  lift(0);
  // Into the bottom zone (the last 100 points), with a burst of move events there.
  for (int i = 0; i < 6; ++i) ui().touchMove({150, 620.0 + i});
  const double start = grid->curLocation();
  ui().advance(1.0);
  const double firstSecond = grid->curLocation() - start;
  EXPECT_GE(firstSecond, 9);
  EXPECT_LE(firstSecond, 11) << "each move event must not start another chain of steps";
  EXPECT_TRUE(grid->inScrollZone());
  EXPECT_EQ(grid->scrollRate(), 1);

  // More events in the zone keep one chain; after 3 s the steps grow to 3 points.
  for (int i = 0; i < 5; ++i) {
    ui().touchMove({150, 630.0 + i});
    ui().advance(0.02);
  }
  ui().advance(2.2);
  ui().touchMove({150, 640});
  EXPECT_EQ(grid->scrollRate(), 3);
  const double at = grid->curLocation();
  ui().advance(1.0);
  EXPECT_NEAR(grid->curLocation() - at, 30, 3.5);

  // Leaving the zone stops the scrolling; coming back starts again at 1.
  ui().touchMove({150, 300});
  const double stopped = grid->curLocation();
  ui().advance(0.5);
  EXPECT_EQ(grid->curLocation(), stopped);
  ui().touchMove({150, 620});
  EXPECT_EQ(grid->scrollRate(), 1);
  ui().touchUp({150, 620});
  ui().advance(0.5);
  const double rest = grid->curLocation();
  ui().advance(0.5);
  EXPECT_EQ(grid->curLocation(), rest) << "the drag's end stops the steps";
}

TEST_F(GridDrag, InsertRemoveAndMoveShiftTheNeighbours) {
  model->setBooks(8);
  open();
  // 2 to 5: slots 3, 4 and 5 move one slot back.
  grid->moveCellFromIndexToIndexAnimated(2, 5, false);
  std::vector<std::string> titles;
  for (uint64_t i = 0; i < 8; ++i) titles.push_back(tile(i)->title);
  EXPECT_EQ(titles, (std::vector<std::string>{"B0", "B1", "B3", "B4", "B5", "B2", "B6", "B7"}));
  for (uint64_t i = 0; i < 8; ++i) EXPECT_EQ(tile(i)->index(), i);

  model->entries.insert(model->entries.begin() + 1, Entry{"new", {}, false});
  grid->insertCellAtIndex(1, false);
  EXPECT_EQ(grid->cellsCount(), 9u);
  EXPECT_EQ(tile(1)->title, "new");
  EXPECT_EQ(tile(2)->title, "B1");
  EXPECT_EQ(tile(2)->frame(), grid->cellRectAtIndex(2));

  model->entries.erase(model->entries.begin());
  grid->removeCellAtIndex(0, true);
  ui().advance(0.3);
  EXPECT_EQ(grid->cellsCount(), 8u);
  EXPECT_EQ(tile(0)->title, "new");
  EXPECT_EQ(tile(0)->frame(), grid->cellRectAtIndex(0));
}

}  // namespace
