/*
 * Draws a plain or attributed string as one or more lines in the bounds, and can shrink the font
 * so a single line fits the width. Attributed values (font, color, alignment, spacing, kerning,
 * shadow) win over the label's own. textStyle, effectiveColor and effectiveFont merge the two
 * sources. layoutLines breaks the text with detail::breakLines. draw centers the block vertically
 * through textRectForBounds and paints an offset shadow copy first. Setters clamp where needed,
 * store and mark for display. setText drops any attributed text, while setAttributedText copies
 * its string into text_ so the plain text always holds what is drawn.
 */
#include "ui/Label.h"

#include <algorithm>
#include <cmath>

#include "gfx/Canvas.h"
#include "Internal.h"
#include "TextLines.h"

namespace ui {

Label::Label() : font_(gfx::Font::systemFont(17)) {
  setBackgroundColor(gfx::Color::clear());
  setOpaque(false);
  setUserInteractionEnabled(false);
}

Label::Label(const gfx::Rect& frame) : Label() { setFrame(frame); }

void Label::setText(std::string text) {
  text_ = std::move(text);
  attributed_.reset();
  setNeedsDisplay();
}

void Label::setFont(const gfx::Font& font) {
  font_ = font;
  setNeedsDisplay();
}

void Label::setTextColor(const gfx::Color& color) {
  textColor_ = color;
  setNeedsDisplay();
}

void Label::setHighlighted(bool on) {
  highlighted_ = on;
  setNeedsDisplay();
}

void Label::setEnabled(bool on) {
  enabled_ = on;
  setNeedsDisplay();
}

void Label::setTextAlignment(gfx::TextAlignment a) {
  alignment_ = a;
  setNeedsDisplay();
}

// Negatives become 0, and 0 lets layoutLines take as many lines as the bounds' height holds.
void Label::setNumberOfLines(int n) {
  lines_ = std::max(0, n);
  setNeedsDisplay();
}

void Label::setLineBreakMode(gfx::LineBreakMode mode) {
  lineBreak_ = mode;
  setNeedsDisplay();
}

void Label::setAdjustsFontSizeToFitWidth(bool on) {
  adjusts_ = on;
  setNeedsDisplay();
}

// Kept in [0, 1]; 0 hands the lower limit to the minimum font size instead.
void Label::setMinimumScaleFactor(double s) {
  minScale_ = std::clamp(s, 0.0, 1.0);
  setNeedsDisplay();
}

void Label::setMinimumFontSize(double size) {
  minFontSize_ = std::max(0.0, size);
  setNeedsDisplay();
}

void Label::setShadowColor(std::optional<gfx::Color> color) {
  shadowColor_ = color;
  setNeedsDisplay();
}

void Label::setShadowOffset(gfx::Size offset) {
  shadowOffset_ = offset;
  setNeedsDisplay();
}

void Label::setAttributedText(std::optional<AttributedText> text) {
  attributed_ = std::move(text);
  // Clearing the attributed text keeps the last string in text_.
  if (attributed_) text_ = attributed_->text;
  setNeedsDisplay();
}

gfx::TextStyle Label::textStyle() const {
  gfx::TextStyle s;
  s.alignment = attributed_ && attributed_->alignment ? *attributed_->alignment : alignment_;
  s.lineBreakMode = lineBreak_;
  s.maxLines = lines_;
  if (attributed_) {
    s.lineSpacing = attributed_->lineSpacing;
    s.letterSpacing = attributed_->kerning;
  }
  return s;
}

gfx::Color Label::effectiveColor() const {
  gfx::Color c = attributed_ && attributed_->color ? *attributed_->color : textColor_;
  if (highlighted_ && highlightedTextColor_) c = *highlightedTextColor_;
  // A disabled label keeps its hue at 0.44 of its alpha, so an opaque color drops to 0.44.
  if (!enabled_) c = c.withAlpha(c.a * 0.44);
  return c;
}

gfx::Font Label::effectiveFont() const {
  gfx::Font f = attributed_ && attributed_->font ? *attributed_->font : font_;
  // Shrinking applies only to a one-line label with the option on and some text.
  if (!adjusts_ || lines_ != 1 || text_.empty()) return f;
  const double width = bounds().width();
  const double kern = attributed_ ? attributed_->kerning : 0;
  const double natural = detail::lineWidth(f, text_, kern);
  if (natural <= width || natural <= 0) return f;
  // The floor comes from the scale factor first, then the minimum font size, and otherwise equals
  // the point size, which means no shrinking. It is capped at the point size.
  double minSize = minScale_ > 0 ? f.pointSize() * minScale_ : (minFontSize_ > 0 ? minFontSize_ : f.pointSize());
  minSize = std::min(minSize, f.pointSize());
  // Advances grow about linearly with the size: start from the ratio, then step down
  // until it fits or reaches the minimum.
  double size = std::max(minSize, std::floor(f.pointSize() * width / natural * 2) / 2);
  gfx::Font shrunk = f.withSize(size);
  while (size > minSize && detail::lineWidth(shrunk, text_, kern) > width) {
    size = std::max(minSize, size - 0.5);
    shrunk = f.withSize(size);
  }
  return shrunk;
}

std::vector<std::string> Label::layoutLines(const gfx::Font& font, double width) const {
  const gfx::TextStyle style = textStyle();
  int maxLines = lines_;
  if (maxLines == 0) {
    const double lh = font.lineHeight() + style.lineSpacing;
    // Lines that fit the height, where the last line has no spacing after it. Example: a height of
    // 60, line height 20 and spacing 0 give 3. The 1e-6 keeps exact fits from rounding down.
    maxLines = lh > 0 ? std::max(1, int((bounds().height() + style.lineSpacing) / lh + 1e-6)) : 0;
  }
  return detail::breakLines(font, text_, width, maxLines, lineBreak_, style.letterSpacing);
}

std::vector<std::string> Label::displayedLines() const { return layoutLines(effectiveFont(), bounds().width()); }

// Truncation means the displayed lines, with spaces removed, differ from the text with spaces and
// newlines removed. Breaks that only move whitespace don't count.
bool Label::isTruncated() const {
  std::string joined;
  for (auto& l : displayedLines()) joined += l;
  std::string plain;
  for (char c : text_)
    if (c != '\n' && c != ' ') plain += c;
  std::string shown;
  for (char c : joined)
    if (c != ' ') shown += c;
  return shown != plain;
}

gfx::Size Label::sizeThatFits(gfx::Size size) const {
  const gfx::Font f = attributed_ && attributed_->font ? *attributed_->font : font_;
  // A width of 0 or less is treated as unbounded. Measuring uses the unshrunk font and word wrap
  // whatever the label's own break mode.
  const double width = size.width > 0 ? size.width : 1e9;
  const gfx::TextStyle style = textStyle();
  auto lines = detail::breakLines(f, text_, width, lines_, gfx::LineBreakMode::WordWrap, style.letterSpacing);
  double w = 0;
  for (auto& l : lines) w = std::max(w, detail::lineWidth(f, l, style.letterSpacing));
  const double n = double(std::max<size_t>(1, lines.size()));
  double h = n * f.lineHeight() + (n - 1) * style.lineSpacing;
  if (text_.empty()) w = 0;
  // The result is always at least one line high, even for empty text, whose width is 0. With
  // unlimited lines and a given height, the height is capped at the larger of that height and one
  // line.
  if (size.height > 0 && lines_ == 0) h = std::min(h, std::max(size.height, f.lineHeight()));
  return {std::ceil(w), std::ceil(h)};
}

gfx::Rect Label::textRectForBounds(const gfx::Rect& b, int) const {
  const gfx::Font f = effectiveFont();
  const gfx::TextStyle style = textStyle();
  auto lines = layoutLines(f, b.width());
  const double n = double(std::max<size_t>(1, lines.size()));
  const double h = n * f.lineHeight() + (n - 1) * style.lineSpacing;
  // Takes the full bounds width and centers the lines' height. A block taller than the bounds
  // starts above them.
  return {b.x(), b.y() + (b.height() - h) / 2, b.width(), h};
}

void Label::drawTextInRect(gfx::Canvas& canvas, const gfx::Rect& rect) {
  const gfx::Font f = effectiveFont();
  const gfx::TextStyle style = textStyle();
  const auto lines = layoutLines(f, rect.width());
  // Each line is drawn as one clipped line, so the canvas never wraps it again.
  gfx::TextStyle one = style;
  one.maxLines = 1;
  one.lineBreakMode = gfx::LineBreakMode::Clip;
  double y = rect.y();
  for (size_t i = 0; i < lines.size(); ++i) {
    one.alignment = style.alignment;
    // A justified paragraph sets its last line flush left.
    if (style.alignment == gfx::TextAlignment::Justified && i + 1 == lines.size())
      one.alignment = gfx::TextAlignment::Left;
    canvas.drawText(lines[i], gfx::Rect(rect.x(), y, rect.width(), f.lineHeight() + 1), f, one);
    y += f.lineHeight() + style.lineSpacing;
  }
}

void Label::draw(gfx::Canvas& canvas, const gfx::Rect&) {
  if (text_.empty()) return;
  const gfx::Rect r = textRectForBounds(bounds(), lines_);
  std::optional<gfx::Color> shadow = shadowColor_;
  gfx::Size offset = shadowOffset_;
  if (attributed_ && attributed_->shadowColor) {
    shadow = attributed_->shadowColor;
    offset = attributed_->shadowOffset;
  }
  // A clear shadow is skipped. save and restore keep the shadow colors from reaching the main
  // pass.
  if (shadow && !shadow->isClear()) {
    canvas.save();
    canvas.setFillColor(*shadow);
    canvas.setStrokeColor(*shadow);
    drawTextInRect(canvas, r.offsetBy(offset.width, offset.height));
    canvas.restore();
  }
  canvas.save();
  canvas.setFillColor(effectiveColor());
  canvas.setStrokeColor(effectiveColor());
  drawTextInRect(canvas, r);
  canvas.restore();
}

}  // namespace ui
