#pragma once
// A view that draws text: font, colour, alignment, number of lines, line breaking and
// truncation, shrinking to fit one line (by minimum scale or minimum font size), a shadow,
// and an attributed text of one run (font, colour, kerning, line spacing, alignment,
// shadow). The text is centred vertically in the bounds. Subclasses may override
// drawTextInRect (for example to stroke, then fill). Main thread only.
#include <optional>
#include <string>

#include "gfx/Color.h"
#include "gfx/Font.h"
#include "ui/View.h"

namespace ui {

// Text with one set of attributes for the whole string (what the screens use).
struct AttributedText {
  std::string text;
  std::optional<gfx::Font> font;
  std::optional<gfx::Color> color;
  double kerning = 0;      // extra points after each character
  double lineSpacing = 0;  // extra points between lines
  std::optional<gfx::TextAlignment> alignment;
  std::optional<gfx::Color> shadowColor;
  gfx::Size shadowOffset{0, -1};
  double shadowBlur = 0;
};

class Label : public View {
 public:
  Label();
  explicit Label(const gfx::Rect& frame);

  const std::string& text() const { return text_; }
  void setText(std::string text);
  const gfx::Font& font() const { return font_; }
  void setFont(const gfx::Font& font);
  gfx::Color textColor() const { return textColor_; }
  void setTextColor(const gfx::Color& color);
  gfx::Color highlightedTextColor() const { return highlightedTextColor_.value_or(textColor_); }
  void setHighlightedTextColor(const gfx::Color& color) { highlightedTextColor_ = color; }
  bool isHighlighted() const { return highlighted_; }
  void setHighlighted(bool on);
  bool isEnabled() const { return enabled_; }
  void setEnabled(bool on);
  gfx::TextAlignment textAlignment() const { return alignment_; }
  void setTextAlignment(gfx::TextAlignment a);
  // 0: as many lines as fit.
  int numberOfLines() const { return lines_; }
  void setNumberOfLines(int n);
  gfx::LineBreakMode lineBreakMode() const { return lineBreak_; }
  void setLineBreakMode(gfx::LineBreakMode mode);
  // Shrinking a one-line text that does not fit: down to minimumScaleFactor x the font size
  // when that is above 0, else down to minimumFontSize.
  bool adjustsFontSizeToFitWidth() const { return adjusts_; }
  void setAdjustsFontSizeToFitWidth(bool on);
  double minimumScaleFactor() const { return minScale_; }
  void setMinimumScaleFactor(double s);
  double minimumFontSize() const { return minFontSize_; }
  void setMinimumFontSize(double size);
  std::optional<gfx::Color> shadowColor() const { return shadowColor_; }
  void setShadowColor(std::optional<gfx::Color> color);
  gfx::Size shadowOffset() const { return shadowOffset_; }
  void setShadowOffset(gfx::Size offset);
  // Setting attributed text replaces text() by its string; setText drops the attributes.
  const std::optional<AttributedText>& attributedText() const { return attributed_; }
  void setAttributedText(std::optional<AttributedText> text);

  // What is drawn: the font after shrinking to the current width, and the text of each line
  // after wrapping and truncation ("…" marks a cut).
  gfx::Font effectiveFont() const;
  std::vector<std::string> displayedLines() const;
  bool isTruncated() const;

  // The text's size within `size` (0 or less in a direction: unlimited).
  gfx::Size sizeThatFits(gfx::Size size) const override;
  // Where the text goes for `bounds` and `numberOfLines`: vertically centred on the bounds;
  // a line taller than the bounds reaches past them above and below.
  virtual gfx::Rect textRectForBounds(const gfx::Rect& bounds, int numberOfLines) const;
  // Draws the text into `rect` with the canvas's current text drawing mode.
  virtual void drawTextInRect(gfx::Canvas& canvas, const gfx::Rect& rect);

  void draw(gfx::Canvas& canvas, const gfx::Rect& rect) override;
  bool drawsContent() const override { return true; }
  // Labels do not clip their text to their frame (set clipsToBounds for that).
  bool drawingOverflowsBounds() const override { return true; }
  std::string accessibilityText() const override { return text_; }

 protected:
  gfx::TextStyle textStyle() const;
  gfx::Color effectiveColor() const;

 private:
  std::vector<std::string> layoutLines(const gfx::Font& font, double width) const;
  std::string text_;
  gfx::Font font_;
  gfx::Color textColor_ = gfx::Color::black();
  std::optional<gfx::Color> highlightedTextColor_;
  std::optional<gfx::Color> shadowColor_;
  gfx::Size shadowOffset_{0, -1};
  std::optional<AttributedText> attributed_;
  gfx::TextAlignment alignment_ = gfx::TextAlignment::Left;
  gfx::LineBreakMode lineBreak_ = gfx::LineBreakMode::TruncateTail;
  int lines_ = 1;
  double minScale_ = 0;
  double minFontSize_ = 0;
  bool adjusts_ = false;
  bool highlighted_ = false;
  bool enabled_ = true;
};

}  // namespace ui
