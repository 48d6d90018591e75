#pragma once
// A spinner: twelve spokes turning while animating; hidden while stopped unless
// hidesWhenStopped is off. The turn is a layer animation, so nothing runs on the run loop.
// Main thread only.
#include "ui/View.h"

namespace ui {

enum class ActivityIndicatorStyle { WhiteLarge, White, Gray };

class ActivityIndicatorView : public View {
 public:
  explicit ActivityIndicatorView(ActivityIndicatorStyle style = ActivityIndicatorStyle::White);
  ActivityIndicatorStyle style() const { return style_; }
  void setStyle(ActivityIndicatorStyle style);
  gfx::Color color() const { return color_; }
  void setColor(const gfx::Color& c);
  void startAnimating();
  void stopAnimating();
  bool isAnimating() const { return animating_; }
  bool hidesWhenStopped() const { return hidesWhenStopped_; }
  void setHidesWhenStopped(bool on);
  gfx::Size sizeThatFits(gfx::Size) const override;
  void draw(gfx::Canvas& canvas, const gfx::Rect& rect) override;
  bool drawsContent() const override { return true; }
  void didMoveToWindow() override;

 private:
  void addSpin();
  ActivityIndicatorStyle style_;
  gfx::Color color_;
  bool animating_ = false;
  bool hidesWhenStopped_ = true;
};

}  // namespace ui
