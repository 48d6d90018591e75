#pragma once
// An on/off control (51 x 31): a tap toggles it and sends ValueChanged. Main thread only.
#include "ui/Control.h"

namespace ui {

class Switch : public Control {
 public:
  Switch();
  explicit Switch(const gfx::Rect& frame);
  bool isOn() const { return on_; }
  // Programmatic changes send no ValueChanged.
  void setOn(bool on, bool animated = false);
  gfx::Color onTintColor() const { return onTint_; }
  void setOnTintColor(const gfx::Color& c);
  // The track's colour while off.
  gfx::Color tintColor() const { return tint_; }
  void setTintColor(const gfx::Color& c);
  void endTrackingWithTouch(Touch* touch, const Event& event) override;
  gfx::Size sizeThatFits(gfx::Size) const override { return {51, 31}; }
  void draw(gfx::Canvas& canvas, const gfx::Rect& rect) override;
  bool drawsContent() const override { return true; }

 private:
  gfx::Color onTint_ = gfx::Color::fromRGBA8(76, 217, 100);
  gfx::Color tint_ = gfx::Color::white(0.9);
  bool on_ = false;
};

}  // namespace ui
