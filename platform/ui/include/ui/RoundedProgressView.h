#pragma once
// A pill-shaped progress bar of a fixed height (22 points whatever frame it is given, kept
// at the frame's top): a rim and a filled part in the outer colour around a track in the
// inner colour. Main thread only.
#include "ui/View.h"

namespace ui {

class RoundedProgressView : public View {
 public:
  static constexpr double kHeight = 22;
  // The rim's width; the fill lies inside it.
  static constexpr double kRim = 2;

  RoundedProgressView();
  explicit RoundedProgressView(const gfx::Rect& frame);

  void setFrame(const gfx::Rect& frame) override;
  void setBounds(const gfx::Rect& bounds) override;

  double progress() const { return progress_; }
  // Clamped to 0..1; redraws.
  void setProgress(double progress);
  gfx::Color outerColor() const { return outer_; }
  void setOuterColor(const gfx::Color& c);
  gfx::Color innerColor() const { return inner_; }
  void setInnerColor(const gfx::Color& c);

  // The filled part in bounds coordinates (empty at 0).
  gfx::Rect fillRect() const;
  void draw(gfx::Canvas& canvas, const gfx::Rect& rect) override;
  bool drawsContent() const override { return true; }

 private:
  double progress_ = 0;
  gfx::Color outer_ = gfx::Color(1, 0.39, 0.09);
  gfx::Color inner_ = gfx::Color::white();
};

}  // namespace ui
