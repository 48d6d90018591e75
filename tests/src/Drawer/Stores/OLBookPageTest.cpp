// The OL book page against the stand-in: what it shows of a maker book and of a ZS book, the
// add button (record first, rate prompt, already-there alert, refused ids), the follow report
// and the copyright filter.
#include <filesystem>

#include <ui/AlertView.h>
#include <ui/Application.h>
#include <ui/Button.h>
#include <ui/Label.h>

#include "Drawer/Stores/OL/OLBookStoreDetailViewController.h"
#include "OnlineSources/Records/VQOLBookDetail.h"
#include "OnlineSources/Records/ZSBookDetail.h"
#include "ReadCore/Library/JWBookManager.h"
#include "ReadCore/Library/JWColumnItem.h"
#include "ReadCore/Library/JWGridBookManager.h"
#include "ReadCore/Library/XRBook.h"
#include "Utilites/ToolUtility.h"
#include "Utilites/Widgets/JWAnimationView.h"
#include "base/Notifications.h"
#include "src/Drawer/Stores/StoresTestSupport.h"

namespace {

// The ZS id the stand-in gives the catalogue's first book (800001).
const std::string kZsFirst = "5c00000000000000000c3501";

// Counts each "olbookAddNoti" post in addNotices from SetUp on; the observation is kept in added
// for the whole test.
class OLBookPageTest : public storestest::DrawerStoreTest {
 protected:
  void SetUp() override {
    DrawerStoreTest::SetUp();
    added = base::NotificationCenter::defaultCenter().addObserver("olbookAddNoti", nullptr,
                                                                  [this](const base::Notification&) { ++addNotices; });
  }
  void TearDown() override {
    // Clears the forced store choice so later tests get the default store again.
    ToolUtility::setBVQBookStoreForTesting(std::nullopt);
    DrawerStoreTest::TearDown();
  }
  std::shared_ptr<OLBookStoreDetailViewController> open(const std::string& id, const std::string& name = "星河旧梦") {
    auto page = std::make_shared<OLBookStoreDetailViewController>();
    page->setBookId(id);
    page->setBookName(name);
    showStack(page);
    return page;
  }
  bool loaded(OLBookStoreDetailViewController& page) {
    // Loaded as soon as either the maker detail or the ZS detail has arrived.
    return waitFor([&] { return page.vqBookDetail() || page.zsBookDetail(); });
  }
  // Adds that many plain books named 旧书0, 旧书1, and so on to the grid manager only.
  static void fillGrid(int entries) {
    for (int i = 0; i < entries; ++i) {
      XRBook b;
      b.setBookName("旧书" + std::to_string(i));
      JWGridBookManager::shareManager().addColumnItem(std::make_shared<JWColumnItem>(&b));
    }
  }
  int follows() const {
    int n = 0;
    // rfind from position 0 is a prefix test, so every follow report counts whatever id it
    // carries.
    for (const auto& e : server.journal()) n += e.path.rfind("/t/follow_book/", 0) == 0 ? 1 : 0;
    return n;
  }
  std::shared_ptr<ui::Button> addButton(OLBookStoreDetailViewController& page) {
    return page.olView()->downloadButton();
  }

  int addNotices = 0;
  base::Observation added;
};

TEST_F(OLBookPageTest, AMakerBookIsShownAddedOnceAnnouncedAndReportedAsFollowed) {
  // Shown and laid out without a turn of the main loop: the record has not arrived yet.
  auto page = std::make_shared<OLBookStoreDetailViewController>();
  page->setBookId("vq_800001");
  page->setBookName("星河旧梦");
  nav = ui::NavigationController::create(std::make_shared<shelltest::Root>());
  ui::setRootViewController(*ui().window(), nav);
  nav->pushViewController(page, false);
  ui().window()->layoutIfNeeded();
  ASSERT_TRUE(page->isMakerMode());
  // Until the record is there the button does nothing.
  EXPECT_FALSE(addButton(*page)->isEnabled());
  // A click before the detail arrives must add nothing.
  page->downloadBookClicked();
  EXPECT_EQ(JWBookManager::manager().bookCount(), 0);
  ASSERT_TRUE(loaded(*page));
  ui().advance(0.3);
  auto view = page->olView();
  const auto& detail = *page->vqBookDetail();
  EXPECT_EQ(page->controllerTitle(), "星河旧梦");
  EXPECT_EQ(view->nameLabel()->text(), std::string("更新状态: ") + (detail.isSerial() ? "连载" : "完本"));
  EXPECT_EQ(view->authorLabel()->text(), "作者: " + detail.author());
  EXPECT_EQ(view->latestChapterLabel()->text(), "最新章节: " + detail.getLastChapterName().value_or("?"));
  EXPECT_EQ(view->sizeLabel()->text(), "更新时间: " + detail.getFormatUpdated().value_or("?"));
  EXPECT_EQ(view->nameLabel()->frame(), gfx::Rect(125, 20, 180, 28));
  // The chapter label sits under the name label (28 high) and another 26-point row, with 3-point
  // gaps: 20 + 28 + 3 + 26 + 3 = 80. Its width is 375 - 135 = 240.
  EXPECT_EQ(view->latestChapterLabel()->frame(), gfx::Rect(125, 20 + 28 + 3 + 26 + 3, 375 - 135, 26));
  EXPECT_EQ(addButton(*page)->currentTitle(), "加入书架");
  ASSERT_TRUE(addButton(*page)->isEnabled());

  // One tap records the book, posts one add notice, shows the "已加入书架" animation, sends one follow
  // report and logs a "bookDownload" event.
  ui().tap(*addButton(*page));
  auto book = JWBookManager::manager().getBookFromBookId("vq_800001");
  ASSERT_TRUE(book);
  EXPECT_TRUE(book->isOnlineBook() && book->isVQOnlineBook());
  EXPECT_EQ(addNotices, 1);
  ASSERT_TRUE(JWAnimationView::current());
  EXPECT_TRUE(ui().findByText("已加入书架"));
  ASSERT_TRUE(waitFor([&] { return server.hits("/t/follow_book/800001") == 1; }));
  const auto events = svc::Analytics::loggedEvents();
  EXPECT_NE(std::find(events.begin(), events.end(), "bookDownload"), events.end());

  // Again: the book is there already.
  JWAnimationView::stopAnimation();
  ui().tap(*addButton(*page));
  auto alert = ui::AlertView::front();
  ASSERT_TRUE(alert);
  EXPECT_EQ(alert->message(), "《" + detail.title() + "》已在书架中");
  alert->dismissWithClickedButtonIndex(0, false);
  EXPECT_EQ(JWBookManager::manager().bookCount(), 1);
  EXPECT_EQ(addNotices, 1);
  runFor(1);
  // After a second of running, the server has still had exactly one follow report.
  EXPECT_EQ(follows(), 1);
}

TEST_F(OLBookPageTest, AZSBookIsAddedWithoutAFollowReportAndAFilteredOneCannotBe) {
  // Forcing the store off opens this id in ZS mode.
  ToolUtility::setBVQBookStoreForTesting(false);
  auto page = open(kZsFirst);
  ASSERT_FALSE(page->isMakerMode());
  ASSERT_TRUE(loaded(*page));
  // The ZS detail request must carry a User-Agent header.
  EXPECT_EQ(only("/zsvcbook/api/book/" + kZsFirst).header("User-Agent").has_value(), true);
  ASSERT_TRUE(page->zsBookDetail());
  ui().tap(*addButton(*page));
  auto book = JWBookManager::manager().getBookFromBookId(kZsFirst);
  ASSERT_TRUE(book);
  EXPECT_FALSE(book->isVQOnlineBook());
  EXPECT_EQ(addNotices, 1);
  runFor(1);
  EXPECT_EQ(follows(), 0);

  // "filterBook" names the title: the button is off and says why; a maker book is never filtered.
  useConfig({{"filterBook", nlohmann::json::array({page->zsBookDetail()->title()}).dump()}});
  auto filtered = open(kZsFirst);
  ASSERT_TRUE(loaded(*filtered));
  EXPECT_FALSE(addButton(*filtered)->isEnabled());
  EXPECT_EQ(addButton(*filtered)->currentTitle(), "由于版权问题不能提供下载");
  // Clearing the override opens the maker id again, and its button stays enabled despite the same
  // filter.
  ToolUtility::setBVQBookStoreForTesting(std::nullopt);
  auto maker = open("vq_800001");
  ASSERT_TRUE(loaded(*maker));
  EXPECT_TRUE(addButton(*maker)->isEnabled());
}

TEST_F(OLBookPageTest, TheRatePromptComesWithFiveShelfEntriesNotWithFour) {
  useConfig({{"bShouldReview", "1"}});
  setStoreReview(true);
  struct Case {
    int entries;
    bool prompt;
  };
  // With 4 shelf entries no rate prompt appears; with 5 it does. Either way the book ends up
  // added.
  for (const Case& c : {Case{4, false}, Case{5, true}}) {
    SCOPED_TRACE(c.entries);
    JWBookManager::manager().deleteAllBook();
    while (JWGridBookManager::shareManager().itemCount() < c.entries) fillGrid(1);
    auto page = open("vq_800002", "青云旧梦");
    ASSERT_TRUE(loaded(*page));
    ui().tap(*addButton(*page));
    auto alert = ui::AlertView::front();
    EXPECT_EQ(static_cast<bool>(alert), c.prompt);
    if (alert) {
      EXPECT_EQ(alert->title(), "Pelmaro");
      // While the prompt is up the book has not been added yet; dismissing with button 0 adds it.
      EXPECT_EQ(JWBookManager::manager().bookCount(), 0);
      alert->dismissWithClickedButtonIndex(0, false);  // "Cancel" adds the book
      ui().advance(0.3);
    }
    EXPECT_TRUE(JWBookManager::manager().getBookFromBookId("vq_800002"));
  }
}

TEST_F(OLBookPageTest, AnIdTheLibraryRefusesAddsNothingNamesNoFolderAndIsNotAnnounced) {
  namespace fs = std::filesystem;
  struct Case {
    bool maker;
    std::string path;
    std::string answer;
  };
  // Both the maker and the ZS answer give an _id that climbs two directories up; each is refused.
  const std::vector<Case> cases = {
      {true, "/t/book/evil", R"({"_id": "../../Escaped", "title": "越界之书", "author": "某人"})"},
      {false, "/zsvcbook/api/book/evil", R"({"_id": "../../Escaped", "title": "越界之书", "isSerial": true})"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    ToolUtility::setBVQBookStoreForTesting(c.maker);
    server.setJson(c.path, c.answer);
    // The refusal must write an error log containing "refused".
    expectErrorLog("refused");
    auto page = open("evil", "越界之书");
    ASSERT_TRUE(loaded(*page));
    ui().tap(*addButton(*page));
    EXPECT_EQ(JWBookManager::manager().bookCount(), 0);
    EXPECT_EQ(addNotices, 0);
    EXPECT_FALSE(ui::AlertView::front());
    // Neither the home Library folder nor the library directory may gain an "Escaped" entry.
    EXPECT_FALSE(fs::exists(home() / "Library" / "Escaped"));
    EXPECT_FALSE(fs::exists(fs::path(ToolUtility::libraryDirectory()) / "Escaped"));
  }
  runFor(1);
  // Neither refused id produced a follow report, even after a second of running.
  EXPECT_EQ(follows(), 0);
}

}  // namespace
