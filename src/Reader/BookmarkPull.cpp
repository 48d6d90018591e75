/*
 * Runs the bookmark pull in two steps. On each touch move, moved() shifts the page, strip and
 * ribbon preview. On release, ended() animates everything back and, past the threshold, toggles
 * the page's mark and has the host store or remove it.
 */
#include "Reader/BookmarkPull.h"

#include <cmath>

#include "Reader/DrawAddMarkView.h"
#include "Reader/XRReadingView.h"
#include "ui/View.h"

void BookmarkPull::moved(const std::shared_ptr<XRReadingView>& page, double width, double dy) {
  if (dy >= kLimit || dy <= 0 || !page) return;
  gfx::Rect frame = page->frame();
  frame.origin.y = dy / 2;
  page->setFrame(frame);
  const double n = std::abs(std::trunc(dy));
  const bool marked = page->isHaveMark();
  auto strip = host_.pullStrip();
  Host* host = &host_;
  // Short of the threshold the strip follows the page and shows what a longer pull does; past
  // it the strip stands at the top and the ribbon previews the release.
  const bool armed = n >= kThreshold;
  // With dy 60 the page sits at y 30 and the strip at 30 − 44 = −14, its bottom edge on the page's
  // top; from dy 88 on, the strip stays pinned at y 0.
  if (armed)
    strip->setFrame(gfx::Rect(0, 0, width, kStripHeight));
  else
    strip->setFrame(gfx::Rect(0, dy / 2 - kStripHeight, width, kStripHeight));
  const auto curve = armed ? ui::AnimationCurve::EaseIn : ui::AnimationCurve::EaseOut;
  ui::View::animate(0.3, 0, ui::AnimationOptions{curve}, [host, strip, marked, armed] {
    // The ribbon shows when mark and pull disagree: an unmarked page pulled past the threshold
    // previews its new mark, and a marked page pulled past it hides the ribbon to preview the
    // removal.
    host->showMarkRibbon(marked != armed);
    strip->setActionMode(!marked);
    if (marked)
      strip->setDeleteMark(armed);
    else
      strip->setAddMark(armed);
  });
}

void BookmarkPull::ended(const std::shared_ptr<XRReadingView>& page, const gfx::Size& screen, double dy) {
  if (!page) return;
  const double w = screen.width, h = screen.height;
  const bool flips = dy >= kThreshold;
  const bool markedAfter = page->isHaveMark() != flips;
  auto strip = host_.pullStrip();
  auto ribbon = host_.markRibbon();
  Host* host = &host_;
  // Only a weak reference goes into the completion, so once this object and its lifetime_ are
  // destroyed, the flip is skipped.
  std::weak_ptr<void> alive = lifetime_;
  ui::View::animate(
      0.3,
      [=] {
        page->setFrame(gfx::Rect(0, 0, w, h));
        strip->setFrame(gfx::Rect(0, -kStripHeight, w, kStripHeight));
        ribbon->setAlpha(markedAfter ? 1 : 0);
      },
      [host, alive, page, flips](bool) {
        if (!flips || alive.expired()) return;
        page->setIsHaveMark(!page->isHaveMark());
        if (page->isHaveMark())
          host->addMark();
        else
          host->removeMark(page->markIndex());
      });
}
