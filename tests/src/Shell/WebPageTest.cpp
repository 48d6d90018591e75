// The in-app web page: going back when pushed or presented, the busy indicator, cookies
// cleared before the first request, the Share button, the share editor and the target
// sheet; and the program's web fetcher.
#include <filesystem>
#include <fstream>

#include <base/Bundle.h>
#include <base/RunLoop.h>
#include <base/Settings.h>
#include <gfx/FontRegistry.h>
#include <gtest/gtest.h>
#include <net/CookieStore.h>
#include <standin/StandinServer.h>
#include <ui/ActionSheet.h>
#include <ui/AlertView.h>
#include <ui/BarButtonItem.h>
#include <ui/NavigationItem.h>
#include <ui/testing/Harness.h>

#include "Ads/Records/VQAdvertiseApp.h"
#include "Shell/OLWebViewController.h"
#include "Shell/WeChatStringView.h"
#include "Shell/Registration.h"
#include "Utilites/Network/WebPageFetcher.h"
#include "Utilites/Widgets/JWAnimationView.h"
#include "Utilites/Widgets/MCNavigationController.h"
#include "ui/Window.h"
#include "src/Shell/ShellTestSupport.h"

namespace {

namespace fs = std::filesystem;

using shelltest::Root;

// This small page is served at /help.html. Tests find its second sentence in the web view's
// readable text to show the page really loaded.
constexpr const char* kPage =
    "<html><head><title>帮助</title></head><body><h1>阅读帮助</h1>"
    "<p>点击屏幕中间打开菜单，左右滑动翻页。</p></body></html>";

class WebPageTest : public ui::testing::UITest {
 protected:
  void SetUp() override {
    UITest::SetUp();
    // start() returns the listening port, so a value above zero means the server is up.
    ASSERT_GT(server.start(), 0);
    server.setBody("/help.html", kPage, "text/html; charset=utf-8");
    registerImplementations();
    root = std::make_shared<Root>();
    nav = MCNavigationController::create(root);
    ui::setRootViewController(*ui().window(), nav);
    ui().window()->layoutIfNeeded();
  }
  void TearDown() override {
    // The busy indicator and the cookie store are process-wide. Without clearing them here, one
    // test's leftovers would show up in the next. The server is stopped only after the UI has been
    // torn down.
    JWAnimationView::stopAnimation();
    net::CookieStore::shared().clear();
    UITest::TearDown();
    server.stop();
  }

  // The page is pushed without animation and laid out, so its web view exists and its first load
  // has begun when this returns.
  std::shared_ptr<OLWebViewController> pushPage(bool share = false, std::shared_ptr<VQAdvertiseApp> app = nullptr) {
    auto page = std::make_shared<OLWebViewController>(server.url("/help.html"));
    page->setNavTitle("帮助");
    page->setBPush(true);
    page->setBShare(share);
    page->setApp(std::move(app));
    nav->pushViewController(page, false);
    ui().window()->layoutIfNeeded();
    return page;
  }
  bool loaded(const OLWebViewController& page) {
    // runUntil returns false if the web view never finishes, which lets callers fail with ASSERT
    // instead of hanging.
    return runUntil([&] { return page.webView() && !page.webView()->isLoading(); });
  }
  static std::shared_ptr<ui::Control> shareButton(OLWebViewController& page) {
    const auto& items = page.navigationItem().rightBarButtonItems();
    // The share button is the custom view of the last right item, because a fixed space comes
    // first. It is null when there are no right items.
    return items.empty() ? nullptr : std::dynamic_pointer_cast<ui::Control>(items.back()->customView());
  }

  standin::StandinServer server;
  std::shared_ptr<Root> root;
  std::shared_ptr<MCNavigationController> nav;
};

// ------------------------------------------------------------------------------- loading, back

TEST_F(WebPageTest, LoadsTheAddressAndStopsTheBusyIndicatorOnTheFirstFinish) {
  auto page = pushPage();
  // JWAnimationView::current() is the global busy panel, shown as soon as the load starts.
  EXPECT_TRUE(JWAnimationView::current()) << "busy while the page loads";
  ASSERT_TRUE(loaded(*page));
  runUntilIdle();
  EXPECT_FALSE(JWAnimationView::current());
  EXPECT_TRUE(page->webView()->scalesPageToFit());
  EXPECT_NE(page->webView()->readableText().find("左右滑动翻页"), std::string::npos);
  auto title = std::dynamic_pointer_cast<ui::Label>(page->navigationItem().titleView());
  ASSERT_TRUE(title);
  EXPECT_EQ(title->text(), "帮助");
  // The title is a custom 100x34 label, not the plain navigation title.
  EXPECT_EQ(title->bounds().size, gfx::Size(100, 34));

  // A later finish leaves a panel someone else put up.
  JWAnimationView::animationWithMessage(std::string("别的面板"), *root->view(), false, true, 0);
  page->webView()->reload();
  ASSERT_TRUE(loaded(*page));
  runUntilIdle();
  EXPECT_TRUE(JWAnimationView::current());
}

// A site that does not answer within the request's time-out (or answers with an error) does
// not leave the page spinning: the indicator goes, an alert offers a retry, and the retry
// loads the page; the back button works throughout.
TEST_F(WebPageTest, FailedLoadStopsTheIndicatorAndOffersARetry) {
  // This fetcher fails its first call with an error and serves kPage on later calls. It posts the
  // answer to the main run loop so replies arrive asynchronously, and it returns the call count as
  // the request id.
  struct Flaky : ui::WebFetcher {
    int calls = 0;
    int fetch(const ui::WebRequest& request, std::function<void(ui::WebResponse)> done) override {
      ++calls;
      ui::WebResponse r;
      r.url = request.url;
      if (calls == 1) {
        r.error = "Timeout was reached";
      } else {
        r.status = 200;
        r.contentType = "text/html; charset=utf-8";
        r.body = kPage;
      }
      base::RunLoop::main().post([done, r] { done(r); });
      return calls;
    }
    void cancel(int) override {}
    void deleteCookiesForDomain(const std::string&) override {}
  };
  auto fetcher = std::make_shared<Flaky>();
  ui::WebView::setSharedFetcher(fetcher);
  auto page = pushPage();
  ASSERT_TRUE(loaded(*page));
  runUntilIdle();
  EXPECT_FALSE(JWAnimationView::current()) << "no spinning after the time-out";
  auto alert = ui::AlertView::front();
  ASSERT_TRUE(alert);
  EXPECT_EQ(alert->title(), "Pelmaro");
  EXPECT_EQ(alert->message(), OLWebViewController::kLoadFailedMessage);
  // Button 1 is the retry, which reloads the page and shows the busy panel again.
  alert->dismissWithClickedButtonIndex(1);  // 重试
  EXPECT_TRUE(JWAnimationView::current()) << "busy again while the page reloads";
  ASSERT_TRUE(loaded(*page));
  runUntilIdle();
  // Two calls: the one that failed and the retry.
  EXPECT_EQ(fetcher->calls, 2);
  EXPECT_FALSE(JWAnimationView::current());
  EXPECT_FALSE(ui::AlertView::front());
  EXPECT_NE(page->webView()->readableText().find("左右滑动翻页"), std::string::npos);

  // An error status fails the same way; 取消 leaves the page, whose back button still works.
  server.setBody("/missing.html", "gone", "text/plain", 404);
  ui::WebView::setSharedFetcher(nullptr);
  registerImplementations();
  // The first page is popped here. 0.6 s covers the pop animation.
  page->doBack();
  ui().advance(0.6);
  auto missing = std::make_shared<OLWebViewController>(server.url("/missing.html"));
  missing->setBPush(true);
  nav->pushViewController(missing, false);
  ui().window()->layoutIfNeeded();
  ASSERT_TRUE(loaded(*missing));
  runUntilIdle();
  EXPECT_FALSE(JWAnimationView::current());
  ASSERT_TRUE(ui::AlertView::front());
  // Button 0 dismisses the alert without reloading.
  ui::AlertView::front()->dismissWithClickedButtonIndex(0);
  missing->doBack();
  ui().advance(0.6);
  // After the back, only the root is left on the stack.
  EXPECT_EQ(nav->viewControllers().size(), 1u);
}

TEST_F(WebPageTest, BackPopsWhenPushedAndDismissesItsOwnStackWhenPresented) {
  auto pushed = pushPage();
  ASSERT_TRUE(loaded(*pushed));
  // The back button is the custom view of the last left item.
  ui().tap(*pushed->navigationItem().leftBarButtonItems().back()->customView());
  ui().advance(0.6);
  EXPECT_EQ(nav->viewControllers().size(), 1u);

  auto presented = std::make_shared<OLWebViewController>(server.url("/help.html"));
  // Presented inside its own navigation controller, back dismisses that whole controller instead
  // of popping.
  auto ownNav = MCNavigationController::create(presented);
  nav->presentViewController(ownNav, false);
  ui().window()->layoutIfNeeded();
  ASSERT_TRUE(loaded(*presented));
  EXPECT_EQ(nav->presentedViewController(), ownNav);
  ui().tap(*presented->navigationItem().leftBarButtonItems().back()->customView());
  ui().advance(0.6);
  EXPECT_FALSE(nav->presentedViewController());
  EXPECT_EQ(nav->viewControllers().size(), 1u) << "the stack below is untouched";
}

TEST_F(WebPageTest, CookiesOfTheOutsideSiteGoBeforeTheFirstRequest) {
  // The setting names the domain whose cookies are cleared before loading. One cookie is stored
  // for that domain and one for another domain.
  base::Settings::set("web_cookie_domain", "127.0.0.1");
  net::Cookie site;
  site.name = "sid";
  site.value = "old";
  site.domain = "127.0.0.1";
  net::CookieStore::shared().setCookie(site);
  net::Cookie other = site;
  other.domain = "books.pelmaro.example.org";
  net::CookieStore::shared().setCookie(other);

  auto page = pushPage();
  ASSERT_TRUE(loaded(*page));
  auto journal = server.journalFor("/help.html");
  ASSERT_EQ(journal.size(), 1u);
  // The server's journal shows the one request made for the page, and it carried no Cookie header.
  EXPECT_FALSE(journal[0].header("Cookie")) << "the first request carried no cookie of the site";
  // Only the cookie of the other domain is left.
  EXPECT_EQ(net::CookieStore::shared().allCookies().size(), 1u) << "other sites keep theirs";
}

// ------------------------------------------------------------------------------- share

TEST_F(WebPageTest, ShareButtonOnlyWithBShare) {
  auto plain = pushPage();
  EXPECT_TRUE(plain->navigationItem().rightBarButtonItems().empty());
  nav->popViewControllerAnimated(false);

  auto sharing = pushPage(true);
  const auto& items = sharing->navigationItem().rightBarButtonItems();
  // A -10 fixed space comes before the button, then the 60x30 Share button.
  ASSERT_EQ(items.size(), 2u);
  EXPECT_TRUE(items[0]->isFixedSpace());
  EXPECT_EQ(items[0]->width(), -10);
  auto button = std::dynamic_pointer_cast<ui::Button>(items[1]->customView());
  ASSERT_TRUE(button);
  EXPECT_EQ(button->titleForState(ui::ControlStateNormal), base::Bundle::localizedString("Share"));
  EXPECT_EQ(button->bounds(), gfx::Rect(0, 0, 60, 30));
}

TEST_F(WebPageTest, ShareTextsComeFromTheAdOrTheDefaults) {
  struct Row {
    const char* name;
    std::shared_ptr<VQAdvertiseApp> app;
    std::string title, content;
  };
  auto full = std::make_shared<VQAdvertiseApp>();
  full->setName("名字");
  full->setExtInfo1(std::string("分享标题"));
  full->setExtInfo2(std::string("分享内容"));
  auto empty = std::make_shared<VQAdvertiseApp>();
  empty->setName("名字");
  empty->setExtInfo1(std::string());
  empty->setExtInfo2(std::string());
  // Rules the rows check: an ad's two ext texts win; empty ext texts fall back to the ad's name
  // for the title and to the default content; with no ad the title is empty.
  const std::vector<Row> rows = {
      {"ad with texts", full, "分享标题", "分享内容"},
      {"ad with empty texts", empty, "名字", OLWebViewController::kDefaultShareContent},
      {"no ad", nullptr, "", OLWebViewController::kDefaultShareContent},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    auto page = pushPage(true, row.app);
    EXPECT_EQ(page->shareTitle(), row.title);
    EXPECT_EQ(page->shareContent(), row.content);
    // Popping between rows lets each row push onto the root again.
    nav->popViewControllerAnimated(false);
  }
}

TEST_F(WebPageTest, EditorFollowsItsTextsMovesOnceAndReportsDone) {
  auto app = std::make_shared<VQAdvertiseApp>();
  app->setName("游戏");
  app->setCoverURL(server.url("/cover.png"));
  app->setAppURL("https://games.pelmaro.example.org/1");
  auto page = pushPage(true, app);
  ASSERT_TRUE(loaded(*page));
  auto share = shareButton(*page);
  ASSERT_TRUE(share);

  ui().tap(*share);
  auto ask = ui::AlertView::front();
  ASSERT_TRUE(ask);
  EXPECT_EQ(ask->message(), "分享的数据想装B吗？");
  EXPECT_EQ(ask->buttonTitleAtIndex(0), "不想");
  EXPECT_EQ(ask->buttonTitleAtIndex(1), "想装B");
  // Button 1 opens the share editor. Dismissing without animation plus 0.4 s lets it appear.
  ask->dismissWithClickedButtonIndex(1, false);
  ui().advance(0.4);

  auto editor = page->wechatView();
  ASSERT_TRUE(editor);
  ASSERT_EQ(editor->superview(), page->contentView());
  // The editor fills the content view under the 64 points of bars: 667 - 64 = 603.
  EXPECT_EQ(editor->frame(), gfx::Rect(0, 0, 375, 667 - 64));
  EXPECT_EQ(editor->shareTitleView()->text(), "游戏");
  EXPECT_EQ(editor->shareContentView()->text(), OLWebViewController::kDefaultShareContent);
  // The share button and its bar item are both disabled while the editor is open.
  EXPECT_FALSE(share->isEnabled()) << "no second share while the editor is open";
  EXPECT_FALSE(page->navigationItem().rightBarButtonItems().back()->isEnabled());
  EXPECT_TRUE(editor->doneBtn()->isEnabled());

  // Editing the share text moves the editor up once; the title or the background brings it down.
  ui().tap(*editor->shareContentView());
  ui().advance(0.4);
  EXPECT_EQ(editor->frame().y(), -70);
  editor->adjustFrameToUp(true);
  ui().advance(0.4);
  EXPECT_EQ(editor->frame().y(), -70);
  // Moved up by 70, the title view's lower part sits at about y = 78, just below the bar.
  ui().tap({100, 78});  // the part of the moved-up title view below the navigation bar
  ui().advance(0.4);
  EXPECT_EQ(editor->frame().y(), 0);
  ui().tap(*editor->shareContentView());
  ui().advance(0.4);
  ui().tap({200, 260});  // the background below the buttons
  ui().advance(0.4);
  EXPECT_EQ(editor->frame().y(), 0);
  EXPECT_FALSE(editor->shareContentView()->isFirstResponder());

  // Done follows the two texts.
  ui().tap(*editor->shareTitleView());
  ASSERT_TRUE(editor->shareTitleView()->isFirstResponder());
  // Eight backspaces are more than enough to clear the two-character title. Done is disabled
  // whenever either text is empty.
  ASSERT_TRUE(ui().type("\b\b\b\b\b\b\b\b"));
  EXPECT_EQ(editor->shareTitleView()->text(), "");
  EXPECT_FALSE(editor->doneBtn()->isEnabled());
  ASSERT_TRUE(ui().type("新标题"));
  EXPECT_TRUE(editor->doneBtn()->isEnabled());
  ui().tap(*editor->shareContentView());
  ui().advance(0.4);
  // Forty backspaces clear the default content, which disables Done again.
  for (size_t i = 0; i < 40; ++i) ASSERT_TRUE(ui().type("\b"));
  EXPECT_FALSE(editor->doneBtn()->isEnabled());
  ASSERT_TRUE(ui().type("来读书"));
  EXPECT_TRUE(editor->doneBtn()->isEnabled());

  // Tapping the background brings the editor back down, so Done is at its laid-out place.
  ui().tap({200, 400});  // back down so the buttons are where they were laid out
  ui().advance(0.4);
  ui().tap(*editor->doneBtn());
  ui().advance(0.4);
  EXPECT_FALSE(editor->superview());
  // Done copies both texts onto the page, removes the editor, re-enables Share and shows the
  // target sheet.
  EXPECT_EQ(page->shareTitle(), "新标题");
  EXPECT_EQ(page->shareContent(), "来读书");
  EXPECT_TRUE(share->isEnabled());

  // The target sheet: every button, Cancel included, changes nothing.
  auto sheet = ui::ActionSheet::front();
  ASSERT_TRUE(sheet);
  EXPECT_EQ(sheet->buttonTitleAtIndex(0), "微信朋友圈");
  EXPECT_EQ(sheet->buttonTitleAtIndex(1), "微信告诉朋友");
  // Choosing the first target leaves the page on top with its texts, and no alert is shown.
  sheet->dismissWithClickedButtonIndex(0, false);
  ui().advance(0.4);
  EXPECT_EQ(nav->topViewController(), page);
  EXPECT_EQ(page->shareTitle(), "新标题");
  EXPECT_FALSE(ui::AlertView::front());
}

TEST_F(WebPageTest, CancelledEditorEnablesShareAgainAndNoGoesStraightToTheSheet) {
  auto page = pushPage(true);
  auto share = shareButton(*page);
  ui().tap(*share);
  ui::AlertView::front()->dismissWithClickedButtonIndex(1, false);
  ui().advance(0.4);
  auto editor = page->wechatView();
  ASSERT_TRUE(editor);
  // Without an ad, the editor's title starts empty.
  EXPECT_EQ(editor->shareTitleView()->text(), "") << "without an ad there is no title";
  ui().tap(*editor->cancelBtn());
  ui().advance(0.4);
  EXPECT_FALSE(editor->superview());
  EXPECT_FALSE(page->wechatView());
  EXPECT_TRUE(share->isEnabled());
  // Cancel removes the editor and shows no target sheet.
  EXPECT_FALSE(ui::ActionSheet::front() && ui::ActionSheet::front()->isVisible());

  ui().tap(*share);
  // Button 0 skips the editor and goes straight to the target sheet.
  ui::AlertView::front()->dismissWithClickedButtonIndex(0, false);
  ui().advance(0.4);
  auto sheet = ui::ActionSheet::front();
  ASSERT_TRUE(sheet && sheet->isVisible());
  sheet->dismissWithClickedButtonIndex(sheet->cancelButtonIndex(), false);
  ui().advance(0.4);
  // Cancelling the sheet leaves the default share content unchanged.
  EXPECT_EQ(page->shareContent(), OLWebViewController::kDefaultShareContent);
}

TEST_F(WebPageTest, ScreenshotOverAStandInPage) {
  auto page = pushPage();
  ASSERT_TRUE(loaded(*page));
  ui().advance(0.5);
  // screenshot() returns the path of the written image, which must exist on disk.
  EXPECT_TRUE(fs::exists(ui().screenshot("shell-web-page")));
}

// ------------------------------------------------------------------------------- fetcher

TEST_F(WebPageTest, FetcherServesBundleFilesOnlyAndHonoursCancel) {
  WebPageFetcher fetcher;
  struct Row {
    const char* name;
    std::string url;
    bool ok;
  };
  // The bundle page and a file in the home folder are written before the rows are built. The two
  // expected logs match the two refused rows.
  const auto inside = *base::Bundle::pathForResource("mianze", "html");
  const fs::path outside = home() / "secret.html";
  std::ofstream(outside) << "<p>secret</p>";
  expectErrorLog("refused a local file outside the bundle");
  expectErrorLog("refused a local file outside the bundle");
  const std::vector<Row> rows = {
      {"bundle page", "file://" + inside.string(), true},
      {"file outside the bundle", "file://" + outside.string(), false},
      {"escape through ..", "file://" + (base::Bundle::resourcePath() / ".." / "README.md").string(), false},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    std::optional<ui::WebResponse> answer;
    fetcher.fetch({row.url, {}, 30}, [&](ui::WebResponse r) { answer = std::move(r); });
    // The callback never runs inside fetch(), even for a local file. The answer only comes once
    // the run loop turns.
    EXPECT_FALSE(answer) << "answers arrive on a later turn";
    runUntilIdle();
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->error.empty(), row.ok);
    // The outside file's text never reaches a response body, whether the fetch is refused or not.
    EXPECT_EQ(answer->body.find("secret"), std::string::npos);
  }

  bool called = false;
  // One network fetch and one file fetch are each cancelled right away. After half a second and an
  // idle run loop, neither callback has run and no request is still counted as running.
  int id = fetcher.fetch({server.url("/help.html"), {}, 30}, [&](ui::WebResponse) { called = true; });
  fetcher.cancel(id);
  int fileId = fetcher.fetch({"file://" + inside.string(), {}, 30}, [&](ui::WebResponse) { called = true; });
  fetcher.cancel(fileId);
  runFor(0.5);
  runUntilIdle();
  EXPECT_FALSE(called);
  EXPECT_EQ(fetcher.runningCount(), 0u);
}

}  // namespace
