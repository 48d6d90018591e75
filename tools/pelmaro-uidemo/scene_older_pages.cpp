// The older pages' scenes:
//   points       the points page, presented as the drawer menu presents it
//   app-wall     the app wall (the house ads of slot 30), presented as the grid shelf does
//   native-ad    a network-B native ad from the ad stand-in in the full-screen frame
//   gallery      the album shipped with the application, pushed as the reading screen does
//   invitations  the invitation page, presented as the root of its own navigation stack
#include "scene_older_pages.h"

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>

#include "Ads/BDNativeAdView.h"
#include "OlderPanels/AppWall/GameCenterViewController.h"
#include "OlderPanels/AppWall/XRBaiduNativeScreenView.h"
#include "OlderPanels/Gallery/QGBookGallery.h"
#include "OlderPanels/Rewards/PointManageViewController.h"
#include "OlderPanels/Rewards/RemoveAdViewController.h"
#include "Ads/VQAdvertiseAppRequest.h"
#include "Ads/VQScreenAdView.h"
#include "Shell/AppDelegate.h"
#include "Utilites/ToolUtility.h"
#include "base/Settings.h"
#include "Utilites/Widgets/MCNavigationController.h"
#include "svc/AdNetworks.h"
#include "ui/ImageView.h"
#include "ui/Label.h"
#include "ui/ViewController.h"
#include "ui/Window.h"

namespace uidemo {

namespace {

std::shared_ptr<MCNavigationController> presentInStack(const std::shared_ptr<ui::ViewController>& presenter,
                                                       const std::shared_ptr<ui::ViewController>& page) {
  auto nav = MCNavigationController::create(page);
  nav->setCanDragBack(true);
  nav->setShowDragAnimation(true);
  presenter->presentViewController(nav, true);
  return nav;
}

// A plain screen under the gallery: the reading screen's place, with the reading menu's black
// bar, on which the stack's white titles read (also once the gallery hands the bar back), and
// white bar items (the gallery's back item on its dark bar).
class GalleryHost : public ui::ViewController {
 public:
  void viewDidLoad() override {
    view()->setBackgroundColor(gfx::Color::fromRGBA8(246, 240, 226));
    navigationItem().setTitle("第一章");
    if (auto nav = navigationController()) {
      nav->navigationBar()->setBarTintColor(gfx::Color::black());
      nav->navigationBar()->setTintColor(gfx::Color::white());
    }
  }
};

// The launch splash that start-up may show (or still be asking for) goes: the scene shows its
// ad alone.
void dismissLaunchSplash() {
  auto app = AppDelegate::shareApplicationDelegate();
  if (!app) return;
  if (const auto& request = app->screenAdRequest()) request->cancel();
  if (auto splash = app->screenAdView()) {
    splash->removeFromSuperview();
    app->vqScreenAdViewDidDismissed(*splash);
  }
}

// The foot of the native ad's card, under the frame's label (which sits 10 to 30 points above
// the card's lower edge).
constexpr double kNativeAdFootHeight = 40;
constexpr gfx::Color kNativeAdFoot = gfx::Color::fromRGBA8(0x2b, 0x2f, 0x36);

// Asks network B's stand-in for a native ad and frames it full screen when it comes.
class NativeAdScene : public svc::NativeAdLoaderDelegate, public std::enable_shared_from_this<NativeAdScene> {
 public:
  explicit NativeAdScene(std::shared_ptr<ui::Window> window) : window_(std::move(window)) {}
  void start() {
    dismissLaunchSplash();
    loader_ = svc::NativeAdLoader::create(svc::AdNetwork::B);
    loader_->setDelegate(weak_from_this());
    loader_->loadAds(1);
  }
  std::string publisherId() override { return svc::AdNetworks::networkB().appId; }
  std::string apId() override { return svc::AdNetworks::networkB().nativeId; }
  void nativeAdsLoaded(const std::vector<std::shared_ptr<svc::NetworkAd>>& ads) override {
    if (ads.empty() || !window_) return;
    dismissLaunchSplash();
    const gfx::Rect b = window_->bounds();
    const gfx::Rect adFrame{16, 90, b.width() - 32, b.height() - 180};
    auto title = std::make_shared<ui::Label>(gfx::Rect(90, 24, adFrame.width() - 110, 28));
    title->setFont(gfx::Font::boldSystemFont(18));
    auto text = std::make_shared<ui::Label>(gfx::Rect(90, 56, adFrame.width() - 110, 60));
    text->setNumberOfLines(0);
    text->setFont(gfx::Font::systemFont(14));
    auto icon = std::make_shared<ui::ImageView>(gfx::Rect(16, 24, 60, 60));
    auto ad = BDNativeAdView::create(adFrame, title, text, icon);
    ad->setBackgroundColor(gfx::Color::white());
    ad->layer().setCornerRadius(8);
    ad->setClipsToBounds(true);
    // The card's foot is dark: the frame's "广告" label, white with a half-black outline, sits
    // in its middle and reads there as it would on an ad's picture.
    auto foot = std::make_shared<ui::View>(
        gfx::Rect(0, adFrame.height() - kNativeAdFootHeight, adFrame.width(), kNativeAdFootHeight));
    foot->setBackgroundColor(kNativeAdFoot);
    ad->addSubview(foot);
    ad->loadAndDisplayNativeAd(ads.front(), [](bool) {});
    screen_ = XRBaiduNativeScreenView::create(b);
    screen_->setBackgroundColor(gfx::Color(0, 0, 0, 0.6));
    window_->addSubview(screen_);
    screen_->requestLayoutWithAdView(ad);
  }

 private:
  std::shared_ptr<ui::Window> window_;
  std::shared_ptr<svc::NativeAdLoader> loader_;
  std::shared_ptr<XRBaiduNativeScreenView> screen_;
};

// What a scene shows lives as long as the program and is never destroyed: the system it
// belongs to is not torn down before the program exits either.
std::vector<std::shared_ptr<void>>& sceneKeep() {
  static auto* keep = new std::vector<std::shared_ptr<void>>();
  return *keep;
}

std::shared_ptr<ui::ViewController> presenterOf(ui::Window& window) {
  auto root = ui::rootViewController(window);
  if (!root) std::fprintf(stderr, "pelmaro-uidemo: the window has no root view controller\n");
  return root;
}

}  // namespace

bool startPointsScene(ui::Window& window) {
  auto presenter = presenterOf(window);
  if (!presenter) return false;
  sceneKeep().push_back(presentInStack(presenter, std::make_shared<PointManageViewController>()));
  return true;
}

bool startAppWallScene(ui::Window& window) {
  auto presenter = presenterOf(window);
  if (!presenter) return false;
  // The wall's apps (house ads of slot 30) are listed under "/wall" of the maker's base, apart
  // from the shelf's own house ads: this run asks there, unless it was pointed there already.
  const std::string base = ToolUtility::makerApiBase();
  const std::string wall = "/wall";
  if (base.size() < wall.size() || base.compare(base.size() - wall.size(), wall.size(), wall) != 0)
    setenv(base::Settings::environmentName("maker_api_base").c_str(), (base + wall).c_str(), 1);
  sceneKeep().push_back(presentInStack(presenter, std::make_shared<GameCenterViewController>()));
  return true;
}

bool startNativeAdScene(ui::Window& window) {
  auto scene = std::make_shared<NativeAdScene>(std::static_pointer_cast<ui::Window>(window.shared()));
  scene->start();
  sceneKeep().push_back(scene);
  return true;
}

bool startGalleryScene(ui::Window& window) {
  auto presenter = presenterOf(window);
  if (!presenter) return false;
  auto host = std::make_shared<GalleryHost>();
  auto nav = MCNavigationController::create(host);
  presenter->presentViewController(nav, false);
  auto gallery = std::make_shared<QGBookGallery>(window.bounds().height() > 480);
  nav->pushViewController(gallery->makeBrowser("第一章"), true);
  sceneKeep().push_back(nav);
  sceneKeep().push_back(gallery);
  return true;
}

bool startInvitationsScene(ui::Window& window) {
  auto presenter = presenterOf(window);
  if (!presenter) return false;
  sceneKeep().push_back(presentInStack(presenter, std::make_shared<RemoveAdViewController>()));
  return true;
}

}  // namespace uidemo
