#pragma once
// A label that draws its text twice: first as a half-transparent black outline (one point
// wide, round joins, with the label's shadow), then filled in its own colour without
// shadow. Its text colour and shadow offset are never changed by drawing. Main thread only.
#include "ui/Label.h"

class StrokeLabel : public ui::Label {
 public:
  using Label::Label;
  void draw(gfx::Canvas& canvas, const gfx::Rect& rect) override;
  void drawTextInRect(gfx::Canvas& canvas, const gfx::Rect& rect) override;
};
