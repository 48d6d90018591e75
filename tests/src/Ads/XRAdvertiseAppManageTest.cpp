// The house ads kept for the screens (by slot, clicks that survive launches, ads handed out in
// turn, the house share) and the click on an ad that points to an app.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <standin/MakerRoutes.h>
#include <svc/Analytics.h>
#include <ui/Window.h>

#include "Ads/StoreProductViewController.h"
#include "Ads/XRAdvertiseAppManage.h"
#include "Ads/XRAdvertiseJumpManager.h"
#include "Utilites/JWBaseDataObject.h"
#include "Utilites/Widgets/MCNavigationController.h"
#include "src/Shell/ShellTestSupport.h"

namespace {

using nlohmann::json;

class HouseAdsTest : public shelltest::StandinTest {
 protected:
  void SetUp() override {
    StandinTest::SetUp();
    standin::installMakerRoutes(server);
  }
  static std::shared_ptr<VQAdvertiseApp> ad(int64_t id, int64_t type, const std::string& appId) {
    return JWBaseDataObject::withDictionary<VQAdvertiseApp>(
        json{{"id", id}, {"name", appId}, {"link", "http://127.0.0.1/a"}, {"app_id", appId}, {"gen_type", type}});
  }
};

// Two adds of the same ad and one with an empty app id leave a single native ad in slot 60, so
// repeats and unidentifiable ads are both dropped.
TEST_F(HouseAdsTest, AdsAreKeptBySlotWithoutRepeatsAndHandedOutInTurn) {
  auto& manager = XRAdvertiseAppManage::shareManager();
  manager.addAdvertiseApp(ad(1, 60, "n1"));
  manager.addAdvertiseApp(ad(1, 60, "n1"));
  manager.addAdvertiseApp(ad(2, 60, ""));  // no app id: cannot be told apart
  EXPECT_EQ(manager.getVQNativeAds().size(), 1u);
  manager.addAdvertiseApp(ad(3, 10, "b1"));
  manager.addAdvertiseApp(ad(4, 10, "b2"));
  std::vector<std::string> banners;
  // Four requests over the two banners come back b1, b2, b1, b2: each call hands out the next
  // banner and wraps around at the end.
  for (int i = 0; i < 4; ++i) banners.push_back(manager.getVQBannerAd()->appId());
  EXPECT_EQ(banners, (std::vector<std::string>{"b1", "b2", "b1", "b2"}));
  manager.addAdvertiseApp(ad(5, 80, "d1"));
  manager.addAdvertiseApp(ad(6, 80, "d2"));
  // Of the two dynamic ads in slot 80, the one added later is the one handed out.
  EXPECT_EQ(manager.getVQDynamicAd()->appId(), "d2");
  EXPECT_EQ(manager.unClickedNumWithType(60), 0);
}

// Clicks are looked up by the ad's contents rather than by the stored object, since each call here
// builds a fresh copy with the same id, slot and app id.
TEST_F(HouseAdsTest, ClicksSurviveARestartAndAreNeverResetByAHandOverAgain) {
  auto& manager = XRAdvertiseAppManage::shareManager();
  manager.addAdvertiseApp(ad(30, 30, "s1"));
  manager.addAdvertiseApp(ad(31, 30, "s2"));
  EXPECT_EQ(manager.unClickedNumWithType(30), 2);
  manager.setAppClicked(*ad(30, 30, "s1"));
  manager.addAdvertiseApp(ad(30, 30, "s1"));  // handed over again
  EXPECT_TRUE(manager.bClickedWithApp(*ad(30, 30, "s1")));
  // Two stored ads in slot 30, one of them clicked, leaves one unclicked.
  EXPECT_EQ(manager.unClickedNumWithType(30), 1);

  // Dropping the singleton and asking for it again rebuilds the manager, so the click seen next
  // must come back from storage.
  XRAdvertiseAppManage::destroy();
  auto& again = XRAdvertiseAppManage::shareManager();
  EXPECT_TRUE(again.bClickedWithApp(*ad(30, 30, "s1")));
  EXPECT_EQ(again.unClickedNumWithType(30), 0);  // nothing handed over yet this launch
  again.addAdvertiseApp(ad(30, 30, "s1"));
  again.addAdvertiseApp(ad(31, 30, "s2"));
  // s1 keeps its click from before the rebuild, so only s2 counts as unclicked.
  EXPECT_EQ(again.unClickedNumWithType(30), 1);
  // A fresh list keeps only its own ads of that slot.
  again.updateAdvertiseApps({ad(31, 30, "s2")}, 30);
  // Stored ads are looked up by slot and id joined with an underscore; "30_30" is slot 30, id 30,
  // which the fresh list for slot 30 no longer holds.
  EXPECT_FALSE(again.storedApp("30_30"));
  EXPECT_TRUE(again.storedApp("30_31"));
}

TEST_F(HouseAdsTest, TheAppListLeavesOutThisReaderAndTheHouseShareDefaultsToAll) {
  auto& manager = XRAdvertiseAppManage::shareManager();
  runFor(1.0);
  ASSERT_FALSE(manager.apps().empty());
  for (const auto& app : manager.apps()) EXPECT_NE(app->appId(), "nokaru_rd1");
  EXPECT_EQ(manager.vaquelPercent(), 100);

  // Only a nested JSON object with a vaquel entry changes the share (30 here); an empty string and
  // a JSON array both leave the default of 100.
  const std::vector<std::pair<std::string, int64_t>> rows = {
      {R"({"nativeBannerPercent": "{\"vaquel\": 30, \"baidu\": 70}"})", 30},
      {R"({"nativeBannerPercent": ""})", 100},
      {R"({"nativeBannerPercent": "[1]"})", 100},
  };
  for (const auto& [config, share] : rows) {
    SCOPED_TRACE(config);
    // The order matters: serve the config, ask for it again, run the loop so the reply arrives,
    // and only then recompute the share from it.
    server.setJson("/analytics/online_config", config);
    svc::Analytics::updateOnlineConfig();
    runFor(0.5);
    manager.setAdPercent();
    EXPECT_EQ(manager.vaquelPercent(), share);
  }
}

TEST_F(HouseAdsTest, AJumpOpensTheStoreSheetForLongIdsAndAlwaysPingsTheLink) {
  auto root = std::make_shared<shelltest::Root>();
  auto nav = MCNavigationController::create(root);
  ui::setRootViewController(*ui().window(), nav);
  auto& jump = XRAdvertiseJumpManager::shareManager();

  // A two-digit app id opens no store sheet, yet the link is still fetched once.
  jump.jumpWithURL(server.url("/echo?click=1"), "12", nav);
  runFor(1.0);
  EXPECT_FALSE(nav->presentedViewController());
  EXPECT_EQ(server.hits("/echo"), 1);

  // A nine-digit id presents the store sheet carrying that id, and the link is fetched a second
  // time.
  jump.jumpWithURL(server.url("/echo?click=2"), "987654321", nav);
  runFor(1.0);
  auto sheet = std::dynamic_pointer_cast<StoreProductViewController>(nav->presentedViewController());
  ASSERT_TRUE(sheet);
  EXPECT_EQ(sheet->storeId(), "987654321");
  EXPECT_EQ(server.hits("/echo"), 2);
  // Closing the sheet dismisses it and also clears the jump manager's record of the presenting
  // controller.
  sheet->doneAction();
  runFor(1.0);
  EXPECT_FALSE(nav->presentedViewController());
  EXPECT_FALSE(jump.presentingController());

  // The id is the run of digits after "id" in a path segment that follows "app"; a path with no id
  // segment, or an id segment not under "app", yields nothing.
  EXPECT_EQ(XRAdvertiseJumpManager::getAppIDFromURL("https://apps.example.org/app/id987?mt=8"),
            std::optional<std::string>("987"));
  EXPECT_FALSE(XRAdvertiseJumpManager::getAppIDFromURL("https://example.org/app/x"));
  EXPECT_FALSE(XRAdvertiseJumpManager::getAppIDFromURL("https://example.org/id1"));
}

}  // namespace
