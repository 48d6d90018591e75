/*
 * Tests the YS online parser against the test server's YS routes. Reading an entry index that has
 * no stored text fetches a window of neighbouring chapters and blocks until the window is stored.
 * Reading one that is stored answers at once and fetches ahead in the background. Other tests
 * cover cancellation on network drop, reset or destroy, gap-numbered lists, read bounds, percents
 * and list pages. Fixture helpers bind the singleton parser to a stored list, run blocking reads
 * on the default queue, and wipe the parser, stored files and shared instances between table rows.
 * Assertions compare the "st" parameters in the server journal with expected sets of chapter
 * numbers; for the long book, entry index n is chapter n+1.
 */
#include <algorithm>
#include <atomic>
#include <filesystem>
#include <set>

#include <base/Dispatch.h>
#include <base/Files.h>
#include <base/Shared.h>
#include <base/TextCodec.h>

#include "ReadCore/Layout/TextReader.h"
#include "ReadCore/Library/ReadBehaveManager.h"
#include "Utilites/Network/JWServer.h"
#include "Utilites/ToolUtility.h"
#include "src/OnlineSources/YSTestSupport.h"

using ystest::kFogNid;
using ystest::kGapNid;
using ystest::kLongNid;
using ystest::YSTest;

namespace {

// Outcome of one read run on a worker. done is atomic because the worker sets it while the test
// thread polls it. title starts as "(untouched)" so a test can tell when a refused or failed read
// never wrote it.
struct YSRead {
  std::atomic<bool> done{false};
  std::optional<std::u16string> text;
  std::u16string title = u"(untouched)";
};

// Inclusive on both ends: range(16, 26) holds 11 numbers, and from > to gives an empty set.
std::set<int64_t> range(int64_t from, int64_t to) {
  std::set<int64_t> out;
  for (int64_t s = from; s <= to; ++s) out.insert(s);
  return out;
}

// What a read of the long book's chapter n answers: its name, a line feed, and its text with
// every tag turned into a line break.
std::u16string longChapter(int64_t n) {
  const std::string name = "第" + std::to_string(n) + "章";
  return base::utf8ToUtf16(name + "\n\n画轴展开到" + name + "。\n\n画里又多了一个人。\n");
}

class YSParser : public YSTest {
 protected:
  // The shared parser bound to the long book (100 chapters, the whole list stored).
  std::shared_ptr<YSOnlineParser> bindLong(int64_t listLength = 100, int64_t chapterCount = 100) {
    // The list is stored before binding so the parser's entries come from it. chapterCount alone
    // sets sectionNum: bindLong(30, 100) gives 100 sections but only 30 entries.
    storeLongList(listLength);
    auto parser = YSOnlineParser::onlineParser();
    EXPECT_TRUE(parser->startParseFileWithYSBook(ysBook(kLongNid, chapterCount)));
    return parser;
  }
  // Saves a text whose body differs from what the server returns, so a read answered from the
  // store can be told apart from a fetched one. lastChapterSort feeds the read bound checked in
  // the bound test.
  static void storeLongText(int64_t sort, int64_t lastChapterSort = 100) {
    auto text = std::make_shared<YSBookText>();
    text->setChapterName("第" + std::to_string(sort) + "章");
    text->setBookText("<p>存下的第" + std::to_string(sort) + "章</p>");
    text->setSort(sort);
    text->setLastChapterSort(lastChapterSort);
    JWBookManager::manager().saveOnlineBookTextWithNid(text, static_cast<int64_t>(kLongNid));
  }
  // Captures parser, n and read by value so the queued task keeps all three alive. It returns
  // before the read finishes; callers poll read->done.
  static std::shared_ptr<YSRead> startRead(const std::shared_ptr<YSOnlineParser>& parser, int64_t n) {
    auto read = std::make_shared<YSRead>();
    base::async(base::Queue::Default, [parser, n, read] {
      read->text = parser->readSectionDataBySectionNum(n, &read->title);
      read->done = true;
    });
    return read;
  }
  // readSectionDataBySectionNum blocks, and on the main thread it refuses to fetch. Reads
  // therefore run on the default queue while runUntil pumps the test thread for up to 30.
  std::shared_ptr<YSRead> readOnWorker(const std::shared_ptr<YSOnlineParser>& parser, int64_t n) {
    auto read = startRead(parser, n);
    EXPECT_TRUE(runUntil([&] { return read->done.load(); }, 30));
    return read;
  }
  // Duplicates collapse here; tests compare with askedSorts().size() to show that no chapter was
  // asked for twice.
  std::set<int64_t> askedSet() const {
    auto asked = askedSorts();
    return std::set<int64_t>(asked.begin(), asked.end());
  }
  // True once JWServer has no request in flight, within 20.
  bool idle() {
    return runUntil([] { return JWServer::server().requestCount() == 0; }, 20);
  }
  // Starts over with the long book: no parser, no stored text, no highest number remembered.
  void fresh() {
    YSOnlineParser::destroy();
    runUntilIdle();
    std::error_code ec;
    // 7100 is kLongNid's folder. The error_code overload keeps a missing folder from throwing.
    std::filesystem::remove_all(ToolUtility::libraryDirectory() + "/YSOnlineReadData/7100", ec);
    // Dropping shared instances also drops the host setting and the network status, so both are
    // set again below.
    base::resetSharedInstances();
    base::Settings::set("ys_host_base", server.url("/ysvc/"));
    JWNetworkStatusManagement::shareManager().setNetworkStatus(2);
    server.clearJournal();
  }
};

TEST_F(YSParser, AMissingChapterFetchesItsWindowAndTheReadWaitsUntilAllOfItIsStored) {
  struct Row {
    int64_t index;
    std::set<int64_t> window;  // chapter numbers requested (entry index + 1)
  };
  // Entry index 20 is chapter 21, and its window is 5 chapters either side: 16 to 26. Index 3
  // clips at the first chapter (1 to 9), and index 98 clips at the last (94 to 100).
  for (const auto& row : {Row{20, range(16, 26)}, Row{3, range(1, 9)}, Row{98, range(94, 100)}}) {
    SCOPED_TRACE(row.index);
    fresh();
    NotiCounter notes;
    auto parser = bindLong();
    // The read returns only once every chapter of its window has been stored.
    std::atomic<bool> allStoredAtReturn{false};
    auto read = std::make_shared<YSRead>();
    // row is captured by reference and checked on the worker right after the read returns, before
    // the test thread resumes. This proves the read waited for the whole window rather than just
    // its own chapter.
    base::async(base::Queue::Default, [&, parser, read] {
      read->text = parser->readSectionDataBySectionNum(row.index, &read->title);
      bool all = true;
      for (int64_t s : row.window) all = all && isStored(s);
      allStoredAtReturn = all;
      read->done = true;
    });
    ASSERT_TRUE(runUntil([&] { return read->done.load(); }, 30));
    EXPECT_TRUE(allStoredAtReturn);
    EXPECT_EQ(read->text, longChapter(row.index + 1));
    EXPECT_EQ(read->title, base::utf8ToUtf16("第" + std::to_string(row.index + 1) + "章"));
    EXPECT_EQ(askedSet(), row.window);
    EXPECT_EQ(askedSorts().size(), row.window.size());
    // One "downloading" notification per chapter requested, and a single "finished" for the window
    // once the run loop has drained.
    EXPECT_EQ(notes.started, static_cast<int>(row.window.size()));
    runUntilIdle();
    EXPECT_EQ(notes.finished, 1);
    // The recorded highest number becomes the top of the window, for example 26 for index 20.
    EXPECT_EQ(JWBookManager::manager().getCurrentMaxChapterSortWithNid(static_cast<int64_t>(kLongNid)),
              *row.window.rbegin());
    // Each request names the book and the chapter's address.
    for (const auto& hit : server.journalFor(ystest::kShowPath)) {
      EXPECT_EQ(hit.param("gid"), std::optional<std::string>("302"));
      EXPECT_EQ(hit.param("nid"), std::optional<std::string>("7100"));
      // Each request's cu is the stored address of the chapter named by its own st.
      EXPECT_EQ(hit.param("cu"), "http://changjuan.example.com/7100/" + *hit.param("st") + ".html");
      EXPECT_EQ(hit.param("esid"), std::optional<std::string>(""));
    }
  }
}

TEST_F(YSParser, AStoredChapterIsAnsweredAtOnceAndFetchesAheadInTheBackground) {
  struct Row {
    const char* what;
    std::set<int64_t> stored;
    int64_t index;
    std::set<int64_t> ahead;  // chapter numbers the fetch ahead requests
  };
  std::set<int64_t> gaps = range(1, 30);
  // Chapter 20 (index 19) stays stored, while 17 and 19 before it are missing.
  gaps.erase(17);
  gaps.erase(19);
  std::vector<Row> rows = {
      // Within 2 of the highest stored number (10): the 7 after it.
      {"near the highest", range(1, 10), 8, range(11, 17)},
      {"at the highest", range(1, 10), 9, range(11, 17)},
      // The highest stored is the last chapter: nothing follows it.
      {"at the end of the list", range(95, 100), 99, {}},
      // Far behind it (30): the missing chapter before the one read, with the 5 before it.
      {"far behind", gaps, 19, {17, 19}},
      {"far behind, nothing missing", range(1, 30), 19, {}},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.what);
    fresh();
    for (int64_t s : row.stored) storeLongText(s);
    // Clears again so the journal holds only the parser's own requests.
    server.clearJournal();
    NotiCounter notes;
    auto parser = bindLong();
    auto read = readOnWorker(parser, row.index);
    EXPECT_EQ(read->text, base::utf8ToUtf16("第" + std::to_string(row.index + 1) + "章\n\n存下的第" +
                                            std::to_string(row.index + 1) + "章\n"));
    EXPECT_EQ(read->title, base::utf8ToUtf16("第" + std::to_string(row.index + 1) + "章"));
    // Waits for enough asks, then for the server to go idle. It drains twice so that stores and
    // the finished notification land before the checks.
    ASSERT_TRUE(runUntil([&] { return askedSet().size() >= row.ahead.size(); }, 10));
    runUntilIdle();
    ASSERT_TRUE(idle());
    runUntilIdle();
    EXPECT_EQ(askedSet(), row.ahead);
    for (int64_t s : row.ahead) EXPECT_TRUE(isStored(s)) << s;
    EXPECT_EQ(notes.started, static_cast<int>(row.ahead.size()));
    // "finished" comes once when a fetch ahead ran, and never when it had nothing to ask for.
    EXPECT_EQ(notes.finished, row.ahead.empty() ? 0 : 1);
  }
}

TEST_F(YSParser, TheFirstFetchAheadOfABookStartsAfterItsFirstChapter) {
  storeLongText(2);  // a stored chapter, but no highest number recorded for the book
  std::error_code ec;
  // Removes the recorded highest number so the fetch ahead has none to compare with. The shared
  // instances are then rebuilt so the removal is seen, and the host and network are set again.
  std::filesystem::remove(ToolUtility::libraryDirectory() + "/YSOnlineReadData/7100/currentMaxChapterSort", ec);
  base::resetSharedInstances();
  base::Settings::set("ys_host_base", server.url("/ysvc/"));
  JWNetworkStatusManagement::shareManager().setNetworkStatus(2);
  auto parser = bindLong();
  // Index 1 is the stored chapter 2, so it is answered from the store and only starts the fetch
  // ahead.
  readOnWorker(parser, 1);
  ASSERT_TRUE(runUntil([&] { return askedSet().size() >= 6; }, 10));
  ASSERT_TRUE(idle());
  EXPECT_EQ(askedSet(), (std::set<int64_t>{3, 4, 5, 6, 7, 8}));  // entries 1..7, the stored 2 skipped
}

TEST_F(YSParser, ReadsThatCannotHaveTheirChapterAnswerNothingAtOnceAndSendNothing) {
  struct Row {
    const char* what;
    int64_t index;
    bool networkOn;
    bool onMain;
  };
  // Index 100 is one past a 100-entry list, whose indices run 0 to 99. INT64_MIN checks that the
  // most negative index is refused like -1.
  std::vector<Row> rows = {
      {"network off", 20, false, false}, {"on the main thread", 20, true, true},   {"past the list", 100, true, false},
      {"negative", -1, true, false},     {"far negative", INT64_MIN, true, false},
  };
  auto parser = bindLong();
  for (const auto& row : rows) {
    SCOPED_TRACE(row.what);
    JWNetworkStatusManagement::shareManager().setNetworkStatus(row.networkOn ? 2 : 0);
    std::shared_ptr<YSRead> read;
    // Called directly on the test thread, which the parser refuses with an error log instead of
    // blocking.
    if (row.onMain) {
      expectErrorLog("cannot be fetched while the main thread waits");
      read = std::make_shared<YSRead>();
      read->text = parser->readSectionDataBySectionNum(row.index, &read->title);
    } else {
      read = readOnWorker(parser, row.index);
    }
    EXPECT_EQ(read->text, std::nullopt);
    EXPECT_EQ(read->title, u"(untouched)");
  }
  runUntilIdle();
  // Checked once after all rows: no refused read sent anything.
  EXPECT_TRUE(server.journal().empty());
}

TEST_F(YSParser, ANetworkDropEndsAWaitWithoutATextAndCancelsEveryRequest) {
  // The long delay keeps the 11 window requests for index 20 (chapters 16 to 26) in flight when
  // the network drops.
  server.setKnobs(ystest::kShowPath, {.delay = 60});
  NotiCounter notes;
  auto parser = bindLong();
  auto read = startRead(parser, 20);
  ASSERT_TRUE(runUntil([] { return JWServer::server().requestCount() == 11; }, 10));
  JWNetworkStatusManagement::shareManager().setNetworkStatus(0);
  EXPECT_TRUE(runUntil([&] { return read->done.load(); }, 30));
  EXPECT_EQ(read->text, std::nullopt);
  EXPECT_EQ(read->title, u"(untouched)");
  EXPECT_EQ(JWServer::server().requestCount(), 0u);
  EXPECT_TRUE(parser->downLoadRequestQueue().empty());
  // Gives any late answers time to arrive. Since all were cancelled, "finished" stays 0 and none
  // of 16 to 26 is stored.
  runFor(4);
  runUntilIdle();
  EXPECT_EQ(notes.started, 11);
  EXPECT_EQ(notes.finished, 0);
  for (int64_t s = 16; s <= 26; ++s) EXPECT_FALSE(isStored(s)) << s;
}

TEST_F(YSParser, EveryRequestStartedIsTrackedSoDropResetAndDestroyCancelThemAll) {
  struct Row {
    const char* what;
    std::function<void()> end;
  };
  std::vector<Row> rows = {
      {"network drop", [] { JWNetworkStatusManagement::shareManager().setNetworkStatus(0); }},
      {"reset", [] { YSOnlineParser::onlineParser()->resetParser(); }},
      {"destroy", [] { YSOnlineParser::destroy(); }},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.what);
    JWNetworkStatusManagement::shareManager().setNetworkStatus(2);
    // A short delay keeps every request in flight at the checks just below.
    server.setKnobs("/ysvc/*", {.delay = 1});
    auto parser = bindLong();
    // Two windows that share chapters 4 to 6: those are asked for twice, and both are held.
    parser->swapChapterTextFromSort(0, 5);
    parser->swapChapterTextFromSort(3, 8);
    parser->readChapterText(40);
    parser->requestChapter(1);
    EXPECT_EQ(parser->downLoadRequestQueue().size(), 12u);
    EXPECT_EQ(JWServer::server().requestCount(), 14u);
    row.end();
    EXPECT_EQ(JWServer::server().requestCount(), 0u);
    EXPECT_TRUE(parser->downLoadRequestQueue().empty());
    runFor(2);
    runUntilIdle();
    // One chapter from each source of requests; none may be stored after cancelling.
    for (int64_t s : {1, 5, 9, 40}) EXPECT_FALSE(isStored(s)) << s;
  }
}

TEST_F(YSParser, TwoWindowsOverAChapterSendItTwiceAndBothAnswersStoreTheSameText) {
  auto parser = bindLong();
  // The windows cover chapters 1 to 3 and 3 to 4: five queued requests, with chapter 3 in both.
  parser->swapChapterTextFromSort(0, 2);
  parser->swapChapterTextFromSort(2, 3);
  EXPECT_EQ(parser->downLoadRequestQueue().size(), 5u);
  ASSERT_TRUE(idle());
  runUntilIdle();
  EXPECT_TRUE(parser->downLoadRequestQueue().empty());
  auto asked = askedSorts();
  EXPECT_EQ(std::count(asked.begin(), asked.end(), 3), 2);
  ASSERT_TRUE(isStored(3));
  EXPECT_EQ(JWBookManager::manager().getOnlineBookTextInSort(3, kLongNid)->chapterName(), "第3章");
}

TEST_F(YSParser, DestroyWhileAReadWaitsEndsTheReadAndTheNextUseGetsANewParser) {
  server.setKnobs(ystest::kShowPath, {.delay = 60});
  auto parser = bindLong();
  auto read = startRead(parser, 20);
  ASSERT_TRUE(runUntil([] { return JWServer::server().requestCount() == 11; }, 10));
  // Reaches YSOnlineParser::destroy through the registration made in the fixture's SetUp.
  JWOnlineBookParser::destroyYSParser();  // what the reader's close sends
  EXPECT_TRUE(runUntil([&] { return read->done.load(); }, 30));
  EXPECT_EQ(read->text, std::nullopt);
  EXPECT_EQ(JWServer::server().requestCount(), 0u);
  // onlineParser() builds a new instance with no book bound: 0 sections and no entries.
  auto next = YSOnlineParser::onlineParser();
  EXPECT_NE(next, parser);
  EXPECT_EQ(next->sectionNum(), 0);
  EXPECT_EQ(next->chapterDetailWithIndex(0), nullptr);
  // The old instance, still held by a reader, starts nothing more.
  server.clearJournal();
  // The read is refused outright, with nothing sent, even though index 50 is in range.
  EXPECT_EQ(readOnWorker(parser, 50)->text, std::nullopt);
  EXPECT_EQ(JWServer::server().requestCount(), 0u);
  parser.reset();
  runFor(4);  // the cancelled answers never reach anyone
  runUntilIdle();
  EXPECT_FALSE(isStored(21));
}

// Index 62 asks for 58 to 68. The read waits for every answer, and because its own chapter 63
// failed, it gets nothing.
TEST_F(YSParser, AWindowWithAFailingChapterEndsWhenTheOthersHaveAnsweredAndThatReadGetsNothing) {
  auto parser = bindLong();
  auto read = readOnWorker(parser, 62);  // chapter 63 has no text at the stand-in
  EXPECT_EQ(read->text, std::nullopt);
  EXPECT_EQ(read->title, u"(untouched)");
  EXPECT_EQ(askedSet(), range(58, 68));
  for (int64_t s : range(58, 68)) EXPECT_EQ(isStored(s), s != 63) << s;
  // A neighbour of the failed chapter is now stored and answered without a fetch for itself.
  server.clearJournal();
  // Index 61 is chapter 62, stored by the earlier window, so it needs no request of its own.
  EXPECT_EQ(readOnWorker(parser, 61)->text, longChapter(62));
  // Every chapter failing: the wait still ends.
  server.setKnobs(ystest::kShowPath, {.status = 500});
  EXPECT_EQ(readOnWorker(parser, 20)->text, std::nullopt);
  EXPECT_FALSE(isStored(21));
}

TEST_F(YSParser, ATextIsReadUnderItsEntrysOwnNumberWhenNumbersHaveGaps) {
  auto parser = YSOnlineParser::onlineParser();
  ASSERT_TRUE(parser->startParseFileWithYSBook(ysBook(kGapNid, 4, 303)));
  // No list is stored for this book yet, so the bound parser has no entries.
  EXPECT_TRUE(parser->makeOnlineContents().empty());
  parser->requestChapter(1);  // the stored list comes from the service; the bound one stays
  ASSERT_TRUE(runUntil(
      [] { return !JWBookManager::manager().getOnlineBookChapterListWithNid(kGapNid)->chapterList().empty(); }, 10));
  // Storing the list does not change the bound parser until readChapterList loads it.
  EXPECT_TRUE(parser->makeOnlineContents().empty());
  parser->readChapterList();
  ASSERT_EQ(parser->makeOnlineContents().size(), 4u);

  // Gap entries hold chapter numbers 1, 2, 5 and 6. The window asks only for those numbers, with
  // no cu because the entries have no address.
  auto read = readOnWorker(parser, 2);  // the third entry is chapter 5
  EXPECT_EQ(read->text, u"其五 名字\n那个名字，是我外婆的。");
  EXPECT_EQ(askedSet(), (std::set<int64_t>{1, 2, 5, 6}));
  for (const auto& hit : server.journalFor(ystest::kShowPath)) EXPECT_EQ(hit.param("cu"), std::nullopt);
  const std::string folder = ToolUtility::libraryDirectory() + "/YSOnlineReadData/7200";
  // The text is filed under its chapter number 5, not under its entry position 3.
  EXPECT_FALSE(base::fileExists(folder + "/3"));
  EXPECT_TRUE(base::fileExists(folder + "/5"));
  // From the store, without the network.
  JWNetworkStatusManagement::shareManager().setNetworkStatus(0);
  // Index 3 is chapter 6, stored by the window, so it is read with the network off.
  EXPECT_EQ(readOnWorker(parser, 3)->text, u"其六 回信\n我给她写了一封回信。");
}

TEST_F(YSParser, TheFirstTextReadBoundsLaterReadsByTheLargerOfItsNewestNumberAndTheBooksCount) {
  JWNetworkStatusManagement::shareManager().setNetworkStatus(0);  // stored chapters only
  // Every stored text claims 60 as its newest number; chapters 61, 70 and 80 lie beyond that.
  for (int64_t s : {1, 50, 60, 61, 70, 80}) storeLongText(s, 60);
  struct Row {
    int64_t chapterCount;
    int64_t bound;
  };
  // The bound is the larger of 60 and the book's count: 60 for a count of 50, and 70 for a count
  // of 70.
  for (auto row : {Row{50, 60}, Row{70, 70}}) {
    SCOPED_TRACE(row.chapterCount);
    auto parser = bindLong(100, row.chapterCount);
    EXPECT_EQ(parser->sectionNum(), row.chapterCount);
    EXPECT_EQ(parser->lastChapterSort(), 0);
    // Index 79 is the stored chapter 80. It is answered because no text has set a bound yet.
    EXPECT_TRUE(readOnWorker(parser, 79)->text);   // before any text was read: only the list bounds
    auto again = bindLong(100, row.chapterCount);  // a binding forgets the bound
    EXPECT_TRUE(readOnWorker(again, 0)->text);
    EXPECT_EQ(again->lastChapterSort(), row.bound);
    EXPECT_EQ(readOnWorker(again, row.bound - 1)->text.has_value(), true);
    // Index 60 is chapter 61, stored yet refused by the bound of 60.
    EXPECT_EQ(readOnWorker(again, row.bound)->text, std::nullopt);
    EXPECT_EQ(readOnWorker(again, 79)->text, std::nullopt);
  }
}

TEST_F(YSParser, TheCountComesFromTheBookAndTheEntriesFromTheList) {
  // 30 stored entries against a book count of 100.
  auto parser = bindLong(30, 100);
  EXPECT_EQ(parser->sectionNum(), 100);
  EXPECT_EQ(parser->readSectionDataBySectionNum(30), std::nullopt);  // past the stored list
  EXPECT_EQ(parser->chapterDetailWithIndex(30), nullptr);
  EXPECT_EQ(parser->chapterDetailWithIndex(-1), nullptr);
  ASSERT_TRUE(parser->chapterDetailWithIndex(29));
  EXPECT_EQ(parser->chapterAtIndex(29)->chapterTitle(), "第30章");
  EXPECT_EQ(parser->getTitle(), "书 7100");
  EXPECT_EQ(parser->getCreator(), "");

  // Binding keeps to online books.
  auto local = ysBook(kFogNid, 3);
  local->setIsOnlineBook(false);
  // A book not marked online is refused, and so is null. Both leave the long book bound.
  EXPECT_FALSE(parser->startParseFileWithYSBook(local));
  EXPECT_FALSE(parser->startParseFileWithBook(nullptr));
  EXPECT_EQ(parser->book()->nid(), kLongNid);
  EXPECT_TRUE(parser->startParseFileWithBook(ysBook(kFogNid, 3)));  // the reader's form
  EXPECT_EQ(parser->sectionNum(), 3);
  EXPECT_TRUE(parser->makeOnlineContents().empty());  // no list stored for it
}

TEST_F(YSParser, PercentsDivideByTheBooksCountAndNothingWithoutChapters) {
  struct Row {
    int64_t count;
    int64_t index;
    double percent;
    double sub;
    double at;
    int64_t atSection;
  };
  // Count 8: index 2 is 2/8 of the book, or 25%; one chapter is 12.5%; and 100% is section 8.
  // Count 3: the sub percent passes through float precision, and 66.7% of 3 gives 2.001, answered
  // as 2. A count of zero or below yields 0 throughout.
  for (auto row : {Row{8, 2, 25.0, 12.5, 100.0, 8}, Row{3, 1, 100.0 / 3, static_cast<float>(100.0 / 3), 66.7, 2},
                   Row{0, 1, 0, 0, 50.0, 0}, Row{-4, 1, 0, 0, 50.0, 0}}) {
    SCOPED_TRACE(row.count);
    auto parser = bindLong(10, row.count);
    EXPECT_DOUBLE_EQ(parser->getPercent(row.index), row.percent);
    EXPECT_DOUBLE_EQ(parser->getSubPercent(), row.sub);
    EXPECT_EQ(parser->getSectionNumAtPercent(row.at), row.atSection);
  }
  auto unbound = YSOnlineParser::onlineParser();
  // resetParser unbinds: 0 sections, 0 sub percent, and no text for index 0.
  unbound->resetParser();
  EXPECT_EQ(unbound->sectionNum(), 0);
  EXPECT_EQ(unbound->getSubPercent(), 0);
  EXPECT_EQ(unbound->readSectionDataBySectionNum(0), std::nullopt);
}

TEST_F(YSParser, OneChapterRequestAndTheHighestStoredIndex) {
  auto parser = bindLong();
  // Nothing recorded yet gives index 0.
  EXPECT_EQ(parser->curMaxChapter(), 0);  // nothing recorded: chapter 1
  parser->readChapterText(12);
  ASSERT_TRUE(runUntil([] { return isStored(12); }, 10));
  auto hits = server.journalFor(ystest::kShowPath);
  ASSERT_EQ(hits.size(), 1u);
  EXPECT_EQ(hits[0].param("cu"), std::nullopt);
  EXPECT_EQ(hits[0].param("st"), std::optional<std::string>("12"));
  // Chapter 12 is stored, so the highest index is 11.
  EXPECT_EQ(parser->curMaxChapter(), 11);

  // A page of the list: the bound list when it holds that page, else the next page is asked for.
  EXPECT_TRUE(parser->readChapterListWithPage(1));
  EXPECT_EQ(parser->readChapterListWithPage(2), nullptr);
  ASSERT_TRUE(runUntil(
      [] { return JWBookManager::manager().getOnlineBookChapterListWithNid(kLongNid)->currentPage() == 2; }, 10));
  auto pages = server.journalFor(ystest::kListPath);
  ASSERT_EQ(pages.size(), 1u);
  EXPECT_EQ(pages[0].param("p"), std::optional<std::string>("3"));  // past the end: the last page comes back
}

TEST_F(YSParser, ContentsOfTheListNeverOverwriteTheStoredList) {
  auto parser = bindLong(5);
  const std::string file = JWBookManager::chapterListDirectory() + "/7100_title.json";
  auto before = base::readFile(file);
  ASSERT_TRUE(before);
  // saveTitle leaves the stored file byte for byte as it was, and the stored list keeps 5 entries.
  parser->saveTitle(*parser->chapterList());
  EXPECT_EQ(base::readFile(file), before);
  EXPECT_EQ(JWBookManager::manager().getOnlineBookChapterListWithNid(kLongNid)->chapterList().size(), 5u);
}

TEST_F(YSParser, TheReaderAsksTheYSParserWhetherAChapterIsStored) {
  // A plain 2000-byte file; the reader only needs to exist for its question to reach the
  // registered YS parser.
  ASSERT_TRUE(base::writeFile(home() / "book.txt", std::string(2000, 'x')));
  TextReader reader((home() / "book.txt").string(), gfx::Rect(0, 0, 375, 667), true, std::make_shared<XRBook>());
  bindLong(10);
  storeLongText(3);
  // Index 2 is the stored chapter 3. Index 3 (chapter 4) is not stored, and another nid does not
  // match the bound book.
  EXPECT_TRUE(reader.isChapterSwapAtIndexWithNid(2, kLongNid));
  EXPECT_FALSE(reader.isChapterSwapAtIndexWithNid(3, kLongNid));
  EXPECT_FALSE(reader.isChapterSwapAtIndexWithNid(2, kFogNid));
  EXPECT_FALSE(reader.isChapterSwapAtIndexWithNid(10, kLongNid));  // no such entry
  // Without the registrations the reader cannot reach the YS parser, so it answers false.
  JWOnlineBookParser::resetRegistrations();
  EXPECT_FALSE(reader.isChapterSwapAtIndexWithNid(2, kLongNid));
}

}  // namespace
