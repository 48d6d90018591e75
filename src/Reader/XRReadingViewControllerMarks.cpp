// The reading screen's slide mode touch handling: pages that follow the finger, and the pull
// down the page that adds or removes the page's bookmark (PageBookmarks keeps the bookmarks).
#include <cmath>

#include "OlderPanels/Bookmarks/JWBookMarkManageViewController.h"
#include "ReadCore/Config/ReadConfigManager.h"
#include "ReadCore/Layout/TextReader.h"
#include "ReadCore/Library/JWBookMark.h"
#include "ReadCore/Library/ReadBehaveManager.h"
#include "ReadCore/Library/XRBook.h"
#include "Reader/BookMarkLogoView.h"
#include "Reader/DrawAddMarkView.h"
#include "Reader/XRReadingAppLink.h"
#include "Reader/XRReadingViewController.h"
#include "Reader/XRReadingView.h"
#include "Utilites/UIImageEx.h"
#include "base/RunLoop.h"
#include "ui/Touch.h"

// ---- Slide mode.

bool XRReadingViewController::slideTouchesApply() const {
  // Slide touches are handled only when the bookmark side panel is not in its full mode and the
  // turn mode turns pages by tap and drag; otherwise every touch handler below stops after calling
  // the base class.
  const bool full = markView_ && markView_->bookMarkViewMode() == JWBookMarkViewFull;
  return !full && turn_->turnsByTapAndDrag();
}

// The down point is recorded on every begin. The direction is reset only when the lock is free, so
// a touch that begins while the lock is still held keeps the direction already chosen until
// touchesEnded schedules the unlock.
void XRReadingViewController::touchesBegan(const ui::TouchSet& touches, const ui::Event& event) {
  ui::ViewController::touchesBegan(touches, event);
  if (!slideTouchesApply() || touches.empty()) return;
  readerapp::setBAnimation(true);
  // A down point of (0, 0) stands for "no touch recorded": touchesMoved and touchesEnded skip on
  // it, and finishTouch puts it back.
  touchDownPoint_ = touches.front()->locationInView(view().get());
  if (interactionLock_) return;
  interactionLock_ = true;
  touchMoveDirection_ = 0;
}

void XRReadingViewController::touchesMoved(const ui::TouchSet& touches, const ui::Event& event) {
  ui::ViewController::touchesMoved(touches, event);
  if (!slideTouchesApply() || touches.empty()) return;
  const gfx::Point d0 = touchDownPoint_;
  if (d0.x == 0 && d0.y == 0) return;
  const gfx::Point p = touches.front()->locationInView(view().get());
  const double dx = p.x - d0.x;
  haveMove_ = true;
  // The direction is chosen once per touch, from the first move that decides it: 3 for a pull
  // down, 1 (forward) when the finger is more than 2 points left of the down point, 2 (back) when
  // more than 2 points right. For example, dx = -5 gives 1, and dx = 1 chooses nothing and leaves
  // haveMove_ false.
  if (touchMoveDirection_ == 0) {
    if (isMoveDownWithFromPoint(d0, p))
      touchMoveDirection_ = 3;
    else if (dx < -2)
      touchMoveDirection_ = 1;
    else if (dx > 2)
      touchMoveDirection_ = 2;
    else {
      haveMove_ = false;
      return;
    }
  }
  if (touchMoveDirection_ == 3) {
    pullMoved(p.y - d0.y);
    return;
  }
  if (!session_->reader() || !ring_.current() || isManueMode_) return;
  const bool forward = touchMoveDirection_ == 1;
  // Once a direction is fixed, a finger that crosses back over the start (say forward with dx = 1)
  // leaves both frames where they were.
  if (forward ? !(dx < -2) : !(dx > 2)) return;
  if (forward) {
    bool noMoreChapter = false;
    // At the book's end an online book whose later chapters are not yet cached gets a waiting
    // toast instead of the last-page toast; the touch is then cancelled and its state cleared.
    if (session_->reader()->isRealTail(&noMoreChapter) || !ring_.next()) {
      const bool waiting = session_->book()->isOnlineBook() && !noMoreChapter;
      showToast(waiting ? kNoCachedChapterLeftToast : kLastPageToast);
      interactionLock_ = false;
      haveMove_ = false;
      touchesCancelled(touches, event);
      return;
    }
  } else if (session_->reader()->isHead() || !ring_.prev()) {
    showToast(kFirstPageToast);
    touchesCancelled(touches, event);
    return;
  }
  // The incoming page is taken once per drag and kept until dragEnded's completion clears it.
  if (!turnPageAnimationView_) turnPageAnimationView_ = ring_.incoming(forward);
  const double w = ring_.current()->frame().width();
  gfx::Rect cur = ring_.current()->frame();
  // The current page follows the finger and the incoming page sits one width beside it. With w =
  // 375 and dx = -100, the current page is at x = -100 and the next page at 275.
  cur.origin.x = dx;
  ring_.current()->setFrame(cur);
  gfx::Rect dragged = turnPageAnimationView_->frame();
  dragged.origin.x = forward ? dx + w : dx - w;
  dragged.origin.y = cur.origin.y;
  dragged.size = cur.size;
  turnPageAnimationView_->setFrame(dragged);
}

void XRReadingViewController::pullMoved(double dy) {
  // Only pulls with 0 < dy < kPullLimit move anything; the page follows at half the finger's
  // distance.
  if (dy >= kPullLimit || dy <= 0 || !ring_.current()) return;
  const double w = view()->bounds().width();
  gfx::Rect cur = ring_.current()->frame();
  cur.origin.y = dy / 2;
  ring_.current()->setFrame(cur);
  const double n = std::abs(std::trunc(dy));
  const bool marked = ring_.current()->isHaveMark();
  auto strip = addMarkView_;
  auto me = self();
  // Below the threshold the 44-point strip hangs just above the page and the ribbon shows the
  // present mark state. Past it, the strip is pinned to the top, the ribbon shows the toggled
  // state and the strip is armed to add or delete.
  if (n < kPullThreshold) {
    strip->setFrame(gfx::Rect(0, dy / 2 - 44, w, 44));
    ui::View::animate(0.3, 0, ui::AnimationOptions{ui::AnimationCurve::EaseOut}, [me, strip, marked] {
      me->showBookMarkLogoView(marked);
      strip->setActionMode(!marked);
      if (marked)
        strip->setDeleteMark(false);
      else
        strip->setAddMark(false);
    });
  } else {
    strip->setFrame(gfx::Rect(0, 0, w, 44));
    ui::View::animate(0.3, 0, ui::AnimationOptions{ui::AnimationCurve::EaseIn}, [me, strip, marked] {
      me->showBookMarkLogoView(!marked);
      strip->setActionMode(!marked);
      if (marked)
        strip->setDeleteMark(true);
      else
        strip->setAddMark(true);
    });
  }
}

void XRReadingViewController::touchesEnded(const ui::TouchSet& touches, const ui::Event& event) {
  ui::ViewController::touchesEnded(touches, event);
  if (!slideTouchesApply()) {
    readerapp::setBAnimation(false);
    return;
  }
  auto me = self();
  // The delayed call holds only a weak pointer, so if the screen is gone after 0.05 s nothing
  // runs.
  auto unlockLater = [me] {
    std::weak_ptr<XRReadingViewController> weak = me;
    base::RunLoop::main().performAfter(me.get(), 0.05, [weak] {
      if (auto c = weak.lock()) c->enableInteraction();
    });
  };
  if (!haveMove_) {
    unlockLater();
    return;
  }
  const gfx::Point d0 = touchDownPoint_;
  // A move with no recorded down point ends the touch without a pull or drag; in menu mode it
  // toggles the menu.
  if (d0.x == 0 && d0.y == 0) {
    haveMove_ = false;
    if (isManueMode_) menuTap();
    unlockLater();
    return;
  }
  // With no touch in the set, the end point falls back to the down point, which makes the distance
  // zero.
  const gfx::Point p = touches.empty() ? d0 : touches.front()->locationInView(view().get());
  if (touchMoveDirection_ == 3)
    pullEnded(p.y - d0.y);
  else if (touchMoveDirection_ == 1 || touchMoveDirection_ == 2)
    dragEnded(p.x - d0.x);
  finishTouch();
  unlockLater();
}

void XRReadingViewController::dragEnded(double dx) {
  if (!turnPageAnimationView_ || isManueMode_ || !ring_.current()) return;
  const bool forward = touchMoveDirection_ == 1;
  auto v = view();
  const double w = v->bounds().width(), h = v->bounds().height();
  // Dragged back past its start: the pages return; far enough (a sixth of the width): the turn
  // completes; otherwise they slide back.
  const bool back = forward ? dx >= -2 : dx <= 2;
  // For example, with w = 375 the limit is 62.5: a forward drag ending at dx = -70 completes the
  // turn, while dx = -40 slides back.
  const bool completes = !back && std::abs(std::trunc(dx)) >= w / 6;
  // Only a backward drag that came back past its start takes 0.3 s; every other case takes 0.2 s.
  const double seconds = (back && !forward) ? 0.3 : 0.2;
  auto me = self();
  auto dragged = turnPageAnimationView_;
  auto cur = ring_.current();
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
      [me, completes, forward](bool) {
        me->turnPageAnimationView_ = nullptr;
        if (!completes) return;
        me->session_->userMoved();
        me->ring_.shift(forward);
        me->prepareNeighbour(forward);
      });
}

void XRReadingViewController::pullEnded(double dy) {
  if (!ring_.current()) return;
  auto v = view();
  const double w = v->bounds().width(), h = v->bounds().height();
  // Unlike pullMoved, there is no upper limit here: any dy at or past the threshold flips the
  // mark. markedAfter is the present state XOR flips, so a marked page that flips ends with the
  // ribbon hidden (alpha 0).
  const bool flips = dy >= kPullThreshold;
  const bool markedAfter = ring_.current()->isHaveMark() != flips;
  auto me = self();
  auto cur = ring_.current();
  auto strip = addMarkView_;
  auto ribbon = markLogoView_;
  ui::View::animate(
      0.3,
      [=] {
        cur->setFrame(gfx::Rect(0, 0, w, h));
        strip->setFrame(gfx::Rect(0, -44, w, 44));
        ribbon->setAlpha(markedAfter ? 1 : 0);
      },
      [me, cur, flips](bool) {
        // The mark is toggled and saved only after the page has settled back.
        if (!flips) return;
        cur->setIsHaveMark(!cur->isHaveMark());
        if (cur->isHaveMark())
          me->addBookMark();
        else
          me->removeBookMarkAtIndex(cur->markIndex());
      });
}

// The three fields are reset together so the next touch starts from the "no touch" state.
void XRReadingViewController::finishTouch() {
  touchDownPoint_ = gfx::Point{0, 0};
  touchMoveDirection_ = 0;
  haveMove_ = false;
  if (isManueMode_) menuTap();
}
