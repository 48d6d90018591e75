/*
 * Tests the three ZS request types and their base request against the test server. It covers the
 * addresses, parameters and headers sent, and how JSON answers become source lists, tables of
 * contents and chapter texts. It also covers what malformed answers yield, how failures are
 * reported, ETag reuse, and getting a chapter link back from a chapter address. Most tests run a
 * request through the fixture's run(), then check last and the server journal.
 */
#include <nlohmann/json.hpp>

#include "OnlineSources/ZSBaseRequest.h"
#include "OnlineSources/ZSBookRequests.h"
#include "src/OnlineSources/OnlineTestSupport.h"
#include "Utilites/Network/JWServer.h"

using nlohmann::json;
using onlinetest::OnlineTest;
using onlinetest::Recorder;

namespace {

// Ids and a link known to the server's catalogue. The link carries '?', '=' and '&' so its
// encoding can be checked.
const std::string kBookId = "5a1b2c3d4e5f60718293a4b5";
const std::string kSourceId = "5a1b2c3d4e5f60718293c001";
const std::string kZSQueryLink = "http://shu.example.com/star-inn/2.html?from=list&id=2";

class ZSRequests : public OnlineTest {};

TEST_F(ZSRequests, SendTheServiceAddressesWithItsHeadersAndNoCommonArguments) {
  struct Row {
    std::shared_ptr<JWRequest> request;
    // The chapter row's path holds the whole link decoded, as one path segment.
    std::string path;  // decoded
    std::vector<std::pair<std::string, std::string>> params;
  };
  std::vector<Row> rows = {
      {ZSBookSourceListRequest::create(kBookId), "/zsvcbook/api/toc", {{"view", "summary"}, {"book", kBookId}}},
      {ZSBookTocRequest::create(kSourceId), "/zsvcbook/api/toc/" + kSourceId, {{"view", "chapters"}}},
      {ZSBookChapterRequest::create(kZSQueryLink), "/zsvcbook/chapter/" + kZSQueryLink, {}},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.path);
    server.clearJournal();
    ASSERT_TRUE(run(row.request));
    EXPECT_TRUE(last.completed);
    auto hits = server.journal();
    ASSERT_EQ(hits.size(), 1u);
    const auto& hit = hits[0];
    EXPECT_EQ(hit.method, "GET");
    EXPECT_EQ(hit.path, row.path);
    EXPECT_EQ(hit.params.size(), row.params.size());
    for (const auto& [key, value] : row.params) EXPECT_EQ(hit.param(key), std::optional<std::string>(value)) << key;
    // Neither common argument is added; the params count above already excludes any extra.
    EXPECT_EQ(hit.param("format"), std::nullopt);
    EXPECT_EQ(hit.param("appid"), std::nullopt);
    EXPECT_EQ(hit.header("User-Agent"), std::optional<std::string>(JWServer::initUserAgent()));
    EXPECT_EQ(hit.header("Accept-Language"), std::optional<std::string>("zh-Hans;q=1"));
    EXPECT_EQ(hit.header("Accept"), std::optional<std::string>("*/*"));
    EXPECT_EQ(hit.header("Range"), std::nullopt);
    EXPECT_EQ(hit.header("Referer"), std::nullopt);
  }
}

TEST_F(ZSRequests, ChapterLinkTravelsAsOneEncodedPathSegmentAndComesBackAsTheTextsAddress) {
  auto request = ZSBookChapterRequest::create(kZSQueryLink);
  EXPECT_EQ(request->getChapterURL(), kZSQueryLink);
  ASSERT_TRUE(run(request));
  auto hits = server.journal();
  ASSERT_EQ(hits.size(), 1u);
  // Every reserved character of the link is percent-encoded into one segment, so the query stays
  // empty.
  EXPECT_EQ(hits[0].rawPath,
            "/zsvcbook/chapter/http%3A%2F%2Fshu.example.com%2Fstar-inn%2F2.html%3Ffrom%3Dlist%26id%3D2");
  EXPECT_EQ(hits[0].query, "");

  auto text = request->chapterText();
  ASSERT_TRUE(text);
  EXPECT_EQ(text->title(), "第二章 没有名字的房间");
  EXPECT_EQ(text->body(), "老板递给他一把钥匙，钥匙上没有门牌号。\n“你会找到它的。”老板说。");
  EXPECT_EQ(text->sourceURL(), kZSQueryLink);
  // Reading the link back out of urlString returns it unchanged.
  EXPECT_EQ(ZSBookChapterRequest::linkOfChapterAddress(request->urlString()), kZSQueryLink);
}

TEST_F(ZSRequests, AnswersAreReadIntoTheServiceRecords) {
  auto sources = ZSBookSourceListRequest::create(kBookId);
  ASSERT_TRUE(run(sources));
  auto list = sources->sources();
  ASSERT_EQ(list.size(), 2u);
  EXPECT_EQ(list[0]->bookSourceId(), kSourceId);
  EXPECT_EQ(list[0]->name(), "星河书屋");
  EXPECT_EQ(list[0]->chapterCount(), 3);
  EXPECT_EQ(list[0]->lastChapter(), "第三章 午夜的钟");
  EXPECT_EQ(list[1]->getFormatUpdated(), std::optional<std::string>("2015-02-20 08:00:00Z"));

  auto toc = ZSBookTocRequest::create(kSourceId);
  EXPECT_EQ(toc->getSourceId(), kSourceId);
  ASSERT_TRUE(run(toc));
  auto chapters = toc->toc();
  ASSERT_TRUE(chapters);
  EXPECT_EQ(chapters->bookTocId(), kSourceId);
  EXPECT_EQ(chapters->name(), "星河书屋");
  ASSERT_EQ(chapters->chapters().size(), 3u);
  EXPECT_EQ(chapters->chapters()[1]->link(), kZSQueryLink);

  // A book the service does not know has no sources; a chapter it does not know has no text.
  auto none = ZSBookSourceListRequest::create("000000000000000000000000");
  ASSERT_TRUE(run(none));
  EXPECT_TRUE(none->sources().empty());
  auto unknown = ZSBookChapterRequest::create("http://shu.example.com/star-inn/99.html");
  ASSERT_TRUE(run(unknown));
  EXPECT_TRUE(last.completed);
  EXPECT_EQ(unknown->chapterText(), nullptr);
}

TEST_F(ZSRequests, AnswersOfTheWrongShapeGiveNoRecord) {
  const std::string chapterPath = "/zsvcbook/chapter/" + std::string("x://l");
  struct Row {
    const char* answer;
    bool sources;  // sources() not empty
    bool toc;      // toc() given
    bool text;     // chapterText() given
  };
  // sources needs an array containing an object. toc takes any JSON object. chapterText needs ok
  // as true or 1 and chapter as an object, though body may be missing. Comments and trailing text
  // are tolerated, while non-JSON or undecodable bytes give nothing at all.
  std::vector<Row> rows = {
      {R"([{"_id": "a"}, 5, "b"])", true, false, false},
      {R"({"ok": true, "chapter": {"title": "t", "body": "b"}})", false, true, true},
      {R"({"ok": 1, "chapter": {"title": "t"}})", false, true, true},
      {R"({"ok": false, "chapter": {"title": "t", "body": "b"}})", false, true, false},
      {R"({"chapter": {"title": "t", "body": "b"}})", false, true, false},
      {R"({"ok": true, "chapter": "text"})", false, true, false},
      {R"({"ok": true, /* a comment */ "chapter": {"body": "b"}} trailing)", false, true, true},
      {"not json", false, false, false},
      {"\xff\xfe{}", false, false, false},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.answer);
    server.setBody("/zsvcbook/api/toc", row.answer, "application/json");
    server.setBody("/zsvcbook/api/toc/s1", row.answer, "application/json");
    server.setBody(chapterPath, row.answer, "application/json");
    auto sources = ZSBookSourceListRequest::create("b");
    auto toc = ZSBookTocRequest::create(std::string("s1"));
    auto chapter = ZSBookChapterRequest::create("x://l");
    ASSERT_TRUE(run(sources));
    ASSERT_TRUE(run(toc));
    ASSERT_TRUE(run(chapter));
    EXPECT_EQ(!sources->sources().empty(), row.sources);
    EXPECT_EQ(toc->toc() != nullptr, row.toc);
    auto text = chapter->chapterText();
    EXPECT_EQ(text != nullptr, row.text);
    if (text) {
      // sourceURL is the link given to create, not anything from the answer.
      EXPECT_EQ(text->sourceURL(), "x://l");
    }
  }
}

TEST_F(ZSRequests, NoSourceIdMakesNoRequestAndFailuresArriveAsFailures) {
  EXPECT_EQ(ZSBookTocRequest::create(std::nullopt), nullptr);

  // An unknown source completes as a failure with errCode 0. errorText comes from the answer's
  // "detail", and toc still reads that error object into an empty table.
  auto missing = ZSBookTocRequest::create(std::string("nosuchsource"));
  ASSERT_TRUE(run(missing));
  EXPECT_FALSE(last.completed);
  EXPECT_EQ(last.errCode, 0);
  EXPECT_EQ(missing->errorText(), std::optional<std::string>("no such source"));
  EXPECT_EQ(missing->toc()->chapters().size(), 0u);  // the error object is still an object

  server.setKnobs("/zsvcbook/chapter/*", {.status = 500});
  auto chapter = ZSBookChapterRequest::create("http://shu.example.com/star-inn/1.html");
  ASSERT_TRUE(run(chapter));
  EXPECT_FALSE(last.completed);
  EXPECT_EQ(chapter->chapterText(), nullptr);
}

TEST_F(ZSRequests, KeepsTheETagAndAsksWithItNextTime) {
  // The server tags this path with a weak ETag, and the request keeps it as noneMatch.
  server.setKnobs("/zsvcbook/api/toc/" + kSourceId, {.etag = "W/\"toc-1\""});
  auto toc = ZSBookTocRequest::create(kSourceId);
  ASSERT_TRUE(run(toc));
  EXPECT_EQ(toc->noneMatch(), std::optional<std::string>("W/\"toc-1\""));
  ASSERT_TRUE(toc->toc());

  // Repeating the run sends If-None-Match, so the 304 with an empty body counts as completed but
  // gives no toc.
  ASSERT_TRUE(run(toc));  // the same request again: 304 with an empty body
  EXPECT_TRUE(last.completed);
  auto hits = server.journal();
  ASSERT_EQ(hits.size(), 2u);
  EXPECT_EQ(hits[0].header("If-None-Match"), std::nullopt);
  EXPECT_EQ(hits[1].header("If-None-Match"), std::optional<std::string>("W/\"toc-1\""));
  EXPECT_EQ(hits[1].status, 304);
  EXPECT_EQ(toc->toc(), nullptr);
}

class ZSBaseRequest_ : public base::testing::TestEnvironment {};

TEST_F(ZSBaseRequest_, ReadsPlainJsonOnlyAndCarriesTheServiceUserAgent) {
  auto r = ZSBaseRequest::create("http://x/zsvcbook/api/toc");
  EXPECT_EQ(r->requestMethod(), "GET");
  EXPECT_EQ(r->userAgent(), std::optional<std::string>(ZSBaseRequest::kDefaultUserAgent));
  EXPECT_TRUE(r->getArguments().empty());
  EXPECT_TRUE(r->postArguments().empty());

  // errorText only takes "detail" when it is a string: a number gives nullopt.
  r->setReceiveData(R"({"detail": "gone"})");
  EXPECT_EQ(r->errorText(), std::optional<std::string>("gone"));
  r->setReceiveData(R"({"detail": 3})");
  EXPECT_EQ(r->errorText(), std::nullopt);
  // No unscrambling: a scrambled object is no answer.
  r->setReceiveData(standin::makerScramble(R"({"ok": true})"));
  EXPECT_EQ(r->parseResult(), std::nullopt);

  const std::string ua = ZSBaseRequest::initUserAgent();
  // rfind at position 0 is a starts-with test.
  EXPECT_EQ(ua.rfind("ZuvUzeZe/2.21.10 (iPhone; iOS ", 0), 0u) << ua;
  EXPECT_NE(ua.find("; Scale/2.00)"), std::string::npos) << ua;
}

TEST(ZSBookChapterRequest, LinkOfAChapterAddressIsThePartAfterTheFirstChapterMark) {
  struct Row {
    const char* address;
    const char* link;
  };
  // The link is the decoded rest after the first "/chapter/". An address without that mark, or
  // with a bad escape such as %ZZ, gives an empty string, and %E7%AB%A0 decodes as UTF-8 to one
  // character.
  for (Row row : {Row{"http://h/zsvcbook/chapter/http%3A%2F%2Fa%2Fb%3Fc%3D1", "http://a/b?c=1"},
                  Row{"http://h/chapter/x/chapter/y", "x/chapter/y"}, Row{"http://h/zsvcbook/toc", ""},
                  Row{"http://h/chapter/%E7%AB%A0", "章"}, Row{"http://h/chapter/%ZZ", ""}}) {
    SCOPED_TRACE(row.address);
    EXPECT_EQ(ZSBookChapterRequest::linkOfChapterAddress(row.address), row.link);
  }
}

}  // namespace
