/*
 * Starts the three store scenes. Each one wraps a store page in an MCNavigationController with
 * drag-back and drag animation, gives its bar the drawer's navigation bar background, and installs
 * it as the window's root. OL and XR differ only in the flag passed to DrawerPages::store. TB
 * first seeds a user default.
 */
#include "scene_stores.h"

#include "Drawer/DrawerLook.h"
#include "Drawer/DrawerPages.h"
#include "Drawer/Stores/TB/TBMutiColorManage.h"
#include "Drawer/Stores/TB/TBStoreViewController.h"
#include "base/UserDefaults.h"
#include "Utilites/Widgets/MCNavigationController.h"
#include "ui/Window.h"

namespace uidemo {
namespace {

bool showStore(ui::Window& window, const std::shared_ptr<ui::ViewController>& store) {
  auto nav = MCNavigationController::create(store);
  nav->setCanDragBack(true);
  nav->setShowDragAnimation(true);
  setPageNavBarBackground(*nav->navigationBar(), kDrawerNavBar);
  ui::setRootViewController(window, nav);
  return true;
}

}  // namespace

bool startOLStoreScene(ui::Window& window) { return showStore(window, DrawerPages::store(true)); }
bool startXRStoreScene(ui::Window& window) { return showStore(window, DrawerPages::store(false)); }
bool startTBStoreScene(ui::Window& window) {
  // The TB lists show their colours: the scene turns the colour switch on when it was never set.
  auto& defaults = base::UserDefaults::standard();
  // Writes true only when the key is absent, so a stored false from an earlier run is kept.
  if (!defaults.objectExists(TBMutiColorManage::kModeKey)) defaults.setBool(TBMutiColorManage::kModeKey, true);
  return showStore(window, std::make_shared<TBStoreViewController>());
}

}  // namespace uidemo
