#include "Ads/AppCenterViewController.h"

#include "ui/BarButtonItem.h"
#include "ui/NavigationItem.h"

void AppCenterViewController::viewDidLoad() {
  view()->setBackgroundColor(gfx::Color::white());
  setTitle(kTitle);
  std::weak_ptr<ui::ViewController> weak = sharedController();
  navigationItem().setLeftBarButtonItem(ui::BarButtonItem::withTitle("返回", [weak](ui::BarButtonItem&) {
    if (auto self = weak.lock()) self->dismissViewController(true);
  }));
}
