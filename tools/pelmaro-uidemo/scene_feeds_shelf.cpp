/*
 * Builds two scenes on the drawer edition's bookshelf controller. Both first reach that controller
 * through drawerShelf: it clears the window's root controller, takes the drawer container's centre
 * RootViewController, and returns the first controller of its shelf navigation stack, or null when
 * any link in that chain is missing. The feeds scene then seeds the recently-read list and
 * switches the shelf to its grouped grid. The list scene switches it to list mode. Each scene
 * succeeds only if the view its mode builds exists.
 */
#include "scene_feeds_shelf.h"

#include <cstdio>

#include "Drawer/RootViewController.h"
#include "Drawer/XRBookShelfViewController.h"
#include "ReadCore/Library/JWBookManager.h"
#include "ReadCore/Library/JWGridBookManager.h"
#include "Shell/AppDelegate.h"
#include "ui/DrawerController.h"
#include "ui/NavigationController.h"

namespace uidemo {

namespace {

// The drawer edition's grid shelf, as the drawer scene shows it.
std::shared_ptr<XRBookShelfViewController> drawerShelf(const char* scene) {
  auto app = AppDelegate::shareApplicationDelegate();
  if (!app || !app->window()) {
    std::fprintf(stderr, "%s scene: no launched application\n", scene);
    return nullptr;
  }
  app->changeWindowRootViewController(nullptr, false);
  auto drawer = app->mmController();
  auto root = drawer ? std::dynamic_pointer_cast<RootViewController>(drawer->centerViewController()) : nullptr;
  if (!root || !root->shelfNavController()) return nullptr;
  auto shelf =
      std::dynamic_pointer_cast<XRBookShelfViewController>(root->shelfNavController()->viewControllers().front());
  return shelf && shelf->shelfView() ? shelf : nullptr;
}

}  // namespace

bool startFeedsShelfScene(ui::Window&) {
  auto shelf = drawerShelf("feeds-shelf");
  if (!shelf) return false;

  // The recently-read header shows the books read last: the library's first two.
  auto& model = JWGridBookManager::shareManager();
  // Seeds only an empty list, so running the scene again adds no duplicates.
  if (model.latestReadBookCount() == 0) {
    auto books = JWBookManager::manager().allBooks();
    // Counts down and inserts each book at position 0, so the library's first book ends up first.
    // With five books, books[1] goes in, then books[0] goes in front of it. An empty library
    // inserts nothing.
    for (size_t i = std::min<size_t>(books.size(), 2); i-- > 0;) model.insertLatestReadBook(books[i].get(), 0);
  }

  shelf->showGroupedShelf();
  return shelf->gridOperater() != nullptr;
}

bool startListShelfScene(ui::Window&) {
  auto shelf = drawerShelf("list-shelf");
  if (!shelf) return false;
  shelf->showListMode();
  return shelf->shelfView()->tbTableView() != nullptr;
}

}  // namespace uidemo
