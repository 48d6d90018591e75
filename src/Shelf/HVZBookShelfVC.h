#pragma once
// The shelf tab. Today: the library's books as a grid of covers and names, and an add
// tile that asks the tab root for the store ("gotoBookStore"). It hides the navigation bar
// while it is shown.
#include <memory>

#include "ui/ViewController.h"

namespace ui {
class NavigationController;
class View;
}

class HVZBookShelfVC : public ui::ViewController {
 public:
  static constexpr const char* kGotoBookStoreNotification = "gotoBookStore";

  // Keeps the root's navigation controller (not owned) for the screens the shelf pushes.
  void setNavController(const std::shared_ptr<ui::NavigationController>& nav) { nav_ = nav; }
  std::shared_ptr<ui::NavigationController> navController() const { return nav_.lock(); }

  void viewDidLoad() override;
  void viewWillAppear(bool animated) override;
  void viewWillDisappear(bool animated) override;

  // Lays the library out again.
  void reloadShelf();
  // What the add tile does.
  void addTileTapped();

 private:
  std::weak_ptr<ui::NavigationController> nav_;
  std::shared_ptr<ui::View> grid_;
};
