#pragma once
// The root screen of the tab edition: the shelf, store and settings tabs under the one
// navigation bar of the application's navigation stack. The store tab shows a search box as
// the navigation title; "gotoBookShelf" and "gotoBookStore" switch tabs; on the first launch
// of a version the shelf's first-use overlay lies over everything.
#include <memory>
#include <string>

#include "base/Notifications.h"
#include "ui/TabBarController.h"
#include "ui/ViewController.h"

class HVZBookShelfVC;
class HVZBookStoreVC;
class HVZSettingVC;

class HVZRootVC : public ui::ViewController, public ui::TabBarControllerDelegate {
 public:
  static constexpr double kItemSpacingPer375 = 113;

  HVZRootVC();
  ~HVZRootVC() override;

  void loadView() override;
  void viewDidLoad() override;
  void viewWillAppear(bool animated) override;

  void setControllerTitle(const std::string& title);
  void configNavTitleView();
  void searchTapAction();
  void gotoShelf();
  void gotoStore();

  bool tabBarControllerShouldSelectViewController(ui::TabBarController& tabBarController,
                                                  ui::ViewController& viewController) override;
  void tabBarControllerDidSelectViewController(ui::TabBarController& tabBarController,
                                               ui::ViewController& viewController) override;

  const std::shared_ptr<HVZBookShelfVC>& shelfVC() const { return shelfVC_; }
  const std::shared_ptr<HVZBookStoreVC>& storeVC() const { return storeVC_; }
  const std::shared_ptr<HVZSettingVC>& settingVC() const { return settingVC_; }
  const std::shared_ptr<ui::TabBarController>& tabBarController() const { return tabBarController_; }
  ui::ViewController* selectViewController() const { return selectViewController_; }
  long selectedIndex() const { return selectedIndex_; }
  // The first-use overlay while it is shown.
  std::shared_ptr<ui::View> tutorialOverlay() const { return overlay_.lock(); }

 private:
  std::shared_ptr<HVZBookShelfVC> shelfVC_;
  std::shared_ptr<HVZBookStoreVC> storeVC_;
  std::shared_ptr<HVZSettingVC> settingVC_;
  ui::ViewController* selectViewController_ = nullptr;
  ui::ViewController* lastSelectViewController_ = nullptr;
  long selectedIndex_ = 0;
  std::shared_ptr<ui::TabBarController> tabBarController_;
  base::Observation shelfObservation_;
  base::Observation storeObservation_;
  std::weak_ptr<ui::View> overlay_;
};
