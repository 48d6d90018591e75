// Limits of an answer's size: a body that never ends and a small compressed answer that
// decodes to a huge one must fail the request, with the request's own error codes, before
// they take the memory (or the disk) of the program.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>
#include <zlib.h>

#include <atomic>
#include <thread>

#include "platform/net/NetTestSupport.h"

using namespace net;

namespace {

// A loopback server that answers every connection with fixed headers and then the body its
// writer sends, until the writer stops or the client goes away.
class RawServer {
 public:
  using Writer = std::function<void(int fd)>;
  explicit RawServer(Writer writer) : writer_(std::move(writer)) {
    fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a);
    ::listen(fd_, 4);
    socklen_t len = sizeof a;
    ::getsockname(fd_, reinterpret_cast<sockaddr*>(&a), &len);
    port_ = ntohs(a.sin_port);
    thread_ = std::thread([this] { serve(); });
  }
  ~RawServer() {
    stop_ = true;
    ::shutdown(fd_, SHUT_RDWR);
    ::close(fd_);
    thread_.join();
  }
  std::string url() const { return "http://127.0.0.1:" + std::to_string(port_) + "/x"; }
  static bool sendAll(int fd, std::string_view data) {
    while (!data.empty()) {
      ssize_t n = ::send(fd, data.data(), data.size(), MSG_NOSIGNAL);
      if (n <= 0) return false;
      data.remove_prefix(static_cast<size_t>(n));
    }
    return true;
  }

 private:
  void serve() {
    while (!stop_) {
      int c = ::accept4(fd_, nullptr, nullptr, SOCK_CLOEXEC);
      if (c < 0) return;
      // The request's head, then the answer.
      std::string head;
      char buf[4096];
      while (head.find("\r\n\r\n") == std::string::npos) {
        ssize_t n = ::recv(c, buf, sizeof buf, 0);
        if (n <= 0) break;
        head.append(buf, static_cast<size_t>(n));
      }
      writer_(c);
      ::close(c);
    }
  }
  Writer writer_;
  int fd_ = -1;
  int port_ = 0;
  std::atomic<bool> stop_{false};
  std::thread thread_;
};

// Plain bytes without end (until the client closes the connection).
void endlessBody(int fd) {
  if (!RawServer::sendAll(fd, "HTTP/1.1 200 OK\r\nContent-Type: text/plain\r\nConnection: close\r\n\r\n")) return;
  const std::string block(64 * 1024, 'x');
  while (RawServer::sendAll(fd, block)) {
  }
}

// `megabytes` MiB of zeros, gzip-compressed (about a thousandth of that on the wire).
std::string gzipOfZeros(size_t megabytes) {
  z_stream z{};
  deflateInit2(&z, 9, Z_DEFLATED, 15 + 16, 9, Z_DEFAULT_STRATEGY);
  const std::string zeros(1 << 20, '\0');
  std::string out;
  char buf[64 * 1024];
  for (size_t i = 0; i < megabytes; ++i) {
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(zeros.data()));
    z.avail_in = static_cast<uInt>(zeros.size());
    int flush = i + 1 == megabytes ? Z_FINISH : Z_NO_FLUSH;
    do {
      z.next_out = reinterpret_cast<Bytef*>(buf);
      z.avail_out = sizeof buf;
      deflate(&z, flush);
      out.append(buf, sizeof buf - z.avail_out);
    } while (z.avail_out == 0);
  }
  deflateEnd(&z);
  return out;
}

RawServer::Writer gzipAnswer(std::string compressed) {
  return [compressed = std::move(compressed)](int fd) {
    std::string head = "HTTP/1.1 200 OK\r\nContent-Type: text/plain\r\nContent-Encoding: gzip\r\nContent-Length: " +
                       std::to_string(compressed.size()) + "\r\nConnection: close\r\n\r\n";
    if (RawServer::sendAll(fd, head)) RawServer::sendAll(fd, compressed);
  };
}

class HttpLimits : public nettest::NetTest {};

TEST_F(HttpLimits, EndlessBodyFailsAtTheBodyLimitWithItsOwnCode) {
  RawServer server(endlessBody);
  struct Case {
    uint64_t limit;  // 0: the default
  };
  for (Case c : {Case{0}, Case{1 << 20}}) {
    SCOPED_TRACE(c.limit);
    auto r = HttpRequest::create(server.url());
    r->setAddRange(false);
    if (c.limit) r->setMaxBodyBytes(c.limit);
    ASSERT_EQ(r->maxBodyBytes(), c.limit);
    nettest::Events ev;
    ev.attach(r);
    r->start();
    ASSERT_TRUE(waitFor(r, 60));
    EXPECT_EQ(ev.failed, 1);
    EXPECT_EQ(r->errorCode(), kErrorBodyTooLarge);
    EXPECT_TRUE(r->responseBody().empty());
    EXPECT_EQ(r->state(), HttpRequest::State::Failed);
  }
}

TEST_F(HttpLimits, EndlessDownloadStopsAtItsLimitAndLeavesNoFileBehind) {
  RawServer server(endlessBody);
  auto dest = home() / "Downloads/endless.txt";
  auto temp = home() / "Downloading/endless.txt.download";
  auto r = HttpRequest::create(server.url());
  r->setDownloadDestination(dest);
  r->setTemporaryFile(temp);
  r->setAddRange(false);
  r->setMaxBodyBytes(4 << 20);
  r->start();
  ASSERT_TRUE(waitFor(r, 60));
  EXPECT_EQ(r->errorCode(), kErrorBodyTooLarge);
  EXPECT_FALSE(std::filesystem::exists(dest));
  EXPECT_FALSE(std::filesystem::exists(temp));
}

TEST_F(HttpLimits, CompressedAnswerMayNotInflateBeyondItsRatio) {
  // 256 MiB of zeros travel as about 256 KB: a ratio near 1000.
  const std::string bomb = gzipOfZeros(256);
  ASSERT_LT(bomb.size(), 1u << 20);
  RawServer bombServer(gzipAnswer(bomb));
  const std::string small = gzipOfZeros(16);
  RawServer smallServer(gzipAnswer(small));
  struct Case {
    const RawServer& server;
    uint64_t maxBody;
    double ratio;  // 0: the default
    int error;
    size_t body;
  };
  const Case cases[] = {
      // The default ratio stops the bomb long before it reaches the body limit.
      {bombServer, 0, 0, kErrorInflationTooLarge, 0},
      // Even where the body limit would allow it.
      {bombServer, 1ull << 30, 0, kErrorInflationTooLarge, 0},
      // A request that allows a higher ratio gets its answer, within its body limit.
      {smallServer, 0, 2000, kErrorNone, 16u << 20},
      {smallServer, 8 << 20, 2000, kErrorBodyTooLarge, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.maxBody << " " << c.ratio);
    auto r = HttpRequest::create(c.server.url());
    r->setAddRange(false);
    if (c.maxBody) r->setMaxBodyBytes(c.maxBody);
    if (c.ratio) r->setMaxInflationRatio(c.ratio);
    r->start();
    ASSERT_TRUE(waitFor(r, 60));
    EXPECT_EQ(r->errorCode(), c.error);
    EXPECT_EQ(r->responseBody().size(), c.body);
    if (c.error == kErrorNone) {
      EXPECT_EQ(r->responseBody().find_first_not_of('\0'), std::string::npos);
    }
  }
}

}  // namespace
