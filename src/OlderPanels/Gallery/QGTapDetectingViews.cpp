/*
 * Both tap views turn the end of a touch into a single, double or triple tap by the touch's tap
 * count, through one shared template that calls the view's own handle methods. Each touchesEnded
 * override dispatches first and only then hands the touch to its base class. The delegate is held
 * weakly, so every handler locks it and does nothing once it is gone.
 */
#include "OlderPanels/Gallery/QGTapDetectingViews.h"

namespace {

// A lifted finger's tap count picks the handler: one, two or three taps.
template <class TapView>
void dispatchTap(TapView& view, const ui::TouchSet& touches) {
  auto touch = ui::anyTouch(touches);
  // With no touch in the set nothing is dispatched, but the caller still passes the end on to the
  // base class.
  if (!touch) return;
  switch (touch->tapCount()) {
    case 1:
      view.handleSingleTap(*touch);
      break;
    case 2:
      view.handleDoubleTap(*touch);
      break;
    case 3:
      view.handleTripleTap(*touch);
      break;
    // Four or more taps fall here and are dropped.
    default:
      break;
  }
}

}  // namespace

// Touch handling is switched on so that touchesEnded is reached at all.
QGTapDetectingView::QGTapDetectingView(const gfx::Rect& frame) : ui::View(frame) { setUserInteractionEnabled(true); }

void QGTapDetectingView::touchesEnded(const ui::TouchSet& touches, const ui::Event& event) {
  dispatchTap(*this, touches);
  ui::View::touchesEnded(touches, event);
}

void QGTapDetectingView::handleSingleTap(const ui::Touch& touch) {
  // When the delegate no longer exists, the tap is a no-op.
  if (auto d = tapDelegate_.lock()) d->viewSingleTapDetected(*this, touch);
}
void QGTapDetectingView::handleDoubleTap(const ui::Touch& touch) {
  if (auto d = tapDelegate_.lock()) d->viewDoubleTapDetected(*this, touch);
}
void QGTapDetectingView::handleTripleTap(const ui::Touch& touch) {
  if (auto d = tapDelegate_.lock()) d->viewTripleTapDetected(*this, touch);
}

// Touch handling is switched on here as well; the image view's taps depend on receiving touches.
QGTapDetectingImageView::QGTapDetectingImageView(const gfx::Rect& frame) : ui::ImageView(frame) {
  setUserInteractionEnabled(true);
}

void QGTapDetectingImageView::touchesEnded(const ui::TouchSet& touches, const ui::Event& event) {
  dispatchTap(*this, touches);
  ui::ImageView::touchesEnded(touches, event);
}

void QGTapDetectingImageView::handleSingleTap(const ui::Touch& touch) {
  if (auto d = tapDelegate_.lock()) d->imageViewSingleTapDetected(*this, touch);
}
void QGTapDetectingImageView::handleDoubleTap(const ui::Touch& touch) {
  if (auto d = tapDelegate_.lock()) d->imageViewDoubleTapDetected(*this, touch);
}
void QGTapDetectingImageView::handleTripleTap(const ui::Touch& touch) {
  if (auto d = tapDelegate_.lock()) d->imageViewTripleTapDetected(*this, touch);
}
