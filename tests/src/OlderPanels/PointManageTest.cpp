// The points page: the balance, the daily check-in and the seven-day streak on an injected
// calendar, the rating reward once per version, the promoted apps that give points once, and the
// page in store-review mode.
#include <gtest/gtest.h>
#include <base/Clock.h>
#include <ui/Application.h>

#include "Ads/AdvertiseAppCell.h"
#include "Ads/XRPointsManager.h"
#include "OlderPanels/Rewards/PointManageViewController.h"
#include "src/OlderPanels/OlderPanelsTestSupport.h"

namespace {

constexpr double kDay = 86400;
constexpr double kMonday = 1772452800;  // 2026-03-02 12:00 UTC

class PointsPageTest : public olderpanels::PagesTest {
 protected:
  void SetUp() override {
    PagesTest::SetUp();
    base::Clock::setVirtualWallTime(kMonday);
    // The server's rules replace the built-in 10, 20 and 100.
    auto& points = XRPointsManager::shareManager();
    runUntil([&] { return points.arrivedPoint() == 12; });
  }
  std::shared_ptr<PointManageViewController> open() { return present(std::make_shared<PointManageViewController>()); }
  std::shared_ptr<PointManageCell> row(int type) {
    for (const auto& cell : ui().findAll<PointManageCell>())
      if (cell->tag() == type && cell->window()) return cell;
    return nullptr;
  }
  std::string balance() { return page->pointView()->pointLabel()->text(); }
  // The next calendar day: the page is shown again, as when it is opened anew.
  void nextDay(int days = 1) {
    base::Clock::setVirtualWallTime(base::Clock::wallNow() + days * kDay);
    page->reloadData();
    settle(0.1);
  }
  void claim(int type) {
    auto cell = row(type);
    ASSERT_TRUE(cell);
    ASSERT_TRUE(cell->pointGetBtn()->isEnabled());
    ui().tap(*cell->pointGetBtn());
    settle(0.1);
  }
  std::shared_ptr<PointManageViewController> page;
};

TEST_F(PointsPageTest, CheckInsCountAStreakThatAGapResetsAndTheSeventhDayPaysItsReward) {
  page = open();
  EXPECT_EQ(balance(), "我的积分： 20");
  ASSERT_TRUE(row(PointManageViewController::kArrive));
  EXPECT_EQ(row(PointManageViewController::kArrive)->pointNameLabel()->text(), "签到领12分");
  EXPECT_EQ(row(PointManageViewController::kArrive7)->pointNameLabel()->text(), "连续签到7天奖励30分 (已连签0天)");
  EXPECT_EQ(row(PointManageViewController::kFreePoints)->pointNameLabel()->text(), "免费获取积分");
  EXPECT_TRUE(row(PointManageViewController::kFreePoints)->pointGetBtn()->isHidden());
  ui().screenshot("points-page");

  claim(PointManageViewController::kArrive);
  EXPECT_EQ(balance(), "我的积分： 32");
  EXPECT_FALSE(row(PointManageViewController::kArrive)->pointGetBtn()->isEnabled());  // once a day
  EXPECT_FALSE(row(PointManageViewController::kArrive7)->pointGetBtn()->isEnabled());

  // Days 2 and 3 follow; a day is missed; the next check-in starts again at 1.
  const char* expected[] = {"(已连签2天)", "(已连签3天)"};
  for (const char* text : expected) {
    nextDay();
    EXPECT_TRUE(row(PointManageViewController::kArrive)->pointGetBtn()->isEnabled());
    claim(PointManageViewController::kArrive);
    EXPECT_NE(row(PointManageViewController::kArrive7)->pointNameLabel()->text().find(text), std::string::npos);
  }
  nextDay(2);
  EXPECT_NE(row(PointManageViewController::kArrive7)->pointNameLabel()->text().find("(已连签0天)"), std::string::npos);
  claim(PointManageViewController::kArrive);
  EXPECT_NE(row(PointManageViewController::kArrive7)->pointNameLabel()->text().find("(已连签1天)"), std::string::npos);

  // Six more days make seven in a row: the streak reward, then the count starts from 0.
  for (int day = 0; day < 6; ++day) {
    nextDay();
    claim(PointManageViewController::kArrive);
  }
  EXPECT_EQ(balance(), "我的积分： " + std::to_string(20 + 10 * 12));
  claim(PointManageViewController::kArrive7);
  EXPECT_EQ(balance(), "我的积分： " + std::to_string(20 + 10 * 12 + 30));
  EXPECT_NE(row(PointManageViewController::kArrive7)->pointNameLabel()->text().find("(已连签0天)"), std::string::npos);
  EXPECT_FALSE(row(PointManageViewController::kArrive7)->pointGetBtn()->isEnabled());
}

TEST_F(PointsPageTest, TheRatingRewardIsPaidOncePerVersion) {
  page = open();
  claim(PointManageViewController::kEvaluate);
  EXPECT_EQ(balance(), "我的积分： 120");
  EXPECT_TRUE(base::UserDefaults::standard().boolForKey("haveEvaluateChecked"));
  ASSERT_FALSE(ui::Application::shared().openedURLs().empty());
  EXPECT_NE(ui::Application::shared().openedURLs().back().find("apps.example.org"), std::string::npos);
  EXPECT_FALSE(row(PointManageViewController::kEvaluate)->pointGetBtn()->isEnabled());
  // The first launch of a new version clears the flag: the reward can be claimed again.
  base::UserDefaults::standard().setBool("haveEvaluateChecked", false);
  page->reloadData();
  settle(0.1);
  EXPECT_TRUE(row(PointManageViewController::kEvaluate)->pointGetBtn()->isEnabled());
}

TEST_F(PointsPageTest, APromotedAppPaysItsPointsOnceAndThisReaderIsNeverListed) {
  page = open();
  ASSERT_EQ(page->appsList().size(), 1u);  // "Pelmaro itself" (nokaru_rd1) is left out
  auto apps = ui().findAll<AdvertiseAppCell>();
  ASSERT_EQ(apps.size(), 1u);
  EXPECT_EQ(apps[0]->titleLabel()->text(), "Recommended reader");
  ui().tap(*apps[0]);
  settle(0.1);
  EXPECT_EQ(balance(), "我的积分： 40");
  EXPECT_EQ(ui::Application::shared().openedURLs().back(), "http://127.0.0.1/apps/101");
  apps = ui().findAll<AdvertiseAppCell>();
  ASSERT_EQ(apps.size(), 1u);
  EXPECT_FALSE(apps[0]->getEnable());
  ui().tap(*apps[0]);
  settle(0.1);
  EXPECT_EQ(balance(), "我的积分： 40");
}

TEST_F(PointsPageTest, UnderStoreReviewThePageShowsOnlyTheBalance) {
  base::UserDefaults::standard().setBool("vq_bOnAppStore", false);
  page = open();
  EXPECT_EQ(balance(), "我的积分： 20");
  EXPECT_TRUE(page->itemList().empty());
  EXPECT_TRUE(ui().findAll<PointManageCell>().empty());
  EXPECT_EQ(server.hits("/api/generalize"), 0);
}

TEST_F(PointsPageTest, AFailedAppListLeavesTheFixedRowsWithoutAMessage) {
  server.setKnobs("/api/generalize", olderpanels::statusKnob(500));
  page = open();
  EXPECT_EQ(page->itemList().size(), 2u);
  EXPECT_TRUE(ui().findAll<AdvertiseAppCell>().empty());
  EXPECT_FALSE(ui::AlertView::front());
  EXPECT_FALSE(JWAnimationView::current());
}

}  // namespace
