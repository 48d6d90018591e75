#pragma once
// The TB store's root: three tabs at the bottom (the rankings "排行榜", the categories "分类"
// and the search "搜索", book type 10) inside the store's navigation stack, whose title
// follows the tab in front. Nothing in the drawer edition opens it; pelmaro-uidemo shows it.
// Portrait only. Main thread.
#include <memory>

#include "Drawer/Stores/StoreTabRoot.h"

class TBRankViewController;
class TBCategoryViewController;
class TBSearchViewController;

class TBStoreViewController : public StoreTabRoot {
 public:
  void viewDidLoad() override;

  const std::shared_ptr<TBRankViewController>& rankViewController() const { return rankViewController_; }
  const std::shared_ptr<TBCategoryViewController>& categoryViewController() const { return categoryViewController_; }
  const std::shared_ptr<TBSearchViewController>& searchViewController() const { return searchViewController_; }

 protected:
  std::optional<std::string> titleForTab(const ui::ViewController& tab) const override;
  void prepareTabBar(MCTabBarController& tabs) override;

 private:
  std::shared_ptr<TBRankViewController> rankViewController_;
  std::shared_ptr<TBCategoryViewController> categoryViewController_;
  std::shared_ptr<TBSearchViewController> searchViewController_;
};
