/*
 * Puts a tab bar controller's view inside this controller's view and acts as its delegate,
 * forwarding appearance events to whichever tab is in front. loadView must run before installTabs,
 * because installTabs dereferences tabBarController_ without a check. On a change, the
 * should-select callback stores the leaving tab in lastSelectViewController_, and the did-select
 * callback finishes that tab's events. Did-select then records the new front tab and index, and
 * may retitle the page.
 */
#include "Drawer/Stores/StoreTabRoot.h"

#include "Store/StoreLook.h"

StoreTabRoot::~StoreTabRoot() = default;

void StoreTabRoot::setControllerTitle(const std::string& title) { setPageTitle(*this, title, kStoreTitleStyle); }

std::string StoreTabRoot::controllerTitle() { return pageTitle(*this); }

void StoreTabRoot::loadView() {
  ui::ViewController::loadView();
  tabBarController_ = std::make_shared<MCTabBarController>();
  // The delegate is this controller's own shared pointer, so sharedController() must already
  // return a StoreTabRoot.
  tabBarController_->setDelegate(std::static_pointer_cast<StoreTabRoot>(sharedController()));
  prepareTabBar(*tabBarController_);
  auto tabs = tabBarController_->view();
  // The tab view fills the root's bounds and resizes with it in both directions.
  tabs->setFrame(view()->bounds());
  tabs->setAutoresizingMask(ui::AutoresizingFlexibleWidth | ui::AutoresizingFlexibleHeight);
  view()->addSubview(tabs);
}

void StoreTabRoot::installTabs(std::vector<std::shared_ptr<ui::ViewController>> tabs) {
  tabBarController_->setViewControllers(std::move(tabs));
  // selectedIndex_ is 0 until a change, so the first install shows tab 0 and a later install
  // restores the last chosen index.
  tabBarController_->setSelectedIndex(selectedIndex_);
  selectViewController_ = tabBarController_->selectedViewController();
}

void StoreTabRoot::viewWillAppear(bool animated) {
  // Events arriving before loadView, or with no tab in front, are dropped.
  if (auto tab = tabBarController_ ? tabBarController_->selectedViewController() : nullptr)
    tab->viewWillAppear(animated);
}

void StoreTabRoot::viewDidAppear(bool animated) {
  if (tabBarController_) tabBarController_->recolorTabBarTitleLabels();
  if (auto tab = tabBarController_ ? tabBarController_->selectedViewController() : nullptr)
    tab->viewDidAppear(animated);
}

void StoreTabRoot::viewWillDisappear(bool animated) {
  if (auto tab = tabBarController_ ? tabBarController_->selectedViewController() : nullptr)
    tab->viewWillDisappear(animated);
}

void StoreTabRoot::viewDidDisappear(bool animated) {
  if (auto tab = tabBarController_ ? tabBarController_->selectedViewController() : nullptr)
    tab->viewDidDisappear(animated);
}

bool StoreTabRoot::tabBarControllerShouldSelectViewController(ui::TabBarController& tabBarController,
                                                              ui::ViewController& viewController) {
  // A tap on the tab already in front is refused, so it sends no appearance events.
  if (&viewController == selectViewController_.lock().get()) return false;
  viewController.viewWillAppear(false);
  auto leaving = tabBarController.selectedViewController();
  // Kept weak until did-select sends it did-disappear and clears it.
  lastSelectViewController_ = leaving;
  if (leaving) leaving->viewWillDisappear(false);
  return true;
}

void StoreTabRoot::tabBarControllerDidSelectViewController(ui::TabBarController& tabBarController,
                                                           ui::ViewController& viewController) {
  viewController.viewDidAppear(false);
  if (auto last = lastSelectViewController_.lock()) last->viewDidDisappear(false);
  lastSelectViewController_.reset();
  selectViewController_ = tabBarController.selectedViewController();
  selectedIndex_ = tabBarController.selectedIndex();
  // nullopt from titleForTab leaves the current title in place.
  if (auto title = titleForTab(viewController)) setControllerTitle(*title);
  tabBarController_->recolorTabBarTitleLabels();
}

void StoreTabRoot::selectTab(long index) {
  if (tabBarController_) tabBarController_->userSelectedIndex(index);
}
