#pragma once
// The one application object: runs the start-up sequence, installs the window and its root
// (the welcome tutorial on the first launch of a version, else the tab root inside a
// navigation controller), and answers the life cycle, push notifications, handed-over files,
// reachability, the battery level and the update check. The shell reaches it through
// shareApplicationDelegate(); the other subsystems through AppServices. Main thread.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Ads/VQScreenAdView.h"
#include "Shell/TutoriaViewController.h"
#include "Utilites/AppServices.h"
#include "Utilites/Network/JWRequest.h"
#include "base/Json.h"
#include "base/Notifications.h"
#include "ui/Application.h"

namespace net {
class Reachability;
class HttpRequest;
}  // namespace net
namespace ui {
class DrawerController;
class NavigationController;
class ViewController;
class Window;
}  // namespace ui
class HVZRootVC;
class VQAdvertiseAppRequest;

class AppDelegate : public ui::ApplicationDelegate,
                    public TutoriaViewControllerDelegate,
                    public VQScreenAdViewDelegate,
                    public AppServices,
                    public std::enable_shared_from_this<AppDelegate> {
 public:
  // How the push being handled reached the application.
  enum PushState : int64_t { kPushActive = 1, kPushFromBackground = 2, kPushLaunch = 3 };

  // Shown when the library file cannot be written (once per run of failed writes).
  static constexpr const char* kLibraryNotSavedMessage =
      "存储空间不足，书架无法保存，刚才的更改下次启动时会丢失。请清理空间。";

  static std::shared_ptr<AppDelegate> create();
  // The shared application's delegate when it is an AppDelegate, else null.
  static std::shared_ptr<AppDelegate> shareApplicationDelegate();
  ~AppDelegate() override;

  // --- platform calls ---
  bool applicationDidFinishLaunchingWithOptions(ui::Application& app, const ui::LaunchOptions& options) override;
  void applicationDidEnterBackground(ui::Application& app) override;
  void applicationWillEnterForeground(ui::Application& app) override;
  void applicationWillTerminate(ui::Application& app) override;
  void applicationDidRegisterForRemoteNotificationsWithDeviceToken(ui::Application& app,
                                                                   const std::string& token) override;
  void applicationDidReceiveRemoteNotification(ui::Application& app, const base::Json& payload) override;
  bool applicationOpenURLSourceApplicationAnnotation(ui::Application& app, const std::string& url,
                                                     const std::string& sourceApplication,
                                                     const base::Json& annotation) override;
  bool applicationHandleOpenURL(ui::Application&, const std::string&) override { return false; }
  unsigned applicationSupportedInterfaceOrientationsForWindow(ui::Application& app, ui::Window* window) override;

  // --- start-up ---
  void updateFirstInstall();
  std::optional<std::string> macString() const;
  std::string idfaString() const;
  std::string idfvString() const;
  void cacheCover();
  void showTotrial();
  void initHVZRoot();
  void exitTutoriaClick(TutoriaViewController& controller) override;

  // --- push ---
  void dealPushNotification(const base::Json& payload);
  void showPushView();
  void resetPushUserinfo() { pushUserInfo_.reset(); }
  void tagsAliasCallback(int /*result*/, const std::string& /*alias*/) {}

  // --- reachability ---
  void registerForNetworkReachabilityNotifications();
  void unsubscribeFromNetworkReachabilityNotifications();
  void releaseReachs();
  void reachabilityChanged(const net::Reachability& reach);
  void networkConnected();
  void networkDisconnected();

  // --- launch splash and the screen-ad state ---
  // Once per launch, after the first answer on the ad-free state, the house splash of slot 50
  // may be shown over the screen in front; the same decision arms the screen-ad state that the
  // reading screen reads, which then follows the network.
  static constexpr const char* kLastShowScreenAdDateKey = "lastShowVQScreenAdDate";
  static constexpr int64_t kScreenAdType = 50;
  void umOnlineConfigFinished();
  void updateAdRemoveInfo();
  void adRemoveInfoFinished();
  void loadScreenAd();
  void getVQScreenAd();
  bool isScreenAdInited() const override { return bScreenAdInited_; }
  void initScreenAd() override;
  void unloadScreenAd() override { networkDisconnected(); }
  void prepareScreenAd() {}
  void destroyScreenAd() {}
  // The controller the splash and the store sheet go over: the one the window's root presents,
  // else the root itself.
  std::shared_ptr<ui::ViewController> presentingController() const;
  const std::shared_ptr<VQAdvertiseAppRequest>& screenAdRequest() const { return screenAdRequest_; }
  const std::shared_ptr<VQScreenAdView>& screenAdView() const { return screenAdView_; }
  bool bAdremoveInfoGot() const { return bAdremoveInfoGot_; }

  // The splash ad's answer (the request is sent with these two).
  void requestCompleted(const std::shared_ptr<JWRequest>& request);
  void requestFailed(const std::shared_ptr<JWRequest>& request);
  void vqScreenAdViewDidPresented(VQScreenAdView& view) override;
  void vqScreenAdViewDidDismissed(VQScreenAdView& view) override;
  void vqScreenAdViewDidAdClicked(VQScreenAdView& view, const std::shared_ptr<VQAdvertiseApp>& app) override;
  void vqScreenAdViewAdClicked(VQScreenAdView& view, const std::shared_ptr<VQAdvertiseApp>& app) override;

  // --- update check ---
  void checkUpdate();
  void configADSDK();
  void doCheckUpdateVersion();

  // --- for the other subsystems (AppServices) and the shell ---
  std::shared_ptr<ui::Window> window() const override { return window_; }
  bool bFirstInstall() const override { return bFirstInstall_; }
  float batteryLevel() const override { return batteryLevel_; }
  void setBatteryLevel(double level) { batteryLevel_ = level < 0 ? 0.f : static_cast<float>(level); }
  ui::BackgroundTaskIdentifier backgroundTask() const override { return backgroundTask_; }
  void setBackgroundTask(ui::BackgroundTaskIdentifier task) { backgroundTask_ = task; }
  void endBackgroundTask() override;
  const std::shared_ptr<net::Reachability>& hostReach() const { return hostReach_; }
  const std::shared_ptr<net::Reachability>& internetReachability() const { return internetReachability_; }
  void setReadingVC(std::shared_ptr<ui::ViewController> vc) override { readingVC_ = std::move(vc); }
  const std::shared_ptr<ui::ViewController>& readingVC() const { return readingVC_; }
  void releaseReadingVC() override { readingVC_.reset(); }
  bool shouldAutoRotateStatubar() const override { return shouldAutoRotateStatubar_; }
  void setShouldAutoRotateStatubar(bool on) override { shouldAutoRotateStatubar_ = on; }
  // --- the drawer edition (never installed by start-up) ---
  // Builds the drawer container: a RootViewController in the centre, the drawer menu as the
  // left drawer at most 250 wide, open and close gestures off, the parallax look.
  void initMMController();
  std::shared_ptr<ui::DrawerController> mmController() const override { return mmController_; }
  // With a controller and `isReading`, the controller becomes the window's root; otherwise
  // the drawer container (built on first use) does.
  void changeWindowRootViewController(const std::shared_ptr<ui::ViewController>& controller, bool isReading);
  // Sets the container's open-drawer gesture to none, whatever the argument.
  void setCanOpenDrawer(bool on) override;
  void setBAnimation(bool) override {}
  bool bAnimation() const { return false; }

  // --- state, for the program and tests ---
  int64_t pushState() const { return pushState_; }
  const std::shared_ptr<const base::Json>& pushUserInfo() const { return pushUserInfo_; }
  const std::shared_ptr<HVZRootVC>& rootVC() const { return oRootVC_; }
  const std::shared_ptr<TutoriaViewController>& tutorial() const { return tutorial_; }
  // True once launch has finished and the online parameters' first answer (if any) is in.
  bool isLaunched() const { return launched_; }

  // The settings this object reads, with their defaults.
  static std::string analyticsAppKey();            // "analytics_app_key"
  static std::string installPingBase();            // "analytics_ping_base"
  static std::string reachabilityHost();           // "reachability_host"
  static std::optional<std::string> pushAppKey();  // "push_app_key", else PushConfig.plist "APP_KEY"

 private:
  AppDelegate() = default;
  // The launch, in the order it runs them.
  void resetLaunchState();
  void startOnlineServices();
  void prepareStorage();
  void startNetworkWatching();
  void registerForPush(const ui::LaunchOptions& options);
  void installWindow();
  void startBatteryMonitoring();
  void sendInstallPing();
  void storeIdentifiers();
  void installStarterLibrary();
  void installTabRoot();
  void showAlert(const std::string& message, const std::string& cancel, const std::vector<std::string>& others,
                 std::function<void()> onOther);

  std::shared_ptr<ui::Window> window_;
  int64_t pushState_ = kPushActive;
  std::shared_ptr<const base::Json> pushUserInfo_;
  std::shared_ptr<net::Reachability> hostReach_;
  std::shared_ptr<net::Reachability> internetReachability_;
  ui::BackgroundTaskIdentifier backgroundTask_ = ui::kInvalidBackgroundTask;
  bool bScreenAdInited_ = false;
  bool bAdremoveInfoGot_ = false;
  std::shared_ptr<VQAdvertiseAppRequest> screenAdRequest_;
  std::shared_ptr<VQScreenAdView> screenAdView_;
  std::shared_ptr<HVZRootVC> oRootVC_;
  std::shared_ptr<ui::NavigationController> rootNav_;
  std::shared_ptr<TutoriaViewController> tutorial_;
  bool bFirstInstall_ = false;
  bool shouldAutoRotateStatubar_ = false;
  float batteryLevel_ = 0;
  std::shared_ptr<ui::ViewController> readingVC_;
  std::shared_ptr<ui::DrawerController> mmController_;
  bool launched_ = false;

  std::shared_ptr<net::HttpRequest> installPing_;
  base::Observation onlineConfigObservation_;
  base::Observation analyticsConfigObservation_;
  base::Observation adRemoveObservation_;
  base::Observation disconnectObservation_;
  base::Observation connectObservation_;
  base::Observation reachabilityObservation_;
  base::Observation librarySaveObservation_;
  base::Observation batteryObservation_;
};
