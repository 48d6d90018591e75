// The about page (version rows, update link, tablet inset, swipe to close), the disclaimer,
// the contact page and the rights page.
#include <filesystem>
#include <fstream>

#include <base/Bundle.h>
#include <base/Files.h>
#include <base/Settings.h>
#include <gfx/FontRegistry.h>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <standin/StandinServer.h>
#include <ui/AlertView.h>
#include <ui/Application.h>
#include <ui/Device.h>
#include <ui/NavigationItem.h>
#include <ui/testing/Harness.h>

#include "Shell/ContactUsViewController.h"
#include "Shell/CopyRightViewController.h"
#include "Shell/HZVSettingDisclaimerVC.h"
#include "Shell/XRAboutView.h"
#include "Shell/XRAboutViewController.h"
#include "Utilites/Network/WebPageFetcher.h"
#include "Utilites/Network/XROnlineParmManager.h"
#include "Utilites/UIColorEx.h"
#include "Utilites/Widgets/MCNavigationController.h"
#include "ui/Window.h"
#include "src/Shell/ShellTestSupport.h"

namespace {

namespace fs = std::filesystem;

using shelltest::Root;

// Counts non-overlapping occurrences, because each search resumes after the whole match. For
// example, "aa" in "aaa" counts once: found at 0, then the search resumes at 2 and finds nothing.
int countOf(const std::string& text, const std::string& part) {
  int n = 0;
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size())) ++n;
  return n;
}

// Each test gets a running test server that serves online parameters beneath "/p". A navigation
// controller with a plain root becomes the window's root. The original resource path is saved so
// TearDown can restore it.
class PagesTest : public ui::testing::UITest {
 protected:
  void SetUp() override {
    UITest::SetUp();
    // A non-positive result from start() ends setup here, before any setting is pointed at the
    // server.
    ASSERT_GT(server.start(), 0);
    // The list that loadOnlineParameters places at "/p/nokaru_rd1" is served beneath this base.
    base::Settings::set("online_param_base", server.url("/p"));
    base::Settings::set("network_status", "wifi");
    // Saved before installVersion can replace the resource path; TearDown sets it back and reloads
    // the bundle.
    originalResources = base::Bundle::resourcePath();
    nav = MCNavigationController::create(std::make_shared<Root>());
    ui::setRootViewController(*ui().window(), nav);
    ui().window()->layoutIfNeeded();
  }
  // The parameter manager is destroyed so the next test starts without loaded parameters. The
  // idiom goes back to Phone because the device test switches it to Pad. The bundle is restored
  // after UITest::TearDown, and the server is stopped last.
  void TearDown() override {
    XROnlineParmManager::destroy();
    ui::Device::current().setUserInterfaceIdiom(ui::UserInterfaceIdiom::Phone);
    UITest::TearDown();
    base::Bundle::setResourcePath(originalResources);
    base::Bundle::reload();
    server.stop();
  }

  // A bundle whose installed version is `version` (the other resources are the real ones).
  void installVersion(const std::string& version) {
    // The new bundle lives under the test's home directory. Every real resource except Info.json
    // is linked, not copied, so only the version string differs from the real bundle.
    const fs::path dir = home() / "bundle";
    fs::create_directories(dir);
    for (const auto& entry : fs::directory_iterator(originalResources)) {
      if (entry.path().filename() == "Info.json") continue;
      fs::create_symlink(entry.path(), dir / entry.path().filename());
    }
    // Starts from the real Info.json, so every other key keeps its value. The dereference requires
    // that file to be readable.
    auto info = nlohmann::json::parse(*base::readFile(originalResources / "Info.json"));
    info["CFBundleShortVersionString"] = version;
    ASSERT_TRUE(base::writeFile(dir / "Info.json", info.dump()));
    // After switching the path and reloading, the bundle reports `version` as installed, which is
    // what the first about row shows.
    base::Bundle::setResourcePath(dir);
    base::Bundle::reload();
  }

  // Online parameters with these keys (a fresh manager loads them).
  void loadOnlineParameters(const std::vector<std::pair<std::string, std::string>>& values) {
    // Destroying the manager first discards parameters loaded for an earlier row. The next
    // shareManager() call creates a manager that fetches the list just placed on the server.
    XROnlineParmManager::destroy();
    auto list = nlohmann::json::array();
    // Each pair becomes {"key": k, "value": v}. An empty `values` still serves an empty JSON
    // array, so loading completes with no keys.
    for (const auto& [k, v] : values) list.push_back({{"key", k}, {"value", v}});
    server.setJson("/p/nokaru_rd1", list.dump());
    XROnlineParmManager::shareManager();
    // Fails the test if runUntil gives up before the manager reports its configuration loaded.
    ASSERT_TRUE(runUntil([] { return XROnlineParmManager::shareManager().bLoadConfig(); }));
  }

  // Pushes without animation, then lays out both the window and the info table so the test can
  // fetch cells right away.
  std::shared_ptr<XRAboutViewController> pushAbout() {
    auto about = std::make_shared<XRAboutViewController>();
    nav->pushViewController(about, false);
    ui().window()->layoutIfNeeded();
    about->aboutView()->infoTable()->layoutIfNeeded();
    return about;
  }

  // Reads the value column: the cell's second content subview, cast to a label. A cell with fewer
  // than two subviews yields an empty string.
  static std::string rightText(ui::TableViewCell& cell) {
    auto subs = cell.contentView()->subviews();
    return subs.size() < 2 ? std::string() : std::static_pointer_cast<ui::Label>(subs[1])->text();
  }

  standin::StandinServer server;
  std::shared_ptr<MCNavigationController> nav;
  fs::path originalResources;
};

// ------------------------------------------------------------------------------- about

TEST_F(PagesTest, LatestVersionRowOffersOnlyANewerVersion) {
  // Each row gives the parameters to serve, the text the latest-version row should show, and what
  // a tap on that row should do.
  struct Row {
    const char* name;
    std::optional<std::string> latest;
    std::optional<std::string> updateURL;
    std::string shown;
    bool disclosure;
    bool opens;  // the tap opens the update link
    bool alert;  // the tap shows the missing-link alert
  };
  const std::string link = "https://store.pelmaro.example.org/app";
  // With 2.1.0 installed, only a newer latest version is shown with a disclosure indicator and
  // acts on a tap. An equal, older or absent one leaves the row showing 2.1.0. A newer version
  // without an update link shows an alert instead of opening anything.
  const std::vector<Row> rows = {
      {"same version", "2.1.0", link, "2.1.0", false, false, false},
      {"newer version", "2.2", link, "2.2", true, true, false},
      {"newer version without a link", "2.2", std::nullopt, "2.2", true, false, true},
      {"older version", "2.0.9", link, "2.1.0", false, false, false},
      {"no latest version", std::nullopt, link, "2.1.0", false, false, false},
  };
  installVersion("2.1.0");
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    std::vector<std::pair<std::string, std::string>> values;
    if (row.latest) values.push_back({"latest_version", *row.latest});
    if (row.updateURL) values.push_back({"update_url", *row.updateURL});
    loadOnlineParameters(values);
    // The list of opened URLs grows across rows, so each row counts only what its own taps add.
    const size_t openedBefore = ui::Application::shared().openedURLs().size();

    auto about = pushAbout();
    auto table = about->aboutView()->infoTable();
    ASSERT_EQ(table->numberOfSections(), 1);
    auto installed = table->cellForRowAtIndexPath({0, 0});
    auto latest = table->cellForRowAtIndexPath({0, 1});
    ASSERT_TRUE(installed && latest);
    EXPECT_EQ(rightText(*installed), "2.1.0");
    EXPECT_EQ(rightText(*latest), row.shown);
    EXPECT_EQ(latest->accessoryType() == ui::TableViewCellAccessoryType::DisclosureIndicator, row.disclosure);

    // Tapping the installed row as well checks that it opens nothing, since the expected increase
    // comes from the latest row alone.
    ui().tap(*installed);
    ui().tap(*latest);
    ui().advance(0.5);
    const auto& opened = ui::Application::shared().openedURLs();
    EXPECT_EQ(opened.size() - openedBefore, row.opens ? 1u : 0u);
    if (row.opens) {
      EXPECT_EQ(opened.back(), link);
    }
    // The alert is dismissed so the next row starts with no alert in front.
    auto alert = ui::AlertView::front();
    EXPECT_EQ(alert != nullptr, row.alert);
    if (alert) {
      EXPECT_EQ(alert->title(), "Pelmaro");
      EXPECT_EQ(alert->message(),
                base::Bundle::localizedString(
                    "Vaquel Reader cannot get the update URL, please update in APP Store by your self"));
      alert->dismissWithClickedButtonIndex(0, false);
    }
    EXPECT_FALSE(latest->isSelected()) << "the tap deselects the row";
    EXPECT_EQ(nav->topViewController(), about) << "no row leads anywhere";
    // Popped so the next row pushes a fresh page that reads the newly loaded parameters.
    nav->popViewControllerAnimated(false);
  }
}

TEST_F(PagesTest, AboutBandAndTableFollowTheDevice) {
  struct Row {
    ui::UserInterfaceIdiom idiom;
    double inset;
  };
  // With Phone the table spans the full width; with Pad it is inset 200 on each side. Both idioms
  // put the table 180 below the top and center the 90-point logo 25 down. In a 375-wide view the
  // logo's x is (375 - 90) / 2 = 142.5.
  for (const Row& row : {Row{ui::UserInterfaceIdiom::Phone, 0}, Row{ui::UserInterfaceIdiom::Pad, 200}}) {
    // The inset is what tells the two rows apart in a failure's trace.
    SCOPED_TRACE(row.inset);
    ui::Device::current().setUserInterfaceIdiom(row.idiom);
    auto about = pushAbout();
    auto view = about->aboutView();
    const double w = view->bounds().width(), h = view->bounds().height();
    EXPECT_EQ(view->infoTable()->frame(), gfx::Rect(row.inset, 180, w - 2 * row.inset, h - 180));
    EXPECT_EQ(view->logoView()->frame(), gfx::Rect((w - 90) / 2, 25, 90, 90));
    EXPECT_EQ(view->nameLabel()->text(), "Pelmaro");
    EXPECT_EQ(view->textLabel()->text(), base::Bundle::localizedString("Enjoy the purest quality reading time"));
    EXPECT_FALSE(view->logoView()->image().isEmpty()) << "the icon \"512\" is in the bundle";
    nav->popViewControllerAnimated(false);
  }
}

TEST_F(PagesTest, DownSwipeOrBackButtonPopsTheAboutPage) {
  // An empty parameter list, so the page loads with no latest version.
  loadOnlineParameters({});
  auto about = pushAbout();
  // An upward swipe must leave the page in place; only the later downward swipe may pop it.
  ui().swipe({200, 400}, ui::SwipeDirectionUp);
  ui().advance(0.6);
  EXPECT_EQ(nav->topViewController(), about) << "only a downward swipe closes";
  ui().swipe({200, 60 + 240}, ui::SwipeDirectionDown);
  ui().advance(0.6);
  EXPECT_EQ(nav->viewControllers().size(), 1u);

  about = pushAbout();
  // The back control is the custom view of the last left bar button item, and tapping it must also
  // pop the page.
  auto back = about->navigationItem().leftBarButtonItems().back()->customView();
  ASSERT_TRUE(back);
  ui().tap(*back);
  ui().advance(0.6);
  EXPECT_EQ(nav->viewControllers().size(), 1u);
}

// The table was asserted earlier to report one section, so section 1 is reached by calling the
// selection method directly with (1,0) for rights and (1,1) for contact.
TEST_F(PagesTest, UnlistedSecondSectionLeadsToTheRightsAndContactPages) {
  // The rights page shows a web view, which loads through the shared fetcher set here.
  ui::WebView::setSharedFetcher(std::make_shared<WebPageFetcher>());
  loadOnlineParameters({});
  auto about = pushAbout();
  auto& table = *about->aboutView()->infoTable();
  about->tableViewDidSelectRowAtIndexPath(table, {1, 0});
  EXPECT_TRUE(std::dynamic_pointer_cast<CopyRightViewController>(nav->topViewController()));
  nav->popViewControllerAnimated(false);
  about->tableViewDidSelectRowAtIndexPath(table, {1, 1});
  EXPECT_TRUE(std::dynamic_pointer_cast<ContactUsViewController>(nav->topViewController()));
}

// Offers 2.2 against an installed 2.1.0, so the screenshot captures the latest-version row in its
// active state.
TEST_F(PagesTest, ScreenshotOfTheAboutPage) {
  installVersion("2.1.0");
  loadOnlineParameters({{"latest_version", "2.2"}, {"update_url", "https://store.pelmaro.example.org/app"}});
  pushAbout();
  ui().advance(0.3);
  auto path = ui().screenshot("shell-about-page");
  EXPECT_TRUE(fs::exists(path));
  EXPECT_TRUE(ui().findByText(base::Bundle::localizedString("About")));
}

// ------------------------------------------------------------------------------- disclaimer

TEST_F(PagesTest, DisclaimerIsAReadOnlyNoticeNamingTheApplication) {
  auto page = std::make_shared<HZVSettingDisclaimerVC>();
  nav->pushViewController(page, false);
  ui().window()->layoutIfNeeded();
  EXPECT_EQ(page->navigationItem().title(), "免责声明");
  auto text = page->disclaimerView();
  ASSERT_TRUE(text);
  EXPECT_FALSE(text->isEditable());
  EXPECT_FALSE(text->canBecomeFirstResponder());
  ui().tap(*text);
  EXPECT_FALSE(text->isFirstResponder()) << "a tap neither edits nor selects";
  // In the 375 x 667 window the text starts under the 64 points of bars and fills the rest: 667 -
  // 64 = 603 tall.
  EXPECT_EQ(text->frame(), gfx::Rect(0, 64, 375, 667 - 64)) << "below the bars";
  const auto inset = text->textContainerInset();
  EXPECT_EQ(std::vector<double>({inset.top, inset.left, inset.bottom, inset.right}), std::vector<double>({8, 8, 5, 8}));

  const auto& attributed = text->attributedText();
  ASSERT_TRUE(attributed);
  ASSERT_TRUE(attributed->font);
  EXPECT_EQ(attributed->font->pointSize(), 13);
  EXPECT_EQ(attributed->lineSpacing, 8);
  EXPECT_EQ(attributed->color, UIColorEx::colorWithHexString("959595"));

  const std::string& notice = attributed->text;
  // The notice must equal disclaimerText with the application name filled in. The checks below
  // then expect ten occurrences of the name and no "%@" left unfilled.
  EXPECT_EQ(notice, HZVSettingDisclaimerVC::disclaimerText("Pelmaro"));
  EXPECT_EQ(countOf(notice, "Pelmaro"), 10);
  EXPECT_EQ(notice.find("%@"), std::string::npos);
  // Two line breaks make three paragraphs. The first opens with six spaces and the next two with
  // seven.
  EXPECT_EQ(countOf(notice, "\n"), 2) << "three paragraphs";
  EXPECT_EQ(notice.rfind("      Pelmaro", 0), 0u) << "six blanks open the first paragraph";
  EXPECT_EQ(countOf(notice, "\n       Pelmaro"), 2) << "seven blanks open the others";
  EXPECT_NE(notice.find("中华人民共和国著作权法"), std::string::npos);

  ui().advance(0.1);
  EXPECT_TRUE(fs::exists(ui().screenshot("shell-disclaimer-page")));

  // The back button is the custom view of the last left bar item; tapping it leaves only the root.
  ui().tap(*page->navigationItem().leftBarButtonItems().back()->customView());
  ui().advance(0.6);
  EXPECT_EQ(nav->viewControllers().size(), 1u);
}

// ------------------------------------------------------------------------------- contact, rights

TEST_F(PagesTest, ContactRowsShowOurValuesAndOnlyTheWebsiteOpens) {
  auto page = std::make_shared<ContactUsViewController>();
  nav->pushViewController(page, false);
  ui().window()->layoutIfNeeded();
  auto table = page->tableView();
  table->layoutIfNeeded();
  // Two sections of two rows each, matching the index paths in the table below.
  ASSERT_EQ(table->numberOfSections(), 2);
  struct Row {
    ui::IndexPath at;
    const char* key;
    std::string value;
    bool opens;
  };
  // Only the website row opens a URL. The other three only show their values and must deselect on
  // tap. The row shows kWebsiteHost, while the check after the loop expects kWebsiteURL as the
  // last URL opened.
  const std::vector<Row> rows = {
      {{0, 0}, "Weibo", ContactUsViewController::kWeiboAccount, false},
      {{0, 1}, "Testing QQ", ContactUsViewController::kTestingGroup, false},
      {{1, 0}, "Business Cooperation", ContactUsViewController::kBusinessMail, false},
      {{1, 1}, "Website", ContactUsViewController::kWebsiteHost, true},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.key);
    auto cell = table->cellForRowAtIndexPath(row.at);
    ASSERT_TRUE(cell);
    // The row's label is found by its localized text within that cell only.
    ASSERT_TRUE(ui().findByText(base::Bundle::localizedString(row.key), cell.get()));
    EXPECT_EQ(rightText(*cell), row.value);
    const size_t before = ui::Application::shared().openedURLs().size();
    ui().tap(*cell);
    ui().advance(0.4);
    EXPECT_EQ(ui::Application::shared().openedURLs().size() - before, row.opens ? 1u : 0u);
    EXPECT_FALSE(cell->isSelected());
  }
  EXPECT_EQ(ui::Application::shared().openedURLs().back(), ContactUsViewController::kWebsiteURL);
}

TEST_F(PagesTest, RightsPageShowsTheBundledPage) {
  ui::WebView::setSharedFetcher(std::make_shared<WebPageFetcher>());
  auto page = std::make_shared<CopyRightViewController>();
  nav->pushViewController(page, false);
  ui().window()->layoutIfNeeded();
  auto web = page->webView();
  ASSERT_TRUE(web);
  // The page loads through the fetcher, so its text is read only after loading ends. The assertion
  // fails if runUntil gives up first.
  ASSERT_TRUE(runUntil([&] { return !web->isLoading(); }));
  EXPECT_NE(web->readableText().find("版权申明"), std::string::npos);
  // The raw HTML from htmlString() holds the centered heading whose text the loaded page is
  // expected to show.
  EXPECT_NE(CopyRightViewController::htmlString().find("<h3 align=\"center\">版权申明</h3>"), std::string::npos);
}

}  // namespace
