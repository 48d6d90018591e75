#pragma once
// The first-use hint of the drawer edition's grid shelf: a dark see-through overlay showing
// that a book is deleted by pressing on it and dragging it onto the bin, with a close
// button. It takes every touch that misses the button; closing fades the button and then
// takes the whole overlay away. Main thread only.
#include <memory>

#include "ui/Button.h"
#include "ui/ImageView.h"
#include "ui/Label.h"

class TutrialShelfView : public ui::View {
 public:
  // The top inset of the parts (below the status bar).
  static constexpr double kTopInset = 20;
  static std::shared_ptr<TutrialShelfView> initWithFrame(const gfx::Rect& frame);
  explicit TutrialShelfView(const gfx::Rect& frame);
  void layoutSubviews() override;
  void doExit();

  const std::shared_ptr<ui::ImageView>& longPressView() const { return longPressView_; }
  const std::shared_ptr<ui::ImageView>& arrowView() const { return arrowView_; }
  const std::shared_ptr<ui::ImageView>& rubishView() const { return rubishView_; }
  const std::shared_ptr<ui::Label>& desLabel() const { return desLabel_; }
  const std::shared_ptr<ui::Button>& exitButton() const { return exitButton_; }

 private:
  void build();
  std::shared_ptr<ui::ImageView> longPressView_;
  std::shared_ptr<ui::ImageView> arrowView_;
  std::shared_ptr<ui::ImageView> rubishView_;
  std::shared_ptr<ui::Label> desLabel_;
  std::shared_ptr<ui::Button> exitButton_;
};
