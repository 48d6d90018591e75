#include <nlohmann/json.hpp>

#include "OnlineSources/YSBookTextRequest.h"
#include "OnlineSources/YSESIDManager.h"
#include "src/OnlineSources/YSTestSupport.h"

using nlohmann::json;
using ystest::YSTest;

namespace {

class YSRequests : public YSTest {};

TEST_F(YSRequests, ATextRequestSendsOnlyTheServiceArgumentsWithAnEmptyEsidAndCuOnlyWithAnAddress) {
  struct Row {
    const char* what;
    std::optional<std::string> esid;     // stored before the request is built
    std::optional<std::string> address;  // the chapter's address
  };
  // The esid argument is sent even when empty, and cu only when an address is given. Comparing
  // params.size() makes sure nothing else is sent.
  std::vector<Row> rows = {
      {"no search yet, no address", std::nullopt, std::nullopt},
      {"an esid and an address", "e5f6", "http://wugang.example.com/7001/2.html?from=list&id=2"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.what);
    server.clearJournal();
    // Only the second row stores an esid; the first reads the manager's empty value.
    if (row.esid) YSESIDManager::shareManager().setEsid(*row.esid);
    auto request =
        YSBookTextRequest::create(301, ystest::kFogNid, YSESIDManager::shareManager().esid(), 2, row.address);
    EXPECT_EQ(request->sort(), 2);
    ASSERT_TRUE(run(request));
    EXPECT_TRUE(last.completed);
    auto hits = server.journalFor(ystest::kShowPath);
    ASSERT_EQ(hits.size(), 1u);
    const auto& hit = hits[0];
    EXPECT_EQ(hit.method, "GET");
    std::vector<std::pair<std::string, std::string>> expected = {
        {"esid", row.esid.value_or("")}, {"gid", "301"}, {"nid", "7001"}, {"st", "2"}};
    if (row.address) expected.push_back({"cu", *row.address});
    EXPECT_EQ(hit.params.size(), expected.size());
    for (const auto& [key, value] : expected) EXPECT_EQ(hit.param(key), std::optional<std::string>(value)) << key;
    // Not a ZS address: the maker's headers, none of its common arguments.
    EXPECT_EQ(hit.param("appid"), std::nullopt);
    EXPECT_EQ(hit.header("Range"), std::optional<std::string>("bytes=0-"));
    EXPECT_EQ(hit.header("Accept-Language"), std::nullopt);
  }
}

TEST_F(YSRequests, AnAnswerIsReadWithOrWithoutItsReadingsWrapperAndTakesTheRequestsNumber) {
  auto wrapped = YSBookTextRequest::create(301, ystest::kFogNid, "", 2, std::nullopt);
  ASSERT_TRUE(run(wrapped));
  auto text = wrapped->bookText();
  ASSERT_TRUE(text);
  EXPECT_EQ(text->chapterName(), "第二章 没有邮戳的信");
  EXPECT_EQ(text->bookText(), "<p>信封上只写了一行字：<b>给明天的你</b>。</p>");
  EXPECT_EQ(text->fromURL(), "http://wugang.example.com/7001/2.html?from=list&id=2");
  EXPECT_EQ(text->sort(), 2);
  EXPECT_TRUE(text->bNextChapter());
  EXPECT_TRUE(text->bPrevChapter());
  EXPECT_EQ(text->lastChapterSort(), 3);
  EXPECT_EQ(text->lastChapterName(), "第三章 灯塔");

  // Book 303's answer is read even without the readings wrapper that book 301's answer uses.
  auto bare = YSBookTextRequest::create(303, ystest::kGapNid, "", 5, std::nullopt);
  ASSERT_TRUE(run(bare));
  ASSERT_TRUE(bare->bookText());
  EXPECT_EQ(bare->bookText()->chapterName(), "其五 名字");

  struct Row {
    const char* what;
    std::string answer;
    std::optional<int64_t> sort;  // of the text read, nullopt for none
  };
  // The text takes the request's number, so an entry saying 99 reads as sort 4. An empty readings,
  // readings that are not a list, a top-level list and an answer that is not JSON all give no
  // text.
  std::vector<Row> rows = {
      {"another number in the answer", R"({"readings": [{"chapterName": "x", "sort": 99}]})", 4},
      {"an empty readings", R"({"readings": []})", std::nullopt},
      {"readings not a list", R"({"readings": {"sort": 4}})", std::nullopt},
      {"a list answer", R"([{"sort": 4}])", std::nullopt},
      {"not JSON", "<html>", std::nullopt},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.what);
    server.setJson(ystest::kShowPath, row.answer);
    auto request = YSBookTextRequest::create(301, ystest::kFogNid, "", 4, std::nullopt);
    ASSERT_TRUE(run(request));
    auto read = request->bookText();
    EXPECT_EQ(read ? std::optional<int64_t>(read->sort()) : std::nullopt, row.sort);
  }
}

TEST_F(YSRequests, TheEsidIsEmptyUntilStoredAndEachStoreReplacesIt) {
  // Storing replaces the previous esid, and storing an empty string brings back the starting empty
  // value.
  EXPECT_EQ(YSESIDManager::shareManager().esid(), "");
  YSESIDManager::shareManager().setEsid("one");
  YSESIDManager::shareManager().setEsid("two");
  EXPECT_EQ(YSESIDManager::shareManager().esid(), "two");
  YSESIDManager::shareManager().setEsid("");
  EXPECT_EQ(YSESIDManager::shareManager().esid(), "");
}

}  // namespace
