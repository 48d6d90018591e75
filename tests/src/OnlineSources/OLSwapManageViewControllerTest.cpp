// The chapter caching screen over a queue whose record holds a paused, a waiting and a
// failed job.
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"

#include <base/Files.h>
#include <base/Json.h>
#include <base/Notifications.h>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <ui/Application.h>
#include <ui/NavigationController.h>
#include <ui/testing/Harness.h>

#include "OnlineSources/OLBookSwapManager.h"
#include "OnlineSources/OLSwapManageViewController.h"
#include "OnlineSources/Records/VQOLBookChapter.h"
#include "OnlineSources/Records/VQOLBookToc.h"
#include "ReadCore/Library/JWBookManager.h"
#include "ReadCore/Library/XRBook.h"
#include "src/Shell/ShellTestSupport.h"
#include "Utilites/ToolUtility.h"
#include "Utilites/NotificationNames.h"

namespace {

// One row of the screen as text, compared as a whole so that a failing check prints every field of
// the row at once.
struct RowText {
  std::string title, progress, status, button;
  bool operator==(const RowText&) const = default;
};

// Lets gtest print a RowText in failure messages.
std::ostream& operator<<(std::ostream& os, const RowText& r) {
  return os << "{" << r.title << " | " << r.progress << " | " << r.status << " | " << r.button << "}";
}

class SwapScreenTest : public shelltest::StandinTest {
 protected:
  void SetUp() override {
    StandinTest::SetUp();
    server.setKnobs("/t/parser/", {.delay = 30});  // chapters stay in flight
  }
  void TearDown() override {
    OLBookSwapManager::manager().pauseAll();  // withdraws a held request
    StandinTest::TearDown();
  }

  // Registers an online book and, unless chapters is negative, stores a list of that many chapters
  // linked under the book id; a negative count leaves the book without a list, which gives the 0/0
  // row of the empty-bar test.
  static void addBook(const std::string& id, const std::string& name, int chapters) {
    auto book = std::make_shared<XRBook>();
    book->setBookId(id);
    book->setBookName(name);
    book->setIsOnlineBook(true);
    book->setIsVQOnlineBook(true);
    JWBookManager::manager().addBook(book);
    if (chapters < 0) return;
    VQOLBookToc toc;
    for (int i = 0; i < chapters; ++i) {
      auto c = std::make_shared<VQOLBookChapter>();
      c->setChapterName("第" + std::to_string(i + 1) + "章");
      c->setChapterURL("http://books.example.org/" + id + "/" + std::to_string(i) + ".html");
      toc.chapters().push_back(c);
    }
    JWBookManager::manager().saveVQOnlineBookChapterList(toc, id);
  }

  // Three books and a record of a paused, a waiting and a failed job; then the screen,
  // pushed onto a navigation stack in the harness window.
  void open(const nlohmann::json& record = defaultRecord()) {
    addBook("vq_s1", "山中灯火", 4);
    addBook("vq_s2", "星光客栈", 4);
    addBook("vq_s3", "无名之书", 4);
    // The shared queue is dropped before the record is written, so the next manager() call builds
    // a new queue, and the rows below show it working from this record.
    OLBookSwapManager::destroy();
    base::createDirectories(ToolUtility::libraryDirectory() + "/OnlineSwaping");
    ASSERT_TRUE(base::writeFileAtomically(OLBookSwapManager::recordPath(), record.dump()));
    auto root = std::make_shared<shelltest::Root>();
    nav = ui::NavigationController::create(root);
    ui::setRootViewController(*ui().window(), nav);
    screen = std::make_shared<OLSwapManageViewController>();
    screen->setBPush(true);
    nav->pushViewController(screen, false);
    ui().window()->layoutIfNeeded();
  }

  // One job as the record stores it; in defaultRecord the status values 2, 3 and 5 give the
  // paused, waiting and failed rows of the first test.
  static nlohmann::json job(const std::string& id, int64_t cur, int64_t index, int64_t length, int64_t status) {
    return {{"bookId", id},       {"bookSourceId", "s"},  {"swapCurIndex", cur},
            {"swapIndex", index}, {"swapLength", length}, {"swapStatus", status}};
  }
  // For these jobs the expected counts fit swapCurIndex minus swapIndex over swapLength, or over
  // the book's four stored chapters when swapLength is 0: vq_s1 gives 2/4, vq_s2 gives (1−1)/2 =
  // 0/2, and vq_s3 gives 0/4.
  static nlohmann::json defaultRecord() {
    return nlohmann::json::array({job("vq_s1", 2, 0, 0, 2), job("vq_s2", 1, 1, 2, 3), job("vq_s3", 0, 0, 0, 5)});
  }

  // Asks the table for the cell itself; a missing row, or a cell of another class, comes back null
  // from the cast.
  std::shared_ptr<OLSwapManageCell> cell(int row) {
    return std::dynamic_pointer_cast<OLSwapManageCell>(screen->table()->cellForRowAtIndexPath({0, row}));
  }
  RowText rowText(int row) {
    auto c = cell(row);
    // A missing row becomes a placeholder, so the comparison fails with readable output instead of
    // dereferencing null.
    if (!c) return {"(no row)", "", "", ""};
    return {c->titleLabel()->text(), c->progressLabel()->text(), c->statusLabel()->text(),
            c->controlBtn()->titleForState(ui::ControlStateNormal)};
  }
  void press(int row) {
    auto c = cell(row);
    ASSERT_TRUE(c);
    // The control's own action (a harness tap would run the loop, which waits out a held request).
    c->controlBtn()->sendActionsForControlEvents(ui::ControlEventTouchUpInside);
  }

  std::shared_ptr<ui::NavigationController> nav;
  std::shared_ptr<OLSwapManageViewController> screen;
};

TEST_F(SwapScreenTest, RowsShowEachJobWithItsCountsStateAndButton) {
  open();
  EXPECT_TRUE(screen->noSwapLabel()->isHidden());
  ASSERT_EQ(screen->table()->numberOfRowsInSection(0), 3);
  const std::vector<RowText> expected = {
      {"山中灯火", "2/4章", "暂停", "开始"},
      {"星光客栈", "0/2章", "等待中", "暂停"},
      {"无名之书", "0/4章", "失败", "重试"},
  };
  for (int r = 0; r < 3; ++r) EXPECT_EQ(rowText(r), expected[static_cast<size_t>(r)]) << r;
  // Row 0's bar at 0.5 matches its 2 of 4 chapters.
  EXPECT_DOUBLE_EQ(cell(0)->progressView()->progress(), 0.5);
  ui().screenshot("swap-screen-rows");
}

TEST_F(SwapScreenTest, AnEmptyQueueShowsItsTextUntilAJobArrives) {
  open(nlohmann::json::array());
  EXPECT_EQ(screen->table()->numberOfRowsInSection(0), 0);
  EXPECT_FALSE(screen->noSwapLabel()->isHidden());
  ui().screenshot("swap-screen-empty");
  auto& queue = OLBookSwapManager::manager();
  ASSERT_TRUE(queue.addSwapBook(JWBookManager::manager().getBookFromBookId("vq_s2"), 0, 0));
  // The screen is reloaded by hand after the queue changes; the new row shows 0/4 because the job
  // was added with zeros, so the count comes from the book's four stored chapters.
  screen->reloadView();
  EXPECT_EQ(screen->table()->numberOfRowsInSection(0), 1);
  EXPECT_TRUE(screen->noSwapLabel()->isHidden());
  EXPECT_EQ(rowText(0), (RowText{"星光客栈", "0/4章", "缓存中", "暂停"}));
}

TEST_F(SwapScreenTest, ButtonsStartPauseAndRetryJobsThroughTheQueue) {
  open();
  auto& queue = OLBookSwapManager::manager();
  press(0);  // paused, queue idle: downloads from its stored place
  EXPECT_EQ(rowText(0).status, "缓存中");
  EXPECT_EQ(rowText(0).button, "暂停");
  EXPECT_TRUE(queue.isBookDownloading("vq_s1"));
  EXPECT_EQ(queue.curSwapIndex(), 2);

  press(2);  // failed, queue busy: waits
  EXPECT_EQ(rowText(2).status, "等待中");
  // waitingBookIds lists only vq_s3, not row 1's job, even though the record marked that job
  // waiting.
  EXPECT_EQ(queue.waitingBookIds(), (std::vector<std::string>{"vq_s3"}));

  press(0);  // downloading: pauses, the waiting job starts and the list reloads
  EXPECT_EQ(rowText(0), (RowText{"山中灯火", "2/4章", "暂停", "开始"}));
  EXPECT_TRUE(queue.isBookDownloading("vq_s3"));
  EXPECT_EQ(rowText(2).status, "缓存中");
  ui().screenshot("swap-screen-downloading");

  // The row keeps the stored state after its press: a second press acts on it.
  press(2);
  EXPECT_EQ(rowText(2).status, "暂停");
  // With rows 0 and 2 both paused, nothing downloads.
  EXPECT_FALSE(queue.isHaveBookDownloading());
}

TEST_F(SwapScreenTest, ProgressReachesOnlyTheRowOfItsBook) {
  open();
  // The notification names vq_s2, so only row 1 changes; its count of 1/2 and bar of 0.5 come
  // straight from the posted curSwapIndex and swapLength.
  base::NotificationCenter::defaultCenter().post(
      notify::kOLBookSwapProgressChanged, nullptr,
      base::Json{{"bookId", "vq_s2"}, {"curSwapIndex", 1}, {"swapLength", 2}});
  EXPECT_EQ(rowText(1).progress, "1/2章");
  EXPECT_EQ(rowText(1).status, "等待中");  // the state text stays
  EXPECT_DOUBLE_EQ(cell(1)->progressView()->progress(), 0.5);
  EXPECT_EQ(rowText(0).progress, "2/4章");
}

TEST_F(SwapScreenTest, AJobWithoutAChapterListShowsAnEmptyBar) {
  addBook("vq_nolist", "没有目录", -1);
  // vq_nolist has no stored list, so the row has nothing to count, and its bar stays at 0.0.
  open(nlohmann::json::array({job("vq_nolist", 0, 0, 0, 2)}));
  EXPECT_EQ(rowText(0).progress, "0/0章");
  EXPECT_DOUBLE_EQ(cell(0)->progressView()->progress(), 0.0);
}

TEST_F(SwapScreenTest, EditModeAndDeletingRows) {
  open();
  auto& queue = OLBookSwapManager::manager();
  queue.startSwapingBook("vq_s1");  // current
  queue.startSwapingBook("vq_s2");  // waits
  // The edit button toggles table editing and switches its own title between "完成" and "编辑".
  screen->editButton()->sendActionsForControlEvents(ui::ControlEventTouchUpInside);
  EXPECT_TRUE(screen->table()->isEditing());
  EXPECT_EQ(screen->editButton()->titleForState(ui::ControlStateNormal), "完成");

  // Deleting the downloading row hands over to the waiting job.
  screen->tableViewCommitEditingStyleForRowAtIndexPath(*screen->table(), ui::TableViewCellEditingStyle::Delete, {0, 0});
  EXPECT_EQ(screen->table()->numberOfRowsInSection(0), 2);
  EXPECT_FALSE(queue.isBookSwaping("vq_s1"));
  int turns = 0;
  // Lets the main loop run five turns, with a 30-second limit, so that the handover to the waiting
  // job happens before the checks.
  runUntil([&] { return ++turns > 5; }, 30);
  EXPECT_TRUE(queue.isBookDownloading("vq_s2"));
  // Row 0 is now vq_s2, because the deleted row is gone.
  EXPECT_EQ(rowText(0).status, "缓存中");

  screen->editButton()->sendActionsForControlEvents(ui::ControlEventTouchUpInside);
  EXPECT_FALSE(screen->table()->isEditing());
  EXPECT_EQ(screen->editButton()->titleForState(ui::ControlStateNormal), "编辑");
}

}  // namespace
