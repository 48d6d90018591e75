#include "scene_feeds_shelf.h"

#include <cstdio>

#include "Drawer/CustomGridView.h"
#include "Drawer/JWGridViewOperater.h"
#include "Drawer/RootViewController.h"
#include "Drawer/XRBookShelfViewController.h"
#include "ReadCore/Library/JWBookManager.h"
#include "ReadCore/Library/JWGridBookManager.h"
#include "Shell/AppDelegate.h"
#include "ui/DrawerController.h"
#include "ui/NavigationController.h"

namespace uidemo {

bool startFeedsShelfScene(ui::Window&) {
  auto app = AppDelegate::shareApplicationDelegate();
  if (!app || !app->window()) {
    std::fprintf(stderr, "feeds-shelf scene: no launched application\n");
    return false;
  }
  app->changeWindowRootViewController(nullptr, false);
  auto drawer = app->mmController();
  auto root = drawer ? std::dynamic_pointer_cast<RootViewController>(drawer->centerViewController()) : nullptr;
  if (!root || !root->shelfNavController()) return false;
  auto shelf =
      std::dynamic_pointer_cast<XRBookShelfViewController>(root->shelfNavController()->viewControllers().front());
  auto shelfView = shelf ? shelf->shelfView() : nullptr;
  if (!shelfView) return false;

  // The recently-read header shows the books read last: the library's first two.
  auto& model = JWGridBookManager::shareManager();
  if (model.latestReadBookCount() == 0) {
    auto books = JWBookManager::manager().allBooks();
    for (size_t i = std::min<size_t>(books.size(), 2); i-- > 0;) model.insertLatestReadBook(books[i].get(), 0);
  }

  auto operater = std::make_shared<JWGridViewOperater>();
  const gfx::Rect bounds = shelfView->bounds();
  auto grid = CustomGridView::make<CustomGridView>(gfx::Rect{0, 64, bounds.width(), bounds.height() - 64});
  grid->setIsVerticalScroll(true);
  grid->setBackgroundColor(shelfView->backgroundColor());
  grid->setDataSource(operater);
  grid->setDelegate(operater);
  operater->setJwGridView(grid);
  operater->setDelegate(shelf);
  shelf->setGridOperater(operater);
  shelfView->gridMoveView()->setHidden(true);
  shelfView->addSubview(grid);
  grid->reloadData();
  return true;
}

}  // namespace uidemo
