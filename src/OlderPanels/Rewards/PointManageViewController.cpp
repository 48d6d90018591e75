/*
 * Runs the points page. Sections are rebuilt from two lists: itemList_ holds row types per
 * section, and appsList_ holds promoted apps from the ad request. While the store switch is on
 * there are two claim sections plus an apps section once apps arrive. Each claim row stores its
 * type in the cell's tag. pointManageCellBtnClicked reads that tag, checks again whether the claim
 * is still allowed, grants points through XRPointsManager and refreshes the balance and the table.
 * Tapping an uninstalled app opens its link and grants that app's points.
 */
#include "OlderPanels/Rewards/PointManageViewController.h"

#include <nlohmann/json.hpp>

#include "Ads/AdvertiseAppCell.h"
#include "Ads/Records/VQAdvertiseApp.h"
#include "Ads/VQAdvertiseAppRequest.h"
#include "Ads/XRPointsManager.h"
#include "Store/XRBookDetailViewController.h"
#include "Utilites/ToolUtility.h"
#include "Utilites/Widgets/JWAnimationView.h"
#include "Utilites/Widgets/PageLook.h"
#include "base/Bundle.h"
#include "base/UserDefaults.h"
#include "svc/Analytics.h"
#include "ui/Application.h"
#include "ui/NavigationController.h"
#include "ui/Screen.h"

namespace {
constexpr const char* kPointsEvaluatedKey = "haveEvaluateChecked";

// "%@" replaced in turn by each value.
std::string pointsFillIn(std::string format, std::initializer_list<std::string> values) {
  // Each value fills the first remaining "%@". Extra values are ignored, and placeholders without
  // a value stay as they are. For example, "a %@ b %@" with {"3", "7"} gives "a 3 b 7".
  for (const auto& v : values) {
    auto at = format.find("%@");
    if (at == std::string::npos) break;
    format.replace(at, 2, v);
  }
  return format;
}
}  // namespace

PointManageViewController::~PointManageViewController() {
  if (appRequest_) {
    // The delegate is cleared before cancelling, so no answer reaches the page being destroyed.
    appRequest_->setDelegate({});
    appRequest_->cancel();
  }
  JWAnimationView::stopAnimation();
}

void PointManageViewController::loadView() {
  // The view is given the height of the top bars, so its content starts below them.
  auto view = PointManageView::create(ui::Screen::main().bounds(), kPageTopBars);
  view->setAutoresizingMask(ui::AutoresizingFlexibleWidth | ui::AutoresizingFlexibleHeight);
  setView(view);
  updateTotalPointUI();
}

std::shared_ptr<PointManageView> PointManageViewController::pointView() {
  return std::dynamic_pointer_cast<PointManageView>(view());
}

void PointManageViewController::viewDidLoad() {
  auto self = std::static_pointer_cast<PointManageViewController>(sharedController());
  pointView()->setDelegate(self);
  // The table is shortened by 50 points when the store switch is off.
  pointView()->setShortTable(!ToolUtility::bAppstoreOnline());
  setPageTitle(*this, base::Bundle::localizedString("Point Manager"), {.width = 100});
  setPageNavBarBackground(*this, "navbar");
  // The back item holds the page weakly, so it does not keep the page alive.
  std::weak_ptr<PointManageViewController> weak = self;
  ToolUtility::setLeftBackNavItem(*this, [weak] {
    if (auto page = weak.lock()) page->dismiss();
  });
  initItemList();
  // Sections are built before the app request starts, so the claim rows show at once.
  getAdvertiseApps();
}

// The balance is read again each time the page appears.
void PointManageViewController::viewWillAppear(bool) { updateTotalPointUI(); }

void PointManageViewController::dismiss() {
  // When the page sits in a navigation controller, that controller is dismissed with it.
  if (auto nav = navigationController())
    nav->dismissViewController(true);
  else
    dismissViewController(true);
}

void PointManageViewController::updateTotalPointUI() {
  if (auto v = pointView()) v->requestWithPoint(XRPointsManager::shareManager().pointsRemained());
}

void PointManageViewController::reloadData() {
  if (auto v = pointView()) v->reloadData();
}

void PointManageViewController::initItemList() {
  itemList_.clear();
  if (ToolUtility::bAppstoreOnline()) {
    // With the switch off no claim sections are added. getAdvertiseApps also does nothing then, so
    // the table has no sections at all.
    itemList_.push_back({kFreePoints});
    itemList_.push_back({kArrive, kArrive7, kEvaluate});
  }
  // An empty section marks the apps section. Its rows come from appsList_, not from this entry.
  if (!appsList_.empty()) itemList_.push_back({});  // the promoted apps
}

void PointManageViewController::getAdvertiseApps() {
  if (!ToolUtility::bAppstoreOnline()) return;
  if (appRequest_) {
    appRequest_->setDelegate({});
    appRequest_->cancel();
  }
  appRequest_ = VQAdvertiseAppRequest::create(1, 100, 0);
  appRequest_->start(std::static_pointer_cast<PointManageViewController>(sharedController()),
                     &PointManageViewController::requestCompleted, &PointManageViewController::requestFailed);
  // The busy indicator shows until requestCompleted or requestFailed stops it.
  JWAnimationView::animationWithMessage(std::nullopt, *view(), false, false, 0);
}

void PointManageViewController::requestCompleted(const std::shared_ptr<JWRequest>&) {
  JWAnimationView::stopAnimation();
  appsList_.clear();
  if (auto listed = appRequest_->listedApps()) {
    for (const auto& app : *listed)
      if (app->appId() != VQAdvertiseApp::kOwnAppId) appsList_.push_back(app);
  }
  // Sections are rebuilt because the apps section exists only once appsList_ is non-empty.
  initItemList();
  reloadData();
}

void PointManageViewController::requestFailed(const std::shared_ptr<JWRequest>&) { JWAnimationView::stopAnimation(); }

bool PointManageViewController::isAppsSection(int section) const {
  // The apps section is always the last one. For example, with the switch on and apps listed there
  // are 3 sections, and section 2 is the apps section.
  return !appsList_.empty() && section == static_cast<int>(itemList_.size()) - 1;
}

int PointManageViewController::numberOfSectionsInTableView(ui::TableView&) {
  return static_cast<int>(itemList_.size());
}

int PointManageViewController::tableViewNumberOfRowsInSection(ui::TableView&, int section) {
  if (section < 0 || section >= static_cast<int>(itemList_.size())) return 0;
  if (isAppsSection(section)) return static_cast<int>(appsList_.size());
  return static_cast<int>(itemList_[section].size());
}

std::optional<double> PointManageViewController::tableViewHeightForRowAtIndexPath(ui::TableView&,
                                                                                  const ui::IndexPath& indexPath) {
  return isAppsSection(indexPath.section) ? 80 : 60;
}

std::optional<double> PointManageViewController::tableViewHeightForHeaderInSection(ui::TableView&, int) { return 0; }
std::optional<double> PointManageViewController::tableViewHeightForFooterInSection(ui::TableView&, int) { return 10; }

std::shared_ptr<ui::TableViewCell> PointManageViewController::tableViewCellForRowAtIndexPath(
    ui::TableView& tableView, const ui::IndexPath& indexPath) {
  if (isAppsSection(indexPath.section)) {
    auto cell = std::dynamic_pointer_cast<AdvertiseAppCell>(tableView.dequeueReusableCellWithIdentifier(kAppCellId));
    if (!cell) cell = std::make_shared<AdvertiseAppCell>(ui::TableViewCellStyle::Default, kAppCellId);
    // Installed apps get a disabled cell and no selection highlight, so tapping them does nothing
    // visible.
    cell->setPointMode(true);
    cell->setAccessoryType(ui::TableViewCellAccessoryType::DisclosureIndicator);
    if (indexPath.row >= 0 && indexPath.row < static_cast<int>(appsList_.size())) {
      const auto& app = *appsList_[indexPath.row];
      cell->setEnable(!app.bInstalled());
      cell->setSelectionStyle(app.bInstalled() ? ui::TableViewCellSelectionStyle::None
                                               : ui::TableViewCellSelectionStyle::Blue);
      cell->reuqestLayoutWithApp(app);
    }
    return cell;
  }
  auto cell = std::dynamic_pointer_cast<PointManageCell>(tableView.dequeueReusableCellWithIdentifier(kPointCellId));
  if (!cell) cell = std::make_shared<PointManageCell>(kPointCellId);
  cell->setDelegate(std::static_pointer_cast<PointManageViewController>(sharedController()));
  const auto& section = itemList_[indexPath.section];
  // A row outside its section gets type -1. It is drawn like the free-points row, as is
  // kFreePoints itself.
  const int type = indexPath.row >= 0 && indexPath.row < static_cast<int>(section.size()) ? section[indexPath.row] : -1;
  // The tag carries the row type to pointManageCellBtnClicked.
  cell->setTag(type);
  cell->setAccessoryType(ui::TableViewCellAccessoryType::None);
  cell->setSelectionStyle(ui::TableViewCellSelectionStyle::None);
  auto& points = XRPointsManager::shareManager();
  const std::string claim = std::string("领取");
  switch (type) {
    case kArrive:
      cell->requestLayoutWithTitle(pointsFillIn("签到领%@分", {std::to_string(points.arrivedPoint())}), claim);
      // Check-in is enabled until today's check-in is done. The 7-day reward is enabled only while
      // its streak condition holds, and the rating reward only until its flag is stored.
      cell->setBtnEnable(!points.bArrivededToday());
      break;
    case kArrive7:
      cell->requestLayoutWithTitle(
          pointsFillIn("连续签到7天奖励%@分 (已连签%@天)",
                       {std::to_string(points.arrived7Point()), std::to_string(points.arrivedCount())}),
          claim);
      cell->setBtnEnable(points.bArrivedContinue7());
      break;
    case kEvaluate:
      cell->requestLayoutWithTitle(pointsFillIn("五星好评奖励%@分", {std::to_string(points.evaluatePoint())}), claim);
      cell->setBtnEnable(!base::UserDefaults::standard().boolForKey(kPointsEvaluatedKey));
      break;
    default:
      // The free-points row has no button, only a disclosure arrow.
      cell->requestLayoutWithTitle("免费获取积分", "");
      cell->setAccessoryType(ui::TableViewCellAccessoryType::DisclosureIndicator);
      cell->setSelectionStyle(ui::TableViewCellSelectionStyle::Blue);
      break;
  }
  return cell;
}

void PointManageViewController::tableViewDidSelectRowAtIndexPath(ui::TableView& tableView,
                                                                 const ui::IndexPath& indexPath) {
  tableView.deselectRowAtIndexPath(indexPath, true);
  if (!isAppsSection(indexPath.section)) return;
  // Only rows of the apps section act, and only for an app not yet installed.
  if (indexPath.row < 0 || indexPath.row >= static_cast<int>(appsList_.size())) return;
  auto app = appsList_[indexPath.row];
  if (app->bInstalled()) return;
  ui::Application::shared().openURL(app->appURL());
  // The app is marked installed before points are granted, so a second tap returns early.
  app->setInstalled();
  if (app->point() > 0) XRPointsManager::shareManager().rewardPoints(static_cast<uint64_t>(app->point()));
  reloadData();
  updateTotalPointUI();
}

void PointManageViewController::pointManageCellBtnClicked(PointManageCell& cell) {
  auto& points = XRPointsManager::shareManager();
  // Only positive amounts are granted; zero or negative rewards are skipped.
  auto grant = [&points](int64_t n) {
    if (n > 0) points.rewardPoints(static_cast<uint64_t>(n));
  };
  switch (cell.tag()) {
    case kArrive:
      // A second claim on one day (a stale row) grants nothing.
      if (points.bArrivededToday()) break;
      points.doArrived();
      grant(points.arrivedPoint());
      svc::Analytics::event("arriveClicked");
      break;
    case kArrive7:
      // The streak reward is granted only while bArrivedContinue7 holds, after doArrived7 is
      // recorded.
      if (!points.bArrivedContinue7()) break;
      points.doArrived7();
      grant(points.arrived7Point());
      svc::Analytics::event("arriveClicked7");
      break;
    case kEvaluate:
      if (base::UserDefaults::standard().boolForKey(kPointsEvaluatedKey)) break;
      // Points are granted before the review link opens. The stored flag then disables the row and
      // blocks any further grant.
      grant(points.evaluatePoint());
      ui::Application::shared().openURL(XRBookDetailViewController::reviewURL());
      base::UserDefaults::standard().setBool(kPointsEvaluatedKey, true);
      svc::Analytics::event("evaluate");
      break;
    default:
      break;
  }
  // Balance and rows are refreshed even when nothing was granted, so a stale row gets its correct
  // button state back.
  updateTotalPointUI();
  reloadData();
}
