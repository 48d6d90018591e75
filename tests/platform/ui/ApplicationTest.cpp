// The application around the controllers: background tasks on the virtual clock, URLs
// opened outwards, the memory warning, the screen saver held off while the screen is kept
// awake; the device and the screen profiles.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "base/DeviceIdentity.h"
#include "base/Notifications.h"
#include "ui/Application.h"
#include "ui/Device.h"
#include "ui/Host.h"
#include "ui/Screen.h"
#include "ui/ViewController.h"
#include "ui/testing/Harness.h"

namespace {

using namespace ui;

// Uses the UI harness as it is; the tests reach the shared Application and Device and drive them
// by calls and by advancing the virtual clock.
class ApplicationTest : public ui::testing::UITest {};

TEST_F(ApplicationTest, BackgroundTaskExpiresOnMainAfterItsTimeInTheBackground) {
  auto& app = Application::shared();
  app.launch();
  int expired = 0;
  BackgroundTaskIdentifier id = kInvalidBackgroundTask;
  // The handler captures id by reference, so it ends the task whose identifier beginBackgroundTask
  // returned; the assignment happens before any time passes.
  id = app.beginBackgroundTask([&] {
    ++expired;
    app.endBackgroundTask(id);
  });
  ASSERT_NE(id, kInvalidBackgroundTask);
  // 500 s in the foreground use none of the allowed time.
  ui().advance(500);
  EXPECT_EQ(expired, 0) << "time runs only in the background";
  app.enterBackground();
  // Entering the background gives the task the full allowance.
  EXPECT_DOUBLE_EQ(app.backgroundTimeRemaining(), Application::kBackgroundTimeAllowed);
  ui().advance(Application::kBackgroundTimeAllowed - 1);
  EXPECT_EQ(expired, 0);
  // After kBackgroundTimeAllowed − 1 one second is left; two more pass the limit, the handler runs
  // once and the task is gone.
  ui().advance(2);
  EXPECT_EQ(expired, 1);
  EXPECT_EQ(app.backgroundTaskCount(), 0u);
  app.endBackgroundTask(id);  // ending twice is harmless
  app.endBackgroundTask(kInvalidBackgroundTask);
}

TEST_F(ApplicationTest, TaskNotEndedByItsHandlerIsEndedAndLogged) {
  auto& app = Application::shared();
  app.launch();
  app.enterBackground();
  int expired = 0;
  // This handler leaves its task open, so the application ends it after the handler and logs the
  // error armed just below.
  app.beginBackgroundTask([&] { ++expired; });
  expectErrorLog("not ended by its expiration handler");
  ui().advance(Application::kBackgroundTimeAllowed + 1);
  EXPECT_EQ(expired, 1);
  EXPECT_EQ(app.backgroundTaskCount(), 0u);
}

TEST_F(ApplicationTest, ReturningToTheForegroundStopsTheExpiry) {
  auto& app = Application::shared();
  app.launch();
  int expired = 0;
  auto id = app.beginBackgroundTask([&] { ++expired; });
  app.enterBackground();
  ui().advance(100);
  // Back in the foreground after 100 s the expiry stops, and 500 s more pass without it.
  app.enterForeground();
  ui().advance(500);
  EXPECT_EQ(expired, 0);
  app.endBackgroundTask(id);
  // A new stay in the background gets the whole time again.
  app.beginBackgroundTask([&] { ++expired; });
  app.enterBackground();
  expectErrorLog("not ended");
  // Half a second short of the full allowance nothing has expired, so the earlier 100 s were not
  // counted against this stay.
  ui().advance(Application::kBackgroundTimeAllowed - 0.5);
  EXPECT_EQ(expired, 0);
  ui().advance(1);
  EXPECT_EQ(expired, 1);
}

TEST_F(ApplicationTest, OpenURLRecordsAndHandsOnlyWebLinksOfUserActionsToTheOpener) {
  auto& app = Application::shared();
  std::vector<std::string> handed;
  app.setURLOpener([&](const std::string& url) {
    handed.push_back(url);
    return true;
  });
  // Outside a user action the URL is recorded and openURL returns true, but the opener is not
  // called.
  EXPECT_TRUE(app.openURL("https://example.org/review"));
  EXPECT_TRUE(handed.empty()) << "no user action: recorded only";
  {
    Application::UserActionScope action;
    EXPECT_TRUE(app.openURL("https://example.org/update"));
    // Inside a user action only the https link is handed to the opener; the file and store links
    // are recorded and still return true.
    EXPECT_TRUE(app.openURL("file:///etc/passwd"));
    EXPECT_TRUE(app.openURL("itms-apps://store/id1"));
    // A string with no scheme and the empty string are refused and not recorded.
    EXPECT_FALSE(app.openURL("no scheme here"));
    EXPECT_FALSE(app.openURL(""));
  }
  EXPECT_EQ(handed, std::vector<std::string>{"https://example.org/update"});
  EXPECT_EQ(app.openedURLs(), (std::vector<std::string>{"https://example.org/review", "https://example.org/update",
                                                        "file:///etc/passwd", "itms-apps://store/id1"}));
}

// The host's screen saver follows the idle-timer flag while the application is active and is
// let go in the background: one walk through the changes, each row the step and what the host
// is told after it.
TEST_F(ApplicationTest, HostHoldsTheScreenSaverOffOnlyWhileTheIdleTimerIsOffAndTheApplicationActive) {
  struct ScreenSaverRecordingHost : HostInterface {
    void setScreenSaverHeldOff(bool heldOff) override { told.push_back(heldOff); }
    std::vector<bool> told;
  };
  enum class Step { Launch, FlagOn, FlagOff, Background, Foreground };
  struct Row {
    const char* name;
    Step step;
    bool heldOff;
  };
  // Rows are applied in turn to the one shared application, and heldOff is what the host must be
  // told. The screen saver is held off only when the flag is on and the application is active, as
  // right after launching with the flag on; each move to the background lets it go.
  const std::vector<Row> rows = {
      {"flag on before launch: allowed", Step::FlagOn, false},
      {"launched with the flag on: held off", Step::Launch, true},
      {"flag off: allowed", Step::FlagOff, false},
      {"flag on and active: held off", Step::FlagOn, true},
      {"flag on in the background: allowed", Step::Background, false},
      {"back to the front: held off", Step::Foreground, true},
      {"to the background again", Step::Background, false},
      {"flag off in the background: allowed", Step::FlagOff, false},
      {"back to the front with the flag off: allowed", Step::Foreground, false},
      {"to the background once more", Step::Background, false},
      {"flag on in the background: allowed", Step::FlagOn, false},
      {"back to the front: held off again", Step::Foreground, true},
  };
  auto host = std::make_shared<ScreenSaverRecordingHost>();
  setHost(host);
  auto& app = Application::shared();
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    const size_t toldBefore = host->told.size();
    switch (row.step) {
      case Step::Launch:
        app.launch();
        break;
      case Step::FlagOn:
        app.setIdleTimerDisabled(true);
        break;
      case Step::FlagOff:
        app.setIdleTimerDisabled(false);
        break;
      case Step::Background:
        app.enterBackground();
        break;
      case Step::Foreground:
        app.enterForeground();
        break;
    }
    ASSERT_EQ(host->told.size(), toldBefore + 1) << "the host is told once at each change";
    EXPECT_EQ(host->told.back(), row.heldOff);
    EXPECT_EQ(app.keepsScreenAwake(), row.heldOff);
  }
}

TEST_F(ApplicationTest, MemoryWarningReachesLoadedControllersAndObservers) {
  struct Warned : ViewController {
    int warnings = 0;
    // Counts the warnings this controller gets as the window's root.
    void didReceiveMemoryWarning() override { ++warnings; }
  };
  auto vc = std::make_shared<Warned>();
  setRootViewController(*ui().window(), vc);
  int posted = 0;
  auto token = base::NotificationCenter::defaultCenter().addObserver(
      kApplicationDidReceiveMemoryWarningNotification, nullptr, [&](const base::Notification&) { ++posted; });
  // One call reaches the root controller and posts the notification once.
  Application::shared().receiveMemoryWarning();
  EXPECT_EQ(vc->warnings, 1);
  EXPECT_EQ(posted, 1);
}

TEST_F(ApplicationTest, DeviceForwardsIdentityAndReportsBatteryOnlyWhileMonitored) {
  auto& device = Device::current();
  // The device reports system version 8.0 and forwards both identifiers from base::DeviceIdentity,
  // unchanged across calls.
  EXPECT_EQ(device.systemVersion(), "8.0");
  EXPECT_EQ(device.identifierForVendor(), base::DeviceIdentity::vendorIdentifier());
  EXPECT_EQ(device.advertisingIdentifier(), base::DeviceIdentity::advertisingIdentifier());
  EXPECT_EQ(device.identifierForVendor(), device.identifierForVendor());

  std::vector<double> seen;
  auto token = device.observeBatteryLevel([&](double level) { seen.push_back(level); });
  device.setBatteryLevel(0.5);
  // A level set while monitoring is off reads as −1.
  EXPECT_EQ(device.batteryLevel(), -1) << "not monitored";
  device.setBatteryMonitoringEnabled(true);
  EXPECT_EQ(device.batteryLevel(), 0.5);
  // Levels are clamped: −3 reads as −1 and 1.5 as 1.
  device.setBatteryLevel(-3);
  EXPECT_EQ(device.batteryLevel(), -1);
  device.setBatteryLevel(1.5);
  EXPECT_EQ(device.batteryLevel(), 1);
  // The observer saw three values, the clamped ones among them.
  EXPECT_EQ(seen, (std::vector<double>{0.5, -1, 1}));
  // Once the token is reset the observer hears nothing more.
  token.reset();
  device.setBatteryLevel(0.2);
  EXPECT_EQ(seen.size(), 3u);
}

TEST_F(ApplicationTest, ScreenProfilesSetSizeScaleAndIdiom) {
  struct Row {
    const char* name;
    gfx::Size size;
    double scale;
    UserInterfaceIdiom idiom;
  };
  std::vector<Row> rows = {
      {"320x480", {320, 480}, 2, UserInterfaceIdiom::Phone}, {"320x568", {320, 568}, 2, UserInterfaceIdiom::Phone},
      {"375x667", {375, 667}, 2, UserInterfaceIdiom::Phone}, {"414x736", {414, 736}, 3, UserInterfaceIdiom::Phone},
      {"768x1024", {768, 1024}, 2, UserInterfaceIdiom::Pad},
  };
  for (auto& row : rows) {
    SCOPED_TRACE(row.name);
    // Each named profile sets the main screen's size and scale and the device idiom; 414x736 is
    // the only phone profile at scale 3.
    auto profile = screenProfileNamed(row.name);
    ASSERT_TRUE(profile);
    useScreenProfile(*profile);
    EXPECT_EQ(Screen::main().size(), row.size);
    EXPECT_EQ(Screen::main().scale(), row.scale);
    EXPECT_EQ(Device::current().userInterfaceIdiom(), row.idiom);
  }
  // An unknown profile name gives no value.
  EXPECT_FALSE(screenProfileNamed("1x1"));
}

// A size given as such (the programs' --size) chooses the device as the table does: the pad's
// size is a pad whatever its scale; sizes outside the table go by their shorter side.
TEST_F(ApplicationTest, ScreenSizeChoosesTheIdiom) {
  struct Row {
    double width, height, scale;
    UserInterfaceIdiom idiom;
  };
  for (auto row : std::vector<Row>{{768, 1024, 2, UserInterfaceIdiom::Pad},
                                   {1024, 768, 1, UserInterfaceIdiom::Pad},
                                   {834, 1112, 2, UserInterfaceIdiom::Pad},
                                   {375, 667, 2, UserInterfaceIdiom::Phone},
                                   {320, 480, 2, UserInterfaceIdiom::Phone},
                                   {600, 960, 2, UserInterfaceIdiom::Phone}}) {
    SCOPED_TRACE(std::to_string(row.width) + "x" + std::to_string(row.height));
    // The screen takes the size and scale as given; only the idiom is chosen.
    useScreenSize(row.width, row.height, row.scale);
    EXPECT_EQ(Screen::main().size(), gfx::Size(row.width, row.height));
    EXPECT_EQ(Screen::main().scale(), row.scale);
    EXPECT_EQ(Device::current().userInterfaceIdiom(), row.idiom);
  }
  // Landscape 1024x768 maps to the same profile as portrait 768x1024.
  EXPECT_EQ(screenProfileForSize(1024, 768), ScreenProfile::Pad768x1024);
}

}  // namespace

namespace {

// Logs each delegate call as text, so one list shows the order of the calls and the application
// state at each push.
class PushDelegate : public ui::ApplicationDelegate {
 public:
  void applicationDidRegisterForRemoteNotificationsWithDeviceToken(ui::Application&, const std::string& t) override {
    log.push_back("token:" + t);
  }
  void applicationDidReceiveRemoteNotification(ui::Application& app, const base::Json&) override {
    log.push_back(app.applicationState() == ui::ApplicationState::Active ? "push:active" : "push:background");
  }
  bool applicationOpenURLSourceApplicationAnnotation(ui::Application&, const std::string& url, const std::string& from,
                                                     const base::Json&) override {
    log.push_back("open:" + url + " from " + from);
    // Returning true accepts the handed-over URL, which openURLFromOutside passes back to its
    // caller.
    return true;
  }
  std::vector<std::string> log;
};

TEST_F(ApplicationTest, RemoteNotificationsAndHandedOverFilesReachTheDelegate) {
  auto& app = ui::Application::shared();
  auto delegate = std::make_shared<PushDelegate>();
  app.setDelegate(delegate);
  app.launch();
  app.registerForRemoteNotifications();
  EXPECT_TRUE(app.isRegisteredForRemoteNotifications());
  app.didRegisterForRemoteNotifications("0a1b");
  base::Json payload;
  // The same empty payload is received once while active and once in the background, and the
  // delegate logs the state each time.
  app.receiveRemoteNotification(payload);
  app.enterBackground();
  app.receiveRemoteNotification(payload);
  // A file handed over from another application reaches the delegate with the name of its source.
  EXPECT_TRUE(app.openURLFromOutside("file:///home/u/Inbox/book.epub", "Files"));
  EXPECT_EQ(delegate->log, (std::vector<std::string>{"token:0a1b", "push:active", "push:background",
                                                     "open:file:///home/u/Inbox/book.epub from Files"}));
}

}  // namespace
