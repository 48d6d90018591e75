/*
 * Paints a highlight fill over the whole button after the base drawing while it is held down. A
 * redraw is requested on every highlight change, so the fill appears and disappears with the
 * touch.
 */
#include "Utilites/Widgets/MCButton.h"

#include "gfx/Canvas.h"

MCButton::MCButton(const gfx::Rect& frame) : Button(frame) {
  setHighlightChangeHandler([](ui::Control& control, bool) { control.setNeedsDisplay(); });
}

std::shared_ptr<MCButton> MCButton::create(const gfx::Rect& frame) { return std::make_shared<MCButton>(frame); }

void MCButton::draw(gfx::Canvas& canvas, const gfx::Rect& rect) {
  Button::draw(canvas, rect);
  // An unhighlighted button draws exactly as the base button does.
  if (!isHighlighted()) return;
  canvas.save();
  canvas.setFillColor(kHighlightColor);
  // Fills the full bounds, not just the dirty rect, so the entire button gets the fill. The save
  // and restore pair keeps the fill colour from leaking into later drawing.
  canvas.fillRect(bounds());
  canvas.restore();
}
