/*
 * Holds the part of page turning shared by every mode: choosing the mode object, mapping taps to
 * zones, the slide's animated or instant tap turn, and touch helpers. A tap passes through
 * tapZone, which applies tapZoneIn to the view's present size, then goes either to the menu toggle
 * or to the mode's tapPageZone. turnNext and turnPrev check the reader and the ring before
 * turnPage moves frames. The ring shifts in the animation's completion, after which the host
 * prepares the new neighbour. Completions act only while lifetime_ is still held.
 */
#include "Reader/PageTurn.h"

#include <cmath>

#include "Reader/JWBookMarkView.h"
#include "Reader/PageRing.h"
#include "Reader/ReadingMenu.h"
#include "Reader/XRReadingAppLink.h"
#include "Reader/XRReadingView.h"
#include "Utilites/ToolUtility.h"
#include "Utilites/Widgets/JWAnimationView.h"
#include "ui/Touch.h"

std::unique_ptr<PageTurn> PageTurn::forMode(XRTurnPageAnimation mode, Host& host) {
  switch (mode) {
    case XRTurnPageAnimationScroll:
      return std::make_unique<ScrollTurn>(host);
    case XRTurnPageAnimationSlide:
      return std::make_unique<SlideTurn>(host);
    case XRTurnPageAnimationCurl:
      return std::make_unique<CurlTurn>(host);
  }
  // A mode value outside the three cases yields null.
  return nullptr;
}

void PageTurn::redraw() { host_.rebuild(); }

void PageTurn::placeOnScreen(const std::shared_ptr<XRReadingView>& page) {
  host_.view()->insertSubviewBelow(page, host_.pagesBelow());
}

// ---- Taps.

XRTapZone PageTurn::tapZoneIn(const gfx::Size& size, gfx::Point p, bool toolBarStrip) {
  const double w = size.width, h = size.height;
  if (toolBarStrip && p.y + ReadingMenu::kToolBarHeight >= h) return XRTapZoneToolBar;
  // On a 400×800 view, (200,100) is Prev (x<300, y<160), (200,700) is Next (y>640, x>100), and
  // (200,400) is the menu.
  if (p.x < w / 4) return XRTapZonePrev;
  if (p.x < 3 * w / 4 && p.y < h / 5) return XRTapZonePrev;
  if (p.x > 3 * w / 4) return XRTapZoneNext;
  if (p.y > 4 * h / 5 && p.x > w / 4) return XRTapZoneNext;
  return XRTapZoneMenu;
}

XRTapZone PageTurn::tapZone(gfx::Point p) const {
  return tapZoneIn(host_.view()->bounds().size, p, host_.sidePanelMode() == JWBookMarkViewShrunk);
}

void PageTurn::tap(gfx::Point p) {
  const int64_t panel = host_.sidePanelMode();
  // Once the touch became a drag, or while the side panel is full, the tap is dropped.
  if (haveMove() || panel == JWBookMarkViewFull) return;
  const auto page = host_.ring().current();
  // The tail ad takes the tap only while the menu is hidden and the point lies in its rect.
  if (page && page->bShowTailAd() && !host_.menuOpen() && ToolUtility::pointInRect(p, page->getTailAdViewRect())) {
    page->tailAdClick();
    return;
  }
  switch (tapZone(p)) {
    case XRTapZonePrev:
      return tapPageZone(false, p, panel);
    case XRTapZoneNext:
      return tapPageZone(true, p, panel);
    case XRTapZoneMenu:
      return host_.toggleMenu();
    case XRTapZoneToolBar:
      return;
  }
}

void PageTurn::tapPageZone(bool, gfx::Point, int64_t) {
  if (host_.menuOpen()) host_.toggleMenu();
}

void PageTurn::swipe(unsigned direction) {
  // Any other direction is ignored.
  if (direction == 2)
    turnNext(false);
  else if (direction == 1)
    turnPrev(false);
}

// ---- The tap turn.
//
// A forward and a backward turn mirror each other: the page that comes in is the next (or
// previous) one, the current page leaves towards the left (or right) edge, the page on the far
// side of the ring leaves its superview, and the reader then prepares the new neighbour in
// the turn's direction.

void PageTurn::turnNext(bool instant) {
  // Going forward stops the animation view unconditionally; going back stops it only when the turn
  // is refused.
  JWAnimationView::stopAnimation();
  const auto& ring = host_.ring();
  if (!host_.readerOpen() || !ring.current() || host_.readerBusy()) return;
  if (host_.atBookEnd() || !ring.next()) {
    // At the end, the toast tells a next chapter that is not at hand apart from the book's real
    // last page.
    host_.toast(host_.nextChapterWaits() ? kNoCacheToast : kLastPageToast);
    return;
  }
  turnPage(true, instant);
}

void PageTurn::turnPrev(bool instant) {
  const auto& ring = host_.ring();
  if (!host_.readerOpen() || !ring.current() || host_.readerBusy()) return;
  if (host_.atBookStart() || !ring.prev()) {
    JWAnimationView::stopAnimation();
    // A missing page before, away from the book's start, is refused without any toast.
    if (host_.atBookStart()) host_.toast(kFirstPageToast);
    return;
  }
  turnPage(false, instant);
}

void PageTurn::turnPage(bool forward, bool instant) {
  host_.userMoved();
  auto v = host_.view();
  auto& ring = host_.ring();
  const double w = v->bounds().width(), h = v->bounds().height();
  // Where the current page goes: off the left edge going forward, off the right going back.
  const gfx::Rect away(forward ? -w : w, 0, w, h);
  // The ring belongs to the host, so the lambdas capture a raw pointer; each completion first
  // checks lifetime() before using it.
  PageRing* r = &ring;
  if (instant) {
    // The incoming page is laid full-screen under the page shown, which vanishes in a near-zero
    // fade. The completion restores its alpha and moves it away.
    ring.incoming(forward)->setFrame(gfx::Rect(0, 0, w, h));
    v->insertSubviewBelow(ring.incoming(forward), ring.current().get());
    ui::View::animate(
        0.0003, [r] { r->current()->setAlpha(0); },
        [this, alive = lifetime(), r, forward, away](bool) {
          if (alive.expired()) return;
          r->current()->setAlpha(1);
          r->current()->setFrame(away);
          r->shift(forward);
          // After the shift, far(forward) is the page that was shown. It goes back under the new
          // page shown.
          host_.view()->insertSubviewBelow(r->far(forward), r->current().get());
          host_.prepareNeighbour(forward);
        });
  } else {
    ui::View::animate(
        0.3,
        [r, forward, away, w, h] {
          r->incoming(forward)->setFrame(gfx::Rect(0, 0, w, h));
          r->current()->setFrame(away);
        },
        [this, alive = lifetime(), r, forward](bool) {
          if (alive.expired()) return;
          r->shift(forward);
          host_.prepareNeighbour(forward);
        });
  }
  // The ribbon hides at once, before either animation ends.
  host_.showMarkRibbon(false);
}

// ---- Touches.

std::optional<gfx::Point> PageTurn::touchPoint(const ui::TouchSet& touches) const {
  if (touches.empty()) return std::nullopt;
  return touches.front()->locationInView(host_.view().get());
}

void PageTurn::touchEnded(std::optional<gfx::Point>) { readerapp::setBAnimation(false); }

void PageTurn::touchCancelled() { readerapp::setBAnimation(false); }

void PageTurn::enableInteraction() { readerapp::setBAnimation(false); }

bool PageTurn::isMoveDown(gfx::Point from, gfx::Point to) {
  if (!(to.y > from.y)) return false;
  // The horizontal way is truncated to whole points: from (10,10) to (15.7,30) gives dx 5, and
  // 5×1.8 = 9 < 20, so the move counts as down.
  const double dx = std::abs(static_cast<double>(static_cast<int64_t>(to.x - from.x)));
  const double dy = to.y - from.y;
  return dx * 1.8 < dy;
}

double PageTurn::distance(gfx::Point from, gfx::Point to) {
  const double dx = to.x - from.x, dy = to.y - from.y;
  // The root is taken in float, so the result carries single precision.
  return static_cast<double>(std::sqrt(static_cast<float>(dx * dx + dy * dy)));
}
