/*
 * Draws a count badge. The constructor styles a centred white label whose font may shrink to 30%
 * to fit. create adds that label as a subview. setNum only stores the number and asks for layout,
 * and layoutSubviews then applies the text and the rounded shape.
 */
#include "Utilites/Widgets/XRNewView.h"

#include <string>

#include "gfx/Font.h"

XRNewView::XRNewView(const gfx::Rect& frame) : View(frame) {
  setBackgroundColor(gfx::Color::fromRGBA8(255, 0, 0));
  numberLabel_ = std::make_shared<ui::Label>(gfx::Rect());
  numberLabel_->setBackgroundColor(gfx::Color::clear());
  numberLabel_->setTextColor(gfx::Color::white());
  numberLabel_->setTextAlignment(gfx::TextAlignment::Center);
  numberLabel_->setFont(gfx::Font::systemFont(16));
  numberLabel_->setAdjustsFontSizeToFitWidth(true);
  numberLabel_->setMinimumScaleFactor(0.3);
}

std::shared_ptr<XRNewView> XRNewView::create(const gfx::Rect& frame) {
  auto badge = std::make_shared<XRNewView>(frame);
  badge->addSubview(badge->numberLabel_);
  return badge;
}

void XRNewView::setNum(long num) {
  num_ = num;
  setNeedsLayout();
}

void XRNewView::layoutSubviews() {
  if (num_ >= 1) numberLabel_->setText(std::to_string(num_));
  const gfx::Rect b = bounds();
  // A corner radius of half the height rounds the ends fully; a badge 20 high gets radius 10.
  layer().setCornerRadius(b.height() / 2);
  numberLabel_->setFrame({4, 4, b.width() - 8, b.height() - 8});
}
