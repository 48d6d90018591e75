// The chapter caching queue against the stand-in: fetching, skipping, retries, the record,
// the wait queue and the resume question.
#include <base/Files.h>
#include <nlohmann/json.hpp>
#include <ui/AlertView.h>
#include <ui/Window.h>

#include "OnlineSources/OLBookSwapManager.h"
#include "OnlineSources/Records/VQOLBookChapter.h"
#include "OnlineSources/Records/VQOLBookText.h"
#include "OnlineSources/Records/VQOLBookToc.h"
#include "OnlineSources/Records/ZSBookChapter.h"
#include "OnlineSources/Records/ZSBookText.h"
#include "OnlineSources/Records/ZSBookToc.h"
#include "src/OnlineSources/OnlineTestSupport.h"
#include "ReadCore/Library/JWBookManager.h"
#include "ReadCore/Library/XRBook.h"
#include "base/Json.h"
#include "base/Notifications.h"
#include "Utilites/ToolUtility.h"
#include "Utilites/NotificationNames.h"

namespace {

using Links = std::vector<std::string>;

// Describes one book kind. When vq is set, the helpers below use the VQ record types and the
// "/t/parser/" request prefix. Otherwise they use the ZS types and "/zsvcbook/chapter/".
struct SwapKind {
  const char* name;
  bool vq;
  std::string bookId;
  std::string chapterKnobPath;  // knob path covering the kind's chapter requests
  Links known;                  // chapters the stand-in serves
  std::string unknown;          // a chapter it does not
};

const SwapKind kSwapMaker{"maker",
                          true,
                          "vq_9001",
                          "/t/parser/",
                          {"http://books.example.org/lamp/1.html", "http://books.example.org/lamp/2.html",
                           "http://books.example.org/lamp/3.html"},
                          "http://books.example.org/lamp/99.html"};
// The second ZS link carries a query string, and the caching tests expect it to be fetched and
// stored like the plain links.
const SwapKind kSwapZS{
    "zs",
    false,
    "5a1b2c3d4e5f60718293a4b5",
    "/zsvcbook/chapter/*",
    {"http://shu.example.com/star-inn/1.html", "http://shu.example.com/star-inn/2.html?from=list&id=2",
     "http://shu.example.com/star-inn/3.html"},
    "http://shu.example.com/star-inn/99.html"};
// Tests that loop over this run once per kind inside one fixture, so state left by the first kind
// is still there for the second.
const std::vector<SwapKind> kSwapKinds = {kSwapMaker, kSwapZS};

// One progress notification, as the pair (curSwapIndex, swapLength). The defaulted == lets whole
// vectors of them be compared in one EXPECT.
struct Progress {
  int64_t done;
  int64_t total;
  bool operator==(const Progress&) const = default;
};

class SwapQueue : public onlinetest::OnlineTest {
 protected:
  // Each test gets its own key, visible window, and observers that record every progress and
  // finish notification the queue posts.
  void SetUp() override {
    OnlineTest::SetUp();
    window = std::make_shared<ui::Window>(gfx::Rect(0, 0, 320, 480));
    window->makeKeyAndVisible();
    progressWatch = base::NotificationCenter::defaultCenter().addObserver(
        notify::kOLBookSwapProgressChanged, nullptr, [this](const base::Notification& n) {
          // A missing key reads as -1, so a notification without it shows up as a mismatch instead
          // of passing as {0, 0}.
          progress.push_back(
              {n.userInfo().value("curSwapIndex", int64_t{-1}), n.userInfo().value("swapLength", int64_t{-1})});
        });
    finishedWatch = base::NotificationCenter::defaultCenter().addObserver(
        notify::kOLBookSwapFinished, nullptr, [this](const base::Notification&) { ++finished; });
  }
  void TearDown() override {
    // Alerts left open would be read by the next test's alertMessage(), so all of them are
    // dismissed before the window goes.
    for (auto& a : ui::AlertView::visibleAlerts()) a->dismissWithClickedButtonIndex(0, false);
    window.reset();
    OnlineTest::TearDown();
  }

  // A book of the kind in the library, with a stored chapter list of these links.
  std::shared_ptr<XRBook> addBook(const SwapKind& kind, const Links& links, const std::string& id = {}) {
    auto book = std::make_shared<XRBook>();
    // An empty id means the kind's own bookId. The name gets the kind's name and the id appended,
    // so each book's alert text is unique and predictable.
    book->setBookId(id.empty() ? kind.bookId : id);
    book->setBookName(std::string("书 ") + kind.name + id);
    // The record stores this "src-" plus book id value as bookSourceId, as the busy test checks.
    book->setBookSourceId("src-" + book->bookId());
    book->setIsOnlineBook(true);
    book->setIsVQOnlineBook(kind.vq);
    JWBookManager::manager().addBook(book);
    // Each link becomes one chapter, titled "章 " plus the link, in the order given. The list is
    // saved under the book id with the store call that matches the kind.
    if (kind.vq) {
      VQOLBookToc toc;
      for (const auto& l : links) {
        auto c = std::make_shared<VQOLBookChapter>();
        c->setChapterName("章 " + l);
        c->setChapterURL(l);
        toc.chapters().push_back(c);
      }
      JWBookManager::manager().saveVQOnlineBookChapterList(toc, book->bookId());
    } else {
      ZSBookToc toc;
      for (const auto& l : links) {
        auto c = std::make_shared<ZSBookChapter>();
        c->setTitle("章 " + l);
        c->setLink(l);
        toc.chapters().push_back(c);
      }
      JWBookManager::manager().saveOnlineBookChapterListWithBookId(toc, book->bookId());
    }
    return book;
  }

  // The stored body of the chapter, nullopt when none is stored.
  static std::optional<std::string> stored(const SwapKind& kind, const std::string& link, const std::string& id = {}) {
    // The lookup chapter carries only the link. The stored text is found by that link and the book
    // id alone.
    const auto& bookId = id.empty() ? kind.bookId : id;
    if (kind.vq) {
      VQOLBookChapter c;
      c.setChapterURL(link);
      auto t = JWBookManager::manager().getVQOnlineBookTextWithChapter(&c, bookId);
      return t ? std::optional(t->body()) : std::nullopt;
    }
    ZSBookChapter c;
    c.setLink(link);
    auto t = JWBookManager::manager().getOnlineBookTextWithChapter(&c, bookId);
    return t ? std::optional(t->body()) : std::nullopt;
  }

  // Stores a body of "cached before" for the link under the kind's default book id. The queue must
  // then skip that chapter and leave this body unchanged.
  static void storeText(const SwapKind& kind, const std::string& link) {
    if (kind.vq) {
      auto t = std::make_shared<VQOLBookText>();
      t->setBody("cached before");
      t->setSourceURL(link);
      JWBookManager::manager().saveVQOnlineBookText(t, kind.bookId);
    } else {
      auto t = std::make_shared<ZSBookText>();
      t->setBody("cached before");
      t->setSourceURL(link);
      JWBookManager::manager().saveOnlineBookTextWithbookId(t, kind.bookId);
    }
  }

  size_t chapterRequests(const SwapKind& kind) const {
    size_t n = 0;
    // These prefixes match the kinds' knob paths without the wildcard. rfind(prefix, 0) == 0
    // counts only journal paths that start with the prefix.
    const std::string prefix = kind.vq ? "/t/parser/" : "/zsvcbook/chapter/";
    for (const auto& e : server.journal())
      if (e.path.rfind(prefix, 0) == 0) ++n;
    return n;
  }

  // Runs until the queue is idle and its queued steps have run.
  bool drain(double seconds = 20) {
    // The run stops as soon as no book is downloading, or when the time runs out. runUntilIdle
    // then lets the steps posted after the last chapter run, such as the alert and the record
    // write. The result is false only on a timeout.
    bool idle = runUntil([] { return !OLBookSwapManager::manager().isHaveBookDownloading(); }, seconds);
    runUntilIdle();
    return idle;
  }

  static std::string alertMessage() {
    auto a = ui::AlertView::front();
    return a ? a->message() : std::string();
  }

  static std::vector<int64_t> recordStates() {
    std::vector<int64_t> s;
    auto& q = OLBookSwapManager::manager();
    for (size_t i = 0; i < q.numOfSwappingBook(); ++i)
      s.push_back(q.swapStatusAtIndex(static_cast<int64_t>(i))->swapStatus);
    return s;
  }

  // The record as stored on disk.
  static nlohmann::json recordFile() {
    auto text = base::readFile(OLBookSwapManager::recordPath());
    // A missing file gives a null json, which differs from an empty array. Comparing with []
    // therefore also proves the file exists.
    return text ? nlohmann::json::parse(*text) : nlohmann::json();
  }

  std::shared_ptr<ui::Window> window;
  std::vector<Progress> progress;
  int finished = 0;
  base::Observation progressWatch, finishedWatch;
};

TEST_F(SwapQueue, CachesEveryChapterOfAJobInOrderThenAnnouncesTheEnd) {
  for (const auto& kind : kSwapKinds) {
    SCOPED_TRACE(kind.name);
    progress.clear();
    auto book = addBook(kind, kind.known);
    auto& queue = OLBookSwapManager::manager();
    ASSERT_TRUE(queue.addSwapBook(book, 0, 0));
    // With the queue idle, the added job starts downloading at once, before any loop turn.
    EXPECT_TRUE(queue.isBookDownloading(kind.bookId));
    ASSERT_TRUE(drain());
    for (const auto& link : kind.known) {
      auto body = stored(kind, link);
      ASSERT_TRUE(body) << link;
      EXPECT_FALSE(body->empty());
    }
    // There are three chapters and three fetches, so one notification each with indexes 0, 1, 2 of
    // length 3.
    EXPECT_EQ(progress, (std::vector<Progress>{{0, 3}, {1, 3}, {2, 3}}));
    EXPECT_EQ(alertMessage(), "<书 " + std::string(kind.name) + ">已经缓存完了");
    EXPECT_EQ(queue.numOfSwappingBook(), 0u);
    // A finished job leaves the record, so the file holds an empty list.
    EXPECT_EQ(recordFile(), nlohmann::json::array());
    // The alert is dismissed here so the second kind's alertMessage() cannot read the first kind's
    // alert.
    ui::AlertView::front()->dismissWithClickedButtonIndex(0, false);
  }
}

TEST_F(SwapQueue, TheRangeOfAJobFollowsItsFirstIndexAndLength) {
  struct Row {
    int64_t from, length;
    std::vector<bool> cached;  // per chapter of the three
  };
  // Each row's cached vector lists, chapter by chapter, whether the job with that start and length
  // should have stored it.
  const std::vector<Row> rows = {
      {0, 0, {true, true, true}},     // 0: to the end
      {1, 1, {false, true, false}},   // exactly one
      {1, 10, {false, true, true}},   // past the end stops at the end
      {3, 0, {false, false, false}},  // at the end: ends at once
      {7, 2, {false, false, false}},  // past the end
      {-4, 1, {true, false, false}},  // a negative start is the first chapter
  };
  int n = 0;
  for (const auto& row : rows) {
    SCOPED_TRACE(testing::Message() << "from " << row.from << " length " << row.length);
    // Each row needs its own book id, because chapters stored by an earlier row would otherwise be
    // skipped and look cached.
    const std::string id = "vq_range" + std::to_string(n++);
    auto book = addBook(kSwapMaker, kSwapMaker.known, id);
    auto& queue = OLBookSwapManager::manager();
    ASSERT_TRUE(queue.addSwapBook(book, row.from, row.length));
    ASSERT_TRUE(drain());
    for (size_t i = 0; i < 3; ++i)
      EXPECT_EQ(stored(kSwapMaker, kSwapMaker.known[i], id).has_value(), row.cached[i]) << i;
    // Rows that cache nothing still end with the completion alert.
    EXPECT_NE(alertMessage().find("已经缓存完了"), std::string::npos);
    EXPECT_FALSE(queue.isBookSwaping(id));
    for (auto& a : ui::AlertView::visibleAlerts()) a->dismissWithClickedButtonIndex(0, false);
  }
}

TEST_F(SwapQueue, CachedChaptersAreSkippedWithoutRequestsOrProgress) {
  for (const auto& kind : kSwapKinds) {
    SCOPED_TRACE(kind.name);
    progress.clear();
    storeText(kind, kind.known[0]);
    storeText(kind, kind.known[2]);
    auto& queue = OLBookSwapManager::manager();
    // Requests are counted from here on, since the first kind's requests stay in the journal.
    const auto before = chapterRequests(kind);
    ASSERT_TRUE(queue.addSwapBook(addBook(kind, kind.known), 0, 0));
    ASSERT_TRUE(drain());
    // Chapters 0 and 2 were stored beforehand, so only chapter 1 is requested. It is also the only
    // progress entry, {1, 3}.
    EXPECT_EQ(chapterRequests(kind) - before, 1u);
    EXPECT_EQ(progress, (std::vector<Progress>{{1, 3}}));
    EXPECT_EQ(stored(kind, kind.known[0]), "cached before");

    // Everything cached now: a new job ends at once without a request.
    ASSERT_TRUE(queue.addSwapBook(JWBookManager::manager().getBookFromBookId(kind.bookId), 0, 0));
    ASSERT_TRUE(drain());
    EXPECT_EQ(chapterRequests(kind) - before, 1u);
    EXPECT_EQ(queue.numOfSwappingBook(), 0u);
    for (auto& a : ui::AlertView::visibleAlerts()) a->dismissWithClickedButtonIndex(0, false);
  }
}

TEST_F(SwapQueue, ABookWithoutAStoredChapterListEndsAtOnce) {
  auto book = std::make_shared<XRBook>();
  book->setBookId("vq_nolist");
  book->setBookName("无目录");
  book->setIsOnlineBook(true);
  book->setIsVQOnlineBook(true);
  JWBookManager::manager().addBook(book);
  auto& queue = OLBookSwapManager::manager();
  // With no stored chapter list, the job ends inside addSwapBook itself. The alert is already up
  // without draining.
  ASSERT_TRUE(queue.addSwapBook(book, 0, 0));
  EXPECT_FALSE(queue.isHaveBookDownloading());
  EXPECT_EQ(alertMessage(), "<无目录>已经缓存完了");
  EXPECT_EQ(queue.numOfSwappingBook(), 0u);
}

// A chapter that keeps failing is tried four times, then skipped; the job is not reported as
// cached but kept as failed from that chapter, and a retry fetches only what is missing.
TEST_F(SwapQueue, AChapterThatKeepsFailingIsSkippedAndTheJobIsKeptAsFailed) {
  auto links = Links{kSwapMaker.known[0], kSwapMaker.unknown, kSwapMaker.known[1]};
  auto& queue = OLBookSwapManager::manager();
  ASSERT_TRUE(queue.addSwapBook(addBook(kSwapMaker, links), 0, 0));
  ASSERT_TRUE(drain());
  // Chapter 0 takes one request, the unknown chapter takes four failed attempts, and the last
  // chapter takes one request.
  EXPECT_EQ(server.hits("/t/parser/"), 1 + 4 + 1);
  EXPECT_TRUE(stored(kSwapMaker, links[0]));
  EXPECT_FALSE(stored(kSwapMaker, links[1]));
  EXPECT_TRUE(stored(kSwapMaker, links[2]));  // the next chapter started with a fresh count
  EXPECT_EQ(alertMessage(), "<书 maker>有1章缓存失败，可在缓存管理中重试");
  auto job = queue.swapStatusWithBookId(kSwapMaker.bookId);
  ASSERT_TRUE(job);
  EXPECT_EQ(job->swapStatus, kSwapFailed);
  // swapCurIndex points at the failed chapter, which is where a retry begins.
  EXPECT_EQ(job->swapCurIndex, 1);
  // The failed state is also written to the record on disk, not only kept in memory.
  EXPECT_EQ(recordFile()[0].value("swapStatus", 0), kSwapFailed);

  ui::AlertView::front()->dismissWithClickedButtonIndex(0, false);
  queue.startSwapingBook(kSwapMaker.bookId);
  ASSERT_TRUE(drain());
  // The retry skips chapters 0 and 2 because they are already stored. It spends four more attempts
  // on the unknown chapter, giving 6 + 4.
  EXPECT_EQ(server.hits("/t/parser/"), 6 + 4);  // only the missing chapter again
}

TEST_F(SwapQueue, AZsAnswerWithoutTextSkipsTheChapterWithoutRetrying) {
  auto links = Links{kSwapZS.unknown, kSwapZS.known[0]};
  auto& queue = OLBookSwapManager::manager();
  ASSERT_TRUE(queue.addSwapBook(addBook(kSwapZS, links), 0, 0));
  ASSERT_TRUE(drain());
  // One request per chapter. The unknown ZS chapter is not retried, unlike the VQ case with its
  // four attempts.
  EXPECT_EQ(chapterRequests(kSwapZS), 2u);
  EXPECT_FALSE(stored(kSwapZS, links[0]));
  EXPECT_TRUE(stored(kSwapZS, links[1]));
  // The skipped first chapter sends no progress, so only index 1 of length 2 appears.
  EXPECT_EQ(progress, (std::vector<Progress>{{1, 2}}));
  EXPECT_EQ(queue.swapStatusWithBookId(kSwapZS.bookId)->swapStatus, kSwapFailed);
}

TEST_F(SwapQueue, TheStoredTextIsTheAnswerOfTheAttemptThatSucceeded) {
  for (const auto& kind : kSwapKinds) {
    SCOPED_TRACE(kind.name);
    // The first two chapter requests fail with this body. The third attempt succeeds, within the
    // four tries a chapter gets.
    server.setKnobs(kind.chapterKnobPath, {.errorBody = "STAND-IN FAILURE", .failFirst = 2});
    auto& queue = OLBookSwapManager::manager();
    ASSERT_TRUE(queue.addSwapBook(addBook(kind, {kind.known[0]}), 0, 0));
    ASSERT_TRUE(drain());
    auto body = stored(kind, kind.known[0]);
    ASSERT_TRUE(body);
    EXPECT_FALSE(body->empty());
    // No failed attempt's body may be stored in place of the good answer.
    EXPECT_EQ(body->find("STAND-IN"), std::string::npos);
    EXPECT_NE(alertMessage().find("已经缓存完了"), std::string::npos);
    for (auto& a : ui::AlertView::visibleAlerts()) a->dismissWithClickedButtonIndex(0, false);
    // Knobs are cleared so the second kind's requests are not delayed or failed by the first
    // kind's settings.
    server.clearKnobs();
  }
}

// Three jobs with the first one's request held by the stand-in.
class SwapQueueBusy : public SwapQueue {
 protected:
  void SetUp() override {
    SwapQueue::SetUp();
    // Every chapter request is held for 30 seconds. vq_a therefore stays the downloading job
    // during the tests, while vq_b and vq_c wait.
    server.setKnobs("/t/parser/", {.delay = 30});
    a = addBook(kSwapMaker, kSwapMaker.known, "vq_a");
    b = addBook(kSwapMaker, kSwapMaker.known, "vq_b");
    c = addBook(kSwapMaker, kSwapMaker.known, "vq_c");
    auto& q = OLBookSwapManager::manager();
    ASSERT_TRUE(q.addSwapBook(a, 0, 0));
    // vq_b covers chapters 1 and 2 only, so its record starts with swapCurIndex 1, swapIndex 1 and
    // swapLength 2.
    ASSERT_TRUE(q.addSwapBook(b, 1, 2));
    ASSERT_TRUE(q.addSwapBook(c, 0, 0));
  }
  void TearDown() override {
    OLBookSwapManager::manager().pauseAll();  // withdraws the held request
    SwapQueue::TearDown();
  }
  // Runs the queued steps (the held request keeps the loop from ever going idle).
  void turn() {
    int n = 0;
    // The predicate only counts its own calls, so this returns after the sixth check, giving
    // queued steps a few loop turns.
    runUntil([&] { return ++n > 5; }, 30);
  }
  std::shared_ptr<XRBook> a, b, c;
};

TEST_F(SwapQueueBusy, JobsWaitInOrderAndABookHasOneJob) {
  auto& q = OLBookSwapManager::manager();
  EXPECT_EQ(q.curSwapBookId(), "vq_a");
  // The record keeps the order of adding. vq_a is downloading (1), and vq_b and vq_c are waiting
  // (3).
  EXPECT_EQ(recordStates(), (std::vector<int64_t>{1, 3, 3}));
  EXPECT_EQ(q.waitingBookIds(), (std::vector<std::string>{"vq_b", "vq_c"}));
  // A book already in the queue cannot be added a second time.
  EXPECT_FALSE(q.addSwapBook(b, 0, 0));
  q.pauseSwapingBook("vq_b");
  EXPECT_FALSE(q.addSwapBook(b, 0, 0));  // a paused job still counts
  EXPECT_EQ(q.numOfSwappingBook(), 3u);
  auto file = recordFile();
  ASSERT_EQ(file.size(), 3u);
  // The record file stores each job with exactly these six keys. vq_b is stored as paused (2).
  EXPECT_EQ(file[1], (nlohmann::json{{"bookId", "vq_b"},
                                     {"bookSourceId", "src-vq_b"},
                                     {"swapCurIndex", 1},
                                     {"swapIndex", 1},
                                     {"swapLength", 2},
                                     {"swapStatus", 2}}));
}

TEST_F(SwapQueueBusy, PausingAndStartingMoveJobsThroughTheQueue) {
  auto& q = OLBookSwapManager::manager();
  q.pauseSwapingBook("vq_b");  // waiting -> paused, leaves the wait queue
  EXPECT_EQ(q.waitingBookIds(), (std::vector<std::string>{"vq_c"}));
  finished = 0;
  // vq_b is paused, so the next waiting job is vq_c. The pause sends one finish notification.
  q.pauseSwapingBook("vq_a");  // downloading -> paused; the next one starts
  EXPECT_EQ(q.curSwapBookId(), "vq_c");
  EXPECT_EQ(finished, 1);
  EXPECT_EQ(recordStates(), (std::vector<int64_t>{2, 2, 1}));
  q.startSwapingBook("vq_b");  // busy: waits
  q.startSwapingBook("vq_b");  // only once
  EXPECT_EQ(q.waitingBookIds(), (std::vector<std::string>{"vq_b"}));
  // Starting a job while another downloads puts it back to waiting (3). The second start adds no
  // duplicate.
  EXPECT_EQ(recordStates(), (std::vector<int64_t>{2, 3, 1}));
  q.pauseAll();
  EXPECT_FALSE(q.isHaveBookDownloading());
  EXPECT_TRUE(q.waitingBookIds().empty());
  EXPECT_EQ(recordStates(), (std::vector<int64_t>{2, 2, 2}));
  EXPECT_EQ(recordFile()[0]["bookId"], "vq_a");  // the order of adding stays
  q.startSwapingBook("vq_b");                    // idle: downloads from its stored place
  EXPECT_TRUE(q.isBookDownloading("vq_b"));
  // After pauseAll, vq_b starts at once from its stored swapCurIndex of 1.
  EXPECT_EQ(q.curentDownNum(), 0);
}

TEST_F(SwapQueueBusy, RemovingTheCurrentJobHandsOverToTheNextWaitingOne) {
  auto& q = OLBookSwapManager::manager();
  // vq_a goes with the flag false, so neither vq_b nor vq_c is started in its place.
  q.removeSwapBook("vq_a", false);
  turn();
  EXPECT_FALSE(q.isHaveBookDownloading());  // without the flag nothing starts
  q.startSwapingBook("vq_b");
  EXPECT_EQ(q.curSwapBookId(), "vq_b");
  // vq_b resumes from its own first index, 1.
  EXPECT_EQ(q.curSwapIndex(), 1);
  q.removeSwapBookAtIndex(5);  // out of range: nothing
  // vq_a is gone, so index 0 of the record is now vq_b, the downloading job. vq_c is next in the
  // record and, as the following checks show, is started on a later turn.
  q.removeSwapBookAtIndex(0);  // the current one, with another behind it in the record
  EXPECT_FALSE(q.isHaveBookDownloading());
  turn();
  EXPECT_EQ(q.curSwapBookId(), "vq_c");
  finished = 0;
  // With the flag true, removing the last job leaves the queue empty and sends one finish
  // notification.
  q.removeSwapBook("vq_c", true);
  turn();
  EXPECT_FALSE(q.isHaveBookDownloading());
  EXPECT_EQ(q.numOfSwappingBook(), 0u);
  EXPECT_EQ(finished, 1);
}

TEST_F(SwapQueueBusy, ARestartAsksBeforeResumingAndCancelPausesEverything) {
  // The held request is cancelled before destroy(). The next manager() call then builds a new
  // instance from the record on disk.
  OLBookSwapManager::manager().cancelSwapRequest();
  OLBookSwapManager::destroy();
  auto& q = OLBookSwapManager::manager();  // reads the record again and asks
  EXPECT_EQ(q.numOfSwappingBook(), 3u);
  EXPECT_FALSE(q.isHaveBookDownloading());
  ASSERT_EQ(alertMessage(), OLBookSwapManager::kAskMessage);
  ui::AlertView::front()->dismissWithClickedButtonIndex(0, false);  // "Cancel"
  // Cancel sets every job, including the ones that were downloading or waiting, to paused (2).
  EXPECT_EQ(recordStates(), (std::vector<int64_t>{2, 2, 2}));
  EXPECT_FALSE(q.isHaveBookDownloading());
  q.doSwap();
  EXPECT_FALSE(ui::AlertView::front());  // nothing downloading: no question
}

TEST_F(SwapQueueBusy, ResumingRestartsTheDownloadingJobAndQueuesTheWaitingOnesOnce) {
  auto& q = OLBookSwapManager::manager();
  // Each doSwap asks again, and each OK resumes again. Three rounds still leave one current job
  // and each waiting book in the queue only once.
  for (int i = 0; i < 3; ++i) {
    q.doSwap();
    ASSERT_EQ(alertMessage(), OLBookSwapManager::kAskMessage);
    ui::AlertView::front()->dismissWithClickedButtonIndex(1, false);  // "OK"
  }
  EXPECT_EQ(q.curSwapBookId(), "vq_a");
  EXPECT_EQ(q.waitingBookIds(), (std::vector<std::string>{"vq_b", "vq_c"}));
}

TEST_F(SwapQueue, AJobWhoseBookLeftTheLibraryIsDroppedAndTheNextStarts) {
  server.setKnobs("/t/parser/", {.delay = 30});
  auto gone = addBook(kSwapMaker, kSwapMaker.known, "vq_gone");
  auto next = addBook(kSwapMaker, kSwapMaker.known, "vq_next");
  auto& q = OLBookSwapManager::manager();
  ASSERT_TRUE(q.addSwapBook(gone, 0, 0));
  ASSERT_TRUE(q.addSwapBook(next, 0, 0));
  q.pauseAll();
  // The book is deleted while its job is paused, so the job still refers to a book that is no
  // longer in the library.
  JWBookManager::manager().deleteBookByBook(*gone);
  // vq_gone is started first and vq_next is queued behind it. vq_gone is then dropped and vq_next
  // takes over.
  q.startSwapingBook("vq_gone");
  q.startSwapingBook("vq_next");
  int n = 0;
  runUntil([&] { return ++n > 5; }, 30);
  EXPECT_FALSE(q.isBookSwaping("vq_gone"));
  EXPECT_EQ(q.curSwapBookId(), "vq_next");
  q.pauseAll();
}

TEST(SwapJob, ReadsOnlyKeysOfTheExpectedKind) {
  struct Row {
    const char* json;
    std::string bookId;
    int64_t cur, index, length, status;
  };
  // In each row, a key of the wrong json type reads as 0 or an empty string. swapIndex 2.0 still
  // reads as 2. Both 1e300 and 18446744073709551615 lie outside int64_t, so they read as 0.
  const std::vector<Row> rows = {
      {R"({"bookId":"b","bookSourceId":"s","swapCurIndex":4,"swapIndex":2,"swapLength":9,"swapStatus":3})", "b", 4, 2,
       9, 3},
      {R"({"bookId":7,"swapCurIndex":"4","swapIndex":2.0,"swapStatus":null})", "", 0, 2, 0, 0},
      {R"({"swapLength":1e300,"swapIndex":18446744073709551615})", "", 0, 0, 0, 0},
      {R"({})", "", 0, 0, 0, 0},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.json);
    OLBookSwapStatus job;
    job.initWithDictionary(nlohmann::json::parse(row.json));
    EXPECT_EQ(job.bookId, row.bookId);
    EXPECT_EQ(job.swapCurIndex, row.cur);
    EXPECT_EQ(job.swapIndex, row.index);
    EXPECT_EQ(job.swapLength, row.length);
    EXPECT_EQ(job.swapStatus, row.status);
  }
}

TEST_F(SwapQueue, ADamagedRecordIsSetAsideAndTheQueueStartsEmpty) {
  OLBookSwapManager::destroy();
  base::createDirectories(ToolUtility::libraryDirectory() + "/OnlineSwaping");
  // The record holds an object instead of the expected list.
  ASSERT_TRUE(base::writeFileAtomically(OLBookSwapManager::recordPath(), "{\"not\": \"a list\"}"));
  // The expected error logs are declared before manager() builds the queue and reads the record.
  expectErrorLog("unreadable file set aside");
  expectErrorLog("caching queue: the job record was damaged");
  auto& q = OLBookSwapManager::manager();
  EXPECT_EQ(q.numOfSwappingBook(), 0u);
  // The damaged file is moved out of the record path, not left in place or overwritten.
  EXPECT_FALSE(base::fileExists(OLBookSwapManager::recordPath()));
}

}  // namespace
