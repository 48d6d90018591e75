#include "Utilites/Network/WebPageFetcher.h"

#include <filesystem>
#include <set>

#include "base/Bundle.h"
#include "base/Dispatch.h"
#include "base/Files.h"
#include "base/Log.h"
#include "net/CookieStore.h"
#include "net/HttpRequest.h"

namespace fs = std::filesystem;

struct WebPageFetcher::State {
  std::map<int, std::shared_ptr<net::HttpRequest>> running;
  std::set<int> files;  // local answers waiting for their turn
  // Ids are pre-incremented, so the first is 1 and 0 is never handed out.
  int next = 0;
};

namespace {

// The local file of a "file://" URL when it lies inside the bundle, else nullopt.
std::optional<fs::path> bundleFileOf(const std::string& url) {
  std::string path = url.substr(7);  // after "file://"
  // Cutting 9 characters keeps the leading slash, e.g. "localhost/a.html" gives "/a.html".
  if (path.rfind("localhost/", 0) == 0) path = path.substr(9);
  if (auto q = path.find_first_of("?#"); q != std::string::npos) path.resize(q);
  std::error_code ec;
  // Canonicalising resolves ".." segments, so a path that climbs out of the bundle is caught
  // below.
  const fs::path file = fs::weakly_canonical(path, ec);
  if (ec) return std::nullopt;
  const fs::path root = fs::weakly_canonical(base::Bundle::resourcePath(), ec);
  if (ec) return std::nullopt;
  auto rel = file.lexically_relative(root);
  // A relative path that is empty or begins with ".." means the file is not under the bundle root.
  if (rel.empty() || *rel.begin() == "..") return std::nullopt;
  return file;
}

std::string contentTypeOf(const fs::path& file) {
  const std::string ext = file.extension().string();
  // The extension match is case-sensitive, so ".HTML" is served as octet-stream.
  if (ext == ".html" || ext == ".htm") return "text/html; charset=utf-8";
  if (ext == ".txt") return "text/plain; charset=utf-8";
  return "application/octet-stream";
}

}  // namespace

WebPageFetcher::WebPageFetcher() : state_(std::make_shared<State>()) {}

WebPageFetcher::~WebPageFetcher() {
  for (auto& [id, request] : state_->running) request->clearDelegatesAndCancel();
  state_->running.clear();
  state_->files.clear();
}

// Local answers still waiting for delivery count as running.
size_t WebPageFetcher::runningCount() const { return state_->running.size() + state_->files.size(); }

int WebPageFetcher::fetch(const ui::WebRequest& request, std::function<void(ui::WebResponse)> done) {
  if (request.url.rfind("file://", 0) == 0) return fetchFile(request.url, std::move(done));

  auto r = net::HttpRequest::create(request.url);
  for (const auto& [name, value] : request.headers) r->setHeader(name, value);
  r->setTimeout(request.timeout);
  r->setSendsStoredCookies(true);
  r->setStoresReceivedCookies(true);
  r->setAcceptsCompressed(true);
  const int id = ++state_->next;
  std::weak_ptr<State> weak = state_;
  auto deliver = [weak, id, done](net::HttpRequest& req, bool ok) {
    auto state = weak.lock();
    // Erasing returns 0 when the id was cancelled, which stops a second delivery.
    if (!state || !state->running.erase(id)) return;  // cancelled or fetcher gone
    ui::WebResponse out;
    out.status = req.status();
    out.url = req.finalUrl();
    out.contentType = req.responseHeader("Content-Type").value_or("");
    out.body = req.responseBody();
    // An answer with an error status is a page the web view judges; no answer is an error.
    if (!ok && out.status == 0) out.error = req.errorMessage().empty() ? "failed" : req.errorMessage();
    done(std::move(out));
  };
  r->onFinished([deliver](net::HttpRequest& req) { deliver(req, true); });
  r->onFailed([deliver](net::HttpRequest& req) { deliver(req, false); });
  state_->running[id] = r;
  r->start();
  return id;
}

int WebPageFetcher::fetchFile(const std::string& url, std::function<void(ui::WebResponse)> done) {
  const int id = ++state_->next;
  ui::WebResponse out;
  out.url = url;
  if (auto file = bundleFileOf(url)) {
    if (auto body = base::readFile(*file)) {
      out.status = 200;
      out.body = std::move(*body);
      out.contentType = contentTypeOf(*file);
    } else {
      out.error = "file not found";
    }
  } else {
    base::logError("WebPageFetcher: refused a local file outside the bundle: " + url);
    out.error = "file not allowed";
  }
  // The id is registered before posting, so the posted callback finds it unless cancel removes it
  // first.
  state_->files.insert(id);
  std::weak_ptr<State> weak = state_;
  // Delivered on a later turn, as a network answer would be.
  base::postOnMain([weak, id, done = std::move(done), out = std::move(out)]() mutable {
    auto state = weak.lock();
    if (!state || !state->files.erase(id)) return;
    done(std::move(out));
  });
  return id;
}

void WebPageFetcher::cancel(int id) {
  if (auto it = state_->running.find(id); it != state_->running.end()) {
    it->second->clearDelegatesAndCancel();
    state_->running.erase(it);
  }
  // This also stops a local answer that is posted but not yet delivered.
  state_->files.erase(id);
}

void WebPageFetcher::deleteCookiesForDomain(const std::string& domain) {
  net::CookieStore::shared().deleteCookiesForDomain(domain);
}
