#pragma once
// The single sender of every JWRequest: one queue of the HTTP client with at most 4
// transfers at once, and the table of requests in flight (at most one entry per request).
//
// Settings read here:
//   "zs_domain_word"      the word that marks the ZS service's URLs (default "zsvcbook")
//   "maker_referer_host"  the maker's web host sent as "Referer" (default "www.vaquel.example")
//   "zs_client_product"   the ZS client's product name in its user agent (default "ZuvUzeZe")
// Main thread; the table and the delegate look-ups are guarded by the sender's lock.
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>

#include "Utilites/Network/JWRequest.h"

namespace net {
class HttpRequest;
class HttpQueue;
}  // namespace net

class JWServer {
 public:
  // The shared sender, made on first use.
  static JWServer& server();
  // The shared sender when one exists (no creation), for cancelling on the way out.
  static std::shared_ptr<JWServer> existingServer();
  ~JWServer();

  // Sends the request; a null request or one already in flight is ignored. The run starts
  // with an empty receiveData.
  void addRequest(const std::shared_ptr<JWRequest>& request);
  // Withdraws the request and forgets its delegate; no callback follows.
  void cancelRequest(JWRequest& request);

  // The transport request of a JWRequest: query or form or raw text, method, time-out,
  // user agent, cookies, and the ZS / "Referer" header rules. The request rides along in
  // its user info under "request".
  std::shared_ptr<net::HttpRequest> createHTTPRequest(const std::shared_ptr<JWRequest>& request);
  // "<zs_client_product>/2.21.10 (iPhone; iOS <system version>; Scale/2.00)".
  static std::string initUserAgent();
  static std::string stringUrlEncoded(std::string_view text);

  // The queue's events for a transport request (main thread).
  void requestStarted(net::HttpRequest& transport);
  void requestFinished(net::HttpRequest& transport);
  void requestFailed(net::HttpRequest& transport);

  // Requests in flight (entries of the table).
  size_t requestCount() const;

  // Configuration (settings above).
  static std::string zsDomainWord();
  static std::string refererHost();
  static std::string zsClientProduct();
  static bool isZSURL(const std::string& url);

  struct Private;
  JWServer();

 private:
  static std::string keyOf(const JWRequest& request);
  void deliver(const std::shared_ptr<JWRequest>& request, bool completed);

  mutable std::recursive_mutex mutex_;
  std::shared_ptr<net::HttpQueue> networkQueue_;
  std::shared_ptr<Private> private_;
  std::map<std::string, std::shared_ptr<net::HttpRequest>> requestTable_;
};
