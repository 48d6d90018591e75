/*
 * Runs the settings tab. HVZSettingView supplies the table, and this controller feeds it from
 * dataArr_, a list of sections of item codes built by initMenuItemList. Each caption comes from
 * titleOfItem. The kItemScreenNoFade item shows a switch tied to the reading configuration, and
 * every other item shows a disclosure arrow and opens a page pushed on navController. The help
 * item first fetches its link through request_, which is cancelled when it is replaced or when the
 * controller is destroyed.
 */
#include "Shell/HVZSettingVC.h"

#include <nlohmann/json.hpp>

#include "Ads/VQAdvertiseAppRequest.h"
#include "OnlineSources/OLSwapManageViewController.h"
#include "ReadCore/Config/ReadConfigManager.h"
#include "Shell/HVZSettingView.h"
#include "Shell/HZVSettingDisclaimerVC.h"
#include "Shell/OLWebViewController.h"
#include "Shell/TutoriaViewController.h"
#include "Shell/XRAboutViewController.h"
#include "Utilites/ToolUtility.h"
#include "Utilites/Widgets/JWAnimationView.h"
#include "base/Bundle.h"
#include "base/Settings.h"
#include "base/UserDefaults.h"
#include "ui/AlertView.h"
#include "ui/Application.h"
#include "ui/Device.h"
#include "ui/NavigationController.h"
#include "ui/Switch.h"

// Unknown codes give an empty caption.
const char* HVZSettingVC::titleOfItem(int item) {
  switch (item) {
    case kItemScreenNoFade:
      return "屏幕常亮";
    case kItemHelp:
      return "使用帮助";
    case kItemDisclaimer:
      return "免责声明";
    case kItemReview:
      return "给软件评分";
    case kItemWelcome:
      return "欢迎";
    case kItemAbout:
      return "关于";
    case kItemSwapping:
      return "缓存管理";
    default:
      return "";
  }
}

HVZSettingVC::HVZSettingVC() = default;

HVZSettingVC::~HVZSettingVC() {
  if (request_) request_->cancel();
}

// Replaces the base view with an HVZSettingView whose delegate is this controller; tableView()
// relies on that type and returns null otherwise.
void HVZSettingVC::loadView() {
  ui::ViewController::loadView();
  auto settingView = HVZSettingView::create(view()->bounds());
  settingView->setDelegate(std::static_pointer_cast<HVZSettingVC>(sharedController()));
  setView(settingView);
}

void HVZSettingVC::viewDidLoad() { initMenuItemList(); }

std::shared_ptr<ui::TableView> HVZSettingVC::tableView() {
  auto settingView = std::dynamic_pointer_cast<HVZSettingView>(view());
  return settingView ? settingView->tableView() : nullptr;
}

// Rebuilds from scratch, so repeat calls do not duplicate rows. The sections are: the switch item
// alone; help (only when bAppstoreOnline), kItemSwapping and review; welcome; then disclaimer and
// about. Without help, section 1 has two rows, with kItemSwapping at row 0.
void HVZSettingVC::initMenuItemList() {
  dataArr_.clear();
  dataArr_.push_back({kItemScreenNoFade});
  std::vector<int> section1;
  if (ToolUtility::bAppstoreOnline()) section1.push_back(kItemHelp);
  section1.push_back(kItemSwapping);
  section1.push_back(kItemReview);
  dataArr_.push_back(section1);
  dataArr_.push_back({kItemWelcome});
  dataArr_.push_back({kItemDisclaimer, kItemAbout});
}

// ------------------------------------------------------------------------------- table

int HVZSettingVC::numberOfSectionsInTableView(ui::TableView&) { return static_cast<int>(dataArr_.size()); }

int HVZSettingVC::tableViewNumberOfRowsInSection(ui::TableView&, int section) {
  // Out-of-range sections report no rows.
  if (section < 0 || section >= static_cast<int>(dataArr_.size())) return 0;
  return static_cast<int>(dataArr_[static_cast<size_t>(section)].size());
}

std::shared_ptr<ui::TableViewCell> HVZSettingVC::tableViewCellForRowAtIndexPath(ui::TableView& tableView,
                                                                                const ui::IndexPath& indexPath) {
  // Reused cells keep their earlier state, so the switch and arrow are hidden first and each
  // branch below sets up its own.
  auto cell = std::dynamic_pointer_cast<HZVSettingCell>(
      tableView.dequeueReusableCellWithIdentifier(HZVSettingCell::kReuseIdentifier));
  if (!cell) {
    cell = std::make_shared<HZVSettingCell>(ui::TableViewCellStyle::Default, HZVSettingCell::kReuseIdentifier);
    cell->setUpSubviews();
  }
  cell->openSwitch()->setHidden(true);
  cell->arrowImgView()->setHidden(true);
  // No bounds check here: the index path must fall within the counts reported above.
  const int item = dataArr_[static_cast<size_t>(indexPath.section)][static_cast<size_t>(indexPath.row)];
  cell->titleLabel()->setText(titleOfItem(item));
  if (item == kItemScreenNoFade) {
    auto self = std::static_pointer_cast<HVZSettingVC>(sharedController());
    // Removing this target before adding it keeps a reused cell from calling switchChanged twice;
    // the other branch removes it so a reused cell no longer reaches switchChanged at all.
    cell->openSwitch()->removeTarget(this);
    cell->openSwitch()->addTarget(self, &HVZSettingVC::switchChanged, ui::ControlEventValueChanged);
    cell->openSwitch()->setHidden(false);
    cell->openSwitch()->setOn(ReadConfigManager::sharManager().getScreenNoFade());
    cell->setSelectionStyle(ui::TableViewCellSelectionStyle::None);
    cell->setAccessoryType(ui::TableViewCellAccessoryType::None);
  } else {
    cell->openSwitch()->removeTarget(this);
    cell->setSelectionStyle(ui::TableViewCellSelectionStyle::Blue);
    cell->setAccessoryType(ui::TableViewCellAccessoryType::DisclosureIndicator);
  }
  return cell;
}

void HVZSettingVC::tableViewDidSelectRowAtIndexPath(ui::TableView& tableView, const ui::IndexPath& indexPath) {
  tableView.deselectRowAtIndexPath(indexPath, false);
  // Section 0 holds only the switch row, which opens nothing.
  if (indexPath.section == 0) return;
  switch (dataArr_[static_cast<size_t>(indexPath.section)][static_cast<size_t>(indexPath.row)]) {
    case kItemHelp:
      userGuideAction();
      break;
    case kItemDisclaimer:
      declareResponsibility();
      break;
    case kItemReview:
      reviewAppAction();
      break;
    case kItemWelcome:
      showWelcome();
      break;
    case kItemAbout:
      aboutAppAction();
      break;
    case kItemSwapping:
      showSwapping();
      break;
    default:
      break;
  }
}

std::optional<double> HVZSettingVC::tableViewHeightForRowAtIndexPath(ui::TableView&, const ui::IndexPath&) {
  return 49;
}

std::optional<double> HVZSettingVC::tableViewHeightForHeaderInSection(ui::TableView&, int section) {
  return section == 0 ? 10 : 5;
}

std::optional<double> HVZSettingVC::tableViewHeightForFooterInSection(ui::TableView&, int) { return 5; }

// ------------------------------------------------------------------------------- actions

void HVZSettingVC::switchChanged(ui::Control& control) {
  // Any control other than a Switch is ignored.
  if (auto sw = dynamic_cast<ui::Switch*>(&control)) brightnessSwitchAction(*sw);
}

void HVZSettingVC::brightnessSwitchAction(ui::Switch& sender) {
  ReadConfigManager::sharManager().setScreenNoFade(sender.isOn());
}

void HVZSettingVC::userGuideAction() {
  // Shows a busy animation over the navigation view while the request runs. Any earlier request is
  // cancelled, so only the newest one can call back.
  if (auto nav = navController()) JWAnimationView::animationWithMessage(std::nullopt, *nav->view(), false, false, 0);
  if (request_) {
    request_->cancel();
    request_.reset();
  }
  request_ = VQAdvertiseAppRequest::create(1, 100, kHelpAdType);
  request_->start(std::static_pointer_cast<HVZSettingVC>(sharedController()), &HVZSettingVC::requestCompleted,
                  &HVZSettingVC::requestFailed);
}

void HVZSettingVC::requestCompleted(const std::shared_ptr<JWRequest>&) {
  JWAnimationView::stopAnimation();
  // A completed request without an answered object counts as a failure; an answer without a first
  // link shows nothing.
  if (!request_->answeredObject()) {
    showHelpFailed();
    return;
  }
  auto link = request_->firstLink();
  if (!link) return;
  auto page = std::make_shared<OLWebViewController>(*link);
  page->setNavTitle(base::Bundle::localizedString("Help"));
  page->setBPush(true);
  push(page);
}

void HVZSettingVC::requestFailed(const std::shared_ptr<JWRequest>&) {
  JWAnimationView::stopAnimation();
  showHelpFailed();
}

void HVZSettingVC::showHelpFailed() {
  auto alert = std::make_shared<ui::AlertView>(base::Bundle::infoString("CFBundleDisplayName"), kHelpFailedMessage,
                                               base::Bundle::localizedString("OK"), std::vector<std::string>{});
  alert->show();
}

void HVZSettingVC::declareResponsibility() { push(std::make_shared<HZVSettingDisclaimerVC>()); }

std::string HVZSettingVC::reviewURL() {
  // System 7 and later get the app-page address and earlier systems the reviews address; each id
  // comes from settings, with a built-in default.
  if (ui::Device::current().systemVersionNumber() >= 7.0)
    return "https://apps.example.org/app/id" + base::Settings::string("store_app_id", "1000000001");
  return "https://apps.example.org/reviews?id=" + base::Settings::string("store_review_app_id", "1000000002");
}

void HVZSettingVC::reviewAppAction() {
  ui::Application::shared().openURL(reviewURL());
  // The flag is set right after asking to open the page.
  base::UserDefaults::standard().setBool("haveEvaluateChecked", true);
}

void HVZSettingVC::showWelcome() {
  auto tutorial = std::make_shared<TutoriaViewController>();
  tutorial->setBSetting(true);
  tutorial->setBPush(true);
  push(tutorial);
}

void HVZSettingVC::showSwapping() {
  auto swapping = std::make_shared<OLSwapManageViewController>();
  swapping->setBPush(true);
  push(swapping);
}

void HVZSettingVC::aboutAppAction() { push(std::make_shared<XRAboutViewController>()); }

void HVZSettingVC::push(std::shared_ptr<ui::ViewController> controller) {
  // Without a navigation controller nothing is pushed and the new page is dropped.
  if (auto nav = navController()) nav->pushViewController(std::move(controller), true);
}
