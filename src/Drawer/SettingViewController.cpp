/*
 * Runs the drawer settings page. initMenuItemList fills _menuItemList with one vector of row kinds
 * per section, and the table's data source and delegate methods map each index path to a kind to
 * draw it and act on it. Switch rows write their setting through switchChanged. The help row
 * starts a VQAdvertiseAppRequest held in _request; only the request still held there gets an
 * answer, since cancelRequest, the destructor and viewWillDisappear drop it.
 */
#include "Drawer/SettingViewController.h"

#include "Ads/VQAdvertiseAppRequest.h"
#include "Drawer/DrawerLook.h"
#include "Drawer/DrawerPages.h"
#include "Drawer/Stores/TB/TBMutiColorManage.h"
#include "Drawer/XRUserFeedBackViewController.h"
#include "ReadCore/Config/ReadConfigManager.h"
#include "Store/XRBookDetailViewController.h"
#include "Utilites/ToolUtility.h"
#include "Utilites/UIColorEx.h"
#include "Utilites/Widgets/JWAnimationView.h"
#include "Utilites/Widgets/PageLook.h"
#include "base/Bundle.h"
#include "base/Notifications.h"
#include "base/UserDefaults.h"
#include "ui/AlertView.h"
#include "ui/Application.h"
#include "ui/NavigationController.h"
#include "ui/NavigationItem.h"
#include "ui/TableViewCell.h"
#include "Utilites/NotificationNames.h"

namespace {
// The user-default flag behind the kMutiColor switch, read both for the switch's state and for
// that section's row count.
constexpr const char* kMutiColorModeKey = "MutiColorMode";
}  // namespace

SettingViewController::~SettingViewController() { cancelRequest(); }

void SettingViewController::loadView() {
  ui::ViewController::loadView();
  // The bars lie over the top of the page: the table starts below them.
  auto root = view();
  tableView_ = std::make_shared<ui::TableView>(pageContentFrame(root->bounds()), ui::TableViewStyle::Grouped);
  tableView_->setAutoresizingMask(ui::AutoresizingFlexibleWidth | ui::AutoresizingFlexibleHeight);
  // The root takes the grouped table's own background, so no other colour shows around it.
  root->setBackgroundColor(tableView_->backgroundColor());
  auto self = std::static_pointer_cast<SettingViewController>(sharedController());
  tableView_->setDataSource(self);
  tableView_->setDelegate(self);
  root->addSubview(tableView_);
}

void SettingViewController::viewDidLoad() {
  initMenuItemList();
  setPageTitle(*this, base::Bundle::localizedString("Setting"), {.width = 100});
  setPageNavBarBackground(*this, kDrawerNavBar);
  std::weak_ptr<SettingViewController> weak = std::static_pointer_cast<SettingViewController>(sharedController());
  // The back item dismisses the settings stack presented by
  // RootViewController::leftDrawerButtonPress.
  ToolUtility::setLeftBackNavItem(*this, [weak] {
    if (auto page = weak.lock()) page->dismiss();
  });
}

// Leaving the page cancels any help request, so a late answer finds _request empty and is ignored.
void SettingViewController::viewWillDisappear(bool) { cancelRequest(); }

void SettingViewController::cancelRequest() {
  if (_request) _request->cancel();
  _request.reset();
}

void SettingViewController::dismiss() {
  if (auto nav = navigationController()) nav->dismissViewController(true);
}

void SettingViewController::initMenuItemList() {
  const bool online = ToolUtility::bAppstoreOnline();
  _menuItemList.clear();
  // Online, the sections are [Help], [ScreenNoFade], [Rate, Welcome] and [About]; offline the help
  // section and the rate row are dropped, leaving three. The list is cleared first, so a rerun
  // does not append.
  if (online) _menuItemList.push_back({kHelp});
  _menuItemList.push_back({kScreenNoFade});
  _menuItemList.push_back(online ? std::vector<int64_t>{kRate, kWelcome} : std::vector<int64_t>{kWelcome});
  _menuItemList.push_back({kAbout});
}

int SettingViewController::numberOfSectionsInTableView(ui::TableView&) { return int(_menuItemList.size()); }

int SettingViewController::tableViewNumberOfRowsInSection(ui::TableView&, int section) {
  // A section out of range has no rows. With the colour flag on and 5 themes, a kMutiColor section
  // has 6 rows.
  if (section < 0 || size_t(section) >= _menuItemList.size()) return 0;
  const auto& kinds = _menuItemList[size_t(section)];
  // The colour switch, and while it is on the names of the TB colour themes below it.
  if (!kinds.empty() && kinds.front() == kMutiColor)
    return base::UserDefaults::standard().boolForKey(kMutiColorModeKey)
               ? 1 + int(TBMutiColorManage::shareManage().colorThemeCount())
               : 1;
  return int(kinds.size());
}

std::shared_ptr<ui::TableViewCell> SettingViewController::tableViewCellForRowAtIndexPath(
    ui::TableView& tableView, const ui::IndexPath& indexPath) {
  auto cell = tableView.dequeueReusableCellWithIdentifier("sourceCell");
  if (!cell) cell = std::make_shared<ui::TableViewCell>(ui::TableViewCellStyle::Default, "sourceCell");
  // Cells are reused, so the accessory view, accessory type and selection style are reset before
  // each kind sets its own; a reused switch cell would otherwise keep its switch.
  cell->setAccessoryView(nullptr);
  cell->setAccessoryType(ui::TableViewCellAccessoryType::DisclosureIndicator);
  cell->setSelectionStyle(ui::TableViewCellSelectionStyle::Default);
  const auto& kinds = _menuItemList.at(size_t(indexPath.section));
  // Every row of a section led by kMutiColor is of that kind, since its theme rows have no entries
  // of their own; other sections index their vector by row.
  const int64_t kind = kinds.front() == kMutiColor ? kMutiColor : kinds.at(size_t(indexPath.row));
  auto makeSwitch = [&](int tag, bool on) {
    // Each configuration makes a fresh switch. Its tag tells switchChanged which setting it
    // drives, and the weak capture keeps the switch's action from holding the page.
    auto sw = std::make_shared<ui::Switch>();
    sw->setTag(tag);
    sw->setOn(on);
    sw->setOnTintColor(UIColorManage::getThemeColor());
    std::weak_ptr<SettingViewController> weak = std::static_pointer_cast<SettingViewController>(sharedController());
    sw->addAction(ui::ControlEventValueChanged, [weak](ui::Control& c, const ui::Event*) {
      if (auto page = weak.lock()) page->switchChanged(static_cast<ui::Switch&>(c));
    });
    // A switch row shows no disclosure arrow.
    cell->setAccessoryType(ui::TableViewCellAccessoryType::None);
    cell->setAccessoryView(sw);
  };
  std::string text;
  switch (kind) {
    case kAbout:
      text = base::Bundle::localizedString("About");
      break;
    case kWelcome:
      text = base::Bundle::localizedString("Welcome");
      break;
    case kRate:
      text = "给软件评分";
      break;
    case kFeedback:
      text = base::Bundle::localizedString("User Feedback");
      break;
    case kHelp:
      text = base::Bundle::localizedString("Help");
      break;
    case kMutiColor:
      // Row 0 is the switch. Row n names theme n - 1, with empty text when there is no key at that
      // index, and gets the checkmark when that theme is the current one.
      if (indexPath.row > 0) {
        auto& themes = TBMutiColorManage::shareManage();
        text = themes.colorKeyAtIndex(indexPath.row - 1).value_or("");
        cell->setAccessoryType(indexPath.row - 1 == themes.corColorThemeIndex()
                                   ? ui::TableViewCellAccessoryType::Checkmark
                                   : ui::TableViewCellAccessoryType::None);
        break;
      }
      text = base::Bundle::localizedString("Muti Color");
      makeSwitch(kMutiColorSwitchTag, base::UserDefaults::standard().boolForKey(kMutiColorModeKey));
      break;
    case kScreenNoFade:
      text = base::Bundle::localizedString("Screen No Fade");
      makeSwitch(kScreenNoFadeSwitchTag, ReadConfigManager::sharManager().getScreenNoFade());
      // Tapping this row does nothing in tableViewDidSelectRowAtIndexPath, so it shows no
      // highlight.
      cell->setSelectionStyle(ui::TableViewCellSelectionStyle::None);
      break;
    default:
      break;
  }
  cell->textLabel()->setText(text);
  return cell;
}

void SettingViewController::tableViewDidSelectRowAtIndexPath(ui::TableView& tableView, const ui::IndexPath& indexPath) {
  tableView.deselectRowAtIndexPath(indexPath, true);
  const auto& kinds = _menuItemList.at(size_t(indexPath.section));
  // The same mapping from index path to kind as in tableViewCellForRowAtIndexPath.
  const int64_t kind = kinds.front() == kMutiColor ? kMutiColor : kinds.at(size_t(indexPath.row));
  auto nav = navigationController();
  switch (kind) {
    case kAbout:
      if (nav) nav->pushViewController(DrawerPages::about(), true);
      break;
    case kWelcome:
      if (nav) nav->pushViewController(DrawerPages::tutorial(), true);
      break;
    case kRate:
      ui::Application::shared().openURL(XRBookDetailViewController::reviewURL());
      // The same key as kHaveEvaluateChecked, so RootViewController::checkEvaluate stops
      // prompting.
      base::UserDefaults::standard().setBool("haveEvaluateChecked", true);
      break;
    case kFeedback:
      if (nav) nav->pushViewController(std::make_shared<XRUserFeedBackViewController>(), true);
      break;
    case kHelp:
      startHelpRequest();
      break;
    case kMutiColor:
      // Row 0 is the switch, handled in switchChanged. A theme row selects theme row - 1, posts
      // notify::kOlbookAdd and reloads the table to move the checkmark.
      if (indexPath.row > 0) {
        TBMutiColorManage::shareManage().setColorThemeAtIndex(indexPath.row - 1);
        base::NotificationCenter::defaultCenter().post(notify::kOlbookAdd);
        tableView_->reloadData();
      }
      break;
    default:
      break;
  }
}

void SettingViewController::switchChanged(ui::Switch& sender) {
  if (sender.tag() == kMutiColorSwitchTag) {
    base::UserDefaults::standard().setBool(kMutiColorModeKey, sender.isOn());
    base::NotificationCenter::defaultCenter().post(notify::kOlbookAdd);
    // The reload adds or removes the theme rows, since the row count follows the flag.
    tableView_->reloadData();
  } else if (sender.tag() == kScreenNoFadeSwitchTag) {
    ReadConfigManager::sharManager().setScreenNoFade(sender.isOn());
  }
}

void SettingViewController::startHelpRequest() {
  if (auto nav = navigationController()) {
    // The waiting animation goes on the navigation controller's view; either callback of the
    // current request stops it.
    JWAnimationView::animationWithMessage(std::nullopt, *nav->view(), false, false, 0);
  }
  // Any earlier request is cancelled and replaced, so its callbacks fail the check against
  // _request.
  cancelRequest();
  _request = VQAdvertiseAppRequest::create(1, 100, 40);
  _request->setDelegate(std::static_pointer_cast<SettingViewController>(sharedController()));
  _request->start();
}

void SettingViewController::showHelpFailure() {
  auto alert = std::make_shared<ui::AlertView>(appDisplayName(), "使用帮助连接获取失败，请保持网络畅通，重新点击获取",
                                               "", std::vector<std::string>{base::Bundle::localizedString("OK")});
  alert->show();
}

void SettingViewController::requestCompleted(const std::shared_ptr<JWRequest>& request) {
  // Callbacks from a cancelled or replaced request return here, leaving the animation and the
  // current request alone.
  if (!_request || request != std::static_pointer_cast<JWRequest>(_request)) return;
  JWAnimationView::stopAnimation();
  // The results are read before _request is released.
  auto answered = _request->answeredObject();
  auto link = _request->firstLink();
  _request.reset();
  // Without an answered object the failure alert shows; an answer with a link opens that link as a
  // web page titled Help.
  if (!answered) return showHelpFailure();
  // An entry without a link opens nothing.
  if (!link || link->empty()) return;
  if (auto nav = navigationController()) {
    nav->pushViewController(DrawerPages::webPage(*link, base::Bundle::localizedString("Help")), true);
  }
}

void SettingViewController::requestFailed(const std::shared_ptr<JWRequest>& request) {
  // The same guard as in requestCompleted. A failure of the current request stops the animation,
  // drops the request and shows the alert.
  if (!_request || request != std::static_pointer_cast<JWRequest>(_request)) return;
  JWAnimationView::stopAnimation();
  _request.reset();
  showHelpFailure();
}
