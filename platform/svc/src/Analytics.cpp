/*
 * Keeps analytics state in one lazily made AnalyticsState. startWithAppkey records the key, policy
 * and channel, and events append tab-separated lines to a log file only after that. Online
 * configuration values live in a string map that is filled once from the cache file on first use.
 * The map is replaced whole by adopt whenever a refresh from the configured URL or file yields a
 * JSON object; adopt also rewrites the cache and posts the notification with the values as its
 * info.
 */
#include "svc/Analytics.h"

#include <fstream>
#include <memory>
#include <mutex>
#include <sstream>

#include <nlohmann/json.hpp>

#include <base/Clock.h>
#include <base/Dispatch.h>
#include <base/Files.h>
#include <base/Json.h>
#include <base/Log.h>
#include <base/Notifications.h>
#include <base/Sandbox.h>
#include <base/Settings.h>
#include <base/Shared.h>
#include <net/HttpRequest.h>

namespace svc {
namespace {

struct AnalyticsState {
  bool started = false;
  std::string appKey;
  int reportPolicy = 0;
  std::string channel;
  // Set before the cache is read, so a missing or broken cache file is looked at no more than
  // once.
  bool loadedCache = false;
  std::map<std::string, std::string> values;
  std::shared_ptr<net::HttpRequest> request;
};

base::SharedSlot<AnalyticsState>& analyticsSlot() {
  static base::SharedSlot<AnalyticsState> s;
  return s;
}

AnalyticsState& analyticsState() {
  return *analyticsSlot().get([] { return std::make_shared<AnalyticsState>(); });
}

// Every value as text: texts as they are, other JSON values as their JSON text; null skipped.
std::optional<std::map<std::string, std::string>> valuesFrom(const base::Json& j) {
  if (!j.is_object()) return std::nullopt;
  std::map<std::string, std::string> out;
  for (auto it = j.begin(); it != j.end(); ++it) {
    if (it->is_string()) {
      out[it.key()] = it->get<std::string>();
    } else if (!it->is_null()) {
      out[it.key()] = base::writeJson(*it);
    }
  }
  return out;
}

void loadCache(AnalyticsState& s) {
  if (s.loadedCache) return;
  s.loadedCache = true;
  auto path = Analytics::configCachePath();
  if (!base::fileExists(path)) return;
  auto text = base::readFile(path);
  auto json = text ? base::parseJsonStrict(*text) : std::nullopt;
  auto values = json ? valuesFrom(*json) : std::nullopt;
  // An unreadable or non-object cache is moved aside and the held values stay empty; no
  // notification follows.
  if (!values) {
    base::setAsideBrokenFile(path);
    return;
  }
  s.values = std::move(*values);
}

// Keys missing from the new values are dropped, not kept from the old ones.
void adopt(std::map<std::string, std::string> values) {
  auto& s = analyticsState();
  s.loadedCache = true;
  s.values = std::move(values);
  base::Json j = base::Json::object();
  // Values are stored as JSON texts, so the next start reads them back unchanged through
  // valuesFrom.
  for (const auto& [k, v] : s.values) j[k] = v;
  base::writeFileAtomically(Analytics::configCachePath(), base::writeJsonPretty(j), base::Saved::Cache);
  base::Json info = j;
  base::NotificationCenter::defaultCenter().post(kOnlineConfigDidFinishedNotification, nullptr, info);
}

}  // namespace

void Analytics::startWithAppkey(const std::string& appKey, int reportPolicy, const std::string& channelId) {
  auto& s = analyticsState();
  s.started = true;
  s.appKey = appKey;
  s.reportPolicy = reportPolicy;
  s.channel = channelId;
  // Reading the cache here makes the last values available before any refresh.
  loadCache(s);
  base::logInfo("analytics: started with app key " + appKey + ", policy " + std::to_string(reportPolicy) +
                ", channel \"" + channelId + "\"");
}

bool Analytics::isStarted() { return analyticsState().started; }
const std::string& Analytics::appKey() { return analyticsState().appKey; }
int Analytics::reportPolicy() { return analyticsState().reportPolicy; }
const std::string& Analytics::channelId() { return analyticsState().channel; }

std::filesystem::path Analytics::eventLogPath() {
  return base::Sandbox::applicationSupport() / "Analytics" / "events.log";
}
std::filesystem::path Analytics::configCachePath() {
  return base::Sandbox::applicationSupport() / "Analytics" / "online_config.json";
}

void Analytics::event(const std::string& eventId) { event(eventId, {}); }

void Analytics::event(const std::string& eventId, const std::string& label) {
  auto& s = analyticsState();
  if (!s.started) {
    base::logInfo("analytics: event \"" + eventId + "\" before start, dropped");
    return;
  }
  auto path = eventLogPath();
  base::createDirectories(path.parent_path());
  std::ofstream out(path, std::ios::app | std::ios::binary);
  if (!out) {
    base::logError("analytics: cannot write " + path.string());
    return;
  }
  // Tabs and line breaks inside the texts would break the one-event-per-line format.
  auto clean = [](std::string t) {
    for (char& c : t) {
      if (c == '\t' || c == '\n' || c == '\r') c = ' ';
    }
    return t;
  };
  // Example: at wall time 12.5, event "level done" with no label and channel "store" gives the
  // line "12.500\tlevel done\t\tstore".
  std::ostringstream line;
  line.precision(3);
  line << std::fixed << base::Clock::wallNow() << '\t' << clean(eventId) << '\t' << clean(label) << '\t'
       << clean(s.channel) << '\n';
  out << line.str();
}

std::vector<std::string> Analytics::loggedEvents() {
  std::vector<std::string> out;
  std::ifstream in(eventLogPath(), std::ios::binary);
  std::string line;
  while (std::getline(in, line)) {
    auto a = line.find('\t');
    // Lines without a tab are skipped; the id is the text between the first and second tab.
    if (a == std::string::npos) continue;
    auto b = line.find('\t', a + 1);
    out.push_back(line.substr(a + 1, b == std::string::npos ? std::string::npos : b - a - 1));
  }
  return out;
}

void Analytics::updateOnlineConfig() {
  auto& s = analyticsState();
  loadCache(s);
  // A URL setting wins over a file setting; each call uses only one source.
  if (auto url = base::Settings::get("analytics_config_url"); url && !url->empty()) {
    // A newer refresh abandons the older request, so only the latest answer can be adopted.
    if (s.request) s.request->clearDelegatesAndCancel();
    auto r = net::HttpRequest::create(*url);
    r->setAddRange(false);
    r->setTimeout(15);
    r->onFinished([](net::HttpRequest& done) {
      auto json = base::parseJsonLenient(done.responseBody());
      auto values = json ? valuesFrom(*json) : std::nullopt;
      if (!values) {
        base::logInfo("analytics: online configuration is not a JSON object; keeping the values held");
        return;
      }
      adopt(std::move(*values));
    });
    r->onFailed([](net::HttpRequest& failed) {
      base::logInfo("analytics: online configuration not fetched (status " + std::to_string(failed.status()) +
                    ", code " + std::to_string(failed.errorCode()) + "); keeping the values held");
    });
    s.request = r;
    r->start();
    return;
  }
  if (auto file = base::Settings::get("analytics_config_file"); file && !file->empty()) {
    std::string path = *file;
    // Read on a later turn, so the notification never arrives inside updateOnlineConfig, as with
    // the URL path.
    base::postOnMain([path] {
      auto text = base::readFile(path);
      auto json = text ? base::parseJsonLenient(*text) : std::nullopt;
      auto values = json ? valuesFrom(*json) : std::nullopt;
      if (!values) {
        base::logError("analytics: cannot read the online configuration file " + path);
        return;
      }
      adopt(std::move(*values));
    });
    return;
  }
  base::logInfo("analytics: no online configuration source set; keeping the values held");
}

std::optional<std::string> Analytics::getConfigParams(const std::string& key) {
  auto& s = analyticsState();
  // Works before start too: the cache is read on first use by any of these calls.
  loadCache(s);
  auto it = s.values.find(key);
  if (it == s.values.end()) return std::nullopt;
  return it->second;
}

std::map<std::string, std::string> Analytics::allConfigParams() {
  auto& s = analyticsState();
  loadCache(s);
  return s.values;
}

}  // namespace svc
