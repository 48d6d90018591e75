#pragma once
// The process-wide cookie store, shared by the HTTP client and the web view. Any thread.
#include <string>
#include <vector>

namespace net {

struct Cookie {
  std::string name;
  std::string value;
  std::string domain;  // lower case, no leading dot
  std::string path = "/";
  double expires = 0;  // wall seconds since 1970 (base::Clock::wallNow); 0: session cookie
  bool secure = false;
  bool httpOnly = false;
  bool hostOnly = true;  // sent to `domain` only, not to its subdomains
};

class CookieStore {
 public:
  static CookieStore& shared();

  // Stores the cookie of one "Set-Cookie" value received from `url`. A cookie for a domain
  // that does not cover the URL's host is refused. An expiry in the past deletes it.
  bool setCookieFromHeader(const std::string& setCookie, const std::string& url);
  void setCookie(const Cookie& cookie);
  // Cookies to send to `url` (domain, path, secure and expiry matched), longest path first.
  std::vector<Cookie> cookiesForUrl(const std::string& url) const;
  // "a=1; b=2", empty when none.
  std::string cookieHeaderForUrl(const std::string& url) const;
  std::vector<Cookie> allCookies() const;
  // Deletes the cookies of `domain` and of its subdomains; returns how many went.
  int deleteCookiesForDomain(const std::string& domain);
  void clear();
};

}  // namespace net
