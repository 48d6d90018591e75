#pragma once
// The device: idiom, system version, name and identifiers (forwarded to
// base::DeviceIdentity, which keeps the identifiers in the data folder), battery level and
// state (settable by hosts and tests, -1 while unknown or not monitored). The screen
// profiles pick the main screen's size and scale and the idiom. Main thread only.
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "base/Notifications.h"

namespace ui {

enum class UserInterfaceIdiom { Phone, Pad };
enum class BatteryState { Unknown, Unplugged, Charging, Full };

class Device {
 public:
  static Device& current();

  UserInterfaceIdiom userInterfaceIdiom() const { return idiom_; }
  void setUserInterfaceIdiom(UserInterfaceIdiom idiom) { idiom_ = idiom; }
  // "8.0" unless the setting "system_version" says otherwise.
  std::string systemVersion() const;
  double systemVersionNumber() const;
  std::string systemName() const { return "Pelmaro OS"; }
  std::string name() const;
  std::string model() const;
  // Upper-case UUID texts, made once and persisted.
  std::string identifierForVendor() const;
  std::string advertisingIdentifier() const;
  bool isMultitaskingSupported() const { return true; }

  // --- battery ---
  bool isBatteryMonitoringEnabled() const { return monitoring_; }
  void setBatteryMonitoringEnabled(bool on);
  // 0..1, or -1 while unknown or not monitored.
  double batteryLevel() const;
  BatteryState batteryState() const;
  // Hosts and tests: the value the device reports (clamped to 0..1; negative: unknown).
  // A change of the reported level notifies the observers.
  void setBatteryLevel(double level);
  void setBatteryState(BatteryState state);
  // Calls `handler` with the new level each time batteryLevel() changes; stops when the
  // token goes.
  [[nodiscard]] base::Observation observeBatteryLevel(std::function<void(double level)> handler);

 private:
  void levelMayHaveChanged(double before);
  UserInterfaceIdiom idiom_ = UserInterfaceIdiom::Phone;
  double level_ = -1;
  BatteryState state_ = BatteryState::Unknown;
  bool monitoring_ = false;
};

// The simulated screens: 320 x 480 @2, 320 x 568 @2, 375 x 667 @2 (the default),
// 414 x 736 @3 and a pad of 768 x 1024 @2.
enum class ScreenProfile { Phone320x480, Phone320x568, Phone375x667, Phone414x736, Pad768x1024 };
// Configures the main screen and the idiom. Before making windows.
void useScreenProfile(ScreenProfile profile);
// "320x480", "320x568", "375x667", "414x736", "768x1024" (also "pad"); nullopt otherwise.
std::optional<ScreenProfile> screenProfileNamed(std::string_view name);
// The profile whose screen is `width` x `height` points (either way round); nullopt otherwise.
std::optional<ScreenProfile> screenProfileForSize(double width, double height);
// A screen of any size: the main screen gets the size and scale, and the device the idiom of
// the profile of that size, or, for a size not in the table, of its shorter side (768 points
// and more: a pad). Before making windows.
void useScreenSize(double width, double height, double scale);

}  // namespace ui
