/*
 * Builds the drawer's left menu from icon-and-label rows that report taps through
 * XRMenuItemDelegate. XRMenuView creates six of these rows in a fixed column over a background
 * image. XRMenuViewController acts as the delegate and maps each row's tag to a page, which it
 * presents in a new MCNavigationController on the drawer container. The controller also serves a
 * table from _menuItemArray, whose kinds 0 to 2 map to settings, share and review. It rebuilds
 * that list when the online configuration notification arrives. A row must be owned by a
 * shared_ptr before build runs, because installTap calls shared().
 */
#include "Drawer/XRMenuViewController.h"

#include "Ads/XRPointsManager.h"
#include "Drawer/DrawerPages.h"
#include "Drawer/FileImportViewController.h"
#include "Drawer/NetworkController.h"
#include "Drawer/RootViewController.h"
#include "Drawer/SettingViewController.h"
#include "OnlineSources/OLSwapManageViewController.h"
#include "Store/XRBookDetailViewController.h"
#include "Utilites/AppServices.h"
#include "Utilites/UIDeviceResolutions.h"
#include "Utilites/UIImageEx.h"
#include "Utilites/Widgets/MCNavigationController.h"
#include "base/Bundle.h"
#include "base/Log.h"
#include "base/UserDefaults.h"
#include "gfx/Canvas.h"
#include "gfx/Font.h"
#include "svc/Analytics.h"
#include "ui/Application.h"
#include "ui/DrawerController.h"

namespace {}

// ------------------------------------------------------------------------------ item

XRMenuItem::XRMenuItem(const gfx::Rect& frame) : ui::View(frame) {}

// Creates the icon and the label, then the tap recognizer. Call it only after the item is owned by
// a shared_ptr.
void XRMenuItem::build() {
  _iconView = std::make_shared<ui::ImageView>();
  _iconView->setContentMode(ui::ContentMode::ScaleAspectFit);
  addSubview(_iconView);
  _menuBtn = std::make_shared<ui::Label>();
  _menuBtn->setBackgroundColor(gfx::Color::clear());
  _menuBtn->setTextColor(gfx::Color::fromRGBA8(0xcc, 0xcc, 0xcc));
  _menuBtn->setTextAlignment(gfx::TextAlignment::Left);
  addSubview(_menuBtn);
  installTap();
}

XRMenuItem::~XRMenuItem() {
  // The recognizer exists only if build ran, so the check covers items that were never built.
  if (_tap) removeGestureRecognizer(_tap.get());
}

void XRMenuItem::installTap() {
  _tap = std::make_shared<ui::TapGestureRecognizer>();
  // The action captures a weak pointer, so the recognizer, which the item owns, holds no strong
  // reference back to the item.
  std::weak_ptr<XRMenuItem> weak = std::static_pointer_cast<XRMenuItem>(shared());
  _tap->addAction([weak](ui::GestureRecognizer& r) {
    // Only a finished tap counts as a click; every other recognizer state is ignored.
    if (r.state() != ui::GestureState::Ended) return;
    if (auto item = weak.lock()) item->btnClicked();
  });
  addGestureRecognizer(_tap);
}

void XRMenuItem::layoutSubviews() {
  const double W = bounds().width(), H = bounds().height();
  // The icon is a square of side H - 4, inset 2 points. For example, a row 33 high gets a 29 by 29
  // icon at (2, 2).
  _iconView->setFrame({2, 2, H - 4, H - 4});
  // The text starts 15 points past the icon in large mode and 20 otherwise. For example, with H =
  // 33 in normal mode the icon ends at 31, so x = 51.
  const double x = _iconView->frame().maxX() + (_bLargeMode ? 15 : 20);
  // The width is clamped at zero, so a row narrower than the icon area never gets a negative label
  // width.
  _menuBtn->setFrame({x, 2, std::max(0.0, W - x), H - 4});
}

void XRMenuItem::requestLayoutWithTitle(const std::string& title, const gfx::Image& icon, bool largeMode) {
  _bLargeMode = largeMode;
  _menuBtn->setText(title);
  _iconView->setImage(icon);
  // Large mode gives white 28-point text that may shrink to half size to fit. No branch undoes
  // this, so a later call with largeMode false keeps that style.
  if (largeMode) {
    _menuBtn->setTextColor(gfx::Color::white());
    _menuBtn->setFont(gfx::Font::systemFont(28));
    _menuBtn->setAdjustsFontSizeToFitWidth(true);
    _menuBtn->setMinimumScaleFactor(0.5);
  }
  setNeedsLayout();
  setNeedsDisplay();
}

void XRMenuItem::btnClicked() {
  // A large-mode row (the header) ignores taps. Any other row reaches the delegate only while the
  // delegate is still alive.
  if (_bLargeMode) return;
  if (auto d = _delegate.lock()) d->xrMenuItemClicked(*this);
}

// ------------------------------------------------------------------------------ view

std::shared_ptr<XRMenuView> XRMenuView::create(const gfx::Rect& frame) {
  // Two-step creation: the view is owned before build adds its rows.
  auto view = std::make_shared<XRMenuView>(frame);
  view->build();
  return view;
}

XRMenuView::XRMenuView(const gfx::Rect& frame) : ui::View(frame) {}

void XRMenuView::build() {
  background_ = std::make_shared<ui::ImageView>(UIImageEx::imageNamed("left_menu_bg"));
  background_->setContentMode(ui::ContentMode::ScaleAspectFill);
  addSubview(background_);
  struct Entry {
    std::shared_ptr<XRMenuItem>* item;
    int tag;
    std::string title;
    const char* icon;
  };
  // The tag of each entry chooses its action in xrMenuItemClicked, and no entry uses tag 4. The
  // stored pointer receives the row built from that entry.
  const Entry entries[] = {{&_titleItem, 0, base::Bundle::localizedString("Menu Title"), "left_icon"},
                           {&_bookImportItem, 1, base::Bundle::localizedString("Book Transfer"), "left_book_import"},
                           {&_fontItem, 2, base::Bundle::localizedString("Font manage"), "left_font"},
                           {&_swapItem, 3, base::Bundle::localizedString("Swap Management"), "left_swap"},
                           {&_settingItem, 5, base::Bundle::localizedString("Setting"), "left_setting"},
                           {&_reviewItem, 6, base::Bundle::localizedString("Review App"), "left_review"}};
  for (const auto& e : entries) {
    auto item = std::make_shared<XRMenuItem>(gfx::Rect{});
    item->build();
    item->setTag(e.tag);
    // Only the tag 0 entry, the header, is built in large mode.
    item->requestLayoutWithTitle(e.title, UIImageEx::imageNamed(e.icon), e.tag == 0);
    addSubview(item);
    *e.item = item;
  }
}

void XRMenuView::layoutSubviews() {
  const double W = bounds().width();
  background_->setFrame(bounds());
  const int32_t screenClass = UIDeviceResolutions::currentResolution();
  const bool small = screenClass == 1 || screenClass == 2;  // 3.5-inch screens
  // Screen classes 1 and 2 use gaps of 20 and 32; every other class uses 32 and 48.
  const double itemGap = small ? 20 : 32, sectionGap = small ? 32 : 48;
  // Each row stacks under the previous one, using itemGap inside a group and sectionGap between
  // groups. On a large screen the header ends at 101, book transfer sits at 149, and fonts sits at
  // 182 + 32 = 214.
  _titleItem->setFrame({58, 60, W - 58, 41});
  _bookImportItem->setFrame({63, _titleItem->frame().maxY() + sectionGap, W - 63, 33});
  _fontItem->setFrame({63, _bookImportItem->frame().maxY() + itemGap, W - 63, 33});
  _swapItem->setFrame({63, _fontItem->frame().maxY() + itemGap, W - 63, 33});
  _settingItem->setFrame({63, _swapItem->frame().maxY() + sectionGap, W - 63, 33});
  _reviewItem->setFrame({63, _settingItem->frame().maxY() + itemGap, W - 63, 33});
}

void XRMenuView::setDelegate(const std::shared_ptr<XRMenuItemDelegate>& delegate) {
  _delegate = delegate;
  // The header is left out, so it never has a delegate; each row keeps its own weak copy.
  for (auto& item : {_bookImportItem, _fontItem, _swapItem, _settingItem, _reviewItem}) item->setDelegate(delegate);
}

std::shared_ptr<XRMenuItem> XRMenuView::itemWithTag(int tag) const {
  // Searches the six rows in order and returns the first one whose tag matches. An unknown tag,
  // such as 4, gives null.
  for (auto& item : {_titleItem, _bookImportItem, _fontItem, _swapItem, _settingItem, _reviewItem})
    if (item->tag() == tag) return item;
  return nullptr;
}

// ------------------------------------------------------------------------------ cell

void XRMenuCell::draw(gfx::Canvas& canvas, const gfx::Rect& rect) {
  // Draws a 0.5-point white line at 70% alpha along the bottom edge of the drawn rect.
  canvas.setStrokeColor(gfx::Color::white().withAlpha(0.7));
  canvas.setLineWidth(0.5);
  canvas.strokeLine({rect.x(), rect.maxY()}, {rect.maxX(), rect.maxY()});
}

// ------------------------------------------------------------------------------ controller

void XRMenuViewController::loadView() {
  ui::ViewController::loadView();
  // The menu view takes the base view's bounds and stretches with it.
  menuView_ = XRMenuView::create(view()->bounds());
  menuView_->setAutoresizingMask(ui::AutoresizingFlexibleWidth | ui::AutoresizingFlexibleHeight);
  // The controller becomes the delegate of every entry row, which each hold it weakly.
  menuView_->setDelegate(std::static_pointer_cast<XRMenuViewController>(sharedController()));
  setView(menuView_);
}

void XRMenuViewController::viewDidLoad() {
  initItemList();
  // The observer block captures the controller weakly, so the notification center never keeps it
  // alive.
  std::weak_ptr<XRMenuViewController> weak = std::static_pointer_cast<XRMenuViewController>(sharedController());
  onlineConfig_ = base::NotificationCenter::defaultCenter().addObserver(svc::kOnlineConfigDidFinishedNotification,
                                                                        nullptr, [weak](const base::Notification&) {
                                                                          if (auto menu = weak.lock())
                                                                            menu->umOnlineConfigFinished();
                                                                        });
}

void XRMenuViewController::umOnlineConfigFinished() {
  initItemList();
  if (menuView_) menuView_->reloadData();
}

// The table rows are kind 0 (settings) and kind 2 (review); kind 1 is not listed.
void XRMenuViewController::initItemList() { _menuItemArray = {0, 2}; }

void XRMenuViewController::xrMenuItemClicked(XRMenuItem& item) {
  // The tags come from XRMenuView::build. The header, tag 0, never arrives here, and any unlisted
  // tag does nothing.
  switch (item.tag()) {
    case 1:
      wifiButtonClicked();
      break;
    case 2:
      fontButtonClicked();
      break;
    case 3:
      wishButtonClicked();
      break;
    case 5:
      loadSetting();
      break;
    case 6:
      evaluate();
      break;
    default:
      break;
  }
}

void XRMenuViewController::present(const std::shared_ptr<ui::ViewController>& page, bool dragBack) {
  auto nav = MCNavigationController::create(page);
  // Drag-back with animation is enabled only on request; settings and points pass true.
  if (dragBack) {
    nav->setCanDragBack(true);
    nav->setShowDragAnimation(true);
  }
  auto services = AppServices::current();
  // Prefers the drawer controller from AppServices and falls back to the parent controller. If
  // neither exists, the page is logged and dropped.
  std::shared_ptr<ui::ViewController> container = services ? services->mmController() : nullptr;
  if (!container) container = parentViewController();
  if (!container) {
    base::logError("drawer menu: no drawer container to present on");
    return;
  }
  container->presentViewController(nav, true);
}

void XRMenuViewController::wifiButtonClicked() {
  auto page = std::make_shared<FileImportViewController>();
  // The connected flag is false only when the address lookup returns the literal "error".
  page->setBConnected(NetworkController::localWifiIPAddress() != "error");
  present(page, false);
  svc::Analytics::event("wifiUpload");
}

void XRMenuViewController::fontButtonClicked() { present(DrawerPages::fontManager(), false); }

void XRMenuViewController::wishButtonClicked() { present(std::make_shared<OLSwapManageViewController>(), false); }

void XRMenuViewController::loadSetting() { present(std::make_shared<SettingViewController>(), true); }

void XRMenuViewController::pointButtonClicked() { present(DrawerPages::points(), true); }

void XRMenuViewController::evaluate() {
  svc::Analytics::event("evaluate");
  auto& defaults = base::UserDefaults::standard();
  // Points are granted only while the flag is unset. The flag is then set on every call, and the
  // review link opens on every call.
  if (!defaults.boolForKey(kHaveEvaluateChecked)) {
    auto& points = XRPointsManager::shareManager();
    points.rewardPoints(uint64_t(points.evaluatePoint()));
  }
  defaults.setBool(kHaveEvaluateChecked, true);
  ui::Application::shared().openURL(XRBookDetailViewController::reviewURL());
}

int XRMenuViewController::tableViewNumberOfRowsInSection(ui::TableView&, int) { return int(_menuItemArray.size()); }

std::shared_ptr<ui::TableViewCell> XRMenuViewController::tableViewCellForRowAtIndexPath(
    ui::TableView& tableView, const ui::IndexPath& indexPath) {
  // A reused cell keeps its styling, so only a new cell is styled; the text is set per row below.
  auto cell = tableView.dequeueReusableCellWithIdentifier("menuCellIdentifier");
  if (!cell) {
    cell = std::make_shared<XRMenuCell>(ui::TableViewCellStyle::Default, "menuCellIdentifier");
    cell->textLabel()->setTextAlignment(gfx::TextAlignment::Center);
    cell->textLabel()->setFont(gfx::Font::systemFont(17));
    cell->textLabel()->setTextColor(gfx::Color::white());
    auto selected = std::make_shared<ui::View>();
    selected->setBackgroundColor(gfx::Color::white().withAlpha(0.4));
    selected->setAutoresizingMask(ui::AutoresizingFlexibleWidth | ui::AutoresizingFlexibleHeight);
    cell->setSelectedBackgroundView(selected);
    cell->setBackgroundColor(gfx::Color::clear());
  }
  static const char* texts[] = {"Setting", "Share Vaquel", "Review App"};
  // at() throws for a row outside the list. A kind outside 0 to 2 gets empty text.
  int64_t kind = _menuItemArray.at(size_t(indexPath.row));
  cell->textLabel()->setText(kind >= 0 && kind <= 2 ? base::Bundle::localizedString(texts[kind]) : std::string());
  return cell;
}

void XRMenuViewController::tableViewDidSelectRowAtIndexPath(ui::TableView& tableView, const ui::IndexPath& indexPath) {
  // The row is deselected with animation before its action runs.
  tableView.deselectRowAtIndexPath(indexPath, true);
  switch (_menuItemArray.at(size_t(indexPath.row))) {
    case 0:
      loadSetting();
      break;
    case 1:
      doShare();
      break;
    case 2:
      evaluate();
      break;
    default:
      break;
  }
}
