/*
 * Serves canned ads for the networks "a" and "b", either from the catalogue's adnet/ads.json or
 * from JSON handed in through the returned AdNetworkCatalogue. Each request checks the network's
 * appId and a placement. It then takes up to count ads from that network's list for the asked
 * kind, starting where the previous request for the same network and kind stopped. The Catalogue
 * keeps the override, the file path and the per-list cursors behind one mutex.
 */
#include "standin/AdNetworkRoutes.h"

#include <mutex>
#include <optional>

#include <nlohmann/json.hpp>

#include <base/Files.h>
#include <base/Json.h>

namespace standin {
namespace {
using nlohmann::json;

class Catalogue : public AdNetworkCatalogue {
 public:
  explicit Catalogue(std::filesystem::path file) : file_(std::move(file)) {}
  // Text that does not parse still replaces the file's ads, with an empty object, so every request
  // answers 403 until new text is set.
  void setAds(const std::string& jsonText) override {
    std::lock_guard<std::mutex> lock(mutex_);
    auto parsed = base::parseJsonLenient(jsonText);
    set_ = parsed ? *parsed : json::object();
  }
  // Without an override the file is reread on every call, so edits show up on the next request. A
  // missing, unreadable or non-object file counts as no ads.
  json ads() {
    std::lock_guard<std::mutex> lock(mutex_);
    if (set_) return *set_;
    auto text = base::fileExists(file_) ? base::readFile(file_) : std::nullopt;
    auto parsed = text ? base::parseJsonLenient(*text) : std::nullopt;
    return parsed && parsed->is_object() ? *parsed : json::object();
  }
  // Where the next load of a list starts.
  size_t nextStart(const std::string& key, size_t size) {
    std::lock_guard<std::mutex> lock(mutex_);
    size_t& at = cursor_[key];
    size_t start = size ? at % size : 0;
    ++at;
    return start;
  }

 private:
  std::mutex mutex_;
  std::filesystem::path file_;
  std::optional<json> set_;
  std::map<std::string, size_t> cursor_;
};

void answer(net::ServerResponse& res, const json& value, int status = 200) {
  res.status = status;
  res.contentType = "application/json";
  res.body = value.dump();
}
}  // namespace

std::shared_ptr<AdNetworkCatalogue> installAdNetworkRoutes(StandinServer& server, const std::string& prefix) {
  auto catalogue = std::make_shared<Catalogue>(server.catalogue() / "adnet" / "ads.json");
  server.route(
      "GET", prefix + "/(a|b)/(native|interstitial)",
      [catalogue](const net::ServerRequest& req, net::ServerResponse& res) {
        const std::string network = req.matches.at(1), kind = req.matches.at(2);
        json all = catalogue->ads();
        json net = all.contains(network) && all[network].is_object() ? all[network] : json::object();
        std::string appId = net.value("appId", std::string());
        // Both a matching app id and a non-empty placement are required; a network without an
        // "appId" rejects every app.
        if (appId.empty() || req.param("app").value_or("") != appId || req.param("placement").value_or("").empty())
          return answer(res, {{"error", "unknown app"}}, 403);
        json list = net.contains(kind) && net[kind].is_array() ? net[kind] : json::array();
        size_t count = 1;
        try {
          // A count that is not a number stays 1, and values below 1 are raised to 1.
          count = std::max<long long>(1, std::stoll(req.param("count").value_or("1")));
        } catch (...) {
        }
        std::string host = req.header("Host").value_or("127.0.0.1");
        json out = json::array();
        // The loop visits the list at most once, so no ad repeats in an answer. For example, a
        // list of 4 with start 3 and count 2 yields ads 3 and 0.
        const size_t start = catalogue->nextStart(network + "/" + kind, list.size());
        for (size_t i = 0; i < list.size() && out.size() < count; ++i) {
          json ad = list[(start + i) % list.size()];
          for (const char* key : {"icon", "img"}) {
            if (!ad.contains(key) || !ad[key].is_string()) continue;
            std::string value = ad[key].get<std::string>();
            // Image paths beginning with "/" are made absolute with the request's Host header,
            // falling back to 127.0.0.1.
            if (!value.empty() && value[0] == '/') ad[key] = "http://" + host + value;
          }
          out.push_back(ad);
        }
        json body = {{"ads", out}};
        if (net.contains("delay") && net["delay"].is_number()) body["delay"] = net["delay"];
        answer(res, body);
      });
  // The catalogue is returned so a test can replace the ads while the server runs.
  return catalogue;
}

}  // namespace standin
