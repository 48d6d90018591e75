// The web view on the real HTTP client against the loopback stand-in server: a page loads
// once with its title and readable text, failures are reported once, cookies shared with
// the client are deleted by domain. The fetcher here is the program's adapter in small.
#include <map>

#include "base/RunLoop.h"
#include "gfx/FontRegistry.h"
#include "net/CookieStore.h"
#include "net/HttpRequest.h"
#include "standin/StandinServer.h"
#include "ui/WebView.h"
#include "ui/testing/Harness.h"
#include "support/IsolatedFontSet.h"

namespace {

// A WebFetcher on net::HttpRequest: stored cookies are sent and received ones kept, so web
// views and the HTTP client share one cookie store.
class NetWebFetcher : public ui::WebFetcher {
 public:
  // Builds one net::HttpRequest per fetch from the request's URL, headers and timeout. It both
  // sends stored cookies and keeps received ones, so pages and the HTTP client see the same
  // net::CookieStore. The returned id comes from a pre-incremented counter, so the first fetch
  // gets 1, and cancel looks requests up by it.
  int fetch(const ui::WebRequest& request, std::function<void(ui::WebResponse)> done) override {
    auto r = net::HttpRequest::create(request.url);
    for (auto& [k, v] : request.headers) r->setHeader(k, v);
    r->setTimeout(request.timeout);
    r->setSendsStoredCookies(true);
    r->setStoresReceivedCookies(true);
    const int id = ++next_;
    // Both completion callbacks go through this lambda, so a success and a failure fill the
    // WebResponse the same way. The response fields are copied into out before the request's entry
    // leaves running_, and done runs last.
    auto deliver = [this, id, done](net::HttpRequest& req, bool ok) {
      ui::WebResponse out;
      out.status = req.status();
      out.url = req.finalUrl();
      out.contentType = req.responseHeader("Content-Type").value_or("");
      out.body = req.responseBody();
      // An answer with an error status is a page the web view judges; no answer is an error.
      if (!ok && out.status == 0) out.error = req.errorMessage().empty() ? "failed" : req.errorMessage();
      running_.erase(id);
      done(out);
    };
    r->onFinished([deliver](net::HttpRequest& req) { deliver(req, true); });
    r->onFailed([deliver](net::HttpRequest& req) { deliver(req, false); });
    // The request object is kept alive here while in flight, because r goes out of scope on
    // return. The entry is stored before start(), so a completion that arrives during start still
    // finds its entry to erase.
    running_[id] = r;
    r->start();
    return id;
  }
  // Unknown or already finished ids are ignored. Otherwise the request's callbacks are cleared, it
  // is cancelled, and it is dropped from the map.
  void cancel(int id) override {
    if (auto it = running_.find(id); it != running_.end()) {
      it->second->clearDelegatesAndCancel();
      running_.erase(it);
    }
  }
  // Goes straight to the same shared store that the requests read and write, so the web view's
  // static cookie deletion affects the HTTP client too.
  void deleteCookiesForDomain(const std::string& domain) override {
    net::CookieStore::shared().deleteCookiesForDomain(domain);
  }

 private:
  std::map<int, std::shared_ptr<net::HttpRequest>> running_;
  int next_ = 0;
};

// Records each delegate callback in order as a string, with the error text appended to failures,
// so a test can compare a whole sequence at once.
class Events : public ui::WebViewDelegate {
 public:
  std::vector<std::string> calls;
  void webViewDidStartLoad(ui::WebView&) override { calls.push_back("start"); }
  void webViewDidFinishLoad(ui::WebView&) override { calls.push_back("finish"); }
  void webViewDidFailLoadWithError(ui::WebView&, const std::string& e) override { calls.push_back("fail " + e); }
};

class WebViewNet : public ui::testing::UITest {
 protected:
  void SetUp() override {
    UITest::SetUp();
    ASSERT_GT(server.start(), 0);
    ui::WebView::setSharedFetcher(std::make_shared<NetWebFetcher>());
    web = std::make_shared<ui::WebView>(gfx::Rect(0, 0, 375, 667));
    web->setDelegate(events);
    ui().window()->addSubview(web);
  }
  void TearDown() override {
    // Clears the shared fetcher so the next test starts with none installed.
    ui::WebView::setSharedFetcher(nullptr);
    UITest::TearDown();
  }
  bool waitForEnd() {
    // Returns false if loading has not ended within the limit of 10, so callers can ASSERT on it.
    return runUntil([&] { return !web->isLoading(); }, 10);
  }
  standin::StandinServer server;
  std::shared_ptr<ui::WebView> web;
  std::shared_ptr<Events> events = std::make_shared<Events>();
};

TEST_F(WebViewNet, LoadsAPageFromTheServerAndReportsFinishOnce) {
  server.setBody("/help.html",
                 "<html><head><title>Help</title><script>document.write('x')</script></head>"
                 "<body><h1>Reading</h1><p>Tap the middle of a page to open the menu.</p></body></html>",
                 "text/html; charset=utf-8");
  web->setScalesPageToFit(true);
  web->loadUrl(server.url("/help.html"));
  // Loading is still under way right after loadUrl, which shows that the fetch completes later on
  // the run loop.
  EXPECT_TRUE(web->isLoading());
  ASSERT_TRUE(waitForEnd());
  // Delegate calls queued as loading ends are run here, before the sequence is compared.
  runUntilIdle();
  EXPECT_EQ(events->calls, (std::vector<std::string>{"start", "finish"}));
  EXPECT_EQ(web->title(), "Help");
  EXPECT_NE(web->readableText().find("Tap the middle of a page"), std::string::npos);
  // The script's source must not appear in the readable text, and with scaling to fit the content
  // is as wide as the 375-point view.
  EXPECT_EQ(web->readableText().find("document.write"), std::string::npos) << "no scripts";
  EXPECT_TRUE(ui().findByText("Help", web.get()));
  EXPECT_DOUBLE_EQ(web->contentSize().width, 375);
}

TEST_F(WebViewNet, MissingPageFailsOnceAndKeepsThePreviousPage) {
  server.setBody("/a.html", "<title>A</title><p>first</p>", "text/html");
  web->loadUrl(server.url("/a.html"));
  ASSERT_TRUE(waitForEnd());
  standin::Knobs notFound;
  notFound.status = 404;
  server.setKnobs("/missing.html", notFound);
  web->loadUrl(server.url("/missing.html"));
  ASSERT_TRUE(waitForEnd());
  runUntilIdle();
  // The 404 is a finished HTTP answer, not a transport failure, yet it still ends in one failure
  // and leaves the earlier page's title in place.
  EXPECT_EQ(events->calls, (std::vector<std::string>{"start", "finish", "start", "fail HTTP 404"}));
  EXPECT_EQ(web->title(), "A");
}

TEST_F(WebViewNet, ANewLoadCancelsTheOneInFlight) {
  server.setBody("/slow.html", "<title>Slow</title>", "text/html");
  standin::Knobs slow;
  slow.delay = 0.5;
  server.setKnobs("/slow.html", slow);
  server.setBody("/fast.html", "<title>Fast</title>", "text/html");
  web->loadUrl(server.url("/slow.html"));
  web->loadUrl(server.url("/fast.html"));
  ASSERT_TRUE(waitForEnd());
  // Waits past the slow page's 0.5 delay, so a late answer from the cancelled load would show up
  // as an extra call.
  runFor(1);
  runUntilIdle();
  EXPECT_EQ(events->calls, (std::vector<std::string>{"start", "fail cancelled", "start", "finish"}));
  EXPECT_EQ(web->title(), "Fast");
}

TEST_F(WebViewNet, CookiesSetByAPageAreSharedAndDeletedByDomain) {
  web->loadUrl(server.url("/cookies/set?session=abc"));
  ASSERT_TRUE(waitForEnd());
  // The cookie set by the page reached the shared store because the fetcher keeps received
  // cookies. The static deletion then goes through the shared fetcher and empties it for the
  // loopback host.
  EXPECT_FALSE(net::CookieStore::shared().cookiesForUrl(server.url("/")).empty());
  EXPECT_TRUE(ui::WebView::deleteCookiesForDomain("127.0.0.1"));
  EXPECT_TRUE(net::CookieStore::shared().cookiesForUrl(server.url("/")).empty());
}

}  // namespace
