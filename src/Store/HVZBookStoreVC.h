#pragma once
// The store tab. While the store-review switch is off, the whole tab is the list of one fixed
// relayed ranking; while it is on, a paged container with the rankings page ("排行") and the
// categories page ("分类") under a 30-point title strip. The switch is read once, when the
// view loads. Every store page pushes onto the root's navigation controller. Main thread.
#include <memory>

#include "Store/TNNavTabBarController.h"
#include "ui/ViewController.h"

namespace ui {
class NavigationController;
}
class HVZSearchListVC;

class HVZBookStoreVC : public ui::ViewController, public TNNavTabBarControllerDelegate {
 public:
  static constexpr const char* kReviewRankingId = "54d42d92321052167dfb75e3";

  // Keeps the root's navigation controller (not owned) for its pushes.
  void setNavController(const std::shared_ptr<ui::NavigationController>& nav) { nav_ = nav; }
  std::shared_ptr<ui::NavigationController> navController() const { return nav_.lock(); }
  void viewDidLoad() override;
  bool bFocusAtIndex(int64_t) override { return false; }

  const std::shared_ptr<TNNavTabBarController>& tnNav() const { return tnNav_; }
  const std::shared_ptr<HVZSearchListVC>& listVC() const { return listVC_; }

 private:
  std::weak_ptr<ui::NavigationController> nav_;
  std::shared_ptr<TNNavTabBarController> tnNav_;
  std::shared_ptr<HVZSearchListVC> listVC_;
};
