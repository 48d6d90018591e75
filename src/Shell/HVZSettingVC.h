#pragma once
// The settings tab (least form): a placeholder page under the root's navigation bar.
#include <memory>

#include "ui/ViewController.h"

namespace ui {
class NavigationController;
}

class HVZSettingVC : public ui::ViewController {
 public:
  void setNavController(const std::shared_ptr<ui::NavigationController>& nav) { nav_ = nav; }
  std::shared_ptr<ui::NavigationController> navController() const { return nav_.lock(); }
  void viewDidLoad() override;

 private:
  std::weak_ptr<ui::NavigationController> nav_;
};
