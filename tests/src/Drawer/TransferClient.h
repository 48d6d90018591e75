#pragma once
// What the tests of a transfer server share (the book transfer, the font upload): a plain
// socket client over loopback that sends one request per connection and reads its answer to
// the end, the multipart body of an upload, and a loopback port held as another program
// would hold it. A fixture derives from TransferClient beside its test base, makes `transfer`
// and keeps `code`; one whose server answers through the main loop runs each exchange off it
// (`exchange` is virtual).
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "Drawer/TransferServer.h"
#include "base/Dispatch.h"
#include "base/RunLoop.h"

namespace transfertest {

struct Answer {
  int status = 0;
  std::string headers;
  std::string body;
};

using Files = std::vector<std::pair<std::string, std::string>>;  // name, bytes

inline sockaddr_in loopback(int port) {
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_port = htons(uint16_t(port));
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  return a;
}

// A connected socket to the loopback port, or -1.
inline int connectTo(int port) {
  int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in a = loopback(port);
  if (::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
    ::close(fd);
    return -1;
  }
  return fd;
}

inline bool listening(int port) {
  int fd = connectTo(port);
  if (fd < 0) return false;
  ::close(fd);
  return true;
}

inline void sendAll(int fd, const std::string& data) {
  size_t sent = 0;
  while (sent < data.size()) {
    ssize_t n = ::send(fd, data.data() + sent, data.size() - sent, MSG_NOSIGNAL);
    if (n <= 0) return;
    sent += size_t(n);
  }
}

// Sends `text` and reads the answer; with `cutOff` the connection is closed once it is sent
// (no answer).
inline Answer exchangeWith(int port, const std::string& text, bool cutOff = false) {
  int fd = connectTo(port);
  if (fd < 0) return {};
  sendAll(fd, text);
  if (cutOff) {
    ::shutdown(fd, SHUT_WR);
    ::close(fd);
    return {};
  }
  std::string all;
  char buffer[65536];
  ssize_t n;
  while ((n = ::recv(fd, buffer, sizeof buffer, 0)) > 0) all.append(buffer, size_t(n));
  ::close(fd);
  Answer answer;
  size_t end = all.find("\r\n\r\n");
  if (all.rfind("HTTP/1.1 ", 0) != 0 || end == std::string::npos) return answer;
  answer.status = std::stoi(all.substr(9, 3));
  answer.headers = all.substr(0, end);
  answer.body = all.substr(end + 4);
  return answer;
}

constexpr const char* kMultipartHeader = "Content-Type: multipart/form-data; boundary=B0undary\r\n";

// The multipart body of an upload of `files`, each a part "file" under its name.
inline std::string multipart(const Files& files) {
  std::string body;
  for (const auto& [name, data] : files)
    body += "--B0undary\r\nContent-Disposition: form-data; name=\"file\"; filename=\"" + name +
            "\"\r\nContent-Type: application/octet-stream\r\n\r\n" + data + "\r\n";
  return body + "--B0undary--\r\n";
}

inline std::string bytesOf(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// The names in a folder, sorted.
inline std::vector<std::string> namesIn(const std::filesystem::path& folder) {
  std::vector<std::string> names;
  for (const auto& e : std::filesystem::directory_iterator(folder)) names.push_back(e.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

// A loopback port bound and listened on, as another program holding the port; closed when it goes.
class HeldPort {
 public:
  HeldPort() {
    fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a = loopback(0);
    if (::bind(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 || ::listen(fd_, 1) != 0) return;
    socklen_t len = sizeof a;
    ::getsockname(fd_, reinterpret_cast<sockaddr*>(&a), &len);
    port_ = ntohs(a.sin_port);
  }
  ~HeldPort() { ::close(fd_); }
  HeldPort(const HeldPort&) = delete;
  HeldPort& operator=(const HeldPort&) = delete;
  // 0 when the port could not be held.
  int port() const { return port_; }

 private:
  int fd_ = -1;
  int port_ = 0;
};

// The code check as a request of a made-up peer meets it, without a socket: the status it
// would get (200: let in), the answer in `out` when given.
inline int tryCode(TransferServer& server, const std::string& peer, const std::string& given,
                   const std::string& cookie = {}, net::ServerResponse* out = nullptr) {
  net::ServerRequest r;
  r.method = "GET";
  r.path = "/files";
  r.headers = {{"Host", "127.0.0.1"}};
  if (!given.empty()) r.headers.emplace_back("X-Access-Code", given);
  if (!cookie.empty()) r.headers.emplace_back("Cookie", cookie);
  r.remoteAddress = peer;
  net::ServerResponse local;
  net::ServerResponse& answer = out ? *out : local;
  return server.authorize(r, answer) ? 200 : answer.status;
}

// Waits, without turning the main loop, until a task waits for it (a route handing its work to
// the main thread); false after 30 s.
inline bool mainLoopHasWork() {
  for (int i = 0; i < 30000; ++i) {
    if (base::RunLoop::main().isBusy()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return false;
}

// The two ways a route's wait for the main thread is let go, each run on the main thread while
// the route waits: the page closes its server, or the program ends.
struct WaitEnd {
  const char* what;
  void (*end)(TransferServer&);
};
inline const WaitEnd kWaitEnds[] = {
    {"the server stops", [](TransferServer& server) { server.stop(); }},
    {"the program ends", [](TransferServer&) { base::shutdown(); }},
};

// The n-th six-digit code that is not `code` (a guesser going through them in order).
inline std::string wrongCode(const std::string& code, int n) {
  char text[8];
  std::snprintf(text, sizeof text, "%06d", n % 1000000);
  if (text == code) std::snprintf(text, sizeof text, "%06d", (n + 1) % 1000000);
  return text;
}

// The made-up address number `n` (1,000 of them: 10.0.0.1 to 10.0.3.232).
inline std::string madeUpPeer(int n) {
  n %= 1000;
  return "10.0." + std::to_string(n / 250) + "." + std::to_string(n % 250 + 1);
}

// "pelmaro_transfer=VALUE" of an answer's "Set-Cookie" (the text of a "Cookie" header), or empty.
inline std::string cookieIn(const std::string& headers) {
  const std::string name = std::string(TransferServer::kCookieName) + "=";
  const size_t at = headers.find(name);
  if (at == std::string::npos) return {};
  return headers.substr(at, headers.find_first_of(";\r", at) - at);
}

class TransferClient {
 protected:
  virtual ~TransferClient() = default;

  // One exchange with the server; runs on the calling thread.
  virtual Answer exchange(const std::string& text, bool cutOff) { return exchangeWith(transfer->port(), text, cutOff); }

  // A request to the server under test: Host "<host>:<port>", "Connection: close", the extra
  // headers, and on POST the length of the whole body, of which a cut-off request sends half.
  Answer request(const std::string& method, const std::string& target, const std::string& body = {},
                 const std::string& extraHeaders = {}, const std::string& host = "127.0.0.1", bool cutOff = false) {
    std::string text = method + " " + target + " HTTP/1.1\r\nHost: " + host + ":" + std::to_string(transfer->port()) +
                       "\r\nConnection: close\r\n" + extraHeaders;
    if (method == "POST") text += "Content-Length: " + std::to_string(body.size()) + "\r\n";
    text += "\r\n" + (cutOff ? body.substr(0, body.size() / 2) : body);
    return exchange(text, cutOff);
  }
  Answer upload(const Files& files, const std::string& target, bool cutOff = false) {
    return request("POST", target, multipart(files), kMultipartHeader, "127.0.0.1", cutOff);
  }
  // `path` with the access code as the query's "k".
  std::string withCode(const std::string& path) const {
    return path + (path.find('?') == std::string::npos ? "?" : "&") + "k=" + code;
  }

  std::unique_ptr<TransferServer> transfer;
  std::string code;
};

}  // namespace transfertest
