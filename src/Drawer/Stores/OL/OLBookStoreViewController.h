#pragma once
// The OL store's root, the drawer root's store while the store is live: three tabs (the
// rankings "排行榜", the categories "分类", the search "搜索" of the TB store with book type 0)
// inside the store's navigation stack. The ranking list shows the relayed ZS rankings (or,
// with the ZS source, the service's own with the ETag road) in two sections headed "男生" and
// "女生" by position; the composite rankings carry the brand names "综合热门榜", "综合留存榜"
// and "综合完结榜", and the service's other composite rankings are left out.
//
// An answer that cannot be read leaves the rankings shown before, ends the loading state and,
// on an empty list, shows "暂无内容" (a pull-down asks again). Main thread.
#include <memory>
#include <string>
#include <vector>

#include "Drawer/Stores/StoreTabRoot.h"
#include "OnlineSources/Records/ZSRank.h"
#include "Store/StoreRequests.h"
#include "Store/XRBookStoreBaseViewController.h"
#include "Utilites/Widgets/MCTableViewCell.h"

class OLBookStoreCategoryViewController;
class VQOLZSRankGenderRequest;
class ZSRankListRequest;

class OLBookStoreRankCell : public MCTableViewCell {
 public:
  static constexpr const char* kReuseIdentifier = "rankCell";
  explicit OLBookStoreRankCell(ui::TableViewCellStyle style = ui::TableViewCellStyle::Default,
                               std::string reuseIdentifier = kReuseIdentifier);
  void setUpSubviews() override;
  void requestLayoutWithTitle(const std::string& title, const gfx::Image& icon);
  void layoutSubviews() override;
  const std::shared_ptr<ui::Label>& titleLabel() const { return titleLabel_; }
  const std::shared_ptr<ui::ImageView>& iconView() const { return iconView_; }

 private:
  std::shared_ptr<ui::ImageView> iconView_;
  std::shared_ptr<ui::Label> titleLabel_;
};

class OLBookStoreRankListViewController : public XRBookStoreBaseViewController {
 public:
  OLBookStoreRankListViewController();
  ~OLBookStoreRankListViewController() override;

  // 3 (brand word and "完"), 1 (brand word and "热"), 4 (brand word, neither), 2 ("留存率"
  // without the brand word), 0 otherwise.
  static int getRankType(const ZSRank& rank);
  static bool isHotRank(const ZSRank& rank);
  static bool isKeepRank(const ZSRank& rank);
  // The sections of the rankings by gender, one per gender in their order, with the composite
  // rankings named.
  static std::vector<Section> sectionsOf(const std::vector<VQOLZSRankGroup>& groups);

  void setNavController(const std::shared_ptr<ui::NavigationController>& nav) { nav_ = nav; }
  std::shared_ptr<ui::NavigationController> navController() const;

  void viewDidLoad() override;
  void viewWillDisappear(bool animated) override;
  void loadmoreData() override;
  void refreshData() override;
  void retryRequest(const std::shared_ptr<JWRequest>& request) override;
  void doNotRetryRequest(const std::shared_ptr<JWRequest>& request) override;
  double dataCellHeight(const ui::IndexPath&) override { return 50; }
  std::string titleForHeaderInSection(int section) override { return section == 0 ? "男生" : "女生"; }
  std::shared_ptr<ui::TableViewCell> createCellForTableView(ui::TableView& tableView,
                                                            const ui::IndexPath& indexPath) override;
  void dataSelectActionAtIndexPath(const ui::IndexPath& indexPath) override;
  // The answers of the ZS and the maker's ranking lists (a failure ends in requestFailed).
  void rankListCompleted(const std::shared_ptr<JWRequest>& request);
  void vqRankListCompleted(const std::shared_ptr<JWRequest>& request);

  const std::shared_ptr<VQOLZSRankGenderRequest>& vqRankListRequest() const { return vqRankListRequest_; }
  const std::shared_ptr<ZSRankListRequest>& rankListRequest() const { return rankListRequest_; }

 private:
  void endLoading();
  void rankListAnswered(bool zs);
  std::shared_ptr<ZSRankListRequest> rankListRequest_;
  std::shared_ptr<VQOLZSRankGenderRequest> vqRankListRequest_;
  std::weak_ptr<ui::NavigationController> nav_;
};

class OLBookStoreViewController : public StoreTabRoot {
 public:
  void viewDidLoad() override;

  const std::shared_ptr<OLBookStoreRankListViewController>& rankListViewController() const { return rankList_; }
  const std::shared_ptr<OLBookStoreCategoryViewController>& categoryViewController() const { return category_; }
  // The TB search (store-source switch on) or the OL search.
  const std::shared_ptr<ui::ViewController>& searchViewController() const { return search_; }

 protected:
  std::optional<std::string> titleForTab(const ui::ViewController& tab) const override;
  void prepareTabBar(MCTabBarController& tabs) override;

 private:
  std::shared_ptr<OLBookStoreRankListViewController> rankList_;
  std::shared_ptr<OLBookStoreCategoryViewController> category_;
  std::shared_ptr<ui::ViewController> search_;
};
