/*
 * Draws the label's text as an outline, with its shadow, under a fill without shadow; both passes
 * draw through the base label on the same rect.
 */
#include "Utilites/Widgets/StrokeLabel.h"

#include "gfx/Canvas.h"

void StrokeLabel::draw(gfx::Canvas& canvas, const gfx::Rect& /*rect*/) {
  // An empty text draws nothing, not even a shadow.
  if (text().empty()) return;
  drawTextInRect(canvas, textRectForBounds(bounds(), numberOfLines()));
}

void StrokeLabel::drawTextInRect(gfx::Canvas& canvas, const gfx::Rect& rect) {
  // The outline, with the label's shadow under it.
  canvas.save();
  canvas.setLineWidth(1);
  canvas.setLineJoin(gfx::LineJoin::Round);
  canvas.setTextDrawingMode(gfx::TextDrawingMode::Stroke);
  // A missing or clear shadow colour skips the offset outline pass.
  if (auto shadow = shadowColor(); shadow && !shadow->isClear()) {
    canvas.setStrokeColor(*shadow);
    Label::drawTextInRect(canvas, rect.offsetBy(shadowOffset().width, shadowOffset().height));
  }
  canvas.setStrokeColor(gfx::Color(0, 0, 0, 0.5));
  Label::drawTextInRect(canvas, rect);
  canvas.restore();
  // The fill, without shadow.
  canvas.save();
  canvas.setTextDrawingMode(gfx::TextDrawingMode::Fill);
  canvas.setFillColor(effectiveColor());
  Label::drawTextInRect(canvas, rect);
  canvas.restore();
}
