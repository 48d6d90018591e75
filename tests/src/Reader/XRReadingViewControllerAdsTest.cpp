// The reading screen's ads against the ad networks' stand-in: the chapter-change interstitial
// for an online book of a user with ads, and network B's ad at the foot of a page with room
// under its last line; neither for a TXT book, without network or for an ad-free user.
#include <base/Settings.h>
#include <base/UserDefaults.h>
#include <gtest/gtest.h>
#include <standin/AdNetworkRoutes.h>
#include <ui/AlertView.h>
#include <svc/AdNetworks.h>
#include <svc/Analytics.h>

#include "Ads/VQScreenAdView.h"
#include "Ads/XRAdShowManage.h"
#include "Ads/XRInterstitialManagement.h"
#include "Ads/XRNativeManagement.h"
#include "OnlineSources/Records/VQOLBookText.h"
#include "Reader/XRReaderAdSlot.h"
#include "Utilites/Network/XROnlineParmManager.h"
#include "src/Reader/ReaderTestSupport.h"
#include "Utilites/NotificationNames.h"

namespace {

using namespace readertest;

// Fixture for the reading screen's ad tests. It points both ad networks and both online switches
// at the test server, and each test starts only after the tail-ad switch and the native screen-ad
// switch both read on.
class ReaderAds : public ReaderTest {
 protected:
  void SetUp() override {
    ReaderTest::SetUp();
    // Drops the switcher singletons left over from an earlier test before they are configured
    // again below.
    resetSwitchers();
    // The returned catalogue is kept in `ads` for the whole test. Network A gets one interstitial,
    // and network B gets one native ad whose title "Word Garden" readIntoChapterOne later looks
    // for.
    ads = standin::installAdNetworkRoutes(*server);
    ads->setAds(R"({"a": {"appId": "2097648253", "interstitial": [{"id": "a-i1", "title": "Harbour Lights",
                      "img": "/images/cover.png"}]},
                    "b": {"appId": "9158304", "native": [{"id": "b-n1", "title": "Word Garden",
                      "desc": "Grow your vocabulary a word a day.", "icon": "/images/cover.png"}]}})");
    // Ad requests go under /adnet, so loadsOf can count them per network and kind, for example
    // /adnet/a/interstitial.
    base::Settings::set("ad_network_base", server->url("/adnet"));
    XRInterstitialManagement::initAdConfigWithValue("2097648253", "gdt_appId");
    XRInterstitialManagement::initAdConfigWithValue("4917352806183647", "gdt_interstitialId");
    XRNativeManagement::initAdConfigWithValue("9158304", "bd_appId");
    XRNativeManagement::initAdConfigWithValue("9d4a2c61", "bd_nativeId");
    // The online switches of both slots.
    base::Settings::set("analytics_config_url", server->url("/analytics/online_config"));
    // The analytics config turns "bUseNativeScreenAd" on. The test needs it because
    // NetworkChangesAndLeavingDriveTheNativeSwitcher later turns it off and expects tail-ad
    // requests to stop.
    server->setJson("/analytics/online_config", R"({"bUseNativeScreenAd": "1"})");
    svc::Analytics::startWithAppkey("k", 1, "");
    svc::Analytics::updateOnlineConfig();
    base::Settings::set("online_param_base", server->url("/p"));
    // The online parameters carry "bTailAdView" on; getOnlineParm fetches them, and the wait below
    // covers the fetch.
    server->setJson("/p/nokaru_rd1", R"([{"key": "bTailAdView", "value": "1"}])");
    XROnlineParmManager::shareManager().getOnlineParm();
    // SetUp fails unless both switches read on. Without this wait, the tail-ad and screen-ad
    // expectations would depend on when the fetches finish.
    ASSERT_TRUE(runUntil(
        [] { return XROnlineParmManager::shareManager().bTailAdView() && ToolUtility::bReadingNativeScreenAd(); }));
  }
  // The base teardown runs first, then the switchers are destroyed so none of them carries ads or
  // state into the next test.
  void TearDown() override {
    ReaderTest::TearDown();
    resetSwitchers();
  }
  static void resetSwitchers() {
    XRInterstitialManagement::destroy();
    XRNativeManagement::destroy();
    XRAdShowManage::destroy();
  }
  // Ad-free is two user defaults: the store flag, always true, and the key "adRemvoeKey" as it
  // stands, which carries `on`.
  static void setAdFree(bool on) {
    base::UserDefaults::standard().setBool("vq_bOnAppStore", true);
    base::UserDefaults::standard().setBool("adRemvoeKey", on);
  }
  // Saves the text of every chapter of the maker book into the library, so the opened reader can
  // turn through all chapters from saved text.
  static void cacheAll() {
    for (int i = 0; i < kChapters; ++i) {
      auto text = std::make_shared<VQOLBookText>();
      text->setTitle(chapterTitle(i));
      text->setBody(chapterBody(i));
      text->setSourceURL(chapterLink(kMakerBook, i));
      JWBookManager::manager().saveVQOnlineBookText(text, kMakerBook.bookId);
    }
  }
  // Tests compare this count before and after an action, because SetUp and earlier cases may
  // already have journaled requests on the same path.
  int loadsOf(const std::string& path) const { return static_cast<int>(server->journalFor(path).size()); }
  int64_t section() const { return reader->textReader()->getVisiableSection(); }
  bool tailAdReady() const {
    // The tail ad counts as ready once the native switcher has an adapter of type 5 with an ad
    // loaded. The result is false while no such adapter exists.
    auto adapter = XRNativeManagement::shareManager().adapterWithType(5);
    return adapter && adapter->isReady();
  }
  // Turns page by page into chapter 1; returns whether a page of chapter 0 with room under its
  // last line showed network B's ad (title and all).
  bool readIntoChapterOne(bool waitForTailAds) {
    bool tailShown = false;
    // Makes at most 100 taps and stops as soon as the visible section reaches 1. Callers assert
    // section 1 afterwards, so running out of taps fails there.
    for (int i = 0; i < 100 && section() < 1; ++i) {
      // When ads are expected, waits up to 30 s per page for a tail ad. The result is ignored, so
      // a page without one is simply turned.
      if (waitForTailAds) runUntil([&] { return tailAdReady(); }, 30);
      // The next-page zone above the tail ad: a tap on the ad itself does not turn.
      ui().tap({340, 300});
      settle();
      // Lays the window out so the page's ad view and its label are current before they are
      // checked.
      ui().window()->layoutIfNeeded();
      auto page = reader->ring().current();
      // A page counts only if it can hold a tail ad, its ad view is visible and the view carries
      // network B's title from the catalogue.
      if (page && page->customTextView()->bCanShowTailAd() && !page->nativeAdView()->isHidden() &&
          page->nativeAdView()->titleLabel()->text() == "Word Garden") {
        tailShown = true;
        ui().screenshot("reader-tail-ad");
      }
    }
    return tailShown;
  }

  std::shared_ptr<standin::AdNetworkCatalogue> ads;
};

TEST_F(ReaderAds, AnOnlineBookShowsBothAdsOnlyForAUserWithAdsAndANetwork) {
  struct Case {
    const char* what;
    bool adFree;
    bool offline;
    bool ads;
  };
  const Case cases[] = {
      {"ads, network", false, false, true},
      {"ad-free user", true, false, false},
      {"no network", false, true, false},
  };
  // All cases share one fixture, so each pass resets the switchers and adds the book anew, and at
  // its end deletes the book and puts the network back to status 2.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    resetSwitchers();
    setAdFree(c.adFree);
    auto book = addOnlineBook(kMakerBook);
    cacheAll();
    if (c.offline) {
      // Offline is simulated both through the status reader and through the current status. Both
      // are restored at the end of the pass.
      JWNetworkStatusManagement::setStatusReader([] { return 0u; });
      JWNetworkStatusManagement::shareManager().setNetworkStatus(0);
    }
    // Taken before opening, so only this case's interstitial requests are compared.
    const int interstitialLoads = loadsOf("/adnet/a/interstitial");
    ASSERT_TRUE(open(*book));
    ASSERT_TRUE(reader->adSlot());
    EXPECT_EQ(reader->adSlot()->isPrepared(), c.ads);
    if (c.ads) {
      // With ads, waits until the interstitial can be presented, so the chapter change later has
      // an ad to show.
      ASSERT_TRUE(runUntil([] { return XRInterstitialManagement::shareManager().bReadyPresent(); }));
    } else {
      // Without ads, allows 0.3 s for any stray interstitial request to reach the journal before
      // the count is compared.
      runFor(0.3);
      EXPECT_EQ(loadsOf("/adnet/a/interstitial"), interstitialLoads) << "no chapter-change ad is loaded";
    }
    EXPECT_FALSE(ui().find<VQScreenAdView>());
    // The no-network alert of an offline opening is answered first.
    for (auto& a : ui::AlertView::visibleAlerts()) a->dismissWithClickedButtonIndex(0, false);
    // Baseline for the impressions counted after reading into chapter 1.
    const size_t impressions = svc::AdNetworks::impressions().size();
    const bool tailShown = readIntoChapterOne(c.ads);
    ASSERT_EQ(section(), 1);
    EXPECT_EQ(tailShown, c.ads);
    runFor(0.5);
    EXPECT_EQ(static_cast<bool>(ui().find<VQScreenAdView>()), c.ads) << "the ad at the change into chapter 1";
    if (c.ads) ui().screenshot("reader-chapter-change-ad");
    EXPECT_EQ(svc::AdNetworks::impressions().size() > impressions, c.ads);

    reader->doBack();
    // Leaving lets the switcher go: no screen, nothing under way.
    EXPECT_EQ(XRInterstitialManagement::shareManager().adType(), 0);
    EXPECT_FALSE(XRInterstitialManagement::shareManager().vqAdsDelegate());
    runFor(0.2);
    // Waits up to 20 s for the reader's work to end before it and its navigation are released; a
    // timeout is not asserted.
    runUntil([&] { return !reader->isWorking(); }, 20);
    reader.reset();
    nav.reset();
    runFor(0.2);
    JWBookManager::manager().deleteBookByBook(*book);
    JWNetworkStatusManagement::setStatusReader([] { return 2u; });
    JWNetworkStatusManagement::shareManager().setNetworkStatus(2);
  }
}

// The native switcher follows the reader's life: a lost network resets it, a returning one
// asks network B for tail ads again only while "bUseNativeScreenAd" is on, and leaving asks
// network A for the natives of the screens outside the reader.
TEST_F(ReaderAds, NetworkChangesAndLeavingDriveTheNativeSwitcher) {
  // Gives network A a native id, which the end of this test needs: leaving the reader should set
  // type 3 and request network A's natives.
  XRInterstitialManagement::initAdConfigWithValue("7261840956372815", "gdt_ntiveId");
  setAdFree(false);
  auto book = addOnlineBook(kMakerBook);
  cacheAll();
  ASSERT_TRUE(open(*book));
  auto& natives = XRNativeManagement::shareManager();
  ASSERT_TRUE(runUntil([&] { return tailAdReady(); }));
  EXPECT_EQ(natives.adType(), 5);
  auto& center = base::NotificationCenter::defaultCenter();
  auto answerAlerts = [] {
    for (auto& a : ui::AlertView::visibleAlerts()) a->dismissWithClickedButtonIndex(0, false);
  };
  center.post("networkDisconnectNoti");
  answerAlerts();
  EXPECT_EQ(natives.adType(), 0) << "reset when the network goes";
  int tailLoads = loadsOf("/adnet/b/native");
  center.post("networkConnectNoti");
  EXPECT_EQ(natives.adType(), 5);
  ASSERT_TRUE(runUntil([&] { return loadsOf("/adnet/b/native") > tailLoads; }));

  // Turns the native screen-ad switch off and waits until it reads off, before the second
  // disconnect and reconnect.
  server->setJson("/analytics/online_config", R"({"bUseNativeScreenAd": "0"})");
  svc::Analytics::updateOnlineConfig();
  ASSERT_TRUE(runUntil([] { return !ToolUtility::bReadingNativeScreenAd(); }));
  center.post("networkDisconnectNoti");
  answerAlerts();
  // Resetting here means an adType of 0 after the reconnect shows that no tail ads were set up
  // again.
  natives.resetAds();
  tailLoads = loadsOf("/adnet/b/native");
  center.post("networkConnectNoti");
  runFor(0.5);
  EXPECT_EQ(loadsOf("/adnet/b/native"), tailLoads) << "no tail ads without the online switch";
  EXPECT_EQ(natives.adType(), 0);

  // Counted before leaving, so the wait below sees only the requests caused by leaving.
  const int outsideLoads = loadsOf("/adnet/a/native");
  reader->doBack();
  runFor(0.2);
  runUntil([&] { return !reader->isWorking(); }, 20);
  reader.reset();
  nav.reset();
  EXPECT_EQ(natives.adType(), 3) << "network A's natives asked for on leaving";
  ASSERT_TRUE(runUntil([&] { return loadsOf("/adnet/a/native") > outsideLoads; }));
}

TEST_F(ReaderAds, ATxtBookPreparesNoChapterChangeAd) {
  setAdFree(false);
  auto book = addLocal("text/sunzi-bingfa-simplified-utf-8.txt", "sunzi.txt");
  ASSERT_TRUE(open(*book));
  ASSERT_TRUE(reader->adSlot());
  EXPECT_FALSE(reader->adSlot()->isPrepared());
  // Called directly on the unprepared slot of a TXT book; nothing should be requested or shown.
  reader->adSlot()->chapterEntered();
  runFor(0.5);
  EXPECT_EQ(loadsOf("/adnet/a/interstitial"), 0);
  EXPECT_FALSE(ui().find<VQScreenAdView>());
}

TEST_F(ReaderAds, BecomingAdFreeWhileReadingStopsTheChapterChangeAd) {
  setAdFree(false);
  auto book = addOnlineBook(kMakerBook);
  cacheAll();
  ASSERT_TRUE(open(*book));
  ASSERT_TRUE(reader->adSlot()->isPrepared());
  setAdFree(true);
  // Destroys the ad-show manager before posting the notice, as the other tests do whenever the
  // ad-free state changes.
  XRAdShowManage::destroy();
  base::NotificationCenter::defaultCenter().post("adRemoveUpdateFinished");
  EXPECT_FALSE(reader->adSlot()->isPrepared());
  // The interstitial is still loaded and ready, so only the released slot keeps the chapter-change
  // ad off the screen.
  ASSERT_TRUE(runUntil([] { return XRInterstitialManagement::shareManager().bReadyPresent(); }));
  // Does not wait for tail ads and ignores the return value; only reaching chapter 1 matters here.
  readIntoChapterOne(false);
  ASSERT_EQ(section(), 1);
  runFor(0.5);
  EXPECT_FALSE(ui().find<VQScreenAdView>());
}

}  // namespace
