/*
 * Shows a list of books with at most one native ad row inserted among them. In the ranking role it
 * fetches the ranking named by rankId_, sizes its table for a tab page and pushes onto nav_.
 * Otherwise it shows a bookArray_ set before loading and pushes onto its own navigation
 * controller. After data arrives, loadNativeAd asks the shared XRNativeManagement for an ad of
 * type 3, but only while the store's ad switch is on. The ad's success callback inserts one row,
 * and selecting a row opens a book page or reports an ad click.
 */
#include "Store/HVZSearchListVC.h"

#include "Ads/Records/VQAdvertiseApp.h"
#include "Ads/VQAdvertiseStatisticsRequest.h"
#include "Ads/Records/VQURLType.h"
#include "Ads/XRAdvertiseJumpManager.h"
#include "Ads/XRNativeManagement.h"
#include "OnlineSources/Records/VQOLBook.h"
#include "OnlineSources/Records/ZSBookRank.h"
#include "Store/HVZSectionListCell.h"
#include "Store/HVZSectionListVC.h"
#include "Store/StoreLook.h"
#include "Store/StoreRequests.h"
#include "Store/XRBookStoreBaseViewController.h"
#include "Utilites/ToolUtility.h"
#include "Utilites/UIDeviceResolutions.h"
#include "Utilites/Widgets/JWAnimationView.h"
#include "Utilites/Widgets/PageLook.h"
#include "ui/AlertView.h"
#include "ui/Application.h"
#include "ui/NavigationController.h"

std::shared_ptr<HVZSearchListVC> HVZSearchListVC::initWithRankId(const std::string& rankId) {
  auto list = std::make_shared<HVZSearchListVC>();
  // With firstLoad_ false, the first viewWillAppear skips the ad refresh; each later appearance
  // runs it.
  list->firstLoad_ = false;
  list->rankId_ = rankId;
  return list;
}

HVZSearchListVC::~HVZSearchListVC() {
  if (vqRankRequest_) vqRankRequest_->cancel();
}

std::shared_ptr<HVZSearchListVC> HVZSearchListVC::self() {
  return std::static_pointer_cast<HVZSearchListVC>(sharedController());
}

// The ranking role pushes onto the stored nav_, which is null if that controller is gone. Other
// pages push onto their own navigation controller.
std::shared_ptr<ui::NavigationController> HVZSearchListVC::pushingController() const {
  return isRankingRole() ? nav_.lock() : navigationController();
}

// Ads present from the controller that pushes are sent to.
std::shared_ptr<ui::ViewController> HVZSearchListVC::presentVCforModel() { return pushingController(); }

void HVZSearchListVC::viewDidLoad() {
  configNavition();
  if (isRankingRole()) {
    // The ranking table starts at y 0 and is the screen height less 64 and 49.
    listView_ = std::make_shared<ui::TableView>(gfx::Rect(0, 0, mainScreenWidth(), mainScreenHeight() - 64 - 49),
                                                ui::TableViewStyle::Plain);
  } else {
    // A pushed page: the rows start under the navigation bar.
    const gfx::Rect b = view()->bounds();
    listView_ = std::make_shared<ui::TableView>(gfx::Rect(0, kPageTopBars, b.size.width, b.size.height - kPageTopBars),
                                                ui::TableViewStyle::Plain);
    listView_->setAutoresizingMask(ui::AutoresizingFlexibleWidth | ui::AutoresizingFlexibleHeight);
  }
  listView_->setDelegate(self());
  listView_->setDataSource(self());
  listView_->setSeparatorStyle(ui::TableViewCellSeparatorStyle::SingleLineEtched);
  listView_->setBackgroundColor(storeHex("f5f1ec"));
  listView_->setTableFooterView(std::make_shared<ui::View>());
  listView_->registerCellClass<HVZSectionListCell>(kCellIdentifier);
  view()->addSubview(listView_);
  // The load runs last, once the table exists, because both the ranking answer and the ad callback
  // reload it.
  loadmoreData();
}

void HVZSearchListVC::configNavition() {
  if (isRankingRole()) return;
  setTitle(navTitle_);
  std::weak_ptr<HVZSearchListVC> weak = self();
  ToolUtility::setLeftBackNavItem(*this, [weak] {
    if (auto s = weak.lock()) s->doBack();
  });
}

void HVZSearchListVC::doBack() {
  if (auto nav = navigationController()) nav->popViewControllerAnimated(true);
}

void HVZSearchListVC::viewWillAppear(bool) {
  // On a later appearance of a ranking page, every ad row is stripped, the table is reloaded if
  // anything was removed, and a fresh ad is requested. This keeps at most one ad row.
  if (isRankingRole() && firstLoad_) {
    bool removed = false;
    for (auto it = bookArray_.begin(); it != bookArray_.end();) {
      if ((*it)->bAd()) {
        it = bookArray_.erase(it);
        removed = true;
      } else {
        ++it;
      }
    }
    if (removed && listView_) listView_->reloadData();
    loadNativeAd();
  }
  firstLoad_ = true;
}

// Clears the shared manager's delegate so ad callbacks stop reaching a hidden page.
void HVZSearchListVC::viewWillDisappear(bool) { XRNativeManagement::shareManager().setVqAdsDelegate({}); }

void HVZSearchListVC::loadmoreData() {
  if (isRankingRole()) {
    // The animation covers the navigation controller's view, and only while it still exists.
    if (auto nav = nav_.lock()) JWAnimationView::animationWithMessage(std::nullopt, *nav->view(), true, false, 0);
    if (vqRankRequest_) vqRankRequest_->cancel();
    vqRankRequest_ = VQOLZSRankBookListRequest::create(rankId_);
    vqRankRequest_->start(self(), &HVZSearchListVC::requestCompleted, &HVZSearchListVC::requestFailed);
    return;
  }
  // Outside the ranking role the rows are already in bookArray_.
  if (listView_) listView_->reloadData();
  loadNativeAd();
}

void HVZSearchListVC::requestCompleted(const std::shared_ptr<JWRequest>&) {
  JWAnimationView::stopAnimation();
  auto rank = vqRankRequest_->ranking();
  if (!rank) return;
  // A null ranking keeps the old rows. A ranking without books empties the list.
  bookArray_ = rank->books().value_or(std::vector<std::shared_ptr<ZSBook>>{});
  if (listView_) listView_->reloadData();
  loadNativeAd();
}

void HVZSearchListVC::requestFailed(const std::shared_ptr<JWRequest>& request) {
  JWAnimationView::stopAnimation();
  // The retry alert appears only when shouldRetryRequest allows it. Retry goes to retryRequest and
  // cancel to doNotRetryRequest, and both capture the page weakly.
  if (!shouldRetryRequest(request)) return;
  auto alert =
      std::make_shared<ui::AlertView>("连接失败", "加载小说榜单数据失败。", "取消", std::vector<std::string>{"重试"});
  std::weak_ptr<HVZSearchListVC> weak = self();
  alert->otherAction = [weak, request](int) {
    if (auto s = weak.lock()) s->retryRequest(request);
  };
  alert->cancelAction = [weak, request] {
    if (auto s = weak.lock()) s->doNotRetryRequest(request);
  };
  alert->show();
}

void HVZSearchListVC::loadNativeAd() {
  if (XRBookStoreBaseViewController::storeNativeAdOn()) prepareNativeAd();
}

void HVZSearchListVC::prepareNativeAd() {
  auto& switcher = XRNativeManagement::shareManager();
  switcher.setVqAdsDelegate(self());
  switcher.requestAdsWithType(3);
}

void HVZSearchListVC::adsVQNativeLoadSuccess() {
  // Ad data is fetched only when none is held. The ranking role drops it after inserting, so its
  // next load fetches a new ad.
  if (!vqAppData_) vqAppData_ = XRNativeManagement::shareManager().getNativeAdWithType(3);
  if (bookArray_.empty() || !vqAppData_) return;
  // One ad row at most.
  for (const auto& b : bookArray_)
    if (b->bAd()) return;
  // The row lands at the index adRowIndex gives for the current count, and the table gets one
  // unanimated insert before the manager is told the ad is shown.
  const size_t index = XRBookStoreBaseViewController::adRowIndex(bookArray_.size());
  bookArray_.insert(bookArray_.begin() + static_cast<long>(index),
                    XRBookStoreBaseViewController::adRowFor<VQOLBook>(*vqAppData_));
  if (isRankingRole()) vqAppData_.reset();
  if (listView_)
    listView_->insertRowsAtIndexPaths({ui::IndexPath{0, static_cast<int>(index)}}, ui::TableViewRowAnimation::None);
  XRNativeManagement::shareManager().showNativeAdWithType(3);
}

void HVZSearchListVC::vqAdClicked() {
  // An ad without a URL does nothing. An app-store target with an app id goes through the jump
  // manager; any other ad opens its URL. A statistics request follows whenever the ad has an app
  // id.
  if (!vqAppData_ || vqAppData_->appURL().empty()) return;
  auto target = vqAppData_->getURLType();
  if (target && target->bAppstore() && !target->appID().empty())
    XRAdvertiseJumpManager::shareManager().jumpWithURL(vqAppData_->appURL(), target->appID(), pushingController());
  else
    ui::Application::shared().openURL(vqAppData_->appURL());
  if (!vqAppData_->appId().empty()) VQAdvertiseStatisticsRequest::create(vqAppData_->appId())->start();
}

// The count includes the ad row when one is present.
int HVZSearchListVC::tableViewNumberOfRowsInSection(ui::TableView&, int) { return static_cast<int>(bookArray_.size()); }

std::shared_ptr<ui::TableViewCell> HVZSearchListVC::tableViewCellForRowAtIndexPath(ui::TableView& tableView,
                                                                                   const ui::IndexPath& indexPath) {
  auto cell = std::dynamic_pointer_cast<HVZSectionListCell>(
      tableView.dequeueReusableCellWithIdentifier(kCellIdentifier, indexPath));
  if (cell && static_cast<size_t>(indexPath.row) < bookArray_.size())
    configStoreRow(*cell, *bookArray_[static_cast<size_t>(indexPath.row)]);
  return cell;
}

void HVZSearchListVC::tableViewDidSelectRowAtIndexPath(ui::TableView& tableView, const ui::IndexPath& indexPath) {
  tableView.deselectRowAtIndexPath(indexPath, true);
  // The row is checked against bookArray_. An ad row reports its click to the manager instead of
  // pushing a page.
  if (indexPath.row < 0 || static_cast<size_t>(indexPath.row) >= bookArray_.size()) return;
  const auto& record = bookArray_[static_cast<size_t>(indexPath.row)];
  if (record->bAd()) {
    XRNativeManagement::shareManager().nativeadClicked();
    return;
  }
  if (auto nav = pushingController()) nav->pushViewController(storeBookPage(*record), true);
}
