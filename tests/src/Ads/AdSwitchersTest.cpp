// The ad adapters and switchers against the ad networks' stand-in: the draw by the ad mix, the
// fall-back on house ads, bounded retries, the 15 s time-out, preloading after a dismissed
// interstitial, the store's native row and the reading screen's two slots.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <standin/AdNetworkRoutes.h>
#include <standin/MakerRoutes.h>
#include <svc/AdNetworks.h>
#include <svc/Analytics.h>
#include <ui/Window.h>

#include "Ads/BDNativeAdView.h"
#include "Ads/BDNativeAdapter.h"
#include "Ads/VQAdConfigCenter.h"
#include "Ads/Records/VQAdvertiseApp.h"
#include "Ads/VQNativeAdapter.h"
#include "Ads/VQScreenAdView.h"
#include "Ads/Records/XRAdPercent.h"
#include "Ads/XRInterstitialManagement.h"
#include "Ads/XRNativeManagement.h"
#include "Ads/XRReaderAds.h"
#include "Utilites/JWBaseDataObject.h"
#include "Utilites/JWNetworkStatusManagement.h"
#include "Utilites/Network/XROnlineParmManager.h"
#include "Utilites/Widgets/MCNavigationController.h"
#include "base/UserDefaults.h"
#include "src/Shell/ShellTestSupport.h"
#include "ui/Label.h"

namespace {

using nlohmann::json;

// A screen that shows the switchers' ads and counts what it hears.
class Screen : public VQAdDelegate {
 public:
  // Handed to the switchers by presentVCforModel; SetUp points it at the root screen, so a shown
  // ad is presented over it.
  std::shared_ptr<ui::ViewController> controller;
  // Each counter is bumped by one delegate callback. Tests compare exact counts, e.g. loaded must
  // stay at 1 after a timed-out load's late answer.
  int loaded = 0, presented = 0, dismissed = 0, closed = 0;
  void adsVQNativeLoadSuccess() override { ++loaded; }
  void adsVQInterstitialAdPresent() override { ++presented; }
  void adsVQInterstitialAdDidDismiss() override { ++dismissed; }
  void adsVQInterstitialAdClosed(bool) override { ++closed; }
  std::shared_ptr<ui::ViewController> presentVCforModel() override { return controller; }
};

class AdSwitchersTest : public shelltest::StandinTest {
 protected:
  void SetUp() override {
    StandinTest::SetUp();
    standin::installMakerRoutes(server);
    // Kept so a test can replace the networks' answers with setAds before a load.
    ads = standin::installAdNetworkRoutes(server);
    base::Settings::set("ad_network_base", server.url("/adnet"));
    // Status 2 counts as online here; the chapter-change test sets 0 to make preparation refuse
    // and then sets 2 again.
    JWNetworkStatusManagement::shareManager().setNetworkStatus(2);
    XRInterstitialManagement::initAdConfigWithValue("2097648253", "gdt_appId");
    XRInterstitialManagement::initAdConfigWithValue("7261840956372815", "gdt_ntiveId");
    XRInterstitialManagement::initAdConfigWithValue("4917352806183647", "gdt_interstitialId");
    // Network B's app id and ad place; the time-out test checks that its request carries them as
    // the app and placement parameters.
    XRNativeManagement::initAdConfigWithValue("9158304", "bd_appId");
    XRNativeManagement::initAdConfigWithValue("9d4a2c61", "bd_nativeId");
    // The lambda returns the fixture's random member, so a test sets random just before a draw to
    // steer it. It captures this, so TearDown clears it.
    VQAdBaseAdapter::setRandomSource([this] { return random; });
    root = std::make_shared<shelltest::Root>();
    nav = MCNavigationController::create(root);
    ui::setRootViewController(*ui().window(), nav);
    screen = std::make_shared<Screen>();
    screen->controller = root;
  }
  void TearDown() override {
    // Cleared before the base TearDown: the shared adapter class would otherwise keep a lambda
    // into a destroyed fixture.
    VQAdBaseAdapter::setRandomSource(nullptr);
    StandinTest::TearDown();
  }
  // The vaquel share is always 0 here, so only the interstitial and native shares shape the draw.
  static std::shared_ptr<XRAdPercent> mix(int64_t interstitial, int64_t native) {
    return JWBaseDataObject::withDictionary<XRAdPercent>(
        json{{"gdt_interstitial", interstitial}, {"gdt_native", native}, {"vaquel", 0}});
  }
  std::shared_ptr<VQAdvertiseApp> houseAd(int64_t id) {
    return JWBaseDataObject::withDictionary<VQAdvertiseApp>(json{{"id", id},
                                                                 {"name", "House " + std::to_string(id)},
                                                                 {"cover", server.url("/images/cover.png")},
                                                                 {"link", server.url("/landing")},
                                                                 {"app_id", "h" + std::to_string(id)},
                                                                 {"gen_type", 60},
                                                                 {"ext_info_1", R"({"width": 200, "height": 300})"}});
  }
  // One journal entry per request, so this counts how many loads reached a network route.
  int loadsOf(const std::string& path) { return static_cast<int>(server.journalFor(path).size()); }

  std::shared_ptr<standin::AdNetworkCatalogue> ads;
  std::shared_ptr<shelltest::Root> root;
  std::shared_ptr<MCNavigationController> nav;
  std::shared_ptr<Screen> screen;
  uint32_t random = 0;
};

TEST_F(AdSwitchersTest, TheDrawFollowsTheMixAndTheHouseListHoldsTheRest) {
  auto& switcher = XRInterstitialManagement::shareManager();
  // Sets the value the random source returns, then asks the switcher for the type that value
  // picks.
  auto draw = [&](uint32_t value) {
    random = value;
    return switcher.randomAdType();
  };
  EXPECT_EQ(draw(57), 1);  // no mix yet: always network A's interstitial
  switcher.setAdPercent(mix(30, 50));
  // r = value % 100 + 1.
  const std::vector<std::pair<uint32_t, int64_t>> withoutHouse = {{0, 1}, {29, 1}, {30, 3}, {79, 3}, {80, 1}, {99, 1}};
  for (auto [value, type] : withoutHouse) EXPECT_EQ(draw(value), type) << value;
  switcher.setVQNativeAds({houseAd(1)});
  // With a house list the r 81 to 100 band goes to house ads (4); value 199 gives r = 199 % 100 +
  // 1 = 100, still 4.
  const std::vector<std::pair<uint32_t, int64_t>> withHouse = {{29, 1}, {30, 3}, {79, 3}, {80, 4}, {199, 4}};
  for (auto [value, type] : withHouse) EXPECT_EQ(draw(value), type) << value;
  switcher.setAdPercent(mix(60, 40));
  // 60 + 40 fills all 100, so no band is left for house ads even though the list holds one.
  for (uint32_t value : {0u, 59u, 60u, 99u}) EXPECT_NE(draw(value), 4) << value;
  // A second house list replaces the first; an empty one is ignored.
  switcher.setVQNativeAds({houseAd(2), houseAd(3)});
  // Ignored, so the list keeps h2 and h3 in their given order.
  switcher.setVQNativeAds({});
  ASSERT_EQ(switcher.vqNativeAds().size(), 2u);
  EXPECT_EQ(switcher.vqNativeAds()[0]->appId(), "h2");
}

TEST_F(AdSwitchersTest, AFailingNetworkFallsBackOnTheHouseNativesWhichThenShow) {
  // Network A's interstitial route now answers with status 500, so its load fails.
  server.setKnobs("/adnet/a/interstitial", {.status = 500});
  auto& switcher = XRInterstitialManagement::shareManager();
  // Every draw picks network A's interstitial, so the house natives can be reached only through
  // the fall-back.
  switcher.setAdPercent(mix(100, 0));
  switcher.setVQNativeAds({houseAd(7)});
  switcher.setVqAdsDelegate(screen);
  switcher.requestVQAd();
  // Type 4 is the house-ad type from the draw test. bReadyPresent turns true once the fall-back's
  // natives are in.
  ASSERT_TRUE(runUntil([&] { return switcher.adType() == 4 && switcher.bReadyPresent(); }));
  // One request only: the failure led straight to the house ads, with no retry of network A.
  EXPECT_EQ(loadsOf("/adnet/a/interstitial"), 1);
  EXPECT_GE(screen->loaded, 1);
  switcher.showAd();
  runFor(0.5);
  auto shown = ui().find<VQScreenAdView>();
  ASSERT_TRUE(shown);
  // The screen ad view shows the house ad set above, not a network ad.
  EXPECT_EQ(shown->apps().front()->appId(), "h7");
  EXPECT_EQ(screen->presented, 1);
}

TEST_F(AdSwitchersTest, RetriesAreBoundedPausedAndSilencedByAReset) {
  // Network A answers only its own app id: with another every load fails.
  XRInterstitialManagement::initAdConfigWithValue("1111", "gdt_appId");
  auto& switcher = XRInterstitialManagement::shareManager();
  switcher.setAdPercent(mix(100, 0));
  switcher.requestVQAd();
  // The first failure schedules a retry instead of loading again at once.
  ASSERT_TRUE(runUntil([&] { return switcher.isRetryPending(); }));
  EXPECT_EQ(loadsOf("/adnet/a/interstitial"), 1);
  // The pauses double: 2, 4, 8 s; then the switcher stays quiet.
  for (double pause : {2.0, 4.0, 8.0}) {
    const int before = loadsOf("/adnet/a/interstitial");
    // Waits just past the pause, then until exactly one more load arrives. runUntilIdle lets that
    // failure schedule the next, longer pause.
    runFor(pause + 0.1);
    ASSERT_TRUE(runUntil([&] { return loadsOf("/adnet/a/interstitial") == before + 1; })) << pause;
    runUntilIdle();
  }
  // After the last pause the count sits at the limit and nothing more is scheduled.
  EXPECT_EQ(switcher.retryCount(), XRInterstitialManagement::kMaxRetries);
  EXPECT_FALSE(switcher.isRetryPending());
  runFor(60);
  runUntilIdle();
  // Even a minute later only the first load plus one per retry has reached network A.
  EXPECT_EQ(loadsOf("/adnet/a/interstitial"), 1 + XRInterstitialManagement::kMaxRetries);

  // Missing ids fail inside the load itself: still one try per pause, no recursion.
  VQAdConfigCenter::shareManager().setAdValue("", "gdt_ntiveId");
  auto& natives = XRNativeManagement::shareManager();
  natives.requestAdsWithType(3);
  // Checked right after the call returns: the failure happened inside it and scheduled a retry
  // with count 1.
  EXPECT_TRUE(natives.isRetryPending());
  EXPECT_EQ(natives.retryCount(), 1);
  natives.resetAds();  // a stopped switcher stays silent
  runFor(30);
  EXPECT_EQ(natives.retryCount(), 1);
  // With an empty native id no request ever reaches network A's native route.
  EXPECT_EQ(loadsOf("/adnet/a/native"), 0);
}

TEST_F(AdSwitchersTest, ALoadTimesOutAfterFifteenSecondsAndNetworkBStartsAfresh) {
  const std::string late = R"({"b": {"appId": "9158304", "delay": 20, "native": [{"id": "b-late", "title": "Late"}]}})";
  const std::string prompt =
      R"({"b": {"appId": "9158304", "native": [{"id": "b-n1", "title": "Word Garden", "desc": "A word a day."}]}})";
  ads->setAds(late);
  auto& natives = XRNativeManagement::shareManager();
  natives.setVqAdsDelegate(screen);
  natives.requestAdsWithType(5);
  // Type 5 is network B's native slot; its adapter is loading right after the request.
  auto first = natives.adapterWithType(5);
  ASSERT_TRUE(first && first->isLoading());
  // At 14.9 s the time-out has not fired; 0.2 s later it has, and a retry is pending.
  runFor(14.9);
  EXPECT_FALSE(natives.isRetryPending());
  runFor(0.2);
  EXPECT_TRUE(natives.isRetryPending());
  EXPECT_FALSE(natives.adapterWithType(5));  // dropped with its loader
  // Swapped before the 2 s retry pause ends, so the retry's load gets the prompt answer.
  ads->setAds(prompt);
  // 2.1 s covers the first retry pause of 2 s.
  runFor(2.1);
  auto second = natives.adapterWithType(5);
  ASSERT_TRUE(second);
  // The retry builds a new adapter; the timed-out one was dropped, not reused.
  EXPECT_NE(second, first);
  EXPECT_EQ(screen->loaded, 1);
  runFor(30);
  EXPECT_EQ(screen->loaded, 1);  // the late answer of the timed-out load never arrives
  // Network B was asked with its app id as the publisher id and its ad place.
  auto hits = server.journalFor("/adnet/b/native");
  ASSERT_FALSE(hits.empty());
  // journalFor keeps requests in order, so back() is the retry's request.
  EXPECT_EQ(hits.back().param("app"), std::optional<std::string>("9158304"));
  EXPECT_EQ(hits.back().param("placement"), std::optional<std::string>("9d4a2c61"));
  auto record = natives.getNativeAdWithType(5);
  ASSERT_TRUE(record);
  EXPECT_EQ(record->aId(), 10010u);
  EXPECT_EQ(record->extInfo2(), std::optional<std::string>(""));
}

// Network B without its ids has no loader: the load asks nothing and its time-out, not an
// immediate answer, reports the failure (network A fails at once).
TEST_F(AdSwitchersTest, NetworkBWithoutIdsFailsThroughItsTimeOut) {
  // Records the adapter's callbacks in the order they arrive.
  struct Heard : VQAdAdapterDelegate {
    std::vector<std::string> calls;
    void adapterDidStartRequestAd(VQAdBaseAdapter&) override { calls.push_back("start"); }
    void adapterDidFailAd(VQAdBaseAdapter&) override { calls.push_back("fail"); }
  };
  // An empty ad place leaves network B with no loader.
  XRNativeManagement::initAdConfigWithValue("", "bd_nativeId");
  auto heard = std::make_shared<Heard>();
  auto adapter = BDNativeAdapter::create();
  adapter->setDelegate(heard);
  adapter->getAd();
  // getAd reports the start at once, and no failure yet.
  EXPECT_EQ(heard->calls, std::vector<std::string>{"start"});
  EXPECT_TRUE(adapter->isLoading());
  runFor(14.9);
  EXPECT_EQ(heard->calls, std::vector<std::string>{"start"});
  runFor(0.2);
  // The failure comes only through the 15 s time-out, and the adapter then stops loading.
  EXPECT_EQ(heard->calls, (std::vector<std::string>{"start", "fail"}));
  EXPECT_FALSE(adapter->isLoading());
  // Nothing was asked of network B.
  EXPECT_EQ(loadsOf("/adnet/b/native"), 0);
}

TEST_F(AdSwitchersTest, AnInterstitialIsLoadingAgainOnceTheShownOneIsClosed) {
  auto& switcher = XRInterstitialManagement::shareManager();
  switcher.setAdPercent(mix(100, 0));
  switcher.setVqAdsDelegate(screen);
  EXPECT_TRUE(switcher.bReadyPresent());  // nothing under way
  switcher.requestVQAd();
  // The request is under way, so bReadyPresent reads false until the ad is in.
  EXPECT_FALSE(switcher.bReadyPresent());
  ASSERT_TRUE(runUntil([&] { return switcher.bReadyPresent(); }));
  switcher.showAd();
  runFor(0.5);
  EXPECT_EQ(screen->presented, 1);
  auto shown = ui().find<VQScreenAdView>();
  ASSERT_TRUE(shown);
  EXPECT_EQ(shown->apps().front()->name(), "Puzzle Harbour");
  // A show records one impression, written as network letter and ad id.
  EXPECT_EQ(svc::AdNetworks::impressions(), std::vector<std::string>{"A:a-i1"});
  runFor(1.1);
  shown->doClose();
  runFor(0.5);
  EXPECT_EQ(screen->dismissed, 1);
  // The mix sends the next draw to network A's interstitial again.
  EXPECT_EQ(switcher.adType(), 1);
  // The next one was asked for at the close and is already in.
  ASSERT_TRUE(switcher.currentAdapter());
  // Two loads: the first request and the one started at the close.
  EXPECT_EQ(loadsOf("/adnet/a/interstitial"), 2);
  EXPECT_TRUE(switcher.bReadyPresent());
}

TEST_F(AdSwitchersTest, TheStoreRowGetsANetworkAdWithItsImpressionAndClick) {
  random = 1;  // the second of the three ads answered
  auto& natives = XRNativeManagement::shareManager();
  natives.setVqAdsDelegate(screen);
  natives.requestAdsWithType(3);
  ASSERT_TRUE(runUntil([&] { return screen->loaded == 1; }));
  // The type 3 record is built from the network ad that random picked.
  auto row = natives.getNativeAdWithType(3);
  ASSERT_TRUE(row);
  EXPECT_EQ(row->name(), "Tide Tables");
  // The network ad's description is carried in ext_info_1.
  EXPECT_EQ(row->extInfo1(), std::optional<std::string>("High and low water for every harbour."));
  ASSERT_TRUE(row->getURLType());
  EXPECT_EQ(row->getURLType()->appID(), "445566779");
  // Showing and clicking record the same ad once each, so both lists below hold only "A:a-n2".
  natives.showNativeAdWithType(3);
  natives.nativeadClicked();
  EXPECT_EQ(svc::AdNetworks::impressions(), std::vector<std::string>{"A:a-n2"});
  EXPECT_EQ(svc::AdNetworks::clicks(), std::vector<std::string>{"A:a-n2"});
}

TEST_F(AdSwitchersTest, TheChapterChangeAdIsPreparedOnlyWhereItAppliesAndShowsWhenReady) {
  svc::Analytics::startWithAppkey("k", 1, "");
  server.setJson("/analytics/online_config", R"({"bUseNativeScreenAd": "1", "bShouldReview": "1"})");
  svc::Analytics::updateOnlineConfig();
  runUntilIdle();
  XRInterstitialManagement::shareManager().setAdPercent(mix(100, 0));
  EXPECT_FALSE(XRReaderAds::prepareChapterChangeAd(0, screen));  // a TXT book
  JWNetworkStatusManagement::shareManager().setNetworkStatus(0);
  EXPECT_FALSE(XRReaderAds::prepareChapterChangeAd(1, screen));  // offline
  JWNetworkStatusManagement::shareManager().setNetworkStatus(2);
  // adRemoveType 10 stops ads for this user; it is set back to 0 before the positive case.
  base::UserDefaults::standard().setInteger("adRemoveType", 10);
  EXPECT_FALSE(XRReaderAds::prepareChapterChangeAd(1, screen));  // ads not shown to this user
  // None of the three refusals started a load.
  EXPECT_EQ(loadsOf("/adnet/a/interstitial"), 0);
  base::UserDefaults::standard().setInteger("adRemoveType", 0);

  // With a chapter book, the network online and ads allowed, preparation starts a load and reports
  // true.
  ASSERT_TRUE(XRReaderAds::prepareChapterChangeAd(1, screen));
  EXPECT_FALSE(XRReaderAds::showChapterChangeAd());  // not loaded yet
  ASSERT_TRUE(runUntil([] { return XRInterstitialManagement::shareManager().bReadyPresent(); }));
  EXPECT_TRUE(XRReaderAds::showChapterChangeAd());
  runFor(0.5);
  EXPECT_TRUE(ui().find<VQScreenAdView>());
  ui().screenshot("chapter-change-ad");
  XRReaderAds::unloadChapterChangeAd();
  // Unloading puts the switcher back to type 0.
  EXPECT_EQ(XRInterstitialManagement::shareManager().adType(), 0);
}

TEST_F(AdSwitchersTest, TheTailAdShowsNetworkBsAdOnPagesWithMoreThanAHundredPointsFree) {
  // The online parameters turn bTailAdView on; canShowTailAd reads it.
  server.setJson("/p/nokaru_rd1", R"([{"key": "bTailAdView", "value": "1"}])");
  XROnlineParmManager::shareManager().getOnlineParm();
  ASSERT_TRUE(runUntil([] { return XROnlineParmManager::shareManager().bTailAdView(); }));
  // The first argument says whether the page has room under its last line; the second is the page
  // mode, where 0 is vertical scroll.
  EXPECT_FALSE(XRReaderAds::canShowTailAd(false, 1));  // no room under the last line
  EXPECT_TRUE(XRReaderAds::canShowTailAd(true, 1));
  EXPECT_FALSE(XRReaderAds::canShowTailAd(true, 0));  // vertical scroll

  ads->setAds(R"({"b": {"appId": "9158304", "native": [{"id": "b-n1", "title": "Word Garden",
                 "desc": "Grow your vocabulary a word a day.", "icon": "/images/cover.png"}]}})");
  auto page = std::make_shared<ui::View>(gfx::Rect(0, 0, 375, 667));
  page->setBackgroundColor(gfx::Color::white());
  root->view()->addSubview(page);
  auto tail = XRReaderAds::makeTailAdView(375);
  page->addSubview(tail);
  EXPECT_FALSE(XRReaderAds::showTailAd(*tail, {375, 667}, true, 1));  // nothing loaded yet
  XRReaderAds::requestTailAds();
  // Waits until network B's type 5 adapter has its ad in.
  ASSERT_TRUE(runUntil([] { return XRNativeManagement::shareManager().adapterWithType(5)->isReady(); }));
  // With no room the tail view is hidden and nothing is handed out.
  EXPECT_FALSE(XRReaderAds::showTailAd(*tail, {375, 667}, false, 1));
  EXPECT_TRUE(tail->isHidden());
  const int loadsBefore = loadsOf("/adnet/b/native");
  ASSERT_TRUE(XRReaderAds::showTailAd(*tail, {375, 667}, true, 1));
  EXPECT_FALSE(tail->isHidden());
  // The strip spans 375 - 2 * 20 = 335 points and is 74 high; its top sits 98 points above the
  // page's bottom, so 24 points are left below it.
  EXPECT_EQ(tail->frame(), gfx::Rect(20, 667 - 98, 335, 74));
  EXPECT_EQ(tail->titleLabel()->text(), "Word Garden");
  runUntilIdle();
  EXPECT_EQ(svc::AdNetworks::impressions(), std::vector<std::string>{"B:b-n1"});
  ui().screenshot("tail-ad");
  // Handing the ad out started the next load.
  EXPECT_EQ(loadsOf("/adnet/b/native"), loadsBefore + 1);
}

}  // namespace
