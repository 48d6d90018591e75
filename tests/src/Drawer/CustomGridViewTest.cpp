// The grid engine's layout, paging and reuse at the phone widths, its scrolling notices and
// its taps, driven with synthetic touches on the virtual clock.
#include "src/Drawer/DrawerTestSupport.h"

namespace {

using namespace drawer_testing;
using gfx::Rect;

class GridLayout : public GridTest {};

// Realised cells sit exactly on their slots, exist only for slots in view, and each slot's
// cell knows its index.
void expectCellsOnVisibleSlots(CustomGridView& grid) {
  uint64_t realised = 0;
  for (const auto& info : grid.cellsInfoArray()) {
    const bool visible = grid.isVisibleAtIndex(info->index);
    ASSERT_EQ(visible, info->cell() != nullptr) << "slot " << info->index;
    if (!info->cell()) continue;
    ++realised;
    EXPECT_EQ(info->cell()->index(), info->index);
    EXPECT_EQ(info->cell()->frame(), info->frame) << "slot " << info->index;
    EXPECT_EQ(info->cell()->superview(), grid.scrollView());
  }
  EXPECT_EQ(grid.cachedCellsArray().size(), realised);
}

TEST_F(GridLayout, LaysOutScrollsAndReusesCellsAtEveryPhoneWidth) {
  for (gfx::Size screen : {gfx::Size{320, 480}, gfx::Size{375, 667}, gfx::Size{414, 736}}) {
    SCOPED_TRACE(std::to_string(int(screen.width)));
    restart();
    model->setBooks(31);
    open(screen);
    const double gap = (screen.width - 3 * 84) / 4;
    EXPECT_EQ(grid->numOfRow(), 11u);
    EXPECT_EQ(grid->cellRectAtIndex(0), (Rect{gap, 10, 84, 150}));
    EXPECT_EQ(grid->cellRectAtIndex(2), (Rect{gap + 2 * (84 + gap), 10, 84, 150}));
    EXPECT_EQ(grid->cellRectAtIndex(3), (Rect{gap, 170, 84, 150}));
    EXPECT_EQ(grid->cellRectAtIndex(30), (Rect{gap, 10 + 10 * 160, 84, 150}));
    EXPECT_EQ(grid->scrollView()->contentSize(), (gfx::Size{screen.width, 10 + 11 * 150 + 10 * 10 + 10}));
    expectCellsOnVisibleSlots(*grid);
    const int firstMade = Tile::made;
    EXPECT_LT(static_cast<size_t>(firstMade), 31u);

    // Flick up through the whole shelf and back: the pools serve every new slot.
    for (int i = 0; i < 4; ++i) ui().drag({screen.width / 2, screen.height - 40}, {screen.width / 2, 60}, 0.2, 8);
    ui().advance(3);
    EXPECT_GT(grid->curLocation(), 0);
    expectCellsOnVisibleSlots(*grid);
    grid->scrollToLocationAnimated(0, false);
    expectCellsOnVisibleSlots(*grid);
    EXPECT_LE(Tile::made, firstMade + 3) << "scrolling keeps making cells";
    for (const auto& c : grid->cachedCellsArray())
      EXPECT_EQ(std::static_pointer_cast<Tile>(c)->title, "B" + std::to_string(c->index()));
  }
}

TEST_F(GridLayout, RowsAndPagesFollowTheCellCount) {
  struct Row {
    const char* name;
    bool paging;
    uint64_t rows, columns, cells;
    uint64_t expectRows, expectPages;
  } rows[] = {
      {"7 cells in 3 columns take 3 rows", false, 0, 3, 7, 3, 1},
      {"no cells", false, 0, 3, 0, 0, 1},
      {"paging 2x3 with 7 cells", true, 2, 3, 7, 2, 2},
      {"paging 2x3 with 6 cells", true, 2, 3, 6, 2, 1},
  };
  model->setBooks(0);
  open({375, 667}, false);
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    model->setBooks(static_cast<int>(row.cells));
    model->rows = row.rows;
    model->columns = row.columns;
    grid->setPagingEnabled(row.paging);
    grid->reloadData();
    EXPECT_EQ(grid->numOfRow(), row.expectRows);
    EXPECT_EQ(grid->numOfPage(), row.expectPages);
    EXPECT_EQ(grid->cellsCount(), row.cells);
  }
  // In the paged grid slot 6 opens page 2, to the right of slot 5's page.
  model->setBooks(7);
  grid->reloadData();
  const Rect five = grid->cellRectAtIndex(5), six = grid->cellRectAtIndex(6), three = grid->cellRectAtIndex(3);
  EXPECT_EQ(six.origin.x, five.maxX() + model->padding.right + model->padding.left);
  EXPECT_EQ(six.origin.y, model->padding.top);
  EXPECT_EQ(three.origin.x, model->padding.left);
  EXPECT_EQ(grid->scrollView()->contentSize().width, 2 * 375.0);
  EXPECT_TRUE(model->saw("pages 2"));

  // A page past the last stops at the last full screen and still reports the page asked for.
  grid->scrollToPageIndex(5, false);
  EXPECT_EQ(grid->curLocation(), 375.0);
  EXPECT_EQ(model->pageIndexes.back(), 5u);
  EXPECT_EQ(grid->pageIndex(), 1u);
}

TEST_F(GridLayout, AnEmptyVerticalGridStillScrollsAndBounces) {
  model->setBooks(0);
  open();
  EXPECT_EQ(grid->cellsCount(), 0u);
  EXPECT_GE(grid->scrollView()->contentSize().height, 667.0);
  EXPECT_TRUE(grid->scrollView()->alwaysBounceVertical());
}

// Headers come and go with the data source's length; a change of half a point or less is noise.
class HeaderModel : public ShelfModel {
 public:
  double length = 0;
  std::shared_ptr<ui::View> header = std::make_shared<ui::View>(Rect{0, 0, 375, 10});
  std::optional<double> lengthForHeaderOfFeedsView(CustomGridView&) override { return length; }
  std::shared_ptr<ui::View> viewForHeaderOfFeedsView(CustomGridView&) override { return header; }
};

TEST_F(GridLayout, HeaderLengthChangesOfHalfAPointOrLessAreIgnored) {
  auto headed = std::make_shared<HeaderModel>();
  headed->self = headed;
  headed->length = 100;
  model = headed;
  model->setBooks(4);
  open();
  EXPECT_EQ(grid->headerLength(), 100);
  EXPECT_EQ(headed->header->superview(), grid->scrollView());
  EXPECT_EQ(headed->header->frame().size.height, 100);
  EXPECT_EQ(grid->cellRectAtIndex(0).origin.y, 110);
  EXPECT_EQ(grid->scrollView()->bodyBGView()->frame().origin.y, 100);

  headed->length = 100.4;
  grid->reloadData();
  EXPECT_EQ(grid->headerLength(), 100);
  EXPECT_EQ(grid->cellRectAtIndex(0).origin.y, 110);
  headed->length = 100.6;
  grid->reloadData();
  EXPECT_EQ(grid->headerLength(), 100.6);
  EXPECT_NEAR(grid->scrollView()->bodyBGView()->frame().origin.y, 100.6, 1e-9);
  headed->length = 0;
  grid->reloadData();
  EXPECT_EQ(headed->header->superview(), nullptr);
}

TEST_F(GridLayout, DequeueKeepsASlotsOwnCellAndPoolsAnotherKind) {
  model->setBooks(3);
  open();
  auto first = grid->cellAtIndex(0);
  EXPECT_EQ(grid->dequeueReusableCellWithIdentifier("book", 0), first);
  // Another kind for slot 1: its book cell goes to the pool and serves the next dequeue.
  auto second = grid->cellAtIndex(1);
  EXPECT_EQ(grid->dequeueReusableCellWithIdentifier("folder", 1), nullptr);
  EXPECT_EQ(second->superview(), nullptr);
  EXPECT_EQ(grid->reusedCellsDictionary()->at("book").size(), 1u);
  EXPECT_EQ(grid->dequeueReusableCellWithIdentifier("book", 7), second);
  EXPECT_EQ(grid->cellAtIndex(9), nullptr);
  EXPECT_EQ(grid->cellRectAtIndex(9), Rect{});
  EXPECT_FALSE(grid->isVisibleAtIndex(9));
}

// Idle cells wait in the grid's pools, and a folder shares them to lay out its books: once the
// grid is taken off the screen and dropped, neither the pools nor the cells may keep anything
// alive (a live cell's timers and observers would go on firing).
TEST_F(GridLayout, DroppingTheGridFreesItsCellsItsFoldersAndTheirPools) {
  model->setBooks(31);
  model->entries[1] = Entry{"", {"F1", "F2", "F3"}, true};
  open();
  for (int i = 0; i < 3; ++i) ui().drag({180, 600}, {180, 60}, 0.2, 8);
  ui().advance(3);
  ASSERT_GT(grid->curLocation(), 0);
  ASSERT_FALSE(grid->reusedCellsDictionary()->empty()) << "no cell went back to a pool";
  std::vector<std::weak_ptr<CustomGridViewCell>> made;
  for (const auto& [id, pool] : *grid->reusedCellsDictionary())
    for (const auto& c : pool) made.push_back(c);
  for (const auto& c : grid->cachedCellsArray()) made.push_back(c);
  grid->scrollToLocationAnimated(0, false);
  auto folder = tile(1);
  ASSERT_TRUE(folder && folder->isGroup());
  EXPECT_EQ(folder->reusedCellsDictionary(), grid->reusedCellsDictionary()) << "the folder has pools of its own";
  made.push_back(folder);
  for (const auto& c : folder->cachedCellsArray()) made.push_back(c);
  std::weak_ptr<CustomGridView> weakGrid = grid;
  std::weak_ptr<CustomGridView::CellPool> pools = grid->reusedCellsDictionary();
  folder.reset();

  grid->removeFromSuperview();
  grid.reset();
  EXPECT_TRUE(weakGrid.expired());
  EXPECT_TRUE(pools.expired());
  for (const auto& c : made) EXPECT_TRUE(c.expired());
}

class GridScrolling : public GridTest {};

TEST_F(GridScrolling, PullingDownPastTheTopIsReportedAndReleasingEndsIt) {
  model->setBooks(30);
  open();
  const int made = Tile::made;
  ui().touchDown({180, 200});
  for (int i = 1; i <= 8; ++i) {
    ui().touchMove({180, 200.0 + 20 * i});
    ui().advance(0.02);
  }
  EXPECT_LT(grid->curLocation(), 0);
  EXPECT_GT(model->pullDowns, 0);
  EXPECT_EQ(model->endPullDowns, 0);
  EXPECT_EQ(Tile::made, made);
  ui().touchUp({180, 360});
  EXPECT_EQ(model->endPullDowns, 1);
  ui().advance(2);
  EXPECT_EQ(grid->curLocation(), 0);

  // A flick upwards ends with the page it rests on.
  model->pageIndexes.clear();
  ui().drag({180, 600}, {180, 100}, 0.1, 5);
  ui().advance(4);
  ASSERT_FALSE(model->pageIndexes.empty());
  EXPECT_EQ(model->pageIndexes.back(), grid->pageIndex());
  EXPECT_FALSE(grid->isScrolling());
}

TEST_F(GridScrolling, AHorizontalGridReportsNoPullDown) {
  model->setBooks(30);
  model->rows = 3;
  open({375, 667}, false);
  ui().drag({100, 300}, {300, 300}, 0.3, 10);
  ui().advance(2);
  EXPECT_EQ(model->pullDowns, 0);
  EXPECT_EQ(model->didScrolls, 0);
}

TEST_F(GridScrolling, TapsSelectCellsButNotTheirGapsOrPadding) {
  model->setBooks(6);
  model->cellPadding = {0, 0, 20, 0};
  open();
  grid->setCanTap(true);
  ui().tap(slotCenter(4));
  EXPECT_TRUE(model->saw("select 4"));
  EXPECT_EQ(tile(4)->touchDowns, 1);
  EXPECT_GE(tile(4)->touchUps, 1);

  model->log.clear();
  const Rect four = grid->cellRectAtIndex(4);
  auto onScreen = [&](double x, double y) { return grid->scrollView()->convertPointTo({x, y}, nullptr); };
  ui().tap(onScreen(four.origin.x - 5, four.midY()));  // the gap left of the cell
  ui().tap(onScreen(four.midX(), four.maxY() - 5));    // the cell's inner padding
  EXPECT_EQ(model->log, (std::vector<std::string>{"tap view", "tap view"}));

  // A refused touch sends no touch-down; a tap still needs the cell to select it.
  model->refuseTouch = true;
  model->log.clear();
  const int downs = tile(1)->touchDowns;
  ui().tap(slotCenter(1));
  EXPECT_EQ(tile(1)->touchDowns, downs);
  EXPECT_FALSE(model->saw("select 1"));
}

TEST_F(GridScrolling, ADoubleTapReachesNeitherTheGridNorTheScrollView) {
  model->setBooks(6);
  open();
  ui().tap(slotCenter(2), 2);
  EXPECT_EQ(tile(2)->touchDowns, 1) << "only the first touch of the double tap";
  EXPECT_EQ(tile(2)->touchUps, 1);
}

}  // namespace
