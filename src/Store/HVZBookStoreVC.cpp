#include "Store/HVZBookStoreVC.h"

#include "gfx/Font.h"
#include "ui/Label.h"

void HVZBookStoreVC::viewDidLoad() {
  auto v = view();
  v->setBackgroundColor(gfx::Color::white());
  auto label = std::make_shared<ui::Label>(gfx::Rect(0, 200, v->bounds().width(), 30));
  label->setText("书城");
  label->setFont(gfx::Font::systemFont(17));
  label->setTextColor(gfx::Color::fromRGBA8(0x95, 0x95, 0x95));
  label->setTextAlignment(gfx::TextAlignment::Center);
  v->addSubview(label);
}
