#pragma once
// The push-notification service stand-in. Registration hands out a device token (made once,
// kept in the data folder, never written to a log); the application hands it back with
// registerDeviceToken, sets an alias and hands each received payload to
// handleRemoteNotification. There is no push server: a payload comes from a JSON file given on
// the command line and is delivered as a launch, active or background notification.
// Main thread.
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "base/Json.h"

namespace svc {

class Push {
 public:
  // Notification types: badge 1, sound 2, alert 4.
  static constexpr unsigned kTypeBadge = 1, kTypeSound = 2, kTypeAlert = 4;

  // Records the types and, on a later turn of the main loop, calls `onToken` with the device
  // token (64 lower-case hexadecimal characters).
  static void registerForRemoteNotificationTypes(unsigned types, std::function<void(const std::string& token)> onToken);
  static unsigned registeredTypes();

  // Set-up with the launch payload (may be null), the app key (nullopt when the
  // configuration has none), the channel and the environment.
  static void setupWithOption(const base::Json* launchPayload, const std::optional<std::string>& appKey,
                              const std::string& channel, bool production);
  static bool isSetUp();
  static const std::optional<std::string>& appKey();
  static const std::string& channel();
  static bool isProduction();

  // The token the application received; a different token is refused (logged without it).
  static void registerDeviceToken(const std::string& token);
  static bool hasDeviceToken();

  // Keeps the alias and answers `callback(0, alias)` on a later turn; an alias that is empty
  // or longer than 40 characters answers 6002 and is not kept.
  static void setAlias(const std::string& alias, std::function<void(int result, const std::string& alias)> callback);
  static const std::string& alias();

  // Counts the payloads the application handed back.
  static void handleRemoteNotification(const base::Json& payload);
  static size_t handledNotificationCount();

  // The device's token, made on first use and kept in the data folder.
  static std::string deviceToken();
  static std::filesystem::path tokenPath();

  // How a payload from the command line reaches the application.
  enum class Delivery { Launch, Active, Background };
  // "launch", "active", "background"; nullopt otherwise.
  static std::optional<Delivery> deliveryNamed(std::string_view name);
  // A JSON object read from `path`; nullopt (logged) when missing or not an object.
  static std::optional<base::Json> readPayloadFile(const std::filesystem::path& path);
};

}  // namespace svc
