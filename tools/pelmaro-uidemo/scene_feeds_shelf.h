#pragma once
// The grouped grid shelf: nothing in the system makes its data source, so this scene does. It
// hands the window to the drawer edition as the drawer scene does, then lays the grouped grid
// (JWGridViewOperater over the grouped model) over the grid shelf in place of the movable grid:
// the recently-read header, folders made by dragging one book onto another, a tap that opens a
// folder or opens a book with the book animation. The list-shelf scene shows the shelf's list
// form instead: the whole library in summary rows, the edit bar above the first row.
namespace ui {
class Window;
}

namespace uidemo {

bool startFeedsShelfScene(ui::Window& window);
bool startListShelfScene(ui::Window& window);

}  // namespace uidemo
