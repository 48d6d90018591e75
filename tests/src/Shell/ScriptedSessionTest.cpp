// A scripted session against the whole application, as `pelmaro --input` plays it: a tap on
// the store tab, then a picture of the window.
#include <gtest/gtest.h>

#include "Shell/AppDelegate.h"
#include "ReadCore/Library/JWBookManager.h"
#include "Shell/HVZRootVC.h"
#include "Utilites/ToolUtility.h"
#include "base/Files.h"
#include "base/UserDefaults.h"
#include "gfx/Image.h"
#include "host/HeadlessHost.h"
#include "host/Script.h"
#include "src/Shell/ShellTestSupport.h"
#include "ui/Application.h"
#include "ui/NavigationController.h"

namespace {

// Adds nothing to shelltest::StandinTest, so each test here runs with that fixture's setup and its
// helpers such as outputDir() and home().
class ScriptedSession : public shelltest::StandinTest {};

TEST_F(ScriptedSession, TapsTheStoreTabAndTakesAPicture) {
  // A stored curVersion equal to the running version, together with isHaveAddBook, makes the
  // launch a repeat launch. The launch table in ShellTest shows that a repeat launch puts the tab
  // root in the window, while a first install puts TutoriaViewController there.
  base::UserDefaults::standard().setString("curVersion", ToolUtility::appVersionNumberDisplayString());
  base::UserDefaults::standard().setBool("isHaveAddBook", true);
  // The headless host is installed before the application launches because the host's advance()
  // and the script's waits drive all later timing.
  auto host = host::HeadlessHost::install();
  auto app = AppDelegate::create();
  ui::Application::shared().setDelegate(app);
  ui::Application::shared().launch({});
  host->advance(0.5);
  // The tab root is the first controller on the stack of the window's root navigation controller.
  auto nav = std::dynamic_pointer_cast<ui::NavigationController>(ui::rootViewController(*app->window()));
  ASSERT_TRUE(nav && !nav->viewControllers().empty());
  auto root = std::dynamic_pointer_cast<HVZRootVC>(nav->viewControllers().front());
  ASSERT_TRUE(root);
  // Index 0 is the shelf tab. Checking it here is what lets the later check for index 1 prove that
  // the scripted tap changed the tab.
  ASSERT_EQ(root->selectedIndex(), 0);

  const auto picture = outputDir() / "script-store-tab.png";
  // The script has a comment line, a tap at window point (187, 642), a one-second wait and a shot
  // written to the given path. It is parsed first and runs only when parsing reported no error.
  const auto parsed = host::parseScript(
      "# the middle tab of the bar at the bottom\n"
      "tap 187 642\n"
      "wait 1\n"
      "shot " +
      picture.string() + "\n");
  ASSERT_FALSE(parsed.error) << parsed.error->describe();
  auto failed = host::runScript(*host, parsed.commands);
  ASSERT_FALSE(failed) << failed->describe();
  EXPECT_EQ(root->selectedIndex(), 1);
  // 750 by 1334 pixels is the 375 by 667 point window drawn at twice its size.
  auto image = gfx::Image::fromFile(picture, 2);
  ASSERT_FALSE(image.isEmpty());
  EXPECT_EQ(image.pixelWidth(), 750);
  EXPECT_EQ(image.pixelHeight(), 1334);
}

// A push names a downloadable book; the script taps the page's download button, waits, goes
// back, and the shelf shows the downloaded book.
TEST_F(ScriptedSession, APushedBookIsDownloadedOntoTheShelf) {
  base::UserDefaults::standard().setString("curVersion", ToolUtility::appVersionNumberDisplayString());
  base::UserDefaults::standard().setBool("isHaveAddBook", true);
  auto host = host::HeadlessHost::install();
  auto app = AppDelegate::create();
  ui::Application::shared().setDelegate(app);
  ui::LaunchOptions options;
  // pushtype 0 together with a bookid is the kind of push that opens a book page. ShellTest's push
  // rows show that other kinds only show their text, so this launch opens book 42's page.
  options.remoteNotification = std::make_shared<const base::Json>(
      base::Json{{"aps", {{"alert", "新书"}}}, {"params", {{"pushtype", 0}, {"bookid", 42}}}});
  ui::Application::shared().launch(options);
  host->advance(0.5);

  const auto page = outputDir() / "script-push-book-page.png";
  const auto shelf = outputDir() / "script-push-book-shelf.png";
  // The script waits for the page, shoots it, taps the download button and waits 3 s for the
  // download. It then taps back, waits and shoots the shelf.
  const auto parsed = host::parseScript("wait 1\nshot " + page.string() +
                                        "\n# the download button along the bottom\ntap 187 645\nwait 3\n"
                                        "# the back button\ntap 22 42\nwait 1\nshot " +
                                        shelf.string() + "\n");
  ASSERT_FALSE(parsed.error) << parsed.error->describe();
  auto failed = host::runScript(*host, parsed.commands);
  ASSERT_FALSE(failed) << failed->describe();

  // The downloaded file is named after the book and lands in the Downloads folder under the test's
  // home.
  const auto file = home() / "Library/Application Support/Downloads/山海杂记.txt";
  EXPECT_TRUE(base::isRegularFile(file));
  auto books = JWBookManager::manager().allBooks();
  ASSERT_FALSE(books.empty());
  // The first book in the library must be the one that was just downloaded.
  EXPECT_EQ(books.front()->bookName(), "山海杂记");
  auto nav = std::dynamic_pointer_cast<ui::NavigationController>(ui::rootViewController(*app->window()));
  ASSERT_TRUE(nav);
  // No controller is still presented, so the back tap dismissed the pushed page's stack.
  EXPECT_FALSE(nav->presentedViewController());
  EXPECT_FALSE(gfx::Image::fromFile(shelf, 2).isEmpty());
}

}  // namespace
