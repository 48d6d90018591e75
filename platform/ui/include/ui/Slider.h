#pragma once
// A value between a minimum and a maximum chosen by dragging a thumb along a track. A touch
// that goes down on the thumb tracks it: each move sets the value from the finger's place
// along the track (in the slider's own coordinates, so a rotated slider works) and, when
// continuous, sends ValueChanged; otherwise ValueChanged goes once on release. The
// control's touch events (TouchDown, TouchUpInside/Outside, TouchCancel) go as usual.
// Main thread only.
#include <map>

#include "gfx/Image.h"
#include "ui/Control.h"

namespace ui {

class Slider : public Control {
 public:
  Slider();
  explicit Slider(const gfx::Rect& frame);

  double value() const { return value_; }
  // Clamped to [minimum, maximum]; sends no ValueChanged. Animated moves the thumb in 0.2 s.
  void setValue(double value, bool animated = false);
  double minimumValue() const { return min_; }
  void setMinimumValue(double v);
  double maximumValue() const { return max_; }
  void setMaximumValue(double v);
  bool isContinuous() const { return continuous_; }
  void setContinuous(bool on) { continuous_ = on; }
  gfx::Color minimumTrackTintColor() const { return minTrack_; }
  void setMinimumTrackTintColor(const gfx::Color& c);
  gfx::Color maximumTrackTintColor() const { return maxTrack_; }
  void setMaximumTrackTintColor(const gfx::Color& c);
  // Pictures of the track left and right of the thumb, stretched along it (in place of the
  // tint colours; the track then takes the picture's height).
  const gfx::Image& minimumTrackImage() const { return minTrackImage_; }
  void setMinimumTrackImage(const gfx::Image& image);
  const gfx::Image& maximumTrackImage() const { return maxTrackImage_; }
  void setMaximumTrackImage(const gfx::Image& image);
  void setThumbImage(const gfx::Image& image, unsigned state = ControlStateNormal);
  gfx::Image thumbImageForState(unsigned state) const;
  gfx::Image currentThumbImage() const { return thumbImageForState(state()); }

  // Geometry in the slider's bounds.
  gfx::Rect trackRect() const;
  gfx::Rect thumbRect() const;

  bool beginTrackingWithTouch(Touch& touch, const Event& event) override;
  bool continueTrackingWithTouch(Touch& touch, const Event& event) override;
  void endTrackingWithTouch(Touch* touch, const Event& event) override;
  void draw(gfx::Canvas& canvas, const gfx::Rect& rect) override;
  bool drawsContent() const override { return true; }

 private:
  double valueAt(gfx::Point p) const;
  gfx::Size thumbSize() const;
  double value_ = 0, min_ = 0, max_ = 1;
  double grabOffset_ = 0;
  bool continuous_ = true;
  bool changedWhileTracking_ = false;
  gfx::Color minTrack_ = gfx::Color(0, 0.48, 1);
  gfx::Color maxTrack_ = gfx::Color::fromRGBA8(183, 183, 183);
  std::map<unsigned, gfx::Image> thumbs_;
  gfx::Image minTrackImage_, maxTrackImage_;
};

}  // namespace ui
