/*
 * Builds the TB store's three tab pages, hands each the store's navigation controller and a tab
 * item, installs them in rank, category, search order, and maps each page back to its bar title.
 */
#include "Drawer/Stores/TB/TBStoreViewController.h"

#include "Drawer/Stores/TB/TBRankViewController.h"
#include "Drawer/Stores/TB/TBSearchViewController.h"
#include "Utilites/UIImageEx.h"
#include "ui/NavigationController.h"
#include "ui/TabBar.h"

void TBStoreViewController::prepareTabBar(MCTabBarController& tabs) {
  // The tab bar background is made stretchable with caps of 2 so it fills whatever width the bar
  // has.
  tabs.setBackgroundImage(UIImageEx::imageNamed("bookStoreTabBarBG").stretchable(2, 2));
}

void TBStoreViewController::viewDidLoad() {
  auto nav = navigationController();
  rankViewController_ = std::make_shared<TBRankViewController>();
  categoryViewController_ = std::make_shared<TBCategoryViewController>();
  searchViewController_ = std::make_shared<TBSearchViewController>();
  // All three pages push onto the navigation stack that holds this root, fetched once before they
  // are installed.
  rankViewController_->setNavController(nav);
  categoryViewController_->setNavController(nav);
  searchViewController_->setNavController(nav);
  // Each item uses the named image, the same name with "_s" appended when selected, both drawn in
  // their own colours; the tag is the tab's 1-based position.
  auto item = [](ui::ViewController& tab, const char* title, const char* image, int tag) {
    auto& it = tab.tabBarItem();
    it.setTitle(title);
    it.setImage(UIImageEx::imageNamed(image));
    it.setSelectedImage(UIImageEx::imageNamed(std::string(image) + "_s"));
    it.setRenderingMode(ui::ImageRenderingMode::AlwaysOriginal);
    it.setTag(tag);
  };
  item(*rankViewController_, "排行榜", "tabTop", 1);
  item(*categoryViewController_, "分类", "tabCateory", 2);
  item(*searchViewController_, "搜索", "tabSearch", 3);
  installTabs({rankViewController_, categoryViewController_, searchViewController_});
  setControllerTitle("排行榜");
}

// Matches by identity, so only these three instances get a title; any other tab yields no title.
std::optional<std::string> TBStoreViewController::titleForTab(const ui::ViewController& tab) const {
  if (&tab == rankViewController_.get()) return "排行榜";
  if (&tab == categoryViewController_.get()) return "分类";
  if (&tab == searchViewController_.get()) return "搜索";
  return std::nullopt;
}
