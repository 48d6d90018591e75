/*
 * Builds the hint's images, label and close button, lays them out from the bounds below kTopInset,
 * and has the close button call doExit.
 */
#include "Drawer/TutrialShelfView.h"

#include "Utilites/UIImageEx.h"
#include "gfx/Font.h"

// build runs after make_shared because it takes a shared pointer to the view.
std::shared_ptr<TutrialShelfView> TutrialShelfView::initWithFrame(const gfx::Rect& frame) {
  auto v = std::make_shared<TutrialShelfView>(frame);
  v->build();
  return v;
}

TutrialShelfView::TutrialShelfView(const gfx::Rect& frame) : ui::View(frame) {}

void TutrialShelfView::build() {
  setBackgroundColor(gfx::Color(0, 0, 0, 0.7));
  setOpaque(false);
  longPressView_ = std::make_shared<ui::ImageView>(UIImageEx::imageNamed("tutrial_longPress"));
  arrowView_ = std::make_shared<ui::ImageView>(UIImageEx::imageNamed("tutrial_delete"));
  rubishView_ = std::make_shared<ui::ImageView>(UIImageEx::imageNamed("delete_n"));
  desLabel_ = std::make_shared<ui::Label>();
  desLabel_->setBackgroundColor(gfx::Color::clear());
  desLabel_->setTextAlignment(gfx::TextAlignment::Center);
  desLabel_->setTextColor(gfx::Color::white());
  desLabel_->setFont(gfx::Font::boldSystemFont(16));
  desLabel_->setText("长按拖动删除");
  exitButton_ = ui::Button::create();
  exitButton_->setBackgroundImage(UIImageEx::imageNamed("close_n"), ui::ControlStateNormal);
  exitButton_->setBackgroundImage(UIImageEx::imageNamed("close_p"), ui::ControlStateHighlighted);
  // Weak, so the button's action does not keep its own view alive.
  std::weak_ptr<TutrialShelfView> weak = std::static_pointer_cast<TutrialShelfView>(shared());
  exitButton_->addAction(ui::ControlEventTouchUpInside, [weak](ui::Control&, const ui::Event*) {
    if (auto self = weak.lock()) self->doExit();
  });
  addSubview(longPressView_);
  addSubview(arrowView_);
  addSubview(rubishView_);
  addSubview(desLabel_);
  addSubview(exitButton_);
}

void TutrialShelfView::layoutSubviews() {
  // Each frame reads frames set above it: the label goes under the long-press image, and the arrow
  // under the label and right of the bin. With H = 480 the bin's top is (480 - 66) / 2 + 20 = 227.
  const double W = bounds().width(), H = bounds().height(), T = kTopInset;
  rubishView_->setFrame({0, (H - 66) / 2 + T, 66, 76});
  longPressView_->setFrame({(W - 85) / 2, 65 + T, 85, 120});
  desLabel_->setFrame({0, longPressView_->frame().maxY() + 10, W, 20});
  arrowView_->setFrame({rubishView_->frame().maxX(), desLabel_->frame().maxY() + 5, 70, 55});
  exitButton_->setFrame({W - 48, T + 4, 40, 40});
}

void TutrialShelfView::doExit() {
  auto button = exitButton_;
  std::weak_ptr<TutrialShelfView> weak = std::static_pointer_cast<TutrialShelfView>(shared());
  // Only the button fades, over 0.3 s; if the overlay is freed meanwhile, nothing is removed.
  ui::View::animate(
      0.3, [button] { button->setAlpha(0); },
      [weak](bool) {
        if (auto self = weak.lock()) self->removeFromSuperview();
      });
}
