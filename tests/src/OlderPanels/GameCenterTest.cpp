// The app wall: the slot-30 house ads in a grid by weight, their red dots, a store link that
// leaves for the store with a click statistic and any other link in the in-app web page, a list
// that empties, and a failed load with its retry.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <ui/Application.h>
#include <ui/Label.h>

#include "Ads/Records/VQAdvertiseApp.h"
#include "Ads/XRAdvertiseAppManage.h"
#include "OlderPanels/AppWall/GameCenterViewController.h"
#include "Shell/OLWebViewController.h"
#include "Utilites/Widgets/XRNewView.h"
#include "src/OlderPanels/OlderPanelsTestSupport.h"

namespace {

using nlohmann::json;

class AppWallTest : public olderpanels::PagesTest {
 protected:
  json app(int64_t id, const std::string& name, int weight, const std::string& link) {
    return {{"id", id},
            {"name", name},
            {"cover", server.url("/images/cover.png")},
            {"link", link},
            {"app_id", "g" + std::to_string(id)},
            {"gen_type", 30},
            {"weight", weight}};
  }
  void serve(const json& results) { server.setJson("/api/generalize", json{{"results", results}}.dump()); }
  std::shared_ptr<GameCenterViewController> open() { return present(std::make_shared<GameCenterViewController>()); }
  std::vector<std::string> titles() {
    std::vector<std::string> out;
    auto grid = wall->gameView()->gridView();
    for (int64_t i = 0; i < grid->itemCount(); ++i)
      out.push_back(std::static_pointer_cast<GameItem>(grid->itemAtIndex(i))->titleLabel()->text());
    return out;
  }
  std::shared_ptr<GameItem> tile(int64_t i) {
    return std::static_pointer_cast<GameItem>(wall->gameView()->gridView()->itemAtIndex(i));
  }
  std::shared_ptr<GameCenterViewController> wall;
};

TEST_F(AppWallTest, TilesGoByWeightAndATapOpensTheStoreOrTheWebPage) {
  const std::string storeLink = "https://apps.example.org/app/id7001";
  // Weights 3, 5, 5 in the order A, B, C show as C, B, A.
  serve(json::array(
      {app(1, "A", 3, server.url("/web/a")), app(2, "B", 5, storeLink), app(3, "C", 5, server.url("/web/c"))}));
  XRAdvertiseAppManage::shareManager().setAppClicked(
      *JWBaseDataObject::withDictionary<VQAdvertiseApp>(app(1, "A", 3, "")));
  wall = open();
  int wallLoads = 0;
  for (const auto& hit : server.journalFor("/api/generalize")) wallLoads += hit.param("type") == "30";
  EXPECT_EQ(wallLoads, 1);
  EXPECT_EQ(titles(), (std::vector<std::string>{"C", "B", "A"}));
  EXPECT_FALSE(tile(0)->newView()->isHidden());
  EXPECT_TRUE(tile(2)->newView()->isHidden());  // A was opened before
  EXPECT_FALSE(tile(0)->imgView()->image().isEmpty());
  ui().screenshot("app-wall");

  // B's link is on the store's host: it leaves the application and is counted.
  ui().tap(*tile(1));
  settle(0.1);
  EXPECT_EQ(ui::Application::shared().openedURLs().back(), storeLink);
  auto clicks = server.journalFor("/api/advertise_statistics");
  ASSERT_EQ(clicks.size(), 1u);
  EXPECT_EQ(clicks[0].param("gid"), std::optional<std::string>("g2"));

  // C's link opens inside, with the app's name and a share button; no statistic.
  ui().tap(*tile(0));
  settle(1.0);
  auto web = std::dynamic_pointer_cast<OLWebViewController>(wall->navigationController()->topViewController());
  ASSERT_TRUE(web);
  EXPECT_EQ(web->requestURL(), server.url("/web/c"));
  EXPECT_EQ(web->navTitle(), "C");
  EXPECT_TRUE(web->bShare());
  EXPECT_TRUE(web->bPush());
  EXPECT_EQ(server.journalFor("/api/advertise_statistics").size(), 1u);

  // Back on the wall every opened app has lost its dot.
  web->doBack();
  settle(1.0);
  for (int64_t i = 0; i < 3; ++i) EXPECT_TRUE(tile(i)->newView()->isHidden()) << i;
}

TEST_F(AppWallTest, AnEmptyListDropsTheStoredWallAdsAndAnAnswerWithoutResultsChangesNothing) {
  auto& manage = XRAdvertiseAppManage::shareManager();
  manage.addAdvertiseApp(JWBaseDataObject::withDictionary<VQAdvertiseApp>(app(9, "Old", 1, "")));
  ASSERT_EQ(manage.unClickedNumWithType(30), 1);
  server.setJson("/api/generalize", R"({"detail": "none"})");
  wall = open();
  EXPECT_EQ(manage.unClickedNumWithType(30), 1);
  EXPECT_TRUE(titles().empty());
  EXPECT_FALSE(ui::AlertView::front());
  serve(json::array());
  wall->getGameApp();
  settle();
  EXPECT_EQ(manage.unClickedNumWithType(30), 0);
}

TEST_F(AppWallTest, AFailedLoadOffersARetry) {
  server.setKnobs("/api/generalize", olderpanels::statusKnob(500));
  wall = open();
  auto alert = ui::AlertView::front();
  ASSERT_TRUE(alert);
  EXPECT_EQ(alert->title(), "连接失败");
  EXPECT_EQ(alert->message(), "加载数据失败。");
  EXPECT_EQ(alert->buttonTitleAtIndex(0), "取消");
  EXPECT_EQ(alert->buttonTitleAtIndex(1), "重试");
  server.clearKnobs();
  serve(json::array({app(1, "A", 3, server.url("/web/a"))}));
  alert->dismissWithClickedButtonIndex(1, false);
  settle();
  EXPECT_EQ(titles(), std::vector<std::string>{"A"});
}

}  // namespace
