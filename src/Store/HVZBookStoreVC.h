#pragma once
// The store tab. Today: an empty page under the root's navigation bar; the store's lists come
// with the store subsystem.
#include <memory>

#include "ui/ViewController.h"

namespace ui {
class NavigationController;
}

class HVZBookStoreVC : public ui::ViewController {
 public:
  // Keeps the root's navigation controller (not owned) for its pushes.
  void setNavController(const std::shared_ptr<ui::NavigationController>& nav) { nav_ = nav; }
  std::shared_ptr<ui::NavigationController> navController() const { return nav_.lock(); }
  void viewDidLoad() override;

 private:
  std::weak_ptr<ui::NavigationController> nav_;
};
