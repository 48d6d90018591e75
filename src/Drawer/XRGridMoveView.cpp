/*
 * Shows a scrolling grid of items from a data source, with an optional header, tap selection and
 * long-press dragging onto a delete zone. loadItems fills itemsArray_. layoutSubviews takes the
 * item size from the first item, spreads the margins evenly and places each item with
 * frameOfItemAtIndex. A long press lifts the item under the finger, drags it while reporting entry
 * to and exit from deleteItemRect_, and on release either asks to delete through an alert or sends
 * the item back. longPressMode_, longPressedItemIndex_, itemInDeleteRect_ and tmpDeleteIndex_
 * carry this state across callbacks.
 */
#include "Drawer/XRGridMoveView.h"

#include <algorithm>
#include <cmath>

#include "ui/AlertView.h"

std::shared_ptr<XRGridMoveView> XRGridMoveView::create(const gfx::Rect& frame) {
  auto v = std::make_shared<XRGridMoveView>(frame);
  v->build();
  return v;
}

XRGridMoveView::XRGridMoveView(const gfx::Rect& frame) : ui::View(frame) {}

void XRGridMoveView::build() {
  // The view registers itself as scroll delegate, gesture delegate and target through shared(), so
  // build must run after the object is owned, as create does.
  auto me = std::static_pointer_cast<XRGridMoveView>(shared());
  contentView_ = std::make_shared<ui::ScrollView>(bounds());
  contentView_->setBackgroundColor(gfx::Color::clear());
  contentView_->setAutoresizingMask(ui::AutoresizingFlexibleWidth | ui::AutoresizingFlexibleHeight);
  contentView_->setAlwaysBounceVertical(true);
  contentView_->setShowsVerticalScrollIndicator(false);
  contentView_->setDelegate(std::static_pointer_cast<ui::ScrollViewDelegate>(me));
  addSubview(contentView_);

  longGes_ = std::make_shared<ui::LongPressGestureRecognizer>();
  longGes_->setAllowableMovement(0);
  longGes_->addTarget(me, &XRGridMoveView::longGesAction);
  longGes_->setDelegate(std::static_pointer_cast<ui::GestureRecognizerDelegate>(me));
  addGestureRecognizer(longGes_);
  tap_ = std::make_shared<ui::TapGestureRecognizer>();
  tap_->addTarget(me, &XRGridMoveView::tap);
  tap_->setDelegate(std::static_pointer_cast<ui::GestureRecognizerDelegate>(me));
  addGestureRecognizer(tap_);
}

// ==================================================================== items and layout

void XRGridMoveView::setDataSource(std::weak_ptr<XRGridMoveDataSource> dataSource) {
  dataSource_ = std::move(dataSource);
  loadItems();
}

void XRGridMoveView::loadItems() {
  auto ds = dataSource();
  if (!ds) return;
  itemsNum_ = ds->numOfItems();
  itemsArray_.clear();
  // Items the data source returns as null are skipped, so later items move up one slot.
  for (int64_t i = 0; i < itemsNum_; ++i)
    if (auto item = ds->xrGridMoveViewItemAtIndex(*this, i)) itemsArray_.push_back(item);
  setNeedsLayout();
}

void XRGridMoveView::reloadData() {
  // Old items are detached first because loadItems only replaces the array.
  for (const auto& item : itemsArray_) item->removeFromSuperview();
  loadItems();
  setNeedsLayout();
}

std::shared_ptr<XRGridMoveItem> XRGridMoveView::itemAtIndex(int64_t index) const {
  if (index < 0 || index >= itemCount()) return nullptr;
  return itemsArray_[index];
}

void XRGridMoveView::setItemsPerLine(int64_t n) {
  // Clamped to at least 1, so the row divisions in layout never divide by zero.
  itemsPerLine_ = std::max<int64_t>(1, n);
  setNeedsLayout();
}

void XRGridMoveView::setHeaderView(std::shared_ptr<ui::View> header) {
  if (headerView_) headerView_->removeFromSuperview();
  headerView_ = std::move(header);
  setNeedsLayout();
}

void XRGridMoveView::initItemSize() {
  if (!itemsArray_.empty()) itemSize_ = itemsArray_.front()->itemSize();
}

void XRGridMoveView::initItemMargin(double width) {
  const double n = static_cast<double>(itemsPerLine_);
  // Three items per line means four equal gaps. For example, width 320 with items 84 wide gives
  // (320 - 252) / 4 = 17.
  itemMargin_ = (width - n * itemSize_.width) / (n + 1);
}

gfx::Rect XRGridMoveView::frameOfItemAtIndex(int64_t index) const {
  // Example: index 4, three per line, no header, 84×150 items and margin 17 give row 1, column 1,
  // y = 170 + 20 = 190 and x = 17 + 101 = 118.
  const int64_t r = index / itemsPerLine_;
  const double headerHeight = headerView_ ? headerView_->frame().size.height : 0;
  const double y = headerHeight + static_cast<double>(r) * (itemSize_.height + 20) + 20;
  const double x = itemMargin_ + static_cast<double>(index - r * itemsPerLine_) * (itemMargin_ + itemSize_.width);
  return {x, y, itemSize_.width, itemSize_.height};
}

void XRGridMoveView::layoutSubviews() {
  const double width = bounds().size.width;
  contentView_->setFrame(bounds());
  if (!itemsArray_.empty()) {
    initItemSize();
    initItemMargin(width);
  }
  const int64_t n = itemCount();
  // Rounds up, so seven items at three per line need three rows.
  const int64_t rows = (n + itemsPerLine_ - 1) / itemsPerLine_;
  const double headerHeight = headerView_ ? headerView_->frame().size.height : 0;
  contentView_->setContentSize({width, (itemSize_.height + 20) * static_cast<double>(rows) + headerHeight});
  if (headerView_) {
    auto f = headerView_->frame();
    headerView_->setFrame({f.origin.x, 0, f.size.width, f.size.height});
    contentView_->addSubview(headerView_);
  }
  for (int64_t i = 0; i < n; ++i) {
    const auto& item = itemsArray_[i];
    // The dragged item is skipped so a layout pass mid-drag does not snap it back under the
    // finger.
    if (longPressMode_ && i == longPressedItemIndex_ && item->superview()) continue;  // follows the finger
    item->setTransform(gfx::AffineTransform::identity());
    item->setFrame(frameOfItemAtIndex(i));
    item->setEditMode(editMode_);
    contentView_->addSubview(item);
  }
  // Outside edit mode the grid scrolls past the header so the header starts hidden.
  if (headerView_) contentView_->setContentOffset({0, editMode_ ? 0 : headerHeight});
}

void XRGridMoveView::reLayout() {
  const int64_t n = itemCount();
  const double width = contentView_->bounds().size.width;
  // The height here counts n / itemsPerLine_ + 1 rows and no header. Six items at three per line
  // give three rows.
  contentView_->setContentSize({width, (itemSize_.height + 20) * static_cast<double>(n / itemsPerLine_ + 1)});
  auto items = itemsArray_;
  ui::View::animate(0.25, [this, items] {
    for (size_t i = 0; i < items.size(); ++i) items[i]->setFrame(frameOfItemAtIndex(static_cast<int64_t>(i)));
  });
}

void XRGridMoveView::setEditMode(bool on) {
  editMode_ = on;
  for (const auto& item : itemsArray_) item->setEditMode(on);
  if (!on) setEditModeUI(false);
  setNeedsLayout();
}

void XRGridMoveView::setEditModeUI(bool show) {
  if (!headerView_) return;
  const double h = headerView_->frame().size.height;
  auto content = contentView_;
  ui::View::animate(0.3, [content, show, h] {
    auto inset = content->contentInset();
    // A top inset of minus the header height scrolls the header out of reach; 0 lets it show.
    inset.top = show ? 0 : -h;
    content->setContentInset(inset);
  });
}

void XRGridMoveView::scrollViewDidEndDraggingWillDecelerate(ui::ScrollView& sv, bool) {
  if (editMode_ || !headerView_) return;
  // After a drag outside edit mode, pulling to the top reveals the header and any other end hides
  // it.
  setEditModeUI(sv.contentOffset().y <= 0);
}

// ==================================================================== touches

bool XRGridMoveView::isPointInsideRect(gfx::Point p, const gfx::Rect& r) {
  // The bounds are strict, so a point exactly on an edge counts as outside.
  return r.origin.x < p.x && p.x < r.origin.x + r.size.width && r.origin.y < p.y && p.y < r.origin.y + r.size.height;
}

int64_t XRGridMoveView::itemIndexAtLongPressed(gfx::Point p) const {
  // Returns the first item whose frame holds the point, or -1. The point must be in content-view
  // coordinates, as item frames are.
  for (int64_t i = 0; i < itemCount(); ++i)
    if (isPointInsideRect(p, itemsArray_[i]->frame())) return i;
  return -1;
}

bool XRGridMoveView::gestureRecognizerShouldBegin(ui::GestureRecognizer& r) {
  const bool isLong = &r == longGes_.get();
  // Dragging is off in edit mode, and taps or long presses on the header band never start.
  if (isLong && editMode_) return false;
  if (headerView_ && (isLong || &r == tap_.get()) &&
      r.locationInView(contentView_.get()).y < headerView_->frame().size.height)
    return false;
  return true;
}

void XRGridMoveView::tap(ui::GestureRecognizer& r) {
  if (r.state() != ui::GestureRecognized) return;
  const int64_t i = itemIndexAtLongPressed(r.locationInView(contentView_.get()));
  auto d = delegate();
  // Without a delegate even the edit-mode selection toggle is skipped.
  if (i < 0 || !d) return;
  auto item = itemsArray_[i];
  // The order is fixed: selection changes first, so the delegate and then the item's clicked see
  // the new state.
  if (editMode_) item->doSelected();
  d->xrGridMoveViewClickedItemAtIndex(*this, i);
  item->clicked();
}

void XRGridMoveView::longGesAction(ui::GestureRecognizer& r) {
  const auto state = r.state();
  const gfx::Point p = r.locationInView(contentView_.get());
  const gfx::Point q = r.locationInView(this);
  auto d = delegate();
  // Releasing over the delete zone asks to delete; any other release sends the item back.
  if (state == ui::GestureState::Ended || state == ui::GestureState::Cancelled) {
    if (itemInDeleteRect_ && longPressMode_ && longPressedItemIndex_ >= 0)
      deleteItemAtIndex(longPressedItemIndex_);
    else
      endLongPressedMode();
    return;
  }
  if (!longPressMode_) {
    const int64_t i = itemIndexAtLongPressed(p);
    if (i < 0) return;
    // The delegate may veto lifting an item; without a delegate every item can be lifted.
    if (d && !d->xrGridMoveViewCanMoveItemAtIndex(*this, i)) return;
    longPressMode_ = true;
    longPressedItemIndex_ = i;
    if (d) d->xrGridMoveViewInEditModeItemAtIndex(*this, true, i);
    auto item = itemsArray_[i];
    // The current frame is kept so a cancelled drag can return the item there.
    item->setOrigenRect(item->frame());
    if (auto sup = item->superview()) sup->bringSubviewToFront(item.get());
    ui::View::animate(0.15, [item] { item->setTransform(gfx::AffineTransform::scale(1.2, 1.2)); });
    return;
  }
  auto item = itemAtIndex(longPressedItemIndex_);
  if (!item) return;
  // The item follows the finger in content coordinates, while the delete zone is tested in this
  // view's own coordinates.
  item->setCenter(p);
  const bool inside = isPointInsideRect(q, deleteItemRect_);
  if (!d) return;
  // The delegate hears only changes of state, once per entry and once per exit. Without a delegate
  // the zone is never tracked, so a release always sends the item back.
  if (inside && !itemInDeleteRect_) {
    d->xrGridMoveViewItemInsideDeleteRect(*this, true);
    itemInDeleteRect_ = true;
    itemAnimationInDeleteRect(item, true);
  } else if (!inside && itemInDeleteRect_) {
    d->xrGridMoveViewItemInsideDeleteRect(*this, false);
    itemInDeleteRect_ = false;
    itemAnimationInDeleteRect(item, false);
  }
}

void XRGridMoveView::itemAnimationInDeleteRect(const std::shared_ptr<XRGridMoveItem>& item, bool inside) {
  ui::View::animate(0.25, [item, inside] {
    item->setAlpha(inside ? 0.8 : 1.0);
    item->setTransform(inside ? gfx::AffineTransform::scale(0.9, 0.9) : gfx::AffineTransform::scale(1.2, 1.2));
  });
}

void XRGridMoveView::endLongPressedMode() {
  if (!longPressMode_) return;
  const int64_t index = longPressedItemIndex_;
  if (auto item = itemAtIndex(index)) {
    const gfx::Rect back = item->origenRect();
    // The identity transform undoes the lift scale, then the saved frame returns the item to its
    // slot.
    ui::View::animate(0.25, [item, back] {
      item->setTransform(gfx::AffineTransform::identity());
      item->setFrame(back);
      item->setAlpha(1.0);
    });
  }
  if (auto d = delegate()) d->xrGridMoveViewInEditModeItemAtIndex(*this, false, index);
  longPressedItemIndex_ = -1;
  longPressMode_ = false;
  itemInDeleteRect_ = false;
}

void XRGridMoveView::deleteItemAtIndex(int64_t index) {
  auto d = delegate();
  if (!d || !d->xrGridMoveViewCanDeleteItemAtIndex(*this, index)) {
    // Refused: the drag ends and the item goes back, as after a cancelled confirmation.
    endLongPressedMode();
    if (d) d->xrGridMoveViewItemInsideDeleteRect(*this, false);
    return;
  }
  // The index is kept for the alert's answer, and the drag state stays set while the alert is
  // open.
  tmpDeleteIndex_ = index;
  auto alert = std::make_shared<ui::AlertView>(deleteTitle_, deleteMessage_, "取消", std::vector<std::string>{"确定"});
  std::weak_ptr<XRGridMoveView> weak = std::static_pointer_cast<XRGridMoveView>(shared());
  alert->clickedButtonAtIndex = [weak](int button) {
    if (auto s = weak.lock()) s->alertViewClickedButtonAtIndex(button);
  };
  alert->show();
}

void XRGridMoveView::alertViewClickedButtonAtIndex(int buttonIndex) {
  auto d = delegate();
  const int64_t dragged = longPressedItemIndex_;
  // Button 0 is the first, cancel-side title and sends the item back; button 1 is the only other
  // title and confirms.
  if (buttonIndex == 0) {
    endLongPressedMode();
    if (d) d->xrGridMoveViewItemInsideDeleteRect(*this, false);
  } else if (buttonIndex == 1 && tmpDeleteIndex_ >= 0 && d) {
    d->xrGridMoveViewDeleteItemAtIndex(*this, tmpDeleteIndex_);
    // The delegate deletes first, then the dragged item shrinks away.
    if (auto item = itemAtIndex(dragged)) itemAnimationToDelete(item);
  }
  if (d) d->xrGridMoveViewInEditModeItemAtIndex(*this, false, dragged);
  longPressedItemIndex_ = tmpDeleteIndex_ = -1;
  longPressMode_ = false;
  itemInDeleteRect_ = false;
}

void XRGridMoveView::itemAnimationToDelete(const std::shared_ptr<XRGridMoveItem>& item) {
  std::weak_ptr<XRGridMoveView> weak = std::static_pointer_cast<XRGridMoveView>(shared());
  ui::View::animate(
      0.25,
      [item] {
        // The item shrinks to a tenth and fades out; once done it leaves its superview and the
        // array, and reLayout closes the gap.
        item->setTransform(gfx::AffineTransform::scale(0.1, 0.1));
        item->setAlpha(0);
      },
      [weak, item](bool) {
        item->removeFromSuperview();
        auto s = weak.lock();
        if (!s) return;
        s->itemsArray_.erase(std::remove(s->itemsArray_.begin(), s->itemsArray_.end(), item), s->itemsArray_.end());
        s->reLayout();
      });
}
