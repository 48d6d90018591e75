#pragma once
// A one-page book list with one native ad row, in two roles: a whole relayed ranking (its
// `rankId` set; the store tab while the store-review switch is off), loaded in one request
// under the busy indicator and given a fresh ad row each time it is shown again; or the
// results of a search handed over by the search page. A row opens the book page; the ad row
// reports its tap to the native-ad switcher. Main thread.
#include <memory>
#include <string>
#include <vector>

#include "Ads/VQAdDelegate.h"
#include "OnlineSources/Records/ZSBook.h"
#include "Utilites/Network/JWRequest.h"
#include "ui/TableView.h"
#include "ui/ViewController.h"

namespace ui {
class NavigationController;
}
class VQAdvertiseApp;
class VQOLZSRankBookListRequest;

class HVZSearchListVC : public ui::ViewController,
                        public ui::TableViewDataSource,
                        public ui::TableViewDelegate,
                        public VQAdDelegate {
 public:
  static constexpr const char* kCellIdentifier = "hvzSearchListCellIdentifier";
  static std::shared_ptr<HVZSearchListVC> initWithRankId(const std::string& rankId);
  ~HVZSearchListVC() override;

  std::vector<std::shared_ptr<ZSBook>>& bookArray() { return bookArray_; }
  void setBookArray(std::vector<std::shared_ptr<ZSBook>> books) { bookArray_ = std::move(books); }
  const std::string& navTitle() const { return navTitle_; }
  void setNavTitle(const std::string& title) { navTitle_ = title; }
  const std::string& rankId() const { return rankId_; }
  void setRankId(const std::string& id) { rankId_ = id; }
  void setNavController(const std::shared_ptr<ui::NavigationController>& nav) { nav_ = nav; }
  std::shared_ptr<ui::NavigationController> navController() const { return nav_.lock(); }
  bool isRankingRole() const { return !rankId_.empty(); }
  const std::shared_ptr<ui::TableView>& listView() const { return listView_; }

  void viewDidLoad() override;
  void viewWillAppear(bool animated) override;
  void viewWillDisappear(bool animated) override;
  void loadmoreData();
  void configNavition();
  void doBack();
  void loadNativeAd();
  void prepareNativeAd();
  void vqAdClicked();

  // The request's answer (it is sent with these two).
  void requestCompleted(const std::shared_ptr<JWRequest>& request);
  void requestFailed(const std::shared_ptr<JWRequest>& request);
  bool shouldRetryRequest(const std::shared_ptr<JWRequest>&) { return true; }
  void retryRequest(const std::shared_ptr<JWRequest>&) { loadmoreData(); }
  void doNotRetryRequest(const std::shared_ptr<JWRequest>&) {}

  void adVQInitFinish() override {}
  void adsVQNativeLoadSuccess() override;
  void adsVQInterstitialAdPresent() override {}
  void adsVQInterstitialAdDidDismiss() override {}
  bool adsVQInterstitialAdDidExpireAd() override { return true; }
  void adsVQInterstitialAdClosed(bool) override {}
  std::shared_ptr<ui::ViewController> presentVCforModel() override;

  int tableViewNumberOfRowsInSection(ui::TableView& tableView, int section) override;
  std::shared_ptr<ui::TableViewCell> tableViewCellForRowAtIndexPath(ui::TableView& tableView,
                                                                    const ui::IndexPath& indexPath) override;
  std::optional<double> tableViewHeightForRowAtIndexPath(ui::TableView&, const ui::IndexPath&) override {
    return 121.5;
  }
  void tableViewDidSelectRowAtIndexPath(ui::TableView& tableView, const ui::IndexPath& indexPath) override;

 private:
  std::shared_ptr<HVZSearchListVC> self();
  std::shared_ptr<ui::NavigationController> pushingController() const;

  std::shared_ptr<VQAdvertiseApp> vqAppData_;
  bool firstLoad_ = false;
  std::shared_ptr<VQOLZSRankBookListRequest> vqRankRequest_;
  std::shared_ptr<ui::TableView> listView_;
  std::vector<std::shared_ptr<ZSBook>> bookArray_;
  std::string navTitle_;
  std::string rankId_;
  std::weak_ptr<ui::NavigationController> nav_;
};
