#pragma once
// The status line at the foot of a reading page: a drawn battery gauge and the time on the
// left, the reading progress on the right, in the reader's font at 12 points and its font
// colour at alpha 0.4. Main thread only.
#include <memory>
#include <string>

#include "ui/Label.h"
#include "ui/View.h"

class XRReadingInfoView : public ui::View {
 public:
  static constexpr double kFontSize = 12;

  explicit XRReadingInfoView(const gfx::Rect& frame);
  static std::shared_ptr<XRReadingInfoView> create(const gfx::Rect& frame);

  // Shows the time, reads the battery level again and redraws the gauge.
  void setTime(const std::string& time);
  void setPercent(const std::string& percent);
  // Both labels take the reader's font colour at alpha 0.4.
  void updateColor();
  void updateBatteryLevel();

  void layoutSubviews() override;
  void draw(gfx::Canvas& canvas, const gfx::Rect& rect) override;
  bool drawsContent() const override { return true; }

  const std::shared_ptr<ui::Label>& percentLabel() const { return percentLabel_; }
  const std::shared_ptr<ui::Label>& timeLabel() const { return timeLabel_; }
  float batteryLevel() const { return batteryLevel_; }
  // The body of the battery gauge in this view (the terminal sits to its right).
  gfx::Rect batteryBodyRect() const;

 private:
  void build();
  std::shared_ptr<ui::Label> percentLabel_;
  std::shared_ptr<ui::Label> timeLabel_;
  float batteryLevel_ = 0;
};
