/*
 * Hosts a tab bar controller inside the root view and fills it with the shelf, store and settings
 * controllers, each given the root's navigation controller so their pushes land on one stack. As
 * the tab bar's delegate it refuses a tap on the current tab and records the tab being left. It
 * then calls viewDidAppear and viewDidDisappear itself and swaps the navigation title.
 * selectViewController_, lastSelectViewController_ and selectedIndex_ carry this state between the
 * two callbacks, and two notification observers switch tabs from elsewhere.
 */
#include "Shell/HVZRootVC.h"

#include "Shelf/HVZBookShelfVC.h"
#include "Shelf/HVZTutrialShelfView.h"
#include "Shell/AppDelegate.h"
#include "Shell/HVZSettingVC.h"
#include "Store/HVZBookStoreSearchVC.h"
#include "Store/HVZBookStoreVC.h"
#include "Utilites/UIColorEx.h"
#include "Utilites/UIImageEx.h"
#include "Utilites/Widgets/PageLook.h"
#include "gfx/Font.h"
#include "ui/ImageView.h"
#include "ui/Label.h"
#include "ui/NavigationBar.h"
#include "ui/NavigationController.h"
#include "ui/NavigationItem.h"
#include "ui/Screen.h"
#include "ui/StatusBar.h"
#include "ui/TabBar.h"
#include "ui/TapGestureRecognizer.h"
#include "Utilites/NotificationNames.h"

namespace {

// Sets one tab's title, its normal and selected images drawn as they are, its tag and a 3-point
// upward title shift.
void styleItem(ui::TabBarItem& item, const std::string& title, const std::string& normal, const std::string& selected,
               int tag) {
  item.setTitle(title);
  item.setImage(UIImageEx::imageNamed(normal));
  item.setSelectedImage(UIImageEx::imageNamed(selected));
  item.setRenderingMode(ui::ImageRenderingMode::AlwaysOriginal);
  item.setTag(tag);
  item.setTitlePositionAdjustment({0, -3});
}

}  // namespace

HVZRootVC::HVZRootVC() = default;
HVZRootVC::~HVZRootVC() = default;

void HVZRootVC::loadView() {
  ui::ViewController::loadView();
  // The tab bar controller's view fills the root view and resizes with it; the controller is made
  // delegate so the select callbacks below run.
  tabBarController_ = std::make_shared<ui::TabBarController>();
  tabBarController_->setDelegate(std::static_pointer_cast<HVZRootVC>(sharedController()));
  auto root = view();
  auto tabView = tabBarController_->view();
  tabView->setFrame({0, 0, root->bounds().width(), root->bounds().height()});
  tabView->setAutoresizingMask(ui::AutoresizingFlexibleWidth | ui::AutoresizingFlexibleHeight);
  root->addSubview(tabView);
}

void HVZRootVC::viewDidLoad() {
  view()->setBackgroundColor(gfx::Color::white());

  auto nav = navigationController();
  shelfVC_ = std::make_shared<HVZBookShelfVC>();
  shelfVC_->setNavController(nav);
  settingVC_ = std::make_shared<HVZSettingVC>();
  settingVC_->setNavController(nav);
  storeVC_ = std::make_shared<HVZBookStoreVC>();
  storeVC_->setNavController(nav);

  // This order fixes the tab indices (shelf 0, store 1, settings 2), while the tags set below run
  // from 1 to 3.
  tabBarController_->setViewControllers({shelfVC_, storeVC_, settingVC_});

  auto& bar = *tabBarController_->tabBar();
  bar.setItemPositioning(ui::TabBarItemPositioning::Centered);
  // Spacing scales 113 points per 375 of screen width: 113 on a 375-wide screen and about 124.7 on
  // a 414-wide one.
  bar.setItemSpacing(ui::Screen::main().size().width * kItemSpacingPer375 / 375);

  styleItem(shelfVC_->tabBarItem(), "书架", "hzv_shelf_tabbar_normal", "hzv_shelf_tabbar_selete", 1);
  styleItem(storeVC_->tabBarItem(), "书城", "hzv_store_tabbar_normal", "hzv_store_tabbar_selete", 2);
  styleItem(settingVC_->tabBarItem(), "设置", "hzv_set_tabbar_normal", "hzv_set_tabbar_selete", 3);
  auto& tabAppearance = ui::TabBarItem::appearance();
  tabAppearance[ui::ControlStateNormal] = {gfx::Font::systemFont(11), UIColorEx::colorFromHex("959595")};
  tabAppearance[ui::ControlStateSelected] = {gfx::Font::systemFont(11), UIColorEx::colorFromHex("46befa")};
  auto& navAppearance = ui::NavigationBar::appearance();
  navAppearance.titleTextAttributes = {gfx::Font::boldSystemFont(16), gfx::Color::white()};
  navAppearance.shadowImage = gfx::Image();

  // Starts on selectedIndex_, which is 0 (the shelf) unless changed, and records that controller
  // so shouldSelect can refuse a repeat tap on it.
  tabBarController_->setSelectedIndex(selectedIndex_);
  selectViewController_ = tabBarController_->selectedViewController().get();

  // Observers capture a weak pointer, so a notification arriving after the root is gone does
  // nothing.
  std::weak_ptr<HVZRootVC> weak = std::static_pointer_cast<HVZRootVC>(sharedController());
  auto& center = base::NotificationCenter::defaultCenter();
  shelfObservation_ = center.addObserver(notify::kGotoBookShelf, nullptr, [weak](const base::Notification&) {
    if (auto self = weak.lock()) self->gotoShelf();
  });
  storeObservation_ = center.addObserver(notify::kGotoBookStore, nullptr, [weak](const base::Notification&) {
    if (auto self = weak.lock()) self->gotoStore();
  });

  auto app = AppDelegate::shareApplicationDelegate();
  // The overlay is added only when the application delegate exists and reports a first install.
  // overlay_ is weak, so tutorialOverlay returns null once nothing else holds the overlay.
  if (app && app->bFirstInstall()) {
    auto overlay = HVZTutrialShelfView::create(view()->bounds());
    // Over the navigation bar and the tab bar: on the navigation controller's view.
    if (nav)
      nav->view()->addSubview(overlay);
    else
      view()->addSubview(overlay);
    overlay_ = overlay;
  }
}

void HVZRootVC::viewWillAppear(bool) {
  ui::StatusBar::shared().setStyle(ui::StatusBarStyle::LightContent);
  if (auto nav = navigationController()) nav->setNavigationBarHidden(false, false);
}

void HVZRootVC::setControllerTitle(const std::string& title) {
  setPageTitle(*this, title, {.fontSize = 16, .width = 200, .shrinkToFit = true});
}

void HVZRootVC::configNavTitleView() {
  // Clears any earlier title view first. The box is the screen width minus 30 (345 × 31 on a
  // 375-wide screen), with the 52-wide icon-and-label group centred at (172.5, 15.5).
  navigationItem().setTitleView(nullptr);
  const double w = ui::Screen::main().size().width;
  auto box = std::make_shared<ui::View>(gfx::Rect(0, 0, w - 30, 31));
  box->setBackgroundColor(gfx::Color(1, 1, 1, 0.3));
  box->layer().setCornerRadius(3);
  box->setClipsToBounds(true);
  auto tap = std::make_shared<ui::TapGestureRecognizer>();
  // A tap anywhere in the box pushes the search page; the weak capture keeps the gesture from
  // owning the root.
  std::weak_ptr<HVZRootVC> weak = std::static_pointer_cast<HVZRootVC>(sharedController());
  tap->addAction([weak](ui::GestureRecognizer&) {
    if (auto self = weak.lock()) self->searchTapAction();
  });
  box->addGestureRecognizer(tap);

  auto group = std::make_shared<ui::View>(gfx::Rect(0, 0, 52, 31));
  group->setBackgroundColor(gfx::Color::clear());
  group->setCenter({(w - 30) / 2, 15.5});
  auto icon = std::make_shared<ui::ImageView>(gfx::Rect(0, 8, 15, 15));
  icon->setImage(UIImageEx::imageNamed("hzv_shelf_searchIcon"));
  auto label = std::make_shared<ui::Label>(gfx::Rect(20, 0, 33, 31));
  label->setText("搜索");
  label->setTextColor(gfx::Color::white());
  label->setFont(gfx::Font::systemFont(15));
  group->addSubview(icon);
  group->addSubview(label);
  box->addSubview(group);
  navigationItem().setTitleView(box);
}

void HVZRootVC::searchTapAction() {
  if (auto nav = navigationController()) nav->pushViewController(std::make_shared<HVZBookStoreSearchVC>(), true);
}

bool HVZRootVC::tabBarControllerShouldSelectViewController(ui::TabBarController& tabBarController,
                                                           ui::ViewController& viewController) {
  // Reselecting the tab already shown is refused; otherwise the tab being left is remembered for
  // the did-select step.
  if (&viewController == selectViewController_) return false;
  lastSelectViewController_ = tabBarController.selectedViewController().get();
  return true;
}

void HVZRootVC::tabBarControllerDidSelectViewController(ui::TabBarController& tabBarController,
                                                        ui::ViewController& viewController) {
  // Appearance calls are made here by hand, the new tab first and then the one left;
  // lastSelectViewController_ is then cleared so the pointer is not reused later.
  viewController.viewDidAppear(false);
  if (lastSelectViewController_) lastSelectViewController_->viewDidDisappear(false);
  lastSelectViewController_ = nullptr;
  selectViewController_ = &viewController;
  selectedIndex_ = tabBarController.selectedIndex();
  // Only the store and settings tabs change the title view; selecting the shelf leaves whatever
  // title view is there.
  if (&viewController == storeVC_.get())
    configNavTitleView();
  else if (&viewController == settingVC_.get())
    setControllerTitle("设置");
}

void HVZRootVC::gotoShelf() {
  tabBarController_->setSelectedViewController(shelfVC_);
  // Switches without the delegate steps and records only the shelf as selected, so a following tap
  // on it is refused.
  selectViewController_ = shelfVC_.get();
}

void HVZRootVC::gotoStore() {
  tabBarController_->setSelectedViewController(storeVC_);
  // Runs both delegate steps by hand after switching, which updates the selection state and sets
  // the store's search title; the result of the first step is ignored.
  tabBarControllerShouldSelectViewController(*tabBarController_, *storeVC_);
  tabBarControllerDidSelectViewController(*tabBarController_, *storeVC_);
}
