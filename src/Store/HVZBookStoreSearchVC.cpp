#include "Store/HVZBookStoreSearchVC.h"

#include "Utilites/ToolUtility.h"
#include "ui/NavigationController.h"

void HVZBookStoreSearchVC::viewDidLoad() {
  view()->setBackgroundColor(gfx::Color::white());
  setTitle("搜索");
  std::weak_ptr<HVZBookStoreSearchVC> weak = std::static_pointer_cast<HVZBookStoreSearchVC>(sharedController());
  ToolUtility::setLeftBackNavItem(*this, [weak] {
    auto self = weak.lock();
    if (!self) return;
    if (auto nav = self->navigationController()) nav->popViewControllerAnimated(true);
  });
}
