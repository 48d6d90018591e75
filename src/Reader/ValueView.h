#pragma once
// A speech bubble with a title line and a percent line, meant to float beside the side
// panel's slider. setTitle(...) fills it: the percent is a fraction shown as "12.50 %"; mode 2
// points the bubble one way (title left-aligned), mode 3 the other (title right-aligned).
// Main thread only.
#include <cstdint>
#include <memory>
#include <string>

#include "ui/ImageView.h"
#include "ui/Label.h"
#include "ui/View.h"

class ValueView : public ui::View {
 public:
  explicit ValueView(const gfx::Rect& frame = {});
  static std::shared_ptr<ValueView> create(const gfx::Rect& frame = {});

  // `percent` is a fraction from 0 to 1; `viewMode` is the side panel's mode.
  void setTitle(const std::string& title, double percent, int64_t viewMode);
  // The percent line's text for a fraction ("%.2f %%" of fraction x 100).
  static std::string percentText(double fraction);

  const std::shared_ptr<ui::ImageView>& bgView() const { return bgView_; }
  const std::shared_ptr<ui::Label>& titleLabel() const { return titleLabel_; }
  const std::shared_ptr<ui::Label>& percentLabel() const { return percentLabel_; }

  void layoutSubviews() override;
  void didMoveToSuperview() override;

 private:
  void ensureSubviews();
  std::shared_ptr<ui::ImageView> bgView_;
  std::shared_ptr<ui::Label> titleLabel_;
  std::shared_ptr<ui::Label> percentLabel_;
  bool assembled_ = false;
};
