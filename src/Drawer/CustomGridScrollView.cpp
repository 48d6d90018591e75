/*
 * A scroll view that draws a coloured band behind its content, from bodyOriY_ down to the end of
 * the content. The band is inserted as the lowest subview once the view has a superview. It is
 * placed again whenever the colour, start, content size or layout changes. Touch begin, end and
 * cancel are passed to a touch delegate as points in the view, except for multi-tap touches, which
 * are swallowed.
 */
#include "Drawer/CustomGridScrollView.h"

#include "ui/Touch.h"

CustomGridScrollView::CustomGridScrollView(const gfx::Rect& frame) : ui::ScrollView(frame) {
  bodyBGView_ = std::make_shared<ui::View>();
  bodyBGView_->setBackgroundColor(gfx::Color::clear());
}

void CustomGridScrollView::didMoveToSuperview() {
  ui::ScrollView::didMoveToSuperview();
  // The band goes in before any cell (a view cannot take subviews before it is shared).
  if (!bandAdded_) {
    // The flag is set before inserting, so a later move to another superview does not add the band
    // twice.
    bandAdded_ = true;
    insertSubview(bodyBGView_, 0);
    placeBand();
  }
}

void CustomGridScrollView::setBodyColor(const gfx::Color& c) {
  bodyColor_ = c;
  placeBand();
}

void CustomGridScrollView::setBodyOriY(double y) {
  bodyOriY_ = y;
  placeBand();
}

void CustomGridScrollView::setContentSize(gfx::Size size) {
  ui::ScrollView::setContentSize(size);
  placeBand();
}

void CustomGridScrollView::layoutSubviews() {
  ui::ScrollView::layoutSubviews();
  placeBand();
}

void CustomGridScrollView::placeBand() {
  // The height is the content height minus the start, at least 0: content 1000 high with a start
  // of 300 gives 700. The width follows the visible bounds.
  bodyBGView_->setFrame({0, bodyOriY_, bounds().size.width, std::max(0.0, contentSize().height - bodyOriY_)});
  bodyBGView_->setBackgroundColor(bodyColor_);
}

void CustomGridScrollView::touchesBegan(const ui::TouchSet& touches, const ui::Event& event) {
  auto t = ui::anyTouch(touches);
  if (t && t->tapCount() >= 2) return;  // double taps reach neither the grid nor the platform
  if (t)
    if (auto d = touchEventDelegte()) d->customGridScrollViewTouchBeginAtPoint(t->locationInView(this));
  ui::ScrollView::touchesBegan(touches, event);
}

void CustomGridScrollView::touchesEnded(const ui::TouchSet& touches, const ui::Event& event) {
  auto t = ui::anyTouch(touches);
  // Uses the same double-tap filter as touchesBegan, so a swallowed begin is not followed by a
  // forwarded end.
  if (t && t->tapCount() >= 2) return;
  if (t)
    if (auto d = touchEventDelegte()) d->customGridScrollViewTouchCancelAtPoint(t->locationInView(this));
  ui::ScrollView::touchesEnded(touches, event);
}

void CustomGridScrollView::touchesCancelled(const ui::TouchSet& touches, const ui::Event& event) {
  auto t = ui::anyTouch(touches);
  if (t && t->tapCount() >= 2) return;
  if (t)
    if (auto d = touchEventDelegte()) d->customGridScrollViewTouchCancelAtPoint(t->locationInView(this));
  ui::ScrollView::touchesCancelled(touches, event);
}
