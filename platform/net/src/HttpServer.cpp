#include "net/HttpServer.h"

#include <arpa/inet.h>
#include <httplib.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <deque>
#include <optional>
#include <tuple>
#include <unordered_map>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <cstdio>
#include <fstream>
#include <mutex>
#include <regex>
#include <sstream>
#include <thread>

#include <base/Files.h>
#include <base/Log.h>

#include "HttpInternal.h"

namespace net {
namespace {

namespace fs = std::filesystem;

int hexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

std::string decodeComponent(std::string_view s, bool plusIsSpace) {
  std::string out;
  out.reserve(s.size());
  for (size_t i = 0; i < s.size(); ++i) {
    char c = s[i];
    if (c == '%' && i + 2 < s.size() && hexValue(s[i + 1]) >= 0 && hexValue(s[i + 2]) >= 0) {
      out.push_back(static_cast<char>(hexValue(s[i + 1]) * 16 + hexValue(s[i + 2])));
      i += 2;
    } else if (c == '+' && plusIsSpace) {
      out.push_back(' ');
    } else {
      out.push_back(c);
    }
  }
  return out;
}

void parsePairs(std::string_view text, std::vector<std::pair<std::string, std::string>>& out) {
  size_t pos = 0;
  while (pos <= text.size()) {
    size_t amp = text.find('&', pos);
    std::string_view item = text.substr(pos, amp == std::string_view::npos ? std::string_view::npos : amp - pos);
    if (!item.empty()) {
      size_t eq = item.find('=');
      std::string key = decodeComponent(item.substr(0, eq), true);
      std::string value = eq == std::string_view::npos ? std::string() : decodeComponent(item.substr(eq + 1), true);
      out.emplace_back(std::move(key), std::move(value));
    }
    if (amp == std::string_view::npos) break;
    pos = amp + 1;
  }
}

std::string safeName(const std::string& filename) {
  std::string base = fs::path(filename).filename().string();
  std::string out;
  for (char c : base) {
    unsigned char u = static_cast<unsigned char>(c);
    out.push_back((std::isalnum(u) || c == '.' || c == '-' || c == '_') ? c : '_');
  }
  while (!out.empty() && out.front() == '.') out.erase(0, 1);
  if (out.size() > 80) out = out.substr(out.size() - 80);
  return out.empty() ? "part" : out;
}

struct Route {
  std::string method;
  std::string text;
  std::regex pattern;
  ServerHandler handler;
  std::optional<fs::path> uploadFolder;
  ReceiverFactory receiver;
};

// A body left unread by the answer (a refusal) closes its connection: before that, at most this
// much more of it is read and dropped, for at most this long, so that a client still sending
// small bodies gets the answer instead of a reset connection.
constexpr size_t kDrainLimit = 8 * 1024;
constexpr double kDrainSeconds = 1;
// A chunked body's size line (with its extensions) and the line ending each chunk's data.
constexpr size_t kMaxChunkLine = 256;

}  // namespace

std::optional<std::string> ServerRequest::header(std::string_view name) const { return headerValue(headers, name); }

std::optional<std::string> ServerRequest::param(const std::string& name) const {
  for (const auto& [k, v] : params) {
    if (k == name) return v;
  }
  return std::nullopt;
}

void ServerResponse::setHeader(const std::string& name, std::string value) {
  headers.erase(std::remove_if(headers.begin(), headers.end(), [&](const auto& p) { return iequals(p.first, name); }),
                headers.end());
  headers.emplace_back(name, std::move(value));
}

namespace {

// The part of an n-byte answer that a single "Range: bytes=a-b" asks for.
struct RangePick {
  int status = 200;  // 200 whole, 206 slice, 416 past the end
  uint64_t start = 0;
  uint64_t length = 0;
};

RangePick pickRange(const ServerRequest& request, uint64_t n) {
  RangePick pick{200, 0, n};
  auto range = request.header("Range");
  if (!range || range->rfind("bytes=", 0) != 0 || range->find(',') != std::string::npos) return pick;
  std::string spec = range->substr(6);
  size_t dash = spec.find('-');
  if (dash == std::string::npos) return pick;
  std::string a = spec.substr(0, dash), b = spec.substr(dash + 1);
  uint64_t start = 0, end = n ? n - 1 : 0;
  if (a.empty()) {  // suffix: the last b bytes
    if (b.empty()) return pick;
    uint64_t len = std::strtoull(b.c_str(), nullptr, 10);
    start = len >= n ? 0 : n - len;
  } else {
    start = std::strtoull(a.c_str(), nullptr, 10);
    if (!b.empty()) {
      uint64_t last = std::strtoull(b.c_str(), nullptr, 10);
      if (last < start) return pick;
      end = std::min(end, last);
    }
  }
  if (start >= n) return RangePick{416, 0, 0};
  return RangePick{206, start, end - start + 1};
}

void applyRange(ServerResponse& res, const RangePick& pick, uint64_t n) {
  res.status = pick.status;
  res.allowCompression = res.allowCompression && pick.status == 200;
  if (pick.status == 416) {
    res.setHeader("Content-Range", "bytes */" + std::to_string(n));
  } else if (pick.status == 206) {
    res.setHeader("Content-Range", "bytes " + std::to_string(pick.start) + "-" +
                                       std::to_string(pick.start + pick.length - 1) + "/" + std::to_string(n));
  }
}

std::string typeForFile(const fs::path& file) {
  std::string ext = file.extension().string();
  std::transform(ext.begin(), ext.end(), ext.begin(), ::tolower);
  if (ext == ".json") return "application/json";
  if (ext == ".txt") return "text/plain; charset=utf-8";
  if (ext == ".html" || ext == ".htm") return "text/html; charset=utf-8";
  if (ext == ".png") return "image/png";
  if (ext == ".jpg" || ext == ".jpeg") return "image/jpeg";
  if (ext == ".css") return "text/css";
  if (ext == ".js") return "application/javascript";
  return "application/octet-stream";
}

}  // namespace

void ServerResponse::setRangedContent(const ServerRequest& request, std::string data, std::string type,
                                      bool ignoreRange) {
  contentType = std::move(type);
  status = 200;
  if (ignoreRange) {
    body = std::move(data);
    return;
  }
  setHeader("Accept-Ranges", "bytes");
  if (request.header("Range")) allowCompression = false;
  RangePick pick = pickRange(request, data.size());
  applyRange(*this, pick, data.size());
  body = pick.status == 200 ? std::move(data) : data.substr(pick.start, pick.length);
}

void ServerResponse::setFile(const ServerRequest& request, const fs::path& file, std::string type, bool ignoreRange) {
  std::error_code ec;
  uint64_t size = fs::is_regular_file(file, ec) ? fs::file_size(file, ec) : 0;
  std::ifstream in(file, std::ios::binary);
  if (ec || !in) {
    status = 404;
    body = "not found";
    return;
  }
  if (type.empty()) type = typeForFile(file);
  if (size <= (1u << 20)) {
    std::ostringstream ss;
    ss << in.rdbuf();
    setRangedContent(request, ss.str(), std::move(type), ignoreRange);
    return;
  }
  contentType = std::move(type);
  allowCompression = false;
  RangePick pick{200, 0, size};
  if (!ignoreRange) {
    setHeader("Accept-Ranges", "bytes");
    pick = pickRange(request, size);
    applyRange(*this, pick, size);
  } else {
    status = 200;
  }
  body.clear();
  if (pick.status != 416) {
    streamFile = file;
    streamOffset = pick.start;
    streamLength = pick.length;
  }
}

namespace {

// ---------------------------------------------------------------- connections under limits

double steadySeconds() {
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// Where a request's head ends, as the parser ends it (at the first line that is exactly CR LF
// after the request line), and whether it grew past the limits on the way: what the stream
// reading a connection counts, and what the watcher counts of a head that arrives before the
// connection has a thread.
struct HeadScan {
  enum class Step { More, End, TooLarge };
  size_t bytes = 0, lines = 0, lineLength = 0;
  char last = 0;

  // Takes bytes up to the end of the head (or the byte past a limit): how many it took, and
  // `step` says why it stopped.
  size_t take(const char* p, size_t n, const ServerLimits& limits, Step& step) {
    for (size_t i = 0; i < n; ++i) {
      ++bytes;
      const char c = p[i];
      if (c == '\n') {
        if (lines > 0 && lineLength == 1 && last == '\r') {  // the empty line: the head is in
          step = Step::End;
          return i + 1;
        }
        ++lines;
        lineLength = 0;
      } else {
        ++lineLength;
      }
      last = c;
      // The request line and the headers.
      if (bytes > limits.maxHeaderBytes || lines > limits.maxHeaderCount + 1) {
        step = Step::TooLarge;
        return i + 1;
      }
    }
    step = Step::More;
    return n;
  }
};

// One connection's bytes read under the server's limits (ServerLimits): the request line and
// headers within a deadline and under a size and a count (431 otherwise, answered here, before
// any route sees the request), a body at a minimum average rate after a grace period. The head
// ends where the parser ends it, at the first line that is exactly CR LF: a line ended by a
// bare LF is skipped by the parser and counted here as a header line like any other. A body is
// read as its headers frame it: Content-Length bytes, chunks (whose size lines are bounded:
// 400 otherwise), or nothing at all. A stream that broke a limit, or was cut, is dead: it
// reads and writes nothing more.
class LimitedStream : public httplib::Stream {
 public:
  LimitedStream(const ServerLimits& limits, double readTimeout) : limits_(limits), readTimeout_(readTimeout) {}

  ssize_t read(char* ptr, size_t size) override {
    if (dead_) return -1;
    if (responded_) beginRequest();
    if (!inHead_) {
      size = bodyWindow(size);
      if (size == 0) return 0;  // the body is all read (or there is none)
    }
    const ssize_t n = rawRead(ptr, size, deadline());
    if (n < 0) {
      dead_ = true;
      return -1;
    }
    if (n > 0 && !account(ptr, size_t(n))) return -1;
    return n;
  }
  ssize_t write(const char* ptr, size_t size) override {
    if (dead_) return -1;
    // "100 Continue" asks for the body of the request: its answer is still to come.
    if (continuePending_) {
      continuePending_ = false;
      return rawWrite(ptr, size);
    }
    responded_ = true;
    return rawWrite(ptr, size);
  }

  // Once the headers are parsed, before any of the body is read: how it is framed.
  void beginBody(const httplib::Request& request) {
    continuePending_ = request.get_header_value("Expect") == "100-continue";
    if (iequals(request.get_header_value("Transfer-Encoding"), "chunked")) {
      framing_ = Framing::Chunked;
      chunkStep_ = ChunkStep::SizeLine;
      line_.clear();
    } else if (request.has_header("Content-Length")) {
      framing_ = Framing::Sized;
      bodyLeft_ = std::strtoull(request.get_header_value("Content-Length").c_str(), nullptr, 10);
    } else {
      framing_ = Framing::None;  // a request without a length has no body
    }
  }
  // Whether the answer left some of the request's body unread.
  bool bodyPending() const {
    if (framing_ == Framing::Sized) return bodyLeft_ > 0;
    if (framing_ == Framing::Chunked) return chunkStep_ != ChunkStep::Done;
    return false;
  }
  // Reads and drops what is left of the body: at most `limit` bytes, for at most `seconds`.
  void dropBody(size_t limit, double seconds) {
    const double until = now() + seconds;
    char buffer[4096];
    size_t dropped = 0;
    while (!dead_ && dropped < limit && bodyPending()) {
      const size_t want = bodyWindow(std::min(sizeof buffer, limit - dropped));
      if (want == 0) break;
      const ssize_t n = rawRead(buffer, want, std::min(until, deadline()));
      if (n <= 0) break;
      dropped += size_t(n);
      bodyBytes_ += uint64_t(n);
      frame(buffer, size_t(n));
    }
  }

  bool dead() const { return dead_; }
  // For the choice of a connection to cut: whether it still waits for its headers, since when.
  bool waitingForHead() const { return inHead_; }
  double headSince() const { return headStart_; }

 protected:
  // The clock of the deadlines, in seconds.
  virtual double now() const = 0;
  // Up to `size` bytes; 0 at the end of the input, -1 when nothing came by `deadline` (or the
  // connection failed).
  virtual ssize_t rawRead(char* ptr, size_t size, double deadline) = 0;
  virtual ssize_t rawWrite(const char* ptr, size_t size) = 0;
  // The first request's head is due `headerSeconds` after `since` (the connection's accept; or
  // when it was taken up, for a head that had all arrived by then).
  void start(double since) {
    beginRequest();
    headStart_ = since;
  }

 private:
  enum class Framing { Unknown, None, Sized, Chunked };
  // Where a chunked body is, as the parser reads it: a size line, its data, the line ending
  // the data (CR LF, or the body ends there), the line after the last chunk; or a size line
  // that was none, where the parser gave up on the body.
  enum class ChunkStep { SizeLine, Data, DataEnd, LastLine, Done, Broken };

  void beginRequest() {
    responded_ = continuePending_ = false;
    inHead_ = true;
    headStart_ = now();
    head_ = HeadScan{};
    framing_ = Framing::Unknown;
  }
  double deadline() const {
    double limit = now() + readTimeout_;
    if (inHead_) return std::min(limit, headStart_ + limits_.headerSeconds);
    if (limits_.minBodyBytesPerSecond > 0)
      limit =
          std::min(limit, bodyStart_ + limits_.bodyGraceSeconds + double(bodyBytes_) / limits_.minBodyBytesPerSecond);
    return limit;
  }
  // How much of a read of `size` the body's framing lets through now: the parser reads the
  // lines of a chunked body a byte at a time, and never past the end of the body.
  size_t bodyWindow(size_t size) const {
    switch (framing_) {
      case Framing::None:
        return 0;
      case Framing::Sized:
        return size_t(std::min<uint64_t>(size, bodyLeft_));
      case Framing::Chunked:
        if (chunkStep_ == ChunkStep::Done || chunkStep_ == ChunkStep::Broken) return 0;
        if (chunkStep_ == ChunkStep::Data) return size_t(std::min<uint64_t>(size, chunkLeft_));
        return std::min<size_t>(size, 1);
      case Framing::Unknown:
        break;
    }
    return size;
  }
  // Counts what was read; false (the refusal answered) when the head grew past its limits or a
  // chunk's line past its bound.
  bool account(const char* bytes, size_t n) {
    if (!inHead_) {
      bodyBytes_ += n;
      return frame(bytes, n);
    }
    HeadScan::Step step;
    const size_t taken = head_.take(bytes, n, limits_, step);
    if (step == HeadScan::Step::TooLarge) {
      return refuse(
          "HTTP/1.1 431 Request Header Fields Too Large\r\nContent-Type: text/plain; charset=utf-8\r\n"
          "Content-Length: 25\r\nConnection: close\r\n\r\nrequest headers too large");
    }
    if (step == HeadScan::Step::End) {
      inHead_ = false;
      bodyStart_ = now();
      bodyBytes_ = n - taken;
      return frame(bytes + taken, n - taken);
    }
    return true;
  }
  // Follows a body's framing over bytes just read.
  bool frame(const char* bytes, size_t n) {
    if (framing_ == Framing::Sized) {
      bodyLeft_ -= std::min<uint64_t>(n, bodyLeft_);
    } else if (framing_ == Framing::Chunked) {
      for (size_t i = 0; i < n && chunkStep_ != ChunkStep::Done && chunkStep_ != ChunkStep::Broken; ++i) {
        if (chunkStep_ == ChunkStep::Data) {
          const size_t take = size_t(std::min<uint64_t>(chunkLeft_, n - i));
          chunkLeft_ -= take;
          i += take - 1;
          if (chunkLeft_ == 0) chunkStep_ = ChunkStep::DataEnd;
          continue;
        }
        line_.push_back(bytes[i]);
        if (bytes[i] == '\n') {
          endChunkLine();
        } else if (line_.size() > kMaxChunkLine) {
          return refuse(
              "HTTP/1.1 400 Bad Request\r\nContent-Type: text/plain; charset=utf-8\r\n"
              "Content-Length: 20\r\nConnection: close\r\n\r\nchunk line too long\n");
        }
      }
    }
    return true;
  }
  // A chunked body's line is in: the next step, as the parser takes it.
  void endChunkLine() {
    switch (chunkStep_) {
      case ChunkStep::SizeLine: {
        char* end = nullptr;
        const unsigned long size = std::strtoul(line_.c_str(), &end, 16);
        if (end == line_.c_str() || size == ULONG_MAX) {
          chunkStep_ = ChunkStep::Broken;  // not a size: the parser stops reading
        } else if (size == 0) {
          chunkStep_ = ChunkStep::LastLine;
        } else {
          chunkLeft_ = size;
          chunkStep_ = ChunkStep::Data;
        }
        break;
      }
      case ChunkStep::DataEnd:
        chunkStep_ = line_ == "\r\n" ? ChunkStep::SizeLine : ChunkStep::Done;
        break;
      default:
        chunkStep_ = ChunkStep::Done;
        break;
    }
    line_.clear();
  }
  bool refuse(const char* answer) {
    if (!responded_) rawWrite(answer, std::strlen(answer));
    dead_ = true;
    return false;
  }

  const ServerLimits limits_;
  const double readTimeout_;
  bool dead_ = false;
  bool responded_ = false;
  bool continuePending_ = false;
  std::atomic<bool> inHead_{true};
  std::atomic<double> headStart_{0};
  HeadScan head_;
  double bodyStart_ = 0;
  uint64_t bodyBytes_ = 0;
  Framing framing_ = Framing::Unknown;
  uint64_t bodyLeft_ = 0;
  ChunkStep chunkStep_ = ChunkStep::Done;
  uint64_t chunkLeft_ = 0;
  std::string line_;
};

// A connection's socket, after the bytes `arrived` that were read from it before (the head).
class SocketConnection : public LimitedStream {
 public:
  SocketConnection(int sock, const ServerLimits& limits, const std::atomic<bool>& stopping, double headSince,
                   std::string arrived)
      : LimitedStream(limits, kReadTimeout), sock_(sock), stopping_(stopping), buffer_(std::move(arrived)) {
    len_ = buffer_.size();
    if (buffer_.size() < kBufferSize) buffer_.resize(kBufferSize);
    start(headSince);
  }
  int fd() const { return sock_; }

  bool is_readable() const override { return pos_ < len_ || waitFor(POLLIN, kReadTimeout); }
  bool is_writable() const override { return !dead() && !stopping_ && waitFor(POLLOUT, kWriteTimeout); }
  void get_remote_ip_and_port(std::string& ip, int& port) const override { addressOf(true, ip, port); }
  void get_local_ip_and_port(std::string& ip, int& port) const override { addressOf(false, ip, port); }
  socket_t socket() const override { return sock_; }
  // Waits until the next request of a kept-alive connection begins to arrive.
  bool waitForMore(double seconds) const { return pos_ < len_ || waitFor(POLLIN, seconds); }

 protected:
  double now() const override { return steadySeconds(); }
  ssize_t rawRead(char* ptr, size_t size, double deadline) override {
    while (pos_ == len_) {
      if (stopping_) return -1;
      // What has arrived is read before the deadline is judged: bytes that came in time are
      // not late for having waited here.
      const ssize_t n = ::recv(sock_, buffer_.data(), buffer_.size(), MSG_DONTWAIT);
      if (n > 0) {
        pos_ = 0;
        len_ = size_t(n);
        break;
      }
      if (n == 0) return 0;
      if (errno == EINTR) continue;
      if (errno != EAGAIN && errno != EWOULDBLOCK) return -1;
      const double wait = deadline - now();
      if (wait <= 0) return -1;
      pollfd p{sock_, POLLIN, 0};
      if (::poll(&p, 1, int(std::min(wait, 0.25) * 1000) + 1) < 0 && errno != EINTR) return -1;
    }
    const size_t n = std::min(size, len_ - pos_);
    std::memcpy(ptr, buffer_.data() + pos_, n);
    pos_ += n;
    return ssize_t(n);
  }
  ssize_t rawWrite(const char* ptr, size_t size) override {
    size_t sent = 0;
    while (sent < size) {
      if (!waitFor(POLLOUT, kWriteTimeout)) return -1;
      const ssize_t n = ::send(sock_, ptr + sent, size - sent, MSG_NOSIGNAL);
      if (n < 0 && (errno == EINTR || errno == EAGAIN)) continue;
      if (n <= 0) return -1;
      sent += size_t(n);
    }
    return ssize_t(sent);
  }

 private:
  static constexpr double kReadTimeout = 5;
  static constexpr double kWriteTimeout = 5;
  static constexpr size_t kBufferSize = 16 * 1024;

  bool waitFor(short events, double seconds) const {
    pollfd p{sock_, events, 0};
    int ready;
    do {
      ready = ::poll(&p, 1, int(seconds * 1000));
    } while (ready < 0 && errno == EINTR);
    return ready > 0 && !(p.revents & (POLLERR | POLLNVAL)) && (events != POLLOUT || !(p.revents & POLLHUP));
  }
  void addressOf(bool remote, std::string& ip, int& port) const {
    sockaddr_storage a{};
    socklen_t len = sizeof a;
    int got = remote ? ::getpeername(sock_, reinterpret_cast<sockaddr*>(&a), &len)
                     : ::getsockname(sock_, reinterpret_cast<sockaddr*>(&a), &len);
    if (got != 0) return;
    char text[INET6_ADDRSTRLEN] = {};
    if (a.ss_family == AF_INET) {
      auto* v4 = reinterpret_cast<sockaddr_in*>(&a);
      ::inet_ntop(AF_INET, &v4->sin_addr, text, sizeof text);
      port = ntohs(v4->sin_port);
    } else if (a.ss_family == AF_INET6) {
      auto* v6 = reinterpret_cast<sockaddr_in6*>(&a);
      ::inet_ntop(AF_INET6, &v6->sin6_addr, text, sizeof text);
      port = ntohs(v6->sin6_port);
    }
    ip = text;
  }

  int sock_;
  const std::atomic<bool>& stopping_;
  std::string buffer_;
  size_t pos_ = 0, len_ = 0;
};

// A connection whose incoming bytes are a string and whose outgoing bytes are kept; its clock
// stands still but for the pauses it is given.
class BytesStream : public LimitedStream {
 public:
  BytesStream(std::string_view input, const ServerLimits& limits, std::vector<std::pair<size_t, double>> pauses)
      : LimitedStream(limits, 5), input_(input), pauses_(std::move(pauses)) {
    start(0);
  }
  bool is_readable() const override { return position_ < input_.size(); }
  bool is_writable() const override { return !dead(); }
  void get_remote_ip_and_port(std::string& ip, int& port) const override {
    ip = "127.0.0.1";
    port = 0;
  }
  void get_local_ip_and_port(std::string& ip, int& port) const override {
    ip = "127.0.0.1";
    port = 0;
  }
  socket_t socket() const override { return INVALID_SOCKET; }
  // How many of the input's bytes were read, and the clock now.
  size_t consumed() const { return position_; }
  double clock() const { return clock_; }

  std::string output;

 protected:
  double now() const override { return clock_; }
  ssize_t rawRead(char* ptr, size_t size, double deadline) override {
    while (next_ < pauses_.size() && pauses_[next_].first <= position_)
      clock_ += std::max(0.0, pauses_[next_++].second);
    if (clock_ > deadline) return -1;
    size_t n = std::min(size, input_.size() - position_);
    if (next_ < pauses_.size()) n = std::min(n, pauses_[next_].first - position_);
    std::memcpy(ptr, input_.data() + position_, n);
    position_ += n;
    return ssize_t(n);
  }
  ssize_t rawWrite(const char* ptr, size_t size) override {
    output.append(ptr, size);
    return ssize_t(size);
  }

 private:
  std::string_view input_;
  std::vector<std::pair<size_t, double>> pauses_;
  size_t position_ = 0;
  size_t next_ = 0;
  double clock_ = 0;
};

// The library's accept loop hands each new socket over at once (to HttpServer::Impl::admit):
// nothing queues here, so no connection waits in line for a handler thread before its bytes.
class AdmitAtOnce : public httplib::TaskQueue {
 public:
  void enqueue(std::function<void()> fn) override { fn(); }
  void shutdown() override {}
};

// One accepted connection until it is closed. It waits (watched, no thread of its own) while
// its head arrives, which the watcher reads; then is ready (queued for a handler thread), then
// served.
struct Connection {
  enum class State { Waiting, Ready, Serving };
  // Whether the request being served carries access (HttpServer::setAccessCheck).
  enum class Access { Unknown, Carried, Missing };
  int fd = -1;
  std::string address;  // the peer's
  double acceptedAt = 0;
  State state = State::Waiting;
  bool cut = false;
  // While it waits: what the watcher read of it, and whether that holds the whole head.
  std::string arrived;
  HeadScan scan;
  bool headIn = false;
  // While served.
  SocketConnection* stream = nullptr;
  Access access = Access::Unknown;
  double accessSince = 0;  // when the access check looked at the request
  bool answered = false;   // the answer is sent and the rest of the body dropped
  double answeredAt = 0;
};
using ConnectionPtr = std::shared_ptr<Connection>;

std::string peerAddress(int sock) {
  sockaddr_storage a{};
  socklen_t len = sizeof a;
  if (::getpeername(sock, reinterpret_cast<sockaddr*>(&a), &len) != 0) return {};
  char text[INET6_ADDRSTRLEN] = {};
  if (a.ss_family == AF_INET) {
    ::inet_ntop(AF_INET, &reinterpret_cast<sockaddr_in*>(&a)->sin_addr, text, sizeof text);
  } else if (a.ss_family == AF_INET6) {
    ::inet_ntop(AF_INET6, &reinterpret_cast<sockaddr_in6*>(&a)->sin6_addr, text, sizeof text);
  }
  return text;
}

// Whether bytes (or the peer's end) wait to be read, without waiting.
bool hasInput(int fd) {
  pollfd p{fd, POLLIN, 0};
  return ::poll(&p, 1, 0) > 0;
}

// On the watcher: reads what came of a waiting connection's head. True when the connection
// needs a thread now: its head is in (or grew past a limit, to be refused), or its peer ended
// or failed.
bool readHead(Connection& c, const ServerLimits& limits) {
  char buffer[16 * 1024];
  const ssize_t n = ::recv(c.fd, buffer, sizeof buffer, MSG_DONTWAIT);
  if (n < 0) return errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR;
  if (n == 0) return true;
  c.arrived.append(buffer, size_t(n));
  HeadScan::Step step;
  c.scan.take(buffer, size_t(n), limits, step);
  c.headIn = step == HeadScan::Step::End;
  return step != HeadScan::Step::More;
}

// The connection a handler thread serves (null elsewhere, as in serveBytes).
thread_local Connection* servedConnection = nullptr;

// A request as routes see it, without its body.
ServerRequest requestOf(const httplib::Request& req) {
  ServerRequest r;
  r.method = req.method;
  r.path = req.path;
  const std::string& target = req.target;
  size_t q = target.find('?');
  r.rawPath = target.substr(0, q);
  r.query = q == std::string::npos ? std::string() : target.substr(q + 1);
  parsePairs(r.query, r.params);
  for (const auto& [k, v] : req.headers) {
    // the library's own pseudo headers
    if (k == "REMOTE_ADDR" || k == "REMOTE_PORT" || k == "LOCAL_ADDR" || k == "LOCAL_PORT") continue;
    r.headers.emplace_back(k, v);
  }
  r.remoteAddress = req.remote_addr;
  return r;
}

// The library's server with its request processing reachable for one connection of given
// bytes, and its connections served under the limits.
class FeedableServer : public httplib::Server {
 public:
  using httplib::Server::process_request;
  std::function<void(int)> admit;
  size_t keepAliveCount() const { return keep_alive_max_count_; }
  double keepAliveSeconds() const { return double(keep_alive_timeout_sec_); }

 private:
  bool process_and_close_socket(socket_t sock) override {
    admit(sock);
    return true;
  }
};

}  // namespace

struct HttpServer::Impl {
  FeedableServer server;
  bool handlersInstalled = false;
  std::thread thread;
  std::mutex routesMutex;  // routes may be added while serving
  std::vector<Route> routes;
  ServerHandler fallback;
  std::function<void(const ServerRequest&, const ServerResponse&)> observer;
  std::function<bool(const ServerRequest&)> accessCheck;  // set before start
  std::atomic<bool> stopping{false};
  std::atomic<bool> running{false};
  std::mutex sleepMutex;
  std::condition_variable sleepCv;
  int threads = 8;
  bool keepAlive = false;
  ServerLimits limits;
  std::string host;
  int port = -1;
  int listening = -1;      // the listening socket, once made
  std::string startError;  // why the last start failed
  std::atomic<uint64_t> uploadCounter{0};
  // Every accepted connection not yet closed. A socket is cut (shut down) only while it is
  // listed here, so a number the system hands out again is never touched; it is closed by the
  // thread that watches or serves it, after it is taken off the list.
  std::mutex connectionsMutex;
  std::condition_variable readyCv;
  std::vector<ConnectionPtr> connections;
  std::deque<ConnectionPtr> ready;
  int busy = 0;  // handler threads serving a connection
  bool serving = false;
  int wake = -1;  // wakes the watcher when a connection comes or goes
  std::thread watcher;
  std::vector<std::thread> workers;

  // On the accept loop: takes a new connection in, within the caps (see ServerLimits).
  void admit(int sock);
  // Watches the connections whose head is still to come, reading it as it arrives: those whose
  // head is in go to the handler threads, those past their head deadline (or cut) are closed.
  void watch();
  // A handler thread: serves ready connections one after another.
  void work();
  void serve(Connection& connection);
  void wakeWatcher();
  // Lock held: the connections of `address` (all when null) not cut.
  size_t countOpen(const std::string* address) const;
  // Lock held: whether `c` may be cut to make room, and in which order (the lesser first): idle
  // (its head still to come and nothing unread, or awaited on a thread for evictAfterSeconds),
  // then answered (its answer sent, or its request refused access evictAfterSeconds ago), each
  // longest first; last, one waiting for a thread with its head in, the latest first. Never a
  // request that carries access or is being looked at.
  std::optional<std::pair<int, double>> roomIn(const Connection& c, double now) const;
  // Lock held: cuts one connection of `address` to make room for a new one; when null, one of
  // the address that holds the most connections that may go. False when none may.
  bool cutForRoom(const std::string* address);
  void cut(Connection& c);
  // Lock held: takes a connection off the list (its closer closes it).
  void forget(const ConnectionPtr& connection);
  // While ready connections would leave no handler thread free, cuts connections on threads
  // that may go (see roomIn).
  void makeRoom();
  void cutConnections();
  void startServing();
  void stopServing();
  // Refuses, before the body is read, what no route may take (see ServerLimits).
  bool refuseEarly(const httplib::Request& req, httplib::Response& res);

  bool sleepFor(double seconds) {
    std::unique_lock<std::mutex> lock(sleepMutex);
    auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    return !sleepCv.wait_until(lock, until, [&] { return stopping.load(); });
  }

  void dispatch(const httplib::Request& req, httplib::Response& res, const httplib::ContentReader* reader);
  // Hands every request of the library's server to dispatch (once).
  void installHandlers();
};

void HttpServer::Impl::admit(int sock) {
  auto connection = std::make_shared<Connection>();
  connection->fd = sock;
  connection->address = peerAddress(sock);
  connection->acceptedAt = steadySeconds();
  bool taken = false;
  {
    std::lock_guard<std::mutex> lock(connectionsMutex);
    taken = serving && !stopping;
    if (taken && countOpen(&connection->address) >= limits.maxConnectionsPerAddress)
      taken = cutForRoom(&connection->address);
    if (taken && countOpen(nullptr) >= limits.maxConnections) taken = cutForRoom(nullptr);
    if (taken) connections.push_back(connection);
  }
  if (!taken) {
    ::close(sock);  // nothing may go to make room for it
    return;
  }
  wakeWatcher();
}

size_t HttpServer::Impl::countOpen(const std::string* address) const {
  size_t n = 0;
  for (const auto& c : connections) n += !c->cut && (!address || c->address == *address);
  return n;
}

std::optional<std::pair<int, double>> HttpServer::Impl::roomIn(const Connection& c, double now) const {
  if (c.cut) return std::nullopt;
  const double before = now - limits.evictAfterSeconds;
  // A head that is in and waits for a thread (or bytes not read yet, which may be one) goes only
  // when nothing else may, the last come first: whether it carries access is not known yet.
  if (c.state == Connection::State::Ready || (c.state == Connection::State::Waiting && hasInput(c.fd)))
    return std::make_pair(2, -c.acceptedAt);
  if (c.state == Connection::State::Waiting) return std::make_pair(0, c.acceptedAt);
  if (c.answered) return std::make_pair(1, c.answeredAt);
  if (c.stream && c.stream->waitingForHead() && c.stream->headSince() <= before)
    return std::make_pair(0, c.stream->headSince());
  if (c.access == Connection::Access::Missing && c.accessSince <= before) return std::make_pair(1, c.accessSince);
  return std::nullopt;
}

bool HttpServer::Impl::cutForRoom(const std::string* address) {
  const double now = steadySeconds();
  std::unordered_map<std::string, size_t> held;
  if (!address) {
    for (const auto& c : connections) held[c->address] += !c->cut;
  }
  Connection* victim = nullptr;
  std::tuple<size_t, int, double> best;  // how many its address holds (inverted), then roomIn's order
  for (const auto& c : connections) {
    if (address && c->address != *address) continue;
    const auto room = roomIn(*c, now);
    if (!room) continue;
    const std::tuple<size_t, int, double> key{address ? 0 : SIZE_MAX - held[c->address], room->first, room->second};
    if (!victim || key < best) {
      victim = c.get();
      best = key;
    }
  }
  if (!victim) return false;
  cut(*victim);
  return true;
}

void HttpServer::Impl::cut(Connection& c) {
  c.cut = true;
  ::shutdown(c.fd, SHUT_RDWR);
}

void HttpServer::Impl::forget(const ConnectionPtr& connection) {
  connections.erase(std::remove(connections.begin(), connections.end(), connection), connections.end());
}

void HttpServer::Impl::wakeWatcher() {
  if (wake < 0) return;
  const uint64_t one = 1;
  const ssize_t written = ::write(wake, &one, sizeof one);
  (void)written;  // a counter that is full wakes the watcher all the same
}

void HttpServer::Impl::watch() {
  std::vector<pollfd> fds;
  std::vector<ConnectionPtr> watched, closing;
  std::vector<char> due;  // whether a watched connection needs a thread now
  for (;;) {
    double timeout = 10;
    fds.clear();
    watched.clear();
    closing.clear();
    {
      std::lock_guard<std::mutex> lock(connectionsMutex);
      if (!serving) break;
      const double now = steadySeconds();
      for (const auto& c : connections) {
        if (c->state != Connection::State::Waiting) continue;
        const double deadline = c->acceptedAt + limits.headerSeconds;
        if (c->cut || now >= deadline) {
          closing.push_back(c);
          continue;
        }
        watched.push_back(c);
        fds.push_back(pollfd{c->fd, POLLIN, 0});
        timeout = std::min(timeout, deadline - now);
      }
      for (const auto& c : closing) forget(c);
      // Connections waiting for a thread: those on threads may come to be cut for them.
      if (!ready.empty()) timeout = std::min(timeout, std::max(0.05, limits.evictAfterSeconds / 2));
    }
    for (const auto& c : closing) ::close(c->fd);  // unanswered, as any head past its deadline
    fds.push_back(pollfd{wake, POLLIN, 0});
    if (::poll(fds.data(), fds.size(), int(timeout * 1000) + 1) < 0 && errno != EINTR) break;
    if (fds.back().revents) {
      uint64_t count;
      const ssize_t got = ::read(wake, &count, sizeof count);
      (void)got;
    }
    // Only this thread reads a waiting connection; a cut one reads its end.
    due.assign(watched.size(), 0);
    for (size_t i = 0; i < watched.size(); ++i) {
      if (fds[i].revents) due[i] = readHead(*watched[i], limits);
    }
    bool crowded = false;
    size_t woke = 0;
    {
      std::lock_guard<std::mutex> lock(connectionsMutex);
      for (size_t i = 0; i < watched.size(); ++i) {
        if (!due[i] || watched[i]->cut) continue;
        watched[i]->state = Connection::State::Ready;
        ready.push_back(watched[i]);
        ++woke;
      }
      crowded = !ready.empty() && busy + int(ready.size()) >= threads;
    }
    // A connection that would take the last free thread first makes room, so that no peer can
    // hold every thread.
    if (crowded) makeRoom();
    for (size_t i = 0; i < woke; ++i) readyCv.notify_one();
  }
  std::lock_guard<std::mutex> lock(connectionsMutex);
  for (const auto& c : std::vector<ConnectionPtr>(connections)) {
    if (c->state != Connection::State::Waiting) continue;
    forget(c);
    ::close(c->fd);
  }
}

void HttpServer::Impl::work() {
  for (;;) {
    ConnectionPtr connection;
    {
      std::unique_lock<std::mutex> lock(connectionsMutex);
      readyCv.wait(lock, [&] { return !ready.empty() || !serving; });
      if (ready.empty()) return;
      // The address with the fewest connections being served goes first (in the order they
      // came), so that one peer's many requests never keep another's waiting behind them.
      auto next = ready.begin();
      if (ready.size() > 1) {
        std::unordered_map<std::string, size_t> served;
        for (const auto& c : connections) served[c->address] += c->state == Connection::State::Serving && !c->cut;
        size_t fewest = SIZE_MAX;
        for (auto it = ready.begin(); it != ready.end(); ++it) {
          const size_t n = served[(*it)->address];
          if (n < fewest) {
            fewest = n;
            next = it;
          }
        }
      }
      connection = std::move(*next);
      ready.erase(next);
      connection->state = Connection::State::Serving;
      ++busy;
    }
    bool cut = true;
    {
      std::lock_guard<std::mutex> lock(connectionsMutex);
      cut = connection->cut;
    }
    if (!cut && !stopping) serve(*connection);
    {
      std::lock_guard<std::mutex> lock(connectionsMutex);
      forget(connection);
      --busy;
    }
    ::shutdown(connection->fd, SHUT_RDWR);
    ::close(connection->fd);
    wakeWatcher();
  }
}

void HttpServer::Impl::serve(Connection& c) {
  // A head that was all in when the thread took it up is not late, however long it waited.
  const double headSince = c.headIn ? steadySeconds() : c.acceptedAt;
  SocketConnection connection(c.fd, limits, stopping, headSince, std::move(c.arrived));
  {
    std::lock_guard<std::mutex> lock(connectionsMutex);
    c.stream = &connection;
  }
  servedConnection = &c;
  size_t left = std::max<size_t>(1, server.keepAliveCount());
  for (;;) {
    const bool last = left <= 1 || stopping;
    bool closed = false;
    const bool ok = server.process_request(connection, last, closed,
                                           [&](httplib::Request& request) { connection.beginBody(request); });
    // An answer that left the body unread ends the connection: the peer's side of it is told
    // so first, and a little of what it still sends is taken.
    if (connection.bodyPending()) {
      bool awaited = false;  // by a connection waiting for a thread
      {
        std::lock_guard<std::mutex> lock(connectionsMutex);
        c.answered = true;
        c.answeredAt = steadySeconds();
        awaited = !ready.empty();
      }
      ::shutdown(c.fd, SHUT_WR);
      if (!awaited) connection.dropBody(kDrainLimit, kDrainSeconds);
      break;
    }
    if (!ok || closed || last || connection.dead()) break;
    --left;
    if (!connection.waitForMore(server.keepAliveSeconds())) break;
  }
  servedConnection = nullptr;
  std::lock_guard<std::mutex> lock(connectionsMutex);
  c.stream = nullptr;
}

void HttpServer::Impl::makeRoom() {
  std::lock_guard<std::mutex> lock(connectionsMutex);
  const double now = steadySeconds();
  size_t held = 0;
  for (const auto& c : connections)
    held += (c->state == Connection::State::Serving || c->state == Connection::State::Ready) && !c->cut;
  while (held >= size_t(threads)) {
    Connection* victim = nullptr;
    std::pair<int, double> best;
    for (const auto& c : connections) {
      if (c->state != Connection::State::Serving) continue;
      const auto room = roomIn(*c, now);
      if (room && (!victim || *room < best)) {
        victim = c.get();
        best = *room;
      }
    }
    if (!victim) break;
    cut(*victim);
    --held;
  }
}

void HttpServer::Impl::cutConnections() {
  std::lock_guard<std::mutex> lock(connectionsMutex);
  for (const auto& c : connections) {
    c->cut = true;
    ::shutdown(c->fd, SHUT_RDWR);
  }
}

void HttpServer::Impl::startServing() {
  wake = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
  serving = true;
  watcher = std::thread([this] { watch(); });
  for (int i = 0; i < threads; ++i) workers.emplace_back([this] { work(); });
}

void HttpServer::Impl::stopServing() {
  {
    std::lock_guard<std::mutex> lock(connectionsMutex);
    serving = false;
  }
  readyCv.notify_all();
  wakeWatcher();
  if (watcher.joinable()) watcher.join();
  for (auto& t : workers) t.join();
  workers.clear();
  for (const auto& c : connections) ::close(c->fd);  // ready, never served
  connections.clear();
  ready.clear();
  if (wake >= 0) ::close(wake);
  wake = -1;
}

bool HttpServer::Impl::refuseEarly(const httplib::Request& req, httplib::Response& res) {
  auto refuse = [&](int status, const char* text) {
    res.status = status;
    res.set_header("Connection", "close");
    res.set_content(text, "text/plain; charset=utf-8");
    return true;
  };
  // Bodies are taken as sent: nothing here inflates one.
  const std::string encoding = req.get_header_value("Content-Encoding");
  if (!encoding.empty() && !iequals(encoding, "identity")) return refuse(415, "encoded bodies are not taken");
  bool matched = false, receives = false, toFiles = false, fallsBack = false;
  {
    std::lock_guard<std::mutex> lock(routesMutex);
    for (const auto& candidate : routes) {
      if (candidate.method != "*" && candidate.method != req.method) continue;
      if (!std::regex_match(req.path, candidate.pattern)) continue;
      matched = true;
      receives = bool(candidate.receiver);
      toFiles = candidate.uploadFolder && req.is_multipart_form_data();
      break;
    }
    fallsBack = bool(fallback);
  }
  const bool carried = !accessCheck || accessCheck(requestOf(req));
  if (Connection* c = servedConnection) {
    std::lock_guard<std::mutex> lock(connectionsMutex);
    c->access = carried ? Connection::Access::Carried : Connection::Access::Missing;
    c->accessSince = steadySeconds();
  }
  // A receiver judges its request before any of the body is read.
  if (receives) return false;
  // The methods whose body the library reads before the handler.
  const bool bodyRead = req.method == "POST" || req.method == "PUT" || req.method == "PATCH" || req.method == "DELETE";
  // An upload to files may be as large as it comes; any other body is held in memory.
  if (!toFiles && req.has_header("Content-Length")) {
    const std::string length = req.get_header_value("Content-Length");
    errno = 0;
    const unsigned long long announced = std::strtoull(length.c_str(), nullptr, 10);
    if (errno == ERANGE || announced > limits.maxPlainBody) return refuse(413, "request body too large");
  } else if (!toFiles && req.has_header("Transfer-Encoding") && req.method != "POST" && req.method != "PUT" &&
             req.method != "PATCH") {
    // The library would read such a body whole before any handler: not taken.
    return refuse(413, "request body too large");
  }
  // A body is read only for a route that takes one, and only when the request carries access:
  // any other request is answered first, and its body dropped as a refusal's.
  if (bodyRead && (!carried || (!matched && !fallsBack))) {
    dispatch(req, res, nullptr);
    const bool announced = req.has_header("Transfer-Encoding") ||
                           std::strtoull(req.get_header_value("Content-Length").c_str(), nullptr, 10) > 0;
    if (announced) res.set_header("Connection", "close");
    return true;
  }
  return false;
}

void HttpServer::Impl::installHandlers() {
  if (handlersInstalled) return;
  handlersInstalled = true;
  server.admit = [this](int sock) { admit(sock); };
  server.set_pre_routing_handler([this](const httplib::Request& req, httplib::Response& res) {
    return refuseEarly(req, res) ? httplib::Server::HandlerResponse::Handled
                                 : httplib::Server::HandlerResponse::Unhandled;
  });
  auto plain = [this](const httplib::Request& req, httplib::Response& res) { dispatch(req, res, nullptr); };
  auto withBody = [this](const httplib::Request& req, httplib::Response& res, const httplib::ContentReader& reader) {
    dispatch(req, res, &reader);
  };
  server.Get(".*", plain);
  server.Delete(".*", plain);
  server.Options(".*", plain);
  server.Post(".*", withBody);
  server.Put(".*", withBody);
  server.Patch(".*", withBody);
}

void HttpServer::Impl::dispatch(const httplib::Request& req, httplib::Response& res,
                                const httplib::ContentReader* reader) {
  ServerRequest r = requestOf(req);

  std::optional<Route> matched;
  ServerHandler fallbackHandler;
  std::function<void(const ServerRequest&, const ServerResponse&)> observe;
  {
    std::lock_guard<std::mutex> lock(routesMutex);
    fallbackHandler = fallback;
    observe = observer;
    for (const auto& candidate : routes) {
      if (candidate.method != "*" && candidate.method != req.method &&
          !(candidate.method == "GET" && req.method == "HEAD")) {
        continue;
      }
      std::smatch m;
      if (std::regex_match(r.path, m, candidate.pattern)) {
        for (const auto& g : m) r.matches.push_back(g.str());
        matched = candidate;
        break;
      }
    }
  }
  const Route* route = matched ? &*matched : nullptr;

  // The body: to the route's receiver, streamed parts to disk for upload routes, else in memory.
  if (route && route->receiver) {
    ServerResponse out;
    std::unique_ptr<BodyReceiver> receiver;
    try {
      receiver = route->receiver(r, out);
    } catch (const std::exception& e) {
      base::logError(std::string("http server: receiver failed: ") + e.what());
      out = ServerResponse{};
      out.status = 500;
      out.body = "internal error";
    }
    auto& mreq = const_cast<httplib::Request&>(req);
    if (!receiver) {
      // Refused: the body is not read (the connection ends after the answer, see dropBody).
      out.setHeader("Connection", "close");
    } else {
      bool complete = true;
      bool inPart = false;
      if (reader && req.is_multipart_form_data()) {
        complete = (*reader)(
            [&](const httplib::MultipartFormData& part) {
              if (inPart) receiver->endPart();
              inPart = false;
              ServerRequest::Part p;
              p.name = part.name;
              p.filename = part.filename;
              p.contentType = part.content_type;
              if (!receiver->beginPart(p)) return false;
              inPart = true;
              return true;
            },
            [&](const char* data, size_t length) { return !inPart || receiver->data(data, length); });
      } else if (reader) {
        complete = (*reader)([&](const char* data, size_t length) { return receiver->data(data, length); });
      }
      if (complete && inPart) receiver->endPart();
      try {
        receiver->finish(complete, r, out);
      } catch (const std::exception& e) {
        base::logError(std::string("http server: receiver failed: ") + e.what());
        out = ServerResponse{};
        out.status = 500;
        out.body = "internal error";
      }
    }
    if (observe) observe(r, out);
    mreq.ranges.clear();
    mreq.headers.erase("Accept-Encoding");
    res.status = out.status;
    for (const auto& [k, v] : out.headers) {
      if (iequals(k, "Content-Length") || iequals(k, "Content-Type")) continue;
      res.set_header(k.c_str(), v);
    }
    res.set_content(out.body, out.contentType.c_str());
    return;
  }
  if (reader) {
    if (route && route->uploadFolder && req.is_multipart_form_data()) {
      base::createDirectories(*route->uploadFolder);
      FILE* file = nullptr;
      bool failed = false;
      (*reader)(
          [&](const httplib::MultipartFormData& part) {
            if (file) {
              std::fclose(file);
              file = nullptr;
            }
            ServerRequest::Part p;
            p.name = part.name;
            p.filename = part.filename;
            p.contentType = part.content_type;
            if (!part.filename.empty()) {
              p.file =
                  *route->uploadFolder / ("upload-" + std::to_string(++uploadCounter) + "-" + safeName(part.filename));
              file = std::fopen(p.file.c_str(), "wb");
              if (!file) {
                failed = true;
                return false;
              }
            }
            r.parts.push_back(std::move(p));
            return true;
          },
          [&](const char* data, size_t length) {
            if (r.parts.empty()) return true;
            auto& p = r.parts.back();
            p.size += length;
            if (file) {
              if (std::fwrite(data, 1, length, file) != length) {
                failed = true;
                return false;
              }
            } else if (p.value.size() + length <= (1u << 20)) {
              p.value.append(data, length);
            }
            return true;
          });
      if (file) std::fclose(file);
      if (failed) base::logError("http server: could not store an uploaded part in " + route->uploadFolder->string());
    } else {
      bool tooLarge = false;
      const bool complete = (*reader)([&](const char* data, size_t length) {
        if (r.body.size() + length > limits.maxPlainBody) {
          tooLarge = true;
          return false;
        }
        r.body.append(data, length);
        return true;
      });
      if (tooLarge || !complete) {
        // No route sees a part of a body.
        res.status = tooLarge ? 413 : 400;
        res.set_header("Connection", "close");
        res.set_content(tooLarge ? "request body too large" : "incomplete request body", "text/plain; charset=utf-8");
        return;
      }
    }
  } else {
    r.body = req.body;
  }
  auto contentType = r.header("Content-Type");
  if (contentType && contentType->find("application/x-www-form-urlencoded") != std::string::npos) {
    parsePairs(r.body, r.params);
  }

  ServerResponse out;
  try {
    if (route) {
      route->handler(r, out);
    } else if (fallbackHandler) {
      fallbackHandler(r, out);
    } else {
      out.status = 404;
      out.body = "not found";
    }
  } catch (const std::exception& e) {
    base::logError(std::string("http server: handler failed: ") + e.what());
    out = ServerResponse{};
    out.status = 500;
    out.body = "internal error";
  }
  if (observe) observe(r, out);

  // The handler decided about ranges; the library must neither slice the body again nor
  // compress a ranged or refused answer.
  auto& mreq = const_cast<httplib::Request&>(req);
  mreq.ranges.clear();
  if (!out.allowCompression || r.header("Range") || out.status == 206) mreq.headers.erase("Accept-Encoding");

  res.status = out.status;
  for (const auto& [k, v] : out.headers) {
    if (iequals(k, "Content-Length") || iequals(k, "Content-Type")) continue;
    res.set_header(k.c_str(), v);
  }
  if (!out.streamFile.empty()) {
    mreq.headers.erase("Accept-Encoding");
    std::shared_ptr<FILE> file(std::fopen(out.streamFile.c_str(), "rb"), [](FILE* f) {
      if (f) std::fclose(f);
    });
    if (!file) {
      res.status = 404;
      res.set_content("not found", "text/plain");
      return;
    }
    uint64_t base = out.streamOffset;
    res.set_content_provider(out.streamLength, out.contentType.c_str(),
                             [file, base](size_t offset, size_t length, httplib::DataSink& sink) {
                               char buffer[64 * 1024];
                               size_t n = std::min(length, sizeof buffer);
                               if (fseeko(file.get(), static_cast<off_t>(base + offset), SEEK_SET) != 0) return false;
                               size_t got = std::fread(buffer, 1, n, file.get());
                               return got > 0 && sink.write(buffer, got);
                             });
    return;
  }
  bool slow = out.chunkDelay > 0 || out.chunkSize > 0 || out.stallAfter || out.dropAfter;
  if (!slow) {
    res.set_content(out.body, out.contentType.c_str());
    return;
  }
  auto body = std::make_shared<std::string>(std::move(out.body));
  size_t chunk = out.chunkSize ? out.chunkSize : body->size();
  double delay = out.chunkDelay;
  auto stall = out.stallAfter;
  auto drop = out.dropAfter;
  res.set_content_provider(
      body->size(), out.contentType.c_str(),
      [this, body, chunk, delay, stall, drop](size_t offset, size_t length, httplib::DataSink& sink) {
        if (drop && offset >= *drop) return false;
        if (stall && offset >= *stall) {
          while (!stopping && sink.is_writable()) sleepFor(0.05);
          return false;
        }
        if (offset > 0 && delay > 0 && !sleepFor(delay)) return false;
        size_t n = std::min(length, chunk);
        if (stall && offset < *stall) n = std::min<size_t>(n, *stall - offset);
        if (drop && offset < *drop) n = std::min<size_t>(n, *drop - offset);
        if (n == 0) return false;
        return sink.write(body->data() + offset, n);
      });
  if (stall || drop) mreq.headers.erase("Accept-Encoding");
}

HttpServer::HttpServer() : impl_(std::make_unique<Impl>()) {}
HttpServer::~HttpServer() { stop(); }

void HttpServer::setThreadCount(int threads) { impl_->threads = std::max(2, threads); }
void HttpServer::setKeepAlive(bool on) { impl_->keepAlive = on; }
void HttpServer::setLimits(const ServerLimits& limits) { impl_->limits = limits; }
const ServerLimits& HttpServer::limits() const { return impl_->limits; }

static void addRoute(std::vector<Route>& routes, Route route) {
  for (auto& r : routes) {
    if (r.method == route.method && r.text == route.text) {
      r = std::move(route);
      return;
    }
  }
  routes.push_back(std::move(route));
}

void HttpServer::route(const std::string& method, const std::string& pattern, ServerHandler handler) {
  std::lock_guard<std::mutex> lock(impl_->routesMutex);
  addRoute(impl_->routes, Route{method, pattern, std::regex(pattern), std::move(handler), std::nullopt, {}});
}

void HttpServer::postUpload(const std::string& pattern, const fs::path& folder, ServerHandler handler) {
  std::lock_guard<std::mutex> lock(impl_->routesMutex);
  addRoute(impl_->routes, Route{"POST", pattern, std::regex(pattern), std::move(handler), folder, {}});
}

void HttpServer::postStream(const std::string& pattern, ReceiverFactory factory) {
  std::lock_guard<std::mutex> lock(impl_->routesMutex);
  Route route{"POST", pattern, std::regex(pattern), {}, std::nullopt, std::move(factory)};
  addRoute(impl_->routes, route);
  route.method = "PUT";
  addRoute(impl_->routes, std::move(route));
}

void HttpServer::announce(const std::string& type, const std::string& name) {
  base::logInfo("http server: announcing \"" + name + "\" as " + type +
                " is not available here; skipped (the address is shown instead)");
}

void HttpServer::setFallback(ServerHandler handler) {
  std::lock_guard<std::mutex> lock(impl_->routesMutex);
  impl_->fallback = std::move(handler);
}
void HttpServer::setAccessCheck(std::function<bool(const ServerRequest&)> check) {
  impl_->accessCheck = std::move(check);
}
void HttpServer::setObserver(std::function<void(const ServerRequest&, const ServerResponse&)> observer) {
  std::lock_guard<std::mutex> lock(impl_->routesMutex);
  impl_->observer = std::move(observer);
}

int HttpServer::start(const std::string& host, int port) {
  auto& I = *impl_;
  if (I.running) return I.port;
  I.stopping = false;
  I.server.new_task_queue = [] { return new AdmitAtOnce; };
  if (I.keepAlive) {
    I.server.set_keep_alive_timeout(1);
  } else {
    I.server.set_keep_alive_max_count(1);
  }
  I.server.set_read_timeout(5, 0);
  I.installHandlers();
  // The port is this server's alone: no SO_REUSEPORT (the library's default), which lets a
  // second listener bind a held port and take half of its connections. SO_REUSEADDR only lets
  // a port closed a moment ago be taken again.
  I.server.set_socket_options([&I](socket_t sock) {
    int yes = 1;
    ::setsockopt(sock, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
    I.listening = sock;
  });
  I.listening = -1;
  int bound = -1;
  errno = 0;
  if (port == 0) {
    bound = I.server.bind_to_any_port(host);
  } else if (I.server.bind_to_port(host, port)) {
    bound = port;
  }
  if (bound <= 0) {
    const int error = errno;
    I.startError = "cannot listen on " + host + ":" + std::to_string(port) +
                   (error == EADDRINUSE ? std::string(": the port is held by another listener")
                    : error != 0        ? ": " + std::string(std::strerror(error))
                                        : std::string());
    return -1;
  }
  // The library listens with a backlog of 5: a sixth connection coming at once would wait a
  // second in the system before the caps could even judge it. The system's most instead.
  if (I.listening >= 0) ::listen(I.listening, SOMAXCONN);
  I.startError.clear();
  I.host = host;
  I.port = bound;
  I.running = true;
  I.startServing();
  I.thread = std::thread([this] { impl_->server.listen_after_bind(); });
  // stop() only ends a loop that has begun.
  for (int i = 0; i < 2000 && !I.server.is_running(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  return bound;
}

void HttpServer::stop() {
  auto& I = *impl_;
  if (!I.running) return;
  {
    std::lock_guard<std::mutex> lock(I.sleepMutex);
    I.stopping = true;
  }
  I.sleepCv.notify_all();
  I.cutConnections();
  I.server.stop();
  if (I.thread.joinable()) I.thread.join();
  I.stopServing();
  I.running = false;
}

std::string HttpServer::serveBytes(std::string_view input) { return serveBytes(input, {}); }

std::string HttpServer::serveBytes(std::string_view input, const std::vector<std::pair<size_t, double>>& pauses,
                                   BytesServed* served) {
  auto& I = *impl_;
  I.installHandlers();
  BytesStream stream(input, I.limits, pauses);
  bool closed = false;
  // As on a kept-alive connection: request after request until the bytes run out (or an
  // answer leaves a body unread, which ends a connection).
  for (int requests = 0; requests < 100 && stream.is_readable() && !closed && !stream.dead(); ++requests) {
    I.server.process_request(stream, false, closed, [&](httplib::Request& request) { stream.beginBody(request); });
    if (stream.bodyPending()) {
      stream.dropBody(kDrainLimit, kDrainSeconds);
      break;
    }
  }
  if (served) *served = BytesServed{stream.consumed(), stream.clock()};
  return std::move(stream.output);
}

bool HttpServer::isRunning() const { return impl_->running; }
const std::string& HttpServer::startError() const { return impl_->startError; }
int HttpServer::port() const { return impl_->port; }
const std::string& HttpServer::host() const { return impl_->host; }
std::string HttpServer::baseUrl() const { return "http://" + impl_->host + ":" + std::to_string(impl_->port); }
bool HttpServer::sleepFor(double seconds) { return impl_->sleepFor(seconds); }
bool HttpServer::isStopping() const { return impl_->stopping; }

}  // namespace net
