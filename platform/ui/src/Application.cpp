/*
 * Runs the shared application object's life cycle (launch, background, foreground, terminate and
 * teardown) and forwards each transition and outside event to the delegate, stepping state through
 * Inactive so the delegate sees each phase. While in the background, one timer marks the end of
 * the allowed time. When it fires, it runs the expiration handlers of held background tasks and
 * ends any task still held. Outgoing URLs are screened for form, and only http, https and mailto
 * URLs opened during a user action reach the opener. Entry points that check the thread abort when
 * called off the main thread.
 */
#include "ui/Application.h"

#include <algorithm>
#include <cctype>
#include <cfloat>
#include <nlohmann/json.hpp>

#include "Internal.h"
#include "base/Clock.h"
#include "base/Log.h"
#include "base/Notifications.h"
#include "base/RunLoop.h"
#include "base/Shared.h"
#include "ui/Host.h"
#include "ui/ViewController.h"
#include "ui/Window.h"

namespace ui {

namespace detail {
void resetFirstResponder();
void resetKeyWindow();
void resetAlerts();
void resetWindowRoots();
}  // namespace detail

// Held by shared_ptr; expire compares pointers to tell whether a task is still held.
struct Application::Task {
  BackgroundTaskIdentifier id = kInvalidBackgroundTask;
  std::function<void()> expiration;
};

// Every caller, UserActionScope included, reaches the application through this one slot.
Application& Application::shared() {
  static base::SharedSlot<Application> slot;
  return *slot.get([] { return std::make_shared<Application>(); });
}

Application::~Application() {
  if (expiryTimer_) expiryTimer_->invalidate();
}

// --- life cycle ---

void Application::launch(const LaunchOptions& options) {
  detail::checkMainThread("Application::launch");
  // A second launch is ignored.
  if (launched_) return;
  launched_ = true;
  // The delegate sees Inactive during didFinishLaunching and Active by didBecomeActive.
  state_ = ApplicationState::Inactive;
  if (delegate_) delegate_->applicationDidFinishLaunchingWithOptions(*this, options);
  state_ = ApplicationState::Active;
  tellHostScreenAwake();
  if (delegate_) delegate_->applicationDidBecomeActive(*this);
}

void Application::enterBackground() {
  detail::checkMainThread("Application::enterBackground");
  if (state_ == ApplicationState::Background || terminated_) return;
  // Touches in progress are cancelled before the app resigns active.
  if (auto w = Window::keyWindow()) w->cancelAllTouches();
  // From Inactive the app goes straight to Background, without willResignActive.
  if (state_ == ApplicationState::Active) {
    state_ = ApplicationState::Inactive;
    if (delegate_) delegate_->applicationWillResignActive(*this);
  }
  state_ = ApplicationState::Background;
  tellHostScreenAwake();
  // Start of the allowed background time, read by backgroundTimeRemaining.
  backgroundSince_ = base::Clock::now();
  if (delegate_) delegate_->applicationDidEnterBackground(*this);
  // Tasks begun while in the foreground get their expiry timer now.
  if (!tasks_.empty()) scheduleExpiry();
}

void Application::enterForeground() {
  detail::checkMainThread("Application::enterForeground");
  if (state_ != ApplicationState::Background || terminated_) return;
  state_ = ApplicationState::Inactive;
  // −1 means not backgrounded, so backgroundTimeRemaining returns DBL_MAX.
  backgroundSince_ = -1;
  // Expiry is cancelled, but the tasks themselves stay held.
  if (expiryTimer_) {
    expiryTimer_->invalidate();
    expiryTimer_.reset();
  }
  if (delegate_) delegate_->applicationWillEnterForeground(*this);
  state_ = ApplicationState::Active;
  tellHostScreenAwake();
  if (delegate_) delegate_->applicationDidBecomeActive(*this);
}

void Application::terminate() {
  detail::checkMainThread("Application::terminate");
  if (terminated_) return;
  terminated_ = true;
  if (delegate_) delegate_->applicationWillTerminate(*this);
  if (expiryTimer_) {
    expiryTimer_->invalidate();
    expiryTimer_.reset();
  }
  // Remaining tasks are dropped without their expiration handlers running.
  tasks_.clear();
}

void Application::tearDown() {
  detail::checkMainThread("Application::tearDown");
  terminate();
  // The screens first (their destructors may still reach the delegate's services), then the
  // alerts and sheets shown, then the delegate with its window.
  detail::resetWindowRoots();
  detail::resetAlerts();
  detail::resetFirstResponder();
  // Moving the delegate out leaves delegate_ empty while the delegate is destroyed, so any call
  // back into the application during that destruction finds no delegate.
  auto delegate = std::move(delegate_);
  delegate_.reset();
  delegate.reset();
  // The key window goes last, after the delegate.
  detail::resetKeyWindow();
}

void Application::receiveMemoryWarning() {
  detail::checkMainThread("Application::receiveMemoryWarning");
  if (delegate_) delegate_->applicationDidReceiveMemoryWarning(*this);
  if (auto w = Window::keyWindow()) {
    ViewController::forEachControllerIn(*w, [](ViewController& c) { c.didReceiveMemoryWarning(); });
  }
  base::NotificationCenter::defaultCenter().post(kApplicationDidReceiveMemoryWarningNotification, nullptr);
}

bool Application::openURLFromOutside(const std::string& url, const std::string& sourceApplication,
                                     const base::Json* annotation) {
  detail::checkMainThread("Application::openURLFromOutside");
  if (!delegate_) return false;
  // An empty Json stands in when no annotation is given, so the delegate always gets a reference.
  static const base::Json kNone;
  return delegate_->applicationOpenURLSourceApplicationAnnotation(*this, url, sourceApplication,
                                                                  annotation ? *annotation : kNone);
}

// --- the screen kept awake ---

void Application::setIdleTimerDisabled(bool disabled) {
  detail::checkMainThread("Application::setIdleTimerDisabled");
  idleTimerDisabled_ = disabled;
  tellHostScreenAwake();
}

// Sends the host the current keep-awake answer; it is called after every state change and
// idle-flag change.
void Application::tellHostScreenAwake() { host().setScreenSaverHeldOff(keepsScreenAwake()); }

// --- remote notifications ---

void Application::registerForRemoteNotifications() { registered_ = true; }

void Application::didRegisterForRemoteNotifications(const std::string& token) {
  registered_ = true;
  if (delegate_) delegate_->applicationDidRegisterForRemoteNotificationsWithDeviceToken(*this, token);
}

void Application::didFailToRegisterForRemoteNotifications(const std::string& error) {
  if (delegate_) delegate_->applicationDidFailToRegisterForRemoteNotificationsWithError(*this, error);
}

void Application::receiveRemoteNotification(const base::Json& payload) {
  if (delegate_) delegate_->applicationDidReceiveRemoteNotification(*this, payload);
}

// --- URLs outwards ---

namespace {
std::string schemeOf(const std::string& url) {
  auto colon = url.find(':');
  if (colon == std::string::npos || colon == 0) return {};
  std::string scheme = url.substr(0, colon);
  for (char& c : scheme) {
    if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '+' || c == '-' || c == '.')) return {};
    c = char(std::tolower(static_cast<unsigned char>(c)));
  }
  if (!std::isalpha(static_cast<unsigned char>(scheme[0]))) return {};
  return scheme;
}
}  // namespace

bool Application::canOpenURL(const std::string& url) const {
  // Rejects URLs that are empty, longer than 8192 bytes, or contain control characters, DEL or
  // spaces.
  if (url.empty() || url.size() > 8192) return false;
  for (unsigned char c : url) {
    if (c < 0x20 || c == 0x7f || c == ' ') return false;
  }
  return !schemeOf(url).empty();
}

bool Application::openURL(const std::string& url) {
  detail::checkMainThread("Application::openURL");
  if (!canOpenURL(url)) {
    base::logInfo("ui: openURL refused a malformed URL");
    return false;
  }
  // Every accepted URL is recorded, including those never handed to the opener.
  opened_.push_back(url);
  const std::string scheme = schemeOf(url);
  const bool outward = scheme == "http" || scheme == "https" || scheme == "mailto";
  // Other accepted URLs return true without being opened.
  if (opener_ && outward && isHandlingUserAction()) return opener_(url);
  return true;
}

// Scopes nest by counting depth; the destructor never takes the depth below zero.
Application::UserActionScope::UserActionScope() { ++Application::shared().userActionDepth_; }
Application::UserActionScope::~UserActionScope() {
  auto& app = Application::shared();
  if (app.userActionDepth_ > 0) --app.userActionDepth_;
}

// --- background tasks ---

BackgroundTaskIdentifier Application::beginBackgroundTask(std::function<void()> expirationHandler) {
  detail::checkMainThread("Application::beginBackgroundTask");
  if (terminated_) return kInvalidBackgroundTask;
  auto task = std::make_shared<Task>();
  // Ids are handed out in increasing order from nextTask_.
  task->id = nextTask_++;
  task->expiration = std::move(expirationHandler);
  tasks_.push_back(task);
  // In the foreground, the timer waits until enterBackground.
  if (state_ == ApplicationState::Background) scheduleExpiry();
  return task->id;
}

void Application::endBackgroundTask(BackgroundTaskIdentifier identifier) {
  detail::checkMainThread("Application::endBackgroundTask");
  if (identifier == kInvalidBackgroundTask) return;
  // An unknown id removes nothing.
  tasks_.erase(std::remove_if(tasks_.begin(), tasks_.end(), [&](auto& t) { return t->id == identifier; }),
               tasks_.end());
  // Expiry is cancelled once the last task ends.
  if (tasks_.empty() && expiryTimer_) {
    expiryTimer_->invalidate();
    expiryTimer_.reset();
  }
}

double Application::backgroundTimeRemaining() const {
  if (state_ != ApplicationState::Background || backgroundSince_ < 0) return DBL_MAX;
  // Backgrounded at 100 with now at 130, the result is 100 + kBackgroundTimeAllowed − 130, floored
  // at 0.
  return std::max(0.0, backgroundSince_ + kBackgroundTimeAllowed - base::Clock::now());
}

void Application::scheduleExpiry() {
  // Only one timer exists at a time; later tasks share it.
  if (expiryTimer_) return;
  // The timer belongs to this instance and is invalidated with it.
  expiryTimer_ = base::Timer::scheduled(backgroundTimeRemaining(), false, [this](base::Timer&) { expire(); });
}

void Application::expire() {
  // Cleared first, so a task begun from a handler can schedule a fresh timer.
  expiryTimer_.reset();
  // A snapshot is needed because handlers end tasks and erase them from tasks_. stillHeld skips
  // tasks an earlier handler has already ended.
  auto due = tasks_;
  for (auto& t : due) {
    const bool stillHeld = std::any_of(tasks_.begin(), tasks_.end(), [&](auto& x) { return x == t; });
    if (stillHeld && t->expiration) t->expiration();
  }
  // Any task its handler did not end is ended here.
  for (auto& t : due) {
    if (std::any_of(tasks_.begin(), tasks_.end(), [&](auto& x) { return x == t; })) {
      base::logError("ui: a background task was not ended by its expiration handler; ended now");
      endBackgroundTask(t->id);
    }
  }
}

unsigned Application::supportedInterfaceOrientations() {
  // Without a delegate, only portrait is supported.
  if (!delegate_) return InterfaceOrientationMaskPortrait;
  return delegate_->applicationSupportedInterfaceOrientationsForWindow(*this, Window::keyWindow().get());
}

}  // namespace ui
