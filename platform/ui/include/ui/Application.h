#pragma once
// The application: its delegate and life cycle (launch, active, background, foreground,
// terminate), remote notifications, URLs handed in and opened outwards, background tasks,
// the idle timer flag, the icon badge and the memory warning. A host drives it with plain
// calls (launch, enterBackground, ...); the delegate answers. Main thread only.
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "base/Json.h"

namespace base {
class Timer;
}

namespace ui {

class Application;
class Window;

enum class ApplicationState { Active, Inactive, Background };

using BackgroundTaskIdentifier = unsigned long;
constexpr BackgroundTaskIdentifier kInvalidBackgroundTask = 0;

// Posted (object null) when the application receives a memory warning, after the delegate
// and the controllers were told.
inline constexpr const char* kApplicationDidReceiveMemoryWarningNotification =
    "UIApplicationDidReceiveMemoryWarningNotification";

struct LaunchOptions {
  // The payload of the remote notification the user opened to launch the application.
  std::shared_ptr<const base::Json> remoteNotification;
  // A file (or other) URL handed over at launch, with the handing application's name.
  std::optional<std::string> url;
  std::string sourceApplication;
};

// The application's delegate; every method is optional. Held strongly by the application.
class ApplicationDelegate {
 public:
  virtual ~ApplicationDelegate() = default;
  // Launch finished; the application becomes active right after. The answer is recorded.
  virtual bool applicationDidFinishLaunchingWithOptions(Application& /*app*/, const LaunchOptions& /*options*/) {
    return true;
  }
  virtual void applicationWillResignActive(Application& /*app*/) {}
  virtual void applicationDidBecomeActive(Application& /*app*/) {}
  virtual void applicationDidEnterBackground(Application& /*app*/) {}
  virtual void applicationWillEnterForeground(Application& /*app*/) {}
  virtual void applicationWillTerminate(Application& /*app*/) {}
  virtual void applicationDidReceiveMemoryWarning(Application& /*app*/) {}
  // Remote notifications: the device token (bytes as lower-case hex text), a failure, a
  // payload delivered while running (state tells whether the user opened it).
  virtual void applicationDidRegisterForRemoteNotificationsWithDeviceToken(Application& /*app*/,
                                                                           const std::string& /*token*/) {}
  virtual void applicationDidFailToRegisterForRemoteNotificationsWithError(Application& /*app*/,
                                                                           const std::string& /*error*/) {}
  virtual void applicationDidReceiveRemoteNotification(Application& /*app*/, const base::Json& /*payload*/) {}
  // A URL handed over by another application ("file://..." for files).
  virtual bool applicationOpenURLSourceApplicationAnnotation(Application& /*app*/, const std::string& /*url*/,
                                                             const std::string& /*sourceApplication*/,
                                                             const base::Json& /*annotation*/) {
    return false;
  }
  virtual bool applicationHandleOpenURL(Application& /*app*/, const std::string& /*url*/) { return false; }
  // 2 (portrait) unless the delegate says otherwise.
  virtual unsigned applicationSupportedInterfaceOrientationsForWindow(Application& /*app*/, Window* /*window*/) {
    return 1u << 1;
  }
};

class Application {
 public:
  // Seconds a background task may run after the application entered the background.
  static constexpr double kBackgroundTimeAllowed = 180;

  static Application& shared();

  void setDelegate(std::shared_ptr<ApplicationDelegate> delegate) { delegate_ = std::move(delegate); }
  const std::shared_ptr<ApplicationDelegate>& delegate() const { return delegate_; }
  ApplicationState applicationState() const { return state_; }
  bool isLaunched() const { return launched_; }

  // --- driven by the host ---
  // didFinishLaunching, then active (didBecomeActive). A second launch is ignored.
  void launch(const LaunchOptions& options = {});
  // Active -> willResignActive -> didEnterBackground (state Background at that call).
  // Ignored when already in the background.
  void enterBackground();
  // Background -> willEnterForeground -> didBecomeActive. Ignored unless in the background.
  void enterForeground();
  // willTerminate (once); running background tasks are dropped.
  void terminate();
  // At the program's exit, while the host still lives: terminate, then release the window
  // roots with their screens, the alerts shown and the delegate (with what it holds), so
  // nothing of the application outlives the host or is destroyed among the statics.
  void tearDown();
  // Tells the delegate, every loaded controller of the key window, then posts
  // kApplicationDidReceiveMemoryWarningNotification.
  void receiveMemoryWarning();
  // A URL handed in: the delegate's open-URL answer (false without a delegate).
  bool openURLFromOutside(const std::string& url, const std::string& sourceApplication = {},
                          const base::Json* annotation = nullptr);

  // --- remote notifications ---
  void registerForRemoteNotifications();
  bool isRegisteredForRemoteNotifications() const { return registered_; }
  // The push service's answers (hosts, stand-ins, tests).
  void didRegisterForRemoteNotifications(const std::string& token);
  void didFailToRegisterForRemoteNotifications(const std::string& error);
  void receiveRemoteNotification(const base::Json& payload);

  // --- opening URLs outside the application ---
  // Records the URL (openedURLs) and answers true for a well-formed absolute URL. Hands
  // it to the installed opener only while a real user action is being handled and only
  // for http, https and mailto URLs; in tests and the headless host nothing leaves.
  bool openURL(const std::string& url);
  bool canOpenURL(const std::string& url) const;
  const std::vector<std::string>& openedURLs() const { return opened_; }
  // The window host installs the desktop's opener.
  void setURLOpener(std::function<bool(const std::string& url)> opener) { opener_ = std::move(opener); }
  // Hosts mark the handling of a real input event (a click, a key) with this scope.
  class UserActionScope {
   public:
    UserActionScope();
    ~UserActionScope();
    UserActionScope(const UserActionScope&) = delete;
    UserActionScope& operator=(const UserActionScope&) = delete;
  };
  bool isHandlingUserAction() const { return userActionDepth_ > 0; }

  // --- background tasks ---
  // A task that may run kBackgroundTimeAllowed seconds (Clock time) once the application
  // is in the background. When that time is up, `expirationHandler` runs on the main run
  // loop; a task the handler does not end is then ended (and logged).
  BackgroundTaskIdentifier beginBackgroundTask(std::function<void()> expirationHandler);
  // Unknown or invalid identifiers are ignored.
  void endBackgroundTask(BackgroundTaskIdentifier identifier);
  size_t backgroundTaskCount() const { return tasks_.size(); }
  // Seconds left for background tasks (a large number while active).
  double backgroundTimeRemaining() const;

  // --- flags ---
  // The idle timer off keeps the screen awake, but only while the application is active: the
  // host holds the screen saver off exactly while keepsScreenAwake(), told at each change of
  // the flag and on launch, background and foreground (HostInterface::setScreenSaverHeldOff).
  bool isIdleTimerDisabled() const { return idleTimerDisabled_; }
  void setIdleTimerDisabled(bool disabled);
  bool keepsScreenAwake() const { return idleTimerDisabled_ && state_ == ApplicationState::Active; }
  long applicationIconBadgeNumber() const { return badge_; }
  void setApplicationIconBadgeNumber(long number) { badge_ = number; }
  bool isNetworkActivityIndicatorVisible() const { return networkIndicator_; }
  void setNetworkActivityIndicatorVisible(bool on) { networkIndicator_ = on; }
  // The delegate's answer for the key window (portrait without a delegate).
  unsigned supportedInterfaceOrientations();

  ~Application();

 private:
  struct Task;
  void scheduleExpiry();
  void expire();
  void tellHostScreenAwake();
  std::shared_ptr<ApplicationDelegate> delegate_;
  ApplicationState state_ = ApplicationState::Inactive;
  std::vector<std::shared_ptr<Task>> tasks_;
  std::vector<std::string> opened_;
  std::function<bool(const std::string&)> opener_;
  std::shared_ptr<base::Timer> expiryTimer_;
  double backgroundSince_ = -1;
  BackgroundTaskIdentifier nextTask_ = 1;
  long badge_ = 0;
  int userActionDepth_ = 0;
  bool launched_ = false;
  bool terminated_ = false;
  bool registered_ = false;
  bool idleTimerDisabled_ = false;
  bool networkIndicator_ = false;
};

}  // namespace ui
