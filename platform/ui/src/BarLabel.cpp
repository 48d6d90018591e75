/*
 * Single-line label for bars: transparent and ignoring touches. It draws its text centred
 * vertically and cut off at the tail, optionally shrinking the font to fit the width, but never
 * below minimumScale of its size.
 */
#include "ui/BarLabel.h"

#include <algorithm>
#include <cmath>

#include "gfx/Canvas.h"

namespace ui {

BarLabel::BarLabel() {
  setBackgroundColor(gfx::Color::clear());
  setOpaque(false);
  setUserInteractionEnabled(false);
}

BarLabel::BarLabel(const gfx::Rect& frame) : View(frame) {
  setBackgroundColor(gfx::Color::clear());
  setOpaque(false);
  setUserInteractionEnabled(false);
}

void BarLabel::setText(const std::string& text) {
  // Unchanged text skips the redraw.
  if (text == text_) return;
  text_ = text;
  setNeedsDisplay();
}

void BarLabel::setFont(const gfx::Font& font) {
  font_ = font;
  setNeedsDisplay();
}

void BarLabel::setTextColor(const gfx::Color& color) {
  color_ = color;
  setNeedsDisplay();
}

void BarLabel::setTextAlignment(gfx::TextAlignment alignment) {
  alignment_ = alignment;
  setNeedsDisplay();
}

void BarLabel::setAdjustsFontSizeToFitWidth(bool on, double minimumScale) {
  shrink_ = on;
  // Keeps the shrink floor within [0.05, 1].
  minimumScale_ = std::clamp(minimumScale, 0.05, 1.0);
  setNeedsDisplay();
}

gfx::Size BarLabel::sizeThatFits(gfx::Size) const {
  gfx::Size s = font_.sizeOf(text_);
  return {std::ceil(s.width), std::ceil(s.height)};
}

void BarLabel::draw(gfx::Canvas& canvas, const gfx::Rect&) {
  if (text_.empty()) return;
  gfx::Font font = font_;
  const gfx::Rect b = bounds();
  double width = font.advance(std::string_view(text_));
  // Text 200 wide in 150 of bounds with minimumScale 0.5 gives scale 0.75, so a 17-point font
  // drops to 12.75.
  if (shrink_ && width > b.width() && width > 0) {
    double scale = std::max(minimumScale_, b.width() / width);
    font = font_.withSize(font_.pointSize() * scale);
    width = font.advance(std::string_view(text_));
  }
  gfx::TextStyle style;
  style.alignment = alignment_;
  style.lineBreakMode = gfx::LineBreakMode::TruncateTail;
  style.maxLines = 1;
  const double lineHeight = font.lineHeight();
  // A one-line-high rect centred vertically in the bounds.
  gfx::Rect r(b.x(), b.y() + (b.height() - lineHeight) / 2, b.width(), lineHeight);
  canvas.setFillColor(color_);
  canvas.drawText(text_, r, font, style);
}

}  // namespace ui
