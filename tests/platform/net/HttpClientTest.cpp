#include <thread>

#include <base/RunLoop.h>
#include <nlohmann/json.hpp>

#include <net/CookieStore.h>
#include <net/HttpQueue.h>

#include "platform/net/NetTestSupport.h"

using namespace net;
using nettest::Events;
using nlohmann::json;

namespace {

class HttpClient_ : public nettest::NetTest {};

// The /echo route answers with a JSON account of what it received: method, raw query, decoded
// params, body and lower-cased header names. A body that is not JSON makes json::parse throw,
// which fails the test.
json echoOf(const HttpRequest& r) { return json::parse(r.responseBody()); }

TEST_F(HttpClient_, QueueRunsAtMostItsLimitAtOnceAndAllFinish) {
  struct Row {
    int limit;
    int requests;
  };
  // The limit-4 row checks the shared queue, so it expects that queue to run four at a time. The
  // limit-2 row builds a queue of its own.
  for (Row row : {Row{2, 6}, Row{4, 9}}) {
    SCOPED_TRACE("limit " + std::to_string(row.limit));
    server.clearJournal();
    // A quarter-second delay keeps each request open long enough for its neighbours to overlap.
    // For example, 6 requests at limit 2 run in three waves, and the server sees at most 2 at
    // once.
    server.setKnobs("/slow/*", {.delay = 0.25});
    auto queue = row.limit == 4 ? HttpClient::sharedQueue() : HttpQueue::create(row.limit);
    queue->go();
    Events ev;
    std::vector<std::shared_ptr<HttpRequest>> all;
    for (int i = 0; i < row.requests; ++i) {
      auto r = HttpRequest::create(server.url("/slow/" + std::to_string(i)));
      ev.attach(r);
      queue->add(r);
      all.push_back(r);
    }
    // The 20 s bound only ends a hang. The loop exits as soon as every request has finished or
    // failed.
    ASSERT_TRUE(runUntil([&] { return ev.ends() == row.requests; }, 20));
    EXPECT_EQ(ev.failed, row.requests);  // the stand-in has no content there: 404 each
    // Equality, not at-most: the queue must reach its limit as well as keep under it.
    EXPECT_EQ(server.maxConcurrent("/slow/"), row.limit);
    // Each request is sent exactly once, so a 404 is not retried.
    EXPECT_EQ(server.hits("/slow/0"), 1);
  }
}

TEST_F(HttpClient_, QueueStartsNothingUntilToldToGo) {
  auto queue = HttpQueue::create(2);
  auto r = HttpRequest::create(server.url("/api/hello"));
  Events ev;
  ev.attach(r);
  queue->add(r);
  // The loop runs for 0.3 s, yet nothing reaches the server before go().
  runFor(0.3);
  EXPECT_EQ(server.hits("/api/hello"), 0);
  EXPECT_EQ(ev.ends(), 0);
  queue->go();
  ASSERT_TRUE(waitFor(r));
  // Once released, the queued request starts and finishes exactly once.
  EXPECT_EQ(ev.finished, 1);
  EXPECT_EQ(ev.started, 1);
}

// Records each delegate call with the status, so both the order and the outcome can be compared as
// strings.
struct Recorder : HttpRequestDelegate {
  std::vector<std::string> calls;
  void requestStarted(HttpRequest&) override { calls.push_back("started"); }
  void requestFinished(HttpRequest& r) override { calls.push_back("finished " + std::to_string(r.status())); }
  void requestFailed(HttpRequest& r) override { calls.push_back("failed " + std::to_string(r.status())); }
};

TEST_F(HttpClient_, DelegatesOfRequestAndQueueAreHeldWeakly) {
  auto queue = HttpQueue::create(4);
  auto queueDelegate = std::make_shared<Recorder>();
  queue->setDelegate(queueDelegate);
  queue->go();
  auto own = std::make_shared<Recorder>();
  auto ok = HttpRequest::create(server.url("/api/hello"));
  ok->setDelegate(own);
  auto gone = HttpRequest::create(server.url("/api/broken"));
  {
    // The only strong reference dies at the end of this block. The request keeps the delegate
    // weakly, so its events go nowhere and delegate() is empty afterwards.
    auto shortLived = std::make_shared<Recorder>();
    gone->setDelegate(shortLived);
  }  // destroyed before anything is delivered
  queue->add(ok);
  queue->add(gone);
  runUntilIdle();
  EXPECT_EQ(own->calls, (std::vector<std::string>{"started", "finished 200"}));
  // The two requests may end in either order, so the queue delegate's calls are sorted before
  // comparing. The queue delegate sees both requests, one of them without a delegate of its own.
  std::sort(queueDelegate->calls.begin(), queueDelegate->calls.end());
  EXPECT_EQ(queueDelegate->calls, (std::vector<std::string>{"failed 500", "finished 200", "started", "started"}));
  EXPECT_FALSE(gone->delegate());
}

TEST_F(HttpClient_, SendsQueryAsWrittenAndEncodesFormFields) {
  // The query is already percent-encoded; the client must send it as written and not encode the %
  // signs a second time.
  auto get = HttpRequest::create(server.url("/echo?a=x%20y&b=%E4%B8%AD"));
  get->start();
  auto form = HttpRequest::create(server.url("/echo"));
  form->setMethod("POST");
  form->addFormField("a", "x y");
  form->addFormField("sym", "&=+/?%#");
  form->addFormField("han", "中文");
  form->start();
  auto raw = HttpRequest::create(server.url("/echo"));
  raw->setMethod("POST");
  raw->setHeader("Content-Type", "text/plain;charset=UTF-8");
  // Two appends are joined into one body, as the echoed body below shows.
  raw->appendBody("[{\"id\": 1,");
  raw->appendBody(" \"chapter_count\": 2}]");
  raw->start();
  ASSERT_TRUE(waitFor(get) && waitFor(form) && waitFor(raw));

  auto g = echoOf(*get);
  EXPECT_EQ(g["method"], "GET");
  EXPECT_EQ(g["query"], "a=x%20y&b=%E4%B8%AD");
  EXPECT_EQ(g["params"], json::parse(R"([["a","x y"],["b","中"]])"));

  auto f = echoOf(*form);
  EXPECT_EQ(f["method"], "POST");
  EXPECT_EQ(f["query"], "");
  // Form fields are encoded with a space as %20, not +, and with reserved signs escaped. For
  // example, "&=+/?%#" becomes %26%3D%2B%2F%3F%25%23, and 中文 becomes its six UTF-8 bytes E4 B8 AD
  // E6 96 87.
  EXPECT_EQ(f["body"], "a=x%20y&sym=%26%3D%2B%2F%3F%25%23&han=%E4%B8%AD%E6%96%87");
  EXPECT_EQ(f["params"], json::parse(R"([["a","x y"],["sym","&=+/?%#"],["han","中文"]])"));
  EXPECT_NE(f["headers"]["content-type"].get<std::string>().find("application/x-www-form-urlencoded"),
            std::string::npos);

  auto r = echoOf(*raw);
  EXPECT_EQ(r["body"], "[{\"id\": 1, \"chapter_count\": 2}]");
  EXPECT_EQ(r["headers"]["content-type"], "text/plain;charset=UTF-8");
}

TEST_F(HttpClient_, SendsHeadersUserAgentAndRangeFromZeroByDefault) {
  // The default user agent applies to every request after this call. ua overrides it and also
  // turns off the default Range header.
  HttpClient::setDefaultUserAgent("PelmaroTest/1");
  auto plain = HttpRequest::create(server.url("/echo"));
  plain->setHeader("Referer", "http://maker.example/");
  auto ua = HttpRequest::create(server.url("/echo"));
  ua->setUserAgent("ZuvUzeZe/2.21.10 (iPhone; iOS 8.0; Scale/2.00)");
  ua->setAddRange(false);
  plain->start();
  ua->start();
  ASSERT_TRUE(waitFor(plain) && waitFor(ua));
  auto p = echoOf(*plain);
  EXPECT_EQ(p["headers"]["referer"], "http://maker.example/");
  EXPECT_EQ(p["headers"]["user-agent"], "PelmaroTest/1");
  // Without setAddRange(false), every request asks for "bytes=0-".
  EXPECT_EQ(p["headers"]["range"], "bytes=0-");
  EXPECT_FALSE(p["headers"].contains("accept-encoding"));  // never with a Range
  auto u = echoOf(*ua);
  EXPECT_EQ(u["headers"]["user-agent"], "ZuvUzeZe/2.21.10 (iPhone; iOS 8.0; Scale/2.00)");
  EXPECT_FALSE(u["headers"].contains("range"));
}

// A 404 or 500 counts as a failure with errorCode 0 and keeps its body. A 304 counts as finished,
// with an empty body and the server's headers.
TEST_F(HttpClient_, ErrorStatusIsAFailureWithItsBodyAnd304ASuccessWithNone) {
  server.setKnobs("/api/hello", {.etag = "W/\"1\""});
  auto missing = HttpRequest::create(server.url("/api/nothing-here"));
  auto broken = HttpRequest::create(server.url("/api/broken"));
  auto cached = HttpRequest::create(server.url("/api/hello"));
  cached->setHeader("If-None-Match", "W/\"1\"");
  Events m, b, c;
  m.attach(missing);
  b.attach(broken);
  c.attach(cached);
  missing->start();
  broken->start();
  cached->start();
  ASSERT_TRUE(waitFor(missing) && waitFor(broken) && waitFor(cached));
  EXPECT_EQ(m.failed, 1);
  EXPECT_EQ(m.finished, 0);
  EXPECT_EQ(missing->status(), 404);
  EXPECT_EQ(missing->errorCode(), 0);
  EXPECT_EQ(json::parse(missing->responseBody())["detail"], "not found");
  EXPECT_EQ(b.failed, 1);
  EXPECT_EQ(broken->status(), 500);
  EXPECT_EQ(json::parse(broken->responseBody())["detail"], "server trouble");
  EXPECT_EQ(c.finished, 1);
  EXPECT_EQ(cached->status(), 304);
  EXPECT_EQ(cached->responseBody(), "");
  EXPECT_EQ(cached->responseHeader("etag"), "W/\"1\"");
}

TEST_F(HttpClient_, CancelledRequestDeliversNothing) {
  server.setKnobs("/api/hello", {.delay = 30});  // answers long after the cancels
  auto early = HttpRequest::create(server.url("/api/hello"));
  auto late = HttpRequest::create(server.url("/api/hello"));
  Events e, l;
  e.attach(early);
  l.attach(late);
  early->start();
  // The first cancel comes right after start. The second comes once the request has been reported
  // started, while the server is still inside its 30 s delay.
  early->cancel();  // before the network thread saw it
  late->start();
  // started is delivered once the request is under way, so late is cancelled mid-answer rather
  // than before sending.
  ASSERT_TRUE(runUntil([&] { return l.started > 0; }, 30));
  late->clearDelegatesAndCancel();  // while the server is answering
  // Running on a little longer gives any stray event posted by the network thread the chance to
  // arrive before the counts are checked.
  runFor(0.1);
  runUntilIdle();
  EXPECT_EQ(e.started + e.finished + e.failed, 0);
  EXPECT_EQ(l.finished + l.failed, 0);
  EXPECT_EQ(early->errorCode(), kErrorCancelled);
  EXPECT_EQ(late->state(), HttpRequest::State::Cancelled);
  // Both cancels bring the client's count of requests in flight back to zero.
  EXPECT_EQ(HttpClient::inFlight(), 0);
}

TEST_F(HttpClient_, AResultDroppedUnrunStillEndsTheRequestsCount) {
  auto request = HttpRequest::create(server.url("/plain/hello.txt"));
  Events ev;
  ev.attach(request);
  request->start();
  // The main loop never runs: each clear drops what the network thread posted to it so far,
  // the answer among them once it is there (however long that takes on a busy machine).
  for (int i = 0; i < 3000 && HttpClient::inFlight() > 0; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
    base::RunLoop::main().clear();
  }
  // The journal entry shows the server did answer, so the in-flight count fell even though the
  // posted result was dropped.
  EXPECT_FALSE(server.journal().empty());
  EXPECT_EQ(HttpClient::inFlight(), 0);
  EXPECT_FALSE(request->isInFlight());
  runUntilIdle();
  // A dropped result is not delivered later either.
  EXPECT_EQ(ev.ends(), 0);
}

TEST_F(HttpClient_, ShutdownForgetsTransfersAndTheClientStartsAgain) {
  server.setKnobs("/api/hello", {.delay = 30});  // answers long after the shutdown
  auto old = HttpRequest::create(server.url("/api/hello"));
  Events oldEvents;
  oldEvents.attach(old);
  old->start();
  ASSERT_TRUE(runUntil([&] { return oldEvents.started > 0; }, 30));
  // Shutdown drops the transfer still waiting on the server and resets the count at once.
  HttpClient::shutdown();
  EXPECT_EQ(HttpClient::inFlight(), 0);
  old->cancel();  // a late cancel of a forgotten request must not unbalance the count
  auto next = HttpRequest::create(server.url("/plain/hello.txt"));
  Events ev;
  ev.attach(next);
  next->start();
  // The count rises when start() is called, not when the network thread takes the request up.
  EXPECT_EQ(HttpClient::inFlight(), 1);
  runUntilIdle();
  EXPECT_EQ(ev.finished, 1);
  EXPECT_EQ(next->responseBody(), "hello");
  EXPECT_EQ(oldEvents.ends(), 0);
}

TEST_F(HttpClient_, EachRunStartsWithAnEmptyBody) {
  // The first answer is longer than the second. If the body were not emptied between runs,
  // leftover bytes would show after "second".
  server.setBody("/changing", "first answer, longer than the second", "text/plain");
  auto r = HttpRequest::create(server.url("/changing"));
  r->start();
  ASSERT_TRUE(waitFor(r));
  EXPECT_EQ(r->responseBody(), "first answer, longer than the second");
  server.setBody("/changing", "second", "text/plain");
  r->start();
  ASSERT_TRUE(waitFor(r));
  EXPECT_EQ(r->responseBody(), "second");
  // Starting a request that is in flight sends it once.
  r->start();
  // The second start comes while the first is in flight and is ignored: three hits means two
  // earlier runs plus this one.
  r->start();
  ASSERT_TRUE(waitFor(r));
  EXPECT_EQ(server.hits("/changing"), 3);
}

TEST_F(HttpClient_, TimeOutFailsWithCode2AndRetriesAskForTheRestOfTheFile) {
  server.setKnobs("/api/hello", {.delay = 60});
  auto slow = HttpRequest::create(server.url("/api/hello"));
  // A 0.3 s time-out against a 60 s delay fails with kErrorTimedOut, not with a status.
  slow->setTimeout(0.3);
  Events ev;
  ev.attach(slow);
  slow->start();
  ASSERT_TRUE(waitFor(slow));
  EXPECT_EQ(ev.failed, 1);
  EXPECT_EQ(slow->errorCode(), kErrorTimedOut);

  // A download that stalls after 4000 bytes each time: the retry continues from the file. (The
  // time-out leaves a busy machine room to send the first 4000 bytes of each attempt.)
  server.setKnobs("/files/book.txt", {.stallAfter = 4000});
  auto dl = HttpRequest::create(server.url("/files/book.txt"));
  dl->setDownloadDestination(home() / "Downloads/book.txt");
  dl->setTemporaryFile(home() / "Downloading/book.txt.download");
  dl->setAllowsResume(true);
  dl->setTimeout(2);
  // One retry: the first attempt sends no Range, and the retry asks from the 4000 bytes already in
  // the temporary file.
  dl->setTimeoutRetries(1);
  dl->setAddRange(false);  // the retry's Range does not depend on it
  dl->start();
  ASSERT_TRUE(waitFor(dl, 30));
  EXPECT_EQ(dl->errorCode(), kErrorTimedOut);
  EXPECT_EQ(dl->timeoutRetriesUsed(), 1);
  auto attempts = server.journalFor("/files/book.txt");
  ASSERT_EQ(attempts.size(), 2u);
  EXPECT_FALSE(attempts[0].header("Range"));
  EXPECT_EQ(attempts[1].header("Range"), "bytes=4000-");
  std::string book = readAll(server.catalogue() / "files/book.txt");
  // Each attempt stalls after 4000 bytes, so the temporary file holds 4000 + 4000 = 8000 bytes.
  // Since the download never completed, nothing is moved to the destination.
  EXPECT_EQ(readAll(home() / "Downloading/book.txt.download"), book.substr(0, 8000));
  EXPECT_FALSE(std::filesystem::exists(home() / "Downloads/book.txt"));
}

TEST_F(HttpClient_, UnusableUrlFailsWithCode5) {
  // In turn: an empty URL, no scheme, a scheme other than http, no host, and a space in the host.
  // Each must fail through the delegate with kErrorBadUrl rather than being refused at start().
  for (std::string url : {"", "not a url", "ftp://127.0.0.1/file", "http://", "http://bad host/x"}) {
    SCOPED_TRACE(url);
    auto r = HttpRequest::create(url);
    Events ev;
    ev.attach(r);
    r->start();
    ASSERT_TRUE(waitFor(r));
    EXPECT_EQ(ev.failed, 1);
    EXPECT_EQ(r->errorCode(), kErrorBadUrl);
  }
}

TEST_F(HttpClient_, RedirectIsFollowedOrOfferedToAHookThatMayReplaceTheRequest) {
  server.setKnobs("/go", {.redirectTo = "/files/book.txt"});
  server.setKnobs("/get-zip", {.redirectTo = "/plain/hello.txt",
                               .redirectContentType = "text/html; charset=gb2312",
                               .redirectDisposition = "attachment; filename=\"x.zip\""});
  std::string book = readAll(server.catalogue() / "files/book.txt");

  auto followed = HttpRequest::create(server.url("/go"));
  followed->start();
  ASSERT_TRUE(waitFor(followed));
  EXPECT_EQ(followed->status(), 206);  // "Range: bytes=0-" is sent by default
  EXPECT_EQ(followed->responseBody(), book);
  EXPECT_EQ(followed->finalUrl(), server.url("/files/book.txt"));

  // A hook that only looks: the client follows.
  auto looked = HttpRequest::create(server.url("/go"));
  // With offers on, onWillRedirect is called before following. The hook receives the request
  // holding the 302 and the target resolved against the request's URL.
  looked->setOffersRedirects(true);
  std::string offered;
  looked->onWillRedirect([&](HttpRequest& r, const std::string& url) {
    offered = url;
    EXPECT_EQ(r.status(), 302);
    EXPECT_EQ(r.responseHeader("Location"), "/files/book.txt");
  });
  looked->start();
  ASSERT_TRUE(waitFor(looked));
  // The Location header was "/files/book.txt", but the hook is handed the absolute URL.
  EXPECT_EQ(offered, server.url("/files/book.txt"));
  EXPECT_EQ(looked->responseBody(), book);

  // A hook that takes over: the first request reports nothing, its replacement finishes.
  auto first = HttpRequest::create(server.url("/get-zip"));
  first->setOffersRedirects(true);
  Events firstEvents, nextEvents;
  firstEvents.attach(first);
  std::shared_ptr<HttpRequest> next;
  std::string contentType, disposition;
  // The hook reads the 302's own headers, cancels the first request without events, and starts a
  // new one at the redirect target.
  first->onWillRedirect([&](HttpRequest& r, const std::string& url) {
    contentType = r.responseHeader("Content-Type").value_or("");
    disposition = r.responseHeader("Content-Disposition").value_or("");
    r.clearDelegatesAndCancel();
    next = HttpRequest::create(url);
    nextEvents.attach(next);
    next->start();
  });
  first->start();
  // Waits until the replacement exists and has ended, then flushes any events still posted.
  ASSERT_TRUE(runUntil([&] { return next && !next->isInFlight(); }, 10));
  runUntilIdle();
  EXPECT_EQ(firstEvents.ends(), 0);
  EXPECT_EQ(nextEvents.finished, 1);
  EXPECT_EQ(next->responseBody(), "hello");
  EXPECT_NE(contentType.find("gb2312"), std::string::npos);
  EXPECT_EQ(disposition, "attachment; filename=\"x.zip\"");
}

TEST_F(HttpClient_, CompressedAnswerIsDecoded) {
  auto r = HttpRequest::create(server.url("/text/50000"));
  // Without a Range the client asks for gzip, as the journal check below shows. The body arrives
  // decoded to 50000 bytes while Content-Encoding still reports gzip.
  r->setAddRange(false);
  r->start();
  ASSERT_TRUE(waitFor(r));
  EXPECT_EQ(r->responseBody().size(), 50000u);
  EXPECT_EQ(r->responseBody().substr(0, 9), "The quick");
  EXPECT_EQ(r->responseHeader("Content-Encoding"), "gzip");
  auto seen = server.journalFor("/text/50000");
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_NE(seen[0].header("Accept-Encoding").value_or("").find("gzip"), std::string::npos);
}

class Download : public nettest::NetTest {
 protected:
  void SetUp() override {
    NetTest::SetUp();
    book = readAll(server.catalogue() / "files/book.txt");
    dest = home() / "Downloads/book.txt";
    temp = home() / "Downloading/book.txt.download";
  }
  // Builds a resumable download into the fixture's destination and temporary file, with the shared
  // Events attached.
  std::shared_ptr<HttpRequest> make(const std::string& path = "/files/book.txt") {
    auto r = HttpRequest::create(server.url(path));
    r->setDownloadDestination(dest);
    r->setTemporaryFile(temp);
    r->setAllowsResume(true);
    ev.attach(r);
    return r;
  }
  std::string book;
  std::filesystem::path dest, temp;
  Events ev;
};

TEST_F(Download, FreshDownloadAsksFromZeroAndMovesTheFileIntoPlace) {
  auto r = make();
  r->start();
  ASSERT_TRUE(waitFor(r));
  EXPECT_EQ(ev.finished, 1);
  // 206 because "bytes=0-" is sent. The body goes to the file, so responseBody() stays empty, and
  // the temporary file is moved away.
  EXPECT_EQ(r->status(), 206);
  EXPECT_EQ(readAll(dest), book);
  EXPECT_FALSE(std::filesystem::exists(temp));
  EXPECT_EQ(r->isSupportResumeDownload(), 1);
  EXPECT_EQ(r->responseBody(), "");
  EXPECT_EQ(server.journalFor("/files/book.txt").at(0).header("Range"), "bytes=0-");
  ASSERT_FALSE(ev.progress.empty());
  EXPECT_EQ(ev.progress.back(), std::make_pair(uint64_t(book.size()), uint64_t(book.size())));
  // Progress counts received bytes and never goes backwards. The last report is the whole size
  // over the whole size.
  for (size_t i = 1; i < ev.progress.size(); ++i) EXPECT_LE(ev.progress[i - 1].first, ev.progress[i].first);
}

TEST_F(Download, RangeSupportIsKnownFromTheFirstProgressOn) {
  for (bool ignoreRange : {false, true}) {
    SCOPED_TRACE(ignoreRange);
    // Chunks of 256 bytes, 0.01 s apart, give several progress reports. Each one already reports 1
    // when the range was honoured, or -1 when the server ignored it.
    server.setKnobs("/files/book.txt", {.chunkSize = 256, .chunkDelay = 0.01, .ignoreRange = ignoreRange});
    std::filesystem::remove(dest);
    auto r = make();
    std::vector<int64_t> seen;
    r->onProgress([&seen](HttpRequest& req, uint64_t, uint64_t) { seen.push_back(req.isSupportResumeDownload()); });
    r->start();
    ASSERT_TRUE(waitFor(r));
    ASSERT_FALSE(seen.empty());
    for (int64_t v : seen) EXPECT_EQ(v, ignoreRange ? -1 : 1) << "a progress report sees what the answer decided";
  }
}

TEST_F(Download, ResumesAPartialFileOrRestartsItWhenTheServerIgnoresRange) {
  struct Row {
    const char* name;
    standin::Knobs knobs;
    std::string partial;
    int status;
    int64_t support;
  };
  // Each row starts from a 5000-byte temporary file. Where the range is honoured, the server's
  // tail is appended to the real first 5000 bytes. Where it is ignored, the '#' bytes must be
  // replaced by the whole body.
  std::vector<Row> rows = {
      {"honoured", {}, book.substr(0, 5000), 206, 1},
      {"ignored", {.ignoreRange = true}, std::string(5000, '#'), 200, -1},
      // Range ignored but "Accept-Ranges" sent: the whole body must not be glued onto the old bytes.
      {"ignored but advertised", {.ignoreRange = true, .advertiseRanges = true}, std::string(5000, '#'), 200, 1},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    server.clearJournal();
    server.setKnobs("/files/book.txt", row.knobs);
    std::filesystem::remove(dest);
    writeAll(temp, row.partial);
    auto r = make();
    r->start();
    ASSERT_TRUE(waitFor(r));
    EXPECT_EQ(r->errorCode(), 0);
    EXPECT_EQ(r->status(), row.status);
    EXPECT_EQ(r->isSupportResumeDownload(), row.support);
    EXPECT_EQ(server.journalFor("/files/book.txt").at(0).header("Range"), "bytes=5000-");
    EXPECT_EQ(readAll(dest), book);
    // bytesReceived counts the whole file, including bytes already on disk when resuming.
    EXPECT_EQ(r->bytesReceived(), book.size());
  }
}

TEST_F(Download, FileThatIsAlreadyCompleteIsDeliveredAsFinished) {
  // The temporary file already holds the whole book. Its "bytes=N-" request gets a 416, which is
  // reported as a finished 206 with resumedCompleteFile() set.
  writeAll(temp, book);
  auto r = make();
  r->start();
  ASSERT_TRUE(waitFor(r));
  EXPECT_EQ(ev.finished, 1);
  EXPECT_EQ(r->status(), 206);
  EXPECT_TRUE(r->resumedCompleteFile());
  EXPECT_EQ(readAll(dest), book);
  auto seen = server.journalFor("/files/book.txt");
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(seen[0].status, 416);
}

TEST_F(Download, PartialFileLongerThanTheServersIsFetchedAgainFromZero) {
  // The temporary file is 10 bytes longer than the server's. The first answer leads to a second
  // request from zero, and the stale tail is gone from the result.
  writeAll(temp, book + "stale tail");
  auto r = make();
  r->start();
  ASSERT_TRUE(waitFor(r));
  EXPECT_EQ(ev.finished, 1);
  EXPECT_EQ(readAll(dest), book);
  auto seen = server.journalFor("/files/book.txt");
  ASSERT_EQ(seen.size(), 2u);
  EXPECT_EQ(seen[1].header("Range"), "bytes=0-");
}

TEST_F(Download, WithoutAddRangeNoRangeIsSentAndTheFileIsRewritten) {
  // With no Range sent, the 3000 '#' bytes are overwritten, not resumed. The 200 leaves range
  // support at 0, meaning unknown, not -1.
  writeAll(temp, std::string(3000, '#'));
  auto r = make();
  r->setAddRange(false);
  r->start();
  ASSERT_TRUE(waitFor(r));
  EXPECT_FALSE(server.journalFor("/files/book.txt").at(0).header("Range"));
  EXPECT_EQ(r->status(), 200);
  EXPECT_EQ(r->isSupportResumeDownload(), 0);
  EXPECT_EQ(readAll(dest), book);
}

TEST_F(Download, ErrorAnswerLeavesThePartialFileAlone) {
  // A 404 leaves the 1234 partial bytes untouched and creates no destination file. The error body
  // stays readable as JSON.
  server.setKnobs("/files/book.txt", {.status = 404});
  writeAll(temp, book.substr(0, 1234));
  auto r = make();
  r->start();
  ASSERT_TRUE(waitFor(r));
  EXPECT_EQ(ev.failed, 1);
  EXPECT_EQ(r->status(), 404);
  EXPECT_EQ(readAll(temp), book.substr(0, 1234));
  EXPECT_FALSE(std::filesystem::exists(dest));
  EXPECT_EQ(json::parse(r->responseBody())["detail"], "stand-in error");
}

TEST_F(HttpClient_, StoredCookiesAreSentOnlyWhenAskedAndDeletedByDomain) {
  auto set = HttpRequest::create(server.url("/cookies/set?sid=abc&lang=zh"));
  set->start();
  ASSERT_TRUE(waitFor(set));
  // The route sets one cookie per query pair, and the shared store keeps both.
  EXPECT_EQ(CookieStore::shared().cookieHeaderForUrl(server.url("/")), "sid=abc; lang=zh");

  auto with = HttpRequest::create(server.url("/echo"));
  // Stored cookies are attached only to requests that ask for them.
  with->setSendsStoredCookies(true);
  auto without = HttpRequest::create(server.url("/echo"));
  with->start();
  without->start();
  ASSERT_TRUE(waitFor(with) && waitFor(without));
  EXPECT_EQ(echoOf(*with)["headers"]["cookie"], "sid=abc; lang=zh");
  EXPECT_FALSE(echoOf(*without)["headers"].contains("cookie"));

  // Two cookies, sid and lang, were stored for the server's host.
  EXPECT_EQ(CookieStore::shared().deleteCookiesForDomain("127.0.0.1"), 2);
  auto after = HttpRequest::create(server.url("/echo"));
  after->setSendsStoredCookies(true);
  after->start();
  ASSERT_TRUE(waitFor(after));
  EXPECT_FALSE(echoOf(*after)["headers"].contains("cookie"));
}

TEST(CookieStore, MatchesDomainPathSecurityAndExpiry) {
  auto& store = CookieStore::shared();
  // The store is shared across tests, so it is emptied before the rows rely on its contents.
  store.clear();
  EXPECT_TRUE(store.setCookieFromHeader("a=1; Domain=.example.com; Path=/", "http://www.example.com/x"));
  EXPECT_TRUE(store.setCookieFromHeader("b=2; Path=/books", "http://www.example.com/books/1"));
  EXPECT_TRUE(store.setCookieFromHeader("c=3; Secure", "https://www.example.com/"));
  // A Domain that does not cover the setting host is refused.
  EXPECT_FALSE(store.setCookieFromHeader("evil=1; Domain=other.com", "http://www.example.com/"));
  // Max-Age=0 is accepted yet stores nothing: "gone" appears in no row below.
  EXPECT_TRUE(store.setCookieFromHeader("gone=1; Max-Age=0", "http://www.example.com/"));
  struct Row {
    const char* url;
    const char* header;
  };
  // The longer path comes first ("b=2; a=1"). "/booksx" does not match Path=/books. The Secure
  // cookie c goes only over https, and example.org matches nothing.
  for (Row row : {Row{"http://www.example.com/", "a=1"}, Row{"http://shop.example.com/books/2", "a=1"},
                  Row{"http://www.example.com/books/2", "b=2; a=1"}, Row{"http://www.example.com/booksx", "a=1"},
                  Row{"https://www.example.com/", "a=1; c=3"}, Row{"http://example.org/", ""}}) {
    SCOPED_TRACE(row.url);
    EXPECT_EQ(store.cookieHeaderForUrl(row.url), row.header);
  }
  // a, b and c are deleted, three in all, because the expired cookie was never stored.
  EXPECT_EQ(store.deleteCookiesForDomain("example.com"), 3);
  EXPECT_TRUE(store.allCookies().empty());
}

}  // namespace
