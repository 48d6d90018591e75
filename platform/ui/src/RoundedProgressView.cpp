/*
 * Draws a capsule progress bar whose height is fixed at kHeight. The frame and bounds setters
 * force that height, and each setter requests a redraw. draw paints three rounded layers in order:
 * an outer capsule, an inner track inset by kRim, then a fill in the outer colour sized by
 * fillRect, so the filled part looks like the rim reaching inward.
 */
#include "ui/RoundedProgressView.h"

#include <algorithm>

#include "gfx/Canvas.h"

namespace ui {

RoundedProgressView::RoundedProgressView() : RoundedProgressView(gfx::Rect()) {}

RoundedProgressView::RoundedProgressView(const gfx::Rect& frame) : View(frame) {
  setBackgroundColor(gfx::Color::clear());
  setOpaque(false);
  // The constructor forces the height as setFrame does, but without the redraw request.
  if (frame.height() != kHeight) View::setFrame({frame.x(), frame.y(), frame.width(), kHeight});
}

void RoundedProgressView::setFrame(const gfx::Rect& frame) {
  View::setFrame({frame.x(), frame.y(), frame.width(), kHeight});
  setNeedsDisplay();
}

void RoundedProgressView::setBounds(const gfx::Rect& bounds) {
  View::setBounds({bounds.x(), bounds.y(), bounds.width(), kHeight});
  setNeedsDisplay();
}

void RoundedProgressView::setProgress(double progress) {
  // Out-of-range values are clamped, e.g. 1.4 becomes 1 and -0.2 becomes 0.
  progress_ = std::clamp(progress, 0.0, 1.0);
  setNeedsDisplay();
}

void RoundedProgressView::setOuterColor(const gfx::Color& c) {
  outer_ = c;
  setNeedsDisplay();
}

void RoundedProgressView::setInnerColor(const gfx::Color& c) {
  inner_ = c;
  setNeedsDisplay();
}

gfx::Rect RoundedProgressView::fillRect() const {
  const gfx::Rect b = bounds();
  const gfx::Rect inside = b.insetBy(kRim, kRim);
  // Zero progress, or a rim that leaves no inner width, gives an empty rect, which draw skips.
  if (progress_ <= 0 || inside.width() <= 0) return {};
  // A sliver still shows as a round dot of the inner height.
  const double w = std::max(inside.height(), inside.width() * progress_);
  // Example: inside 90 wide and 6 high at progress 0.02 gives 1.8, raised to 6 (a circle); at
  // progress 1 it is 90, and the min keeps it inside.
  return {inside.x(), inside.y(), std::min(w, inside.width()), inside.height()};
}

void RoundedProgressView::draw(gfx::Canvas& canvas, const gfx::Rect&) {
  const gfx::Rect b = bounds();
  if (b.width() <= 0) return;
  canvas.setFillColor(outer_);
  // A radius of half the height gives fully round ends.
  canvas.fillRoundedRect(b, b.height() / 2);
  const gfx::Rect inside = b.insetBy(kRim, kRim);
  canvas.setFillColor(inner_);
  canvas.fillRoundedRect(inside, inside.height() / 2);
  const gfx::Rect fill = fillRect();
  if (fill.width() > 0) {
    canvas.setFillColor(outer_);
    canvas.fillRoundedRect(fill, fill.height() / 2);
  }
}

}  // namespace ui
