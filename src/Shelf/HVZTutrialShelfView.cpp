/*
 * Builds the first-launch hint overlay: a black veil at 0.7 alpha with the long-press picture, a
 * centred bold white caption and a close button whose tap reaches doExit through a weak pointer.
 * layoutSubviews places the picture with the shelf's own cover and header formulas, so it lands
 * over the middle of the first shelf row. doExit fades only the button, and once that animation
 * completes the whole overlay leaves its superview.
 */
#include "Shelf/HVZTutrialShelfView.h"

#include <cmath>

#include "Utilites/UIImageEx.h"
#include "gfx/Font.h"
#include "ui/Screen.h"

std::shared_ptr<HVZTutrialShelfView> HVZTutrialShelfView::create(const gfx::Rect& frame) {
  auto v = std::make_shared<HVZTutrialShelfView>(frame);
  v->build();
  return v;
}

HVZTutrialShelfView::HVZTutrialShelfView(const gfx::Rect& frame) : ui::View(frame) {
  setBackgroundColor(gfx::Color(0, 0, 0, 0.7));
}

void HVZTutrialShelfView::build() {
  longPressView_ = std::make_shared<ui::ImageView>(gfx::Rect());
  longPressView_->setImage(UIImageEx::imageNamed("tutrial_longPress"));

  desLabel_ = std::make_shared<ui::Label>(gfx::Rect());
  desLabel_->setBackgroundColor(gfx::Color::clear());
  desLabel_->setTextAlignment(gfx::TextAlignment::Center);
  desLabel_->setTextColor(gfx::Color::white());
  desLabel_->setFont(gfx::Font::boldSystemFont(16));
  desLabel_->setText(kText);

  exitButton_ = std::make_shared<ui::Button>(gfx::Rect());
  exitButton_->setBackgroundImage(UIImageEx::imageNamed("close_n"));
  exitButton_->setBackgroundImage(UIImageEx::imageNamed("close_p"), ui::ControlStateHighlighted);
  std::weak_ptr<HVZTutrialShelfView> weak = std::static_pointer_cast<HVZTutrialShelfView>(shared());
  exitButton_->addAction(ui::ControlEventTouchUpInside, [weak](ui::Control&, const ui::Event*) {
    if (auto self = weak.lock()) self->doExit();
  });

  addSubview(longPressView_);
  addSubview(desLabel_);
  addSubview(exitButton_);
}

void HVZTutrialShelfView::layoutSubviews() {
  ui::View::layoutSubviews();
  const double w = ui::Screen::main().size().width;
  // Here a is the cover width + 12, b the cover height + 20, and c the rounded-up header height +
  // 5. At W = 375 that gives a = 112, b = 155 and c = 214, so the picture sits at (131.5, 214).
  // The caption then goes at y = 214 + 155 + 10 = 379.
  const double a = std::ceil(w * 100 / 375) + 12;
  const double b = std::ceil(w * 135 / 375) + 20;
  const double c = std::ceil(w * 209 / 375) + 5;
  longPressView_->setFrame({w / 2 - a / 2, c, a, b});
  desLabel_->setFrame({0, c + b + 10, bounds().width(), 20});
  // The close button is 40 × 40, 10 points in from the right edge and 22 from the top.
  exitButton_->setFrame({bounds().width() - 50, 22, 40, 40});
}

void HVZTutrialShelfView::doExit() {
  std::weak_ptr<HVZTutrialShelfView> weak = std::static_pointer_cast<HVZTutrialShelfView>(shared());
  auto button = exitButton_;
  // The completion removes the overlay whether or not the animation finished. If the overlay is
  // already gone, the weak pointer makes the completion do nothing.
  ui::View::animate(
      kFadeSeconds, [button] { button->setAlpha(0); },
      [weak](bool) {
        if (auto self = weak.lock()) self->removeFromSuperview();
      });
}
