#pragma once
// Controllers switched by a tab bar at the bottom. The selected controller's view fills the
// tab bar controller's view (under the bar). Its view may be put into another controller's
// view without containment: the controllers inside then follow the window rule.
// Main thread only.
#include <memory>
#include <vector>

#include "ui/TabBar.h"
#include "ui/ViewController.h"

namespace ui {

class TabBarController;

// Asked and told about selections made by a tap on the bar (not about programmatic ones).
// Held weakly.
class TabBarControllerDelegate {
 public:
  virtual ~TabBarControllerDelegate() = default;
  // False keeps the current selection.
  virtual bool tabBarControllerShouldSelectViewController(TabBarController& /*tabBarController*/,
                                                          ViewController& /*viewController*/) {
    return true;
  }
  virtual void tabBarControllerDidSelectViewController(TabBarController& /*tabBarController*/,
                                                       ViewController& /*viewController*/) {}
};

class TabBarController : public ViewController {
 public:
  TabBarController();
  ~TabBarController() override;

  const std::vector<std::shared_ptr<ViewController>>& viewControllers() const { return controllers_; }
  // Makes them the children and the bar's items (their tabBarItem); selects the first
  // (or keeps the selected one when it stays).
  void setViewControllers(std::vector<std::shared_ptr<ViewController>> controllers, bool animated = false);
  // -1 when there are no controllers. Out-of-range indexes are ignored.
  long selectedIndex() const { return selectedIndex_; }
  void setSelectedIndex(long index);
  std::shared_ptr<ViewController> selectedViewController() const;
  // Controllers not in the list are ignored.
  void setSelectedViewController(const std::shared_ptr<ViewController>& controller);

  void setDelegate(std::weak_ptr<TabBarControllerDelegate> delegate) { delegate_ = std::move(delegate); }
  std::shared_ptr<TabBarControllerDelegate> delegate() const { return delegate_.lock(); }

  const std::shared_ptr<TabBar>& tabBar();

  // What a tap on the bar's item at `index` does: asks the delegate, selects, tells it.
  void userSelectedIndex(long index);

  void loadView() override;

 private:
  void show(long index);
  std::vector<std::shared_ptr<ViewController>> controllers_;
  std::shared_ptr<TabBar> bar_;
  std::shared_ptr<View> container_;
  std::weak_ptr<TabBarControllerDelegate> delegate_;
  long selectedIndex_ = -1;
  std::shared_ptr<ViewController> shown_;
};

}  // namespace ui
