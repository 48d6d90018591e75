#pragma once
// A small HTTP server (threads of its own): routes by method and path pattern, file and
// ranged responses, multipart uploads streamed to disk, slow or dropped bodies for tests,
// and a stop that does not wait for slow handlers. Handlers run on the server's threads.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "net/HttpRequest.h"  // Headers

namespace net {

struct ServerRequest {
  std::string method;
  std::string path;                                         // percent-decoded
  std::string rawPath;                                      // as sent, without the query
  std::string query;                                        // as sent, without "?"
  std::vector<std::pair<std::string, std::string>> params;  // query and form fields, decoded
  Headers headers;
  std::string body;                  // empty for streamed uploads
  std::vector<std::string> matches;  // the route pattern's groups (0: whole path)
  std::string remoteAddress;

  // One part of a multipart upload. File parts are on disk at `file`; plain fields in `value`.
  struct Part {
    std::string name;
    std::string filename;  // as the client sent it (never used as a path)
    std::string contentType;
    std::filesystem::path file;
    std::string value;
    uint64_t size = 0;
  };
  std::vector<Part> parts;

  std::optional<std::string> header(std::string_view name) const;
  std::optional<std::string> param(const std::string& name) const;
};

struct ServerResponse {
  int status = 200;
  Headers headers;
  std::string body;
  std::string contentType = "text/plain; charset=utf-8";
  // Lets the server gzip the body when the client asks. Never done for ranged answers.
  bool allowCompression = true;
  // Slow body (a delay before the headers is the handler's own sleepFor): sent in pieces
  // of `chunkSize` bytes with `chunkDelay` seconds between them; `stallAfter` bytes then nothing until the client
  // gives up (or the server stops); `dropAfter` bytes then the connection is closed.
  size_t chunkSize = 0;
  double chunkDelay = 0;
  std::optional<uint64_t> stallAfter;
  std::optional<uint64_t> dropAfter;

  // Set by setFile for files above 1 MiB: the bytes are read from the file while sending.
  std::filesystem::path streamFile;
  uint64_t streamOffset = 0;
  uint64_t streamLength = 0;

  void setHeader(const std::string& name, std::string value);
  // The data as the answer, honouring a single "Range: bytes=a-b" of `request` unless
  // `ignoreRange`: 206 with "Content-Range", or 416 with "bytes */N" past the end. Always
  // sends "Accept-Ranges: bytes" when ranges are honoured.
  void setRangedContent(const ServerRequest& request, std::string data, std::string type, bool ignoreRange = false);
  // A file's bytes the same way (large files are streamed, not loaded); 404 when it cannot
  // be read.
  void setFile(const ServerRequest& request, const std::filesystem::path& file, std::string type = {},
               bool ignoreRange = false);
};

using ServerHandler = std::function<void(const ServerRequest&, ServerResponse&)>;

// What a peer may send, checked before any route (or access check) sees the request. The
// request line and headers must be in within `headerSeconds` of the connection's accept (or of
// the previous answer on a kept-alive connection), with at most `maxHeaderCount` header lines
// and `maxHeaderBytes` in all (else 431 and the connection is closed); the head ends only where
// the parser ends it, at an empty line ended by CR LF. A body must keep an average of
// `minBodyBytesPerSecond` once `bodyGraceSeconds` have passed (else the connection is cut and a
// streamed body ends incomplete). A body for a route that does not stream it (postStream,
// postUpload) is refused with 413 beyond `maxPlainBody` bytes, and a body with a
// Content-Encoding is never inflated: 415. A chunked body's size lines are at most a few
// hundred bytes (else 400); a request with neither a length nor chunks has an empty body. A
// body nothing takes (no route and no fallback; a GET's) is not read: the answer comes first.
// An answer that leaves the body unread (a refusal) closes the connection after at most a few
// KB more of it were read, for at most a second (none while connections wait for a thread).
// Bytes that arrived in time are never late for having waited to be read.
//
// A connection takes no handler thread while its head arrives: the server reads it as it
// comes and queues the connection for a thread once the whole head is in (or it broke a limit,
// or the peer ended); a head in by its deadline is answered however long it waits for a
// thread, and the address with the fewest connections being served is served first. At most
// `maxConnections` are open at once, `maxConnectionsPerAddress` from one peer address: beyond
// either, one connection is closed to make room, from that address (for the overall cap, from
// the address that holds the most): one idle first (its head still to come with nothing
// unread, the longest waiting first), else one already answered (its body being dropped) or
// whose request the access check refused at least `evictAfterSeconds` ago, else one whose
// head may be in (it waits for a thread, or bytes of it wait to be read), the latest first. A
// request that carries access (HttpServer::setAccessCheck), or is being looked at, is never
// closed to make room; when nothing may go, the new connection is closed. When ready
// connections would leave no handler thread free, connections on threads that are idle or
// answered as above are cut to make room (one waiting on a thread for its next head once it
// waited `evictAfterSeconds`).
struct ServerLimits {
  double headerSeconds = 10;
  size_t maxHeaderCount = 100;
  size_t maxHeaderBytes = 32 * 1024;
  double bodyGraceSeconds = 10;
  double minBodyBytesPerSecond = 4096;
  uint64_t maxPlainBody = 1u << 20;
  double evictAfterSeconds = 1;
  size_t maxConnections = 128;
  size_t maxConnectionsPerAddress = 32;
};

// The receiving side of one streamed request body: made for each request (the state of its
// connection) after the headers are in, then fed the body as it arrives. A multipart form is
// parsed on the way: beginPart with each part's headers, its data in chunks, endPart. Any
// other body comes as data without parts. A hook that answers false stops the reading;
// finish is told whether the whole body arrived (false also when the client went away) and
// sets the answer. Runs on the server's threads.
class BodyReceiver {
 public:
  virtual ~BodyReceiver() = default;
  virtual bool beginPart(const ServerRequest::Part& /*part*/) { return true; }
  virtual bool data(const char* bytes, size_t length) = 0;
  virtual void endPart() {}
  virtual void finish(bool complete, const ServerRequest& request, ServerResponse& response) = 0;
};
// Makes the receiver of a request (headers, path and query filled, no body), or null to
// answer with `refusal` at once; the body of a refused request is not read: the connection
// closes after the answer (and at most a few KB more of the body).
using ReceiverFactory = std::function<std::unique_ptr<BodyReceiver>(const ServerRequest&, ServerResponse& refusal)>;

class HttpServer {
 public:
  HttpServer();
  ~HttpServer();  // stops
  HttpServer(const HttpServer&) = delete;
  HttpServer& operator=(const HttpServer&) = delete;

  // Before start. Handler threads (default 8).
  void setThreadCount(int threads);
  // Before start. Keep-alive connections (off: one request per connection, prompt stops).
  void setKeepAlive(bool on);
  // Before start. What a peer may send (see ServerLimits).
  void setLimits(const ServerLimits& limits);
  const ServerLimits& limits() const;

  // Routes, matched in order of registration against the decoded path (std::regex, whole
  // path). `method` "*" matches every method. The same method and pattern again replaces
  // the earlier route. Routes may be added while the server runs.
  void route(const std::string& method, const std::string& pattern, ServerHandler handler);
  void get(const std::string& pattern, ServerHandler handler) { route("GET", pattern, std::move(handler)); }
  void post(const std::string& pattern, ServerHandler handler) { route("POST", pattern, std::move(handler)); }
  // Multipart POSTs to `pattern` are streamed part by part into new files under `folder`
  // (names made by the server); the handler sees ServerRequest::parts.
  void postUpload(const std::string& pattern, const std::filesystem::path& folder, ServerHandler handler);
  // A POST (or PUT) to `pattern` whose body goes to a receiver as it arrives (see
  // BodyReceiver). Requests are never kept alive, so one receiver is one connection.
  void postStream(const std::string& pattern, ReceiverFactory factory);
  // Announcing the server on the local network (as `type`, e.g. "_http._tcp.") is not
  // available on this platform: logs that it was skipped.
  void announce(const std::string& type, const std::string& name);
  // Answers every request no route matched (default: 404).
  void setFallback(ServerHandler handler);
  // Before start. Whether a request carries what lets its sender in (the owner's access code or
  // cookie, say), judged from its head alone (no body, no side effects) on the thread that
  // serves it, before any route sees it. A request that does not is never let hold the server:
  // its body is not read unless its route hands it to a receiver (postStream, which judges the
  // request first); its route, or the fallback, answers it without the body (no body, no
  // parts), which is dropped as a refusal's; and once answered (or a while after it was looked
  // at) its connection may be closed to make room (see ServerLimits). A request that carries
  // access never is. Without a check every request carries access.
  void setAccessCheck(std::function<bool(const ServerRequest&)> check);
  // Sees every request with its answer, after the handler (journals).
  void setObserver(std::function<void(const ServerRequest&, const ServerResponse&)> observer);

  // Binds `host` ("127.0.0.1" in tests) on `port` (0: any free port) and serves on a thread
  // of its own. Returns the bound port, or -1 (startError() says why). A port another
  // listener holds is refused, whatever that listener's socket options.
  int start(const std::string& host, int port);
  // Why the last start failed ("cannot listen on HOST:PORT: ..."), for the caller to say.
  const std::string& startError() const;
  // Stops listening, cuts every open connection (a body still arriving ends incomplete),
  // wakes handlers waiting in sleepFor, and joins the threads: it waits only for handlers
  // that are busy with their own work, never for a peer. A handler must not wait for the
  // thread that calls stop.
  void stop();
  bool isRunning() const;
  int port() const;
  const std::string& host() const;
  // "http://host:port"
  std::string baseUrl() const;

  // Serves one connection whose incoming bytes are `input`, without a socket or a thread
  // (requests one after another, as on a kept-alive connection, until the bytes run out), and
  // answers the bytes the server wrote back. Handlers run on the calling thread. For fuzzing
  // the request and multipart parsing.
  std::string serveBytes(std::string_view input);
  // The same with the limits' clock made to jump: before the byte at each offset, that many
  // seconds pass (in ascending order of offsets). For fuzzing the deadlines. `served`, when
  // given, is told how many of the bytes were read and how far the clock went.
  struct BytesServed {
    size_t bytesRead = 0;
    double seconds = 0;
  };
  std::string serveBytes(std::string_view input, const std::vector<std::pair<size_t, double>>& pauses,
                         BytesServed* served = nullptr);

  // For handlers: waits `seconds` (real time); false at once when the server is stopping.
  bool sleepFor(double seconds);
  bool isStopping() const;

  struct Impl;

 private:
  std::unique_ptr<Impl> impl_;
};

}  // namespace net
