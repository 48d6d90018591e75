// The drawer edition's shell: the application object's drawer container, the root's flip
// between shelf and store with its badge, edit mode and rate prompt, the settings page, the
// menu's entries and spacing, the transfer page, and the feedback and wish-book pages.
#include "Ads/XRPointsManager.h"
#include "Drawer/FileImportViewController.h"
#include "Drawer/RootViewController.h"
#include "Drawer/SettingViewController.h"
#include "Drawer/TransferServer.h"
#include "Drawer/XRFeedBackViewController.h"
#include "Drawer/XRMenuViewController.h"
#include "Drawer/Stores/XR/XRBookStoreViewController.h"
#include "ReadCore/Config/ReadConfigManager.h"
#include "Shell/AppDelegate.h"
#include "base/Bundle.h"
#include "base/Clock.h"
#include "base/Settings.h"
#include "base/UserDefaults.h"
#include "src/Drawer/DrawerAppTestSupport.h"
#include "src/Drawer/TransferClient.h"
#include "src/Store/DownloadTestSupport.h"
#include "svc/Analytics.h"
#include "ui/AlertView.h"
#include "ui/Application.h"
#include "ui/DrawerController.h"
#include "ui/NavigationController.h"
#include "ui/Switch.h"
#include "ui/TableViewCell.h"
#include "ui/Transition.h"
#include "Utilites/Widgets/PageLook.h"
#include "Utilites/Network/XROnlineParmManager.h"
#include "Utilites/NotificationNames.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

using base::Bundle;

// Fixture for the drawer shell's tests, built on DrawerApp. Its helpers drive touches on the
// application's own window, put the transfer page in front, and read the analytics log.
class DrawerShell : public drawertest::DrawerApp {
 protected:
  // A tap on the application's own window (the harness drives its own).
  void tapOn(const ui::View& view) {
    // Touches go to the app's window rather than the harness's. Frames are laid out first so the
    // converted point matches what is on screen; without this, a freshly shown view could get the
    // touch at a stale position.
    auto window = app->window();
    window->layoutIfNeeded();
    // Converting to nullptr gives window coordinates: the view's bounds centre becomes the one
    // point used for both phases.
    const gfx::Point p = view.convertPointTo(view.bounds().center(), nullptr);
    // Touch id 1 begins and ends at the same point. The 0.05 s of virtual clock after each phase
    // lets recognisers and deferred work run before the next step.
    window->handleTouch(1, ui::TouchPhase::Began, p, base::Clock::now());
    ui().advance(0.05);
    window->handleTouch(1, ui::TouchPhase::Ended, p, base::Clock::now());
    ui().advance(0.05);
  }
  // The Wi-Fi transfer page as the screen in front, connected, its server started (when it can).
  std::shared_ptr<FileImportViewController> showTransferPage() {
    // The page is marked connected before it is shown, so the server can start as it appears. A
    // nonexistent interface can still leave it without an address.
    auto page = std::make_shared<FileImportViewController>();
    page->setBConnected(true);
    // The page becomes the harness window's root inside the app's navigation controller, and 0.3 s
    // lets its appearance finish.
    ui::setRootViewController(*ui().window(), MCNavigationController::create(page));
    ui().advance(0.3);
    return page;
  }
  bool logged(const std::string& event) {
    // Reads the whole event log on each call; true when any entry equals the event.
    auto all = svc::Analytics::loggedEvents();
    return std::find(all.begin(), all.end(), event) != all.end();
  }
  int count(const std::string& event) {
    // Counts every matching entry, so a test can check that an event fires once per action, not
    // just at least once.
    auto all = svc::Analytics::loggedEvents();
    return int(std::count(all.begin(), all.end(), event));
  }
};

TEST_F(DrawerShell, TheApplicationHandsTheWindowToTheDrawerContainer) {
  launchDrawer();
  auto drawer = app->mmController();
  // The drawer container itself is the window's root, not the root controller it holds in the
  // centre.
  EXPECT_EQ(ui::rootViewController(*app->window()), drawer);
  EXPECT_TRUE(std::dynamic_pointer_cast<XRMenuViewController>(drawer->leftDrawerViewController()));
  EXPECT_EQ(drawer->maximumLeftDrawerWidth(), 250);
  EXPECT_EQ(drawer->openDrawerGestureModeMask(), ui::DrawerGestureNone);
  EXPECT_EQ(drawer->closeDrawerGestureModeMask(), ui::DrawerGestureNone);
  EXPECT_EQ(drawer->visualStyle(), ui::DrawerVisualStyle::Parallax);
  // Whatever it is asked, the drawer gesture stays off.
  drawer->setOpenDrawerGestureModeMask(ui::DrawerGestureAll);
  app->setCanOpenDrawer(true);
  EXPECT_EQ(drawer->openDrawerGestureModeMask(), ui::DrawerGestureNone);
  // A reading screen takes the window; without the flag the same container comes back.
  auto reading = std::make_shared<ui::ViewController>();
  // With the flag true the given controller replaces the container as root.
  app->changeWindowRootViewController(reading, true);
  EXPECT_EQ(ui::rootViewController(*app->window()), reading);
  // With the flag false the given controller is ignored and the same container instance is
  // restored.
  app->changeWindowRootViewController(reading, false);
  EXPECT_EQ(ui::rootViewController(*app->window()), drawer);
}

TEST_F(DrawerShell, TheRootFlipsBetweenShelfAndStoreInOneSecond) {
  launchDrawer();
  auto rootView = root->view();
  auto shelfView = root->shelfNavController()->view();
  // At launch the shelf's navigation view is the frontmost subview and no store controller exists
  // yet; the store is built on the first flip.
  EXPECT_EQ(rootView->subviews().back(), shelfView);
  EXPECT_FALSE(root->storeNavController());
  int dismissals = 0;
  // Counts store-dismiss notifications for the whole test; the registration stays in watch.
  auto watch = base::NotificationCenter::defaultCenter().addObserver("bookStoreDismissNotification", nullptr,
                                                                     [&](const base::Notification&) { ++dismissals; });

  tapOn(*root->storeBtn());
  ASSERT_TRUE(root->storeNavController());
  auto storeView = root->storeNavController()->view();
  // bShelf changes as soon as the tap lands, before any animation has run.
  EXPECT_FALSE(root->bShelf());
  // 0.4 s in, the flip is still running and the root view refuses touches.
  ui().advance(0.4);
  EXPECT_TRUE(ui::isInTransition(*rootView));
  EXPECT_FALSE(rootView->isUserInteractionEnabled());  // no touches during the flip
  // After 0.7 s more (1.1 s in total) the transition is over, touches are back and the store view
  // is in front.
  ui().advance(0.7);
  EXPECT_FALSE(ui::isInTransition(*rootView));
  EXPECT_TRUE(rootView->isUserInteractionEnabled());
  EXPECT_EQ(rootView->subviews().back(), storeView);
  // Each flip, in either direction, logs bookStore once, which gives 2 after the flip back.
  EXPECT_EQ(count("bookStore"), 1);
  EXPECT_EQ(dismissals, 0);
  ui().screenshot("drawer-root-store");

  // The empty shelf's store button does nothing with the store in front.
  base::NotificationCenter::defaultCenter().post("gotoBookStoreAction");
  // With the store in front the notification starts no transition at all.
  EXPECT_FALSE(ui::isInTransition(*rootView));

  tapOn(*root->shelfBtn());
  EXPECT_TRUE(root->bShelf());
  // Only the flip from store to shelf posts the dismiss notification; the flip to the store below
  // leaves the count at 1.
  EXPECT_EQ(dismissals, 1);
  ui().advance(1.1);
  EXPECT_EQ(rootView->subviews().back(), shelfView);
  EXPECT_EQ(count("bookStore"), 2);

  // From the shelf, the empty shelf's button flips to the store as the store button does.
  base::NotificationCenter::defaultCenter().post("gotoBookStoreAction");
  // The notification flips the flag synchronously, just as the store button does.
  EXPECT_FALSE(root->bShelf());
  ui().advance(1.1);
  EXPECT_EQ(rootView->subviews().back(), storeView);
  EXPECT_EQ(dismissals, 1);
  // A file handed over by another app brings the shelf back.
  base::NotificationCenter::defaultCenter().post(notify::kOutFileURL);
  EXPECT_TRUE(root->bShelf());
  ui().advance(1.1);
  EXPECT_EQ(rootView->subviews().back(), shelfView);
  base::NotificationCenter::defaultCenter().post(notify::kOutFileURL);
  // A second file notification with the shelf already in front starts no transition.
  EXPECT_FALSE(ui::isInTransition(*rootView));
}

// A parameters server that takes the connection and never answers holds each try for its whole
// time-out; the store goes on with the parameters it has and asks its first ranking at once.
TEST_F(DrawerShell, TheStoreAsksItsFirstRankingAtOnceWhileTheParametersNeverAnswer) {
  // Listening without accepting: connections complete in the backlog and no answer ever comes.
  const int silent = ::socket(AF_INET, SOCK_STREAM, 0);
  // The socket is never accepted on, so a client's connection completes in the kernel and then
  // waits forever for a reply.
  ASSERT_GE(silent, 0);
  // Zeroed address: port 0 lets the kernel choose a free port on loopback.
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof address;
  // The bound length is reused by getsockname below, which also writes the chosen port back into
  // address.
  ASSERT_EQ(::bind(silent, reinterpret_cast<sockaddr*>(&address), length), 0);
  // A backlog of 16 holds the store's connections without any accept call.
  ASSERT_EQ(::listen(silent, 16), 0);
  ASSERT_EQ(::getsockname(silent, reinterpret_cast<sockaddr*>(&address), &length), 0);
  // The port comes back in network order, so ntohs gives the number for the URL.
  base::Settings::set("online_param_base", "http://127.0.0.1:" + std::to_string(ntohs(address.sin_port)));

  launchDrawer();
  const std::string ranking = std::string("/t/zs_ranking/") + XRBookStoreViewController::kHotRankingId;
  // The journal is cleared after launch, so only ranking requests made after the tap count.
  server.clearJournal();
  tapOn(*root->storeBtn());
  ASSERT_TRUE(root->storeNavController());
  // Within 10 s of real time: inside the first try's 15-s time-out, with room for a busy machine.
  EXPECT_TRUE(runUntil([&] { return server.hits(ranking) > 0; }, 10)) << "the first ranking waited";
  // The parameters never loaded, so the ranking request did not wait for them.
  EXPECT_FALSE(XROnlineParmManager::shareManager().bLoadConfig());  // the parameters never came
  ::close(silent);
}

TEST_F(DrawerShell, TheBadgeShowsTheDownloadCountAndHidesAtZero) {
  launchDrawer();
  tapOn(*root->storeBtn());
  ui().advance(1.1);
  // With no downloads the badge is hidden.
  EXPECT_TRUE(root->numView()->isHidden());
  auto& downloads = JWDownloader::donwloader();
  auto book = detail(42);
  // The download starts here, but the badge changes only when the notification is posted on the
  // next line.
  ASSERT_TRUE(downloads.downloadFileWithBook(book, book->bookName(), book->format()));
  base::NotificationCenter::defaultCenter().post(notify::kDownloadStateChanged);
  EXPECT_FALSE(root->numView()->isHidden());
  EXPECT_EQ(root->numView()->numLabel()->text(), "1");
  // Waits until the downloader has finished the book, so the following notification sees a count
  // of zero.
  ASSERT_TRUE(runUntilIdleManager(downloads));
  base::NotificationCenter::defaultCenter().post(notify::kDownloadStateChanged);
  EXPECT_EQ(root->downloadingBookNum(), 0);
  EXPECT_TRUE(root->numView()->isHidden());
}

TEST_F(DrawerShell, EditModeFadesTheBarButtonsAndTheLeftButtonOpensSettings) {
  launchDrawer();
  base::NotificationCenter::defaultCenter().post("enterShelfEditModeNotification");
  // 0.35 s covers the fade to alpha 0; exit mode uses the same wait to fade back to 1.
  ui().advance(0.35);
  EXPECT_EQ(root->leftBtn()->alpha(), 0);
  EXPECT_EQ(root->storeBtn()->alpha(), 0);
  base::NotificationCenter::defaultCenter().post("exitShelfEditModeNotification");
  ui().advance(0.35);
  EXPECT_EQ(root->leftBtn()->alpha(), 1);

  // The left button presents settings from the drawer container as a navigation stack, so
  // presentedTop finds the page.
  tapOn(*root->leftBtn());
  ui().advance(0.5);
  auto settings = std::dynamic_pointer_cast<SettingViewController>(presentedTop());
  ASSERT_TRUE(settings);
  // Layout is forced so the page's table rows exist before the text search.
  app->window()->layoutIfNeeded();
  EXPECT_TRUE(ui().findByText(Bundle::localizedString("Screen No Fade"), app->window().get()));
}

TEST_F(DrawerShell, TheRatePromptComesEveryThreeDaysUntilTheUserAgrees) {
  launchDrawer();
  auto& defaults = base::UserDefaults::standard();
  // Seconds in a day; the check dates below are set relative to the wall clock.
  const double day = 86400;
  // The first call only stores evaluateCheckDate and shows nothing.
  root->checkEvaluate();  // the first check only notes the date
  EXPECT_FALSE(ui::AlertView::front());
  ASSERT_TRUE(defaults.dateForKey("evaluateCheckDate"));
  // At 2.9 days nothing appears; at 3.01 days the prompt appears, so the threshold lies between
  // them.
  defaults.setDate("evaluateCheckDate", base::Clock::wallNow() - 2.9 * day);
  root->checkEvaluate();
  EXPECT_FALSE(ui::AlertView::front());
  defaults.setDate("evaluateCheckDate", base::Clock::wallNow() - 3.01 * day);
  root->checkEvaluate();
  auto alert = ui::AlertView::front();
  ASSERT_TRUE(alert);
  EXPECT_EQ(alert->buttonTitleAtIndex(0), "下次吧");
  // Choosing "later" starts the wait over: an immediate second check shows nothing.
  alert->dismissWithClickedButtonIndex(0);  // later: three more days
  ui().advance(0.5);
  root->checkEvaluate();
  EXPECT_FALSE(ui::AlertView::front());

  defaults.setDate("evaluateCheckDate", base::Clock::wallNow() - 4 * day);
  // The points balance is taken before agreeing, so the reward can be checked as exactly one
  // evaluatePoint.
  const auto before = XRPointsManager::shareManager().pointsRemained();
  root->checkEvaluate();
  ASSERT_TRUE(ui::AlertView::front());
  // Agreeing sets haveEvaluateChecked, adds the reward and opens a URL.
  ui::AlertView::front()->dismissWithClickedButtonIndex(1);  // "好的"
  ui().advance(0.5);
  EXPECT_TRUE(defaults.boolForKey("haveEvaluateChecked"));
  EXPECT_EQ(XRPointsManager::shareManager().pointsRemained(),
            before + uint64_t(XRPointsManager::shareManager().evaluatePoint()));
  EXPECT_FALSE(ui::Application::shared().openedURLs().empty());
  // Once agreed, even 9 days later brings no prompt.
  defaults.setDate("evaluateCheckDate", base::Clock::wallNow() - 9 * day);
  root->checkEvaluate();
  EXPECT_FALSE(ui::AlertView::front());
}

TEST_F(DrawerShell, TheSettingsPageHasThreeOrFourSectionsByTheReviewSwitch) {
  launchDrawer();
  struct Row {
    bool storeReview;
    std::vector<std::vector<int64_t>> sections;
  };
  using K = SettingViewController;
  // The flag off gives three sections; on, a help section comes first and rate joins welcome in
  // the third.
  for (const Row& row : {Row{false, {{K::kScreenNoFade}, {K::kWelcome}, {K::kAbout}}},
                         Row{true, {{K::kHelp}, {K::kScreenNoFade}, {K::kRate, K::kWelcome}, {K::kAbout}}}}) {
    // The flag is set before the page is created, because the sections are built when the view
    // loads (forced by the next line but one).
    base::UserDefaults::standard().setBool("vq_bOnAppStore", row.storeReview);
    auto page = std::make_shared<SettingViewController>();
    page->view();
    EXPECT_EQ(page->menuItemList(), row.sections);
    EXPECT_EQ(page->tableView()->numberOfSections(), int(row.sections.size()));
  }
  // The switch changes the reader setting at once; the rate row marks the rating done.
  root->leftDrawerButtonPress();
  ui().advance(0.6);
  auto settings = std::dynamic_pointer_cast<SettingViewController>(presentedTop());
  ASSERT_TRUE(settings);
  // The first row lies below the status and navigation bars, not under them.
  app->window()->layoutIfNeeded();
  auto first = settings->tableView()->cellForRowAtIndexPath({0, 0});
  ASSERT_TRUE(first);
  // The first cell's top in window coordinates must not be above kPageTopBars.
  EXPECT_GE(first->convertRectTo(first->bounds(), nullptr).origin.y, kPageTopBars);
  // Under the four-section layout, section 1 row 0 is the screen-no-fade row, whose accessory is
  // the switch.
  auto cell = settings->tableView()->cellForRowAtIndexPath({1, 0});
  ASSERT_TRUE(cell);
  auto sw = std::dynamic_pointer_cast<ui::Switch>(cell->accessoryView());
  ASSERT_TRUE(sw);
  const bool was = ReadConfigManager::sharManager().getScreenNoFade();
  sw->setOn(!was);
  // The value-changed event is sent by hand, as a user's flip would send it, and the reader
  // setting changes at once.
  sw->sendActionsForControlEvents(ui::ControlEventValueChanged);
  EXPECT_EQ(ReadConfigManager::sharManager().getScreenNoFade(), !was);
  // Section 2 row 0 is the rate row in this layout; selecting it marks the rating done.
  settings->tableViewDidSelectRowAtIndexPath(*settings->tableView(), {2, 0});
  EXPECT_TRUE(base::UserDefaults::standard().boolForKey("haveEvaluateChecked"));
}

TEST_F(DrawerShell, TheMenuOpensTheTransferPageAndRewardsTheFirstReview) {
  // An interface name that does not exist, so the transfer page finds no Wi-Fi address.
  base::Settings::set("wifi_interface", "pelmaro-no-such-if0");  // no Wi-Fi address
  launchDrawer();
  auto drawer = app->mmController();
  auto menu = std::dynamic_pointer_cast<XRMenuViewController>(drawer->leftDrawerViewController());
  // Opened without animation, so the menu's items are on screen after 0.3 s.
  drawer->openDrawerSide(ui::DrawerSide::Left, false);
  ui().advance(0.3);
  // The item tagged 1 presents the transfer page and logs wifiUpload.
  tapOn(*menu->menuView()->itemWithTag(1));
  ui().advance(0.6);
  auto transfer = std::dynamic_pointer_cast<FileImportViewController>(presentedTop());
  ASSERT_TRUE(transfer);
  // With no address the page is not connected and shows the connect-Wi-Fi text instead of a URL.
  EXPECT_FALSE(transfer->bConnected());
  EXPECT_EQ(transfer->getView()->addressLabel()->text(), Bundle::localizedString("Please connect Wi-Fi"));
  EXPECT_TRUE(logged("wifiUpload"));
  transfer->dismiss();
  ui().advance(0.6);
  // Dismissing the page also stops its server.
  EXPECT_FALSE(transfer->server());  // the server stops with the page

  // The header takes no taps; the first review grants the reward, later ones do not.
  tapOn(*menu->menuView()->itemWithTag(0));
  ui().advance(0.5);
  // The header item tagged 0 presents nothing.
  EXPECT_FALSE(drawer->presentedViewController());
  const auto before = XRPointsManager::shareManager().pointsRemained();
  // Two reviews from the item tagged 6: both log evaluate, but the points grow by one
  // evaluatePoint only.
  tapOn(*menu->menuView()->itemWithTag(6));
  tapOn(*menu->menuView()->itemWithTag(6));
  EXPECT_EQ(XRPointsManager::shareManager().pointsRemained(),
            before + uint64_t(XRPointsManager::shareManager().evaluatePoint()));
  EXPECT_EQ(count("evaluate"), 2);
  EXPECT_TRUE(base::UserDefaults::standard().boolForKey("haveEvaluateChecked"));
}

TEST_F(DrawerShell, TheTransferPageShowsTheAddressWithItsCodeOrWhyThereIsNone) {
  base::Settings::set("wifi_interface", "lo");
  auto page = showTransferPage();
  ASSERT_TRUE(page->server());
  const std::string code = page->server()->accessCode();
  const std::string port = std::to_string(page->server()->port());
  // The URL carries the port and the access code as the k query parameter.
  EXPECT_EQ(page->getView()->addressLabel()->text(), "http://127.0.0.1:" + port + "/?k=" + code);
  EXPECT_NE(page->getView()->codeLabel()->text().find(code), std::string::npos);
  // The idle timer stays off while the page is in front and comes back once it is removed.
  EXPECT_TRUE(ui::Application::shared().isIdleTimerDisabled());
  ui().screenshot("wifi-transfer-page");
  // The cloud-disk tab shows its help page.
  ui().tap(*page->getView()->segmentControl()->segmentAtIndex(1));
  EXPECT_EQ(page->getView()->uploadMode(), HTTPServerView::kModeCloudDisk);
  EXPECT_FALSE(page->getView()->diskView()->isHidden());
  // Removing the page from the window stops its server; no explicit dismiss is needed.
  ui::setRootViewController(*ui().window(), nullptr);
  ui().advance(0.3);
  EXPECT_FALSE(page->server());
  EXPECT_FALSE(ui::Application::shared().isIdleTimerDisabled());

  // A port taken by another program: the page says the server did not start.
  transfertest::HeldPort holder;
  // HeldPort keeps a port bound for the rest of the test, so the page's server cannot listen on
  // it.
  ASSERT_NE(holder.port(), 0);
  base::Settings::set("wifi_transfer_port", std::to_string(holder.port()));
  // The failure to listen is declared an expected error log before the page tries.
  expectErrorLog("cannot listen");
  auto failed = showTransferPage();
  EXPECT_EQ(failed->getView()->addressLabel()->text(), Bundle::localizedString("The transfer server did not start"));
  // Without a server the code line is empty rather than showing a stale code.
  EXPECT_TRUE(failed->getView()->codeLabel()->text().empty());
}

// While someone spends the budget of codes from many addresses, the code's line says that
// codes are not taken for now; a little after the guessing stops it is the plain line again.
TEST_F(DrawerShell, TheCodeLineSaysWhileGuessingRefusesCodes) {
  base::Settings::set("wifi_interface", "lo");
  auto page = showTransferPage();
  ASSERT_TRUE(page->server());
  TransferServer& server = *page->server();
  const std::string code = server.accessCode();
  // The plain line is the localised prefix, a space, then the code.
  const std::string plain = Bundle::localizedString("Access Code:") + " " + code;
  EXPECT_EQ(page->getView()->codeLabel()->text(), plain);
  int tries = 0;
  // Each try uses a new made-up peer and a different wrong code, both indexed by the running
  // count, so guesses come from many addresses.
  auto guess = [&](int times) {
    for (int i = 0; i < times; ++i, ++tries)
      transfertest::tryCode(server, transfertest::madeUpPeer(tries), transfertest::wrongCode(code, tries));
  };
  // 40 quick guesses are enough for the refusal note to be appended to the plain line.
  guess(40);
  ui().advance(0.1);
  EXPECT_EQ(page->getView()->codeLabel()->text(), plain + Bundle::localizedString("Access Code Refused For Now"));
  page->getView()->layoutIfNeeded();
  // Prefix, code and note together must fit the label without truncation.
  EXPECT_FALSE(page->getView()->codeLabel()->isTruncated());
  ui().screenshot("wifi-transfer-page-guessed");
  // Ten guesses each second for 30 seconds keep the note showing the whole time.
  for (int second = 0; second < 30; ++second) {
    guess(10);
    ui().advance(1);
    EXPECT_NE(page->getView()->codeLabel()->text(), plain) << second;
  }
  // Waits the calm time plus 60 / kLooksPerMinute seconds plus one, after which the line is plain
  // again.
  ui().advance(TransferServer::kCalmSeconds + 60 / TransferServer::kLooksPerMinute + 1);
  EXPECT_EQ(page->getView()->codeLabel()->text(), plain);
  // The right code from a new address is answered with 200 once the refusal has ended.
  EXPECT_EQ(transfertest::tryCode(server, "10.9.9.9", code), 200);
  ui::setRootViewController(*ui().window(), nullptr);
  ui().advance(0.3);
}

// ------------------------------------------------------------------------ feedback pages

class FeedbackPages : public DrawerShell {
 protected:
  // Puts a fresh page of the given type in front inside a navigation controller and lays it out,
  // so its fields can be tapped at once.
  template <class Page>
  std::shared_ptr<Page> open() {
    auto page = std::make_shared<Page>();
    ui::setRootViewController(*ui().window(), MCNavigationController::create(page));
    ui().advance(0.3);
    ui().window()->layoutIfNeeded();
    return page;
  }
  std::vector<standin::JournalEntry> reports() { return server.journalFor("/api/user_report/"); }
  void waitForReports(size_t n) {
    // Polls for up to 30 s of real time, then gives the page 0.2 s of virtual time to show its
    // thank-you alert.
    runUntil([&] { return reports().size() >= n; }, 30);
    ui().advance(0.2);
  }
};

TEST_F(FeedbackPages, FeedbackSendsTwoHundredCharactersAndRefusesMore) {
  auto page = open<XRFeedBackViewController>();
  auto form = page->formView();
  // Send stays disabled with an email alone; it enables only once the feedback text has content.
  EXPECT_FALSE(page->sendItem()->isEnabled());
  ui().tap(*form->emailField());
  ui().type("reader@example.org");
  EXPECT_FALSE(page->sendItem()->isEnabled());
  ui().tap(*form->feedBackView());
  ui().type(std::string(50, 'a'));
  EXPECT_TRUE(page->sendItem()->isEnabled());
  // The label counts what is left: 50 characters typed leave 150 of 200.
  EXPECT_EQ(form->countLabel()->text(), "150/200");
  ui().type(std::string(150, 'b'));
  // At 200 characters, typing one more is refused, so the text stays at 200 and the label at
  // 0/200.
  ui().type("c");  // at position 200: refused
  EXPECT_EQ(feedbackCharacterCount(form->getText()), 200);
  EXPECT_EQ(form->countLabel()->text(), "0/200");
  page->doDone();
  waitForReports(1);
  ASSERT_EQ(reports().size(), 1u);
  EXPECT_EQ(reports()[0].param("type"), "10");
  // The content is the text after a fixed prefix, then the email appended on its own line.
  EXPECT_EQ(reports()[0].param("content"),
            "[Pelmaro]:" + std::string(50, 'a') + std::string(150, 'b') + " \n [EMAIL: reader@example.org]");
  ASSERT_TRUE(ui::AlertView::front());
  EXPECT_EQ(ui::AlertView::front()->message(),
            Bundle::localizedString("Thanks for your support and we will work hard to improve the product"));
  ui::AlertView::front()->dismissWithClickedButtonIndex(0);

  // A paste before the limit can go past it: the count stays at 0, the send refuses.
  form->feedBackView()->setText("");
  ui().tap(*form->feedBackView());
  // 201 characters typed at once go past the limit, which refusing single keystrokes does not
  // stop.
  ui().type(std::string(201, 'p'));
  EXPECT_EQ(feedbackCharacterCount(form->getText()), 201);
  // The label stays at 0/200 rather than going negative, and send answers with an out-of-range
  // alert and no request.
  EXPECT_EQ(form->countLabel()->text(), "0/200");
  page->doDone();
  ui().advance(0.5);
  ASSERT_TRUE(ui::AlertView::front());
  EXPECT_EQ(ui::AlertView::front()->message(), Bundle::localizedString("Word is out of range"));
  EXPECT_EQ(reports().size(), 1u);
}

TEST_F(FeedbackPages, AWishOfTwentyCharactersIsRefusedAtReturnAndSentByTheButton) {
  auto page = open<XRWishBookViewController>();
  auto form = std::dynamic_pointer_cast<XRWishBookView>(page->formView());
  ASSERT_TRUE(form);
  // The wish page hides the feedback text view; only the book-name field is used.
  EXPECT_TRUE(form->feedBackView()->isHidden());
  const std::string twenty(20, 'w');
  ui().tap(*form->bookNameField());
  ui().type(twenty);
  EXPECT_TRUE(page->sendItem()->isEnabled());
  // Return with 20 characters is refused: an alert shows and the field is cleared.
  ui().type("\n");
  ASSERT_TRUE(ui::AlertView::front());
  EXPECT_EQ(ui::AlertView::front()->message(), Bundle::localizedString("Enter the correct name"));
  ui::AlertView::front()->dismissWithClickedButtonIndex(0);
  EXPECT_EQ(form->bookNameField()->text(), "");
  ui().advance(0.3);
  EXPECT_TRUE(reports().empty());

  ui().tap(*form->bookNameField());
  ui().type(twenty);
  // The send button accepts the same 20 characters, sent with type 0 and the bare name as content.
  page->doDone();
  waitForReports(1);
  ASSERT_EQ(reports().size(), 1u);
  EXPECT_EQ(reports()[0].param("type"), "0");
  EXPECT_EQ(reports()[0].param("content"), twenty);
  ui::AlertView::front()->dismissWithClickedButtonIndex(0);

  ui().tap(*form->bookNameField());
  // One backspace leaves 19 characters, which Return does send.
  ui().type(std::string("\b", 1) + "\n");  // 19 characters go at Return
  waitForReports(2);
  ASSERT_EQ(reports().size(), 2u);
  EXPECT_EQ(reports()[1].param("content"), std::string(19, 'w'));
}

// ------------------------------------------------------------------------ menu spacing

template <int W, int H>
class MenuOnScreen : public DrawerShell {
 public:
  // Sets the screen size in the constructor, which gtest runs before SetUp.
  MenuOnScreen() { screenSize_ = {W, H}; }
};
using MenuOnSmallScreen = MenuOnScreen<320, 480>;
using MenuOnLargeScreen = MenuOnScreen<375, 667>;

// Vertical space between consecutive items, each taken from one item's bottom to the next item's
// top.
std::vector<double> gaps(XRMenuView& menu) {
  std::vector<double> out;
  // Tag 4 is skipped: the pair 3 to 5 measures the gap straight across it.
  for (auto [a, b] : std::vector<std::pair<int, int>>{{0, 1}, {1, 2}, {2, 3}, {3, 5}, {5, 6}})
    out.push_back(menu.itemWithTag(b)->frame().y() - menu.itemWithTag(a)->frame().maxY());
  return out;
}

// On the smallest screen the transfer page's access code and its note show whole above the
// bottom edge; on a taller one the tip keeps its 50 points under the background.
TEST_F(MenuOnSmallScreen, TheTransferPagesCodeAndNoteFitTheScreen) {
  base::Settings::set("wifi_interface", "lo");
  auto page = showTransferPage();
  ASSERT_TRUE(page->server());
  auto v = page->getView();
  ui().window()->layoutIfNeeded();
  for (const auto& label : {v->addressLabel(), v->codeLabel(), v->codeHelpLabel()}) {
    SCOPED_TRACE(label->text());
    EXPECT_FALSE(label->isHidden());
    // Each label's bottom in window coordinates must stay within the 480-point screen.
    EXPECT_LE(label->convertRectTo(label->bounds(), nullptr).maxY(), 480);
    EXPECT_FALSE(label->isTruncated());
  }
  ui().screenshot("wifi-transfer-page-320x480");
  ui::setRootViewController(*ui().window(), nullptr);
  ui().advance(0.3);
}

TEST_F(MenuOnSmallScreen, EntriesAreTwentyApartAndSectionsThirtyTwo) {
  auto menu = XRMenuView::create({0, 0, 250, 480});
  menu->layoutIfNeeded();
  // The first and fourth gaps separate sections (32); the others separate entries (20).
  EXPECT_EQ(gaps(*menu), (std::vector<double>{32, 20, 20, 32, 20}));
}

TEST_F(MenuOnLargeScreen, EntriesAreThirtyTwoApartAndSectionsFortyEight) {
  auto menu = XRMenuView::create({0, 0, 250, 667});
  menu->layoutIfNeeded();
  // On the taller screen the same pattern scales to 48 for sections and 32 for entries.
  EXPECT_EQ(gaps(*menu), (std::vector<double>{48, 32, 32, 48, 32}));
  // The header item sits at x 58 in the 250-wide menu, 60 points from the top.
  EXPECT_EQ(menu->itemWithTag(0)->frame(), gfx::Rect(58, 60, 192, 41));
}

}  // namespace
