/*
 * Tests an HTTP server and nearby network code: multipart uploads, answers built from raw bytes
 * through serveBytes, range answers, file streaming with a client that resumes, and stopping
 * without waiting for handlers. Raw loopback sockets (connectLoopback, sendText, statusOf,
 * closedByServer) act as peers no real client would be. The LimitedServer fixture and the
 * connection-cap table use them to check that limits on heads, bodies, rates and connection counts
 * refuse or cut a peer before any route sees it. serveBytes runs with scripted pauses, and
 * BytesServed reports the bytes read and seconds taken. Later tests cover the fixture server's
 * knobs for failing, dropping and scrambling answers, and how Reachability follows a setting.
 */
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <functional>
#include <future>
#include <thread>

#include <nlohmann/json.hpp>

#include <base/Settings.h>
#include <net/HttpServer.h>
#include <net/Reachability.h>

#include "platform/net/NetTestSupport.h"

using namespace net;
using nettest::Events;
using nlohmann::json;

namespace {

// Adds nothing to NetTest; its tests use the inherited server, url(), home(), waitFor and the file
// helpers.
class HttpServer_ : public nettest::NetTest {};

TEST_F(HttpServer_, MultipartUploadIsStreamedToFilesInTheUploadFolder) {
  auto folder = home() / "uploads";
  // Set before the request, so the upload route already knows where to write streamed file parts.
  server.setUploadFolder(folder);
  std::string big(300000, 'x');
  // Every 97th byte gets a letter taken from its index (index 97 gets 'a' + 19, which is 't'), so
  // a dropped or shifted run of bytes changes the content compared below.
  for (size_t i = 0; i < big.size(); i += 97) big[i] = static_cast<char>('a' + i % 26);
  const std::string boundary = "----pelmaro-boundary-7f3a";
  std::string body;
  body += "--" + boundary + "\r\nContent-Disposition: form-data; name=\"note\"\r\n\r\nhello note\r\n";
  // The filename climbs out with "../" and holds a space. The answer must echo it unchanged, while
  // the stored file still lands directly in the folder.
  body += "--" + boundary +
          "\r\nContent-Disposition: form-data; name=\"file\"; filename=\"../../escape/book one.txt\"\r\n"
          "Content-Type: text/plain\r\n\r\n" +
          big + "\r\n";
  // The closing delimiter carries a trailing "--", which ends the multipart body after the second
  // part.
  body += "--" + boundary + "--\r\n";
  auto r = HttpRequest::create(server.url("/upload"));
  r->setMethod("POST");
  r->setHeader("Content-Type", "multipart/form-data; boundary=" + boundary);
  r->setBody(body);
  r->start();
  ASSERT_TRUE(waitFor(r));
  ASSERT_EQ(r->status(), 200) << r->responseBody();
  // The answer lists the parts in the order they appear in the body: the plain field first, then
  // the file.
  auto parts = json::parse(r->responseBody())["parts"];
  ASSERT_EQ(parts.size(), 2u);
  EXPECT_EQ(parts[0]["name"], "note");
  EXPECT_EQ(parts[0]["value"], "hello note");
  EXPECT_EQ(parts[1]["filename"], "../../escape/book one.txt");
  std::filesystem::path stored = parts[1]["file"].get<std::string>();
  EXPECT_EQ(stored.parent_path(), folder);  // the client's name never becomes a path
  EXPECT_EQ(readAll(stored), big);
  // The reported size must equal the 300000 bytes sent, with no delimiter bytes counted.
  EXPECT_EQ(parts[1]["size"], big.size());
}

// serveBytes feeds a byte string through the parser and router as one connection, with no
// listening socket. The server must still not count as running afterwards.
TEST_F(HttpServer_, ServesTheBytesOfOneConnectionWithoutASocket) {
  HttpServer bare;
  bare.get("/books/([0-9]+)", [](const ServerRequest& req, ServerResponse& res) {
    // matches[1] is the first capture group of the route's pattern. A missing "q" parameter gives
    // "-".
    res.body = "book " + req.matches[1] + " " + req.param("q").value_or("-");
  });
  // The form body "a=b+c" must give "b c": a '+' in a form value decodes to a space.
  bare.post("/form", [](const ServerRequest& req, ServerResponse& res) { res.body = req.param("a").value_or("-"); });
  // Two requests on one connection, the second with a form body; then a torn request.
  std::string answer = bare.serveBytes(
      "GET /books/12?q=%E5%85%B5 HTTP/1.1\r\nHost: x\r\n\r\n"
      "POST /form HTTP/1.1\r\nHost: x\r\nContent-Type: application/x-www-form-urlencoded\r\n"
      "Content-Length: 5\r\n\r\na=b+c"
      "GET /books/1");
  EXPECT_FALSE(bare.isRunning());
  // Each search starts past the previous hit, so two separate answers are counted and not one
  // answer found twice.
  auto first = answer.find("HTTP/1.1 200");
  ASSERT_NE(first, std::string::npos) << answer;
  EXPECT_NE(answer.find("book 12 兵", first), std::string::npos) << answer;
  auto second = answer.find("HTTP/1.1 200", first + 1);
  ASSERT_NE(second, std::string::npos) << answer;
  EXPECT_NE(answer.find("b c", second), std::string::npos) << answer;
  // The trailing "GET /books/1" has no end of head, so it must get no third answer.
  EXPECT_EQ(answer.find("HTTP/1.1 200", second + 1), std::string::npos) << answer;
  // Bytes that are not HTTP get no 200 answer.
  EXPECT_EQ(bare.serveBytes("\x01\x02 not http\r\n\r\n").find("200"), std::string::npos);
}

// Calls setRangedContent on a bare request and response, with no network. Each row gives a Range
// header (or none) and the expected status, body slice and Content-Range.
TEST_F(HttpServer_, RangedContentFollowsTheRangeHeader) {
  struct Row {
    std::optional<std::string> range;
    int status;
    std::string body;
    std::string contentRange;
  };
  std::string data = "0123456789";
  std::vector<Row> rows = {
      {std::nullopt, 200, data, ""},
      {"bytes=0-", 206, data, "bytes 0-9/10"},
      {"bytes=3-5", 206, "345", "bytes 3-5/10"},
      {"bytes=7-", 206, "789", "bytes 7-9/10"},
      {"bytes=-4", 206, "6789", "bytes 6-9/10"},
      {"bytes=10-", 416, "", "bytes */10"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.range.value_or("none"));
    ServerRequest req;
    if (row.range) req.headers.emplace_back("Range", *row.range);
    ServerResponse res;
    res.setRangedContent(req, data, "text/plain");
    EXPECT_EQ(res.status, row.status);
    EXPECT_EQ(res.body, row.body);
    EXPECT_EQ(headerValue(res.headers, "Content-Range").value_or(""), row.contentRange);
    // Every row, the plain 200 included, must advertise Accept-Ranges: bytes.
    EXPECT_EQ(headerValue(res.headers, "Accept-Ranges"), "bytes");
  }
}

TEST_F(HttpServer_, LargeFileIsStreamedWithRangesAndResumedByTheClient) {
  // The size is 3 MiB plus 17, so it is not a whole number of round-sized blocks.
  std::string data(3 * 1024 * 1024 + 17, '\0');
  // The pattern (i*131)%251 keeps neighbouring bytes distinct (byte 2 is 262 % 251 = 11), so a
  // misplaced range changes the file.
  for (size_t i = 0; i < data.size(); ++i) data[i] = static_cast<char>((i * 131) % 251);
  auto source = home() / "big.bin";
  writeAll(source, data);
  HttpServer own;
  own.get("/big.bin", [&](const ServerRequest& req, ServerResponse& res) { res.setFile(req, source); });
  // Port 0 lets the system pick a free port, and start() returns it. A value of 0 or less means
  // the start failed.
  ASSERT_GT(own.start("127.0.0.1", 0), 0);
  auto temp = home() / "Downloading/big.bin.download";
  // The temporary file already holds the first 1000000 bytes. With resume allowed, the client asks
  // only for the rest, and the answer must be 206.
  writeAll(temp, data.substr(0, 1000000));
  auto r = HttpRequest::create(own.baseUrl() + "/big.bin");
  r->setDownloadDestination(home() / "Downloads/big.bin");
  r->setTemporaryFile(temp);
  r->setAllowsResume(true);
  r->start();
  ASSERT_TRUE(waitFor(r, 30));
  EXPECT_EQ(r->status(), 206);
  // For 3145745 bytes the range runs from 1000000 to 3145744.
  EXPECT_EQ(r->responseHeader("Content-Range"),
            "bytes 1000000-" + std::to_string(data.size() - 1) + "/" + std::to_string(data.size()));
  // The whole file must match, which shows that the kept prefix and the fetched rest were joined
  // in order.
  EXPECT_TRUE(readAll(home() / "Downloads/big.bin") == data);
  own.stop();
}

TEST_F(HttpServer_, RangedAnswerIsNeverCompressed) {
  auto r = HttpRequest::create(server.url("/text/50000"));
  // Stops the client from adding a Range of its own, so only the explicit "bytes=100-" is sent.
  r->setAddRange(false);
  r->setHeader("Range", "bytes=100-");
  r->setHeader("Accept-Encoding", "gzip");  // asked for anyway
  r->start();
  ASSERT_TRUE(waitFor(r));
  EXPECT_EQ(r->status(), 206);
  EXPECT_FALSE(r->responseHeader("Content-Encoding"));
  // 50000 - 100 = 49900 bytes, sent uncompressed even though gzip was accepted.
  EXPECT_EQ(r->responseBody().size(), 49900u);
  EXPECT_EQ(r->responseHeader("Content-Range"), "bytes 100-49999/50000");
}

TEST_F(HttpServer_, StopsWithoutWaitingForASlowHandler) {
  HttpServer own;
  std::atomic<bool> entered{false}, woke{false};
  own.get("/slow", [&](const ServerRequest&, ServerResponse& res) {
    entered = true;
    // The test expects sleepFor to return false when stop() cuts it short, so woke records that
    // the handler was interrupted.
    woke = !own.sleepFor(60);
    res.body = "late";
  });
  ASSERT_GT(own.start("127.0.0.1", 0), 0);
  auto r = HttpRequest::create(own.baseUrl() + "/slow");
  r->start();
  // Waits until the handler is inside its sleep, so stop() meets a handler that is busy.
  ASSERT_TRUE(runUntil([&] { return entered.load(); }, 10));
  auto before = std::chrono::steady_clock::now();
  own.stop();
  double took = std::chrono::duration<double>(std::chrono::steady_clock::now() - before).count();
  EXPECT_TRUE(woke);
  EXPECT_LT(took, 10.0);  // far from the handler's 60 s
  EXPECT_FALSE(own.isRunning());
  // The client request still completes, whatever its outcome, once the server is gone.
  ASSERT_TRUE(waitFor(r));
}

// A plain loopback socket, for peers no real client would be; from another address of the
// loopback when `from` is given.
int connectLoopback(int port, const char* from = nullptr) {
  int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  if (from) {
    sockaddr_in source{};
    source.sin_family = AF_INET;
    ::inet_pton(AF_INET, from, &source.sin_addr);
    // Returns -1 if the source address cannot be bound. Callers assert on the descriptor.
    if (::bind(fd, reinterpret_cast<sockaddr*>(&source), sizeof source) != 0) {
      ::close(fd);
      return -1;
    }
  }
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_port = htons(uint16_t(port));
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
    ::close(fd);
    return -1;
  }
  // With this receive timeout, statusOf's read loop ends even when the server never closes.
  timeval wait{8, 0};  // a test never hangs on a peer
  ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &wait, sizeof wait);
  return fd;
}

// Gives up quietly on the first failed send. MSG_NOSIGNAL turns writing to a closed peer into an
// error instead of SIGPIPE.
void sendText(int fd, const std::string& text) {
  size_t sent = 0;
  while (sent < text.size()) {
    ssize_t n = ::send(fd, text.data() + sent, text.size() - sent, MSG_NOSIGNAL);
    if (n <= 0) return;
    sent += size_t(n);
  }
}

// What the server answers until it closes (or the socket's wait ends): its status, 0 for none.
int statusOf(int fd, bool* closed = nullptr) {
  // Reads until the server closes, resets or the 8 s receive timeout runs out, then closes the
  // socket in every case.
  std::string all;
  char buffer[4096];
  ssize_t n;
  while ((n = ::recv(fd, buffer, sizeof buffer, 0)) > 0) all.append(buffer, size_t(n));
  // A timeout (n < 0 with another errno) does not count as closed. Only an orderly end (0) or a
  // reset does.
  if (closed) *closed = n == 0 || (n < 0 && errno == ECONNRESET);
  ::close(fd);
  // Only the first answer counts. For "HTTP/1.1 413 Payload..." the three characters at offset 9
  // give 413. Output without that prefix gives 0.
  return all.rfind("HTTP/1.1 ", 0) == 0 ? std::stoi(all.substr(9, 3)) : 0;
}

// A server whose limits are small and whose routes count what reaches them.
class LimitedServer : public ::testing::Test {
 protected:
  // The limits are small enough to reach cheaply. Three threads match the three tricklers below,
  // and the eviction delay is short, so room is made quickly.
  void SetUp() override {
    ServerLimits limits;
    limits.maxPlainBody = 1000;
    limits.maxHeaderCount = 20;
    limits.maxHeaderBytes = 4000;
    limits.headerSeconds = 1;
    limits.bodyGraceSeconds = 0.5;
    limits.minBodyBytesPerSecond = 1000;
    limits.evictAfterSeconds = 0.3;
    server.setLimits(limits);
    server.setThreadCount(3);
    // "*" accepts any method. handled counts only the requests that reach this route, and the body
    // size sent back shows how much body the route received.
    server.route("*", "/plain", [this](const ServerRequest& r, ServerResponse& out) {
      ++handled;
      out.body = std::to_string(r.body.size());
    });
    // The factory returns a receiver that counts the streamed bytes. finish() then records whether
    // the body ended complete or was cut.
    server.postStream("/stream", [this](const ServerRequest&, ServerResponse&) -> std::unique_ptr<BodyReceiver> {
      struct Counting : BodyReceiver {
        LimitedServer* test;
        explicit Counting(LimitedServer* t) : test(t) {}
        bool data(const char*, size_t length) override {
          test->streamed += length;
          return true;
        }
        void finish(bool complete, const ServerRequest&, ServerResponse& out) override {
          (complete ? test->completeBodies : test->cutBodies)++;
          out.body = "taken";
        }
      };
      return std::make_unique<Counting>(this);
    });
    ASSERT_GT(server.start("127.0.0.1", 0), 0);
  }
  void TearDown() override { server.stop(); }

  // Each extra header must end in CRLF. The final CRLF ends the head, and any body is appended
  // after it.
  std::string head(const std::string& method, const std::string& path, const std::string& extra) const {
    return method + " " + path + " HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n" + extra + "\r\n";
  }

  HttpServer server;
  // Atomic, because the server's threads update these while the test thread reads them.
  std::atomic<int> handled{0}, completeBodies{0}, cutBodies{0};
  std::atomic<uint64_t> streamed{0};
};

TEST_F(LimitedServer, WhatExceedsTheLimitsIsRefusedBeforeAnyRouteSeesIt) {
  std::string manyHeaders, longHeaders;
  // 25 headers plus Host and Connection make 27, past the cap of 20.
  for (int i = 0; i < 25; ++i) manyHeaders += "X-H" + std::to_string(i) + ": v\r\n";
  // Each line is about 1007 bytes, so five of them pass the 4000-byte head limit while the count
  // stays under 20.
  for (int i = 0; i < 5; ++i) longHeaders += "X-L" + std::to_string(i) + ": " + std::string(1000, 'l') + "\r\n";
  const std::string gzip = "Content-Encoding: gzip\r\n";
  struct Row {
    const char* what;
    std::string request;
    int status;
    bool reachesRoute;
  } rows[] = {
      {"a small body", head("POST", "/plain", "Content-Length: 5\r\n") + "hello", 200, true},
      {"a body past the bound", head("POST", "/plain", "Content-Length: 500000000\r\n") + "xx", 413, false},
      {"a GET with a large body", head("GET", "/plain", "Content-Length: 500000000\r\n"), 413, false},
      {"an unknown path's large body", head("POST", "/none", "Content-Length: 500000000\r\n"), 413, false},
      {"a chunked body past the bound",
       head("POST", "/plain", "Transfer-Encoding: chunked\r\n") + "7d0\r\n" + std::string(2000, 'c') + "\r\n0\r\n\r\n",
       413, false},
      {"a gzip body", head("POST", "/plain", gzip + "Content-Length: 4\r\n") + "abcd", 415, false},
      {"a gzip body to a streaming route", head("POST", "/stream", gzip + "Content-Length: 4\r\n") + "abcd", 415,
       false},
      {"a large body to a streaming route",
       head("POST", "/stream", "Content-Length: 5000\r\n") + std::string(5000, 's'), 200, false},
      {"twenty headers", head("GET", "/plain", manyHeaders.substr(0, manyHeaders.find("X-H18"))), 200, true},
      {"too many headers", head("GET", "/plain", manyHeaders), 431, false},
      {"headers too large in all", head("GET", "/plain", longHeaders), 431, false},
  };
  for (const auto& row : rows) {
    // Read per row, so each row is judged only by the change in handled.
    const int before = handled;
    int fd = connectLoopback(server.port());
    ASSERT_GE(fd, 0);
    sendText(fd, row.request);
    EXPECT_EQ(statusOf(fd), row.status) << row.what;
    EXPECT_EQ(handled - before, row.reachesRoute ? 1 : 0) << row.what;
  }
  // Only the large streaming row's 5000 bytes reach a receiver. The gzip stream row is refused
  // before any data.
  EXPECT_EQ(streamed, 5000u);
}

TEST_F(LimitedServer, SlowPeersAreCutAndCannotHoldEveryThread) {
  // Three peers (as many as the server has threads) trickle a header byte every 0.2 s.
  std::atomic<bool> done{false};
  std::vector<std::future<bool>> tricklers;
  for (int i = 0; i < 3; ++i) {
    // Each trickler returns true once a send fails, which means the server closed it. The done
    // flag ends any loop that is still running.
    tricklers.push_back(std::async(std::launch::async, [&, i] {
      int fd = connectLoopback(server.port());
      // A head of over 250 bytes at one byte per 0.2 s would take about a minute, far past the 1 s
      // head deadline.
      const std::string text = head("GET", "/plain", "X-Slow: " + std::string(200, 'a' + char(i)) + "\r\n");
      bool cut = false;
      for (size_t at = 0; at < text.size() && !done; ++at) {
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        if (::send(fd, text.data() + at, 1, MSG_NOSIGNAL) != 1) {
          cut = true;
          break;
        }
      }
      ::close(fd);
      return cut;
    }));
  }
  // Gives all three tricklers time to connect and take a thread before the new peer comes.
  std::this_thread::sleep_for(std::chrono::milliseconds(400));
  // A new peer is still served: the longest waiting trickler makes room.
  int fd = connectLoopback(server.port());
  sendText(fd, head("GET", "/plain", ""));
  EXPECT_EQ(statusOf(fd), 200);
  // And each trickler is cut by its header deadline, long before its head is in.
  for (auto& t : tricklers) EXPECT_TRUE(t.get());
  done = true;

  // A body below the minimum rate (after its grace) is cut; the route hears it incomplete.
  fd = connectLoopback(server.port());
  // Announces 100000 bytes, then sends 10 bytes per 100 ms, which is 100 bytes a second, under the
  // 1000 minimum. The 60 rounds bound the loop at 6 s.
  sendText(fd, head("POST", "/stream", "Content-Length: 100000\r\n"));
  bool cut = false;
  for (int i = 0; i < 60 && !cut; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    cut = ::send(fd, "0123456789", 10, MSG_NOSIGNAL) != 10;
  }
  bool closed = false;
  statusOf(fd, &closed);
  EXPECT_TRUE(closed);
  // Cut after its grace, the body reaches finish() as incomplete exactly once.
  EXPECT_EQ(cutBodies, 1);
  EXPECT_EQ(completeBodies, 0);
}

TEST_F(LimitedServer, StopCutsEveryPeerAtOnceAndEndsBodiesIncomplete) {
  // Deadlines far beyond the bound below, so that a stop that waited for one shows however
  // busy the machine is.
  server.stop();
  ServerLimits limits = server.limits();
  limits.headerSeconds = 60;
  limits.bodyGraceSeconds = 60;
  server.setLimits(limits);
  ASSERT_GT(server.start("127.0.0.1", 0), 0);
  int trickler = connectLoopback(server.port());
  // A partial head holds a connection that is waiting on the 60 s header deadline.
  sendText(trickler, "GET /pl");
  int uploader = connectLoopback(server.port());
  sendText(uploader, head("POST", "/stream", "Content-Length: 100000\r\n") + std::string(20000, 'u'));
  // Polls for up to 30 s until the receiver has all 20000 bytes, so stop() meets a body under way.
  for (int i = 0; i < 3000 && streamed < 20000; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  ASSERT_EQ(streamed, 20000u);
  const auto before = std::chrono::steady_clock::now();
  server.stop();
  const double took = std::chrono::duration<double>(std::chrono::steady_clock::now() - before).count();
  EXPECT_LT(took, 3.0);  // the header deadline is 60 s, the read timeout 5 s: neither was waited for
  // Stop must end the streaming body through finish(false), not leave it unreported.
  EXPECT_EQ(cutBodies, 1);
  EXPECT_EQ(completeBodies, 0);
  ::close(trickler);
  ::close(uploader);
}

TEST(HttpServerConnections, IdleSocketsNeverQueueAheadOfARequest) {
  HttpServer server;
  ServerLimits limits;
  // A head deadline of 30 s means a request queued behind idle sockets would wait far longer than
  // the 5 s allowed below.
  limits.headerSeconds = 30;
  server.setLimits(limits);
  server.setThreadCount(2);
  server.get("/plain", [](const ServerRequest&, ServerResponse& out) { out.body = "plain"; });
  ASSERT_GT(server.start("127.0.0.1", 0), 0);
  // Ten times as many sockets as threads, none of them sending a byte.
  std::vector<int> idle;
  // 20 sockets against 2 threads, and none of them sends a byte.
  for (int i = 0; i < 20; ++i) idle.push_back(connectLoopback(server.port()));
  const auto before = std::chrono::steady_clock::now();
  int fd = connectLoopback(server.port());
  sendText(fd, "GET /plain HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n\r\n");
  EXPECT_EQ(statusOf(fd), 200);
  // Far from the idle sockets' head deadline, which a request queued behind them would wait for.
  EXPECT_LT(std::chrono::duration<double>(std::chrono::steady_clock::now() - before).count(), 5.0);
  for (int s : idle) ::close(s);
}

// Whether the server closed a socket of ours (within `seconds`).
bool closedByServer(int fd, double seconds) {
  pollfd p{fd, POLLIN, 0};
  // A timeout of 0 checks only the present state. A positive wait lets a later close be seen.
  if (::poll(&p, 1, int(seconds * 1000)) <= 0) return false;
  char byte;
  // MSG_DONTWAIT with a single byte: data waiting to be read counts as still open, and only an
  // orderly end or a reset counts as closed.
  const ssize_t n = ::recv(fd, &byte, 1, MSG_DONTWAIT);
  return n == 0 || (n < 0 && errno == ECONNRESET);
}

// What the peers of a row of the caps' table send, and then hold their connections with.
enum class CapsPeer { Nothing, PartOfAHead, AHeadWithoutItsBody, ASlowRequestWithAccess };
// Where a browser's upload with the cookie stands when the peers come.
enum class CapsUpload { None, After, UnderWay };

// The addresses of `count` loopback peers from `prefix` + `first` on, `each` connections each.
std::vector<std::string> capsPeers(const char* prefix, int first, int count, int each) {
  std::vector<std::string> from;
  for (int i = first; i < first + count; ++i)
    for (int j = 0; j < each; ++j) from.push_back(prefix + std::to_string(i));
  return from;
}

// Whatever peers without access hold the server's connections and threads with, a browser with
// the cookie on another address is answered (its upload too) within seconds: room is made from
// the idle (the oldest first) and the answered, from the address that holds the most, never from
// a request with access; a body nothing takes is not waited for; and a head that was in by its
// deadline is answered however long it waited for a thread.
TEST(HttpServerConnections, WhateverPeersHoldABrowserWithAccessIsAnswered) {
  using P = CapsPeer;
  using U = CapsUpload;
  struct Row {
    const char* what;
    CapsPeer sends;
    std::vector<std::string> from;  // the peers' addresses, in the order they connect
    CapsUpload upload;
    size_t perAddress, inAll;
    double headerSeconds;
    // The string is matched against peers by index. For Nothing rows, "xx..." means the two oldest
    // were closed and the three newest kept.
    std::string closed;  // which peers were closed ("x") once the request was answered (when given)
  } rows[] = {
      {"idle: one address past its cap of 3", P::Nothing, capsPeers("127.0.0.", 1, 1, 5), U::None, 3, 5, 30, "xx..."},
      {"idle: many addresses past the cap of 5 in all (the request takes a place too)", P::Nothing,
       capsPeers("127.0.0.", 2, 7, 1), U::None, 3, 5, 30, "xxx...."},
      {"part of a head: many addresses past the cap of 5 in all", P::PartOfAHead, capsPeers("127.0.0.", 2, 7, 1),
       U::None, 3, 5, 30, "xxx...."},
      {"32 heads without their bodies from one address", P::AHeadWithoutItsBody, capsPeers("127.0.0.", 1, 1, 32),
       U::None, 32, 128, 2, ""},
      {"128 heads without their bodies from 4 addresses, then an upload", P::AHeadWithoutItsBody,
       capsPeers("127.0.0.", 1, 4, 32), U::After, 32, 128, 2, ""},
      {"an upload under way, then heads without their bodies from 16 addresses past the cap of 8 in all",
       P::AHeadWithoutItsBody, capsPeers("127.0.1.", 1, 16, 1), U::UnderWay, 4, 8, 2, ""},
      {"a head in by its deadline that waits past it for a thread", P::ASlowRequestWithAccess,
       capsPeers("127.0.0.", 2, 1, 2), U::None, 32, 128, 0.4, ""},
  };
  const std::string cookie = "Cookie: pass=open\r\n";
  const std::string upload(20000, 'u');
  const std::string uploadHead =
      "POST /upload HTTP/1.1\r\nHost: 127.0.0.1\r\n" + cookie +
      "Content-Type: application/octet-stream\r\nContent-Length: " + std::to_string(upload.size()) +
      "\r\nConnection: close\r\n\r\n";
  for (const auto& row : rows) {
    SCOPED_TRACE(row.what);
    HttpServer server;
    ServerLimits limits;
    // perAddress and inAll come from each row. The first row's 5 connections from one address pass
    // its cap of 3, so two must go.
    limits.maxConnectionsPerAddress = row.perAddress;
    limits.maxConnections = row.inAll;
    limits.headerSeconds = row.headerSeconds;
    // A long body grace, so a head without its body would hold a thread unless the server stops
    // waiting for a body nothing takes.
    limits.bodyGraceSeconds = 30;  // a body that never comes holds whoever waits for it
    server.setLimits(limits);
    server.setThreadCount(2);
    // Only a request carrying the cookie "pass=open" passes the access check. The peers never send
    // it.
    server.setAccessCheck([](const ServerRequest& r) { return r.header("Cookie") == "pass=open"; });
    server.get("/plain", [](const ServerRequest&, ServerResponse& out) { out.body = "plain"; });
    std::atomic<int> slow{0};
    server.get("/slow", [&](const ServerRequest&, ServerResponse& out) {
      ++slow;
      // Each slow request holds a thread for 1.2 s. In the last row two of them fill both threads
      // while the cookie request waits.
      server.sleepFor(1.2);
      out.body = "slow";
    });
    std::atomic<size_t> uploaded{0};
    server.postStream("/upload", [&](const ServerRequest& r, ServerResponse& refusal) -> std::unique_ptr<BodyReceiver> {
      // Without the cookie the factory fills in a 403 refusal and returns nullptr, so no body is
      // taken.
      if (r.header("Cookie") != "pass=open") {
        refusal.status = 403;
        return nullptr;
      }
      struct Taking : BodyReceiver {
        std::atomic<size_t>& taken;
        explicit Taking(std::atomic<size_t>& t) : taken(t) {}
        bool data(const char*, size_t length) override {
          taken += length;
          return true;
        }
        void finish(bool complete, const ServerRequest&, ServerResponse& out) override {
          out.status = complete ? 200 : 400;
        }
      };
      return std::make_unique<Taking>(uploaded);
    });
    ASSERT_GT(server.start("127.0.0.1", 0), 0);
    // Polls every 10 ms for up to 10 s and returns the last result, so a caller can assert on it.
    auto waitUntil = [](const std::function<bool()>& done) {
      for (int i = 0; i < 1000 && !done(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
      return done();
    };

    int uploader = -1;
    if (row.upload == U::UnderWay) {
      uploader = connectLoopback(server.port(), "127.0.0.9");
      // Half the upload is sent before the peers come, so in that row the upload is under way
      // while the peers connect.
      sendText(uploader, uploadHead + upload.substr(0, upload.size() / 2));
      ASSERT_TRUE(waitUntil([&] { return uploaded >= upload.size() / 2; }));
    }
    std::vector<int> peers;
    for (const auto& from : row.from) {
      peers.push_back(connectLoopback(server.port(), from.c_str()));
      ASSERT_GE(peers.back(), 0);
      if (row.sends == P::PartOfAHead) sendText(peers.back(), "GET /pl");
      if (row.sends == P::AHeadWithoutItsBody)
        sendText(peers.back(),
                 "POST /nothing HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Type: text/plain\r\nContent-Length: "
                 "65536\r\n\r\n");
      if (row.sends == P::ASlowRequestWithAccess)
        sendText(peers.back(), "GET /slow HTTP/1.1\r\nHost: 127.0.0.1\r\n" + cookie + "Connection: close\r\n\r\n");
    }
    if (row.sends == P::ASlowRequestWithAccess) {
      // Both threads are busy before the request comes, so it waits past its 0.4 s head deadline
      // for a thread.
      ASSERT_TRUE(waitUntil([&] { return slow == 2; }));
    }

    const auto before = std::chrono::steady_clock::now();
    int fd = connectLoopback(server.port(), "127.0.0.9");
    sendText(fd, "GET /plain HTTP/1.1\r\nHost: 127.0.0.1\r\n" + cookie + "Connection: close\r\n\r\n");
    EXPECT_EQ(statusOf(fd), 200);
    if (row.upload == U::After) {
      uploader = connectLoopback(server.port(), "127.0.0.9");
      sendText(uploader, uploadHead + upload);
    } else if (row.upload == U::UnderWay) {
      sendText(uploader, upload.substr(upload.size() / 2));
    }
    if (uploader >= 0) {
      EXPECT_EQ(statusOf(uploader), 200);
      EXPECT_EQ(uploaded, upload.size());
    }
    // The request and any upload together must finish within 5 s, far less than the 30 s deadlines
    // the peers could otherwise hold.
    EXPECT_LT(std::chrono::duration<double>(std::chrono::steady_clock::now() - before).count(), 5.0);
    if (row.sends == P::Nothing) {
      // Each connection was taken in (or made room for) before the request was, in order.
      for (size_t i = 0; i < row.closed.size(); ++i) {
        const bool closed = row.closed[i] == 'x';
        // Peers that should be closed get 5 s to show it. Peers that should stay open are checked
        // at once.
        EXPECT_EQ(closedByServer(peers[i], closed ? 5 : 0), closed) << i;
      }
    } else if (!row.closed.empty()) {
      // Only how many: the server may not have read a peer's part before the next peer came.
      const size_t expected = size_t(std::count(row.closed.begin(), row.closed.end(), 'x'));
      size_t closed = 0;
      // Counts again on each poll until enough peers are closed or the wait ends, so a slow close
      // is still seen.
      waitUntil([&] {
        closed = 0;
        for (int peer : peers) closed += closedByServer(peer, 0);
        return closed >= expected;
      });
      EXPECT_EQ(closed, expected);
    }
    for (int peer : peers) ::close(peer);
    server.stop();
  }
}

// The pauses are (offset, seconds) pairs placed before the byte at that offset. The limit of 3
// headers lets "Host" pass and makes four headers fail with 431.
TEST(HttpServerBytes, DeadlinesAndLimitsHoldForBytesWithPauses) {
  HttpServer bare;
  ServerLimits limits;
  limits.maxHeaderCount = 3;
  bare.setLimits(limits);
  int handled = 0;
  bare.get("/a", [&](const ServerRequest&, ServerResponse& out) {
    ++handled;
    out.body = "a";
  });
  const std::string request = "GET /a HTTP/1.1\r\nHost: x\r\n\r\n";
  EXPECT_EQ(bare.serveBytes(request).substr(0, 12), "HTTP/1.1 200");
  // The head takes 12 s to arrive, in pieces 4 s apart: cut, unanswered.
  EXPECT_EQ(bare.serveBytes(request, {{4, 4.0}, {12, 4.0}, {20, 4.0}}), "");
  // One pause past the read timeout: cut as well.
  EXPECT_EQ(bare.serveBytes(request, {{4, 6.0}}), "");
  // Within the deadline, in two pieces: answered.
  EXPECT_EQ(bare.serveBytes(request, {{4, 4.0}, {12, 4.0}}).substr(0, 12), "HTTP/1.1 200");
  EXPECT_EQ(bare.serveBytes("GET /a HTTP/1.1\r\nA: 1\r\nB: 2\r\nC: 3\r\nD: 4\r\n\r\n").substr(0, 12), "HTTP/1.1 431");
  // Only the direct request and the two-piece one reach the route. The cut and the over-limit ones
  // do not.
  EXPECT_EQ(handled, 2);
}

// The statuses of the answers in what a connection got back, in order (no body here names one).
std::vector<int> statusesOf(const std::string& output) {
  std::vector<int> statuses;
  // Each "HTTP/1.1 " starts an answer. "HTTP/1.1 100 Continue ... HTTP/1.1 200 OK" gives {100,
  // 200}.
  for (size_t at = output.find("HTTP/1.1 "); at != std::string::npos; at = output.find("HTTP/1.1 ", at + 1))
    statuses.push_back(std::stoi(output.substr(at + 9, 3)));
  return statuses;
}

TEST(HttpServerBytes, SideDoorsAroundTheLimitsEndWithinBoundedBytesAndTime) {
  // route "*" takes any method. The refused stream route answers 403 without a receiver, and the
  // stream route counts any bytes it gets in taken.
  HttpServer bare;  // the default limits: 100 header lines, 32 KiB of head
  int handled = 0;
  uint64_t taken = 0;
  bare.route("*", "/plain", [&](const ServerRequest& r, ServerResponse& out) {
    ++handled;
    out.body = "body " + std::to_string(r.body.size());
  });
  bare.postStream("/refused", [](const ServerRequest&, ServerResponse& refusal) -> std::unique_ptr<BodyReceiver> {
    refusal.status = 403;
    refusal.body = "access code needed";
    return nullptr;
  });
  bare.postStream("/stream", [&](const ServerRequest&, ServerResponse&) -> std::unique_ptr<BodyReceiver> {
    struct Taking : BodyReceiver {
      uint64_t& taken;
      explicit Taking(uint64_t& t) : taken(t) {}
      bool data(const char*, size_t length) override {
        taken += length;
        return true;
      }
      void finish(bool complete, const ServerRequest&, ServerResponse& out) override {
        out.body = complete ? "taken" : "cut";
      }
    };
    return std::make_unique<Taking>(taken);
  });

  std::string headers200;
  // 200 header lines, twice the default cap, behind a bare LF that must not end or hide the head.
  for (int i = 0; i < 200; ++i) headers200 += "X-H" + std::to_string(i) + ": v\r\n";
  const std::string chunkedPlain = "POST /plain HTTP/1.1\r\nHost: x\r\nTransfer-Encoding: chunked\r\n\r\n";
  const std::string chunkedStream = "POST /stream HTTP/1.1\r\nHost: x\r\nTransfer-Encoding: chunked\r\n\r\n";
  const std::string refusedHead = "POST /refused HTTP/1.1\r\nHost: x\r\nContent-Length: 16777216\r\n\r\n";
  std::vector<std::pair<size_t, double>> slowly;  // 4 KiB a second
  // One pause of 1 s for every 4096 bytes of the 16 MiB body. Reading it all would take over an
  // hour, so the 5 s bound shows the body was not waited for.
  for (size_t at = 0; at < (16u << 20); at += 4096) slowly.emplace_back(refusedHead.size() + at, 1.0);
  const std::string noLength = "POST /plain HTTP/1.1\r\nHost: x\r\n\r\n";
  const std::string get = "GET /plain HTTP/1.1\r\nHost: x\r\n\r\n";
  std::string lines40k;
  while (lines40k.size() < 40000) lines40k += "0123456789abcdef\r\n";

  struct Row {
    const char* what;
    std::string input;
    std::vector<std::pair<size_t, double>> pauses;
    std::vector<int> statuses;
    const char* answer;  // in the output
    int reachesRoute;
    size_t maxRead;
    double maxSeconds;
  } rows[] = {
      {"a bare LF, then 200 headers",
       "GET /plain HTTP/1.1\r\nHost: x\r\n\n" + headers200 + "\r\n",
       {},
       {431},
       "too large",
       0,
       32 * 1024 + 1,
       0},
      {"a 1 MB size line",
       chunkedPlain + std::string(1 << 20, '0'),
       {},
       {400},
       "chunk line",
       0,
       chunkedPlain.size() + 1024,
       0},
      {"a 1 MB size line to a streaming route",
       chunkedStream + std::string(1 << 20, '0'),
       {},
       {400},
       "chunk line",
       0,
       chunkedStream.size() + 1024,
       0},
      {"chunks with extensions",
       chunkedPlain + "5;name=value\r\nhello\r\n3\r\nabc\r\n0\r\n\r\n" + get,
       {},
       {200, 200},
       "body 8",
       2,
       SIZE_MAX,
       0},
      {"a refused 16 MB body sent 4 KiB a second",
       refusedHead + std::string(16u << 20, 'b'),
       slowly,
       {403},
       "access code needed",
       0,
       refusedHead.size() + 16 * 1024,
       5},
      {"a POST without a length, its peer waiting",
       noLength,
       {{noLength.size(), 30.0}},
       {200},
       "body 0",
       1,
       noLength.size(),
       0},
      {"a POST without a length, then a GET", noLength + get, {}, {200, 200}, "body 0", 2, SIZE_MAX, 0},
      {"a body after 100 Continue",
       "POST /plain HTTP/1.1\r\nHost: x\r\nExpect: 100-continue\r\nContent-Length: " + std::to_string(lines40k.size()) +
           "\r\n\r\n" + lines40k,
       {},
       {100, 200},
       "body 40014",
       1,
       SIZE_MAX,
       0},
  };
  // Each row checks the statuses in order, the answer text, how many requests reached /plain, and
  // upper bounds on the bytes read and the seconds taken.
  for (const auto& row : rows) {
    SCOPED_TRACE(row.what);
    const int before = handled;
    HttpServer::BytesServed served;
    const std::string output = bare.serveBytes(row.input, row.pauses, &served);
    EXPECT_EQ(statusesOf(output), row.statuses) << output.substr(0, 300);
    EXPECT_NE(output.find(row.answer), std::string::npos) << output.substr(0, 300);
    EXPECT_EQ(handled - before, row.reachesRoute);
    EXPECT_LE(served.bytesRead, row.maxRead);
    EXPECT_LE(served.seconds, row.maxSeconds);
  }
  // Neither chunked row with an endless size line got as far as passing bytes to the streaming
  // receiver.
  EXPECT_EQ(taken, 0u);
}

TEST_F(HttpServer_, StandinBindsLoopbackOnly) {
  standin::StandinServer other;
  // Registers the expected error log before the start that must fail on a non-loopback address.
  expectErrorLog("loopback only");
  EXPECT_EQ(other.start(0, "0.0.0.0"), -1);
}

TEST_F(HttpServer_, StandinFailsTheFirstAttemptsThenAnswers) {
  // The first two attempts get 503 and the third the normal answer. hits() counts all three.
  server.setKnobs("/api/hello", {.failFirst = 2, .failStatus = 503});
  std::vector<int> statuses;
  for (int i = 0; i < 3; ++i) {
    auto r = HttpRequest::create(server.url("/api/hello"));
    r->start();
    ASSERT_TRUE(waitFor(r));
    statuses.push_back(r->status());
  }
  EXPECT_EQ(statuses, (std::vector<int>{503, 503, 200}));
  EXPECT_EQ(server.hits("/api/hello"), 3);
}

TEST_F(HttpServer_, StandinDropsConnectionsAndScramblesOnlySuccessfulAnswers) {
  // failStatus 0 drops the first connection instead of answering it. scramble applies the
  // scrambler, here reversing the text.
  server.setKnobs("/plain/hello.txt", {.failFirst = 1, .failStatus = 0, .scramble = true});
  server.setScrambler([](const std::string& text) { return std::string(text.rbegin(), text.rend()); });
  std::vector<std::pair<int, int>> outcomes;  // error code, status
  std::vector<std::string> bodies;
  for (int i = 0; i < 2; ++i) {
    auto r = HttpRequest::create(server.url("/plain/hello.txt"));
    r->start();
    ASSERT_TRUE(waitFor(r));
    outcomes.emplace_back(r->errorCode(), r->status());
    bodies.push_back(r->responseBody());
  }
  EXPECT_EQ(outcomes, (std::vector<std::pair<int, int>>{{kErrorConnectionFailed, 200}, {0, 200}}));
  // The second, successful answer comes back reversed.
  EXPECT_EQ(bodies[1], "olleh");
  server.setKnobs("/api/broken", {.scramble = true});
  auto broken = HttpRequest::create(server.url("/api/broken"));
  broken->start();
  ASSERT_TRUE(waitFor(broken));
  // An error answer keeps its JSON readable even with scramble set, which makes detail parseable.
  EXPECT_EQ(json::parse(broken->responseBody())["detail"], "server trouble");
}

TEST_F(HttpServer_, StandinServesTheParameterFileAndAcceptsKnobsOverHttp) {
  auto params = HttpRequest::create(server.url("/nokaru_rd1"));
  params->start();
  ASSERT_TRUE(waitFor(params));
  auto list = json::parse(params->responseBody());
  ASSERT_TRUE(list.is_array());
  EXPECT_EQ(list[0]["key"], "latest_version");

  auto knob = HttpRequest::create(server.url("/_standin/knobs"));
  knob->setMethod("POST");
  // A POST to the knob route with a path and status sets the status that later requests to that
  // path get.
  knob->setBody(R"({"path": "/api/hello", "status": 500})");
  knob->start();
  ASSERT_TRUE(waitFor(knob));
  auto hello = HttpRequest::create(server.url("/api/hello"));
  hello->start();
  ASSERT_TRUE(waitFor(hello));
  EXPECT_EQ(hello->status(), 500);
}

TEST_F(HttpServer_, StandinRoutesOfOneselfSeeTheirPatternsGroups) {
  server.route("GET", "/books/([0-9]+)/chapters/(.+)", [](const ServerRequest& req, ServerResponse& res) {
    res.contentType = "application/json";
    res.body = json(req.matches).dump();
  });
  auto r = HttpRequest::create(server.url("/books/42/chapters/a%2Fb"));
  r->start();
  ASSERT_TRUE(waitFor(r));
  // matches[0] is the whole path after decoding, and %2F has become "/" before matching, so the
  // second group is "a/b".
  EXPECT_EQ(json::parse(r->responseBody()), json({"/books/42/chapters/a/b", "42", "a/b"}));
}

class Reachability_ : public base::testing::TestEnvironment {};

TEST_F(Reachability_, SettingForcesTheStatus) {
  struct Row {
    const char* value;
    NetworkStatus status;
  };
  // Both the number and the name of each status force it through the "network_status" setting.
  for (Row row : {Row{"0", kNotReachable}, Row{"none", kNotReachable}, Row{"1", kReachableViaWWAN},
                  Row{"wwan", kReachableViaWWAN}, Row{"2", kReachableViaWiFi}, Row{"wifi", kReachableViaWiFi}}) {
    SCOPED_TRACE(row.value);
    ASSERT_TRUE(base::Settings::set("network_status", row.value));
    EXPECT_EQ(Reachability::forInternet()->currentStatus(), row.status);
  }
  base::Settings::remove("network_status");
  // With the setting removed, the status follows the interfaces again.
  EXPECT_EQ(Reachability::forInternet()->currentStatus(), Reachability::interfaceStatus());
}

TEST_F(Reachability_, NotifierPostsOnlyChanges) {
  base::Settings::set("network_status", "0");
  // The status is forced to "0" before the notifier starts, so that starting status is not
  // reported as a change.
  auto reach = Reachability::forHost("maker.example");
  std::vector<NetworkStatus> seen;
  int posts = 0;
  auto token = base::NotificationCenter::defaultCenter().addObserver(kReachabilityChangedNotification, reach.get(),
                                                                     [&](const base::Notification&) { ++posts; });
  reach->onChange([&](Reachability&, NetworkStatus s) { seen.push_back(s); });
  reach->startNotifier(1.0);
  runFor(2.5);
  base::Settings::set("network_status", "2");
  runFor(1.5);
  base::Settings::set("network_status", "1");
  runFor(1.0);
  // A further 3 s with no change must add neither a callback nor a post.
  runFor(3.0);
  reach->stopNotifier();
  EXPECT_EQ(seen, (std::vector<NetworkStatus>{kReachableViaWiFi, kReachableViaWWAN}));
  // The observer is tied to this reach object, so it counts only this notifier's two changes.
  EXPECT_EQ(posts, 2);
}

TEST(Interfaces, LoopbackAddressAndMissingInterface) {
  EXPECT_EQ(ipv4AddressOfInterface("lo"), "127.0.0.1");
  // A missing interface gives the string "error" and not an empty address.
  EXPECT_EQ(ipv4AddressOfInterface("no-such-if0"), "error");
  EXPECT_FALSE(hardwareAddressOfInterface("../etc"));
}

}  // namespace
