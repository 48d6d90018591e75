// The application object and the tab root: launches, start-up order, life cycle, push,
// handed-over files, update check, tab switching and the first-run library mend.
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"

#include <sys/stat.h>

#include <algorithm>

#include <base/Bundle.h>
#include <base/Files.h>
#include <base/Log.h>
#include <base/Notifications.h>
#include <base/Settings.h>
#include <base/UserDefaults.h>
#include <gtest/gtest.h>
#include <standin/StandinServer.h>
#include <base/Shared.h>
#include <nlohmann/json.hpp>
#include <ui/AlertView.h>
#include <ui/BarLabel.h>
#include <ui/Host.h>
#include <ui/Application.h>
#include <ui/Device.h>
#include <ui/Label.h>
#include <ui/NavigationController.h>
#include <ui/NavigationItem.h>
#include <ui/Screen.h>
#include <ui/TabBar.h>
#include <ui/Window.h>
#include <ui/testing/Harness.h>

#include "OnlineSources/OLBookSwapManager.h"
#include "OnlineSources/Records/VQOLBookChapter.h"
#include "OnlineSources/Records/VQOLBookToc.h"
#include "ReadCore/Library/JWBookManager.h"
#include "ReadCore/Library/XRBook.h"
#include "Shelf/HVZBookShelfVC.h"
#include "Shelf/HVZTutrialShelfView.h"
#include "Shell/AppDelegate.h"
#include "Shell/HVZRootVC.h"
#include "Shell/HVZSettingVC.h"
#include "Shell/TutoriaViewController.h"
#include "Shell/XRAboutViewController.h"
#include "Store/HVZBookStoreVC.h"
#include "Store/Records/VQBook.h"
#include "Store/XRBookDetailViewController.h"
#include "Utilites/JWImageCacheManager.h"
#include "Utilites/JWNetworkStatusManagement.h"
#include "Utilites/Network/XROnlineParmManager.h"
#include "Utilites/ToolUtility.h"
#include "svc/Push.h"
#include "src/Shell/ShellTestSupport.h"
#include "Utilites/NotificationNames.h"

namespace {

namespace fs = std::filesystem;

// Helpers for launching the whole application, marking a home as launched before, finding the tab
// root and recording notification names.
class ShellTest : public shelltest::StandinTest {
 protected:
  // The new AppDelegate becomes the shared application's delegate before launch. The 0.1 s run
  // lets start-up work that follows the launch call complete.
  std::shared_ptr<AppDelegate> launch(const ui::LaunchOptions& options = {}) {
    auto app = AppDelegate::create();
    ui::Application::shared().setDelegate(app);
    ui::Application::shared().launch(options);
    runFor(0.1);
    return app;
  }
  // A later launch of the same version, on a home that already went through its first one.
  void markLaunchedBefore(const std::string& version = ToolUtility::appVersionNumberDisplayString()) {
    base::UserDefaults::standard().setString("curVersion", version);
    base::UserDefaults::standard().setBool("isHaveAddBook", true);
  }
  std::shared_ptr<HVZRootVC> rootOf(const AppDelegate& app) {
    auto nav = std::dynamic_pointer_cast<ui::NavigationController>(ui::rootViewController(*app.window()));
    // Returns null instead of failing when the window root is no navigation controller with a
    // stack, for example while the tutorial is the root.
    if (!nav || nav->viewControllers().empty()) return nullptr;
    return std::dynamic_pointer_cast<HVZRootVC>(nav->viewControllers().front());
  }
  // The observer is registered with an empty name and no sender, and here collects every posted
  // name. Its handle lives until this function returns, so only names posted during action are
  // kept.
  std::vector<std::string> namesPosted(const std::function<void()>& action) {
    std::vector<std::string> names;
    auto watch = base::NotificationCenter::defaultCenter().addObserver(
        "", nullptr, [&](const base::Notification& n) { names.push_back(n.name); });
    action();
    return names;
  }
};

// ------------------------------------------------------------------------------- launches

TEST_F(ShellTest, LaunchTableDecidesTutorialStarterLibraryAndFirstLaunchResets) {
  // Each row gives the stored version (none on a fresh install), whether the user's own one-book
  // library and flag exist, and the expected first-install result. It also says whether the three
  // starter books must be installed.
  struct Row {
    const char* name;
    std::optional<std::string> storedVersion;
    bool haveAddBook;
    bool firstInstall;
    bool starterInstalled;
  };
  const std::string running = ToolUtility::appVersionNumberDisplayString();
  // A fresh install is a first install and gets the starter books. An update is also a first
  // install, but keeps the user's library. The same version is a repeat launch.
  const std::vector<Row> rows = {
      {"fresh install", std::nullopt, false, true, true},
      {"update", std::string("0.9.0"), true, true, false},
      {"same version", running, true, false, false},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    // Every row starts from cleared shared instances, observers, defaults and Library folder, so
    // no row's launch leaks into the next.
    base::resetSharedInstances();
    base::NotificationCenter::defaultCenter().removeAll();
    auto& d = base::UserDefaults::standard();
    for (const char* key : {"curVersion", "isHaveAddBook", "haveEvaluateChecked", "firshRead"}) d.remove(key);
    fs::remove_all(home() / "Library");
    if (row.storedVersion) d.setString("curVersion", *row.storedVersion);
    if (row.haveAddBook) d.setBool("isHaveAddBook", true);
    if (row.haveAddBook) {
      // The user's own library, which no launch may replace.
      base::createDirectories(home() / "Library/Application Support/ReadCore");
      ASSERT_TRUE(
          base::writeFile(home() / "Library/Application Support/ReadCore/bookrecord.json",
                          R"([{"bookName": "我的书", "bookId": "vq_77", "onlineBook": true, "vq_onlineBook": true}])"));
    }

    auto app = launch();
    // After any launch curVersion holds the running version. haveEvaluateChecked exists, and
    // firshRead is true, only after a first install.
    EXPECT_EQ(app->bFirstInstall(), row.firstInstall);
    EXPECT_EQ(d.stringForKey("curVersion"), running);
    EXPECT_EQ(d.objectExists("haveEvaluateChecked"), row.firstInstall);
    EXPECT_EQ(d.boolForKey("firshRead"), row.firstInstall);
    auto root = ui::rootViewController(*app->window());
    if (row.firstInstall) {
      // A first install shows the tutorial as the window root. Any other launch shows the tab
      // root.
      EXPECT_TRUE(std::dynamic_pointer_cast<TutoriaViewController>(root));
    } else {
      EXPECT_TRUE(rootOf(*app));
    }
    // isHaveAddBook is set after every launch, including a fresh install that had no flag.
    EXPECT_TRUE(d.boolForKey("isHaveAddBook"));
    auto books = JWBookManager::manager().allBooks();
    if (row.starterInstalled) {
      ASSERT_EQ(books.size(), 3u);
      // The starter covers are copied into the Images folder under their bookThumb names. The
      // first book's cover is starter_cover_1, and it must load as a non-empty image.
      EXPECT_EQ(books[0]->bookThumb(), "starter_cover_1");
      for (const auto& b : books)
        EXPECT_TRUE(fs::exists(home() / "Library/Application Support/Images" / b->bookThumb())) << b->bookThumb();
      EXPECT_FALSE(books[0]->coverImg().isEmpty());
    } else {
      // The existing one-book library is kept exactly as it was.
      ASSERT_EQ(books.size(), 1u);
      EXPECT_EQ(books[0]->bookName(), "我的书");
    }
    // The application is terminated and reset, so the next row launches a new one.
    ui::Application::shared().terminate();
    ui::resetForTesting();
  }
}

TEST_F(ShellTest, StartUpPreparesItsFoldersAndSendsAnInstallPingThatNamesNoMachine) {
  auto app = launch();
  // The download and font folders exist, the install ping reached only the configured host and
  // carries neither a hardware address nor the device name in the clear.
  EXPECT_TRUE(fs::is_directory(home() / "Library/Application Support/Downloads"));
  EXPECT_TRUE(fs::is_directory(home() / "Library/Application Support/ReadCore/TTFFont"));
  // Waits until the ping reaches the path built from analyticsAppKey(), because it is sent
  // asynchronously after launch.
  ASSERT_TRUE(runUntil([&] { return server.hits("/analytics/ping/" + AppDelegate::analyticsAppKey() + "/") > 0; }));
  auto ping = server.journalFor("/analytics/ping/" + AppDelegate::analyticsAppKey() + "/").front();
  // The mac parameter is an empty string and devicename differs from the device's name. idfa
  // equals the advertising identifier.
  EXPECT_EQ(ping.param("mac"), "");
  EXPECT_NE(ping.param("devicename"), ui::Device::current().name());
  EXPECT_EQ(ping.param("idfa"), ui::Device::current().advertisingIdentifier());
}

TEST_F(ShellTest, ALibraryThatCannotBeSavedIsToldOnce) {
  auto app = launch();
  runUntilIdle();
  while (auto alert = ui::AlertView::front()) alert->dismissWithClickedButtonIndex(0, false);
  // Expected twice, matching the two addBook calls made while the write fault is set.
  expectErrorLog("injected fault");
  expectErrorLog("injected fault");
  // Every atomic write fails until the fault is set back to None.
  base::testing::setAtomicWriteFault(base::testing::AtomicWriteFault::Write);
  auto& library = JWBookManager::manager();
  for (int i = 0; i < 2; ++i) {
    auto book = std::make_shared<XRBook>();
    book->setBookName("满盘" + std::to_string(i));
    book->setBookPath("Documents/满盘" + std::to_string(i) + ".txt");
    library.addBook(book);
  }
  runFor(0.1);
  base::testing::setAtomicWriteFault(base::testing::AtomicWriteFault::None);
  EXPECT_TRUE(library.libraryWriteFailed());
  auto alerts = ui::AlertView::visibleAlerts();
  // Two failed saves still give exactly one alert.
  ASSERT_EQ(alerts.size(), 1u);
  EXPECT_EQ(alerts.front()->message(), AppDelegate::kLibraryNotSavedMessage);
  alerts.front()->dismissWithClickedButtonIndex(0, false);
  // The next write that succeeds ends the failure.
  auto later = std::make_shared<XRBook>();
  later->setBookName("有空");
  later->setBookPath("Documents/有空.txt");
  // Once the fault is cleared, the next successful save clears libraryWriteFailed.
  library.addBook(later);
  EXPECT_FALSE(library.libraryWriteFailed());
}

TEST_F(ShellTest, ALaunchByPushOpensTheBookOverTheRootAndAnnouncesTheHandedOverFile) {
  markLaunchedBefore();
  ui::LaunchOptions options;
  options.remoteNotification = std::make_shared<const base::Json>(
      base::Json{{"aps", {{"alert", "新书"}}}, {"params", {{"pushtype", 0}, {"bookid", 42}}}});
  // The launch carries both a book push and a handed-over file with an upper-case suffix.
  options.url = "file:///tmp/Book.EPUB";
  std::vector<base::Json> announced;
  auto watch = base::NotificationCenter::defaultCenter().addObserver(
      notify::kOutFileURL, nullptr, [&](const base::Notification& n) { announced.push_back(n.userInfo()); });
  auto app = launch(options);
  // pushState is kPushLaunch right after launch, before the page opens.
  EXPECT_EQ(app->pushState(), AppDelegate::kPushLaunch);
  runFor(0.5);
  // After 0.5 s the book page is presented over the tab root, inside its own navigation
  // controller.
  auto presented = rootOf(*app)->navigationController()->presentedViewController();
  auto nav = std::dynamic_pointer_cast<ui::NavigationController>(presented);
  ASSERT_TRUE(nav);
  auto page = std::dynamic_pointer_cast<XRBookDetailViewController>(nav->viewControllers().front());
  ASSERT_TRUE(page);
  EXPECT_EQ(page->book()->bookID(), 42);
  EXPECT_TRUE(page->bFromPush());
  // A launch by push opens the page without asking first.
  EXPECT_FALSE(ui::AlertView::front());
  ASSERT_EQ(announced.size(), 1u);
  // The file is announced once, with its URL unchanged.
  EXPECT_EQ(announced[0]["url"], "file:///tmp/Book.EPUB");
}

// A page pushed on the root's blue bar shows its back chevron in white, like its title: no stroke
// of the button is darker than the bar, and its strokes are white.
TEST_F(ShellTest, APushedPageShowsAWhiteBackChevronOnTheBlueBar) {
  markLaunchedBefore();
  auto app = launch();
  // From the settings tab, as a person gets there.
  auto root = rootOf(*app);
  auto tabs = root->tabBarController();
  tabs->setSelectedIndex(2);
  // setSelectedIndex followed by the delegate call takes the same path as a user's tab change.
  root->tabBarControllerDidSelectViewController(*tabs, *root->settingVC());
  runFor(0.3);
  auto about = std::make_shared<XRAboutViewController>();
  root->navigationController()->pushViewController(about, false);
  runFor(0.5);
  app->window()->layoutIfNeeded();
  ASSERT_FALSE(root->navigationController()->isNavigationBarHidden());
  ASSERT_FALSE(about->navigationItem().leftBarButtonItems().empty());
  auto back = about->navigationItem().leftBarButtonItems().back()->customView();
  ASSERT_TRUE(back && back->window());
  auto shot = app->window()->renderImage();
  shot.writePng(ui::testing::Harness::outputDir() / "pushed-page-back-chevron.png");
  // The back button's rect in window points, multiplied by the image scale, gives the pixel range
  // that is scanned.
  const gfx::Rect r = back->convertRectTo(back->bounds(), nullptr);
  const double s = shot.scale();
  double darkest = 1, whitest = 0;
  for (int y = int(r.origin.y * s); y < int((r.origin.y + r.size.height) * s); ++y)
    for (int x = int(r.origin.x * s); x < int((r.origin.x + r.size.width) * s); ++x) {
      auto c = shot.pixelColor(x, y);
      // Luminance uses the weights 0.2126, 0.7152 and 0.0722. darkest is the lowest luminance
      // found in the rect, and must stay above 0.45. whitest is the largest per-pixel minimum
      // channel, so a value above 0.9 means some pixel is near white in all three channels.
      darkest = std::min(darkest, 0.2126 * c.r + 0.7152 * c.g + 0.0722 * c.b);
      whitest = std::max(whitest, std::min({c.r, c.g, c.b}));
    }
  EXPECT_GT(darkest, 0.45) << "a dark stroke on the blue bar";
  EXPECT_GT(whitest, 0.9) << "no white stroke";
}

TEST_F(ShellTest, StartUpRequestsThatFindNoServerSayEachSoOnce) {
  markLaunchedBefore();
  // With the server stopped, every start-up request fails.
  server.stop();
  auto app = launch();
  runFor(150);  // the online parameters' seven tries with their pauses (2 to 60 s) between them
  runUntilIdle();
  const auto lines = loggedLines();
  // Each failure must be logged once in total, not once per retry.
  for (const char* what : {"online parameters: no usable answer from", "install ping: not delivered"}) {
    SCOPED_TRACE(what);
    EXPECT_EQ(std::count_if(lines.begin(), lines.end(),
                            [&](const std::string& l) { return l.find(what) != std::string::npos; }),
              1);
  }
}

TEST_F(ShellTest, AFileHandedOverThatIsNoRegularFileIsRefused) {
  markLaunchedBefore();
  launch();
  const fs::path fifo = home() / "pipe.txt";
  // A named pipe and a folder both carry accepted suffixes, but neither is a regular file.
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0644), 0);
  fs::create_directories(home() / "folder.epub");
  std::vector<std::string> urls;
  auto watch = base::NotificationCenter::defaultCenter().addObserver(
      notify::kOutFileURL, nullptr,
      [&](const base::Notification& n) { urls.push_back(n.userInfo()["url"].get<std::string>()); });
  for (const fs::path& p : {fifo, home() / "folder.epub"}) {
    expectErrorLog("not a regular file");
    // The call still returns true. The refusal shows only as an error log, with no announcement
    // and no alert, unlike the unsupported suffixes in the handed-over-files table.
    EXPECT_TRUE(ui::Application::shared().openURLFromOutside("file://" + p.string()));
  }
  EXPECT_TRUE(urls.empty());
  EXPECT_FALSE(ui::AlertView::front());
}

TEST_F(ShellTest, FirstRunWithAnUnreadableLibraryNeverRemovesIt) {
  const fs::path library = home() / "Library/Application Support/ReadCore/bookrecord.json";
  fs::create_directories(library);  // there, and cannot be read as a file
  ASSERT_TRUE(base::writeFile(library / "mine", "kept"));
  // The unreadable library must produce all three of these error messages.
  expectErrorLog("cannot be read");
  expectErrorLog("could not be read");
  expectErrorLog("set aside");
  launch();
  runUntilIdle();
  // The user's file may stay in place or be moved to a sibling named with ".broken-1". Either
  // counts, as long as its content survives.
  const bool kept = base::readFile(library / "mine") == std::optional<std::string>("kept") ||
                    base::readFile(library.string() + ".broken-1/mine") == std::optional<std::string>("kept");
  EXPECT_TRUE(kept);
}

// ------------------------------------------------------------------------------- first-run mend

TEST_F(ShellTest, FirstRunKeepsANonEmptyLibraryAndSkipsTheStarterBooks) {
  const fs::path library = home() / "Library/Application Support/ReadCore/bookrecord.json";
  base::createDirectories(library.parent_path());
  const std::string mine = R"([{"bookName": "旧书", "bookId": "vq_5", "onlineBook": true, "vq_onlineBook": true}])";
  ASSERT_TRUE(base::writeFile(library, mine));
  std::vector<std::string> lines;
  // setLogSink returns the previous sink, which is restored right after launch.
  auto previous = base::setLogSink([&](base::LogLevel, std::string_view line) { lines.emplace_back(line); });
  auto app = launch();
  base::setLogSink(previous);
  auto books = JWBookManager::manager().allBooks();
  ASSERT_EQ(books.size(), 1u);
  EXPECT_EQ(books[0]->bookName(), "旧书");
  EXPECT_TRUE(base::UserDefaults::standard().boolForKey("isHaveAddBook"));
  // No starter cover is copied when the library is kept.
  EXPECT_FALSE(fs::exists(home() / "Library/Application Support/Images/starter_cover_1"));
  // The launch must log a line containing "kept it".
  EXPECT_TRUE(std::any_of(lines.begin(), lines.end(),
                          [](const std::string& l) { return l.find("kept it") != std::string::npos; }));
}

TEST_F(ShellTest, FirstRunWithAnEmptyLibraryInstallsTheStarterBooks) {
  const fs::path library = home() / "Library/Application Support/ReadCore/bookrecord.json";
  base::createDirectories(library.parent_path());
  // A library of "[]" counts as empty, so the first run installs the three starter books.
  ASSERT_TRUE(base::writeFile(library, "[]"));
  launch();
  EXPECT_EQ(JWBookManager::manager().allBooks().size(), 3u);
}

// ------------------------------------------------------------------------------- life cycle

TEST_F(ShellTest, BackgroundWithoutCachingBeginsNoTask) {
  markLaunchedBefore();
  auto app = launch();
  auto& application = ui::Application::shared();
  // The badge is set to 5 so that entering the background can be seen to reset it to 0.
  application.setApplicationIconBadgeNumber(5);
  auto names = namesPosted([&] { application.enterBackground(); });
  EXPECT_NE(std::find(names.begin(), names.end(), "gotoBackground"), names.end());
  EXPECT_EQ(application.applicationIconBadgeNumber(), 0);
  // With nothing caching, no background task is begun and the app's handle stays invalid.
  EXPECT_EQ(application.backgroundTaskCount(), 0u);
  EXPECT_EQ(app->backgroundTask(), ui::kInvalidBackgroundTask);
}

TEST_F(ShellTest, BackgroundWhileCachingHoldsATaskUntilTheForeground) {
  markLaunchedBefore();
  auto app = launch();
  auto book = std::make_shared<XRBook>();
  book->setBookId("vq_9");
  book->setIsOnlineBook(true);
  book->setIsVQOnlineBook(true);
  // The online book and its one-chapter list are stored first, so the queue has a chapter to
  // fetch.
  JWBookManager::manager().addBook(book);
  VQOLBookToc toc;
  toc.chapters().push_back(std::make_shared<VQOLBookChapter>());
  toc.chapters().back()->setChapterURL("http://books.example.org/lamp/1.html");
  JWBookManager::manager().saveVQOnlineBookChapterList(toc, "vq_9");
  // The 30 s delay keeps the chapter request open, so a download is still running when the app
  // goes to the background.
  server.setKnobs("/t/parser/", {.delay = 30});  // the chapter stays in flight
  auto& queue = OLBookSwapManager::manager();
  queue.addSwapBook(book, 0, 10);
  queue.doSwap();
  auto alert = ui::AlertView::front();
  ASSERT_TRUE(alert);
  EXPECT_EQ(alert->message(), OLBookSwapManager::kAskMessage);
  // Button 1 of the ask alert starts the download.
  alert->dismissWithClickedButtonIndex(1, false);
  // (runFor would wait out the held request)
  ASSERT_TRUE(runUntil([&] { return queue.isHaveBookDownloading(); }, 30));

  auto& application = ui::Application::shared();
  application.enterBackground();
  // One background task is held while a book downloads, and entering the foreground ends it.
  EXPECT_EQ(application.backgroundTaskCount(), 1u);
  EXPECT_NE(app->backgroundTask(), ui::kInvalidBackgroundTask);
  // With a task held the queue resumed without asking.
  EXPECT_TRUE(queue.isHaveBookDownloading());
  EXPECT_FALSE(ui::AlertView::front());
  application.enterForeground();
  EXPECT_EQ(application.backgroundTaskCount(), 0u);
  EXPECT_EQ(app->backgroundTask(), ui::kInvalidBackgroundTask);
  queue.pauseAll();  // withdraws the held chapter request
}

TEST_F(ShellTest, ForegroundPostsItsFourNotificationsInOrder) {
  markLaunchedBefore();
  launch();
  auto& application = ui::Application::shared();
  application.enterBackground();
  auto names = namesPosted([&] { application.enterForeground(); });
  std::vector<std::string> ours;
  // Other notifications may be posted in between. Only these four are kept, and they must arrive
  // in this order.
  for (const auto& n : names)
    if (n == "readingCurTimeNotification" || n == "checkOnlineBookUpdated" || n == "checkShelfNotification" ||
        n == "gotoForgeround")
      ours.push_back(n);
  EXPECT_EQ(ours, (std::vector<std::string>{"readingCurTimeNotification", "checkOnlineBookUpdated",
                                            "checkShelfNotification", "gotoForgeround"}));
}

TEST_F(ShellTest, BatteryLevelFollowsTheDeviceAndUnknownIsZero) {
  markLaunchedBefore();
  auto app = launch();
  ui::Device::current().setBatteryLevel(0.5);
  EXPECT_FLOAT_EQ(app->batteryLevel(), 0.5f);
  // A battery level of -1 means unknown and is reported as 0.
  ui::Device::current().setBatteryLevel(-1);
  EXPECT_FLOAT_EQ(app->batteryLevel(), 0.f);
}

// ------------------------------------------------------------------------------- push

const base::Json kBookPush = {{"aps", {{"alert", "《长夜灯火》更新了"}}},
                              {"params", {{"pushtype", 0}, {"bookid", 1002}}}};

TEST_F(ShellTest, PushWhileActiveAsksAndGotoOpensTheBookPage) {
  markLaunchedBefore();
  auto app = launch();
  // While the app is active, the push shows an alert with Know and Goto buttons. Nothing is
  // presented until Goto is chosen.
  ui::Application::shared().receiveRemoteNotification(kBookPush);
  EXPECT_EQ(app->pushState(), AppDelegate::kPushActive);
  auto alert = ui::AlertView::front();
  ASSERT_TRUE(alert);
  EXPECT_EQ(alert->title(), "Pelmaro");
  EXPECT_EQ(alert->message(), "《长夜灯火》更新了");
  ASSERT_EQ(alert->numberOfButtons(), 2);
  EXPECT_EQ(alert->buttonTitleAtIndex(0), base::Bundle::localizedString("Know"));
  EXPECT_EQ(alert->buttonTitleAtIndex(1), base::Bundle::localizedString("Goto"));
  auto nav = rootOf(*app)->navigationController();
  EXPECT_FALSE(nav->presentedViewController());
  alert->dismissWithClickedButtonIndex(1, false);
  runFor(0.5);
  auto presented = std::dynamic_pointer_cast<ui::NavigationController>(nav->presentedViewController());
  ASSERT_TRUE(presented);
  auto page = std::dynamic_pointer_cast<XRBookDetailViewController>(presented->viewControllers().front());
  ASSERT_TRUE(page);
  EXPECT_EQ(page->book()->bookID(), 1002);
  // The stored push payload is cleared once the page has opened.
  EXPECT_FALSE(app->pushUserInfo());
  // Its back button dismisses the presented stack.
  page->doBack();
  runFor(0.5);
  EXPECT_FALSE(nav->presentedViewController());
}

TEST_F(ShellTest, PushFromTheBackgroundOpensTheBookPageWithoutAsking) {
  markLaunchedBefore();
  auto app = launch();
  auto& application = ui::Application::shared();
  application.enterBackground();
  // A push received in the background shows no alert. The page opens after entering the
  // foreground, and the push counts as handled once.
  application.receiveRemoteNotification(kBookPush);
  EXPECT_EQ(app->pushState(), AppDelegate::kPushFromBackground);
  EXPECT_FALSE(ui::AlertView::front());
  application.enterForeground();
  runFor(0.5);
  auto presented = std::dynamic_pointer_cast<ui::NavigationController>(
      rootOf(*app)->navigationController()->presentedViewController());
  ASSERT_TRUE(presented);
  EXPECT_TRUE(std::dynamic_pointer_cast<XRBookDetailViewController>(presented->viewControllers().front()));
  EXPECT_EQ(svc::Push::handledNotificationCount(), 1u);
}

TEST_F(ShellTest, PushOfOtherKindsOnlyShowsItsText) {
  struct Row {
    const char* name;
    base::Json payload;
    bool alert;
  };
  // Any push that is not pushtype 0 shows its text in a one-button alert and opens nothing. A push
  // without aps shows nothing at all. Doubles far outside the integer range, and a pushtype given
  // as text, are not book pushes.
  const std::vector<Row> rows = {
      {"another pushtype", {{"aps", {{"alert", "公告"}}}, {"params", {{"pushtype", 3}}}}, true},
      {"no params", {{"aps", {{"alert", "公告"}}}}, true},
      {"no aps", {{"params", {{"pushtype", 0}, {"bookid", 1}}}}, false},
      // Kinds that no 64-bit integer holds, and a text, are no book push.
      {"a huge pushtype", {{"aps", {{"alert", "公告"}}}, {"params", {{"pushtype", 1e300}, {"bookid", 1}}}}, true},
      {"a huge negative pushtype",
       {{"aps", {{"alert", "公告"}}}, {"params", {{"pushtype", -1e300}, {"bookid", 1}}}},
       true},
      {"the fuzzed pushtype", {{"aps", {{"alert", "公告"}}}, {"params", {{"pushtype", 2.2e34}, {"bookid", 1}}}}, true},
      {"a text pushtype", {{"aps", {{"alert", "公告"}}}, {"params", {{"pushtype", "3"}, {"bookid", 1}}}}, true},
  };
  markLaunchedBefore();
  auto app = launch();
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    ui::Application::shared().receiveRemoteNotification(row.payload);
    auto alert = ui::AlertView::front();
    EXPECT_EQ(bool(alert), row.alert);
    if (alert) {
      EXPECT_EQ(alert->message(), "公告");
      EXPECT_EQ(alert->numberOfButtons(), 1);
      alert->dismissWithClickedButtonIndex(0, false);
      runFor(0.1);
    }
    // After every row nothing is presented over the root.
    EXPECT_FALSE(rootOf(*app)->navigationController()->presentedViewController());
  }
  // From the background, a pushtype that no integer holds opens no book page either.
  auto& application = ui::Application::shared();
  // The background path is checked separately, because it opens pages without asking first.
  application.enterBackground();
  application.receiveRemoteNotification(
      base::Json{{"aps", {{"alert", "公告"}}}, {"params", {{"pushtype", 2.2e34}, {"bookid", 1}}}});
  application.enterForeground();
  runFor(0.5);
  EXPECT_FALSE(rootOf(*app)->navigationController()->presentedViewController());
}

TEST_F(ShellTest, PushRegistrationKeepsTheTokenOutOfTheLogAndSetsTheAlias) {
  std::vector<std::string> lines;
  // Logging is captured through launch and push registration, so every line can be searched for
  // the device token.
  auto previous = base::setLogSink([&](base::LogLevel, std::string_view line) { lines.emplace_back(line); });
  markLaunchedBefore();
  auto app = launch();
  runFor(0.2);
  base::setLogSink(previous);
  ASSERT_TRUE(svc::Push::hasDeviceToken());
  const std::string token = svc::Push::deviceToken();
  for (const auto& l : lines) EXPECT_EQ(l.find(token), std::string::npos) << l;
  std::string alias = ui::Device::current().advertisingIdentifier();
  // The alias is the advertising identifier with all hyphens removed.
  alias.erase(std::remove(alias.begin(), alias.end(), '-'), alias.end());
  EXPECT_EQ(svc::Push::alias(), alias);
  // The channel and the app key must equal the fixed strings shown.
  EXPECT_EQ(svc::Push::channel(), "app store");
  EXPECT_EQ(svc::Push::appKey(), "push-app-key-placeholder");
}

// ------------------------------------------------------------------------------- handed-over files

TEST_F(ShellTest, HandedOverFilesAreAnnouncedByTheirSuffixOrRefused) {
  struct Row {
    const char* url;
    bool announced;
    bool refused;
  };
  // .txt, .epub and .rar are accepted in any letter case and announced. "a.txt.zip" is judged by
  // its last suffix and refused, as is .pdf, with an alert. An http URL is neither announced nor
  // refused.
  const std::vector<Row> rows = {
      {"file:///home/u/A.TXT", true, false},     {"file:///home/u/b.epub", true, false},
      {"file:///home/u/c.Rar", true, false},     {"file:///home/u/a.txt.zip", false, true},
      {"file:///home/u/notes.pdf", false, true}, {"http://127.0.0.1/a.txt", false, false},
  };
  markLaunchedBefore();
  launch();
  for (const auto& row : rows) {
    SCOPED_TRACE(row.url);
    std::vector<std::string> urls;
    auto watch = base::NotificationCenter::defaultCenter().addObserver(
        notify::kOutFileURL, nullptr,
        [&](const base::Notification& n) { urls.push_back(n.userInfo()["url"].get<std::string>()); });
    // openURLFromOutside returns true for every row, including refused ones.
    EXPECT_TRUE(ui::Application::shared().openURLFromOutside(row.url));
    EXPECT_EQ(urls.size(), row.announced ? 1u : 0u);
    if (row.announced) {
      EXPECT_EQ(urls[0], row.url);
    }
    auto alert = ui::AlertView::front();
    EXPECT_EQ(bool(alert), row.refused);
    if (alert) {
      EXPECT_EQ(alert->message(), base::Bundle::localizedString("Do not support this file type"));
      alert->dismissWithClickedButtonIndex(0, false);
      runFor(0.1);
    }
  }
}

// ------------------------------------------------------------------------------- update check

TEST_F(ShellTest, EveryLoadOfTheParametersChecksForANewerVersion) {
  // The parameters come back as a key/value list. latest_version 9.0.0 is newer than the running
  // version, so loading them asks the user to update.
  server.setJson("/p/nokaru_rd1",
                 R"([{"key": "latest_version", "value": "9.0.0"}, {"key": "update_message", "value": "有新版本"},
                     {"key": "update_url", "value": "http://127.0.0.1/update"}, {"key": "gdt_appId", "value": "A-1"}])");
  markLaunchedBefore();
  auto app = launch();
  // Waits for the alert, because the parameters load asynchronously after launch.
  ASSERT_TRUE(runUntil([] { return ui::AlertView::front() != nullptr; }));
  auto alert = ui::AlertView::front();
  EXPECT_EQ(alert->message(), "有新版本");
  EXPECT_EQ(alert->buttonTitleAtIndex(0), "暂时不更新");
  EXPECT_EQ(alert->buttonTitleAtIndex(1), "更新");
  // The check stores checkUpdateTime.
  EXPECT_TRUE(base::UserDefaults::standard().dateForKey("checkUpdateTime"));
  alert->dismissWithClickedButtonIndex(0, false);
  runFor(0.1);
  // One second later the next load checks again.
  runFor(1.5);
  // Posting the load-finished notification by hand triggers another check, and the alert returns.
  base::NotificationCenter::defaultCenter().post("onlineConfigFinishedNoti");
  EXPECT_TRUE(ui::AlertView::front());
}

TEST_F(ShellTest, AnEqualOrNewerRunningVersionIsNeverAskedToUpdate) {
  // latest_version equals the running version, so no alert may appear, while the check time is
  // still stored.
  server.setJson("/p/nokaru_rd1",
                 R"([{"key": "latest_version", "value": ")" + ToolUtility::appVersionNumberDisplayString() + R"("}])");
  markLaunchedBefore();
  launch();
  runUntilIdle();
  EXPECT_TRUE(base::UserDefaults::standard().dateForKey("checkUpdateTime"));
  auto alert = ui::AlertView::front();
  EXPECT_FALSE(alert) << (alert ? alert->message() : "");
}

// The stand-in's own catalogue (what scripts/run serves) announces the running version, so a new
// user meets no update question; its knob announces a newer one whose "更新" opens an address.
TEST_F(ShellTest, TheStandInCatalogueOffersAnUpdateOnlyWhenItsKnobAnnouncesOne) {
  // Pointing online_param_base at the test server makes the launch load that server's own
  // catalogue.
  base::Settings::set("online_param_base", server.baseUrl());
  for (bool announce : {false, true}) {
    SCOPED_TRACE(announce ? "announced" : "catalogue");
    // nullopt leaves the catalogue announcing the running version. "9.0.0" announces a newer one.
    server.announceVersion(announce ? std::optional<std::string>("9.0.0") : std::nullopt);
    // Removing checkUpdateTime in each pass makes each pass start without an earlier check.
    base::UserDefaults::standard().remove("checkUpdateTime");
    markLaunchedBefore();
    auto app = launch();
    // Waits until a latest version is known, then until idle, so any alert has had its chance to
    // appear.
    ASSERT_TRUE(runUntil([] { return XROnlineParmManager::shareManager().getLatestVersion().has_value(); }));
    runUntilIdle();
    auto alert = ui::AlertView::front();
    if (!announce) {
      EXPECT_EQ(XROnlineParmManager::shareManager().getLatestVersion(), ToolUtility::appVersionNumberDisplayString());
      EXPECT_FALSE(alert) << (alert ? alert->message() : "");
    } else {
      ASSERT_TRUE(alert);
      ASSERT_EQ(alert->buttonTitleAtIndex(1), "更新");
      const auto opened = ui::Application::shared().openedURLs().size();
      // Button 1 opens exactly one URL, the server's /update address.
      alert->dismissWithClickedButtonIndex(1, false);
      runFor(0.1);
      ASSERT_EQ(ui::Application::shared().openedURLs().size(), opened + 1);
      EXPECT_EQ(ui::Application::shared().openedURLs().back(), server.url("/update"));
    }
    // The application and shared instances are reset before the next pass launches again.
    ui::Application::shared().terminate();
    ui::resetForTesting();
    base::resetSharedInstances();
  }
}

// ------------------------------------------------------------------------------- tab root

TEST_F(ShellTest, TabRootShowsShelfStoreAndSettingsWithTheirStyle) {
  markLaunchedBefore();
  auto app = launch();
  auto root = rootOf(*app);
  ASSERT_TRUE(root);
  auto tabs = root->tabBarController();
  // The three tabs are shelf, store and settings, in that order, and the shelf is selected at
  // start.
  ASSERT_EQ(tabs->viewControllers().size(), 3u);
  EXPECT_EQ(tabs->viewControllers()[0], root->shelfVC());
  EXPECT_EQ(tabs->viewControllers()[1], root->storeVC());
  EXPECT_EQ(tabs->viewControllers()[2], root->settingVC());
  EXPECT_EQ(tabs->selectedIndex(), 0);
  auto labels = tabs->tabBar()->titleLabels();
  ASSERT_EQ(labels.size(), 3u);
  EXPECT_EQ(labels[0]->text(), "书架");
  EXPECT_EQ(labels[1]->text(), "书城");
  EXPECT_EQ(labels[2]->text(), "设置");
  // The shelf item has tag 1 and its title is moved up 3 points.
  EXPECT_EQ(root->shelfVC()->tabBarItem().tag(), 1);
  EXPECT_EQ(root->shelfVC()->tabBarItem().titlePositionAdjustment().height, -3);
  // No first-use overlay on a later launch; the shelf hides the bar.
  EXPECT_FALSE(root->tutorialOverlay());
  EXPECT_TRUE(root->navigationController()->isNavigationBarHidden());
}

TEST_F(ShellTest, TabItemSpacingFollowsTheScreenWidth) {
  struct Row {
    double width;
    double spacing;
  };
  // Spacing is 113 at width 375 and scales in proportion: 320 gives about 96.43 and 414 about
  // 124.75.
  for (const auto& row : std::vector<Row>{{375, 113}, {320, 320 * 113.0 / 375}, {414, 414 * 113.0 / 375}}) {
    SCOPED_TRACE(row.width);
    ui::Screen::main().configure({row.width, 667}, 2);
    auto root = std::make_shared<HVZRootVC>();
    auto nav = ui::NavigationController::create(root);
    // Loading both views lays out the tab bar, so that its spacing can be read.
    nav->view();
    root->view();
    EXPECT_NEAR(root->tabBarController()->tabBar()->itemSpacing(), row.spacing, 1e-9);
  }
  // Checks that the 320-point case is about 96.4.
  EXPECT_NEAR(320 * 113.0 / 375, 96.4, 0.05);
}

TEST_F(ShellTest, TappingTheSelectedTabAgainChangesNothing) {
  markLaunchedBefore();
  auto app = launch();
  auto root = rootOf(*app);
  auto tabs = root->tabBarController();
  tabs->userSelectedIndex(2);
  // Selecting settings makes a label reading the tab's name the title view.
  ASSERT_EQ(root->selectViewController(), root->settingVC().get());
  auto title = std::dynamic_pointer_cast<ui::Label>(root->navigationItem().titleView());
  ASSERT_TRUE(title);
  EXPECT_EQ(title->text(), "设置");
  auto before = root->navigationItem().titleView();
  // The delegate refuses to select the tab that is already shown, so a second tap leaves the same
  // title view object in place.
  EXPECT_FALSE(root->tabBarControllerShouldSelectViewController(*tabs, *root->settingVC()));
  tabs->userSelectedIndex(2);
  EXPECT_EQ(root->navigationItem().titleView(), before);
  EXPECT_EQ(tabs->selectedIndex(), 2);
  EXPECT_EQ(root->selectedIndex(), 2);

  tabs->userSelectedIndex(1);
  EXPECT_EQ(root->selectedIndex(), 1);
  auto box = root->navigationItem().titleView();
  ASSERT_TRUE(box);
  // The store's title view is a box 30 points narrower than the screen, containing the search
  // text.
  EXPECT_EQ(box->frame().width(), ui::Screen::main().size().width - 30);
  EXPECT_TRUE(ui().findByText("搜索", box.get()));
}

TEST_F(ShellTest, NotificationsSwitchTabs) {
  markLaunchedBefore();
  auto app = launch();
  auto root = rootOf(*app);
  // The shelf's add tile asks for the store.
  root->shelfVC()->addShelfBookClick();
  EXPECT_EQ(root->tabBarController()->selectedIndex(), 1);
  EXPECT_EQ(root->selectViewController(), root->storeVC().get());
  ASSERT_TRUE(root->navigationItem().titleView());
  // Asked again while the store is shown, the search title is set again.
  root->navigationItem().setTitleView(nullptr);
  base::NotificationCenter::defaultCenter().post("gotoBookStore");
  EXPECT_TRUE(root->navigationItem().titleView());
  // gotoBookShelf returns to the shelf tab, index 0.
  base::NotificationCenter::defaultCenter().post("gotoBookShelf");
  EXPECT_EQ(root->tabBarController()->selectedIndex(), 0);
  EXPECT_EQ(root->selectViewController(), root->shelfVC().get());
}

TEST_F(ShellTest, LeavingTheTutorialInstallsTheTabRootWithTheShelfOverlay) {
  // Without markLaunchedBefore this is a first install, so the tutorial is shown first.
  auto app = launch();
  auto tutorial = app->tutorial();
  ASSERT_TRUE(tutorial);
  EXPECT_TRUE(ui().findByText(TutoriaViewController::kEnterTitle, app->window().get()));
  // Leaving the tutorial installs the tab root and drops the app's reference to the tutorial.
  tutorial->exitTutoria();
  runFor(0.1);
  auto root = rootOf(*app);
  ASSERT_TRUE(root);
  EXPECT_FALSE(app->tutorial());
  auto overlay = std::dynamic_pointer_cast<HVZTutrialShelfView>(root->tutorialOverlay());
  ASSERT_TRUE(overlay);
  // Over the navigation bar and the tab bar: on the navigation controller's view, last.
  EXPECT_EQ(overlay->superview(), root->navigationController()->view());
  const auto& layers = overlay->superview()->subviews();
  auto indexOf = [&](const std::shared_ptr<ui::View>& v) {
    // A later index in subviews is drawn above an earlier one.
    return std::find(layers.begin(), layers.end(), v) - layers.begin();
  };
  auto nav = root->navigationController();
  EXPECT_GT(indexOf(overlay), indexOf(nav->navigationBar()));
  auto content = root->view();
  while (content && content->superview() != nav->view()) content = content->superview();
  ASSERT_TRUE(content);
  EXPECT_GT(indexOf(overlay), indexOf(content));
  // doExit removes the overlay from its superview.
  overlay->doExit();
  runFor(0.5);
  EXPECT_FALSE(overlay->superview());
}

}  // namespace
