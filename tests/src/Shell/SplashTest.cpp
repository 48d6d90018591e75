// The ad-free state fetched from the maker's server and the once-per-launch house splash that
// waits for its first answer; the screen-ad state that follows the network.
#include <base/Clock.h>
#include <base/Files.h>
#include <base/Notifications.h>
#include <base/Shared.h>
#include <base/Settings.h>
#include <base/UserDefaults.h>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <standin/MakerRoutes.h>
#include <standin/StandinServer.h>
#include <ui/Application.h>
#include <ui/NavigationController.h>
#include <ui/PageControl.h>
#include <ui/ScrollView.h>
#include <ui/Window.h>
#include <ui/testing/Harness.h>

#include "Ads/AdTopView.h"
#include "Ads/StoreProductViewController.h"
#include "Ads/Records/VQAdvertiseApp.h"
#include "Ads/VQScreenAdView.h"
#include "Ads/XRAdShowManage.h"
#include "ReadCore/Library/XRBook.h"
#include "Shell/AppDelegate.h"
#include "Utilites/JWBaseDataObject.h"
#include "Utilites/JWImageCacheManager.h"
#include "Utilites/JWNetworkStatusManagement.h"
#include "Utilites/Network/XROnlineParmManager.h"
#include "Utilites/ToolUtility.h"
#include "src/Shell/ShellTestSupport.h"
#include "Utilites/NotificationNames.h"

namespace {

using nlohmann::json;

class SplashTest : public shelltest::StandinTest {
 protected:
  // Base setup runs first, so the server is running and the registrations are in place before
  // maker routes are added. setNetwork(true) then replaces the base fixture's fixed status reader
  // with one driven by networkUp.
  void SetUp() override {
    StandinTest::SetUp();
    standin::installMakerRoutes(server);
    setNetwork(true);
    // The splash list: one house ad whose picture is 200 x 300 points.
    server.setJson("/api/generalize", json{{"results", json::array({splashAd("http://127.0.0.1/splash", "")})}}.dump());
  }

  // Builds one ad record in the field layout that VQAdvertiseApp is read from. gen_type 50 matches
  // the type parameter splashRequests counts. ext_info_1 carries the picture size as a JSON
  // string, which later shows up as adSize 200 x 300. ext_info_3 is the jump target: empty for a
  // plain link, or a store object as in the click test.
  static json splashAd(const std::string& link, const std::string& jump) {
    return json{{"id", 501},
                {"name", "Splash"},
                {"cover", ""},
                {"link", link},
                {"app_id", "splash_501"},
                {"gen_type", 50},
                {"ext_info_1", R"({"width": 200, "height": 300})"},
                {"ext_info_3", jump}};
  }
  // The reader lambda captures this and reads networkUp on each call, so later flips take effect
  // without reinstalling it. 2u means up and 0u means down, as in the base fixture, and the
  // settings key is kept in step.
  void setNetwork(bool up) {
    networkUp = up;
    JWNetworkStatusManagement::setStatusReader([this] { return networkUp ? 2u : 0u; });
    base::Settings::set("network_status", up ? "wifi" : "none");
  }
  // Store-review switch on (the ad-free state counts only then) and the server's period.
  void setAdFree(bool adFree) {
    // Turning the review switch on is required; without it the ad-free answer is ignored, as the
    // end of the period-verdict test shows.
    base::UserDefaults::standard().setBool("vq_bOnAppStore", true);
    // A fixed server time: only cur_time against start_time and end_time decides, not the machine
    // clock. With adFree the end is now + 10, so now lies inside; otherwise it is now - 5, so the
    // period is already over.
    const double now = 1700000000;
    server.setJson(
        "/api/adremove_time/100001",
        json{{"status", 0}, {"cur_time", now}, {"start_time", now - 10}, {"end_time", adFree ? now + 10 : now - 5}}
            .dump());
  }
  // Saving the current version and a book flag makes the launch count as a repeat launch. The
  // first test skips this and expects bFirstInstall.
  void markLaunchedBefore() {
    base::UserDefaults::standard().setString("curVersion", ToolUtility::appVersionNumberDisplayString());
    base::UserDefaults::standard().setBool("isHaveAddBook", true);
  }
  std::shared_ptr<AppDelegate> launch() {
    auto app = AppDelegate::create();
    ui::Application::shared().setDelegate(app);
    ui::Application::shared().launch({});
    runFor(1.0);
    return app;
  }
  // Counts journal entries for /api/generalize whose type parameter is "50". Entries without that
  // parameter compare unequal to the optional and add 0; the bool adds 1 or 0.
  int splashRequests() const {
    int n = 0;
    for (const auto& e : server.journalFor("/api/generalize")) n += e.param("type") == std::optional<std::string>("50");
    return n;
  }

  // Read by the status reader installed in setNetwork; true matches the state SetUp leaves.
  bool networkUp = true;
};

// A first launch of a version fetches the ad-free info and arms the screen-ad state, but sends no
// type-50 request and builds no splash view.
TEST_F(SplashTest, FirstLaunchOfAVersionArmsTheScreenAdStateButRequestsNoSplash) {
  auto app = launch();
  ASSERT_TRUE(app->bFirstInstall());
  EXPECT_TRUE(app->bAdremoveInfoGot());
  EXPECT_TRUE(app->isScreenAdInited());
  EXPECT_EQ(splashRequests(), 0);
  EXPECT_FALSE(app->screenAdView());
}

// Offline, the ad-free info still counts as got, but nothing is armed. A later connection arms the
// state, still without any splash request.
TEST_F(SplashTest, WithoutNetworkNothingIsArmedAndALaterConnectionArmsWithoutSplash) {
  markLaunchedBefore();
  setNetwork(false);
  auto app = launch();
  ASSERT_TRUE(app->bAdremoveInfoGot());
  EXPECT_FALSE(app->isScreenAdInited());
  EXPECT_EQ(splashRequests(), 0);

  setNetwork(true);
  // The network is switched on before posting, so the reader reports up when the connect handler
  // checks it.
  base::NotificationCenter::defaultCenter().post("networkConnectNoti");
  runFor(1.0);
  EXPECT_TRUE(app->isScreenAdInited());
  EXPECT_EQ(splashRequests(), 0);
  EXPECT_FALSE(app->screenAdView());

  // Losing the network again without a local ad-free record disarms it.
  base::NotificationCenter::defaultCenter().post("networkDisconnectNoti");
  // No runFor here: disarming happens while the disconnect notification is posted.
  EXPECT_FALSE(app->isScreenAdInited());
}

// Even when ad-free, a repeat launch requests the splash exactly once and shows it full-window
// over the presenting controller's view, sized from ext_info_1. The pending request is then
// released.
TEST_F(SplashTest, AdFreeUserStillGetsTheSplashOnceAndItIsShownOverTheScreenInFront) {
  markLaunchedBefore();
  setAdFree(true);
  auto app = launch();
  ASSERT_TRUE(XRAdShowManage::shareManage().isAdRemove());
  EXPECT_FALSE(app->isScreenAdInited());  // nothing is armed for an ad-free user
  EXPECT_EQ(splashRequests(), 1);
  auto splash = app->screenAdView();
  ASSERT_TRUE(splash);
  EXPECT_EQ(splash->superview(), app->presentingController()->view());
  EXPECT_EQ(splash->frame(), app->window()->bounds());
  EXPECT_EQ(splash->adSize(), gfx::Size(200, 300));
  EXPECT_FALSE(app->screenAdRequest());
  // The last-shown date is stored under the delegate's key as a ten-character string.
  auto today = base::UserDefaults::standard().stringForKey(AppDelegate::kLastShowScreenAdDateKey);
  ASSERT_TRUE(today);
  EXPECT_EQ(today->size(), 10u);
  // Renders the window to the harness output directory so the splash can be inspected by eye.
  app->window()->renderImage().writePng(ui::testing::Harness::outputDir() / "launch-splash.png");

  // A later answer of the same launch shows no second splash.
  base::NotificationCenter::defaultCenter().post(notify::kAdRemoveUpdateFinished);
  runFor(1.0);
  EXPECT_EQ(splashRequests(), 1);
  EXPECT_EQ(app->screenAdView(), splash);

  // Taps do nothing during the first second; then the close button closes it.
  splash->doClose();
  // Still attached because the close came within the first second.
  EXPECT_TRUE(splash->superview());
  // After one more second taps are accepted. The close button's frame is converted to window
  // coordinates (nullptr target) before tapping.
  runFor(1.0);
  ui().tap(splash->convertRectTo(splash->closeFrame(), nullptr).center());
  runFor(0.5);
  EXPECT_FALSE(splash->superview());
  EXPECT_FALSE(app->screenAdView());
}

// Each row is a malformed /api/generalize body. None may produce a splash view or leave the
// request held.
TEST_F(SplashTest, AnswersWithoutUsableAdsShowNothingAndReleaseTheRequest) {
  const std::vector<std::pair<const char*, std::string>> rows = {
      {"no object elements", R"({"results": [1, "two", null]})"},
      {"empty results", R"({"results": []})"},
      {"results not a list", R"({"results": {"id": 1}})"},
      {"not an object", R"([1, 2])"},
  };
  for (const auto& [name, body] : rows) {
    SCOPED_TRACE(name);
    // Shared instances and observers are reset so each row launches from scratch rather than
    // reusing the previous row's app and manager state.
    base::resetSharedInstances();
    base::NotificationCenter::defaultCenter().removeAll();
    markLaunchedBefore();
    server.setJson("/api/generalize", body);
    auto app = launch();
    // At least one request, not exactly one; only the outcome is pinned.
    EXPECT_GE(splashRequests(), 1);
    EXPECT_FALSE(app->screenAdView());
    EXPECT_FALSE(app->screenAdRequest());
    // Clearing the journal makes the next row's count start from zero.
    server.clearJournal();
  }
}

// A server error on the invite-code step stops the chain before any ad-free notification, so the
// info is not got, nothing is armed, and no splash is requested.
TEST_F(SplashTest, AFailedFirstStepPostsNothingSoNoSplashIsDecided) {
  markLaunchedBefore();
  server.setJson("/api/invite_code/", R"({"detail": "down"})", 500);
  auto app = launch();
  EXPECT_FALSE(app->bAdremoveInfoGot());
  EXPECT_FALSE(app->isScreenAdInited());
  EXPECT_EQ(splashRequests(), 0);
  // The reading screen asks again; once the answer comes the decision is made then.
  server.setJson("/api/invite_code/", R"({"status": 0, "invite_code": 100001, "ad_show_type": 0})");
  // initScreenAd restarts the chain; with a good invite-code answer it completes and the splash
  // request follows within a second.
  app->initScreenAd();
  runFor(1.0);
  EXPECT_TRUE(app->bAdremoveInfoGot());
  EXPECT_EQ(splashRequests(), 1);
}

// Calls the click delegate directly with three hand-built ads. A store jump target presents a
// StoreProductViewController and opens no URL. A plain link is opened through the application. An
// empty link opens nothing.
TEST_F(SplashTest, ClickOpensTheStoreSheetForAStoreTargetAndTheLinkOtherwise) {
  markLaunchedBefore();
  auto app = launch();
  auto splash = app->screenAdView();
  ASSERT_TRUE(splash);
  auto storeAd = JWBaseDataObject::withDictionary<VQAdvertiseApp>(
      splashAd(server.url("/splash"), R"({"appstore": true, "shortlink": false, "appid": "987654321"})"));
  app->vqScreenAdViewDidAdClicked(*splash, storeAd);
  runFor(0.5);
  // The cast fails, and the assert stops the test, if anything other than the store sheet is
  // presented.
  auto sheet = std::dynamic_pointer_cast<StoreProductViewController>(app->presentingController());
  ASSERT_TRUE(sheet);
  EXPECT_TRUE(ui::Application::shared().openedURLs().empty());

  auto linkAd = JWBaseDataObject::withDictionary<VQAdvertiseApp>(splashAd("http://127.0.0.1/splash", ""));
  app->vqScreenAdViewDidAdClicked(*splash, linkAd);
  ASSERT_EQ(ui::Application::shared().openedURLs().size(), 1u);
  EXPECT_EQ(ui::Application::shared().openedURLs().front(), "http://127.0.0.1/splash");

  // No link: nothing happens.
  auto noLink = JWBaseDataObject::withDictionary<VQAdvertiseApp>(splashAd("", ""));
  app->vqScreenAdViewDidAdClicked(*splash, noLink);
  EXPECT_EQ(ui::Application::shared().openedURLs().size(), 1u);
}

// ------------------------------------------------------------------------------- ad-free state

class AdFreeStateTest : public SplashTest {};

// Table of server answers: the period counts only with status 0 and start_time <= cur_time <=
// end_time. Both bounds are inclusive (100/100/100 is ad-free); 201 past an end of 200 is not.
TEST_F(AdFreeStateTest, PeriodVerdictFollowsStatusAndServerTimesWithBothEndsIncluded) {
  base::UserDefaults::standard().setBool("vq_bOnAppStore", true);
  struct Row {
    const char* name;
    json answer;
    bool adFree;
  };
  const std::vector<Row> rows = {
      {"start = current = end", json{{"status", 0}, {"cur_time", 100}, {"start_time", 100}, {"end_time", 100}}, true},
      {"inside", json{{"status", 0}, {"cur_time", 150}, {"start_time", 100}, {"end_time", 200}}, true},
      {"over", json{{"status", 0}, {"cur_time", 201}, {"start_time", 100}, {"end_time", 200}}, false},
      {"status 1 with fitting times", json{{"status", 1}, {"cur_time", 150}, {"start_time", 100}, {"end_time", 200}},
       false},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    // Destroying the singleton makes each row fetch again through a fresh manager.
    XRAdShowManage::destroy();
    server.setJson("/api/adremove_time/100001", row.answer.dump());
    int posted = 0;
    auto watch = base::NotificationCenter::defaultCenter().addObserver(notify::kAdRemoveUpdateFinished, nullptr,
                                                                       [&](const base::Notification&) { ++posted; });
    auto& manager = XRAdShowManage::shareManage();
    manager.getAdRemoveInfo();
    runFor(1.0);
    // Exactly one finished notification per fetch, whatever the verdict.
    EXPECT_EQ(posted, 1);
    EXPECT_EQ(manager.isAdRemove(), row.adFree);
    // The verdict is also stored in user defaults under "adRemvoeKey", spelled as the code reads
    // it.
    EXPECT_EQ(base::UserDefaults::standard().boolForKey("adRemvoeKey"), row.adFree);
    EXPECT_EQ(manager.getUserId(), std::optional<std::string>("100001"));
    ASSERT_TRUE(manager.getAdRemoveObj());
  }
  // In review mode the answer does not count.
  base::UserDefaults::standard().setBool("vq_bOnAppStore", false);
  XROnlineParmManager::destroy();
  EXPECT_FALSE(XRAdShowManage::shareManage().isAdRemove());
}

// A refused invite code (status 3) is retried a bounded number of times: one first attempt plus
// kMaxInviteRetries, all within three seconds. It never posts. Afterwards, a good code with a
// failing period request still posts once, keeps no period object, and keeps the ad_show_type 10
// from the code answer.
TEST_F(AdFreeStateTest, CodeRefusalsAreBoundedAndAFailedPeriodStillPosts) {
  server.setJson("/api/invite_code/", R"({"status": 3})");
  int posted = 0;
  auto watch = base::NotificationCenter::defaultCenter().addObserver(notify::kAdRemoveUpdateFinished, nullptr,
                                                                     [&](const base::Notification&) { ++posted; });
  XRAdShowManage::shareManage().getAdRemoveInfo();
  runFor(3.0);
  EXPECT_EQ(server.hits("/api/invite_code/"), 1 + XRAdShowManage::kMaxInviteRetries);
  EXPECT_EQ(posted, 0);

  server.setJson("/api/invite_code/", R"({"status": 0, "invite_code": 100001, "ad_show_type": 10})");
  server.setJson("/api/adremove_time/100001", R"({"detail": "down"})", 500);
  XRAdShowManage::shareManage().getAdRemoveInfo();
  runFor(1.0);
  EXPECT_EQ(posted, 1);
  EXPECT_FALSE(XRAdShowManage::shareManage().getAdRemoveObj());
  EXPECT_EQ(XRAdShowManage::shareManage().getAdShowType(), 10);
  // With adRemoveType 5 stored in user defaults, getAdShowType returns 0 instead of 10.
  base::UserDefaults::standard().setInteger("adRemoveType", 5);
  EXPECT_EQ(XRAdShowManage::shareManage().getAdShowType(), 0);
}

TEST_F(AdFreeStateTest, LocalRecordsCountDaysAndExtendPeriods) {
  base::Clock::setVirtualWallTime(1700000000);
  const double day = 86400, now = base::Clock::wallNow();
  struct Row {
    const char* name;
    double start, duration;
    int64_t days;
  };
  const std::vector<Row> rows = {
      {"ends in 1.5 days", now, 1.5 * day, 2},
      {"ends in exactly a day", now, day, 1},
      {"over", now - 2 * day, day, 0},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    AdShowObject record;
    record.setStartTime(row.start);
    record.setDurationTime(row.duration);
    EXPECT_EQ(record.remainDays(), row.days);
  }
  auto& manager = XRAdShowManage::shareManage();
  // Stores a shown record, then an unshown 40-day record under the same key, which replaces it. It
  // then adds a further record of the given length and returns what is stored. Adding 40 days
  // gives kPermanentDays remaining; adding 20 gives a 60-day duration.
  auto extendBy = [&](const std::string& key, double days) {
    AdShowObject running;
    running.setBSHow(false);
    running.setStartTime(now);
    running.setDurationTime(40 * day);
    AdShowObject base = running;
    base.setBSHow(true);  // a shown record is replaced
    manager.setAdShow(base, key);
    manager.setAdShow(running, key);
    AdShowObject more;
    more.setStartTime(now);
    more.setDurationTime(days * day);
    manager.setAdShow(more, key);
    return manager.adShowForKey(key);
  };
  EXPECT_EQ(extendBy("a", 40)->remainDays(), AdShowObject::kPermanentDays);
  auto record = extendBy("b", 20);
  EXPECT_EQ(record->durationTime(), 60 * day);
  // Stored whole and read back by a new manager.
  XRAdShowManage::destroy();
  auto again = XRAdShowManage::shareManage().adShowForKey("b");
  ASSERT_TRUE(again);
  EXPECT_EQ(again->durationTime(), 60 * day);
  EXPECT_FALSE(XRAdShowManage::shareManage().adShowForKey("missing"));
}

}  // namespace

namespace {

// ------------------------------------------------------------------------------- the splash view

class ScreenAdViewTest : public SplashTest {
 protected:
  std::shared_ptr<VQAdvertiseApp> ad(int64_t type, const std::string& id) {
    return JWBaseDataObject::withDictionary<VQAdvertiseApp>(json{{"id", 1},
                                                                 {"name", id},
                                                                 {"cover", server.url("/images/cover.png")},
                                                                 {"link", "http://127.0.0.1/x"},
                                                                 {"app_id", id},
                                                                 {"gen_type", type},
                                                                 {"ext_info_1", R"({"width": 200, "height": 300})"}});
  }
  std::shared_ptr<VQScreenAdView> show(std::vector<std::shared_ptr<VQAdvertiseApp>> apps) {
    auto view = VQScreenAdView::create({});
    view->showInView(ui().window(), std::move(apps));
    runFor(1.0);  // pictures loaded, faded in, taps accepted
    return view;
  }
};

// A single ad hides the page control and stays on page 0 through seven seconds. With three ads,
// the type-80 ad gets a dot but no picture. The carousel moves one page every three seconds and
// wraps: 1, 2, 0.
TEST_F(ScreenAdViewTest, SeveralAdsAdvanceEveryThreeSecondsAndOneStaysStill) {
  auto one = show({ad(50, "a1")});
  ASSERT_TRUE(one->superview());
  EXPECT_TRUE(one->carousel()->pageControl()->isHidden());
  EXPECT_TRUE(one->carousel()->pictureAt(0));
  runFor(7.0);
  EXPECT_EQ(one->carousel()->getCurrentPageNum(), 0);

  auto three = show({ad(50, "b1"), ad(50, "b2"), ad(80, "b3")});
  auto carousel = three->carousel();
  EXPECT_FALSE(carousel->pageControl()->isHidden());
  // The slot-80 ad gets no page but counts among the dots.
  EXPECT_EQ(carousel->pageControl()->numberOfPages(), 3);
  EXPECT_FALSE(carousel->pictureAt(2));
  std::vector<int> pages;
  for (int i = 0; i < 3; ++i) {
    runFor(3.0);
    pages.push_back(carousel->getCurrentPageNum());
  }
  EXPECT_EQ(pages, (std::vector<int>{1, 2, 0}));
  ui().screenshot("splash-carousel");
}

// Showing reports one impression, for the first ad only. A tap just left of the picture keeps the
// view. After scrolling one picture width to the second page, a tap on the picture closes the view
// and reports one click, for c2.
TEST_F(ScreenAdViewTest, ImpressionCountsTheFirstAdAndATapOnThePageShownCountsItsClick) {
  auto view = show({ad(50, "c1"), ad(50, "c2")});
  auto impressions = server.journalFor("/api/ad_show_statistics");
  ASSERT_EQ(impressions.size(), 1u);
  EXPECT_EQ(impressions[0].param("gids"), std::optional<std::string>("c1"));

  // A tap on the white rim beside the picture does nothing.
  const auto picture = view->convertRectTo(view->pictureFrame(), nullptr);
  ui().tap({picture.minX() - 1, picture.midY()});
  runFor(0.5);
  EXPECT_TRUE(view->superview());

  view->carousel()->scrollView()->setContentOffset({view->pictureFrame().width(), 0});
  ui().tap(picture.center());
  runFor(1.0);
  EXPECT_FALSE(view->superview());
  auto clicks = server.journalFor("/api/advertise_statistics");
  ASSERT_EQ(clicks.size(), 1u);
  EXPECT_EQ(clicks[0].param("gid"), std::optional<std::string>("c2"));
}

}  // namespace
