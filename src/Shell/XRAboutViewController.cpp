#include "Shell/XRAboutViewController.h"

#include "Shell/ContactUsViewController.h"
#include "Shell/CopyRightViewController.h"
#include "Shell/XRAboutView.h"
#include "Utilites/Network/XROnlineParmManager.h"
#include "Utilites/ToolUtility.h"
#include "Utilites/Widgets/MCNavigationController.h"
#include "Utilites/Widgets/PageLook.h"
#include "base/Bundle.h"
#include "gfx/Font.h"
#include "ui/AlertView.h"
#include "ui/Application.h"
#include "ui/Device.h"
#include "ui/Label.h"
#include "ui/NavigationController.h"
#include "ui/NavigationItem.h"

namespace {

constexpr const char* kAboutCellId = "aboutCell";
constexpr double kRowHeight = 44;
constexpr double kLeftX = 15, kLeftWidth = 150;

// Feeds the label-width adjustments below, which take 20 or 45 points instead of 0 or 30 on
// systems older than 7.
bool systemBelow7() { return ui::Device::current().systemVersionNumber() < 7.0; }

// The latest version when the installed one is older, else nullopt.
std::optional<std::string> newerVersion() {
  // With no latest version known, there is no newer one.
  auto latest = XROnlineParmManager::shareManager().getLatestVersion();
  if (!latest) return std::nullopt;
  // Only a result of −1 from comparing the installed version with the latest yields the latest.
  // Equal, greater or any other result gives nullopt.
  if (ToolUtility::compareVersion(ToolUtility::appVersionNumberDisplayString(), *latest) != -1) return std::nullopt;
  return latest;
}

}  // namespace

std::shared_ptr<XRAboutView> XRAboutViewController::aboutView() const { return aboutView_; }

void XRAboutViewController::loadView() {
  ui::ViewController::loadView();
  auto root = view();
  root->setBackgroundColor(gfx::Color::white());
  // The about view fills the content frame of the root and resizes with it.
  auto about = XRAboutView::create(pageContentFrame(root->bounds()));
  about->setAutoresizingMask(ui::AutoresizingFlexibleWidth | ui::AutoresizingFlexibleHeight);
  // The controller becomes the about view's delegate and, through it, its table's data source and
  // delegate.
  about->setDelegate(std::static_pointer_cast<XRAboutViewController>(sharedController()));
  root->addSubview(about);
  aboutView_ = about;
}

void XRAboutViewController::viewDidLoad() {
  DrawDismissBaseViewController::viewDidLoad();
  navigationItem().setTitleView(makePageTitleLabel(base::Bundle::localizedString("About")));
  setPageNavBarBackground(*this);
  std::weak_ptr<XRAboutViewController> weak = std::static_pointer_cast<XRAboutViewController>(sharedController());
  // A weak capture, so the back item does not keep the controller alive; once the controller is
  // gone, a tap does nothing.
  ToolUtility::setLeftBackNavItem(*this, [weak] {
    if (auto page = weak.lock()) page->dismiss();
  });
}

// The bar background is set again on every appearance.
void XRAboutViewController::viewWillAppear(bool) { setPageNavBarBackground(*this); }

void XRAboutViewController::dismiss() {
  if (auto nav = navigationController()) nav->popViewControllerAnimated(true);
}

void XRAboutViewController::setNaviDrawAnimationOpen(bool open) {
  auto nav = std::dynamic_pointer_cast<MCNavigationController>(navigationController());
  // Only an MCNavigationController is changed; any other navigation controller, or none, leaves
  // this a no-op.
  if (!nav) return;
  nav->setCanDragBack(open);
  nav->setShowDragAnimation(open);
}

// ------------------------------------------------------------------------------- table

int XRAboutViewController::numberOfSectionsInTableView(ui::TableView&) { return 1; }

// Two rows: the installed version and the latest version.
int XRAboutViewController::tableViewNumberOfRowsInSection(ui::TableView&, int) { return 2; }

std::optional<double> XRAboutViewController::tableViewHeightForRowAtIndexPath(ui::TableView&, const ui::IndexPath&) {
  return kRowHeight;
}
// Headers and footers are 10 tall.
std::optional<double> XRAboutViewController::tableViewHeightForHeaderInSection(ui::TableView&, int) { return 10; }
std::optional<double> XRAboutViewController::tableViewHeightForFooterInSection(ui::TableView&, int) { return 10; }

std::shared_ptr<ui::TableViewCell> XRAboutViewController::tableViewCellForRowAtIndexPath(
    ui::TableView& tableView, const ui::IndexPath& indexPath) {
  auto cell = dequeuePageRow(tableView, kAboutCellId, kRowHeight);
  auto content = cell->contentView();
  cell->setAccessoryType(ui::TableViewCellAccessoryType::None);

  // A fresh cell is not sized yet; it will take the table's width.
  const double contentWidth = content->bounds().width() > 0 ? content->bounds().width() : tableView.bounds().width();
  auto left = makePageRowLabel({kLeftX, 5, kLeftWidth, 34}, gfx::TextAlignment::Left);
  content->addSubview(left);

  if (indexPath.section == 0) {
    const double rightX = kLeftX + kLeftWidth;
    // The right label runs from x 165 to 15 points from the right edge, 20 points shorter below
    // system 7. A content width of 320 gives a width of 140.
    auto right = makePageRowLabel({rightX, 5, contentWidth - rightX - 15 - (systemBelow7() ? 20 : 0), 34},
                                  gfx::TextAlignment::Right);
    // The flexible left margin keeps the label's right edge in place when the cell's width
    // changes.
    right->setAutoresizingMask(ui::AutoresizingFlexibleLeftMargin);
    content->addSubview(right);
    const std::string installed = ToolUtility::appVersionNumberDisplayString();
    if (indexPath.row == 0) {
      left->setText(base::Bundle::localizedString("Version"));
      right->setText(installed);
      // The installed-version row is never selectable.
      cell->setSelectionStyle(ui::TableViewCellSelectionStyle::None);
    } else {
      left->setText(base::Bundle::localizedString("Latest version"));
      // A newer version narrows the label to leave room for the indicator: 320 − 165 − 5 − 30 =
      // 120.
      if (auto latest = newerVersion()) {
        cell->setAccessoryType(ui::TableViewCellAccessoryType::DisclosureIndicator);
        cell->setSelectionStyle(ui::TableViewCellSelectionStyle::Blue);
        gfx::Rect f = right->frame();
        f.size.width = contentWidth - rightX - 5 - (systemBelow7() ? 45 : 30);
        right->setFrame(f);
        right->setText(*latest);
      } else {
        // Selection style None also marks the row as not actionable;
        // tableViewDidSelectRowAtIndexPath checks it.
        cell->setSelectionStyle(ui::TableViewCellSelectionStyle::None);
        right->setText(installed);
      }
    }
  } else {
    // Rows of a second section (the table lists none).
    left->setText(base::Bundle::localizedString(indexPath.row == 0 ? "Copyright" : "Contact us"));
    cell->setAccessoryType(ui::TableViewCellAccessoryType::DisclosureIndicator);
    cell->setSelectionStyle(ui::TableViewCellSelectionStyle::Blue);
  }
  return cell;
}

void XRAboutViewController::tableViewDidSelectRowAtIndexPath(ui::TableView& tableView, const ui::IndexPath& indexPath) {
  // The row is deselected first, so the highlight clears on every path, including the early
  // returns.
  tableView.deselectRowAtIndexPath(indexPath, true);
  if (indexPath.section == 0) {
    if (indexPath.row != 1) return;
    auto cell = tableView.cellForRowAtIndexPath(indexPath);
    // The selection style is the flag: None means no newer version was found, so the tap is
    // ignored.
    if (!cell || cell->selectionStyle() == ui::TableViewCellSelectionStyle::None) return;
    auto url = XROnlineParmManager::shareManager().getUpdateURL();
    // Without an update URL, an alert with only OK asks the user to update from the store.
    if (!url) {
      auto alert = std::make_shared<ui::AlertView>(
          base::Bundle::infoString("CFBundleDisplayName"),
          base::Bundle::localizedString(
              "Vaquel Reader cannot get the update URL, please update in APP Store by your self"),
          base::Bundle::localizedString("OK"), std::vector<std::string>{});
      alert->show();
      return;
    }
    ui::Application::shared().openURL(*url);
    return;
  }
  auto nav = navigationController();
  if (!nav) return;
  if (indexPath.row == 0) {
    nav->pushViewController(std::make_shared<CopyRightViewController>(), true);
  } else {
    nav->pushViewController(std::make_shared<ContactUsViewController>(), true);
  }
}
