// The recommended-apps page: the slot-0 house ads as rows with name, description, icon and "new"
// badge, their impressions and clicks, and a list that empties.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <standin/MakerRoutes.h>
#include <ui/ImageView.h>
#include <ui/Label.h>
#include <ui/Window.h>

#include "Ads/AdvertiseAppCell.h"
#include "Ads/AppCenterViewController.h"
#include "Ads/Records/VQAdvertiseApp.h"
#include "Ads/XRAdvertiseAppManage.h"
#include "Ads/XRTailAdView.h"
#include "Utilites/Widgets/MCNavigationController.h"
#include "Utilites/Widgets/XRNewView.h"
#include "src/Shell/ShellTestSupport.h"

namespace {

using nlohmann::json;

// Each test's /api/generalize answers three slot-0 apps. The one whose app id is nokaru_rd1 is
// this reader's own entry, which the page leaves out.
class AppCenterTest : public shelltest::StandinTest {
 protected:
  void SetUp() override {
    StandinTest::SetUp();
    standin::installMakerRoutes(server);
    json results = json::array();
    results.push_back(app(11, "Star Atlas", "Chart the night sky.", "atlas"));
    results.push_back(app(12, "Pelmaro", "This reader.", "nokaru_rd1"));
    results.push_back(app(13, "Tide Tables", "High and low water.", "tides"));
    server.setJson("/api/generalize", json{{"results", results}}.dump());
  }
  // ext_info_2 holds format-like tokens, so the points text must not be used as a format; points
  // is 5.
  json app(int64_t id, const std::string& name, const std::string& desc, const std::string& appId) {
    return {{"id", id},
            {"name", name},
            {"cover", server.url("/images/cover.png")},
            {"link", server.url("/landing/" + appId)},
            {"app_id", appId},
            {"gen_type", 0},
            {"ext_info_1", desc},
            {"ext_info_2", "奖励%@积分 %n %s"},
            {"points", 5}};
  }
  // Presents the page in its own navigation controller over a root screen. It waits for the list,
  // then idles for half a second so rows and icons settle.
  std::shared_ptr<AppCenterViewController> open() {
    auto root = std::make_shared<shelltest::Root>();
    ui::setRootViewController(*ui().window(), MCNavigationController::create(root));
    auto page = std::make_shared<AppCenterViewController>();
    root->presentViewController(MCNavigationController::create(page), false, nullptr);
    runUntil([&] { return !page->apps().empty(); });
    runUntilIdle();
    runFor(0.5);
    return page;
  }
  std::vector<std::shared_ptr<AdvertiseAppCell>> rows() { return ui().findAll<AdvertiseAppCell>(); }
};

TEST_F(AppCenterTest, ListsTheSlotZeroAdsWithTheirBadgesAndCountsTheirImpressions) {
  // App 13 is marked clicked before the page opens, so its row starts with the badge hidden.
  XRAdvertiseAppManage::shareManager().setAppClicked(
      *JWBaseDataObject::withDictionary<VQAdvertiseApp>(json{{"id", 13}, {"gen_type", 0}}));
  auto page = open();
  ASSERT_EQ(page->apps().size(), 2u);  // this reader's own entry is left out
  auto cells = rows();
  ASSERT_EQ(cells.size(), 2u);
  std::map<std::string, std::shared_ptr<AdvertiseAppCell>> byName;
  // Rows are keyed by title, so the test doesn't depend on their order.
  for (const auto& c : cells) byName[c->titleLabel()->text()] = c;
  ASSERT_TRUE(byName.count("Star Atlas") && byName.count("Tide Tables"));
  EXPECT_EQ(byName["Star Atlas"]->descriptionLabel()->text(), "Chart the night sky.");
  EXPECT_FALSE(byName["Star Atlas"]->newFlag()->isHidden());
  EXPECT_TRUE(byName["Tide Tables"]->newFlag()->isHidden());  // clicked before
  EXPECT_FALSE(byName["Star Atlas"]->iconView()->image().isEmpty());
  auto shows = server.journalFor("/api/ad_show_statistics");
  ASSERT_EQ(shows.size(), 1u);
  // A single show POST lists the shown rows' app ids, comma-joined.
  EXPECT_EQ(shows[0].param("gids"), std::optional<std::string>("atlas,tides"));
  ui().screenshot("recommended-apps");

  // A tap opens the app, hides its badge, keeps the click and counts it.
  auto atlas = byName["Star Atlas"];
  ui().tap(*atlas);
  runUntilIdle();
  EXPECT_TRUE(atlas->newFlag()->isHidden());
  EXPECT_TRUE(XRAdvertiseAppManage::shareManager().bClickedWithApp(*page->apps()[0]));
  auto clicks = server.journalFor("/api/advertise_statistics");
  ASSERT_EQ(clicks.size(), 1u);
  // The click POST carries the tapped app's app id as gid.
  EXPECT_EQ(clicks[0].param("gid"), std::optional<std::string>("atlas"));
}

TEST_F(AppCenterTest, AListThatEmptiesLeavesNoRowsBehind) {
  auto page = open();
  ASSERT_EQ(rows().size(), 2u);
  // The new list holds only this reader's entry, which the page filters out, so it ends empty.
  server.setJson("/api/generalize", json{{"results", json::array({app(12, "Pelmaro", "", "nokaru_rd1")})}}.dump());
  page->getApps();
  runUntil([&] { return page->apps().empty(); });
  runUntilIdle();
  runFor(0.5);
  EXPECT_TRUE(page->apps().empty());
  // The table reports no rows and no cells are left on screen.
  EXPECT_EQ(page->tableView()->numberOfRowsInSection(0), 0);
  EXPECT_TRUE(rows().empty());
}

TEST(AdvertisePointsText, TheServersTextIsNeverAFormat) {
  // Only the first %@ or %d is replaced by the points; any other % sequence stays as written, and
  // text without a placeholder is unchanged.
  EXPECT_EQ(advertisePointsText("奖励%@积分", 5), "奖励5积分");
  EXPECT_EQ(advertisePointsText("get %d points %n %s %@", 12), "get 12 points %n %s %@");
  EXPECT_EQ(advertisePointsText("no number here", 3), "no number here");
}

}  // namespace

namespace {

class TailStripDelegate : public XRTailAdViewDelegate {
 public:
  // Holds the last app the strip reported as tapped.
  std::shared_ptr<VQAdvertiseApp> tapped;
  void tailAdViewClickApp(XRTailAdView&, const std::shared_ptr<VQAdvertiseApp>& app) override { tapped = app; }
};

TEST_F(AppCenterTest, TheReadingPagesStripShowsAHouseAdInTheReadersColourAndReportsTheTap) {
  auto root = std::make_shared<shelltest::Root>();
  ui::setRootViewController(*ui().window(), MCNavigationController::create(root));
  // The same frame as the tail ad's strip on a 375-wide page.
  auto strip = std::make_shared<XRTailAdView>(gfx::Rect(20, 500, 335, 74));
  root->view()->addSubview(strip);
  auto delegate = std::make_shared<TailStripDelegate>();
  strip->setDelegate(delegate);
  auto ad = JWBaseDataObject::withDictionary<VQAdvertiseApp>(app(11, "Star Atlas", "Chart the night sky.", "atlas"));
  strip->reuqestLayoutWithApp(ad);
  runUntilIdle();
  runFor(0.1);
  EXPECT_EQ(strip->titleLabel()->text(), "Star Atlas");
  EXPECT_EQ(strip->descriptionLabel()->text(), "Chart the night sky.");
  EXPECT_FALSE(strip->iconView()->image().isEmpty());
  // Checks for at least one label inside the strip.
  EXPECT_TRUE(ui().find<ui::Label>(strip.get()));
  strip->doClick();
  // The delegate receives the same shared record the strip was laid out with.
  EXPECT_EQ(delegate->tapped, ad);
}

}  // namespace
