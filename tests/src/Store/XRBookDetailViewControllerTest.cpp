// The downloadable-book page opened from a push: it loads and shows the book, its download
// button starts the transfer (or says why not), and the book reaches the shelf.
#include <algorithm>

#include <base/UserDefaults.h>
#include <svc/Analytics.h>
#include <ui/AlertView.h>
#include <ui/Button.h>
#include <ui/Label.h>
#include <ui/TextView.h>
#include <ui/NavigationController.h>

#include "Store/Records/VQBook.h"
#include "Store/XRBookDetailView.h"
#include "Store/XRBookDetailViewController.h"
#include "Utilites/Widgets/JWAnimationView.h"
#include "Utilites/Widgets/MCNavigationController.h"
#include "src/Store/DownloadTestSupport.h"

namespace {

using downloadtest::DownloadTest;

// This is the window's plain root, over which a push presents the page's own stack.
class Root : public ui::ViewController {
 public:
  void viewDidLoad() override { view()->setBackgroundColor(gfx::Color::white()); }
};

class BookPageTest : public DownloadTest {
 protected:
  void SetUp() override {
    DownloadTest::SetUp();
    // Analytics is started so that tests can count its logged "bookDownload" events.
    svc::Analytics::startWithAppkey("0123456789abcdef01234567", 1, "");
  }
  // The page as a push opens it: over the window's root, in its own navigation stack.
  std::shared_ptr<XRBookDetailViewController> openFromPush(int64_t bookID) {
    root = std::make_shared<Root>();
    ui::setRootViewController(*ui().window(), root);
    auto page = std::make_shared<XRBookDetailViewController>();
    auto book = std::make_shared<VQBook>();
    book->setBookID(bookID);
    page->setBook(book);
    // The push flag is what lets the loaded book name replace the page title, as the test without
    // the flag shows, and it is what makes the back button dismiss the stack.
    page->setBFromPush(true);
    nav = MCNavigationController::create(page);
    // The stack is presented without animation, and the half second that follows lets the detail
    // request go out.
    root->presentViewController(nav, false);
    runFor(0.5);
    return page;
  }
  bool loaded(const XRBookDetailViewController& page) {
    // The comma expression runs 0.1 s more so the view shows the detail, then yields true. The
    // result is therefore false only on a timeout.
    return runUntil([&] { return page.bookDetail() != nullptr; }) && (runFor(0.1), true);
  }
  void tapDownload(const XRBookDetailViewController& page) {
    // This goes through the real button, whereas some tests call `downloadBookClicked` directly.
    ui().tap(*page.detailView()->downloadButton());
    runFor(0.1);
  }
  std::shared_ptr<Root> root;
  std::shared_ptr<MCNavigationController> nav;
};

TEST_F(BookPageTest, APushOpensThePageWhichShowsTheBook) {
  auto page = openFromPush(42);
  ASSERT_TRUE(loaded(*page));
  auto v = page->detailView();
  EXPECT_EQ(page->controllerTitle(), "山海杂记");
  EXPECT_EQ(v->nameLabel()->text(), "山海杂记");
  EXPECT_EQ(v->authorLabel()->text(), "作者：石见川");
  EXPECT_EQ(v->sizeLabel()->text(), "大小：0.02M");
  EXPECT_EQ(v->introView()->text(), "一部行旅笔记：山路、渡口、客栈与远方的灯火，一路所见，一路所记。");
  EXPECT_EQ(v->downloadButton()->currentTitle(), "下载");
  // The detail request carried the common arguments.
  auto sent = server.journalFor("/api/books/42");
  ASSERT_EQ(sent.size(), 1u);
  // Only the first hit is checked, and it must carry the common "appid" argument.
  EXPECT_EQ(sent[0].param("appid"), "nokaru_rd1");
  // The large cover arrives and is shown.
  ASSERT_TRUE(runUntil([&] { return !v->coverView()->image().isEmpty(); }));
  runFor(0.5);
  ui().screenshot("store-push-book-page");

  // Sizes are decimal megabytes with two decimals.
  VQBookDetail big;
  big.setBookSize(2500000);
  // For example, 2,500,000 bytes divided by 1,000,000 shows as "2.50M"; binary megabytes would
  // give 2.38.
  v->requestShowWithBook(big);
  EXPECT_EQ(v->sizeLabel()->text(), "大小：2.50M");

  // Its back button dismisses the presented stack.
  page->doBack();
  runFor(0.5);
  // After `doBack` and the run, the root has nothing presented.
  EXPECT_FALSE(root->presentedViewController());
}

// Without the push flag, the title stays the name set on the book, even though the name label
// shows the loaded one.
TEST_F(BookPageTest, OpenedOtherwiseThePageKeepsTheTitleItWasGiven) {
  auto page = std::make_shared<XRBookDetailViewController>();
  auto book = std::make_shared<VQBook>();
  book->setBookID(42);
  book->setBookName("原来的名字");
  page->setBook(book);
  auto stack = MCNavigationController::create(page);
  ui::setRootViewController(*ui().window(), stack);
  runFor(0.5);
  ASSERT_TRUE(loaded(*page));
  EXPECT_EQ(page->controllerTitle(), "原来的名字");
  EXPECT_EQ(page->detailView()->nameLabel()->text(), "山海杂记");
}

TEST_F(BookPageTest, TheDownloadButtonBringsTheBookToTheShelf) {
  auto page = openFromPush(42);
  ASSERT_TRUE(loaded(*page));
  // A press starts the download at once (the main loop does not run in between).
  page->downloadBookClicked();
  // The toast is read right after the call, before any run of the loop.
  auto toast = JWAnimationView::current();
  ASSERT_TRUE(toast);
  EXPECT_EQ(toast->labelText(), "已加入书架");
  // The press must have queued exactly one transfer.
  EXPECT_EQ(JWDownloader::donwloader().numberOfRequests(), 1u);
  ui().screenshot("store-push-book-downloading");
  // A second press while it runs says so and starts nothing.
  page->downloadBookClicked();
  auto alert = ui::AlertView::front();
  ASSERT_TRUE(alert);
  EXPECT_EQ(alert->message(), "《山海杂记》正在下载");
  alert->dismissWithClickedButtonIndex(0, false);
  EXPECT_EQ(JWDownloader::donwloader().numberOfRequests(), 1u);

  // The test waits for the downloader to finish before checking the shelf.
  ASSERT_TRUE(runUntilIdleManager(JWDownloader::donwloader()));
  EXPECT_TRUE(shelfHas("山海杂记"));
  runFor(2);
  // The button, tapped once the book is there, says it is downloaded.
  tapDownload(*page);
  alert = ui::AlertView::front();
  ASSERT_TRUE(alert);
  EXPECT_EQ(alert->message(), "《山海杂记》已经下载过了");
  alert->dismissWithClickedButtonIndex(0, false);
  auto events = svc::Analytics::loggedEvents();
  // Across three presses only one event is logged, because neither the refused second press nor
  // the already-downloaded tap counts.
  EXPECT_EQ(std::count(events.begin(), events.end(), "bookDownload"), 1);
}

TEST_F(BookPageTest, TappingTheDownloadButtonDownloads) {
  auto page = openFromPush(1002);
  ASSERT_TRUE(loaded(*page));
  tapDownload(*page);
  ASSERT_TRUE(runUntilIdleManager(JWDownloader::donwloader()));
  EXPECT_TRUE(shelfHas("长夜灯火"));
  // The file is saved under the downloads directory as the book name with a ".txt" extension.
  EXPECT_TRUE(base::isRegularFile(downloads() + "/长夜灯火.txt"));
}

TEST_F(BookPageTest, ARefusedStartIsNeitherAnnouncedNorCounted) {
  auto page = openFromPush(48);  // format "exe"
  ASSERT_TRUE(loaded(*page));
  // The refusal shows an alert naming the format. No toast, no event and no queued request follow.
  tapDownload(*page);
  auto alert = ui::AlertView::front();
  ASSERT_TRUE(alert);
  EXPECT_NE(alert->message().find("exe"), std::string::npos);
  EXPECT_FALSE(JWAnimationView::current());
  auto events = svc::Analytics::loggedEvents();
  EXPECT_EQ(std::count(events.begin(), events.end(), "bookDownload"), 0);
  EXPECT_EQ(JWDownloader::donwloader().numberOfRequests(), 0u);
}

TEST_F(BookPageTest, TheRatePromptComesFirstWhenDueAndCancelDownloads) {
  // Five books on the shelf, an unchecked evaluation flag and the store-review flag together make
  // the rate prompt due.
  for (int i = 0; i < 5; ++i) {
    auto b = std::make_shared<XRBook>();
    b->setBookName("书" + std::to_string(i));
    b->setBookPath("Documents/书" + std::to_string(i) + ".txt");
    JWBookManager::manager().addBook(b);
  }
  base::UserDefaults::standard().setBool("haveEvaluateChecked", false);
  base::UserDefaults::standard().setBool("vq_bOnAppStore", true);
  auto page = openFromPush(42);
  ASSERT_TRUE(loaded(*page));
  tapDownload(*page);
  auto alert = ui::AlertView::front();
  ASSERT_TRUE(alert);
  EXPECT_EQ(alert->title(), "Pelmaro");
  // The prompt holds the download back, so no request is queued while it shows.
  EXPECT_EQ(JWDownloader::donwloader().numberOfRequests(), 0u);
  // Cancelling the prompt is what starts the download.
  alert->dismissWithClickedButtonIndex(alert->cancelButtonIndex(), false);
  EXPECT_EQ(JWDownloader::donwloader().numberOfRequests(), 1u);
  ASSERT_TRUE(runUntilIdleManager(JWDownloader::donwloader()));
  EXPECT_TRUE(shelfHas("山海杂记"));
}

TEST_F(BookPageTest, AFailedDetailOffersARetry) {
  // Status 500 makes the first detail request fail.
  server.setKnobs("/api/books/42", {.status = 500});
  auto page = openFromPush(42);
  ASSERT_TRUE(runUntil([&] { return ui::AlertView::front() != nullptr; }));
  auto alert = ui::AlertView::front();
  EXPECT_EQ(alert->title(), "连接失败");
  EXPECT_EQ(alert->message(), "数据加载失败");
  // The knobs are cleared before the retry button at index 1 is pressed; otherwise the retry would
  // fail again.
  server.clearKnobs();
  alert->dismissWithClickedButtonIndex(1, false);
  ASSERT_TRUE(loaded(*page));
  EXPECT_EQ(page->detailView()->nameLabel()->text(), "山海杂记");
  // The two hits are the failed load and the retry.
  EXPECT_EQ(server.hits("/api/books/42"), 2);
}

}  // namespace
