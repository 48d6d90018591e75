/*
 * Tests how requests are built and how their answers are parsed, using a local test server. A
 * request is started, the fixture pumps until the Recorder delegate holds the expected number of
 * callbacks, and then the server's journal of hits is checked for the arguments sent. Other tests
 * set a body by hand with setReceiveData and check parseResult, which accepts plain, lenient and
 * scrambled JSON, refuses lists that are too long for each request type, and reuses a result
 * parsed during the request. Network status and the advertising identifier live in shared global
 * state, so each test sets them before it creates a request.
 */
#include <nlohmann/json.hpp>

#include <base/DeviceIdentity.h>
#include <base/UserDefaults.h>

#include "src/Utilites/Network/NetworkTestSupport.h"
#include "Utilites/JWNetworkStatusManagement.h"
#include "Utilites/Network/ASEncrpy.h"
#include "Utilites/Network/VQBannerStatisticsRequest.h"
#include "Utilites/Network/VQBaseRequest.h"
#include "Utilites/Network/VQChapterStatisticsRequest.h"
#include "Utilites/Network/VQFeedBackRequest.h"
#include "Utilites/Network/VQImageDownloadRequest.h"
#include "OnlineSources/VQOLBookRequests.h"
#include "OnlineSources/ZSBookRequests.h"
#include "Store/StoreRequests.h"
#include <base/Dispatch.h>
#include <atomic>

using networktest::NetworkTest;
using networktest::Recorder;

namespace {

class VQBaseRequest_ : public NetworkTest {
 protected:
  // Waits until rec holds at least n calls in total, not n new ones, so a second request on the
  // same recorder passes n = 2; returns false if the limit of 10 runs out first.
  bool run(const std::shared_ptr<JWRequest>& r, Recorder& rec, size_t n = 1) {
    r->start();
    return runUntil([&] { return rec.calls.size() >= n; }, 10);
  }
  // The URL points at port 1 and is never fetched; the body is set directly, so parseResult and
  // errorText can be tested without a network.
  static std::shared_ptr<VQBaseRequest> withBody(const std::string& body) {
    auto r = VQBaseRequest::create("http://127.0.0.1:1/unused");
    r->setReceiveData(body);
    return r;
  }
};

// These are arguments that every VQBaseRequest adds to both its GET and POST tables; each journal
// hit is checked against all of them.
const std::vector<std::pair<std::string, std::string>> kFixedCommon = {
    {"format", "json"}, {"devicetype", "IOS"}, {"ver", "1.0"}, {"appid", "nokaru_rd1"}, {"apptype", "xs"}};

TEST_F(VQBaseRequest_, GetAndPostCarryTheCommonArguments) {
  base::UserDefaults::standard().setString("AdvertiseIdentifier", "AD-ID-FROM-DEFAULTS");
  // Status 2 is sent as net_status "1", as the table in the next test shows.
  JWNetworkStatusManagement::shareManager().setNetworkStatus(2);
  auto rec = std::make_shared<Recorder>();
  auto get = VQBaseRequest::create(server.url("/echo"));
  get->getArguments()["page"] = "1";
  get->setDelegate(rec);
  auto post = VQBaseRequest::create(server.url("/echo"));
  post->setRequestMethod("POST");
  post->postArguments()["content"] = "x";
  post->setDelegate(rec);
  ASSERT_TRUE(run(get, *rec, 1));
  // The recorder already holds the GET callback, so this waits for a total of 2.
  ASSERT_TRUE(run(post, *rec, 2));
  auto hits = server.journalFor("/echo");
  ASSERT_EQ(hits.size(), 2u);
  for (const auto& hit : hits) {
    SCOPED_TRACE(hit.method);
    for (const auto& [key, value] : kFixedCommon) EXPECT_EQ(hit.param(key), std::optional<std::string>(value)) << key;
    EXPECT_EQ(hit.param("net_status"), std::optional<std::string>("1"));
    EXPECT_EQ(hit.param("sversion"), std::optional<std::string>(base::DeviceIdentity::systemVersion()));
    EXPECT_EQ(hit.param("uuid"), std::optional<std::string>("AD-ID-FROM-DEFAULTS"));
  }
  // The two hits are told apart by method, so the test does not depend on the order of the
  // journal.
  const auto& getHit = hits[0].method == "GET" ? hits[0] : hits[1];
  const auto& postHit = hits[0].method == "GET" ? hits[1] : hits[0];
  EXPECT_EQ(getHit.param("page"), std::optional<std::string>("1"));
  EXPECT_FALSE(postHit.query.size());  // a POST sends its table as form fields
  EXPECT_EQ(postHit.param("content"), std::optional<std::string>("x"));
}

TEST_F(VQBaseRequest_, NetworkStatusAndIdentifierAreTakenAtCreation) {
  struct Row {
    uint32_t status;
    const char* expected;
  };
  // Statuses 0 and 1 both give "0"; only 2 gives "1".
  for (Row row : {Row{0, "0"}, Row{1, "0"}, Row{2, "1"}}) {
    SCOPED_TRACE(row.status);
    JWNetworkStatusManagement::shareManager().setNetworkStatus(row.status);
    auto r = VQBaseRequest::create("http://x");
    // The status is switched after creation to one that maps to the other answer, which proves the
    // value is captured when the request is created and not when it is sent.
    JWNetworkStatusManagement::shareManager().setNetworkStatus(row.status == 2 ? 0 : 2);
    EXPECT_EQ(r->getArguments().at("net_status"), row.expected);
    EXPECT_EQ(r->postArguments().at("net_status"), row.expected);
  }
  // A one-character stored identifier is expected to yield the device's advertising identifier,
  // while the two-character one below is used as given.
  base::UserDefaults::standard().setString("AdvertiseIdentifier", "x");
  EXPECT_EQ(VQBaseRequest::create("http://x")->getArguments().at("uuid"),
            base::DeviceIdentity::advertisingIdentifier());
  base::UserDefaults::standard().setString("AdvertiseIdentifier", "xy");
  EXPECT_EQ(VQBaseRequest::create("http://x")->getArguments().at("uuid"), "xy");
}

TEST_F(VQBaseRequest_, SettersStoreInBothTables) {
  auto r = VQBaseRequest::create("http://x");
  // setVer writes into both argument tables, and ver() reads the value back.
  r->setVer("2.0");
  EXPECT_EQ(r->getArguments().at("ver"), "2.0");
  EXPECT_EQ(r->postArguments().at("ver"), "2.0");
  EXPECT_EQ(r->ver(), "2.0");
}

TEST_F(VQBaseRequest_, ParsesPlainLenientAndScrambledAnswers) {
  struct Row {
    const char* name;
    std::string body;
    std::optional<nlohmann::json> expected;
  };
  // Rows show lenient reading: text after the value and comments around it are ignored. A
  // scrambled body is unscrambled first. A body that is neither JSON nor scrambled JSON, or that
  // is not valid UTF-8, gives nullopt.
  std::vector<Row> rows = {
      {"object", R"({"a": 1})", nlohmann::json{{"a", 1}}},
      {"trailing text", R"([1, 2] and then some)", nlohmann::json{1, 2}},
      {"comment", "/* note */ {\"a\": \"b\"} // end", nlohmann::json{{"a", "b"}}},
      {"scrambled", ASEncrpy::strEncrypt(R"({"results": [{"id": 7}]})"),
       nlohmann::json{{"results", nlohmann::json::array({nlohmann::json{{"id", 7}}})}}},
      {"neither", "<html>oops</html>", std::nullopt},
      {"not UTF-8", std::string("\xff\xfe{}"), std::nullopt},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(withBody(row.body)->parseResult(), row.expected);
  }
  // errorText yields text only when the answer is an object with a string "detail"; a numeric
  // detail or an array gives nullopt.
  EXPECT_EQ(withBody(R"({"detail": "bad id"})")->errorText(), std::optional<std::string>("bad id"));
  EXPECT_EQ(withBody(R"({"detail": 3})")->errorText(), std::nullopt);
  EXPECT_EQ(withBody(R"([])")->errorText(), std::nullopt);
}

// A scrambled answer may begin with a digit; read leniently it is a number followed by
// text, which must not stand in for the list the server sent.
TEST_F(VQBaseRequest_, ScrambledAnswerStartingWithADigitIsUnscrambled) {
  std::string clear;
  std::string scrambled;
  // This tries padding lengths until the scrambled text starts with a digit from 1 to 9. If no
  // length works, the loop keeps the last attempt and the ASSERT that follows stops the test.
  for (int pad = 0; pad < 200; ++pad) {
    clear = "[\"" + std::string(pad, 'k') + "\"]";
    scrambled = ASEncrpy::strEncrypt(clear);
    if (scrambled[0] >= '1' && scrambled[0] <= '9') break;
  }
  ASSERT_TRUE(scrambled[0] >= '1' && scrambled[0] <= '9');
  // A lenient read would take the leading digits as a whole number; parseResult has to unscramble
  // the text and return the original array instead.
  auto result = withBody(scrambled)->parseResult();
  ASSERT_TRUE(result);
  EXPECT_EQ(*result, nlohmann::json::parse(clear));
  // A real number answer stays a number.
  EXPECT_EQ(withBody("42")->parseResult(), std::optional<nlohmann::json>(42));
}

TEST_F(VQBaseRequest_, ScrambledAnswerFromTheStandInParses) {
  server.setJson("/api/scrambled", R"({"results": [{"name": "书", "id": 3}]})");
  // The scramble knob makes the server send the JSON scrambled, so the client has to unscramble a
  // body that came over the network.
  server.setKnobs("/api/scrambled", {.scramble = true});
  auto rec = std::make_shared<Recorder>();
  auto r = VQBaseRequest::create(server.url("/api/scrambled"));
  r->setDelegate(rec);
  ASSERT_TRUE(run(r, *rec));
  // This proves the body on the wire is not plain JSON before parsing is checked.
  EXPECT_NE(r->receiveData().front(), '{');
  auto result = r->parseResult();
  ASSERT_TRUE(result && result->is_object());
  EXPECT_EQ((*result)["results"][0]["name"], "书");
}

TEST_F(VQBaseRequest_, SmallRequestsSendTheirArguments) {
  auto rec = std::make_shared<Recorder>();
  // The image request keeps its own query, and the echo below shows nothing is added to it.
  auto image = VQImageDownloadRequest::create(server.url("/echo?w=1"));
  image->setDelegate(rec);
  ASSERT_TRUE(run(image, *rec, 1));
  // With no username given, the request falls back to a fixed default, which is checked below.
  auto feedback = VQFeedBackRequest::create(10, "内容", std::nullopt);
  feedback->setDelegate(rec);
  ASSERT_TRUE(run(feedback, *rec, 2));
  auto chapter = VQChapterStatisticsRequest::create("vq_12", "s9", 3, 61);
  chapter->setDelegate(rec);
  ASSERT_TRUE(run(chapter, *rec, 3));
  // The largest uint64 value is used to check that the gid is printed in full, without sign or
  // truncation.
  auto banner = VQBannerStatisticsRequest::create(18446744073709551615ull);
  banner->setDelegate(rec);
  ASSERT_TRUE(run(banner, *rec, 4));
  // Every call must have succeeded; the URL is printed to show which request failed.
  for (const auto& c : rec->calls) EXPECT_TRUE(c.completed) << c.request->urlString();

  auto imageHit = server.journalFor("/echo").at(0);
  // The image hit carries exactly one parameter, so none of the common arguments are added.
  EXPECT_EQ(imageHit.query, "w=1");  // the URL exactly, no common argument
  EXPECT_EQ(imageHit.params.size(), 1u);

  auto fb = server.journalFor("/api/user_report/").at(0);
  EXPECT_EQ(fb.method, "POST");
  EXPECT_EQ(fb.param("type"), std::optional<std::string>("10"));
  EXPECT_EQ(fb.param("content"), std::optional<std::string>("内容"));
  EXPECT_EQ(fb.param("username"), std::optional<std::string>("uKlmsz905168071454qrvzy"));
  EXPECT_EQ(fb.param("appid"), std::optional<std::string>("nokaru_rd1"));
  // An explicit username replaces the default.
  EXPECT_EQ(VQFeedBackRequest::create(0, "c", "me")->postArguments().at("username"), "me");

  auto ch = server.journalFor("/api/chapter_statistics").at(0);
  EXPECT_EQ(ch.param("book_id"), std::optional<std::string>("vq_12"));
  EXPECT_EQ(ch.param("source_id"), std::optional<std::string>("s9"));
  EXPECT_EQ(ch.param("chapter_index"), std::optional<std::string>("3"));
  EXPECT_EQ(ch.param("stay_time"), std::optional<std::string>("61"));

  auto bn = server.journalFor("/api/banner_statistics").at(0);
  // Banner statistics goes out as GET and still carries the common format argument, while feedback
  // goes out as POST.
  EXPECT_EQ(bn.method, "GET");
  EXPECT_EQ(bn.param("gid"), std::optional<std::string>("18446744073709551615"));
  EXPECT_EQ(bn.param("format"), std::optional<std::string>("json"));
}

// A request that notes how often, and where, its answer is parsed.
class CountingRequest : public JWRequest {
 public:
  // The constructor is private, so instances exist only behind a shared_ptr, as the request
  // machinery expects.
  static std::shared_ptr<CountingRequest> create(std::string url) {
    return std::shared_ptr<CountingRequest>(new CountingRequest(std::move(url)));
  }
  // This counts each parse and notes whether any ran on the main thread, then parses leniently
  // within the request's answerLimits().
  std::optional<Json> parseBody(std::string_view body) const override {
    ++parses;
    if (base::isMainThread()) onMain = true;
    return base::parseJsonLenient(body, answerLimits());
  }
  // These fields are mutable atomics because parseBody is const and may run on a background thread
  // while the test reads them.
  mutable std::atomic<int> parses{0};
  mutable std::atomic<bool> onMain{false};

 private:
  explicit CountingRequest(std::string url) : JWRequest(std::move(url)) {}
};

// Joins rows copies of row into a JSON array; for example, arrayOf(2, "{}") gives "[{},{}]" and
// zero rows give "[]".
std::string arrayOf(size_t rows, const std::string& row) {
  std::string text = "[";
  for (size_t i = 0; i < rows; ++i) text += (i ? "," : "") + row;
  return text + "]";
}

TEST_F(VQBaseRequest_, AnAnswerIsParsedOnceOffTheMainThread) {
  // A 500-row answer makes the parse large enough that it matters where and how often it runs.
  server.setJson("/api/rows", arrayOf(500, R"({"title":"第一章","link":"http://a/1"})"));
  auto rec = std::make_shared<Recorder>();
  auto r = CountingRequest::create(server.url("/api/rows"));
  r->setDelegate(rec);
  ASSERT_TRUE(run(r, *rec));
  ASSERT_TRUE(rec->calls[0].completed);
  // Three reads must all reuse the result parsed once during the request, so parses stays at 1.
  for (int i = 0; i < 3; ++i) {
    auto parsed = r->parseResult();
    ASSERT_TRUE(parsed && parsed->is_array());
    EXPECT_EQ(parsed->size(), 500u);
  }
  EXPECT_EQ(r->parses.load(), 1);
  EXPECT_FALSE(r->onMain.load());
  // A body set by hand is read afresh.
  r->setReceiveData("[1]");
  // A body set by hand drops the earlier result, so the new one-element array is parsed.
  EXPECT_EQ(r->parseResult()->size(), 1u);
}

TEST_F(VQBaseRequest_, ListAnswersBeyondWhatTheirScreensUseAreBadAnswers) {
  struct Case {
    const char* name;
    std::function<std::shared_ptr<JWRequest>()> make;
    size_t allowed;  // rows that still parse; one more is refused
    std::string row;
  };
  const std::string chapter = R"({"title":"第一章","link":"http://a/1"})";
  const Case cases[] = {
      {"maker chapter list", [] { return VQOLBookTocRequest::create("7"); }, JWRequest::kChapterListRows, chapter},
      {"ZS chapter list", [] { return ZSBookTocRequest::create(std::string("5b00000000000000000000c1")); },
       JWRequest::kChapterListRows, chapter},
      {"hot words", [] { return VQOLHotKeysRequest::create(); }, JWRequest::kShortListRows, "\"词\""},
      {"search results", [] { return VQOLSearchRequest::create("海", 0); }, JWRequest::kListRows,
       R"({"id":1,"name":"书"})"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case is tried exactly at its limit, where it must parse, and one row past it, where it
    // must be refused.
    for (size_t rows : {c.allowed, c.allowed + 1}) {
      auto r = c.make();
      std::string body = arrayOf(rows, c.row);
      // The ZS chapter list expects its rows inside a "chapters" field of an object and not as a
      // bare array.
      if (std::string(c.name) == "ZS chapter list") body = "{\"_id\":\"x\",\"chapters\":" + body + "}";
      r->setReceiveData(body);
      EXPECT_EQ(r->parseResult().has_value(), rows == c.allowed) << rows;
    }
  }
  // A few MB of tiny values in one answer stop at the limit instead of filling memory.
  auto r = VQOLBookTocRequest::create("7");
  // Two million "{}" rows make about 6 MB of text, three bytes per row with the commas.
  r->setReceiveData(arrayOf(2000000, "{}"));
  auto parsed = r->parseResult();
  EXPECT_TRUE(!parsed || !parsed->is_array());  // at most the unscrambling fallback's stray value
  // The table of contents stays empty, because the refused answer is never turned into chapters.
  EXPECT_FALSE(r->toc());
}

TEST(ASEncrpy, MatchesHandComputedVectors) {
  ASEncrpy::Values v{3, 17, 5};
  // "ab": n = 2, B = 6; 'a' (64) + 6 -> 70 'g'; 'b' (65) + 6 + 5 -> 76 'm'; trailer 22 '7'.
  EXPECT_EQ(ASEncrpy::strEncrypt("ab", v), "gm7");
  EXPECT_EQ(ASEncrpy::deStrEncrypt("gm7", v), std::optional<std::string>("ab"));
  // "}" (92) + 3 wraps to 2 '#'.
  EXPECT_EQ(ASEncrpy::strEncrypt("}", v), "#7");
  EXPECT_EQ(ASEncrpy::deStrEncrypt("#7", v), std::optional<std::string>("}"));
  // Empty input and a single character both decode to empty text without failing.
  EXPECT_EQ(ASEncrpy::deStrEncrypt("", v), std::optional<std::string>(""));
  EXPECT_EQ(ASEncrpy::deStrEncrypt("x", v), std::optional<std::string>(""));
  // Blanks and the bytes of Chinese characters pass through.
  // "书 a": n = 5, B = 15; 'a' at index 4: 64 + 15 + 20 = 99 wraps to 6 "'".
  EXPECT_EQ(ASEncrpy::strEncrypt("书 a", v), "书 '7");
  EXPECT_EQ(ASEncrpy::deStrEncrypt("书 '7", v), std::optional<std::string>("书 a"));
}

TEST(ASEncrpy, RoundTripsAndAgreesWithTheStandIn) {
  // Each setting is checked against the test support's own scrambler and must round-trip every
  // text.
  std::vector<ASEncrpy::Values> settings = {{3, 17, 5}, {0, 0, 0}, {11, 93, 250}};
  // The texts cover empty input, nested escaped JSON, Chinese bytes with a blank, and 500 repeats
  // of a character that wraps, so the step grows over many indices.
  std::vector<std::string> texts = {"", "{}", R"({"key": "ad_percent", "value": "{\"vaquel\": 50}"})",
                                    "[\"中文 text\", 12.5, true, null]", std::string(500, '}')};
  for (const auto& v : settings) {
    SCOPED_TRACE(v.baseFactor);
    standin::ScramblerValues sv{v.baseFactor, v.trailerOffset, v.fixedStep};
    for (const auto& text : texts) {
      std::string scrambled = ASEncrpy::strEncrypt(text, v);
      EXPECT_EQ(scrambled, standin::makerScramble(text, sv));
      EXPECT_EQ(ASEncrpy::deStrEncrypt(scrambled, v), std::optional<std::string>(text));
    }
  }
}

}  // namespace
