// The slide mode of the reading screen: the pages lie side by side in the screen's view, and
// the screen's raw touches drag them (a horizontal drag pushes the page shown out and pulls its
// neighbour in beside it; on release the turn completes or the pages slide back) or pull the
// page down to set its bookmark. Taps in the page zones turn at once.
#include <cmath>

#include "Reader/JWBookMarkView.h"
#include "Reader/PageRing.h"
#include "Reader/PageTurn.h"
#include "Reader/XRReadingAppLink.h"
#include "Reader/XRReadingView.h"
#include "Utilites/ToolUtility.h"
#include "base/RunLoop.h"

bool SlideTurn::touchesApply() const { return host_.sidePanelMode() != JWBookMarkViewFull; }

void SlideTurn::tapPageZone(bool forward, gfx::Point p, int64_t panel) {
  const bool menu = host_.menuOpen();
  if (!forward) {
    // The side panel's arrow and, beside the shrunk panel, its edge take their own taps.
    if (menu && ToolUtility::pointInRect(p, host_.menuButtonFrame(false))) return;
    if (panel == JWBookMarkViewShrunk) {
      if (p.x <= 30) return;
      turnPrev(true);
      host_.toggleMenu();
    } else {
      turnPrev(true);
    }
    return;
  }
  if (menu) {
    // The bookmark button's right edge is not tested.
    const gfx::Rect f = host_.menuButtonFrame(true);
    if (p.x > f.origin.x && p.y > f.origin.y && p.y < f.origin.y + f.size.height) return;
  }
  turnNext(true);
  if (panel == JWBookMarkViewShrunk) host_.toggleMenu();
}

void SlideTurn::touchBegan(std::optional<gfx::Point> p) {
  if (!touchesApply() || !p) return;
  readerapp::setBAnimation(true);
  touchDownPoint_ = *p;
  if (interactionLock_) return;
  interactionLock_ = true;
  touchMoveDirection_ = 0;
}

bool SlideTurn::touchMoved(std::optional<gfx::Point> at) {
  if (!touchesApply() || !at) return false;
  const gfx::Point d0 = touchDownPoint_;
  if (d0.x == 0 && d0.y == 0) return false;
  const gfx::Point p = *at;
  const double dx = p.x - d0.x;
  haveMove_ = true;
  if (touchMoveDirection_ == 0) {
    if (isMoveDown(d0, p))
      touchMoveDirection_ = 3;
    else if (dx < -2)
      touchMoveDirection_ = 1;
    else if (dx > 2)
      touchMoveDirection_ = 2;
    else {
      haveMove_ = false;
      return false;
    }
  }
  const auto& ring = host_.ring();
  if (touchMoveDirection_ == 3) {
    pull_.moved(ring.current(), host_.view()->bounds().width(), p.y - d0.y);
    return false;
  }
  if (!host_.readerOpen() || !ring.current() || host_.menuOpen()) return false;
  const bool forward = touchMoveDirection_ == 1;
  if (forward ? !(dx < -2) : !(dx > 2)) return false;
  if (forward) {
    if (host_.atBookEnd() || !ring.next()) {
      host_.toast(host_.nextChapterWaits() ? kNoCachedChapterLeftToast : kLastPageToast);
      interactionLock_ = false;
      haveMove_ = false;
      return true;
    }
  } else if (host_.atBookStart() || !ring.prev()) {
    // The lock and the move stay until the touch ends.
    host_.toast(kFirstPageToast);
    return true;
  }
  if (!turnPageAnimationView_) turnPageAnimationView_ = ring.incoming(forward);
  const double w = ring.current()->frame().width();
  gfx::Rect cur = ring.current()->frame();
  cur.origin.x = dx;
  ring.current()->setFrame(cur);
  gfx::Rect dragged = turnPageAnimationView_->frame();
  dragged.origin.x = forward ? dx + w : dx - w;
  dragged.origin.y = cur.origin.y;
  dragged.size = cur.size;
  turnPageAnimationView_->setFrame(dragged);
  return false;
}

void SlideTurn::touchEnded(std::optional<gfx::Point> at) {
  if (!touchesApply()) return PageTurn::touchEnded(at);
  if (!haveMove_) return unlockLater();
  const gfx::Point d0 = touchDownPoint_;
  if (d0.x == 0 && d0.y == 0) {
    haveMove_ = false;
    if (host_.menuOpen()) host_.toggleMenu();
    return unlockLater();
  }
  const gfx::Point p = at.value_or(d0);
  if (touchMoveDirection_ == 3)
    pull_.ended(host_.ring().current(), host_.view()->bounds().size, p.y - d0.y);
  else if (touchMoveDirection_ == 1 || touchMoveDirection_ == 2)
    dragEnded(p.x - d0.x);
  finishTouch();
  unlockLater();
}

void SlideTurn::touchCancelled() {
  if (!touchesApply()) return PageTurn::touchCancelled();
  const gfx::Point d0 = touchDownPoint_;
  if (haveMove_ && !(d0.x == 0 && d0.y == 0)) {
    if (touchMoveDirection_ == 3)
      pull_.ended(host_.ring().current(), host_.view()->bounds().size, 0);
    else if (touchMoveDirection_ == 1 || touchMoveDirection_ == 2)
      dragEnded(0);
  }
  touchDownPoint_ = gfx::Point{0, 0};
  touchMoveDirection_ = 0;
  haveMove_ = false;
  enableInteraction();
}

void SlideTurn::unlockLater() {
  base::RunLoop::main().performAfter(this, 0.05, [this, alive = lifetime()] {
    if (!alive.expired()) enableInteraction();
  });
}

void SlideTurn::enableInteraction() {
  interactionLock_ = false;
  PageTurn::enableInteraction();
}

void SlideTurn::releaseTouch(bool unlock) {
  if (unlock) interactionLock_ = false;
  haveMove_ = false;
}

void SlideTurn::dragEnded(double dx) {
  auto& ring = host_.ring();
  if (!turnPageAnimationView_ || host_.menuOpen() || !ring.current()) return;
  const bool forward = touchMoveDirection_ == 1;
  auto v = host_.view();
  const double w = v->bounds().width(), h = v->bounds().height();
  // Dragged back past its start: the pages return; far enough (a sixth of the width): the turn
  // completes; otherwise they slide back.
  const bool back = forward ? dx >= -2 : dx <= 2;
  const bool completes = !back && std::abs(std::trunc(dx)) >= w / 6;
  const double seconds = (back && !forward) ? 0.3 : 0.2;
  auto dragged = turnPageAnimationView_;
  auto cur = ring.current();
  const double side = forward ? w : -w;
  ui::View::animate(
      seconds,
      [=] {
        if (completes) {
          cur->setFrame(gfx::Rect(-side, 0, w, h));
          dragged->setFrame(gfx::Rect(0, 0, w, h));
        } else {
          cur->setFrame(gfx::Rect(0, 0, w, h));
          dragged->setFrame(gfx::Rect(side, 0, w, h));
        }
      },
      [this, alive = lifetime(), completes, forward](bool) {
        if (alive.expired()) return;
        turnPageAnimationView_ = nullptr;
        if (!completes) return;
        host_.userMoved();
        host_.ring().shift(forward);
        host_.prepareNeighbour(forward);
      });
}

void SlideTurn::finishTouch() {
  touchDownPoint_ = gfx::Point{0, 0};
  touchMoveDirection_ = 0;
  haveMove_ = false;
  if (host_.menuOpen()) host_.toggleMenu();
}
