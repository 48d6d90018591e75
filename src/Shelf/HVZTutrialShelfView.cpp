#include "Shelf/HVZTutrialShelfView.h"

#include "Utilites/UIImageEx.h"
#include "gfx/Font.h"
#include "ui/Button.h"
#include "ui/ImageView.h"
#include "ui/Label.h"

std::shared_ptr<HVZTutrialShelfView> HVZTutrialShelfView::create(const gfx::Rect& frame) {
  auto v = std::make_shared<HVZTutrialShelfView>(frame);
  v->build();
  return v;
}

HVZTutrialShelfView::HVZTutrialShelfView(const gfx::Rect& frame) : ui::View(frame) {
  setBackgroundColor(gfx::Color(0, 0, 0, 0.6));
}

void HVZTutrialShelfView::build() {
  const double w = bounds().width(), h = bounds().height();
  auto picture = std::make_shared<ui::ImageView>(UIImageEx::imageNamed("tutrial_longPress"));
  picture->setFrame({(w - 120) / 2, h * 0.3, 120, 120});
  addSubview(picture);
  auto label = std::make_shared<ui::Label>(gfx::Rect(0, h * 0.3 + 130, w, 30));
  label->setText(kText);
  label->setFont(gfx::Font::systemFont(17));
  label->setTextColor(gfx::Color::white());
  label->setTextAlignment(gfx::TextAlignment::Center);
  addSubview(label);
  close_ = std::make_shared<ui::Button>(gfx::Rect(w - 54, 28, 40, 40));
  close_->setImage(UIImageEx::imageNamed("close_n"));
  close_->setImage(UIImageEx::imageNamed("close_p"), ui::ControlStateHighlighted);
  std::weak_ptr<HVZTutrialShelfView> weak = std::static_pointer_cast<HVZTutrialShelfView>(shared_from_this());
  close_->addAction(ui::ControlEventTouchUpInside, [weak](ui::Control&, const ui::Event*) {
    if (auto self = weak.lock()) self->closeTapped();
  });
  addSubview(close_);
}

void HVZTutrialShelfView::closeTapped() {
  std::weak_ptr<HVZTutrialShelfView> weak = std::static_pointer_cast<HVZTutrialShelfView>(shared_from_this());
  auto button = close_;
  ui::View::animate(0.3, [button] { button->setAlpha(0); },
                    [weak](bool) {
                      if (auto self = weak.lock()) self->removeFromSuperview();
                    });
}
