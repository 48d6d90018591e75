/*
 * Checks the chapter-list request against the YSTest fixture's server. A page request is one GET
 * carrying only esid, nid, o and p. The answer is read as a page of chapters whose addresses come
 * back decoded, and an answer that is not an object gives a null list. run sends a request and
 * reports whether it finished, and last keeps the latest callback.
 */
#include "Drawer/YSBookContentsRequest.h"
#include "OnlineSources/YSESIDManager.h"
#include "src/OnlineSources/YSTestSupport.h"

using ystest::YSTest;

namespace {

class YSContents : public YSTest {};

TEST_F(YSContents, APageRequestSendsOnlyTheServiceArguments) {
  // Both the empty and the set esid are sent just as given, so the esid parameter is present
  // either way.
  for (const std::string esid : {"", "e5f6"}) {
    SCOPED_TRACE(esid);
    server.clearJournal();
    auto request = YSBookContentsRequest::create(ystest::kFogNid, 1, esid);
    EXPECT_EQ(request->pageNum(), 1);
    ASSERT_TRUE(run(request));
    EXPECT_TRUE(last.completed);
    auto hits = server.journalFor(ystest::kListPath);
    ASSERT_EQ(hits.size(), 1u);
    EXPECT_EQ(hits[0].method, "GET");
    EXPECT_EQ(hits[0].params.size(), 4u);
    EXPECT_EQ(hits[0].param("esid"), std::optional<std::string>(esid));
    EXPECT_EQ(hits[0].param("nid"), std::optional<std::string>("7001"));
    EXPECT_EQ(hits[0].param("o"), std::optional<std::string>("0"));
    EXPECT_EQ(hits[0].param("p"), std::optional<std::string>("1"));
  }
}

TEST_F(YSContents, PagesAreReadAsChapterListsWithTheirAddressesDecoded) {
  struct Row {
    int64_t page;
    int64_t currentPage;  // as answered
    size_t count;
    int64_t firstSort;
  };
  // The long book has 100 chapters, 50 to a page; past the end the last page's number comes back.
  for (auto row : {Row{1, 1, 50, 1}, Row{2, 2, 50, 51}, Row{3, 2, 0, 0}}) {
    SCOPED_TRACE(row.page);
    auto request = YSBookContentsRequest::create(ystest::kLongNid, row.page, "");
    ASSERT_TRUE(run(request));
    auto list = request->chapterList();
    ASSERT_TRUE(list);
    EXPECT_EQ(list->currentPage(), row.currentPage);
    EXPECT_EQ(list->esid(), "a1b2c3d4e5");
    ASSERT_EQ(list->chapterList().size(), row.count);
    if (row.count == 0) continue;
    const auto& first = *list->chapterList()[0];
    EXPECT_EQ(first.sort(), row.firstSort);
    EXPECT_EQ(first.chapterName(), "第" + std::to_string(row.firstSort) + "章");
    EXPECT_EQ(first.chapterUrl(), "http://changjuan.example.com/7100/" + std::to_string(row.firstSort) + ".html");
  }
  // The answer carries the address encoded; the list holds it decoded.
  auto fog = YSBookContentsRequest::create(ystest::kFogNid, 1, "");
  ASSERT_TRUE(run(fog));
  // last.body is the raw answer, where the address is still percent-encoded.
  EXPECT_NE(last.body.find("http%3A%2F%2Fwugang.example.com"), std::string::npos);
  EXPECT_EQ(fog->chapterList()->chapterList()[1]->chapterUrl(), "http://wugang.example.com/7001/2.html?from=list&id=2");

  // A JSON array in place of an object still completes the request but yields no list.
  server.setJson(ystest::kListPath, "[1, 2]");
  auto wrong = YSBookContentsRequest::create(ystest::kFogNid, 1, "");
  ASSERT_TRUE(run(wrong));
  EXPECT_EQ(wrong->chapterList(), nullptr);
}

}  // namespace
