#pragma once
// The hint over the shelf on the first launch of a version: a dark veil, the long-press
// picture over the middle of the first shelf row, the caption "长按删除书籍" and a close
// button. Closing fades the button out over 0.3 s; then the whole overlay goes at once.
#include <memory>

#include "ui/Button.h"
#include "ui/ImageView.h"
#include "ui/Label.h"
#include "ui/View.h"

class HVZTutrialShelfView : public ui::View {
 public:
  static constexpr const char* kText = "长按删除书籍";
  static constexpr double kFadeSeconds = 0.3;

  static std::shared_ptr<HVZTutrialShelfView> create(const gfx::Rect& frame);
  explicit HVZTutrialShelfView(const gfx::Rect& frame);

  void layoutSubviews() override;
  void doExit();

  const std::shared_ptr<ui::ImageView>& longPressView() const { return longPressView_; }
  const std::shared_ptr<ui::Label>& desLabel() const { return desLabel_; }
  const std::shared_ptr<ui::Button>& exitButton() const { return exitButton_; }

 private:
  void build();

  std::shared_ptr<ui::ImageView> longPressView_;
  std::shared_ptr<ui::Label> desLabel_;
  std::shared_ptr<ui::Button> exitButton_;
};
