#pragma once
// A bar that fills from the left by progress (0..1). Main thread only.
#include "ui/View.h"

namespace ui {

class ProgressView : public View {
 public:
  ProgressView();
  explicit ProgressView(const gfx::Rect& frame);
  double progress() const { return progress_; }
  // Clamped to 0..1.
  void setProgress(double progress, bool animated = false);
  gfx::Color progressTintColor() const { return progressTint_; }
  void setProgressTintColor(const gfx::Color& c);
  gfx::Color trackTintColor() const { return trackTint_; }
  void setTrackTintColor(const gfx::Color& c);
  // The filled part in bounds coordinates.
  gfx::Rect progressRect() const;
  void draw(gfx::Canvas& canvas, const gfx::Rect& rect) override;
  bool drawsContent() const override { return true; }

 private:
  double progress_ = 0;
  gfx::Color progressTint_ = gfx::Color(0, 0.48, 1);
  gfx::Color trackTint_ = gfx::Color::fromRGBA8(183, 183, 183);
};

}  // namespace ui
