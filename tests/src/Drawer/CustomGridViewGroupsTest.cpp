// Folders: a drag that rests on the middle of a cell highlights it, a release then makes a
// folder, holding on opens it and the drag goes on inside; dropping on a folder joins it;
// folders open and close floating above the grid.
#include "src/Drawer/DrawerTestSupport.h"

namespace {

using namespace drawer_testing;
using Shelf = std::vector<std::string>;

// The fixture fills the shelf with numbered books, opens the grid, and enables long presses and
// dragging.
class GridFolders : public GridTest {
 protected:
  void openDraggable(int books) {
    model->setBooks(books);
    open();
    grid->setCanResponseLongPressGesture(true);
    grid->setCanDrag(true);
  }
};

TEST_F(GridFolders, AReleaseOnAHighlightedCellMakesAFolderWithTheDraggedBookFirst) {
  openDraggable(6);
  auto target = tile(4);
  lift(0);
  // B0 is lifted and rests on the centre of B4's slot. The highlight comes between 0.2 s and 0.4
  // s, and that highlight is what lets a release make a folder.
  ui().touchMove(slotCenter(4));
  ui().advance(0.2);
  EXPECT_EQ(target->highlights, 0) << "not yet highlighted";
  ui().advance(0.2);
  EXPECT_EQ(target->highlights, 1);
  EXPECT_TRUE(grid->inGroupZoneActive());
  ui().touchUp(slotCenter(4));
  ui().advance(1.0);
  // Because B0 left slot 0, every book moves up one and the new folder lands at index 3, with the
  // dragged book first.
  EXPECT_EQ(model->shelf(), (Shelf{"B1", "B2", "B3", "[B0,B4]", "B5"}));
  EXPECT_TRUE(model->saw("end 0")) << "the end index of a drop into a folder is 0";
  EXPECT_TRUE(model->saw("into folder 0 4 0"));
  auto folder = tile(3);
  ASSERT_TRUE(folder);
  EXPECT_TRUE(folder->isGroup());
  EXPECT_EQ(folder->cellsCount(), 2u);
  EXPECT_EQ(tile(0, folder.get())->title, "B0");
  EXPECT_EQ(tile(1, folder.get())->title, "B4");
  EXPECT_EQ(grid->cellsCount(), 5u);
  // A release that makes a folder leaves no folder open.
  EXPECT_EQ(grid->groupOpenIndex(), CustomGridView::kNotFound);
}

TEST_F(GridFolders, DroppingOnAFolderJoinsIt) {
  openDraggable(5);
  // Slot 3 becomes an existing folder holding F1 and F2; reloading rebuilds the cells from the
  // changed entries.
  model->entries[3] = Entry{"", {"F1", "F2"}, true};
  grid->reloadData();
  lift(1);
  ui().touchMove(slotCenter(3));
  ui().advance(0.4);
  ui().touchUp(slotCenter(3));
  ui().advance(1.0);
  // After B1 leaves slot 1 the folder sits at index 2, and the dropped book goes in front of the
  // folder's books.
  EXPECT_EQ(model->shelf(), (Shelf{"B0", "B2", "[B1,F1,F2]", "B4"}));
  EXPECT_FALSE(model->saw("to folder 3")) << "an existing folder is not made again";
  auto folder = tile(2);
  ASSERT_TRUE(folder && folder->isGroup());
  EXPECT_EQ(folder->cellsCount(), 3u);
  EXPECT_EQ(tile(0, folder.get())->title, "B1");
}

TEST_F(GridFolders, HoldingOnACellOpensItAndTheDragGoesOnInside) {
  openDraggable(6);
  lift(0);
  ui().touchMove(slotCenter(4));
  // Holding past the highlight for 1.4 s first makes a folder of B4 and then opens it, while the
  // drag is still going.
  ui().advance(1.4);
  EXPECT_TRUE(model->saw("to folder 4"));
  EXPECT_TRUE(model->saw("will open 4"));
  ui().advance(0.6);  // the float-open animation
  EXPECT_TRUE(model->saw("did open 3")) << "the folder sits one lower once the dragged book left";
  EXPECT_EQ(model->shelf(), (Shelf{"B1", "B2", "B3", "[B4,B0]", "B5"}));
  auto folder = grid->groupOpenCell();
  ASSERT_TRUE(folder);
  EXPECT_EQ(folder->superview(), grid) << "an open folder floats above the grid";
  // The open folder is 300 points wide and centred on the 375-point screen: x = (375 − 300) / 2 =
  // 37.5, y = 0, height 340.
  EXPECT_EQ(folder->frame(), (gfx::Rect{(375 - 300) / 2.0, 0, 300, 340}));
  EXPECT_TRUE(folder->inLongPress());

  // Inside, the dragged book moves among the folder's books.
  ui().touchMove(slotCenter(0, folder.get()));
  // The drag ends 30 points left of the folder's first slot; after the 0.4 s delay B0 moves from
  // inner slot 1 to slot 0.
  ui().touchMove({slotCenter(0, folder.get()).x - 30, slotCenter(0, folder.get()).y});
  ui().advance(0.4);
  EXPECT_TRUE(model->saw("inner move 1 0"));
  EXPECT_EQ(model->shelf()[3], "[B0,B4]");
  ui().touchUp({slotCenter(0, folder.get()).x - 30, slotCenter(0, folder.get()).y});
  ui().advance(0.5);
  auto placed = tile(0, folder.get());
  ASSERT_TRUE(placed);
  EXPECT_EQ(placed->title, "B0");
  // Once dropped, the book sits back in the folder's own scroll view and the long press is over.
  EXPECT_EQ(placed->superview(), folder->scrollView());
  EXPECT_FALSE(grid->inLongPress());

  // Closing puts the folder back into its slot.
  grid->groupCloseAnimated(true);
  ui().advance(0.7);
  EXPECT_TRUE(model->saw("did close 3"));
  EXPECT_EQ(folder->superview(), grid->scrollView());
  // Closing puts the folder back in the grid's scroll view, on its own slot's rect.
  EXPECT_EQ(folder->frame(), grid->cellRectAtIndex(3));
  EXPECT_EQ(grid->groupOpenIndex(), CustomGridView::kNotFound);
}

TEST_F(GridFolders, LeavingAFolderMadeDuringTheDragTurnsItBackIntoABook) {
  openDraggable(6);
  lift(0);
  ui().touchMove(slotCenter(4));
  ui().advance(2.0);  // highlighted, made a folder, opened, the dragged book inside
  ASSERT_EQ(model->shelf(), (Shelf{"B1", "B2", "B3", "[B4,B0]", "B5"}));
  // Below the open folder, in the gap between two rows of the shelf.
  ui().touchMove({190, 485});
  ui().advance(0.4);
  EXPECT_TRUE(model->saw("out of folder 3 1 4"));
  ui().advance(0.6);
  EXPECT_TRUE(model->saw("did close 3"));
  // A folder made during the drag that is left with one book is closed and turned back into a
  // plain B4 cell; B0 takes the next slot.
  EXPECT_TRUE(model->saw("to book 3"));
  EXPECT_EQ(model->shelf(), (Shelf{"B1", "B2", "B3", "B4", "B0", "B5"}));
  ASSERT_TRUE(tile(3));
  EXPECT_FALSE(tile(3)->isGroup());
  EXPECT_EQ(tile(3)->title, "B4");
  ui().touchUp({190, 485});
  ui().advance(0.5);
  EXPECT_EQ(tile(4)->title, "B0");
  EXPECT_EQ(tile(4)->superview(), grid->scrollView());
  EXPECT_EQ(tile(4)->center(), grid->cellsInfoArray()[4]->center);
}

TEST_F(GridFolders, FoldersOpenAndCloseWithAndWithoutAnimation) {
  model->setBooks(4);
  model->entries[1] = Entry{"", {"F1", "F2", "F3"}, true};
  open();
  auto folder = tile(1);
  grid->groupOpenAtIndex(1, false);
  // Without animation, the will and did callbacks both fire within the call.
  EXPECT_EQ(model->log, (std::vector<std::string>{"will open 1", "did open 1"}));
  EXPECT_EQ(folder->superview(), grid);
  EXPECT_TRUE(folder->isGroupOpen());
  EXPECT_EQ(folder->cellsCount(), 3u);
  EXPECT_EQ(tile(2, folder.get())->frame().size, model->tile) << "open folders show full tiles";

  // A tap on the grid goes to the open folder.
  grid->setCanTap(true);
  model->log.clear();
  // While the folder is open, a tap on its third tile is reported as a selection of index 2.
  ui().tap(slotCenter(2, folder.get()));
  EXPECT_EQ(model->log, (std::vector<std::string>{"select 2"}));

  model->log.clear();
  grid->groupCloseAnimated(false);
  EXPECT_EQ(model->log, (std::vector<std::string>{"will close 1", "did close 1"}));
  EXPECT_EQ(folder->superview(), grid->scrollView());

  model->log.clear();
  grid->groupOpenAtIndex(1, true);
  // With animation, only the will callback fires at once; the did callback follows after the 0.6 s
  // advance.
  EXPECT_EQ(model->log, (std::vector<std::string>{"will open 1"}));
  ui().advance(0.6);
  grid->groupCloseAnimated(true);
  ui().advance(0.6);
  EXPECT_EQ(model->log, (std::vector<std::string>{"will open 1", "did open 1", "will close 1", "did close 1"}));
  EXPECT_EQ(folder->frame(), grid->cellRectAtIndex(1));

  // Opening a book cell does nothing.
  model->log.clear();
  // Index 0 is a book, not a folder, so opening it logs nothing, and the close after it has
  // nothing to close.
  grid->groupOpenAtIndex(0, true);
  grid->groupCloseAnimated(true);
  EXPECT_TRUE(model->log.empty());
}

}  // namespace
