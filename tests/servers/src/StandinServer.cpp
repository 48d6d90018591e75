#include "standin/StandinServer.h"

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <regex>
#include <sstream>

#include <nlohmann/json.hpp>

#include <base/Files.h>
#include <base/Json.h>
#include <base/Log.h>

namespace standin {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;

// Seconds on the monotonic clock. Only differences between readings matter.
double steadyNow() {
  using namespace std::chrono;
  return duration<double>(steady_clock::now().time_since_epoch()).count();
}

std::optional<std::string> readText(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  if (!in) return std::nullopt;
  std::ostringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

// A catalogue path below `root` for a request path; nullopt when it would leave the folder.
std::optional<fs::path> confined(const fs::path& root, const std::string& relative) {
  fs::path rel(relative);
  for (const auto& part : rel) {
    if (part == ".." || part.string().find('\\') != std::string::npos) return std::nullopt;
  }
  if (rel.is_absolute()) return std::nullopt;
  return root / rel;
}

// Keys are lowercased, and a later duplicate header overwrites an earlier one.
json headersJson(const net::Headers& headers) {
  json h = json::object();
  for (const auto& [k, v] : headers) {
    std::string key = k;
    std::transform(key.begin(), key.end(), key.begin(), ::tolower);
    h[key] = v;
  }
  return h;
}

// Keeps order and duplicates as [key, value] pairs.
json pairsJson(const std::vector<std::pair<std::string, std::string>>& pairs) {
  json a = json::array();
  for (const auto& [k, v] : pairs) a.push_back(json::array({k, v}));
  return a;
}

// A preset answer for one exact path, stored by setBody.
struct Body {
  int status = 200;
  std::string body;
  std::string contentType;
};

}  // namespace

std::optional<std::string> JournalEntry::param(const std::string& name) const {
  for (const auto& [k, v] : params) {
    if (k == name) return v;
  }
  return std::nullopt;
}

struct StandinServer::Impl {
  mutable std::mutex mutex;
  fs::path catalogue;
  fs::path uploads;
  std::map<std::string, Knobs> knobs;
  // Counted under the knob key, so a wildcard knob's failFirst budget is shared by every path it
  // matches.
  std::map<std::string, int> attempts;
  std::map<std::string, Body> bodies;
  struct CustomRoute {
    std::string method;
    std::regex pattern;
    net::ServerHandler handler;
  };
  std::vector<CustomRoute> custom;
  std::function<std::string(const std::string&)> scrambler;
  struct Timed {
    JournalEntry entry;
    double started = 0;
    double finished = 0;
  };
  std::vector<Timed> journal;
  // Borrowed from StandinServer::server_, which owns it.
  net::HttpServer* server = nullptr;

  std::optional<std::pair<std::string, Knobs>> knobsFor(const std::string& path) {
    std::lock_guard<std::mutex> lock(mutex);
    auto it = knobs.find(path);
    if (it != knobs.end()) return *it;
    const std::pair<const std::string, Knobs>* best = nullptr;
    for (const auto& kv : knobs) {
      const std::string& key = kv.first;
      if (!key.empty() && key.back() == '*' && path.rfind(key.substr(0, key.size() - 1), 0) == 0) {
        if (!best || key.size() > best->first.size()) best = &kv;
      }
    }
    if (best) return *best;
    return std::nullopt;
  }

  void handle(const net::ServerRequest& req, net::ServerResponse& res);
  void content(const net::ServerRequest& req, net::ServerResponse& res, const Knobs& k);
  void control(const net::ServerRequest& req, net::ServerResponse& res);
};

void StandinServer::Impl::handle(const net::ServerRequest& req, net::ServerResponse& res) {
  double started = steadyNow();
  // Control requests bypass knobs and are never journalled.
  if (req.path.rfind("/_standin/", 0) == 0) {
    control(req, res);
    return;
  }
  auto found = knobsFor(req.path);
  Knobs k = found ? found->second : Knobs{};
  std::string key = found ? found->first : req.path;

  bool failNow = false;
  if (k.failFirst > 0) {
    std::lock_guard<std::mutex> lock(mutex);
    // Only the first failFirst requests under the key fail. With failFirst 2, requests one and two
    // fail and the third proceeds.
    failNow = attempts[key]++ < k.failFirst;
  }
  // The delay also applies to failing answers. If the sleep is cut short, the answer is a bare 503
  // and nothing is journalled.
  if (k.delay > 0 && !server->sleepFor(k.delay)) {
    res.status = 503;
    return;
  }
  // The order of precedence is failure, redirect, ETag match, forced status, then content.
  if (failNow) {
    // A failStatus of 0 sends a 200 with 64 filler bytes and dropAfter 0. The transfer knobs below
    // are skipped for failures, so that setting stays.
    if (k.failStatus == 0) {
      res.status = 200;
      res.body = std::string(64, 'x');
      res.dropAfter = 0;
    } else {
      res.status = k.failStatus;
      res.body = k.errorBody;
      res.contentType = "application/json";
    }
  } else if (!k.redirectTo.empty()) {
    res.status = k.redirectStatus;
    res.setHeader("Location", k.redirectTo);
    if (!k.redirectContentType.empty()) res.contentType = k.redirectContentType;
    if (!k.redirectDisposition.empty()) res.setHeader("Content-Disposition", k.redirectDisposition);
    res.body = "moved";
  } else if (!k.etag.empty() && req.header("If-None-Match") == k.etag) {
    res.status = 304;
    res.body.clear();
  } else if (k.status) {
    res.status = *k.status;
    // A forced 304 carries no body.
    res.body = *k.status == 304 ? std::string() : k.errorBody;
    res.contentType = "application/json";
  } else {
    content(req, res, k);
  }

  // The ETag goes on every answer below 400, 304 included.
  if (res.status < 400 && !k.etag.empty()) res.setHeader("ETag", k.etag);
  // The scrambler is copied under the lock and run outside it. Empty bodies and error answers are
  // left as they are.
  if (k.scramble && res.status < 400 && !res.body.empty()) {
    std::function<std::string(const std::string&)> s;
    {
      std::lock_guard<std::mutex> lock(mutex);
      s = scrambler;
    }
    if (s) {
      res.body = s(res.body);
    } else {
      base::logError("stand-in: scramble asked for " + req.path + " but no scrambler is set");
    }
  }
  if (k.noCompression) res.allowCompression = false;
  // Transfer shaping applies only to non-failing answers, and stallAfter and dropAfter only when
  // set.
  if (!failNow) {
    res.chunkSize = k.chunkSize;
    res.chunkDelay = k.chunkDelay;
    if (k.stallAfter) res.stallAfter = k.stallAfter;
    if (k.dropAfter) res.dropAfter = k.dropAfter;
  }

  JournalEntry e;
  e.method = req.method;
  e.path = req.path;
  e.rawPath = req.rawPath;
  e.query = req.query;
  e.params = req.params;
  e.headers = req.headers;
  e.body = req.body;
  // The journal keeps the final status after every knob has applied.
  e.status = res.status;
  std::lock_guard<std::mutex> lock(mutex);
  journal.push_back(Timed{std::move(e), started, steadyNow()});
}

void StandinServer::Impl::content(const net::ServerRequest& req, net::ServerResponse& res, const Knobs& k) {
  {
    std::unique_lock<std::mutex> lock(mutex);
    auto it = bodies.find(req.path);
    if (it != bodies.end()) {
      // The body is copied and the lock released, so sending it never holds the mutex.
      Body b = it->second;
      lock.unlock();
      if (!k.resumeLie.empty() && b.status == 200) {
        auto range = req.header("Range");
        // Only the start of "bytes=N-" is read; any other Range header counts as 0.
        const uint64_t from =
            range && range->rfind("bytes=", 0) == 0 ? std::strtoull(range->c_str() + 6, nullptr, 10) : 0;
        // Claims a 206 from the asked offset but sends the whole body. A 1000-byte body with Range
        // bytes=400- gets Content-Range "bytes 400-999/1000" and all 1000 bytes.
        if (from > 0 && k.resumeLie == "restart") {
          res.status = 206;
          res.contentType = b.contentType;
          res.body = b.body;
          res.setHeader("Content-Range", "bytes " + std::to_string(from) + "-" + std::to_string(b.body.size() - 1) +
                                             "/" + std::to_string(b.body.size()));
          return;
        }
        // Answers 416 as though the asked offset were already the full size.
        if (from > 0 && k.resumeLie == "complete") {
          res.status = 416;
          res.body.clear();
          res.setHeader("Content-Range", "bytes */" + std::to_string(from));
          return;
        }
      }
      // Ranges are ignored for presets that are not 200, or when ignoreRange is set.
      res.setRangedContent(req, b.body, b.contentType, k.ignoreRange || b.status != 200);
      // A range from byte 0 is answered 200 as ever; only a resume (a range from further on)
      // keeps its 206, so the client can append.
      auto range = req.header("Range");
      const bool resume = range && range->rfind("bytes=0-", 0) != 0 && res.status == 206;
      // A preset status other than 200 always replaces what setRangedContent chose.
      if (b.status != 200 || !resume) res.status = b.status;
      return;
    }
    // The first route whose method matches (or is "*") and whose regex matches the whole path
    // wins.
    for (const auto& r : custom) {
      std::smatch groups;
      if ((r.method == "*" || r.method == req.method) && std::regex_match(req.path, groups, r.pattern)) {
        auto h = r.handler;
        lock.unlock();
        // The handler sees the groups of its own pattern.
        net::ServerRequest matched = req;
        matched.matches.assign(groups.begin(), groups.end());
        h(matched, res);
        return;
      }
    }
  }
  const std::string& p = req.path;
  // Gives 404 for a path outside the folder or one that is not a regular file.
  auto serveFile = [&](const fs::path& root, const std::string& rel) {
    auto file = confined(root, rel);
    if (!file || !fs::is_regular_file(*file)) {
      res.status = 404;
      res.contentType = "application/json";
      res.body = R"({"detail": "not found"})";
      return;
    }
    res.setFile(req, *file, {}, k.ignoreRange);
    // Advertises byte ranges even though the file is sent whole.
    if (k.ignoreRange && k.advertiseRanges) res.setHeader("Accept-Ranges", "bytes");
  };
  // The prefix is stripped, so "/files/a/b" serves catalogue/files/a/b.
  if (p.rfind("/files/", 0) == 0) return serveFile(catalogue / "files", p.substr(7));
  if (p.rfind("/images/", 0) == 0) return serveFile(catalogue / "images", p.substr(8));
  if (p == "/nokaru_rd1") return serveFile(catalogue, "params.json");
  if (p == "/analytics/online_config") return serveFile(catalogue, "analytics/online_config.json");
  if (p == "/echo" || p == "/cookies/set") {
    // Adds one Set-Cookie per query parameter, then echoes the request like /echo.
    if (p == "/cookies/set") {
      for (const auto& [key, value] : req.params)
        res.headers.emplace_back("Set-Cookie", key + "=" + value + "; Path=/");
    }
    json j;
    j["method"] = req.method;
    j["path"] = req.path;
    j["rawPath"] = req.rawPath;
    j["query"] = req.query;
    j["params"] = pairsJson(req.params);
    j["headers"] = headersJson(req.headers);
    j["body"] = req.body;
    res.contentType = "application/json";
    res.body = j.dump();
    return;
  }
  if (p.rfind("/text/", 0) == 0) {
    // Serves N bytes of a repeated 56-byte line. /text/100 builds two lines (112 bytes) and cuts
    // them to 100. A non-numeric N gives an empty body.
    size_t n = std::strtoul(p.c_str() + 6, nullptr, 10);
    std::string text;
    text.reserve(n);
    static const std::string line = "The quick brown fox jumps over the lazy dog 0123456789.\n";
    while (text.size() < n) text += line;
    text.resize(n);
    res.setRangedContent(req, std::move(text), "text/plain; charset=utf-8", k.ignoreRange);
    return;
  }
  // routes.json of the catalogue
  if (auto text = readText(catalogue / "routes.json")) {
    auto routes = base::parseJsonLenient(*text);
    if (routes && routes->is_object() && routes->contains(p)) {
      const json& r = (*routes)[p];
      int status = r.value("status", 200);
      if (r.contains("json")) {
        res.setRangedContent(req, r["json"].dump(), "application/json", true);
      } else if (r.contains("file") && r["file"].is_string()) {
        serveFile(catalogue, r["file"].get<std::string>());
        return;
      } else {
        res.setRangedContent(req, r.value("body", std::string()),
                             r.value("contentType", std::string("text/plain; charset=utf-8")), true);
      }
      res.status = status;
      return;
    }
  }
  // Reached when nothing above matched.
  res.status = 404;
  res.contentType = "application/json";
  res.body = R"({"detail": "not found"})";
}

void StandinServer::Impl::control(const net::ServerRequest& req, net::ServerResponse& res) {
  res.contentType = "application/json";
  if (req.path == "/_standin/journal") {
    json a = json::array();
    std::lock_guard<std::mutex> lock(mutex);
    for (const auto& t : journal) {
      const auto& e = t.entry;
      a.push_back({{"method", e.method},
                   {"path", e.path},
                   {"rawPath", e.rawPath},
                   {"query", e.query},
                   {"params", pairsJson(e.params)},
                   {"headers", headersJson(e.headers)},
                   {"body", e.body},
                   {"status", e.status}});
    }
    res.body = a.dump();
    return;
  }
  if (req.path == "/_standin/knobs" && req.method == "POST") {
    // Parsing here is strict, unlike the lenient parsing the catalogue readers use.
    auto j = base::parseJsonStrict(req.body);
    if (!j || !j->is_object() || !j->contains("path") || !(*j)["path"].is_string()) {
      res.status = 400;
      res.body = R"({"detail": "expected {\"path\": ..., knobs}"})";
      return;
    }
    const json& o = *j;
    Knobs k;
    // status is taken only as an integer. stallAfter and dropAfter below are taken only as
    // unsigned integers, so negative values are ignored.
    if (o.contains("status") && o["status"].is_number_integer()) k.status = o["status"].get<int>();
    k.errorBody = o.value("errorBody", k.errorBody);
    k.delay = o.value("delay", 0.0);
    k.chunkSize = o.value("chunkSize", size_t{0});
    k.chunkDelay = o.value("chunkDelay", 0.0);
    if (o.contains("stallAfter") && o["stallAfter"].is_number_unsigned())
      k.stallAfter = o["stallAfter"].get<uint64_t>();
    if (o.contains("dropAfter") && o["dropAfter"].is_number_unsigned()) k.dropAfter = o["dropAfter"].get<uint64_t>();
    k.failFirst = o.value("failFirst", 0);
    k.failStatus = o.value("failStatus", 500);
    k.redirectTo = o.value("redirectTo", std::string());
    k.redirectStatus = o.value("redirectStatus", 302);
    k.redirectContentType = o.value("redirectContentType", std::string());
    k.redirectDisposition = o.value("redirectDisposition", std::string());
    k.ignoreRange = o.value("ignoreRange", false);
    k.advertiseRanges = o.value("advertiseRanges", false);
    k.scramble = o.value("scramble", false);
    k.etag = o.value("etag", std::string());
    k.noCompression = o.value("noCompression", false);
    k.resumeLie = o.value("resumeLie", std::string());
    std::lock_guard<std::mutex> lock(mutex);
    // Replaces the path's whole knob set. Unlike setKnobs, it leaves the attempt count as it was.
    knobs[o["path"].get<std::string>()] = k;
    res.body = R"({"ok": true})";
    return;
  }
  res.status = 404;
  res.body = R"({"detail": "unknown control"})";
}

// An empty catalogue falls back to PELMARO_STANDIN_CATALOGUE. Uploads go to a temp folder named by
// process id. Handlers capture the shared Impl, which keeps it alive as long as the server holds
// them.
StandinServer::StandinServer(fs::path catalogue)
    : catalogue_(catalogue.empty() ? fs::path(PELMARO_STANDIN_CATALOGUE) : std::move(catalogue)),
      server_(std::make_unique<net::HttpServer>()),
      impl_(std::make_shared<Impl>()) {
  impl_->catalogue = catalogue_;
  impl_->uploads = fs::temp_directory_path() / ("pelmaro-standin-uploads-" + std::to_string(::getpid()));
  impl_->server = server_.get();
  server_->setThreadCount(16);
  auto impl = impl_;
  server_->postUpload("/upload", impl_->uploads,
                      [impl](const net::ServerRequest& req, net::ServerResponse& res) { impl->handle(req, res); });
  server_->setFallback([impl](const net::ServerRequest& req, net::ServerResponse& res) { impl->handle(req, res); });
  // /upload answers its parts
  route("POST", "/upload", [](const net::ServerRequest& req, net::ServerResponse& res) {
    json parts = json::array();
    for (const auto& p : req.parts) {
      parts.push_back({{"name", p.name},
                       {"filename", p.filename},
                       {"contentType", p.contentType},
                       {"file", p.file.string()},
                       {"value", p.value},
                       {"size", p.size}});
    }
    res.contentType = "application/json";
    res.body = json{{"parts", parts}}.dump();
  });
}

StandinServer::~StandinServer() { stop(); }

int StandinServer::start(int port, const std::string& host) {
  // Any host other than these three loopback names is refused with -1.
  if (host != "127.0.0.1" && host != "::1" && host != "localhost") {
    base::logError("stand-in: refusing to bind " + host + " (loopback only)");
    return -1;
  }
  return server_->start(host, port);
}

void StandinServer::stop() { server_->stop(); }
int StandinServer::port() const { return server_->port(); }
std::string StandinServer::baseUrl() const { return server_->baseUrl(); }
std::string StandinServer::url(const std::string& path) const { return baseUrl() + path; }

// Also resets the path's attempt count, so failFirst starts over.
void StandinServer::setKnobs(const std::string& path, Knobs knobs) {
  std::lock_guard<std::mutex> lock(impl_->mutex);
  impl_->knobs[path] = std::move(knobs);
  impl_->attempts.erase(path);
}

void StandinServer::clearKnobs() {
  std::lock_guard<std::mutex> lock(impl_->mutex);
  impl_->knobs.clear();
  impl_->attempts.clear();
}

void StandinServer::setJson(const std::string& path, std::string jsonText, int status) {
  setBody(path, std::move(jsonText), "application/json", status);
}

// Keyed by exact path. A preset wins over custom routes and built-in paths.
void StandinServer::setBody(const std::string& path, std::string body, std::string contentType, int status) {
  std::lock_guard<std::mutex> lock(impl_->mutex);
  impl_->bodies[path] = Body{status, std::move(body), std::move(contentType)};
}

// The pattern is compiled now, so an invalid one throws std::regex_error here. Routes are tried in
// the order they were added.
void StandinServer::route(const std::string& method, const std::string& pattern, net::ServerHandler handler) {
  std::lock_guard<std::mutex> lock(impl_->mutex);
  impl_->custom.push_back(Impl::CustomRoute{method, std::regex(pattern), std::move(handler)});
}

// With nullopt the preset is removed, so /nokaru_rd1 serves the catalogue's params.json again.
void StandinServer::announceVersion(std::optional<std::string> version) {
  if (!version) {
    std::lock_guard<std::mutex> lock(impl_->mutex);
    impl_->bodies.erase("/nokaru_rd1");
    return;
  }
  json params = json::array();
  // A failed parse yields a discarded value, which is not an array, so the list starts empty.
  if (auto text = base::readFile(catalogue_ / "params.json")) params = json::parse(*text, nullptr, false);
  if (!params.is_array()) params = json::array();
  // Overwrites the first entry with a matching key, or appends a new one.
  auto set = [&](const std::string& key, const std::string& value) {
    for (auto& entry : params)
      if (entry.is_object() && entry.value("key", "") == key) {
        entry["value"] = value;
        return;
      }
    params.push_back({{"key", key}, {"value", value}});
  };
  set("latest_version", *version);
  set("update_url", url("/update"));
  setJson("/nokaru_rd1", params.dump());
}

void StandinServer::setScrambler(std::function<std::string(const std::string&)> scrambler) {
  std::lock_guard<std::mutex> lock(impl_->mutex);
  impl_->scrambler = std::move(scrambler);
}

// Registers the upload route again with the new folder.
void StandinServer::setUploadFolder(fs::path folder) {
  // Routes keep the folder they were made with: make the upload route again.
  impl_->uploads = folder;
  auto impl = impl_;
  server_->postUpload("/upload", folder,
                      [impl](const net::ServerRequest& req, net::ServerResponse& res) { impl->handle(req, res); });
}

const fs::path& StandinServer::uploadFolder() const { return impl_->uploads; }

// Returns copies, so callers may read them without the lock.
std::vector<JournalEntry> StandinServer::journal() const {
  std::lock_guard<std::mutex> lock(impl_->mutex);
  std::vector<JournalEntry> out;
  for (const auto& t : impl_->journal) out.push_back(t.entry);
  return out;
}

// Compares exact paths. Control and cut-short requests never appear, because they are not
// journalled.
std::vector<JournalEntry> StandinServer::journalFor(const std::string& path) const {
  std::vector<JournalEntry> out;
  for (auto& e : journal()) {
    if (e.path == path) out.push_back(std::move(e));
  }
  return out;
}

int StandinServer::hits(const std::string& path) const { return static_cast<int>(journalFor(path).size()); }

void StandinServer::clearJournal() {
  std::lock_guard<std::mutex> lock(impl_->mutex);
  impl_->journal.clear();
}

// Sweeps the start and finish events of requests under the prefix. On ties, finishes sort first,
// so back-to-back requests do not count as overlapping. Requests over [0,2], [1,3] and [2,4] give
// 2.
int StandinServer::maxConcurrent(const std::string& pathPrefix) const {
  std::vector<std::pair<double, int>> events;
  {
    std::lock_guard<std::mutex> lock(impl_->mutex);
    for (const auto& t : impl_->journal) {
      if (t.entry.path.rfind(pathPrefix, 0) != 0) continue;
      events.emplace_back(t.started, 1);
      events.emplace_back(t.finished, -1);
    }
  }
  std::sort(events.begin(), events.end(),
            [](const auto& a, const auto& b) { return a.first != b.first ? a.first < b.first : a.second < b.second; });
  int now = 0, best = 0;
  for (const auto& e : events) {
    now += e.second;
    best = std::max(best, now);
  }
  return best;
}

}  // namespace standin
