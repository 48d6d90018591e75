#pragma once
// The analytics service stand-in: started with an app key, a report policy and a channel;
// records named events to a log file in the data folder; supplies online configuration
// values by key, fetched from a URL (setting "analytics_config_url", e.g. the stand-in
// server's /analytics/online_config) or read from a JSON file (setting
// "analytics_config_file"), and posts "OnlineConfigDidFinishedNotification" on the main
// thread when a refresh has succeeded. Values of the last refresh are kept in the data
// folder for the next start. Main thread.
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace svc {

inline constexpr const char* kOnlineConfigDidFinishedNotification = "OnlineConfigDidFinishedNotification";

class Analytics {
 public:
  static void startWithAppkey(const std::string& appKey, int reportPolicy, const std::string& channelId);
  static bool isStarted();
  static const std::string& appKey();
  static int reportPolicy();
  static const std::string& channelId();

  // Appends one line to the event log (ignored, with a log line, before start).
  static void event(const std::string& eventId);
  static void event(const std::string& eventId, const std::string& label);
  // The event ids logged so far, oldest first (read back from the file).
  static std::vector<std::string> loggedEvents();
  static std::filesystem::path eventLogPath();

  // Refreshes the online configuration from its source; the notification follows on a later
  // turn when it succeeds. A failure keeps the values held and posts nothing.
  static void updateOnlineConfig();
  // The value of `key` from the last refresh (or the kept copy), nullopt when absent.
  static std::optional<std::string> getConfigParams(const std::string& key);
  static std::map<std::string, std::string> allConfigParams();
  static std::filesystem::path configCachePath();
};

}  // namespace svc
