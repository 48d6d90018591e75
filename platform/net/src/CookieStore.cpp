/*
 * Keeps every cookie in one mutex-guarded vector reached through store(), and each public method
 * takes that lock, so calls from any thread see one consistent list. URLs are split into scheme,
 * lower-cased host and path by the loaded curl library; when curl is not loaded, header parsing
 * fails and lookups come back empty. setCookieFromHeader turns one header into a Cookie and hands
 * it to setCookie, which replaces any cookie with the same name, domain and path.
 * cookieHeaderForUrl joins what cookiesForUrl selects.
 */
#include "net/CookieStore.h"

#include "CurlLibrary.h"

#include <algorithm>
#include <cctype>
#include <mutex>

#include <base/Clock.h>
#include <base/Shared.h>

#include "HttpInternal.h"

namespace net {
namespace {

struct UrlParts {
  std::string scheme, host, path;
};

// Nullopt when curl is not loaded, the URL does not parse, or it has no host; an empty path
// becomes "/". The handle and strings are freed on each of these paths.
std::optional<UrlParts> splitUrl(const std::string& url) {
  if (!curl().loaded) return std::nullopt;
  CURLU* h = curl().url();
  std::optional<UrlParts> out;
  if (curl().urlSet(h, CURLUPART_URL, url.c_str(), 0) == CURLUE_OK) {
    char *scheme = nullptr, *host = nullptr, *path = nullptr;
    curl().urlGet(h, CURLUPART_SCHEME, &scheme, 0);
    curl().urlGet(h, CURLUPART_HOST, &host, 0);
    curl().urlGet(h, CURLUPART_PATH, &path, 0);
    if (host) {
      UrlParts p;
      p.scheme = scheme ? scheme : "";
      p.host = host;
      std::transform(p.host.begin(), p.host.end(), p.host.begin(), ::tolower);
      p.path = path && *path ? path : "/";
      out = p;
    }
    curl().free(scheme);
    curl().free(host);
    curl().free(path);
  }
  curl().urlCleanup(h);
  return out;
}

std::string trim(std::string s) {
  size_t a = s.find_first_not_of(" \t");
  size_t b = s.find_last_not_of(" \t");
  return a == std::string::npos ? std::string() : s.substr(a, b - a + 1);
}

std::string lower(std::string s) {
  std::transform(s.begin(), s.end(), s.begin(), ::tolower);
  return s;
}

// Exact match, or the host ends with the domain right after a dot: "a.example.com" matches
// "example.com", while "badexample.com" does not, since 'd' precedes the suffix.
bool domainMatches(const std::string& host, const std::string& domain) {
  if (host == domain) return true;
  return host.size() > domain.size() && host.compare(host.size() - domain.size(), domain.size(), domain) == 0 &&
         host[host.size() - domain.size() - 1] == '.';
}

// Cookie path "/docs" matches "/docs" and "/docs/x" but not "/docsx"; "/docs/" matches "/docs/x"
// through its trailing slash.
bool pathMatches(const std::string& requestPath, const std::string& cookiePath) {
  if (requestPath.rfind(cookiePath, 0) != 0) return false;
  return requestPath.size() == cookiePath.size() || cookiePath.back() == '/' || requestPath[cookiePath.size()] == '/';
}

// "/a/b/c" gives "/a/b"; "/a" and a path without a slash give "/".
std::string defaultPath(const std::string& path) {
  auto slash = path.rfind('/');
  if (slash == std::string::npos || slash == 0) return "/";
  return path.substr(0, slash);
}

struct Store {
  std::mutex mutex;
  std::vector<Cookie> cookies;
};

// The reset is registered once, on first use, and clears the list under the same lock.
Store& store() {
  static Store s;
  static std::once_flag once;
  std::call_once(once, [] {
    base::registerSharedReset(&s, [] {
      std::lock_guard<std::mutex> lock(s.mutex);
      s.cookies.clear();
    });
  });
  return s;
}

// Zero marks a session cookie, which never expires; a negative value is always expired.
bool expired(const Cookie& c, double now) { return c.expires != 0 && c.expires <= now; }

}  // namespace

// Calling store() here registers the reset hook before the store is first used.
CookieStore& CookieStore::shared() {
  static CookieStore instance;
  store();
  return instance;
}

bool CookieStore::setCookieFromHeader(const std::string& header, const std::string& url) {
  const std::string& setCookieText = header;
  auto parts = splitUrl(url);
  if (!parts) return false;
  Cookie c;
  size_t semi = setCookieText.find(';');
  std::string pair = trim(setCookieText.substr(0, semi));
  size_t eq = pair.find('=');
  // A header without '=' or with an empty name is refused.
  if (eq == std::string::npos || eq == 0) return false;
  c.name = trim(pair.substr(0, eq));
  c.value = trim(pair.substr(eq + 1));
  c.domain = parts->host;
  c.path = defaultPath(parts->path);
  bool hasMaxAge = false;
  // Each attribute between semicolons is looked at in turn; unknown keys are ignored.
  while (semi != std::string::npos) {
    size_t next = setCookieText.find(';', semi + 1);
    std::string attr =
        trim(setCookieText.substr(semi + 1, next == std::string::npos ? std::string::npos : next - semi - 1));
    semi = next;
    size_t aeq = attr.find('=');
    std::string key = lower(trim(attr.substr(0, aeq)));
    std::string value = aeq == std::string::npos ? std::string() : trim(attr.substr(aeq + 1));
    if (key == "domain" && !value.empty()) {
      std::string d = lower(value);
      while (!d.empty() && d.front() == '.') d.erase(0, 1);
      if (!domainMatches(parts->host, d)) return false;  // a host may not set cookies for others
      c.domain = d;
      c.hostOnly = false;
    } else if (key == "path" && !value.empty() && value[0] == '/') {
      c.path = value;
    } else if (key == "max-age") {
      // Once Max-Age is seen, a later Expires is skipped, and an earlier one is overwritten. Zero,
      // negative or non-numeric values (atof gives 0) give -1, which setCookie treats as a
      // deletion.
      hasMaxAge = true;
      double secs = std::atof(value.c_str());
      c.expires = secs <= 0 ? -1 : base::Clock::wallNow() + secs;
    } else if (key == "expires" && !hasMaxAge) {
      // An unparsable date (-1) leaves the cookie a session cookie; a date at or before 1970
      // becomes -1, a deletion.
      const time_t t = curl().loaded ? curl().getdate(value.c_str(), nullptr) : -1;
      if (t != -1) c.expires = t <= 0 ? -1 : static_cast<double>(t);
    } else if (key == "secure") {
      c.secure = true;
    } else if (key == "httponly") {
      c.httpOnly = true;
    }
  }
  setCookie(c);
  return true;
}

void CookieStore::setCookie(const Cookie& cookie) {
  auto& s = store();
  std::lock_guard<std::mutex> lock(s.mutex);
  auto& v = s.cookies;
  // The old cookie goes before the expiry check, so a deleting or already expired header removes a
  // stored cookie of the same name, domain and path.
  v.erase(std::remove_if(v.begin(), v.end(),
                         [&](const Cookie& c) {
                           return c.name == cookie.name && c.domain == cookie.domain && c.path == cookie.path;
                         }),
          v.end());
  if (cookie.expires < 0 || expired(cookie, base::Clock::wallNow())) return;  // deletion
  v.push_back(cookie);
}

std::vector<Cookie> CookieStore::cookiesForUrl(const std::string& url) const {
  auto parts = splitUrl(url);
  std::vector<Cookie> out;
  if (!parts) return out;
  double now = base::Clock::wallNow();
  auto& s = store();
  std::lock_guard<std::mutex> lock(s.mutex);
  for (const auto& c : s.cookies) {
    if (expired(c, now)) continue;
    // A host-only cookie needs the exact host; one with a Domain attribute also goes to
    // subdomains.
    if (c.hostOnly ? parts->host != c.domain : !domainMatches(parts->host, c.domain)) continue;
    if (!pathMatches(parts->path, c.path)) continue;
    if (c.secure && parts->scheme != "https") continue;
    out.push_back(c);
  }
  // The stable sort keeps insertion order among cookies whose paths are equally long.
  std::stable_sort(out.begin(), out.end(),
                   [](const Cookie& a, const Cookie& b) { return a.path.size() > b.path.size(); });
  return out;
}

std::string CookieStore::cookieHeaderForUrl(const std::string& url) const {
  std::string out;
  for (const auto& c : cookiesForUrl(url)) {
    if (!out.empty()) out += "; ";
    out += c.name + "=" + c.value;
  }
  return out;
}

std::vector<Cookie> CookieStore::allCookies() const {
  auto& s = store();
  std::lock_guard<std::mutex> lock(s.mutex);
  return s.cookies;
}

int CookieStore::deleteCookiesForDomain(const std::string& domain) {
  std::string d = lower(domain);
  while (!d.empty() && d.front() == '.') d.erase(0, 1);
  auto& s = store();
  std::lock_guard<std::mutex> lock(s.mutex);
  auto& v = s.cookies;
  size_t before = v.size();
  // Matching the stored domain against `d` also removes cookies of subdomains: deleting
  // "example.com" removes those of "a.example.com".
  v.erase(std::remove_if(v.begin(), v.end(), [&](const Cookie& c) { return domainMatches(c.domain, d); }), v.end());
  return static_cast<int>(before - v.size());
}

void CookieStore::clear() {
  auto& s = store();
  std::lock_guard<std::mutex> lock(s.mutex);
  s.cookies.clear();
}

}  // namespace net
