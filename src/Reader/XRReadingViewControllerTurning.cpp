// The reading screen's turning: its taps, touches and turns go to the turn of the mode; the
// screen moves the reader on and builds the neighbour a turn asks for.
#include "ReadCore/Config/ReadConfigManager.h"
#include "ReadCore/Layout/TextReader.h"
#include "ReadCore/Library/ReadBehaveManager.h"
#include "ReadCore/Library/XRBook.h"
#include "Reader/XRReadingAppLink.h"
#include "Reader/XRReadingViewController.h"
#include "Reader/XRReadingView.h"
#include "Utilites/UIImageEx.h"
#include "Utilites/Widgets/JWAnimationView.h"
#include "base/Dispatch.h"
#include "base/Notifications.h"
#include "ui/NavigationController.h"

// ---- Turning: the turn's, by tap, swipe and the slide's drags.

void XRReadingViewController::turnNextTextPage(bool instant) { turn_->turnNext(instant); }

// Delegates to the turn, as the next-page path does.
void XRReadingViewController::turnPrevTextPage(bool instant) { turn_->turnPrev(instant); }

void XRReadingViewController::updateNextNextTextView() { prepareNeighbour(true); }

void XRReadingViewController::updatePrevPrevTextView() { prepareNeighbour(false); }

// Does nothing until the session has a reader. The spinner starts only when the session says the
// neighbour needs the worker, and the callback stops it only when the result came back through the
// worker. A successful move builds the neighbour page; a refused one ends the turn and empties the
// incoming slot.
void XRReadingViewController::prepareNeighbour(bool forward) {
  if (!session_->reader()) return;
  const bool fetches = session_->neighbourNeedsWorker(forward);
  if (fetches) startAnimation();
  auto me = self();
  session_->moveToNeighbour(forward, [me, forward](bool moved, bool afterWorker) {
    if (afterWorker) me->stopAnimation();
    if (moved)
      me->buildNeighbourPage(forward, afterWorker);
    else
      me->endNeighbourPage(forward);
  });
}

// The new page sits one screen width off the visible area: with a 375-wide view, a next page gets
// x = 375 and a previous page gets x = -375. The turn places it before the ring stores it in the
// incoming slot for that direction. The mark is set after the ring is updated. Forward, it takes
// the new page's percent. Backward, it takes the ring's next page, else the current page, else 0.
void XRReadingViewController::buildNeighbourPage(bool forward, bool afterWorker) {
  auto v = view();
  const double w = v->bounds().width(), h = v->bounds().height();
  auto page = forward ? makePage(PageType::Next, gfx::Rect(w, 0, w, h), curTimeString())
                      : makePage(PageType::Prev, gfx::Rect(-w, 0, w, h), curTimeString());
  turn_->placeNeighbour(page, forward, afterWorker);
  ring_.set(PageRing::incomingSlot(forward), page);
  if (forward)
    setCurPageMark(page->percent());
  else
    setCurPageMark(ring_.next() ? ring_.next()->percent() : (ring_.current() ? ring_.current()->percent() : 0));
}

// The turn ends first. Then the mark falls back to the current page, if there is one, and the
// incoming slot is cleared.
void XRReadingViewController::endNeighbourPage(bool forward) {
  turn_->endNeighbour(forward);
  if (ring_.current()) setCurPageMark(ring_.current()->percent());
  ring_.set(PageRing::incomingSlot(forward), nullptr);
}

// Every page-mark update goes through the marks view's flagShownPage.
void XRReadingViewController::setCurPageMark(double to) { marks_->flagShownPage(to); }

void XRReadingViewController::stopBSAnimation() { JWAnimationView::stopAnimation(); }

void XRReadingViewController::enableInteraction() { turn_->enableInteraction(); }

// Static helper on PageTurn; the controller itself keeps no state for it.
bool XRReadingViewController::isMoveDownWithFromPoint(gfx::Point from, gfx::Point to) {
  return PageTurn::isMoveDown(from, to);
}

double XRReadingViewController::distenceFromPoint(gfx::Point from, gfx::Point to) {
  return PageTurn::distance(from, to);
}

// ---- Slide mode.

void XRReadingViewController::touchesBegan(const ui::TouchSet& touches, const ui::Event& event) {
  // In each touch handler the base class sees the event before the turn does.
  ui::ViewController::touchesBegan(touches, event);
  turn_->touchesBegan(touches);
}

void XRReadingViewController::touchesMoved(const ui::TouchSet& touches, const ui::Event& event) {
  ui::ViewController::touchesMoved(touches, event);
  // Refused at either end of the book: the cancel goes up the responder chain, and the turn keeps
  // what its refusal left (the touch's end clears it).
  if (turn_->touchesMoved(touches)) ui::ViewController::touchesCancelled(touches, event);
}

// The turn gets the end of the touch, which also clears whatever a refused move left behind.
void XRReadingViewController::touchesEnded(const ui::TouchSet& touches, const ui::Event& event) {
  ui::ViewController::touchesEnded(touches, event);
  turn_->touchesEnded(touches);
}

// A cancel from the system or from the refusal in touchesMoved reaches the turn here.
void XRReadingViewController::touchesCancelled(const ui::TouchSet& touches, const ui::Event& event) {
  ui::ViewController::touchesCancelled(touches, event);
  turn_->touchCancelled();
}

// ---- Taps.

XRTapZone XRReadingViewController::getTapLocation(gfx::Point p) const { return turn_->tapZone(p); }

// The location is taken in the controller's own view, the same space tapZone uses.
void XRReadingViewController::tap(ui::TapGestureRecognizer& recognizer) {
  tapAt(recognizer.locationInView(view().get()));
}

void XRReadingViewController::tapAt(gfx::Point p) { turn_->tap(p); }

void XRReadingViewController::swipe(ui::SwipeGestureRecognizer& recognizer) { turn_->swipe(recognizer.direction()); }

// Calling it again is a no-op, because the recognizer is reset after it is removed.
void XRReadingViewController::removeOpenTitleSwipe() {
  if (!openTitleSwipe_) return;
  view()->removeGestureRecognizer(openTitleSwipe_.get());
  openTitleSwipe_.reset();
}

// The mark view grows to full first. Then a 0.3 animation collapses the arrow button to an empty
// frame and clears the app's animation flag inside that block.
void XRReadingViewController::openTitleView() {
  if (markView_) markView_->doAnimationToFull(true);
  auto me = self();
  ui::View::animate(0.3, [me] {
    if (me->rightArrowButton_) me->rightArrowButton_->setFrame(gfx::Rect());
    readerapp::setBAnimation(false);
  });
}

// The normal-state image name goes through ImgManager. The highlighted image uses a fixed name.
void XRReadingViewController::updateArrwoView() {
  if (!rightArrowButton_) return;
  rightArrowButton_->setBackgroundImage(UIImageEx::imageNamed(ImgManager::getImageNameWithName("arrow_right_n")),
                                        ui::ControlStateNormal);
  rightArrowButton_->setBackgroundImage(UIImageEx::imageNamed("arrow_right_p"), ui::ControlStateHighlighted);
}
