#pragma once
// A one-line text view used by the bars (navigation titles, plain bar button titles, tab
// titles): text, font, colour, alignment, shrinking to fit its width. Main thread only.
#include <string>

#include "gfx/Color.h"
#include "gfx/Font.h"
#include "ui/View.h"

namespace ui {

class BarLabel : public View {
 public:
  BarLabel();
  explicit BarLabel(const gfx::Rect& frame);

  const std::string& text() const { return text_; }
  void setText(const std::string& text);
  const gfx::Font& font() const { return font_; }
  void setFont(const gfx::Font& font);
  gfx::Color textColor() const { return color_; }
  void setTextColor(const gfx::Color& color);
  gfx::TextAlignment textAlignment() const { return alignment_; }
  void setTextAlignment(gfx::TextAlignment alignment);
  // Shrinks the font (down to `minimumScale` of its size) until the text fits the width.
  bool adjustsFontSizeToFitWidth() const { return shrink_; }
  void setAdjustsFontSizeToFitWidth(bool on, double minimumScale = 0.5);

  // The text's own size in its font (one line).
  gfx::Size sizeThatFits(gfx::Size size) const override;
  void draw(gfx::Canvas& canvas, const gfx::Rect& rect) override;
  bool drawsContent() const override { return true; }
  std::string accessibilityText() const override { return text_; }

 private:
  std::string text_;
  gfx::Font font_ = gfx::Font::systemFont(17);
  gfx::Color color_ = gfx::Color::black();
  gfx::TextAlignment alignment_ = gfx::TextAlignment::Left;
  bool shrink_ = false;
  double minimumScale_ = 0.5;
};

}  // namespace ui
