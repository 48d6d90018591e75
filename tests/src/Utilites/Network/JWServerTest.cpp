/*
 * Drives JWRequest through the JWServer singleton against a local server whose routes, delays,
 * statuses and journal each test sets, and checks what a Recorder delegate receives. A test
 * creates a request, sets the delegate, starts it, then pumps the main run loop with runUntil,
 * runFor or runUntilIdle until the recorder holds the expected calls. Some tests skip the network
 * by pairing createHTTPRequest with requestFinished to post a result at once, so they can act
 * between posting and delivery. The server's journal shows headers, queries, bodies and
 * concurrency, and requestCount shows JWServer's table of requests in flight emptying.
 */
#include <nlohmann/json.hpp>

#include <base/DeviceIdentity.h>
#include <base/Dispatch.h>
#include <net/HttpRequest.h>

#include "src/Utilites/Network/NetworkTestSupport.h"

using networktest::NetworkTest;
using networktest::Recorder;

namespace {

// Both helpers rely on the main run loop being pumped, since a callback only ever arrives on a
// later turn of it.
class JWServer_ : public NetworkTest {
 protected:
  // The request is returned so a test can compare it with the request a callback carries, start it
  // again or cancel it.
  std::shared_ptr<JWRequest> startWith(const std::shared_ptr<Recorder>& rec, const std::string& path) {
    auto r = JWRequest::create(server.url(path));
    r->setDelegate(rec);
    r->start();
    return r;
  }
  // Waits for at least n calls, not exactly n; false means the time ran out, which callers turn
  // into an ASSERT failure, and a later exact count catches extra calls.
  bool waitCalls(const Recorder& rec, size_t n, double seconds = 30) {
    return runUntil([&] { return rec.calls.size() >= n; }, seconds);
  }
};

TEST_F(JWServer_, DeliversOneCallbackPerRunOnMainOnALaterTurn) {
  server.setJson("/api/one", R"({"a": 1})");
  auto rec = std::make_shared<Recorder>();
  auto r = startWith(rec, "/api/one");
  EXPECT_TRUE(rec->calls.empty());  // never inside start
  ASSERT_TRUE(waitCalls(*rec, 1));
  // Draining whatever else was posted lets the exact size check below catch a second delivery of
  // the same run.
  runUntilIdle();
  ASSERT_EQ(rec->calls.size(), 1u);
  EXPECT_TRUE(rec->calls[0].completed);
  EXPECT_EQ(rec->calls[0].request, r);
  EXPECT_EQ(rec->calls[0].body, R"({"a": 1})");
  // A request whose run has finished is no longer in JWServer's table.
  EXPECT_EQ(JWServer::server().requestCount(), 0u);

  // The transport's event itself never calls the consumer: the call follows on a later turn.
  auto again = JWRequest::create(server.url("/api/one"));
  again->setDelegate(rec);
  // createHTTPRequest builds the transport without sending it, and requestFinished plays its
  // finish event by hand.
  auto transport = JWServer::server().createHTTPRequest(again);
  JWServer::server().requestFinished(*transport);
  // Still one call right after the event, so the delivery was only posted; the single runOnce(0)
  // turn below is what hands it over.
  EXPECT_EQ(rec->calls.size(), 1u);
  base::RunLoop::main().runOnce(0);
  EXPECT_EQ(rec->calls.size(), 2u);
}

TEST_F(JWServer_, StartingTwiceWhileInFlightSendsOnceAndCallsOnce) {
  server.setJson("/api/slow", R"({"ok": true})");
  server.setKnobs("/api/slow", {.delay = 0.4});
  auto rec = std::make_shared<Recorder>();
  auto r = startWith(rec, "/api/slow");
  // A second start and a direct addRequest while the first run is still in flight must add neither
  // a table entry nor a server hit.
  r->start();
  JWServer::server().addRequest(r);
  EXPECT_EQ(JWServer::server().requestCount(), 1u);
  ASSERT_TRUE(waitCalls(*rec, 1));
  runUntilIdle();
  EXPECT_EQ(rec->calls.size(), 1u);
  EXPECT_EQ(server.hits("/api/slow"), 1);
}

TEST_F(JWServer_, RunAgainHoldsOnlyTheSecondBody) {
  server.setBody("/api/body", "first run body", "text/plain");
  auto rec = std::make_shared<Recorder>();
  auto r = startWith(rec, "/api/body");
  ASSERT_TRUE(waitCalls(*rec, 1));
  // A body of different content and length tells the second run's data from anything left over
  // from the first.
  server.setBody("/api/body", "2nd", "text/plain");
  r->start();
  EXPECT_TRUE(r->receiveData().empty());  // each run starts empty
  ASSERT_TRUE(waitCalls(*rec, 2));
  EXPECT_EQ(r->receiveData(), "2nd");
}

TEST_F(JWServer_, CancelRightAfterStartGivesNoCallback) {
  server.setJson("/api/cancel", R"({"ok": true})");
  server.setKnobs("/api/cancel", {.delay = 0.2});
  auto rec = std::make_shared<Recorder>();
  auto r = startWith(rec, "/api/cancel");
  r->cancel();
  // cancel drops the delegate and leaves the table at once, without a turn of the loop.
  EXPECT_EQ(r->delegate(), nullptr);
  EXPECT_EQ(JWServer::server().requestCount(), 0u);
  // One second outlasts the 0.2 s server delay, so an answer not stopped by cancel would have come
  // in by now.
  runFor(1.0);
  runUntilIdle();
  EXPECT_TRUE(rec->calls.empty());
}

// A result that arrived but was not yet handed over is dropped when the consumer cancels,
// goes away or is replaced meanwhile; it still reaches a consumer that did nothing.
TEST_F(JWServer_, PostedCallbackIsDroppedWhenConsumerCancelsOrGoesAway) {
  struct Row {
    const char* name;
    std::function<void(std::shared_ptr<JWRequest>&, std::shared_ptr<Recorder>&)> meanwhile;
    size_t delivered;
  };
  std::vector<Row> rows = {
      {"nothing", [](auto&, auto&) {}, 1},
      {"cancelled", [](auto& r, auto&) { r->cancel(); }, 0},
      {"consumer gone", [](auto&, auto& rec) { rec.reset(); }, 0},
      // Only the new run's answer (a 404) arrives, not the stale result.
      {"started again", [](auto& r, auto&) { r->start(); }, 1},
  };
  for (auto& row : rows) {
    SCOPED_TRACE(row.name);
    auto rec = std::make_shared<Recorder>();
    // The weak pointer tells a recorder that got nothing from one the row released; a released
    // recorder counts as 0 calls.
    std::weak_ptr<Recorder> watch = rec;
    // /api/none gets no route, so the row that starts again gets a failure from the server, not
    // the completion posted by hand.
    auto r = JWRequest::create(server.url("/api/none"));
    r->setDelegate(rec);
    auto transport = JWServer::server().createHTTPRequest(r);
    JWServer::server().requestFinished(*transport);  // the result is posted now
    // Runs after the result is posted and before any turn of the loop, so each row acts on an
    // answer already waiting.
    row.meanwhile(r, rec);
    runUntilIdle();
    auto alive = watch.lock();
    EXPECT_EQ(alive ? alive->calls.size() : 0u, row.delivered);
    // Only the restart row checks the kind of its single call: it must be the new run's failure,
    // not the stale completion.
    if (alive && std::string(row.name) == "started again") {
      EXPECT_FALSE(alive->calls.at(0).completed);
    }
  }
}

TEST_F(JWServer_, ErrorStatusFailsWithCodeZeroAndKeepsTheBody) {
  struct Row {
    int status;
  };
  for (Row row : {Row{404}, Row{500}}) {
    SCOPED_TRACE(row.status);
    std::string path = "/api/err" + std::to_string(row.status);
    // errorBody is what the server sends with the error status; the test expects it kept in
    // receiveData.
    server.setKnobs(path, {.status = row.status, .errorBody = R"({"detail": "gone"})"});
    auto rec = std::make_shared<Recorder>();
    auto r = startWith(rec, path);
    ASSERT_TRUE(waitCalls(*rec, 1));
    EXPECT_FALSE(rec->calls[0].completed);
    // An HTTP error status leaves errCode at 0; only transport failures in the next test carry the
    // client's code.
    EXPECT_EQ(r->errCode(), 0);
    EXPECT_EQ(r->receiveData(), R"({"detail": "gone"})");
  }
}

TEST_F(JWServer_, TransportFailuresCarryTheClientsCode) {
  server.setJson("/api/stall", "{}");
  // A 3 s delay against the 1 s timeout of the first row makes it time out.
  server.setKnobs("/api/stall", {.delay = 3});
  struct Row {
    const char* name;
    std::string url;
    int64_t timeout;
    int64_t code;
  };
  // The timeout row waits 1 s against the 3 s delay; a string that is no URL and port 1 on the
  // loopback give the other two codes, with 15 s timeouts.
  std::vector<Row> rows = {
      {"timed out", server.url("/api/stall"), 1, net::kErrorTimedOut},
      {"not a URL", "no such url", 15, net::kErrorBadUrl},
      {"refused", "http://127.0.0.1:1/x", 15, net::kErrorConnectionFailed},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    auto rec = std::make_shared<Recorder>();
    auto r = JWRequest::create(row.url);
    r->setTimeoutSeconds(row.timeout);
    r->setDelegate(rec);
    r->start();
    ASSERT_TRUE(waitCalls(*rec, 1));
    EXPECT_FALSE(rec->calls[0].completed);
    EXPECT_EQ(r->errCode(), row.code);
    // No response arrived, so nothing was read into the request.
    EXPECT_TRUE(r->receiveData().empty());
  }
}

TEST_F(JWServer_, NotModifiedCompletesWithEmptyBodyAndKeepsTheETag) {
  // ETags are sent back on the ZS service's URLs.
  std::string path = "/zsword/book/1";
  server.setJson(path, R"({"title": "t"})");
  // The server tags the answer with this ETag and answers 304 when it is sent back.
  server.setKnobs(path, {.etag = "\"v1\""});
  auto rec = std::make_shared<Recorder>();
  auto r = startWith(rec, path);
  ASSERT_TRUE(waitCalls(*rec, 1));
  EXPECT_EQ(r->noneMatch(), std::optional<std::string>("\"v1\""));
  // The first run sends no If-None-Match, as the request holds no ETag yet.
  EXPECT_FALSE(server.journalFor(path)[0].header("If-None-Match"));
  // The rerun sends the stored ETag and gets a 304, which completes with an empty body while
  // noneMatch keeps the ETag.
  r->start();
  ASSERT_TRUE(waitCalls(*rec, 2));
  EXPECT_EQ(server.journalFor(path)[1].header("If-None-Match"), std::optional<std::string>("\"v1\""));
  EXPECT_EQ(server.journalFor(path)[1].status, 304);
  EXPECT_TRUE(rec->calls[1].completed);
  EXPECT_TRUE(r->receiveData().empty());
  EXPECT_EQ(r->noneMatch(), std::optional<std::string>("\"v1\""));
}

TEST_F(JWServer_, HeadersFollowTheZSAndMakerRules) {
  // The Referer of requests outside the /zsword path is read from this setting, as the checks
  // below show.
  base::Settings::set("maker_referer_host", "www.maker.test");
  server.setJson("/zsword/rank", "{}");
  server.setJson("/api/plain", "{}");
  auto rec = std::make_shared<Recorder>();
  auto zs = startWith(rec, "/zsword/rank");
  auto zsAgent = JWRequest::create(server.url("/zsword/rank"));
  zsAgent->setUserAgent("any");
  zsAgent->setDelegate(rec);
  // Two requests go to /zsword (the zs_domain_word set up by the fixture), one of them with its
  // own user agent, and one goes elsewhere.
  zsAgent->start();
  auto maker = startWith(rec, "/api/plain");
  ASSERT_TRUE(waitCalls(*rec, 3));

  auto zsHits = server.journalFor("/zsword/rank");
  ASSERT_EQ(zsHits.size(), 2u);
  for (const auto& e : zsHits) {
    EXPECT_FALSE(e.header("Range"));
    EXPECT_FALSE(e.header("Referer"));
    EXPECT_EQ(e.header("Accept-Language"), std::optional<std::string>("zh-Hans;q=1"));
    EXPECT_EQ(e.header("Accept"), std::optional<std::string>("*/*"));
  }
  std::string agent = "ZuvUzeZe/2.21.10 (iPhone; iOS " + base::DeviceIdentity::systemVersion() + "; Scale/2.00)";
  // Either of the two /zsword hits may carry the built agent, so the test leaves open which agent
  // the setUserAgent request ends with.
  bool sawAgent = false;
  for (const auto& e : zsHits) sawAgent = sawAgent || e.header("User-Agent") == agent;
  EXPECT_TRUE(sawAgent);
  EXPECT_EQ(JWServer::initUserAgent(), agent);

  auto makerHits = server.journalFor("/api/plain");
  ASSERT_EQ(makerHits.size(), 1u);
  // Only requests outside /zsword get the configured Referer and a Range of bytes=0-, and not the
  // built agent.
  EXPECT_EQ(makerHits[0].header("Referer"), std::optional<std::string>("www.maker.test"));
  EXPECT_EQ(makerHits[0].header("Range"), std::optional<std::string>("bytes=0-"));
  EXPECT_NE(makerHits[0].header("User-Agent"), std::optional<std::string>(agent));
}

TEST_F(JWServer_, QueryEncodesValuesButNotKeys) {
  struct Row {
    const char* name;
    JWRequest::Arguments args;
    std::string query;
  };
  // Values are percent-encoded (space as %20, slash as %2F, UTF-8 bytes per byte) while a key such
  // as k: is sent unchanged; no arguments give an empty query.
  std::vector<Row> rows = {
      {"blank", {{"a", "x y"}}, "a=x%20y"},
      {"none", {}, ""},
      {"key kept", {{"k:", "v/w"}}, "k:=v%2Fw"},
      {"two", {{"a", "1"}, {"b", "中"}}, "a=1&b=%E4%B8%AD"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    // Clearing the journal each row makes the single-hit check count only this row's request.
    server.clearJournal();
    auto rec = std::make_shared<Recorder>();
    auto r = JWRequest::create(server.url("/echo"));
    r->setGetArguments(row.args);
    r->setDelegate(rec);
    r->start();
    ASSERT_TRUE(waitCalls(*rec, 1));
    auto hits = server.journalFor("/echo");
    ASSERT_EQ(hits.size(), 1u);
    EXPECT_EQ(hits[0].query, row.query);
    EXPECT_EQ(hits[0].method, "GET");
  }
}

TEST_F(JWServer_, PostsRawTextOrFormFields) {
  auto rec = std::make_shared<Recorder>();
  auto raw = JWRequest::create(server.url("/echo"));
  raw->setRequestMethod("POST");
  // With the post string switched on, the string is the raw body and the post arguments set below
  // are not sent.
  raw->setBUsePostString(true);
  raw->setPostString("{\"sites\": \"中文\"}");
  raw->setPostArguments({{"ignored", "1"}});
  raw->setDelegate(rec);
  raw->start();
  ASSERT_TRUE(waitCalls(*rec, 1));
  auto form = JWRequest::create(server.url("/echo"));
  form->setRequestMethod("POST");
  form->setPostArguments({{"a", "x y&z"}});
  form->setDelegate(rec);
  form->start();
  ASSERT_TRUE(waitCalls(*rec, 2));

  auto hits = server.journalFor("/echo");
  ASSERT_EQ(hits.size(), 2u);
  // The two POSTs may reach the server in either order, so the hits are told apart by body: the
  // form hit records an empty body, its fields read through param.
  const auto& rawHit = hits[0].body.empty() ? hits[1] : hits[0];
  const auto& formHit = hits[0].body.empty() ? hits[0] : hits[1];
  EXPECT_EQ(rawHit.method, "POST");
  EXPECT_EQ(rawHit.header("Content-Type"), std::optional<std::string>("text/plain;charset=UTF-8"));
  EXPECT_EQ(rawHit.body, "{\"sites\": \"中文\"}");
  EXPECT_FALSE(rawHit.param("ignored"));
  EXPECT_EQ(formHit.method, "POST");
  EXPECT_EQ(formHit.param("a"), std::optional<std::string>("x y&z"));
  EXPECT_TRUE(formHit.query.empty());
}

TEST_F(JWServer_, TimeoutBelowOneLeavesTheClientDefault) {
  auto r = JWRequest::create(server.url("/echo"));
  // The transport is only built to read its timeout; the client default is 15 s.
  EXPECT_EQ(JWServer::server().createHTTPRequest(r)->timeout(), 15);
  r->setTimeoutSeconds(0);
  EXPECT_LE(JWServer::server().createHTTPRequest(r)->timeout(), 0);
}

// Seven requests without a delegate against a 0.3 s delay: all are in the table at once, yet the
// server sees at most four at a time.
TEST_F(JWServer_, RunsAtMostFourAtOnceAndSilentRequestsLeaveTheTable) {
  server.setJson("/slow/x", "{}");
  server.setKnobs("/slow/*", {.delay = 0.3});
  std::vector<std::shared_ptr<JWRequest>> all;
  for (int i = 0; i < 7; ++i) {
    auto r = JWRequest::create(server.url("/slow/" + std::to_string(i)));
    r->start();  // no delegate: completes silently
    all.push_back(r);
  }
  // Every started request is counted at once, including those not yet sent.
  EXPECT_EQ(JWServer::server().requestCount(), 7u);
  // Requests without a delegate still leave the table when they finish.
  ASSERT_TRUE(runUntil([] { return JWServer::server().requestCount() == 0; }, 20));
  EXPECT_EQ(server.maxConcurrent("/slow/"), 4);
}

}  // namespace
