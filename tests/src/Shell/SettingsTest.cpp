// The settings tab: its rows with and without the store-review switch, the screen-awake
// switch, the help link from the maker's house-ad list, and the pages the rows open.
#include <base/Settings.h>
#include <base/UserDefaults.h>
#include <gtest/gtest.h>
#include <standin/StandinServer.h>
#include <ui/AlertView.h>
#include <ui/Application.h>
#include <ui/NavigationController.h>
#include <ui/Switch.h>
#include <ui/TabBar.h>
#include <ui/TabBarController.h>
#include <ui/WebView.h>
#include <ui/Window.h>
#include <ui/testing/Harness.h>

#include "OnlineSources/OLSwapManageViewController.h"
#include "ReadCore/Config/ReadConfigManager.h"
#include "Shell/AppDelegate.h"
#include "Shell/HVZRootVC.h"
#include "Shell/HVZSettingVC.h"
#include "Shell/HVZSettingView.h"
#include "Shell/HZVSettingDisclaimerVC.h"
#include "Shell/OLWebViewController.h"
#include "Shell/TutoriaViewController.h"
#include "Shell/XRAboutViewController.h"
#include "Utilites/Network/WebPageFetcher.h"
#include "Utilites/ToolUtility.h"
#include "Utilites/Network/XROnlineParmManager.h"
#include "Utilites/Widgets/JWAnimationView.h"
#include "Utilites/Widgets/MCNavigationController.h"
#include "base/Bundle.h"
#include "src/Shell/ShellTestSupport.h"

namespace {

// Opens HVZSettingVC as the only page in an MCNavigationController inside the harness window. Its
// helpers read the row titles, tap rows by their title and return the page now on top.
class SettingsTest : public shelltest::StandinTest {
 protected:
  // The tab on the root of a navigation stack in the harness window.
  std::shared_ptr<HVZSettingVC> open(bool storeReviewOn) {
    // The review flag is written, and the shared parameter manager is destroyed, before the
    // controller is built. The row list follows the flag at the time the list is built. Each call
    // to open makes a fresh controller and navigation stack.
    base::UserDefaults::standard().setBool("vq_bOnAppStore", storeReviewOn);
    XROnlineParmManager::destroy();
    settings = std::make_shared<HVZSettingVC>();
    nav = MCNavigationController::create(settings);
    // Rows push their pages through this navigation controller, which is also the one that
    // top<T>() reads.
    settings->setNavController(nav);
    ui::setRootViewController(*ui().window(), nav);
    ui().window()->layoutIfNeeded();
    // The short run lets layout and the table's first load finish before a test reads the rows.
    runFor(0.1);
    return settings;
  }
  // Walks every section and every row in order into one flat list. A cell that is not an
  // HZVSettingCell records "?", so a mismatch shows up in the list comparison instead of a null
  // dereference.
  std::vector<std::string> rowTitles() {
    std::vector<std::string> titles;
    auto table = settings->tableView();
    for (int s = 0; s < table->numberOfSections(); ++s)
      for (int r = 0; r < table->numberOfRowsInSection(s); ++r) {
        auto cell = std::dynamic_pointer_cast<HZVSettingCell>(table->cellForRowAtIndexPath({s, r}));
        titles.push_back(cell ? cell->titleLabel()->text() : "?");
      }
    return titles;
  }
  // Looks for the label only inside the settings view and fails with the title if it is missing.
  // The 0.6 s run lets a push finish before top<T>() is read.
  void tapRow(const std::string& title) {
    auto label = ui().findByText(title, settings->view().get());
    ASSERT_TRUE(label) << title;
    ui().tap(*label);
    runFor(0.6);
  }
  template <class T>
  std::shared_ptr<T> top() {
    // Returns null when the top controller is not a T.
    return std::dynamic_pointer_cast<T>(nav->topViewController());
  }

  std::shared_ptr<HVZSettingVC> settings;
  std::shared_ptr<ui::NavigationController> nav;
};

TEST_F(SettingsTest, RowsFollowTheStoreReviewSwitchWhenTheListIsBuilt) {
  open(false);
  // Without the review flag there are six rows. With it there are seven, because the help row is
  // inserted second.
  EXPECT_EQ(rowTitles(), (std::vector<std::string>{"屏幕常亮", "缓存管理", "给软件评分", "欢迎", "免责声明", "关于"}));
  auto table = settings->tableView();
  // The table starts at y 64, below the navigation bar. Its height is 667 - 49 - 64 = 554, the
  // space above the 49-point tab bar.
  EXPECT_EQ(table->frame(), gfx::Rect(0, 64, 375, 667 - 49 - 64));
  EXPECT_EQ(table->rectForRowAtIndexPath({0, 0}).height(), 49);
  ui().screenshot("settings-tab");

  open(true);
  EXPECT_EQ(rowTitles(),
            (std::vector<std::string>{"屏幕常亮", "使用帮助", "缓存管理", "给软件评分", "欢迎", "免责声明", "关于"}));
  // Only the first row has the switch; the arrow picture stays hidden everywhere.
  auto first = std::dynamic_pointer_cast<HZVSettingCell>(settings->tableView()->cellForRowAtIndexPath({0, 0}));
  // Index path {1, 0} is the first row of the second section. It must show the disclosure arrow
  // and no switch.
  auto second = std::dynamic_pointer_cast<HZVSettingCell>(settings->tableView()->cellForRowAtIndexPath({1, 0}));
  EXPECT_FALSE(first->openSwitch()->isHidden());
  EXPECT_TRUE(second->openSwitch()->isHidden());
  EXPECT_TRUE(first->arrowImgView()->isHidden());
  EXPECT_EQ(second->accessoryType(), ui::TableViewCellAccessoryType::DisclosureIndicator);
}

TEST_F(SettingsTest, OnlyTheSwitchChangesTheScreenAwakeSettingAndItIsSavedAtOnce) {
  open(false);
  // Tapping the title of the screen-awake row pushes nothing. Only the switch tapped below changes
  // the setting.
  tapRow("屏幕常亮");
  EXPECT_EQ(nav->viewControllers().size(), 1u);
  const bool before = ReadConfigManager::sharManager().getScreenNoFade();
  auto cell = std::dynamic_pointer_cast<HZVSettingCell>(settings->tableView()->cellForRowAtIndexPath({0, 0}));
  EXPECT_EQ(cell->openSwitch()->isOn(), before);
  ui().tap(*cell->openSwitch());
  runFor(0.3);
  EXPECT_EQ(cell->openSwitch()->isOn(), !before);
  // A new ReadConfigManager reads the value back, which shows that the switch saved it right away
  // and did not only keep it in memory.
  ReadConfigManager::destroy();
  EXPECT_EQ(ReadConfigManager::sharManager().getScreenNoFade(), !before);
}

TEST_F(SettingsTest, HelpOpensTheFirstLinkOfTheHouseAdListInAPushedWebPage) {
  open(true);
  // The list has two entries. gen_type 40 matches the type the request asks for, and only the
  // first entry's link may be opened.
  server.setJson("/api/generalize", R"({"results": [{"id": 401, "link": ")" + server.url("/help") +
                                        R"(", "gen_type": 40}, {"id": 402, "link": "http://127.0.0.1/other"}]})");
  tapRow("使用帮助");
  auto journal = server.journalFor("/api/generalize");
  ASSERT_EQ(journal.size(), 1u);
  // The help request must ask for type 40 with a page size of 100.
  EXPECT_EQ(journal[0].param("type"), std::optional<std::string>("40"));
  EXPECT_EQ(journal[0].param("psize"), std::optional<std::string>("100"));
  auto page = top<OLWebViewController>();
  ASSERT_TRUE(page);
  EXPECT_EQ(page->requestURL(), server.url("/help"));
  EXPECT_EQ(page->navTitle(), base::Bundle::localizedString("Help"));
  EXPECT_TRUE(page->bPush());
  // No loading animation may remain once the page is shown.
  EXPECT_FALSE(JWAnimationView::current());

  // A second tap sends a new request and opens a new page.
  nav->popViewControllerAnimated(false);
  runFor(0.1);
  // The first request is kept so that the second tap can be shown to make a new one.
  auto firstRequest = settings->helpRequest();
  tapRow("使用帮助");
  EXPECT_EQ(server.journalFor("/api/generalize").size(), 2u);
  EXPECT_NE(settings->helpRequest(), firstRequest);
  ASSERT_TRUE(top<OLWebViewController>());
  EXPECT_NE(top<OLWebViewController>(), page);
}

TEST_F(SettingsTest, HelpAnswersWithoutALinkStayQuietAndFailuresShowTheAlert) {
  // Each row is a server answer. Answers that parse but hold no usable link do nothing visible. A
  // top level that is not a dictionary, or a 500 status, must show the failure alert.
  struct Row {
    const char* name;
    std::string body;
    int status;
    bool alert;
  };
  const std::vector<Row> rows = {
      {"empty results", R"({"results": []})", 200, false},
      {"first entry not an object", R"({"results": [1]})", 200, false},
      {"no results", R"({"count": 0})", 200, false},
      {"not a dictionary", R"([1, 2])", 200, true},
      {"server error", R"({"detail": "down"})", 500, true},
  };
  open(true);
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    server.setJson("/api/generalize", row.body, row.status);
    tapRow("使用帮助");
    // Whatever the answer, no page is pushed and no loading animation is left.
    EXPECT_EQ(nav->viewControllers().size(), 1u);
    EXPECT_FALSE(JWAnimationView::current());
    auto alert = ui::AlertView::front();
    ASSERT_EQ(bool(alert), row.alert);
    if (alert) {
      EXPECT_EQ(alert->title(), "Pelmaro");
      EXPECT_EQ(alert->message(), HVZSettingVC::kHelpFailedMessage);
      // The alert is dismissed before the next row, because otherwise AlertView::front() would
      // still return it.
      alert->dismissWithClickedButtonIndex(0, false);
      runFor(0.3);
    }
  }
}

TEST_F(SettingsTest, RowsOpenTheirPagesAndRatingMarksTheEvaluation) {
  open(false);
  // Each row pushes its own page. The page is popped without animation before the next tap, so
  // top<T>() sees the new page.
  tapRow("免责声明");
  EXPECT_TRUE(top<HZVSettingDisclaimerVC>());
  nav->popViewControllerAnimated(false);
  tapRow("关于");
  EXPECT_TRUE(top<XRAboutViewController>());
  nav->popViewControllerAnimated(false);
  tapRow("缓存管理");
  auto swapping = top<OLSwapManageViewController>();
  ASSERT_TRUE(swapping);
  EXPECT_TRUE(swapping->bPush());
  // The idle timer stays disabled while the cache-management page is shown, and is enabled again
  // once it is dismissed.
  EXPECT_TRUE(ui::Application::shared().isIdleTimerDisabled());
  swapping->dismiss();
  runFor(0.6);
  EXPECT_FALSE(ui::Application::shared().isIdleTimerDisabled());
  tapRow("欢迎");
  auto tutorial = top<TutoriaViewController>();
  ASSERT_TRUE(tutorial);
  EXPECT_TRUE(tutorial->bSetting());
  EXPECT_TRUE(tutorial->bPush());
  nav->popViewControllerAnimated(false);
  runFor(0.1);

  // The flag is cleared first, so the rating tap can be seen to set it.
  base::UserDefaults::standard().setBool("haveEvaluateChecked", false);
  tapRow("给软件评分");
  // Rating pushes no page. Instead it opens HVZSettingVC::reviewURL() through the application and
  // records that the evaluation was done.
  EXPECT_EQ(nav->viewControllers().size(), 1u);
  EXPECT_TRUE(base::UserDefaults::standard().boolForKey("haveEvaluateChecked"));
  ASSERT_FALSE(ui::Application::shared().openedURLs().empty());
  EXPECT_EQ(ui::Application::shared().openedURLs().back(), HVZSettingVC::reviewURL());
}

TEST_F(SettingsTest, InTheTabRootTheTableLiesBetweenTheBars) {
  // Launches the whole application as a repeat launch, then selects the settings tab (index 2)
  // through userSelectedIndex, as a tap would.
  base::UserDefaults::standard().setString("curVersion", ToolUtility::appVersionNumberDisplayString());
  base::UserDefaults::standard().setBool("isHaveAddBook", true);
  auto app = AppDelegate::create();
  ui::Application::shared().setDelegate(app);
  ui::Application::shared().launch({});
  runFor(0.5);
  auto root = app->rootVC();
  ASSERT_TRUE(root);
  root->tabBarController()->userSelectedIndex(2);
  runFor(0.3);
  auto table = root->settingVC()->tableView();
  ASSERT_TRUE(table);
  // Converting the bounds to a null view gives window coordinates. This checks where the table
  // really sits inside the tab root, not just its own frame.
  const auto inWindow = table->convertRectTo(table->bounds(), nullptr);
  const auto tabBar = root->tabBarController()->tabBar();
  EXPECT_EQ(inWindow.minY(), 64);
  // The table's bottom edge must meet the top of the tab bar exactly.
  EXPECT_EQ(inWindow.maxY(), tabBar->convertRectTo(tabBar->bounds(), nullptr).minY());
  app->window()->renderImage().writePng(ui::testing::Harness::outputDir() / "settings-tab-in-root.png");
}

}  // namespace
