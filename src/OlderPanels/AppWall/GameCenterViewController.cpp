/*
 * Fetches the promoted apps of slot kAdType, sorts them by weight and feeds them to a grid that
 * asks for a new tile per index. The controller owns the list and the one live request; the view
 * only hosts the grid and passes its data source and delegate calls to the controller. A tap
 * either opens a store link through the system or asks the registered factory for a web page. In
 * both cases it marks the app as clicked, so its dot is gone on the next reload.
 */
#include "OlderPanels/AppWall/GameCenterViewController.h"

#include <nlohmann/json.hpp>

#include "Ads/AdvertiseAppCell.h"
#include "Ads/Records/VQAdvertiseApp.h"
#include "Ads/VQAdvertiseAppRequest.h"
#include "Ads/VQAdvertiseStatisticsRequest.h"
#include "Ads/XRAdvertiseAppManage.h"
#include "Utilites/ToolUtility.h"
#include "Utilites/UIColorEx.h"
#include "Utilites/Widgets/JWAnimationView.h"
#include "Utilites/Widgets/PageLook.h"
#include "Utilites/Widgets/XRNewView.h"
#include "base/Bundle.h"
#include "base/Settings.h"
#include "base/UrlCoding.h"
#include "svc/Analytics.h"
#include "ui/AlertView.h"
#include "ui/Application.h"
#include "ui/ImageView.h"
#include "ui/Label.h"
#include "ui/NavigationController.h"
#include "ui/Screen.h"

namespace {
// A function-local static, so it exists before any registration. It stays empty until
// setWebPageFactory fills it, and while it is empty a non-store link opens nothing.
GameCenterViewController::WebPageFactory& gameWebPageFactory() {
  static GameCenterViewController::WebPageFactory factory;
  return factory;
}
// 78 wide fits the 70-point icon with 4 points on each side.
constexpr gfx::Size kGameItemSize{78, 96};
}  // namespace

// ------------------------------------------------------------------------------- the tile

std::shared_ptr<GameItem> GameItem::create(gfx::Size size) {
  auto item = std::make_shared<GameItem>(size);
  item->build();
  return item;
}

void GameItem::build() {
  if (imgView_) return;
  XRGridMoveItem::build();
  // Clipping is off because the red dot sits 6 points above the tile's top edge and would
  // otherwise be cut.
  setClipsToBounds(false);
  imgView_ = std::make_shared<ui::ImageView>(gfx::Rect());
  imgView_->setContentMode(ui::ContentMode::ScaleAspectFit);
  imgView_->setBackgroundColor(gfx::Color::clear());
  contentView()->addSubview(imgView_);
  titleLabel_ = std::make_shared<ui::Label>(gfx::Rect());
  titleLabel_->setTextColor(gfx::Color::white());
  titleLabel_->setTextAlignment(gfx::TextAlignment::Center);
  titleLabel_->setFont(gfx::Font::systemFont(13));
  titleLabel_->setAdjustsFontSizeToFitWidth(true);
  titleLabel_->setMinimumFontSize(8);
  titleLabel_->setBackgroundColor(gfx::Color::clear());
  contentView()->addSubview(titleLabel_);
  newView_ = XRNewView::create(gfx::Rect(0, 0, 12, 12));
  newView_->setHidden(true);
  addSubview(newView_);
  // The loader is given the icon view; layoutWithApp later hands it the app to load.
  loader_ = std::make_shared<AdvertiseIconLoader>(imgView_);
}

void GameItem::layoutWithApp(const VQAdvertiseApp& app) {
  loader_->load(app);
  titleLabel_->setText(app.name());
  // The dot shows only while the manager has no click recorded for this app.
  newView_->setHidden(XRAdvertiseAppManage::shareManager().bClickedWithApp(app));
  setNeedsLayout();
}

void GameItem::layoutSubviews() {
  ui::View::layoutSubviews();
  const gfx::Rect content = contentView()->bounds();
  imgView_->setFrame({4, 0, 70, 70});
  // The name takes the content height below y 73: a 96-point content view gives it 23 points, and
  // a shorter one clamps to 0.
  titleLabel_->setFrame({0, 73, content.width(), std::max(0.0, content.height() - 73)});
  newView_->setFrame({bounds().width() - 12, -6, 12, 12});
}

// ------------------------------------------------------------------------------- the view

std::shared_ptr<GameCenterView> GameCenterView::create(const gfx::Rect& frame, double topInset) {
  auto view = std::make_shared<GameCenterView>(frame, topInset);
  // The grid is created in the constructor but added here, so a view made by the constructor alone
  // shows no grid.
  view->addSubview(view->gridView_);
  return view;
}

GameCenterView::GameCenterView(const gfx::Rect& frame, double topInset) : ui::View(frame), topInset_(topInset) {
  // An unparsable hex string falls back to black.
  setBackgroundColor(UIColorEx::colorWithHexString("292430").value_or(gfx::Color::black()));
  gridView_ = XRGridMoveView::create(gfx::Rect());
  gridView_->setBackgroundColor(gfx::Color::clear());
  gridView_->setItemsPerLine(3);
}

void GameCenterView::layoutSubviews() {
  const gfx::Rect b = bounds();
  gridView_->setFrame({0, topInset_, b.width(), std::max(0.0, b.height() - topInset_)});
}

// ------------------------------------------------------------------------------- the page

void GameCenterViewController::setWebPageFactory(WebPageFactory factory) { gameWebPageFactory() = std::move(factory); }

std::string GameCenterViewController::storeHost() {
  return base::Settings::string("store_web_host", "apps.example.org");
}

GameCenterViewController::~GameCenterViewController() {
  // The delegate is cleared before cancelling, so the cancelled request reports to no one while
  // this controller is destroyed.
  if (advertiseRequest_) {
    advertiseRequest_->setDelegate({});
    advertiseRequest_->cancel();
  }
  JWAnimationView::stopAnimation();
}

void GameCenterViewController::loadView() {
  // The view spans the main screen, keeps kPageTopBars points above the grid, and resizes with its
  // parent.
  auto view = GameCenterView::create(ui::Screen::main().bounds(), kPageTopBars);
  view->setAutoresizingMask(ui::AutoresizingFlexibleWidth | ui::AutoresizingFlexibleHeight);
  setView(view);
}

std::shared_ptr<GameCenterView> GameCenterViewController::gameView() {
  return std::dynamic_pointer_cast<GameCenterView>(view());
}

void GameCenterViewController::viewDidLoad() {
  auto self = std::static_pointer_cast<GameCenterViewController>(sharedController());
  gameView()->setDelegate(self);
  setPageNavBarBackground(*this, "navbar");
  setPageTitle(*this, base::Bundle::localizedString("Game Center"), {.width = 200});
  std::weak_ptr<GameCenterViewController> weak = self;
  ToolUtility::setLeftBackNavItem(*this, [weak] {
    if (auto page = weak.lock()) page->doBack();
  });
  getGameApp();
}

void GameCenterViewController::viewWillAppear(bool) {
  // Reloading on each appearance redraws the dots, so an app opened through a pushed web page
  // shows no dot when the wall returns.
  if (auto v = gameView()) v->reloadData();
}

void GameCenterViewController::getGameApp() {
  // The animation covers the view until requestCompleted or requestFailed stops it.
  JWAnimationView::animationWithMessage(std::nullopt, *view(), false, false, 0);
  // An earlier request is detached and cancelled first, so a retry never lets two answers fill
  // appArray_.
  if (advertiseRequest_) {
    advertiseRequest_->setDelegate({});
    advertiseRequest_->cancel();
  }
  advertiseRequest_ = VQAdvertiseAppRequest::create(1, 100, kAdType);
  advertiseRequest_->start(std::static_pointer_cast<GameCenterViewController>(sharedController()),
                           &GameCenterViewController::requestCompleted, &GameCenterViewController::requestFailed);
}

void GameCenterViewController::doBack() {
  if (auto nav = navigationController())
    nav->dismissViewController(true);
  else
    dismissViewController(true);
}

// This is a selection sort. For slot i, the scan runs from the end down to i+1 and takes only a
// strictly heavier app, so among equal weights the later one wins unless slot i already holds the
// maximum. For example, weights a2, b5, c5 become c5, b5, a2.
void GameCenterViewController::orderApps(std::vector<std::shared_ptr<VQAdvertiseApp>>& apps) {
  const size_t n = apps.size();
  for (size_t i = 0; i < n; ++i) {
    size_t best = i;
    for (size_t j = n - 1; j > i; --j)
      if (apps[j]->weight() > apps[best]->weight()) best = j;
    if (best != i) std::swap(apps[i], apps[best]);
  }
}

void GameCenterViewController::requestCompleted(const std::shared_ptr<JWRequest>&) {
  JWAnimationView::stopAnimation();
  // The old list is dropped first. An answer without a list leaves it empty and returns without
  // reloading the grid or telling the manager.
  appArray_.clear();
  auto listed = advertiseRequest_->listedApps();
  if (!listed) return;
  appArray_ = std::move(*listed);
  orderApps(appArray_);
  if (auto v = gameView()) v->reloadData();
  XRAdvertiseAppManage::shareManager().updateAdvertiseApps(appArray_, kAdType);
}

void GameCenterViewController::requestFailed(const std::shared_ptr<JWRequest>&) {
  JWAnimationView::stopAnimation();
  auto alert = std::make_shared<ui::AlertView>("连接失败", "加载数据失败。", "取消", std::vector<std::string>{"重试"});
  std::weak_ptr<GameCenterViewController> weak = std::static_pointer_cast<GameCenterViewController>(sharedController());
  // Retry reruns getGameApp, which shows the animation again and replaces the request. If the page
  // is gone, the button calls nothing.
  alert->otherAction = [weak](int) {
    if (auto page = weak.lock()) page->getGameApp();
  };
  alert->show();
}

int64_t GameCenterViewController::numOfItems() { return static_cast<int64_t>(appArray_.size()); }

std::shared_ptr<XRGridMoveItem> GameCenterViewController::xrGridMoveViewItemAtIndex(XRGridMoveView&, int64_t index) {
  // Each call builds a new tile; an out-of-range index returns a blank one.
  auto item = GameItem::create(kGameItemSize);
  if (index >= 0 && index < static_cast<int64_t>(appArray_.size())) item->layoutWithApp(*appArray_[index]);
  return item;
}

void GameCenterViewController::xrGridMoveViewClickedItemAtIndex(XRGridMoveView&, int64_t index) {
  if (index < 0 || index >= static_cast<int64_t>(appArray_.size())) return;
  auto app = appArray_[index];
  const std::string& link = app->appURL();
  // A link containing the store host anywhere goes to the system and is counted by a statistics
  // request. Other links need a factory and a navigation controller to show anything.
  if (link.find(storeHost()) != std::string::npos) {
    ui::Application::shared().openURL(link);
    VQAdvertiseStatisticsRequest::create(app->appId())->start();
  } else if (gameWebPageFactory()) {
    if (auto page = gameWebPageFactory()(link, app->name(), app); page && navigationController())
      navigationController()->pushViewController(page, true);
  }
  // The click and the analytics event are recorded for every in-range tap, even when nothing
  // opened.
  XRAdvertiseAppManage::shareManager().setAppClicked(*app);
  svc::Analytics::event("enterGame");
}
