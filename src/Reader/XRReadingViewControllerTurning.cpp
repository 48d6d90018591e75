// Turning pages, the tap zones and the menu toggle of the reading screen.
#include <cmath>

#include "ReadCore/Config/ReadConfigManager.h"
#include "ReadCore/Layout/TextReader.h"
#include "ReadCore/Library/ReadBehaveManager.h"
#include "ReadCore/Library/XRBook.h"
#include "Reader/XRReadingAppLink.h"
#include "Reader/XRReadingViewController.h"
#include "Reader/XRReadingView.h"
#include "Utilites/ToolUtility.h"
#include "Utilites/UIImageEx.h"
#include "Utilites/Widgets/JWAnimationView.h"
#include "base/Dispatch.h"
#include "base/Notifications.h"
#include "ui/NavigationController.h"

// ---- Turning.
//
// A forward and a backward turn mirror each other: the page that comes in is the next (or
// previous) one, the current page leaves towards the left (or right) edge, the page on the far
// side of the ring leaves its superview, and the reader then prepares the new neighbour in
// the turn's direction.

void XRReadingViewController::turnNextTextPage(bool instant) {
  JWAnimationView::stopAnimation();
  if (!session_->reader() || !ring_.current() || session_->isWorking()) return;
  bool noMoreChapter = false;
  if (session_->reader()->isRealTail(&noMoreChapter) || !ring_.next()) {
    const bool lastPage = !session_->book()->isOnlineBook() || noMoreChapter;
    showToast(lastPage ? kLastPageToast : kNoCacheToast);
    return;
  }
  turnTextPage(true, instant);
}

void XRReadingViewController::turnPrevTextPage(bool instant) {
  if (!session_->reader() || !ring_.current() || session_->isWorking()) return;
  if (session_->reader()->isHead() || !ring_.prev()) {
    JWAnimationView::stopAnimation();
    if (session_->reader()->isHead()) showToast(kFirstPageToast);
    return;
  }
  turnTextPage(false, instant);
}

void XRReadingViewController::turnTextPage(bool forward, bool instant) {
  session_->userMoved();
  auto v = view();
  const double w = v->bounds().width(), h = v->bounds().height();
  // Where the current page goes: off the left edge going forward, off the right going back.
  const gfx::Rect away(forward ? -w : w, 0, w, h);
  auto me = self();
  if (instant) {
    ring_.incoming(forward)->setFrame(gfx::Rect(0, 0, w, h));
    v->insertSubviewBelow(ring_.incoming(forward), ring_.current().get());
    ui::View::animate(
        0.0003, [me] { me->ring_.current()->setAlpha(0); },
        [me, forward, away](bool) {
          me->ring_.current()->setAlpha(1);
          me->ring_.current()->setFrame(away);
          me->ring_.shift(forward);
          me->view()->insertSubviewBelow(me->ring_.far(forward), me->ring_.current().get());
          me->prepareNeighbour(forward);
        });
  } else {
    ui::View::animate(
        0.3,
        [me, forward, away, w, h] {
          me->ring_.incoming(forward)->setFrame(gfx::Rect(0, 0, w, h));
          me->ring_.current()->setFrame(away);
        },
        [me, forward](bool) {
          me->ring_.shift(forward);
          me->prepareNeighbour(forward);
        });
  }
  showBookMarkLogoView(false);
}

void XRReadingViewController::updateNextNextTextView() { prepareNeighbour(true); }

void XRReadingViewController::updatePrevPrevTextView() { prepareNeighbour(false); }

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

void XRReadingViewController::endNeighbourPage(bool forward) {
  turn_->endNeighbour(forward);
  if (ring_.current()) setCurPageMark(ring_.current()->percent());
  ring_.set(PageRing::incomingSlot(forward), nullptr);
}

void XRReadingViewController::setCurPageMark(double to) { marks_->flagShownPage(to); }

void XRReadingViewController::stopBSAnimation() { JWAnimationView::stopAnimation(); }

void XRReadingViewController::enableInteraction() {
  interactionLock_ = false;
  readerapp::setBAnimation(false);
}

bool XRReadingViewController::isMoveDownWithFromPoint(gfx::Point from, gfx::Point to) {
  if (!(to.y > from.y)) return false;
  const double dx = std::abs(static_cast<double>(static_cast<int64_t>(to.x - from.x)));
  const double dy = to.y - from.y;
  return dx * 1.8 < dy;
}

double XRReadingViewController::distenceFromPoint(gfx::Point from, gfx::Point to) {
  const double dx = to.x - from.x, dy = to.y - from.y;
  return static_cast<double>(std::sqrt(static_cast<float>(dx * dx + dy * dy)));
}

// ---- Taps.

XRTapZone XRReadingViewController::getTapLocation(gfx::Point p) const {
  auto v = const_cast<XRReadingViewController*>(this)->view();
  const double w = v->bounds().width(), h = v->bounds().height();
  if (markView_ && markView_->bookMarkViewMode() == JWBookMarkViewShrunk && p.y + kToolBarHeight >= h) {
    return XRTapZoneToolBar;
  }
  if (p.x < w / 4) return XRTapZonePrev;
  if (p.x < 3 * w / 4 && p.y < h / 5) return XRTapZonePrev;
  if (p.x > 3 * w / 4) return XRTapZoneNext;
  if (p.y > 4 * h / 5 && p.x > w / 4) return XRTapZoneNext;
  return XRTapZoneMenu;
}

void XRReadingViewController::tap(ui::TapGestureRecognizer& recognizer) {
  tapAt(recognizer.locationInView(view().get()));
}

void XRReadingViewController::tapAt(gfx::Point p) {
  const int64_t panel = markView_ ? markView_->bookMarkViewMode() : JWBookMarkViewHidden;
  if (haveMove_ || panel == JWBookMarkViewFull) return;
  if (ring_.current() && ring_.current()->bShowTailAd() && !isManueMode_ &&
      ToolUtility::pointInRect(p, ring_.current()->getTailAdViewRect())) {
    ring_.current()->tailAdClick();
    return;
  }
  const XRTapZone zone = getTapLocation(p);
  const bool slide = turn_->turnsByTapAndDrag();
  switch (zone) {
    case XRTapZonePrev:
      if (!slide) {
        if (isManueMode_) menuTap();
        return;
      }
      if (isManueMode_ && rightArrowButton_ && ToolUtility::pointInRect(p, rightArrowButton_->frame())) return;
      if (panel == JWBookMarkViewShrunk) {
        if (p.x <= 30) return;
        turnPrevTextPage(true);
        menuTap();
      } else {
        turnPrevTextPage(true);
      }
      return;
    case XRTapZoneNext:
      if (!slide) {
        if (isManueMode_) menuTap();
        return;
      }
      if (isManueMode_ && markBtn_) {
        const gfx::Rect f = markBtn_->frame();
        if (p.x > f.origin.x && p.y > f.origin.y && p.y < f.origin.y + f.size.height) return;
      }
      turnNextTextPage(true);
      if (panel == JWBookMarkViewShrunk) menuTap();
      return;
    case XRTapZoneMenu:
      menuTap();
      return;
    case XRTapZoneToolBar:
      return;
  }
}

void XRReadingViewController::swipe(ui::SwipeGestureRecognizer& recognizer) {
  const unsigned direction = recognizer.direction();
  if (direction == 2)
    turnNextTextPage(false);
  else if (direction == 1)
    turnPrevTextPage(false);
}

void XRReadingViewController::removeOpenTitleSwipe() {
  if (!openTitleSwipe_) return;
  view()->removeGestureRecognizer(openTitleSwipe_.get());
  openTitleSwipe_.reset();
}

void XRReadingViewController::openTitleView() {
  if (markView_) markView_->doAnimationToFull(true);
  auto me = self();
  ui::View::animate(0.3, [me] {
    if (me->rightArrowButton_) me->rightArrowButton_->setFrame(gfx::Rect());
    readerapp::setBAnimation(false);
  });
}

void XRReadingViewController::updateArrwoView() {
  if (!rightArrowButton_) return;
  rightArrowButton_->setBackgroundImage(UIImageEx::imageNamed(ImgManager::getImageNameWithName("arrow_right_n")),
                                        ui::ControlStateNormal);
  rightArrowButton_->setBackgroundImage(UIImageEx::imageNamed("arrow_right_p"), ui::ControlStateHighlighted);
}
