#include "Drawer/CustomGridViewCell.h"

CustomGridViewCell::CustomGridViewCell(const gfx::Rect& frame) : CustomGridView(frame) {}

void CustomGridViewCell::build() {
  CustomGridView::build();
  setViewType(1);
  // A cell's own content scrolls only while it is an open folder; otherwise drags belong to
  // the grid it lies in.
  scrollView()->setScrollEnabled(false);
}

void CustomGridViewCell::prepareForReuse() {
  isGroup_ = false;
  setDataSource({});
  setDelegate({});
  setCanTap(false);
  setCanResponseLongPressGesture(false);
}

void CustomGridViewCellInfo::setCell(std::shared_ptr<CustomGridViewCell> cell) {
  cell_ = std::move(cell);
  if (cell_) cell_->setIndex(index);
}
