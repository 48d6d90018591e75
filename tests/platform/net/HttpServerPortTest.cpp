#include <net/HttpRequest.h>
#include <net/HttpServer.h>

#include "platform/net/NetTestSupport.h"

namespace {

class HttpServerPort : public nettest::NetTest {
 protected:
  // The body a GET of /who on `port` answers ("" when it fails).
  std::string whoAnswersOn(int port) {
    auto r = net::HttpRequest::create("http://127.0.0.1:" + std::to_string(port) + "/who");
    r->start();
    if (!waitFor(r) || r->status() != 200) return "";
    return r->responseBody();
  }
};

// Two servers of this code on one port would share its connections between them (each peer
// answered by either one at random): the second is refused the port, and the first keeps
// every connection. A port its server has just closed is taken again at once.
TEST_F(HttpServerPort, ASecondServerIsRefusedAHeldPortAndAFreedPortIsTakenAgainAtOnce) {
  net::HttpServer first, second;
  first.get("/who", [](const net::ServerRequest&, net::ServerResponse& res) { res.body = "first"; });
  second.get("/who", [](const net::ServerRequest&, net::ServerResponse& res) { res.body = "second"; });
  const int port = first.start("127.0.0.1", 0);
  ASSERT_GT(port, 0);
  EXPECT_EQ(second.start("127.0.0.1", port), -1);
  EXPECT_FALSE(second.isRunning());
  EXPECT_EQ(second.startError(),
            "cannot listen on 127.0.0.1:" + std::to_string(port) + ": the port is held by another listener");
  for (int i = 0; i < 6; ++i) EXPECT_EQ(whoAnswersOn(port), "first") << "request " << i;

  // The server closed each of those connections, which wait out their time on its side.
  first.stop();
  EXPECT_EQ(second.start("127.0.0.1", port), port) << second.startError();
  EXPECT_EQ(whoAnswersOn(port), "second");
  EXPECT_TRUE(second.startError().empty());
}

}  // namespace
