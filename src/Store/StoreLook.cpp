/*
 * Puts a centred, bold, white label into a page's navigation item as its title, and reads that
 * label's text back.
 */
#include "Store/StoreLook.h"

#include "gfx/Font.h"
#include "ui/Label.h"
#include "ui/NavigationItem.h"
#include "ui/ViewController.h"

void setStoreTitle(ui::ViewController& page, const std::string& title) {
  auto label = std::make_shared<ui::Label>(gfx::Rect(0, 0, 200, 34));
  label->setBackgroundColor(gfx::Color::clear());
  label->setTextColor(gfx::Color::white());
  label->setFont(gfx::Font::boldSystemFont(20));
  label->setAdjustsFontSizeToFitWidth(true);
  label->setTextAlignment(gfx::TextAlignment::Center);
  label->setText(title);
  page.navigationItem().setTitleView(label);
}

std::string storeTitle(ui::ViewController& page) {
  // Gives an empty string when the title view is missing or is not a Label.
  auto label = std::dynamic_pointer_cast<ui::Label>(page.navigationItem().titleView());
  return label ? label->text() : std::string();
}
