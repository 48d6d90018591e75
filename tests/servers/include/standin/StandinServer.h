#pragma once
// The loopback stand-in of the remote services. Serves a fixture catalogue folder on
// 127.0.0.1 (only), with per-route knobs that tests set at run time, and keeps a journal of
// every request. Tests start it in-process:
//
//   standin::StandinServer server;            // the catalogue tests/fixtures/standin
//   ASSERT_GT(server.start(), 0);             // a free port
//   auto url = server.url("/files/book.txt");
//   server.setKnobs("/files/book.txt", {.ignoreRange = true});
//   ... server.journalFor("/files/book.txt") ...
//
// Catalogue folder:
//   files/...      GET /files/<path>   (Range honoured unless the knob says otherwise)
//   images/...     GET /images/<path>
//   params.json    GET /nokaru_rd1     (the online-parameter file: array of {"key","value"});
//                  it announces the app's own version, so no update is offered
//   analytics/online_config.json   GET /analytics/online_config (the analytics stand-in's values)
//   routes.json    generic routes: {"/path": {"status": 200, "json": <value>} |
//                                   {"body": "text", "contentType": "..."} | {"file": "files/x"}}
// Built-in routes:
//   /echo          JSON of the request: method, path, rawPath, query, params, headers, body
//   /cookies/set   answers "Set-Cookie: k=v; Path=/" for each query pair (and echoes)
//   /text/<n>      n bytes of repetitive text (compressible)
//   /upload        multipart POST streamed to the upload folder; answers the parts as JSON
//   /_standin/knobs   POST a JSON object {"path": ..., knob fields...} (for the program)
//   /_standin/journal GET the journal as JSON
#include <atomic>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include <net/HttpServer.h>

namespace standin {

struct Knobs {
  std::optional<int> status{};  // answer this status with `errorBody` (404, 500, 304, ...)
  std::string errorBody = R"({"detail": "stand-in error"})";
  double delay = 0;                      // seconds before the answer's headers
  size_t chunkSize = 0;                  // slow body: pieces of this size...
  double chunkDelay = 0;                 // ...with this pause between them
  std::optional<uint64_t> stallAfter{};  // send this many body bytes, then nothing
  std::optional<uint64_t> dropAfter{};   // send this many body bytes, then close
  int failFirst = 0;                     // the first N requests get `failStatus` (0: connection dropped)
  int failStatus = 500;
  std::string redirectTo{};  // answer a redirect to this Location
  int redirectStatus = 302;
  std::string redirectContentType{};  // e.g. "text/html; charset=gb2312"
  std::string redirectDisposition{};  // Content-Disposition of the redirect
  bool ignoreRange = false;           // whole body with 200, no Content-Range
  bool advertiseRanges = false;       // with ignoreRange: still send "Accept-Ranges: bytes"
  bool scramble = false;              // pass successful bodies through the scrambler
  std::string etag{};                 // send "ETag" (below 400); 304 when If-None-Match matches
  bool noCompression = false;
  // A resume (a Range from a later byte) of a stored body answered falsely: "restart" sends a
  // 206 whose Content-Range continues at the asked byte but whose body is the whole file again;
  // "complete" sends 416 with "bytes */<asked byte>", as if the partial file were whole.
  std::string resumeLie{};
};

struct JournalEntry {
  std::string method;
  std::string path;  // decoded
  std::string rawPath;
  std::string query;
  std::vector<std::pair<std::string, std::string>> params;  // query + form, decoded
  net::Headers headers;
  std::string body;
  int status = 0;
  std::optional<std::string> header(std::string_view name) const { return net::headerValue(headers, name); }
  std::optional<std::string> param(const std::string& name) const;
};

class StandinServer {
 public:
  // An empty folder means the repository's tests/fixtures/standin.
  explicit StandinServer(std::filesystem::path catalogue = {});
  ~StandinServer();

  // Binds 127.0.0.1 (or another loopback address) on `port` (0: any free port).
  // Returns the port, or -1.
  int start(int port = 0, const std::string& host = "127.0.0.1");
  void stop();
  int port() const;
  std::string baseUrl() const;                     // "http://127.0.0.1:PORT"
  std::string url(const std::string& path) const;  // baseUrl() + path

  // Knobs for an exact decoded path, or for every path starting with a prefix given as "prefix*".
  void setKnobs(const std::string& path, Knobs knobs);
  void clearKnobs();

  // Runtime content (wins over the catalogue): JSON text or any body for a path (any method).
  void setJson(const std::string& path, std::string jsonText, int status = 200);
  void setBody(const std::string& path, std::string body, std::string contentType, int status = 200);
  // A handler of one's own for a method and path pattern (std::regex on the decoded path); the
  // request's `matches` hold the pattern's groups (0: the whole path).
  void route(const std::string& method, const std::string& pattern, net::ServerHandler handler);

  // After start(): the online-parameter file announces `version` as the latest, with an update
  // address on this server ("/update", a page of the catalogue's routes); nullopt goes back to
  // the catalogue's file.
  void announceVersion(std::optional<std::string> version);

  // Turns a text into its scrambled form (the shared scrambler; none by default).
  void setScrambler(std::function<std::string(const std::string&)> scrambler);
  // Where /upload stores parts (default: a folder under the system temp folder).
  void setUploadFolder(std::filesystem::path folder);
  const std::filesystem::path& uploadFolder() const;

  std::vector<JournalEntry> journal() const;
  std::vector<JournalEntry> journalFor(const std::string& path) const;
  int hits(const std::string& path) const;
  void clearJournal();
  // Requests being answered right now, and the most seen at once (per path prefix).
  int maxConcurrent(const std::string& pathPrefix) const;

  const std::filesystem::path& catalogue() const { return catalogue_; }
  net::HttpServer& server() { return *server_; }

  struct Impl;

 private:
  std::filesystem::path catalogue_;
  std::unique_ptr<net::HttpServer> server_;
  std::shared_ptr<Impl> impl_;
};

}  // namespace standin
