/*
 * Runs the application's start-up in a fixed order and then answers life-cycle, reachability,
 * push, handed-over-file, screen-ad and update-check callbacks. Most listeners are notification
 * observations that capture the delegate weakly and are stored in members, so each lasts as long
 * as the delegate. Flags tie the parts together. bFirstInstall_ (a new version is running) picks
 * the tutorial over the tab root and holds back the launch splash. bAdremoveInfoGot_ and
 * bScreenAdInited_ gate the screen ad. backgroundTask_ tracks the single background task that lets
 * online book swapping finish.
 */
#include "Shell/AppDelegate.h"

#include <algorithm>
#include <cctype>
#include <filesystem>

#include "Ads/VQAdvertiseAppRequest.h"
#include "Ads/XRAdShowManage.h"
#include "Ads/XRAdvertiseJumpManager.h"
#include "Ads/XRInterstitialManagement.h"
#include "Ads/XRNativeManagement.h"
#include "Ads/XRPointsManager.h"
#include "OnlineSources/OLBookSwapManager.h"
#include "ReadCore/Config/JWFontManager.h"
#include "ReadCore/Config/ReadConfigManager.h"
#include "ReadCore/Config/ReadThemeManager.h"
#include "ReadCore/Library/JWBookManager.h"
#include "ReadCore/Library/XRBook.h"
#include "Drawer/RootViewController.h"
#include "Drawer/XRMenuViewController.h"
#include "Shell/HVZRootVC.h"
#include "Store/JWDownloader.h"
#include "Store/JWResourceDownloadManagement.h"
#include "Store/Records/VQBook.h"
#include "Store/XRBookDetailViewController.h"
#include "Utilites/JWImageCacheManager.h"
#include "Utilites/JWNetworkStatusManagement.h"
#include "Utilites/Network/XROnlineParmManager.h"
#include "Utilites/JWBaseDataObject.h"
#include "Utilites/NSStringEx.h"
#include "Utilites/ToolUtility.h"
#include "Utilites/UIImageEx.h"
#include "Utilites/Widgets/MCNavigationController.h"
#include "base/Bundle.h"
#include "base/Clock.h"
#include "base/Dates.h"
#include "base/Files.h"
#include "base/Hash.h"
#include "base/Log.h"
#include "base/Sandbox.h"
#include "base/Settings.h"
#include "base/UrlCoding.h"
#include "base/UserDefaults.h"
#include "gfx/Geometry.h"
#include "net/HttpRequest.h"
#include "net/Reachability.h"
#include "svc/Analytics.h"
#include "svc/Push.h"
#include "ui/AlertView.h"
#include "ui/Device.h"
#include "ui/DrawerController.h"
#include "ui/NavigationBar.h"
#include "ui/NavigationController.h"
#include "ui/Screen.h"
#include "ui/Window.h"
#include "Utilites/TextHelpers.h"
#include "Utilites/NotificationNames.h"

namespace {

// The kind of a push ("pushtype" of its params): a number through the checked reader (a float
// that no 64-bit integer holds is of no kind), or a text by its leading digits; -1 when none.
int64_t pushTypeOf(const base::Json& params) {
  // Anything that is not an object, or has no "pushtype", has no kind. A pushtype that is neither
  // a string nor a number, such as a boolean or null, also yields −1.
  if (!params.is_object() || !params.contains("pushtype")) return -1;
  const base::Json& type = params["pushtype"];
  if (type.is_string()) return textutil::integerValue(type.get_ref<const std::string&>());
  uint64_t bits = 0;
  if (type.is_number() && JWBaseDataObject::readUInt64(params, "pushtype", bits)) return static_cast<int64_t>(bits);
  return -1;
}

bool isFileURL(const std::string& url) { return url.rfind("file://", 0) == 0 || (!url.empty() && url[0] == '/'); }

std::shared_ptr<MCNavigationController> makeNavigation(std::shared_ptr<ui::ViewController> root,
                                                       const std::string& barImage) {
  auto nav = MCNavigationController::create(std::move(root));
  auto image = UIImageEx::imageNamed(barImage);
  // A missing bar image falls back to a flat tint. When the image exists, it is stretched with
  // 1-point caps.
  if (!image.isEmpty())
    nav->navigationBar()->setBackgroundImage(image.stretchable(1, 1));
  else
    nav->navigationBar()->setBarTintColor(gfx::Color::fromRGBA8(0x3b, 0xb0, 0xfa));
  nav->navigationBar()->setTintColor(gfx::Color::white());
  return nav;
}

}  // namespace

// The delegate is registered with AppServices before anyone else receives it.
std::shared_ptr<AppDelegate> AppDelegate::create() {
  auto app = std::shared_ptr<AppDelegate>(new AppDelegate());
  AppServices::set(app);
  return app;
}

// Gives null when the application's delegate is not an AppDelegate.
std::shared_ptr<AppDelegate> AppDelegate::shareApplicationDelegate() {
  return std::dynamic_pointer_cast<AppDelegate>(ui::Application::shared().delegate());
}

// Reachability notifiers are stopped before the delegate goes away.
AppDelegate::~AppDelegate() { releaseReachs(); }

// ------------------------------------------------------------------------------- settings

std::string AppDelegate::analyticsAppKey() {
  return base::Settings::string("analytics_app_key", "a10b60298dc051a2f8c5dde6");
}
std::string AppDelegate::installPingBase() {
  return base::Settings::string("analytics_ping_base", "http://127.0.0.1:18080/analytics");
}
std::string AppDelegate::reachabilityHost() { return base::Settings::string("reachability_host", "www.example.com"); }

std::optional<std::string> AppDelegate::pushAppKey() {
  // A non-empty setting wins. Otherwise the "APP_KEY" string in the bundled PushConfig list is
  // used, and with neither there is no key.
  if (auto key = base::Settings::get("push_app_key"); key && !key->empty()) return key;
  auto plist = base::Bundle::propertyList("PushConfig");
  if (plist && plist->is_object() && plist->contains("APP_KEY") && (*plist)["APP_KEY"].is_string())
    return (*plist)["APP_KEY"].get<std::string>();
  return std::nullopt;
}

// ------------------------------------------------------------------------------- start-up

bool AppDelegate::applicationDidFinishLaunchingWithOptions(ui::Application&, const ui::LaunchOptions& options) {
  // resetLaunchState must run first, because it decides bFirstInstall_, which startOnlineServices
  // and installWindow read. The starter library goes in before the window builds the shelf. A push
  // from launch is handled after the window exists, because opening it needs the root controller.
  resetLaunchState();
  startOnlineServices();
  prepareStorage();
  startNetworkWatching();
  storeIdentifiers();
  registerForPush(options);
  // "isHaveAddBook" stays set once the starter library has been installed or knowingly skipped, so
  // the check runs only until then.
  if (!base::UserDefaults::standard().boolForKey("isHaveAddBook")) installStarterLibrary();
  installWindow();
  if (options.remoteNotification) {
    // kPushLaunch makes dealPushNotification open the pushed page directly instead of asking
    // first.
    pushState_ = kPushLaunch;
    dealPushNotification(*options.remoteNotification);
  }
  OLBookSwapManager::manager();
  storeIdentifiers();
  startBatteryMonitoring();
  // A file handed over at launch arrives like one handed over while running.
  if (options.url)
    applicationOpenURLSourceApplicationAnnotation(ui::Application::shared(), *options.url, options.sourceApplication,
                                                  base::Json());
  launched_ = true;
  return true;
}

// bFirstInstall_ is cleared here, and updateFirstInstall sets it again only when the version
// changed.
void AppDelegate::resetLaunchState() {
  bFirstInstall_ = false;
  updateFirstInstall();
  pushState_ = kPushActive;
  pushUserInfo_.reset();
  shouldAutoRotateStatubar_ = false;
  backgroundTask_ = ui::kInvalidBackgroundTask;
  bScreenAdInited_ = false;
  bAdremoveInfoGot_ = false;
  ToolUtility::libraryDirectory();
  // What runs killed mid-write left behind: temporaries of atomic writes, half-unpacked books.
  JWBookManager::sweepInterruptedWork();
}

// The online-parameter observer is added before the parameter manager is first touched, so a
// finish posted while the manager starts is still caught.
void AppDelegate::startOnlineServices() {
  auto& center = base::NotificationCenter::defaultCenter();
  std::weak_ptr<AppDelegate> weak = weak_from_this();
  onlineConfigObservation_ =
      center.addObserver(notify::kOnlineConfigFinished, nullptr, [weak](const base::Notification&) {
        if (auto self = weak.lock()) self->checkUpdate();
      });
  XROnlineParmManager::shareManager();
  // On the first run of a version, the evaluation flag is cleared, the points manager's ad set-up
  // runs and the theme configuration file is removed.
  if (bFirstInstall_) {
    base::UserDefaults::standard().setBool("haveEvaluateChecked", false);
    XRPointsManager::shareManager().initShowMobAd();
    ReadThemeManager::removeConfigFile();
  }
  svc::Analytics::startWithAppkey(analyticsAppKey(), 1, "");
  sendInstallPing();
  svc::Analytics::updateOnlineConfig();
  analyticsConfigObservation_ =
      center.addObserver(svc::kOnlineConfigDidFinishedNotification, nullptr, [weak](const base::Notification&) {
        if (auto self = weak.lock()) self->umOnlineConfigFinished();
      });
  adRemoveObservation_ =
      center.addObserver(notify::kAdRemoveUpdateFinished, nullptr, [weak](const base::Notification&) {
        if (auto self = weak.lock()) self->adRemoveInfoFinished();
      });
}

void AppDelegate::prepareStorage() {
  // A library that cannot be written (a full disk) would quietly lose this run's changes.
  std::weak_ptr<AppDelegate> weak = weak_from_this();
  librarySaveObservation_ = base::NotificationCenter::defaultCenter().addObserver(
      notify::kLibrarySaveFailed, nullptr, [weak](const base::Notification&) {
        if (auto self = weak.lock()) self->showAlert(kLibraryNotSavedMessage, "确定", {}, nullptr);
      });
  JWImageCacheManager::prepareLocalImageCacheDirectory();
  JWDownloader::prepareDownloadDirectory();
  JWResourceDownloadManagement::prepareDownloadDirectory();
  // The reader's configured font file is loaded up front.
  JWFontManager::sharedManager().loadTTF(ReadConfigManager::sharManager().getFontName());
}

void AppDelegate::startNetworkWatching() {
  auto& center = base::NotificationCenter::defaultCenter();
  std::weak_ptr<AppDelegate> weak = weak_from_this();
  // Reachability objects and their observation are (re)created here and again when the app returns
  // to the foreground offline.
  registerForNetworkReachabilityNotifications();
  disconnectObservation_ = center.addObserver(notify::kNetworkDisconnect, nullptr, [weak](const base::Notification&) {
    if (auto self = weak.lock()) self->networkDisconnected();
  });
  connectObservation_ = center.addObserver(notify::kNetworkConnect, nullptr, [weak](const base::Notification&) {
    if (auto self = weak.lock()) self->networkConnected();
  });
  JWNetworkStatusManagement::shareManager();
}

void AppDelegate::registerForPush(const ui::LaunchOptions& options) {
  // The token callback is routed back through the Application, which leads to
  // applicationDidRegisterForRemoteNotificationsWithDeviceToken.
  svc::Push::registerForRemoteNotificationTypes(
      svc::Push::kTypeBadge | svc::Push::kTypeSound | svc::Push::kTypeAlert,
      [](const std::string& token) { ui::Application::shared().didRegisterForRemoteNotifications(token); });
  ui::Application::shared().registerForRemoteNotifications();
  // The launch notification goes in as a pointer, null when the launch came from no push.
  svc::Push::setupWithOption(options.remoteNotification.get(), pushAppKey(), "app store", true);
}

void AppDelegate::installWindow() {
  window_ = std::make_shared<ui::Window>(ui::Screen::main().bounds());
  window_->setBackgroundColor(gfx::Color::white());
  // The root is chosen before the window is shown, so the first frame already has the tutorial or
  // the tab root.
  showTotrial();
  window_->makeKeyAndVisible();
}

void AppDelegate::startBatteryMonitoring() {
  std::weak_ptr<AppDelegate> weak = weak_from_this();
  auto& device = ui::Device::current();
  device.setBatteryMonitoringEnabled(true);
  batteryObservation_ = device.observeBatteryLevel([weak](double level) {
    if (auto self = weak.lock()) self->setBatteryLevel(level);
  });
  // The current level is applied at once, without waiting for the first change.
  setBatteryLevel(device.batteryLevel());
}

void AppDelegate::updateFirstInstall() {
  const std::string running = ToolUtility::appVersionNumberDisplayString();
  auto stored = base::UserDefaults::standard().stringForKey("curVersion");
  // The flag is set on any change of version text, downgrades included, and on a run with no
  // stored version. For example, stored "2.1" and running "2.2" set it, while equal texts return
  // early.
  if (stored && *stored == running) return;
  base::UserDefaults::standard().setString("curVersion", running);
  bFirstInstall_ = true;
}

void AppDelegate::sendInstallPing() {
  // The device name goes as its hash and the hardware address empty: nothing that names the
  // user's machine leaves it. Only the configured host (loopback by default) is asked.
  std::string base = installPingBase();
  while (!base.empty() && base.back() == '/') base.pop_back();
  std::string url = base + "/ping/" + analyticsAppKey() +
                    "/?devicename=" + base::urlEncode(base::hashString(ui::Device::current().name())) +
                    "&mac=" + "&idfa=" + idfaString() + "&idfv=" + idfvString();
  installPing_ = net::HttpRequest::create(url);
  // The ping gets a 15-second limit, and a failure is only logged, with the HTTP status when there
  // is one, else the error text. The request is kept in installPing_ so it outlives this call.
  installPing_->setTimeout(15);
  installPing_->onFailed([](net::HttpRequest& r) {
    base::logInfo("install ping: not delivered to " + r.url() + " (" +
                  (r.status() > 0 ? "status " + std::to_string(r.status()) : r.errorMessage()) + ")");
  });
  installPing_->start();
}

std::optional<std::string> AppDelegate::macString() const {
  // This platform has no "en0": the hardware address is never read.
  return std::nullopt;
}

std::string AppDelegate::idfaString() const { return ui::Device::current().advertisingIdentifier(); }
std::string AppDelegate::idfvString() const { return ui::Device::current().identifierForVendor(); }

void AppDelegate::storeIdentifiers() {
  auto idfa = base::UserDefaults::standard().stringForKey("AdvertiseIdentifier");
  // An advertising identifier that is missing or at most one character long is replaced by the
  // device's current one.
  if (!idfa || idfa->size() <= 1) base::UserDefaults::standard().setString("AdvertiseIdentifier", idfaString());
  if (!base::UserDefaults::standard().objectExists("openudid")) {
    // The open device identifier: a 40-character hash text of the vendor identifier.
    std::string v = idfvString();
    std::string id = base::hashString(v) + base::hashString(v + "openudid");
    // The concatenated hashes are cut to 40 characters when longer and padded with '0' when
    // shorter. The id is written only when "openudid" does not exist yet.
    id.resize(40, '0');
    base::UserDefaults::standard().setString("openudid", id);
  }
}

void AppDelegate::installStarterLibrary() {
  // A first run whose library file already holds books (its user defaults were lost or set
  // aside) keeps that library: the starter library would replace the user's books.
  const std::string libraryFile = JWBookManager::libraryFilePath();
  if (base::fileExists(libraryFile)) {
    auto read = base::isRegularFile(libraryFile) ? base::readFile(libraryFile) : std::nullopt;
    if (!read) {
      // Unreadable is not empty: what it holds is never removed for the starter library.
      base::logError(
          "first run with a library file that cannot be read: kept it, the starter library was not installed");
      base::UserDefaults::standard().setBool("isHaveAddBook", true);
      return;
    }
    auto text = *read;
    auto json = base::parseJsonLenient(text);
    // "[]" or a blank file counts as empty and is replaced. "[{…}]" is kept, and so is "{}", since
    // it is not an array.
    bool empty = json ? (json->is_array() && json->empty()) : ToolUtility::filterStringBlank(text).empty();
    if (!empty) {
      base::logInfo("first run with an existing library: kept it, the starter library was not installed");
      base::UserDefaults::standard().setBool("isHaveAddBook", true);
      return;
    }
  }
  // The old record file is removed, and the bundled "bookrecord_old.json" is copied in as
  // "bookrecord" under ReadCore.
  JWBookManager::manager().removeBookRecordFile();
  ToolUtility::copyFile("bookrecord_old", "json", "Library/Application Support/ReadCore", "bookrecord");
  cacheCover();
  // The books a data folder held before its first run (the start's rescan found them, and the
  // starter library took their place) join it behind the starter books.
  JWBookManager::manager().updateBookfileAndWrite();
  // The flag is written last, so if the run stops partway through, the next launch installs again.
  base::UserDefaults::standard().setBool("isHaveAddBook", true);
}

void AppDelegate::cacheCover() {
  auto& books = JWBookManager::manager();
  // The library is reloaded from the file just copied in, so the covers come from the starter
  // books. Books without a thumbnail name are skipped.
  books.reLoad();
  for (const auto& book : books.allBooks()) {
    if (!book || book->bookThumb().empty()) continue;
    ToolUtility::copyFile(book->bookThumb(), "", "Library/Application Support/Images");
  }
}

void AppDelegate::showTotrial() {
  if (bFirstInstall_) {
    // The tutorial becomes the window's root, and its exit later calls exitTutoriaClick, which
    // installs the tab root.
    tutorial_ = std::make_shared<TutoriaViewController>();
    tutorial_->setBSetting(false);
    tutorial_->setDelegate(weak_from_this());
    ui::setRootViewController(*window_, tutorial_);
    base::UserDefaults::standard().setBool("firshRead", true);
    return;
  }
  installTabRoot();
}

void AppDelegate::installTabRoot() {
  initHVZRoot();
  auto nav = makeNavigation(oRootVC_, "hzv_nav_back");
  // The tab root's navigation allows dragging back with its animation.
  nav->setCanDragBack(true);
  nav->setShowDragAnimation(true);
  rootNav_ = nav;
  ui::setRootViewController(*window_, rootNav_);
}

void AppDelegate::initHVZRoot() { oRootVC_ = std::make_shared<HVZRootVC>(); }

void AppDelegate::initMMController() {
  mmController_ = std::make_shared<ui::DrawerController>(std::make_shared<RootViewController>(),
                                                         std::make_shared<XRMenuViewController>());
  // The drawer is 250 points wide and opens or closes by no gesture.
  mmController_->setMaximumLeftDrawerWidth(250);
  mmController_->setOpenDrawerGestureModeMask(ui::DrawerGestureNone);
  mmController_->setCloseDrawerGestureModeMask(ui::DrawerGestureNone);
  mmController_->setVisualStyle(ui::DrawerVisualStyle::Parallax);
}

void AppDelegate::changeWindowRootViewController(const std::shared_ptr<ui::ViewController>& controller,
                                                 bool isReading) {
  if (!window_) return;
  // A reading controller becomes the root itself. Any other request, or a null controller, falls
  // back to the drawer, which is built on first use.
  if (controller && isReading) {
    ui::setRootViewController(*window_, controller);
    return;
  }
  if (!mmController_) initMMController();
  ui::setRootViewController(*window_, mmController_);
}

void AppDelegate::setCanOpenDrawer(bool) {
  // Whatever is passed, a drawer that exists gets no opening gesture.
  if (mmController_) mmController_->setOpenDrawerGestureModeMask(ui::DrawerGestureNone);
}

void AppDelegate::exitTutoriaClick(TutoriaViewController&) {
  auto keep = tutorial_;  // stays alive until this call returns
  // The tab root replaces the tutorial as the window's root before the member drops its reference.
  installTabRoot();
  tutorial_.reset();
}

// ------------------------------------------------------------------------------- life cycle

void AppDelegate::applicationDidEnterBackground(ui::Application& app) {
  base::NotificationCenter::defaultCenter().post(notify::kGotoBackground);
  app.setApplicationIconBadgeNumber(0);
  auto& queue = OLBookSwapManager::manager();
  // Background time is asked for only while a book swap is downloading on a device with
  // multitasking.
  if (!queue.isHaveBookDownloading() || !ui::Device::current().isMultitaskingSupported()) return;
  // When a task is already running, no second one is begun, and the pending swap request is
  // cancelled.
  if (backgroundTask_ != ui::kInvalidBackgroundTask) {
    queue.cancelSwapRequest();
    return;
  }
  std::weak_ptr<AppDelegate> weak = weak_from_this();
  // On expiry the task is ended, its id is cleared and the swap is cancelled, so the id never
  // refers to an ended task.
  backgroundTask_ = app.beginBackgroundTask([weak] {
    auto self = weak.lock();
    if (!self) return;
    base::logInfo("Background task expiration");
    ui::Application::shared().endBackgroundTask(self->backgroundTask_);
    self->backgroundTask_ = ui::kInvalidBackgroundTask;
    OLBookSwapManager::manager().cancelSwapRequest();
  });
  // The swap restarts under the new background task.
  queue.cancelSwapRequest();
  queue.doSwap();
}

void AppDelegate::applicationWillEnterForeground(ui::Application& app) {
  if (backgroundTask_ != ui::kInvalidBackgroundTask) app.endBackgroundTask(backgroundTask_);
  backgroundTask_ = ui::kInvalidBackgroundTask;
  app.setApplicationIconBadgeNumber(0);
  auto& center = base::NotificationCenter::defaultCenter();
  // Every foreground notification name is posted, in the order the list gives.
  for (const char* name : notify::kForegroundNames) center.post(name);
  OLBookSwapManager::manager().doSwap();
  // Offline on return, the reachability objects are rebuilt, so their notifiers start afresh.
  if (!JWNetworkStatusManagement::shareManager().isNetworkConnect() && internetReachability_) {
    unsubscribeFromNetworkReachabilityNotifications();
    registerForNetworkReachabilityNotifications();
  }
}

void AppDelegate::applicationWillTerminate(ui::Application&) { unsubscribeFromNetworkReachabilityNotifications(); }

void AppDelegate::endBackgroundTask() {
  ui::Application::shared().endBackgroundTask(backgroundTask_);
  backgroundTask_ = ui::kInvalidBackgroundTask;
  base::logInfo("Background task finished");
}

unsigned AppDelegate::applicationSupportedInterfaceOrientationsForWindow(ui::Application&, ui::Window*) {
  // On a pad, the wider mask applies only while shouldAutoRotateStatubar_ is set. Every other
  // device gets the pad's narrow mask.
  if (ui::Device::current().userInterfaceIdiom() == ui::UserInterfaceIdiom::Pad)
    return shouldAutoRotateStatubar_ ? 26u : 2u;
  return 2u;
}

// ------------------------------------------------------------------------------- reachability

void AppDelegate::registerForNetworkReachabilityNotifications() {
  std::weak_ptr<AppDelegate> weak = weak_from_this();
  reachabilityObservation_ = base::NotificationCenter::defaultCenter().addObserver(
      net::kReachabilityChangedNotification, nullptr, [weak](const base::Notification& n) {
        auto self = weak.lock();
        // Only notifications from the current host reachability count. The internet reachability's
        // notifications are ignored.
        if (self && self->hostReach_ && n.object == self->hostReach_.get())
          self->reachabilityChanged(*self->hostReach_);
      });
  // The old objects are released first, so their notifiers stop before the new ones start.
  releaseReachs();
  hostReach_ = net::Reachability::forHost(reachabilityHost());
  internetReachability_ = net::Reachability::forInternet();
  hostReach_->startNotifier();
  internetReachability_->startNotifier();
}

void AppDelegate::unsubscribeFromNetworkReachabilityNotifications() {
  reachabilityObservation_.reset();
  releaseReachs();
}

void AppDelegate::releaseReachs() {
  if (hostReach_) hostReach_->stopNotifier();
  if (internetReachability_) internetReachability_->stopNotifier();
  hostReach_.reset();
  internetReachability_.reset();
}

void AppDelegate::reachabilityChanged(const net::Reachability& reach) {
  if (&reach != hostReach_.get()) return;
  JWNetworkStatusManagement::shareManager().setNetworkStatus(static_cast<uint32_t>(reach.currentStatus()));
}

void AppDelegate::networkConnected() {
  // A parameter manager that has not loaded its configuration is destroyed and replaced by a fresh
  // one.
  if (!XROnlineParmManager::shareManager().bLoadConfig()) {
    XROnlineParmManager::destroy();
    XROnlineParmManager::shareManager();
  }
  auto& ads = XRAdShowManage::shareManage();
  // The screen ad is set up at most once. It needs the ad-removal info to have arrived, ads not
  // removed, and no native screen ad in the reader.
  if (!bScreenAdInited_ && bAdremoveInfoGot_ && !ads.isAdRemove() && !ToolUtility::bReadingNativeScreenAd()) {
    bScreenAdInited_ = true;
    if (!ads.getAdRemoveObj()) ads.getAdRemoveInfo();
  }
}

void AppDelegate::networkDisconnected() {
  if (!bScreenAdInited_ || !bAdremoveInfoGot_ || ToolUtility::bReadingNativeScreenAd()) return;
  auto record = XRAdShowManage::shareManage().adShowForKey(XRAdShowManage::kReadingKey);
  // A missing or expired reading-ad record clears the flag, so the next connection sets the ad up
  // again.
  if (!record || record->remainDays() <= 0) bScreenAdInited_ = false;
}

// ------------------------------------------------------------------------------- launch splash

void AppDelegate::umOnlineConfigFinished() { updateAdRemoveInfo(); }

void AppDelegate::updateAdRemoveInfo() { XRAdShowManage::shareManage().getAdRemoveInfo(); }

void AppDelegate::adRemoveInfoFinished() {
  // Only the first ad-removal answer of a run loads the splash.
  if (bAdremoveInfoGot_) return;
  loadScreenAd();
  bAdremoveInfoGot_ = true;
}

void AppDelegate::loadScreenAd() {
  // When ads are not removed, the splash needs a network connection. With ads removed, the code
  // skips that check and goes on to request the ad.
  if (!XRAdShowManage::shareManage().isAdRemove()) {
    if (!JWNetworkStatusManagement::shareManager().isNetworkConnect()) return;
    bScreenAdInited_ = true;
  }
  // No splash on the launch that shows the welcome tutorial.
  if (bFirstInstall_) return;
  getVQScreenAd();
}

void AppDelegate::getVQScreenAd() {
  // A request still running is cancelled, so only one splash request is live at a time.
  if (screenAdRequest_) screenAdRequest_->cancel();
  screenAdRequest_ = VQAdvertiseAppRequest::create(1, 100, kScreenAdType);
  screenAdRequest_->start(weak_from_this(), &AppDelegate::requestCompleted, &AppDelegate::requestFailed);
}

void AppDelegate::initScreenAd() {
  // Before the ad-removal info has arrived, it is requested. After it has, the connection path
  // decides.
  if (!bAdremoveInfoGot_)
    umOnlineConfigFinished();
  else
    networkConnected();
}

std::shared_ptr<ui::ViewController> AppDelegate::presentingController() const {
  if (!window_) return nullptr;
  auto root = ui::rootViewController(*window_);
  // The controller presented over the root is used when there is one, so the ad shows above it.
  if (root && root->presentedViewController()) return root->presentedViewController();
  return root;
}

void AppDelegate::requestCompleted(const std::shared_ptr<JWRequest>&) {
  auto apps = screenAdRequest_->advertiseApps();
  // An empty answer shows nothing and records no date. Either way the request is cancelled and
  // released.
  if (!apps.empty()) {
    auto over = presentingController();
    screenAdView_ = VQScreenAdView::create(gfx::Rect());
    screenAdView_->setDelegate(std::static_pointer_cast<VQScreenAdViewDelegate>(shared_from_this()));
    screenAdView_->showInView(over ? over->view() : nullptr, std::move(apps));
    base::UserDefaults::standard().setString(kLastShowScreenAdDateKey,
                                             base::formatDate(base::Clock::wallNow(), "yyyy-MM-dd"));
  }
  screenAdRequest_->cancel();
  screenAdRequest_.reset();
}

void AppDelegate::requestFailed(const std::shared_ptr<JWRequest>& request) {
  base::logInfo("screen ad: the request to " + request->urlString() + " failed (error " +
                std::to_string(request->errCode()) + ")");
  screenAdRequest_.reset();
}

void AppDelegate::vqScreenAdViewDidPresented(VQScreenAdView&) {
  // The drawer edition closes its drawer gesture here; the tab edition has none.
  if (mmController_) mmController_->setOpenDrawerGestureModeMask(ui::DrawerGestureNone);
}

void AppDelegate::vqScreenAdViewDidDismissed(VQScreenAdView& view) {
  // Only the view currently held is dropped, so a late dismissal of an older view leaves a newer
  // one alone.
  if (screenAdView_.get() == &view) screenAdView_.reset();
}

void AppDelegate::vqScreenAdViewDidAdClicked(VQScreenAdView& view, const std::shared_ptr<VQAdvertiseApp>& app) {
  // Apps without a link are ignored.
  if (!app || app->appURL().empty()) return;
  vqScreenAdViewAdClicked(view, app);
}

void AppDelegate::vqScreenAdViewAdClicked(VQScreenAdView&, const std::shared_ptr<VQAdvertiseApp>& app) {
  if (!app) return;
  auto target = app->getURLType();
  // An app-store target with an id goes through the jump manager. Anything else is opened as a
  // plain link.
  if (target && target->bAppstore() && !target->appID().empty()) {
    XRAdvertiseJumpManager::shareManager().jumpWithURL(app->appURL(), target->appID(), presentingController());
    return;
  }
  ui::Application::shared().openURL(app->appURL());
}

// ------------------------------------------------------------------------------- push

void AppDelegate::applicationDidRegisterForRemoteNotificationsWithDeviceToken(ui::Application&,
                                                                              const std::string& token) {
  // The token itself is never written to the log.
  base::logInfo("Device Token: registered");
  svc::Push::registerDeviceToken(token);
  std::string alias = idfaString();
  // The alias is the advertising identifier without hyphens, so "AB-CD" becomes "ABCD".
  alias.erase(std::remove(alias.begin(), alias.end(), '-'), alias.end());
  std::weak_ptr<AppDelegate> weak = weak_from_this();
  svc::Push::setAlias(alias, [weak](int result, const std::string& a) {
    if (auto self = weak.lock()) self->tagsAliasCallback(result, a);
  });
}

void AppDelegate::applicationDidReceiveRemoteNotification(ui::Application& app, const base::Json& payload) {
  // A push that arrives while the app is not active opens its page directly. One that arrives
  // while active gets an alert first.
  pushState_ = app.applicationState() != ui::ApplicationState::Active ? kPushFromBackground : kPushActive;
  dealPushNotification(payload);
  svc::Push::handleRemoteNotification(payload);
}

void AppDelegate::showAlert(const std::string& message, const std::string& cancel,
                            const std::vector<std::string>& others, std::function<void()> onOther) {
  auto alert =
      std::make_shared<ui::AlertView>(base::Bundle::infoString("CFBundleDisplayName"), message, cancel, others);
  // Any non-cancel button runs onOther.
  if (onOther) alert->otherAction = [onOther](int) { onOther(); };
  alert->show();
}

void AppDelegate::dealPushNotification(const base::Json& payload) {
  // Pushes from the background or from launch are stored and opened at once.
  if (pushState_ == kPushFromBackground || pushState_ == kPushLaunch) {
    pushUserInfo_ = std::make_shared<const base::Json>(payload);
    showPushView();
    return;
  }
  if (!payload.is_object()) return;
  const base::Json* aps = payload.contains("aps") && payload["aps"].is_object() ? &payload["aps"] : nullptr;
  std::string message;
  if (aps && aps->contains("alert") && (*aps)["alert"].is_string()) message = (*aps)["alert"].get<std::string>();
  // Without an "aps" object, nothing is shown. The alert text is empty when "aps" has no string
  // "alert".
  if (!aps) return;
  const base::Json* params = payload.contains("params") && payload["params"].is_object() ? &payload["params"] : nullptr;
  if (params) {
    // Kind 0 asks first, and "Goto" stores the payload and opens the page. Any other kind, or a
    // push without params, gets a plain OK alert.
    if (pushTypeOf(*params) == 0) {
      auto kept = std::make_shared<const base::Json>(payload);
      std::weak_ptr<AppDelegate> weak = weak_from_this();
      showAlert(message, base::Bundle::localizedString("Know"), {base::Bundle::localizedString("Goto")}, [weak, kept] {
        auto self = weak.lock();
        if (!self) return;
        self->pushUserInfo_ = kept;
        self->showPushView();
      });
      return;
    }
  }
  showAlert(message, base::Bundle::localizedString("OK"), {}, {});
}

void AppDelegate::showPushView() {
  if (!pushUserInfo_) return;
  const base::Json& payload = *pushUserInfo_;
  if (!payload.is_object() || !payload.contains("params") || !payload["params"].is_object()) return;
  const base::Json& params = payload["params"];
  // Only kind 0 opens a page. On any early return the payload stays stored.
  if (pushTypeOf(params) != 0) return;
  if (!window_) return;
  auto presenter = ui::rootViewController(*window_);
  if (!presenter) return;

  auto page = std::make_shared<XRBookDetailViewController>();
  auto book = std::make_shared<VQBook>();
  // A missing "bookid" gives book id 0.
  book->setBookID(params.contains("bookid") ? textutil::integerValueOfJson(params["bookid"]) : 0);
  page->setBook(book);
  page->setBFromPush(true);
  auto nav = makeNavigation(page, "navbar");
  presenter->presentViewController(nav, true);
  // The payload is cleared only after the page is presented, so it opens once.
  pushUserInfo_.reset();
}

// ------------------------------------------------------------------------------- handed-over files

bool AppDelegate::applicationOpenURLSourceApplicationAnnotation(ui::Application&, const std::string& url,
                                                                const std::string&, const base::Json&) {
  // Links that are not files are accepted and ignored, and every path returns true.
  if (url.empty() || !isFileURL(url)) return true;
  // The suffix check ignores case, so "Book.TXT" matches ".txt".
  std::string lower = textutil::lower(url);
  for (const char* suffix : {".txt", ".epub", ".rar"}) {
    if (NSStringEx::isEndWithString(lower, suffix)) {
      // Something there that is not a file (a pipe, a folder, a device) is never opened.
      const std::string path = url.rfind("file://", 0) == 0 ? url.substr(7) : url;
      std::error_code ec;
      // A path that does not exist is not refused here and is posted like any other.
      if (std::filesystem::exists(std::filesystem::symlink_status(path, ec)) && !base::isRegularFile(path)) {
        base::logError("refused the handed-over " + path + ": not a regular file");
        return true;
      }
      // The link goes out as "url" in the notification's data for whoever imports the file.
      base::NotificationCenter::defaultCenter().post(notify::kOutFileURL, nullptr, base::Json{{"url", url}});
      return true;
    }
  }
  // Any other suffix, ".pdf" for example, gets the unsupported-type alert.
  showAlert(base::Bundle::localizedString("Do not support this file type"), base::Bundle::localizedString("OK"), {},
            {});
  return true;
}

// ------------------------------------------------------------------------------- update check

void AppDelegate::configADSDK() {
  auto& p = XROnlineParmManager::shareManager();
  // Each identifier from the online parameters is stored under its key before the ad managers are
  // created.
  XRInterstitialManagement::initAdConfigWithValue(p.getGDTAppId(), "gdt_appId");
  XRInterstitialManagement::initAdConfigWithValue(p.getGDTNativeId(), "gdt_ntiveId");
  XRInterstitialManagement::initAdConfigWithValue(p.getGDTScreenId(), "gdt_interstitialId");
  XRNativeManagement::initAdConfigWithValue(p.getBDAppId(), "bd_appId");
  XRNativeManagement::initAdConfigWithValue(p.getBDNativeId(), "bd_nativeId");
  XRInterstitialManagement::shareManager();
  XRNativeManagement::shareManager();
}

void AppDelegate::checkUpdate() {
  configADSDK();
  // The interstitial share follows the online parameter on every load.
  XRInterstitialManagement::shareManager().setAdPercent(XROnlineParmManager::shareManager().getAdPercent());
  const double now = base::Clock::wallNow();
  auto last = base::UserDefaults::standard().dateForKey("checkUpdateTime");
  // A gap of one second, as configured: in practice every load of the parameters checks.
  if (!last || now - *last >= 1.0) {
    doCheckUpdateVersion();
    // The time is recorded only when a check actually ran.
    base::UserDefaults::standard().setDate("checkUpdateTime", now);
  }
}

void AppDelegate::doCheckUpdateVersion() {
  auto& p = XROnlineParmManager::shareManager();
  auto latest = p.getLatestVersion();
  if (!latest) return;
  // The alert appears only when compareVersion gives −1 for the running version against the
  // latest. Any other result returns.
  if (ToolUtility::compareVersion(ToolUtility::appVersionNumberDisplayString(), *latest) != -1) return;
  auto url = p.getUpdateURL();
  // The message is empty when none is configured, and "更新" opens the update link only when there
  // is one.
  showAlert(p.getUpdateMessage().value_or(""), "暂时不更新", {"更新"}, [url] {
    if (url) ui::Application::shared().openURL(*url);
  });
}
