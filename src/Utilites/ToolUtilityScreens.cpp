// The class methods of ToolUtility that stand on the screens and the online parameters: the back
// button, the screen's bounds, the maker's servers and the online switches, and the plain alert.
// Apart from the plain helpers (ToolUtility.cpp), which the reading core links without the window
// or the network.
#include "Utilites/ToolUtility.h"
#include "Utilites/UIImageEx.h"
#include "Utilites/Network/XROnlineParmManager.h"
#include "base/Bundle.h"
#include "svc/Analytics.h"
#include "ui/AlertView.h"
#include "ui/BarButtonItem.h"
#include "ui/Button.h"
#include "ui/NavigationItem.h"
#include "ui/Screen.h"
#include "ui/ViewController.h"

void ToolUtility::setLeftBackNavItem(ui::ViewController& screen, std::function<void()> action) {
  auto button = ui::Button::create(ui::ButtonType::Custom);
  auto image = UIImageEx::imageNamed("nav_back_n");
  button->setImage(image, ui::ControlStateNormal);
  button->setImage(image, ui::ControlStateHighlighted);
  button->setImageEdgeInsets(gfx::EdgeInsets(6, 5, 6, 5));
  button->setBackgroundColor(gfx::Color::clear());
  button->setBounds(gfx::Rect(0, 0, 20, 30));
  button->addAction(ui::ControlEventTouchUpInside, [action = std::move(action)](ui::Control&, const ui::Event*) {
    if (action) action();
  });
  screen.navigationItem().setLeftBarButtonItems(
      {ui::BarButtonItem::fixedSpace(-10), ui::BarButtonItem::withCustomView(button)});
}

void showAlert(const std::string& message) {
  auto alert = std::make_shared<ui::AlertView>("Pelmaro", message, base::Bundle::localizedString("OK"),
                                               std::vector<std::string>{});
  alert->show();
}

gfx::Rect ToolUtility::viewBoundRect() { return ui::Screen::main().bounds(); }

namespace {
std::optional<bool> gStoreSourceForTesting;
}  // namespace

bool ToolUtility::bVQBookStore() { return gStoreSourceForTesting.value_or(true); }
void ToolUtility::setBVQBookStoreForTesting(std::optional<bool> value) { gStoreSourceForTesting = value; }

bool ToolUtility::bShouldReview() {
  auto value = svc::Analytics::getConfigParams("bShouldReview");
  return value && *value != "0";
}

bool ToolUtility::bReadingNativeScreenAd() { return svc::Analytics::getConfigParams("bUseNativeScreenAd") == "1"; }

bool ToolUtility::bAppstoreOnline() { return XROnlineParmManager::shareManager().bOnAppStore(); }
