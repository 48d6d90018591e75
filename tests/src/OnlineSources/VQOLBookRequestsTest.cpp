#include <nlohmann/json.hpp>

#include <base/DeviceIdentity.h>

#include "OnlineSources/VQOLBookRequests.h"
#include "src/OnlineSources/OnlineTestSupport.h"
#include "Utilites/Network/JWServer.h"
#include "Utilites/ToolUtility.h"

using nlohmann::json;
using onlinetest::OnlineTest;
using onlinetest::Recorder;

namespace {

const std::string kLampLink1 = "http://books.example.org/lamp/1.html";
const std::string kQueryLink = "http://read.example.net/b/9001/c1?p=1&q=a b";

class VQOnlineRequests : public OnlineTest {};

TEST_F(VQOnlineRequests, GetRequestsGoUnderTheHostBaseWithTheCommonArguments) {
  struct Row {
    std::shared_ptr<JWRequest> request;
    std::string path;
    std::optional<std::string> url;  // the "url" argument
  };
  // "vq_vq_9001" loses both prefixes, and a 24-character id without a prefix is used as is. The
  // chapter request goes to /t/parser/ and sends its link as the url argument.
  std::vector<Row> rows = {
      {VQOLBookDetailRequest::create("vq_vq_9001"), "/t/book/9001", std::nullopt},
      {VQOLBookDetailRequest::create("5a1b2c3d4e5f60718293a4b5"), "/t/book/5a1b2c3d4e5f60718293a4b5", std::nullopt},
      {VQOLBookTocRequest::create("501"), "/t/booksite/501", std::nullopt},
      {VQOLBookChapterRequest::create(kQueryLink), "/t/parser/", kQueryLink},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.path);
    // Clearing the journal keeps each row's hit count at exactly one.
    server.clearJournal();
    EXPECT_EQ(row.request->urlString(), ToolUtility::vaquelHostURL() + row.path);
    ASSERT_TRUE(run(row.request));
    EXPECT_TRUE(last.completed);
    auto hits = server.journal();
    ASSERT_EQ(hits.size(), 1u);
    const auto& hit = hits[0];
    EXPECT_EQ(hit.method, "GET");
    EXPECT_EQ(hit.path, row.path);
    EXPECT_EQ(hit.param("url"), row.url);
    // Every GET carries the same fixed arguments, the system version and some uuid, plus the
    // Referer and Range headers. Accept-Language is never sent.
    for (const auto& [key, value] :
         std::vector<std::pair<std::string, std::string>>{{"format", "json"},
                                                          {"devicetype", "IOS"},
                                                          {"ver", "1.0"},
                                                          {"appid", "nokaru_rd1"},
                                                          {"apptype", "xs"},
                                                          {"net_status", "1"},
                                                          {"sversion", base::DeviceIdentity::systemVersion()}}) {
      EXPECT_EQ(hit.param(key), std::optional<std::string>(value)) << key;
    }
    EXPECT_TRUE(hit.param("uuid"));
    EXPECT_EQ(hit.header("Referer"), std::optional<std::string>(JWServer::refererHost()));
    EXPECT_EQ(hit.header("Range"), std::optional<std::string>("bytes=0-"));
    EXPECT_EQ(hit.header("Accept-Language"), std::nullopt);
  }
}

TEST_F(VQOnlineRequests, BookIdLosesEveryMakerPrefix) {
  struct Row {
    const char* id;
    const char* cut;
  };
  // "vq_123" and "vq_vq_123" both give "123", "avq_1" gives "1", and "vq_" alone leaves an empty
  // id, so the path ends in /t/book/.
  for (Row row :
       {Row{"vq_123", "123"}, Row{"vq_vq_123", "123"}, Row{"123", "123"}, Row{"avq_1", "1"}, Row{"vq_", ""}}) {
    SCOPED_TRACE(row.id);
    auto request = VQOLBookDetailRequest::create(row.id);
    EXPECT_EQ(request->bookId(), row.cut);
    EXPECT_EQ(request->urlString(), ToolUtility::vaquelHostURL() + "/t/book/" + row.cut);
  }
}

TEST_F(VQOnlineRequests, BookPageAndChapterListAreReadIntoRecords) {
  auto page = VQOLBookDetailRequest::create("vq_9001");
  ASSERT_TRUE(run(page));
  auto detail = page->detail();
  ASSERT_TRUE(detail);
  EXPECT_EQ(detail->bookId(), "vq_9001");
  EXPECT_EQ(detail->title(), "山间灯火");
  EXPECT_TRUE(detail->isSerial());
  EXPECT_EQ(detail->cover(), server.url("/images/cover.png"));
  ASSERT_EQ(detail->bookSites().size(), 2u);
  EXPECT_EQ(detail->bookSites()[0]->sId(), "501");
  EXPECT_EQ(detail->bookSites()[0]->chapterCount(), 3u);
  EXPECT_EQ(detail->bookSites()[0]->lastChapterName(), "第三章 来信");
  ASSERT_TRUE(detail->getLatestSite());
  EXPECT_EQ(detail->getLatestSite()->sId(), "501");
  EXPECT_EQ(detail->getCalendarFormatUpdated(), std::optional<std::string>("2015年06月01日"));

  auto sites = VQOLBookTocRequest::create("502");
  EXPECT_EQ(sites->siteId(), "502");
  ASSERT_TRUE(run(sites));
  auto toc = sites->toc();
  ASSERT_TRUE(toc);
  EXPECT_EQ(toc->bookSiteId(), "502");
  ASSERT_EQ(toc->chapters().size(), 2u);
  EXPECT_EQ(toc->chapters()[0]->chapterName(), "第一章 灯笼");
  EXPECT_EQ(toc->chapters()[0]->chapterURL(), kQueryLink);

  // A scrambled page is read through the unscrambling fallback.
  server.setKnobs("/t/book/9002", {.scramble = true});
  auto scrambled = VQOLBookDetailRequest::create("vq_9002");
  ASSERT_TRUE(run(scrambled));
  ASSERT_TRUE(scrambled->detail());
  EXPECT_EQ(scrambled->detail()->title(), "雨后的渡口");
}

TEST_F(VQOnlineRequests, AnswersOfTheWrongShapeGiveNoRecord) {
  struct Row {
    const char* answer;
    bool detail;
    size_t chapters;  // with a list given
    bool toc;
  };
  // Each row serves one answer on both paths. An object whose booksites is not a list gives a
  // detail with no sites. A list gives no detail but does give a chapter list, keeping its two
  // objects and dropping 3 and "x". An empty list gives an empty toc, and plain text gives neither
  // record. A toc always keeps the requested site id "77".
  std::vector<Row> rows = {
      {R"({"_id": 1, "booksites": "none"})", true, 0, false},
      {R"([{"title": "a", "link": "abc"}, 3, "x", {"title": "b"}])", false, 2, true},
      {R"([])", false, 0, true},
      {"plain text", false, 0, false},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.answer);
    server.setBody("/t/book/77", row.answer, "application/json");
    server.setBody("/t/booksite/77", row.answer, "application/json");
    auto page = VQOLBookDetailRequest::create("vq_77");
    auto list = VQOLBookTocRequest::create("77");
    ASSERT_TRUE(run(page));
    ASSERT_TRUE(run(list));
    EXPECT_EQ(page->detail() != nullptr, row.detail);
    if (page->detail()) {
      EXPECT_TRUE(page->detail()->bookSites().empty());
    }
    auto toc = list->toc();
    EXPECT_EQ(toc != nullptr, row.toc);
    if (toc) {
      EXPECT_EQ(toc->chapters().size(), row.chapters);
      EXPECT_EQ(toc->bookSiteId(), "77");
    }
  }
}

TEST_F(VQOnlineRequests, ChapterTextIsThePlainAnswerTitledByTheSender) {
  struct Row {
    std::string answer;
    std::string body;
  };
  // The body is the answer text unchanged; the title comes from setTitle on the request, and the
  // source URL is the requested link.
  std::vector<Row> rows = {
      {"第一行\n第二行", "第一行\n第二行"},
      {"", ""},
      {"\xff\xfe broken", ""},       // not UTF-8: stored empty, never missing
      {"{\"a\": 1}", "{\"a\": 1}"},  // never read as JSON
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.answer);
    server.setBody("/t/parser/", row.answer, "text/plain");
    auto request = VQOLBookChapterRequest::create(kLampLink1);
    request->setTitle("第一章 灯笼");
    ASSERT_TRUE(run(request));
    EXPECT_TRUE(last.completed);
    auto text = request->chapterText();
    ASSERT_TRUE(text);
    EXPECT_EQ(text->body(), row.body);
    EXPECT_EQ(text->title(), "第一章 灯笼");
    EXPECT_EQ(text->sourceURL(), kLampLink1);
  }
}

TEST_F(VQOnlineRequests, ChapterTextOfTheStandInAndItsFailures) {
  auto request = VQOLBookChapterRequest::create(kQueryLink);
  EXPECT_EQ(request->getChapterURL(), kQueryLink);
  ASSERT_TRUE(run(request));
  EXPECT_TRUE(last.completed);
  EXPECT_EQ(request->chapterText()->body(), "（松风文库）祖父把灯笼交到阿照手里。");

  auto unknown = VQOLBookChapterRequest::create("http://books.example.org/none.html");
  ASSERT_TRUE(run(unknown));
  EXPECT_FALSE(last.completed);
  EXPECT_EQ(last.errCode, 0);
}

TEST_F(VQOnlineRequests, UpdateCheckPostsRawJsonWithoutCommonArgumentsAndReadsTheNews) {
  // create with no list gives no request at all.
  EXPECT_EQ(VQOLBookUpdateCheckRequest::create(std::nullopt), nullptr);

  auto info = [](int64_t id, int64_t count) {
    auto i = std::make_shared<VQOLBookUpdateInfo>();
    i->setSiteId(id);
    i->setChapterCount(count);
    return i;
  };
  // The check POSTs a JSON array of each info's proxyForDic with a plain-text content type, and
  // sends no query and no common arguments.
  auto check = VQOLBookUpdateCheckRequest::create(VQOLBookUpdateCheckRequest::Infos{info(501, 1), info(601, 2)});
  ASSERT_TRUE(check);
  EXPECT_EQ(check->urlString(), ToolUtility::vaquelHostURL() + "/t/check_site_update/");
  ASSERT_TRUE(run(check));
  EXPECT_TRUE(last.completed);
  auto hits = server.journal();
  ASSERT_EQ(hits.size(), 1u);
  EXPECT_EQ(hits[0].method, "POST");
  EXPECT_EQ(hits[0].header("Content-Type"), std::optional<std::string>("text/plain;charset=UTF-8"));
  EXPECT_EQ(hits[0].query, "");
  EXPECT_TRUE(hits[0].params.empty());
  EXPECT_EQ(json::parse(hits[0].body),
            json::parse(R"([{"id": 501, "chapter_count": 1}, {"id": 601, "chapter_count": 2}])"));

  // Site 501 has 3 chapters (news); 601 has the 2 the phone holds.
  auto news = check->updateInfos().value_or(VQOLBookUpdateCheckRequest::Infos{});
  ASSERT_EQ(news.size(), 1u);
  EXPECT_EQ(news[0]->siteId(), 501);
  EXPECT_EQ(news[0]->chapterCount(), 3);
  ASSERT_EQ(news[0]->chapterInfos().size(), 3u);
  EXPECT_EQ(news[0]->chapterInfos()[2]->chapterURL(), "http://books.example.org/lamp/3.html");

  // An empty list still makes a request, which posts "[]"; updateInfos then holds no value.
  auto empty = VQOLBookUpdateCheckRequest::create(VQOLBookUpdateCheckRequest::Infos{});
  ASSERT_TRUE(run(empty));
  EXPECT_EQ(server.journal().back().body, "[]");
  EXPECT_FALSE(empty->updateInfos());
}

}  // namespace
