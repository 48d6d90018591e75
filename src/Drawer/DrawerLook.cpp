#include "Drawer/DrawerLook.h"

#include "Utilites/UIImageEx.h"
#include "base/Bundle.h"
#include "gfx/Font.h"
#include "ui/Label.h"
#include "ui/NavigationBar.h"
#include "ui/NavigationController.h"

std::string appDisplayName() {
  std::string name = base::Bundle::infoString("CFBundleDisplayName");
  return name.empty() ? "Pelmaro" : name;
}

std::shared_ptr<ui::Label> makeDrawerTitleLabel(const std::string& text, double width) {
  auto label = std::make_shared<ui::Label>(gfx::Rect(0, 0, width, 34));
  label->setBackgroundColor(gfx::Color::clear());
  label->setTextColor(gfx::Color::white());
  label->setFont(gfx::Font::boldSystemFont(22));
  label->setTextAlignment(gfx::TextAlignment::Center);
  label->setText(text);
  return label;
}

void setDrawerNavBarBackground(ui::NavigationBar& bar) {
  auto image = UIImageEx::imageNamed("navbar_v3");
  if (!image.isEmpty()) bar.setBackgroundImage(image.stretchable(1, 1));
}

void setDrawerNavBarBackground(ui::ViewController& page) {
  if (auto nav = page.navigationController()) setDrawerNavBarBackground(*nav->navigationBar());
}
