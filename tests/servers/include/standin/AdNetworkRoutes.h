#pragma once
// The ad networks' routes of the stand-in, under a path prefix (default "/adnet"), from
// <catalogue>/adnet/ads.json, or from what a test sets at run time:
//   {"a": {"appId": text, "native": [ad], "interstitial": [ad]}, "b": {"appId": text, "native": [ad]}}
//   (a network's "delay": n is passed on in its answers: the network's library then hands the
//   ads over n seconds of the client's run-loop clock later)
//   ad: {"id", "title", "desc", "icon", "img" (a path starting with "/" is made absolute on this
//        server), "store_id", "expires_in" (seconds)}
//   GET <prefix>/<a|b>/<native|interstitial>?app=&placement=&count=
//        {"ads": [ad], "delay"?}: the first `count` (default 1) ads of that kind, each load starting one
//        further along the list; {"error": "unknown app"} with status 403 unless "app" is the
//        network's configured app id and "placement" is not empty.
// Failures and delays come from the server's knobs on the route's path.
// Client setting for a server at BASE: "ad_network_base" = BASE<prefix>.
#include <memory>
#include <string>

#include "standin/StandinServer.h"

namespace standin {

class AdNetworkCatalogue {
 public:
  virtual ~AdNetworkCatalogue() = default;
  // Replaces the catalogue's JSON (the shape above).
  virtual void setAds(const std::string& jsonText) = 0;
};

std::shared_ptr<AdNetworkCatalogue> installAdNetworkRoutes(StandinServer& server, const std::string& prefix = "/adnet");

}  // namespace standin
