// The YS book page against the stand-in: every chapter-list page and the first ten texts,
// written through the library, the book added once and announced; a failure that resets the
// attempt; a first page without chapters and a list answer that is no object; the empty esid.
#include <filesystem>

#include <ui/AlertView.h>

#include "Drawer/Stores/YS/YSBookDetailViewController.h"
#include "OnlineSources/YSESIDManager.h"
#include "ReadCore/Library/JWBookManager.h"
#include "ReadCore/Library/XRBook.h"
#include "Utilites/ToolUtility.h"
#include "Utilites/Widgets/MCNavigationController.h"
#include "base/Notifications.h"
#include "Store/StoreLook.h"
#include "src/Drawer/Stores/StoresTestSupport.h"

namespace {

namespace fs = std::filesystem;
// The YS chapter-list endpoint. Its `p` parameter is the page number.
const std::string kList = "/ysvc/ta/listAjax.m";
// The YS chapter-text endpoint. Each downloaded chapter text is one hit here.
const std::string kText = "/ysvc/ta/showAjax.m";

// Fixture for the YS book page. It starts with a known esid and counts the shelf-add notices, so
// each test can check whether and how often a book was added.
class YSBookPageTest : public storestest::DrawerStoreTest {
 protected:
  void SetUp() override {
    DrawerStoreTest::SetUp();
    // List requests carry this esid. The empty-esid test clears it before opening the page.
    YSESIDManager::shareManager().setEsid("a1b2c3d4e5");
    // The observation lasts as long as `added` does. Each notice bumps `addNotices`.
    added = base::NotificationCenter::defaultCenter().addObserver("YSBookAddToBookShelfNoti", nullptr,
                                                                  [this](const base::Notification&) { ++addNotices; });
  }
  std::shared_ptr<YSBookDetailViewController> open(uint64_t nid, uint64_t gid, const std::string& name) {
    // The book has nid, gid, name and a chapter count of 120. Texts are requested under its gid.
    auto book = JWBaseDataObject::withDictionary<YSBookDetail>(
        nlohmann::json{{"nid", nid}, {"gid", gid}, {"novelName", name}, {"author", "顾晚"}, {"chapterCount", 120}});
    auto page = std::make_shared<YSBookDetailViewController>();
    page->setYsBook(book);
    // The fixture uses a fresh MCNavigationController per page, so drag-back can be checked on it.
    // It also replaces `nav` for the tests' stack checks.
    auto stack = MCNavigationController::create(std::make_shared<shelltest::Root>());
    nav = stack;
    ui::setRootViewController(*ui().window(), stack);
    stack->pushViewController(page, false);
    ui().window()->layoutIfNeeded();
    // A tenth of a second lets the pushed page lay out before the test presses anything.
    ui().advance(0.1);
    return page;
  }
  std::vector<std::string> listPages() const {
    std::vector<std::string> out;
    // Lists the `p` of every list request in order. A request without one shows as "?".
    for (const auto& e : server.journalFor(kList)) out.push_back(e.param("p").value_or("?"));
    return out;
  }
  static size_t storedTexts(uint64_t nid) {
    const fs::path dir = fs::path(ToolUtility::libraryDirectory()) / "YSOnlineReadData" / std::to_string(nid);
    size_t n = 0;
    if (fs::exists(dir))
      for (const auto& e : fs::directory_iterator(dir)) n += e.path().filename() != "currentMaxChapterSort" ? 1 : 0;
    return n;
  }
  static std::shared_ptr<XRBook> shelved(uint64_t nid) {
    for (const auto& b : JWBookManager::manager().allBooks())
      if (b->nid() == nid) return b;
    // Returns null when no shelved book has this nid.
    return nullptr;
  }

  int addNotices = 0;
  base::Observation added;
};

TEST_F(YSBookPageTest, ABookOfThreeListPagesCostsFourRequestsTenTextsAndIsAddedOnce) {
  auto page = open(7300, 304, "三卷长歌");
  page->downloadBookClicked();
  EXPECT_TRUE(page->isDownloading());
  // The add notice marks the end of a successful download.
  ASSERT_TRUE(waitFor([&] { return addNotices == 1; }));
  // Pages 1 to 4 are requested in order for one book.
  EXPECT_EQ(listPages(), (std::vector<std::string>{"1", "2", "3", "4"}));
  EXPECT_EQ(server.hits(kText), 10);
  // Texts are requested by the book's gid (304), not its nid (7300).
  EXPECT_EQ(server.journalFor(kText).front().param("gid"), "304");
  EXPECT_EQ(storedTexts(7300), 10u);
  auto list = JWBookManager::manager().getOnlineBookChapterListWithNid(7300);
  EXPECT_EQ(list->chapterList().size(), 120u);
  auto book = shelved(7300);
  ASSERT_TRUE(book);
  EXPECT_EQ(book->bookName(), "三卷长歌");
  EXPECT_EQ(JWBookManager::manager().bookCount(), 1);
  ASSERT_TRUE(ui::AlertView::front());
  // Dismissing the completion alert ends the download state.
  ui::AlertView::front()->dismissWithClickedButtonIndex(0, false);
  EXPECT_FALSE(page->isDownloading());

  // A second press finds the book on the shelf: nothing is asked or added again.
  page->downloadBookClicked();
  ASSERT_TRUE(ui::AlertView::front());
  EXPECT_NE(ui::AlertView::front()->message().find("三卷长歌"), std::string::npos);
  ui().advance(1);
  EXPECT_EQ(server.hits(kList), 4);
  EXPECT_EQ(JWBookManager::manager().bookCount(), 1);
  EXPECT_EQ(addNotices, 1);
}

TEST_F(YSBookPageTest, AFailedTextResetsTheAttemptAndTheNextPressStartsFromPageOne) {
  standin::Knobs failOnce;
  // Only the first text request fails, with 404. Later ones succeed.
  failOnce.failFirst = 1;
  failOnce.failStatus = 404;
  server.setKnobs(kText, failOnce);
  auto page = open(7300, 304, "三卷长歌");
  page->downloadBookClicked();
  ASSERT_TRUE(waitFor([&] { return static_cast<bool>(ui::AlertView::front()); }));
  EXPECT_FALSE(page->isDownloading());
  // The failure resets the attempt: no chapters counted, the list cleared, no text request kept.
  EXPECT_EQ(page->downCount(), 0);
  EXPECT_TRUE(page->chapterList().empty());
  EXPECT_FALSE(page->ysContentsRequest());
  ui::AlertView::front()->dismissWithClickedButtonIndex(0, false);
  ui().advance(1);
  // The attempt's other requests were cancelled: nothing is stored or added late.
  EXPECT_FALSE(ui::AlertView::front());
  EXPECT_FALSE(shelved(7300));
  EXPECT_EQ(storedTexts(7300), 0u);

  server.clearKnobs();
  // The second press is judged only on list requests made after this count.
  const size_t before = server.journalFor(kList).size();
  page->downloadBookClicked();
  ASSERT_TRUE(waitFor([&] { return addNotices == 1; }));
  const auto pages = listPages();
  // The new attempt starts again from page 1, not where the failed one stopped.
  EXPECT_EQ(std::vector<std::string>(pages.begin() + static_cast<long>(before), pages.end()),
            (std::vector<std::string>{"1", "2", "3", "4"}));
  EXPECT_EQ(storedTexts(7300), 10u);
}

TEST_F(YSBookPageTest, AnEmptyFirstPageFinishesAndAListAnswerThatIsNoObjectFails) {
  auto page = open(7300, 304, "三卷长歌");
  // A first page with no chapters still completes the download, with the add notice and no text
  // request.
  server.setJson(kList, R"({"esid": "a1b2c3d4e5", "currentPage": 1, "chapters": []})");
  page->downloadBookClicked();
  ASSERT_TRUE(waitFor([&] { return addNotices == 1; }));
  EXPECT_FALSE(page->isDownloading());
  EXPECT_EQ(server.hits(kText), 0);
  ui::AlertView::front()->dismissWithClickedButtonIndex(0, false);

  // The book is removed from the shelf so the next press downloads again, instead of finding it
  // there.
  JWBookManager::manager().deleteAllBook();
  // A JSON array in place of an object makes the list answer fail with the retry message.
  server.setJson(kList, "[]");
  page->downloadBookClicked();
  ASSERT_TRUE(waitFor([&] { return !page->isDownloading(); }));
  ASSERT_TRUE(ui::AlertView::front());
  EXPECT_EQ(ui::AlertView::front()->message(), storeLocalized("Book download failed! Please retry!"));
  // The failed attempt adds nothing, so the notice count stays at the earlier one.
  EXPECT_EQ(addNotices, 1);
}

TEST_F(YSBookPageTest, WithoutAnEsidTheEmptyOneIsSentAndARefusalIsAFailure) {
  YSESIDManager::shareManager().setEsid("");
  standin::Knobs refuse;
  refuse.status = 403;
  server.setKnobs(kList, refuse);
  auto page = open(7300, 304, "三卷长歌");
  page->downloadBookClicked();
  ASSERT_TRUE(waitFor([&] { return !page->isDownloading(); }));
  // The 403 ends the attempt after a single list request, without a retry.
  ASSERT_EQ(server.journalFor(kList).size(), 1u);
  // The `esid` parameter is still sent, with an empty value.
  EXPECT_EQ(server.journalFor(kList).front().param("esid"), "");
  EXPECT_TRUE(ui::AlertView::front());
  EXPECT_FALSE(shelved(7300));
  // After the failure the page can be dragged back again.
  EXPECT_TRUE(std::static_pointer_cast<MCNavigationController>(nav)->canDragBack());
}

}  // namespace
