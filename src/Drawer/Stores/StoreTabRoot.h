#pragma once
// What the older stores' tab roots share (OLBookStoreViewController, TBStoreViewController): a
// tab bar controller whose view lies inside the root's own view without being a child
// controller, so each tab pushes onto the root's navigation stack and the root hands its
// appearance events to the tab in front. A tap on the tab already in front does nothing; a
// change sends the new tab will-appear and the old will-disappear, then did-appear and
// did-disappear, and sets the navigation title of the new tab. Main thread.
#include <memory>
#include <string>
#include <vector>

#include "Utilites/Widgets/MCTabBarController.h"
#include "ui/ViewController.h"

class StoreTabRoot : public ui::ViewController, public ui::TabBarControllerDelegate {
 public:
  ~StoreTabRoot() override;

  const std::shared_ptr<MCTabBarController>& tabBarController() const { return tabBarController_; }
  long selectedIndex() const { return selectedIndex_; }
  std::shared_ptr<ui::ViewController> selectViewController() const { return selectViewController_.lock(); }
  std::shared_ptr<ui::ViewController> lastSelectViewController() const { return lastSelectViewController_.lock(); }

  // A 200 x 34 label (clear, white bold system font 20, centred, shrinking to fit).
  void setControllerTitle(const std::string& title);
  std::string controllerTitle();

  void loadView() override;
  void viewWillAppear(bool animated) override;
  void viewDidAppear(bool animated) override;
  void viewWillDisappear(bool animated) override;
  void viewDidDisappear(bool animated) override;
  bool tabBarControllerShouldSelectViewController(ui::TabBarController& tabBarController,
                                                  ui::ViewController& viewController) override;
  void tabBarControllerDidSelectViewController(ui::TabBarController& tabBarController,
                                               ui::ViewController& viewController) override;
  // Taps the tab at `index` as a user would.
  void selectTab(long index);

 protected:
  // Installs the tabs and puts the one at selectedIndex in front.
  void installTabs(std::vector<std::shared_ptr<ui::ViewController>> tabs);
  // The title of a tab after a change; nullopt keeps the title as it was.
  virtual std::optional<std::string> titleForTab(const ui::ViewController& tab) const = 0;
  virtual void prepareTabBar(MCTabBarController&) {}

 private:
  std::shared_ptr<MCTabBarController> tabBarController_;
  long selectedIndex_ = 0;
  std::weak_ptr<ui::ViewController> selectViewController_;
  std::weak_ptr<ui::ViewController> lastSelectViewController_;
};
