/*
 * Provides the bookmark panel's handle strip and a table that takes leftward drags away from
 * scrolling. The table decides on the first move of a touch sequence whether the stroke is
 * leftward. If it is, the table cancels its own handling, stops scrolling and passes moves and the
 * end to its touch delegate; otherwise it acts as a plain table. moveType_ returns to undecided in
 * touchesEnded, and panShouldBegin reads the same state so the scroll pan does not start on a
 * leftward stroke.
 */
#include "OlderPanels/Bookmarks/BookMarkViews.h"

#include <cmath>
#include <cstdlib>

#include "Reader/ReaderPanelLook.h"
#include "Utilites/UIDeviceResolutions.h"
#include "Utilites/UIImageEx.h"
#include "ui/PanGestureRecognizer.h"
#include "ui/SwipeGestureRecognizer.h"
#include "ui/Touch.h"

// ---- Handle strip.

BookMarkNavbarView::BookMarkNavbarView(const gfx::Rect& frame) : ui::View(frame) {}

std::shared_ptr<BookMarkNavbarView> BookMarkNavbarView::create(const gfx::Rect& frame) {
  auto view = std::make_shared<BookMarkNavbarView>(frame);
  // The background is kWidth wide and 20 points shorter than the main screen.
  view->bgView_ = std::make_shared<ui::ImageView>(gfx::Rect(0, 0, kWidth, mainScreenHeight() - 20));
  view->arrowView_ = std::make_shared<ui::ImageView>();
  view->arrowView_->setImage(UIImageEx::imageNamed(kArrowRight));
  view->addSubview(view->bgView_);
  view->addSubview(view->arrowView_);
  return view;
}

void BookMarkNavbarView::layoutSubviews() {
  bgView_->setFrame(gfx::Rect(0, 0, kWidth, mainScreenHeight() - 20));
  // The image is reset on each layout, so it follows readerpanel::nightImage's current choice.
  bgView_->setImage(readerpanel::nightImage(kHandleImage));
  // The arrow's top edge, not its centre, sits at half the strip's height.
  arrowView_->setFrame(gfx::Rect(5, bounds().height() / 2, 13, 15));
}

void BookMarkNavbarView::rotateArrow(bool left) {
  arrowLeft_ = left;
  ui::AnimationOptions options;
  options.curve = ui::AnimationCurve::EaseIn;
  auto arrow = arrowView_;
  ui::View::animate(kArrowTurnSeconds, 0, options,
                    [arrow, left] { arrow->setImage(UIImageEx::imageNamed(left ? kArrowLeft : kArrowRight)); });
}

// ---- Table that captures leftward drags.

BookMarkTableView::BookMarkTableView(const gfx::Rect& frame) : ui::TableView(frame, ui::TableViewStyle::Plain) {}

std::shared_ptr<BookMarkTableView> BookMarkTableView::create(const gfx::Rect& frame) {
  auto table = std::make_shared<BookMarkTableView>(frame);
  table->setBackgroundColor(gfx::Color::clear());
  return table;
}

bool BookMarkTableView::isMoveLeft(gfx::Point from, gfx::Point to) {
  const double dx = to.x - from.x;
  if (dx >= 0) return false;
  // Both deltas are truncated to whole points. From (100, 50) to (80.7, 42.2) gives 19 and 7, and
  // 19 / 7 = 2, which counts as leftward. To (95, 40) gives 5 and 10, and 5 / 10 = 0, which does
  // not. A vertical change under one point returns false, even on a flat stroke.
  const long ax = std::labs(static_cast<long>(std::trunc(dx)));
  const long ay = std::labs(static_cast<long>(std::trunc(to.y - from.y)));
  if (ay == 0) return false;
  return ax / ay >= 1;
}

bool BookMarkTableView::panShouldBegin(ui::PanGestureRecognizer& pan) {
  if (moveType_ == kCaptured || (moveType_ == kUndecided && isMoveLeft(touchDownPoint_, pan.locationInView(this))))
    return false;
  return ui::TableView::panShouldBegin(pan);
}

void BookMarkTableView::didMoveToSuperview() {
  ui::TableView::didMoveToSuperview();
  // A leftward stroke belongs to the touch delegate here, not to the rows' swipe-to-delete.
  for (const auto& recognizer : gestureRecognizers()) {
    if (std::dynamic_pointer_cast<ui::SwipeGestureRecognizer>(recognizer)) recognizer->setEnabled(false);
  }
}

void BookMarkTableView::touchesBegan(const ui::TouchSet& touches, const ui::Event& event) {
  ui::TableView::touchesBegan(touches, event);
  if (auto touch = ui::anyTouch(touches)) touchDownPoint_ = touch->locationInView(this);
  if (auto d = touchDelegate_.lock()) d->tableViewTouchesBegan(*this, touches, event);
}

void BookMarkTableView::touchesMoved(const ui::TouchSet& touches, const ui::Event& event) {
  if (moveType_ == kUndecided) {
    auto touch = ui::anyTouch(touches);
    if (touch && isMoveLeft(touchDownPoint_, touch->locationInView(this))) {
      moveType_ = kCaptured;
      setScrollEnabled(false);
      // Cancelling ends the table's own handling of this stroke, so it neither scrolls nor
      // selects.
      ui::TableView::touchesCancelled(touches, event);
    } else {
      moveType_ = kScroll;
      ui::TableView::touchesMoved(touches, event);
    }
  }
  if (moveType_ == kCaptured) {
    if (auto d = touchDelegate_.lock()) d->tableViewTouchesMoved(*this, touches, event);
  }
}

void BookMarkTableView::touchesEnded(const ui::TouchSet& touches, const ui::Event& event) {
  if (moveType_ == kCaptured) {
    auto d = touchDelegate_.lock();
    if (d && d->respondsToTouchesEnd()) {
      d->tableViewTouchesEnd(*this, touches, event);
      setScrollEnabled(true);
      // Scrolling comes back on only when a delegate that handles the end is present.
      ui::TableView::touchesCancelled(touches, event);
    }
  } else {
    ui::TableView::touchesEnded(touches, event);
  }
  // The state is reset on each end, so the next touch is judged afresh.
  moveType_ = kUndecided;
}
