#include "Shell/HVZSettingVC.h"

#include "Utilites/ToolUtility.h"
#include "gfx/Font.h"
#include "ui/Label.h"

void HVZSettingVC::viewDidLoad() {
  auto v = view();
  v->setBackgroundColor(gfx::Color::fromRGBA8(0xf3, 0xed, 0xf5));
  auto label = std::make_shared<ui::Label>(gfx::Rect(0, 120, v->bounds().width(), 30));
  label->setText("版本 " + ToolUtility::appVersionNumberDisplayString());
  label->setFont(gfx::Font::systemFont(15));
  label->setTextColor(gfx::Color::fromRGBA8(0x95, 0x95, 0x95));
  label->setTextAlignment(gfx::TextAlignment::Center);
  v->addSubview(label);
}
