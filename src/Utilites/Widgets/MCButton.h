#pragma once
// A button whose background is painted teal (49, 177, 164) behind its title and image
// while it is held down; every change of the highlight asks for a redraw. Main thread only.
#include <memory>

#include "ui/Button.h"

class MCButton : public ui::Button {
 public:
  static std::shared_ptr<MCButton> create(const gfx::Rect& frame);
  explicit MCButton(const gfx::Rect& frame);
  void draw(gfx::Canvas& canvas, const gfx::Rect& rect) override;
  static constexpr gfx::Color kHighlightColor = gfx::Color::fromRGBA8(49, 177, 164);
};
