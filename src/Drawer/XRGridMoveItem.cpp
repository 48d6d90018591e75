/*
 * Creates a movable-grid item: a view of the given size at the origin, whose build adds a clear
 * content view of the same size.
 */
#include "Drawer/XRGridMoveItem.h"

XRGridMoveItem::XRGridMoveItem(gfx::Size size) : ui::View(gfx::Rect{0, 0, size.width, size.height}), size_(size) {}

std::shared_ptr<XRGridMoveItem> XRGridMoveItem::create(gfx::Size size) {
  auto item = std::make_shared<XRGridMoveItem>(size);
  item->build();
  return item;
}

void XRGridMoveItem::build() {
  // A repeated build adds no second content view.
  if (contentView_) return;
  contentView_ = std::make_shared<ui::View>(gfx::Rect{0, 0, size_.width, size_.height});
  contentView_->setBackgroundColor(gfx::Color::clear());
  addSubview(contentView_);
}
