// Requests sent with the handlers of their answer: each answer lands in the handler given when
// its request was sent, and a request cancelled or replaced meanwhile hands nothing over.
#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <base/RunLoop.h>

#include "src/Utilites/Network/NetworkTestSupport.h"

using networktest::NetworkTest;

namespace {

// A consumer with two requests of its own, as a screen has: it never asks which request answered.
struct Screen : std::enable_shared_from_this<Screen> {
  std::shared_ptr<JWRequest> search;
  std::shared_ptr<JWRequest> suggest;
  std::vector<std::string> calls;  // "<handler> <body>"

  void searchCompleted(const std::shared_ptr<JWRequest>& r) { calls.push_back("searchCompleted " + r->receiveData()); }
  void searchFailed(const std::shared_ptr<JWRequest>& r) { calls.push_back("searchFailed " + r->receiveData()); }
  void suggestCompleted(const std::shared_ptr<JWRequest>& r) {
    calls.push_back("suggestCompleted " + r->receiveData());
  }
  void suggestEnded() { calls.push_back("suggestEnded"); }

  // A new search replaces the one under way, as the screens do.
  void sendSearch(const std::string& url) {
    if (search) search->cancel();
    search = JWRequest::create(url);
    search->start(shared_from_this(), &Screen::searchCompleted, &Screen::searchFailed);
  }
  void sendSuggest(const std::string& url) {
    if (suggest) suggest->cancel();
    suggest = JWRequest::create(url);
    suggest->start(shared_from_this(), &Screen::suggestCompleted, &Screen::suggestEnded);
  }
};

class JWRequestHandlers_ : public NetworkTest {
 protected:
  bool waitCalls(const Screen& screen, size_t n) {
    return runUntil([&] { return screen.calls.size() >= n; });
  }
};

TEST_F(JWRequestHandlers_, EachAnswerLandsInTheHandlersItWasSentWith) {
  server.setBody("/api/search", "books", "text/plain");
  server.setBody("/api/suggest", "words", "text/plain");
  // The search answers last, so arrival order says nothing about which request answered.
  server.setKnobs("/api/search", {.delay = 0.3});
  auto screen = std::make_shared<Screen>();
  screen->sendSearch(server.url("/api/search"));
  screen->sendSuggest(server.url("/api/suggest"));
  ASSERT_TRUE(waitCalls(*screen, 2));
  runUntilIdle();
  EXPECT_EQ(screen->calls, (std::vector<std::string>{"suggestCompleted words", "searchCompleted books"}));

  // A failure goes to the failure handler of its own request; a handler may take no request.
  screen->calls.clear();
  screen->sendSearch(server.url("/api/missing-search"));
  screen->sendSuggest(server.url("/api/missing-suggest"));
  ASSERT_TRUE(waitCalls(*screen, 2));
  runUntilIdle();
  ASSERT_EQ(screen->calls.size(), 2u);
  EXPECT_NE(std::find(screen->calls.begin(), screen->calls.end(), "suggestEnded"), screen->calls.end());
  EXPECT_EQ(std::count_if(screen->calls.begin(), screen->calls.end(),
                          [](const std::string& c) { return c.rfind("searchFailed ", 0) == 0; }),
            1);
}

// The late answer of a request that was cancelled, replaced by a newer one or whose consumer went
// away never reaches a handler: neither an answer still in transit nor one already posted.
TEST_F(JWRequestHandlers_, ACancelledOrReplacedRequestDeliversNothing) {
  server.setBody("/api/old", "old answer", "text/plain");
  server.setBody("/api/new", "new answer", "text/plain");
  auto cancel = [](std::shared_ptr<Screen>& s) { s->search->cancel(); };
  auto replace = [&](std::shared_ptr<Screen>& s) { s->sendSearch(server.url("/api/new")); };
  auto leave = [](std::shared_ptr<Screen>& s) { s.reset(); };
  struct Row {
    const char* name;
    bool posted;  // an answer (an empty 200) is already posted when the consumer acts
    std::function<void(std::shared_ptr<Screen>&)> meanwhile;
    std::vector<std::string> calls;
  };
  std::vector<Row> rows = {
      {"nothing done, in transit", false, [](auto&) {}, {"searchCompleted old answer"}},
      {"nothing done, posted", true, [](auto&) {}, {"searchCompleted "}},
      {"cancelled in transit", false, cancel, {}},
      {"cancelled once posted", true, cancel, {}},
      {"replaced in transit", false, replace, {"searchCompleted new answer"}},
      {"replaced once posted", true, replace, {"searchCompleted new answer"}},
      {"consumer gone in transit", false, leave, {}},
      {"consumer gone once posted", true, leave, {}},
  };
  for (auto& row : rows) {
    SCOPED_TRACE(row.name);
    server.setKnobs("/api/old", {.delay = row.posted ? 0.0 : 0.3});
    auto screen = std::make_shared<Screen>();
    std::weak_ptr<Screen> watch = screen;
    screen->sendSearch(server.url("/api/old"));
    auto old = screen->search;
    if (row.posted) {
      // Once the real answer is in, a second one of the same run is posted by hand.
      ASSERT_TRUE(waitCalls(*screen, 1));
      screen->calls.clear();
      auto transport = JWServer::server().createHTTPRequest(old);
      JWServer::server().requestFinished(*transport);
    }
    row.meanwhile(screen);
    runFor(0.6);
    runUntilIdle();
    auto alive = watch.lock();
    EXPECT_EQ(alive ? alive->calls : std::vector<std::string>{}, row.calls);
    old->cancel();
  }
}

// A request sent again with start() keeps the handlers it was sent with (a retry after a failure).
TEST_F(JWRequestHandlers_, SendingAgainKeepsTheHandlers) {
  auto screen = std::make_shared<Screen>();
  screen->sendSearch(server.url("/api/later"));
  ASSERT_TRUE(waitCalls(*screen, 1));
  EXPECT_EQ(screen->calls.at(0).rfind("searchFailed", 0), 0u);
  server.setBody("/api/later", "found", "text/plain");
  screen->search->start();
  ASSERT_TRUE(waitCalls(*screen, 2));
  EXPECT_EQ(screen->calls.at(1), "searchCompleted found");
}

// A failed request still held answers "not cancelled" until its consumer replaces or drops it
// (the store screens' retry alert asks this); sending it again clears it.
TEST_F(JWRequestHandlers_, AFailedRequestTellsWhetherItWasCancelledSince) {
  auto screen = std::make_shared<Screen>();
  screen->sendSearch(server.url("/api/later"));
  auto first = screen->search;
  EXPECT_FALSE(first->cancelled());
  ASSERT_TRUE(waitCalls(*screen, 1));
  EXPECT_FALSE(first->cancelled());  // a failure is no cancel
  screen->sendSearch(server.url("/api/later"));
  EXPECT_TRUE(first->cancelled());
  EXPECT_FALSE(screen->search->cancelled());
  first->start();
  EXPECT_FALSE(first->cancelled());
  first->cancel();
  ASSERT_TRUE(waitCalls(*screen, 2));
  EXPECT_TRUE(first->cancelled());
}

}  // namespace
