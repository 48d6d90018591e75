/*
 * Lays out delegate-supplied items in one scrolling row and outlines the current one. A zero
 * content width marks the strip as unbuilt: layoutSubviews then asks the delegate for count,
 * current index, sizes and items, and sets a positive width. reloadData removes the items and
 * zeroes the size so the next layout builds again. One tap recognizer on the picker finds the item
 * under the touch; itemClicked reports it and moves the outline, and curIndex_ follows. Each
 * item's tag is its index.
 */
#include "OlderPanels/Panels/XRItemPickerView.h"

#include <algorithm>

#include "OlderPanels/Panels/OlderPanelLook.h"
#include "Utilites/ToolUtility.h"

XRItemPickerView::XRItemPickerView(const gfx::Rect& frame) : ui::ScrollView(frame) {}

// build registers the picker from shared() as the recognizer's target, so it needs make_shared
// first.
std::shared_ptr<XRItemPickerView> XRItemPickerView::create(const gfx::Rect& frame) {
  auto picker = std::make_shared<XRItemPickerView>(frame);
  picker->build();
  return picker;
}

XRItemPickerView::~XRItemPickerView() {
  if (tap_) removeGestureRecognizer(tap_.get());
}

void XRItemPickerView::build() {
  setBackgroundColor(gfx::Color::clear());
  setBounces(false);
  setAlwaysBounceHorizontal(false);
  setAlwaysBounceVertical(false);
  setShowsHorizontalScrollIndicator(false);
  // Zero width means "not built", so the first layout asks the delegate.
  setContentSize({0, 0});
  curIndex_ = 0;
  tap_ = std::make_shared<ui::TapGestureRecognizer>();
  tap_->addTarget(std::static_pointer_cast<XRItemPickerView>(shared()), &XRItemPickerView::tap);
  tap_->setDelaysTouchesBegan(false);
  // Touches are neither delayed nor cancelled, so dragging still scrolls the strip.
  tap_->setCancelsTouchesInView(false);
  addGestureRecognizer(tap_);
}

std::vector<std::shared_ptr<XRPickerItem>> XRItemPickerView::items() const {
  std::vector<std::shared_ptr<XRPickerItem>> out;
  for (const auto& sub : subviews())
    if (auto item = std::dynamic_pointer_cast<XRPickerItem>(sub)) out.push_back(item);
  return out;
}

void XRItemPickerView::layoutSubviews() {
  ui::ScrollView::layoutSubviews();
  // Already built: ordinary relayouts keep the items as they are.
  if (contentSize().width > 0) return;
  auto delegate = pickerDelegate_.lock();
  const int64_t n = delegate ? delegate->numberOfItem() : 0;
  curIndex_ = delegate ? delegate->curItemIndex() : 0;
  const double h = bounds().height();
  double x = 0;
  // E.g. height 60, items 50×40 and 70×40: frames (10, 10) and (70, 10), x ends at 140, content
  // width max(bounds width, 150).
  for (int64_t i = 0; i < n; ++i) {
    const gfx::Size size = delegate->sizeOfItemAtIndex(i);
    auto item = delegate->itemAtIndex(i);
    // A null item is skipped without advancing x, so no gap is left for it and its tag is absent.
    if (!item) continue;
    if (i == curIndex_) {
      item->layer().setBorderWidth(olderpanels::hairline());
      item->layer().setBorderColor(readerpanel::hexColor(kOutlineColor));
    }
    item->setTag(static_cast<int>(i));
    // Items ignore touches so the picker's recognizer handles every tap.
    item->setUserInteractionEnabled(false);
    item->setFrame(gfx::Rect(x + kItemGap, (h - size.height) / 2, size.width, size.height));
    x += size.width + kItemGap;
    addSubview(item);
  }
  // Even with no items the width is at least 10, so an empty strip stays empty until reloadData.
  setContentSize({std::max(bounds().width(), x + kItemGap), n > 0 ? h : 0});
}

void XRItemPickerView::reloadData() {
  setContentSize({0, 0});
  // Iterates a copy, since removeFromSuperview changes subviews.
  for (const auto& sub : std::vector<std::shared_ptr<ui::View>>(subviews()))
    if (std::dynamic_pointer_cast<XRPickerItem>(sub)) sub->removeFromSuperview();
  setNeedsLayout();
}

void XRItemPickerView::tap(ui::TapGestureRecognizer& recognizer) {
  if (recognizer.state() != ui::GestureRecognized) return;
  auto item = itemClickedWithPoint(recognizer.locationInView(this));
  // A tap on empty space or on the current item does nothing.
  if (!item || item->tag() == curIndex_) return;
  itemClicked(*item);
  // Updated after itemClicked, so the delegate's callback still sees the old curIndex().
  curIndex_ = item->tag();
}

std::shared_ptr<XRPickerItem> XRItemPickerView::itemClickedWithPoint(gfx::Point point) const {
  for (const auto& item : items())
    if (ToolUtility::pointInRect(point, item->frame())) return item;
  return nullptr;
}

void XRItemPickerView::itemClicked(XRPickerItem& item) {
  if (auto delegate = pickerDelegate_.lock()) delegate->itemPickerItemClickedAtIndex(*this, item.tag());
  // Clears every item's outline colour, then outlines the tapped item.
  for (const auto& other : items()) other->layer().setBorderColor(gfx::Color::clear());
  item.layer().setBorderWidth(olderpanels::hairline());
  item.layer().setBorderColor(readerpanel::hexColor(kOutlineColor));
}
