#pragma once
// The progress slider of a plain-text book's menu: a horizontal slider over the whole book
// (0 to 100 percent) under a small tip that shows the value with two decimals ("12.50%").
// Dragging updates the tip; lifting the finger, inside or outside, asks the delegate to jump
// to the value of that moment. Main thread only.
#include <memory>
#include <string>

#include "ui/ImageView.h"
#include "ui/Label.h"
#include "ui/Slider.h"
#include "ui/View.h"

class JWPercentView;

// What the progress slider tells the reading screen.
class JWPercentViewDelegate {
 public:
  virtual ~JWPercentViewDelegate() = default;
  // The finger lifted at `percent` (0 to 100).
  virtual void percentViewGotoPercent(JWPercentView& /*view*/, double /*percent*/) {}
};

class JWPercentView : public ui::View {
 public:
  JWPercentView(const gfx::Rect& frame, double percent);
  static std::shared_ptr<JWPercentView> create(const gfx::Rect& frame, double percent);

  void setDelegate(std::weak_ptr<JWPercentViewDelegate> delegate) { delegate_ = std::move(delegate); }
  std::shared_ptr<JWPercentViewDelegate> delegate() const { return delegate_.lock(); }

  // Moves the slider without animation and shows the value; the delegate is not told.
  void setPercent(double percent);
  double percent() const { return percentSlider_->value(); }
  // The tip's text for a percent ("%.2f%%").
  static std::string percentText(double percent);
  // Images and the tip's colour for day or night (also at every layout).
  void updateUI();

  void percentSliderValuedChanged(ui::Slider& slider);
  void percentSliderValuedDidChanged(ui::Slider& slider);

  const std::shared_ptr<ui::ImageView>& bgImageView() const { return bgImageView_; }
  const std::shared_ptr<ui::Slider>& percentSlider() const { return percentSlider_; }
  const std::shared_ptr<ui::ImageView>& percentBGView() const { return percentBGView_; }
  const std::shared_ptr<ui::Label>& percentLabel() const { return percentLabel_; }

  void layoutSubviews() override;
  void didMoveToSuperview() override;

 private:
  void ensureSubviews();
  std::shared_ptr<ui::ImageView> bgImageView_;
  std::shared_ptr<ui::Slider> percentSlider_;
  std::shared_ptr<ui::ImageView> percentBGView_;
  std::shared_ptr<ui::Label> percentLabel_;
  std::weak_ptr<JWPercentViewDelegate> delegate_;
  bool assembled_ = false;
};
