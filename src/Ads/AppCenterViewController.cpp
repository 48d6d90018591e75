/*
 * Runs the software-centre page. viewDidLoad builds the table, with the page as its data source
 * and delegate, and calls getApps. getApps replaces any running list request and shows a loading
 * animation. The answer refills apps_, reloads the table, reports one impression request for all
 * listed ids and hands the list to the ad manager. A failure shows an alert whose retry calls
 * getApps again. A row tap opens the app, marks it clicked, hides the row's badge and sends a
 * click statistic. Callbacks that capture the page hold it weakly.
 */
#include "Ads/AppCenterViewController.h"

#include <nlohmann/json.hpp>

#include "Ads/AdvertiseAppCell.h"
#include "Ads/Records/VQAdvertiseApp.h"
#include "Ads/VQAdvertiseAppRequest.h"
#include "Ads/VQAdvertiseShowStatisticsRequest.h"
#include "Ads/VQAdvertiseStatisticsRequest.h"
#include "Ads/XRAdvertiseAppManage.h"
#include "Ads/XRAdvertiseJumpManager.h"
#include "Utilites/ToolUtility.h"
#include "Utilites/UIColorEx.h"
#include "Utilites/Widgets/JWAnimationView.h"
#include "Utilites/Widgets/PageLook.h"
#include "base/Bundle.h"
#include "ui/AlertView.h"
#include "ui/Label.h"
#include "ui/NavigationController.h"
#include "ui/NavigationItem.h"

// The delegate is cleared before the cancel so that no answer reaches a destroyed page.
AppCenterViewController::~AppCenterViewController() {
  if (request_) {
    request_->setDelegate({});
    request_->cancel();
  }
}

void AppCenterViewController::viewDidLoad() {
  view()->setBackgroundColor(UIColorManage::getTableBackColor());
  table_ = std::make_shared<ui::TableView>(pageContentFrame(view()->bounds()), ui::TableViewStyle::Plain);
  table_->setBackgroundColor(gfx::Color::clear());
  table_->setAutoresizingMask(ui::AutoresizingFlexibleHeight);
  table_->setTableFooterView(std::make_shared<ui::View>(gfx::Rect()));
  auto self = std::static_pointer_cast<AppCenterViewController>(sharedController());
  table_->setDataSource(std::static_pointer_cast<ui::TableViewDataSource>(self));
  table_->setDelegate(std::static_pointer_cast<ui::TableViewDelegate>(self));
  view()->addSubview(table_);
  setPageTitle(*this, base::Bundle::localizedString("Software Center"));
  setPageNavBarBackground(*this);
  std::weak_ptr<AppCenterViewController> weak = self;
  // The back item captures the page weakly, so the button does not keep the page alive.
  ToolUtility::setLeftBackNavItem(*this, [weak] {
    if (auto page = weak.lock()) page->doBack();
  });
  getApps();
}

void AppCenterViewController::getApps() {
  // Only the latest request can answer: any earlier one is detached and cancelled first.
  if (request_) {
    request_->setDelegate({});
    request_->cancel();
  }
  request_ = VQAdvertiseAppRequest::create(1, 100, 0);
  request_->start(std::static_pointer_cast<AppCenterViewController>(sharedController()),
                  &AppCenterViewController::requestCompleted, &AppCenterViewController::requestFailed);
  // Each of the two answers stops this animation.
  JWAnimationView::animationWithMessage(std::nullopt, *view(), false, false, 0);
}

void AppCenterViewController::requestCompleted(const std::shared_ptr<JWRequest>&) {
  JWAnimationView::stopAnimation();
  // The list is cleared before the answer is read, so an answer without a list leaves the table
  // empty.
  apps_.clear();
  auto listed = request_->listedApps();
  const bool usable = listed.has_value();
  if (usable) {
    for (const auto& app : *listed)
      if (app->appId() != VQAdvertiseApp::kOwnAppId) apps_.push_back(app);
  }
  // The table follows the list, also when it has become empty.
  if (table_) table_->reloadData();
  // Without a list, no impressions are counted and the manager is not updated.
  if (!usable) return;
  std::string ids;
  // The ids are joined with commas, e.g. "12" and "34" give "12,34".
  for (const auto& app : apps_) ids += (ids.empty() ? "" : ",") + app->appId();
  VQAdvertiseShowStatisticsRequest::create(ids)->start();
  XRAdvertiseAppManage::shareManager().updateAdvertiseApps(apps_, 0);
}

void AppCenterViewController::requestFailed(const std::shared_ptr<JWRequest>&) {
  JWAnimationView::stopAnimation();
  // Only the retry button does anything; cancel just closes the alert.
  auto alert = std::make_shared<ui::AlertView>("连接失败", "加载数据失败。", "取消", std::vector<std::string>{"重试"});
  std::weak_ptr<AppCenterViewController> weak = std::static_pointer_cast<AppCenterViewController>(sharedController());
  alert->otherAction = [weak](int) {
    if (auto page = weak.lock()) page->getApps();
  };
  alert->show();
}

int AppCenterViewController::tableViewNumberOfRowsInSection(ui::TableView&, int) {
  return static_cast<int>(apps_.size());
}

std::shared_ptr<ui::TableViewCell> AppCenterViewController::tableViewCellForRowAtIndexPath(
    ui::TableView& tableView, const ui::IndexPath& indexPath) {
  auto cell = std::dynamic_pointer_cast<AdvertiseAppCell>(tableView.dequeueReusableCellWithIdentifier(kCellIdentifier));
  if (!cell) cell = std::make_shared<AdvertiseAppCell>(ui::TableViewCellStyle::Default, kCellIdentifier);
  cell->setAccessoryType(ui::TableViewCellAccessoryType::DisclosureIndicator);
  // A reused cell may have been disabled. It is enabled here before it is filled, because filling
  // reads the enabled state for the title suffix.
  cell->setEnable(true);
  // The range check keeps a row index beyond the current list from reading past apps_.
  if (indexPath.row >= 0 && indexPath.row < static_cast<int>(apps_.size()))
    cell->reuqestLayoutWithApp(*apps_[indexPath.row]);
  return cell;
}

std::optional<double> AppCenterViewController::tableViewHeightForRowAtIndexPath(ui::TableView&, const ui::IndexPath&) {
  return kRowHeight;
}

void AppCenterViewController::tableViewDidSelectRowAtIndexPath(ui::TableView& tableView,
                                                               const ui::IndexPath& indexPath) {
  tableView.deselectRowAtIndexPath(indexPath, true);
  // The list may have changed since the row was drawn, so the index is checked again.
  if (indexPath.row < 0 || indexPath.row >= static_cast<int>(apps_.size())) return;
  auto app = apps_[indexPath.row];
  XRAdvertiseJumpManager::openAdvertiseApp(*app, navigationController());
  XRAdvertiseAppManage::shareManager().setAppClicked(*app);
  // cellForRowAtIndexPath can give no cell for an off-screen row; then only the manager's clicked
  // mark applies.
  if (auto cell = std::dynamic_pointer_cast<AdvertiseAppCell>(tableView.cellForRowAtIndexPath(indexPath)))
    cell->hideNewFlag();
  VQAdvertiseStatisticsRequest::create(app->appId())->start();
}

// When the page sits in a navigation controller, the whole stack is dismissed.
void AppCenterViewController::doBack() {
  if (auto nav = navigationController())
    nav->dismissViewController(true);
  else
    dismissViewController(true);
}
