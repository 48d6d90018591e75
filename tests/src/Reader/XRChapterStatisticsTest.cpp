// The chapter clock against the loopback stand-in of the maker's server: what each report
// carries, how pauses in the background count, and which index is reported.
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"

#include <gtest/gtest.h>

#include <base/Settings.h>
#include <base/testing/TestEnvironment.h>
#include <standin/MakerRoutes.h>
#include <standin/StandinServer.h>

#include "Reader/XRChapterStatistics.h"
#include "Utilites/Network/VQChapterStatisticsRequest.h"

namespace {

class ChapterClock : public base::testing::TestEnvironment {
 protected:
  void SetUp() override {
    TestEnvironment::SetUp();
    ASSERT_GT(server.start(), 0);
    standin::installMakerRoutes(server);
    base::Settings::set("maker_api_base", server.baseUrl());
  }
  void TearDown() override {
    TestEnvironment::TearDown();
    server.stop();
  }
  // The reports the server has received once `n` have arrived.
  std::vector<standin::JournalEntry> reports(size_t n) {
    EXPECT_TRUE(runUntil([&] { return server.journalFor("/api/chapter_statistics").size() >= n; }));
    return server.journalFor("/api/chapter_statistics");
  }
  static std::string field(const standin::JournalEntry& e, const std::string& key) {
    return e.param(key).value_or("<missing>");
  }

  standin::StandinServer server;
  XRChapterStatistics clock;
  XRChapterStatistics::Book book{"vq_9101", "701", 3, 200};
};

TEST_F(ChapterClock, AJumpReportsTheChapterLeftWithItsWholeSecondsAndStartsTheNext) {
  clock.start(3);
  runFor(42.6);
  book.currentSection = 7;
  clock.leaveChapter(7, book);
  auto hits = reports(1);
  ASSERT_EQ(hits.size(), 1u);
  EXPECT_EQ(hits[0].method, "POST");
  EXPECT_EQ(field(hits[0], "book_id"), "9101");
  EXPECT_EQ(field(hits[0], "source_id"), "701");
  EXPECT_EQ(field(hits[0], "chapter_index"), "3");
  EXPECT_EQ(field(hits[0], "stay_time"), "42");
  EXPECT_EQ(field(hits[0], "appid"), "nokaru_rd1");  // the common arguments come along
  EXPECT_EQ(clock.lastReadingChapterIndex(), 7);

  // The clock of chapter 7 started at the jump.
  runFor(10.2);
  clock.leaveChapter(8, book);
  hits = reports(2);
  EXPECT_EQ(field(hits[1], "chapter_index"), "7");
  EXPECT_EQ(field(hits[1], "stay_time"), "10");
}

TEST_F(ChapterClock, TimeInTheBackgroundDoesNotCount) {
  // 95.7 s of reading with a 30 s pause in the middle.
  clock.start(12);
  runFor(40.2);
  clock.pause();
  runFor(30);
  clock.resume();
  runFor(55.5);
  clock.leaveChapter(13, book);
  auto hits = reports(1);
  EXPECT_EQ(field(hits[0], "chapter_index"), "12");
  EXPECT_EQ(field(hits[0], "stay_time"), "95");
  // The time kept from before the pause went with that report.
  EXPECT_EQ(clock.duringSeconds(), 0);
  runFor(5.4);
  clock.leaveChapter(14, book);
  EXPECT_EQ(field(reports(2)[1], "stay_time"), "5");
}

TEST_F(ChapterClock, IndexRulesAndBookIds) {
  struct Case {
    int64_t index;
    std::string bookId;
    uint64_t contents;
    int64_t current;
    std::optional<std::string> reportedIndex;  // nullopt: nothing sent
    std::string reportedId;
  };
  const Case cases[] = {
      {5, "vq_9101", 200, 0, "5", "9101"},
      {5, "5b00000000000000000000a1", 200, 0, "5", "5b00000000000000000000a1"},  // a ZS id unchanged
      {-1, "vq_1", 200, 17, "17", "1"},                                          // the current section
      {250, "vq_1", 200, 0, "199", "1"},                                         // beyond: the last
      {250, "vq_1", 0, 0, "250", "1"},                                           // no contents: as is
      {-2, "vq_1", 200, 0, std::nullopt, ""},                                    // below -1: nothing
      {4, "abvq_12", 200, 0, "4", "abvq_12"},                                    // only a leading "vq_" goes
  };
  size_t sent = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.index);
    XRChapterStatistics::Book b{c.bookId, "s", c.current, c.contents};
    auto request = clock.doChapterStatistics(c.index, b);
    EXPECT_EQ(request != nullptr, c.reportedIndex.has_value());
    if (!c.reportedIndex) continue;
    auto hits = reports(++sent);
    ASSERT_EQ(hits.size(), sent);
    EXPECT_EQ(field(hits.back(), "chapter_index"), *c.reportedIndex);
    EXPECT_EQ(field(hits.back(), "book_id"), c.reportedId);
    // Never left: no stay time.
    EXPECT_EQ(field(hits.back(), "stay_time"), "0");
  }
}

TEST_F(ChapterClock, AReturnWithoutAPauseRestartsTheClock) {
  clock.start(2);
  runFor(100);
  clock.resume();  // a foreground notice without a background before it
  runFor(20.9);
  clock.leaveChapter(3, book);
  EXPECT_EQ(field(reports(1)[0], "stay_time"), "20");
}

}  // namespace
