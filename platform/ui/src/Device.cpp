/*
 * Device is a shared instance that forwards identity queries to base::DeviceIdentity and holds a
 * battery level and state, which report real values only while monitoring is on. Whenever the
 * reported level changes, a notification is posted on the default NotificationCenter, and
 * observeBatteryLevel turns that notification into a callback with the current level. Free
 * functions set the main Screen and the device's interface idiom from a fixed set of screen
 * profiles or from any size, and map sizes or names to those profiles.
 */
#include "ui/Device.h"

#include <algorithm>

#include "Internal.h"
#include "base/DeviceIdentity.h"
#include "base/Shared.h"
#include "ui/Screen.h"

namespace ui {

namespace {
// The post and the observers must use this same name for notifications to reach observers.
constexpr const char* kBatteryLevelChanged = "pelmaro.ui.DeviceBatteryLevelChanged";
}

Device& Device::current() {
  // The function-local static slot means every call goes through one slot, which hands out the
  // Device made by the factory lambda.
  static base::SharedSlot<Device> slot;
  return *slot.get([] { return std::make_shared<Device>(); });
}

std::string Device::systemVersion() const { return base::DeviceIdentity::systemVersion(); }
double Device::systemVersionNumber() const { return base::DeviceIdentity::systemVersionNumber(); }
std::string Device::name() const { return base::DeviceIdentity::name(); }
// The model comes only from the configured idiom, never from the hardware identity.
std::string Device::model() const { return idiom_ == UserInterfaceIdiom::Pad ? "Pad" : "Phone"; }
std::string Device::identifierForVendor() const { return base::DeviceIdentity::vendorIdentifier(); }
std::string Device::advertisingIdentifier() const { return base::DeviceIdentity::advertisingIdentifier(); }

// Returns -1 both while monitoring is off and when the stored level is unknown.
double Device::batteryLevel() const { return monitoring_ ? level_ : -1; }

BatteryState Device::batteryState() const { return monitoring_ ? state_ : BatteryState::Unknown; }

void Device::setBatteryMonitoringEnabled(bool on) {
  // The reported level is captured before the switch, so toggling monitoring posts only if the
  // visible value changes. For example, with level 0.8, enabling turns -1 into 0.8 and posts.
  double before = batteryLevel();
  monitoring_ = on;
  levelMayHaveChanged(before);
}

void Device::setBatteryLevel(double level) {
  double before = batteryLevel();
  // Any negative value becomes -1 and values above 1 are capped. For example, 1.3 becomes 1 and
  // -0.2 becomes -1.
  level_ = level < 0 ? -1 : std::min(level, 1.0);
  levelMayHaveChanged(before);
}

// Changing the state posts no notification.
void Device::setBatteryState(BatteryState state) { state_ = state; }

void Device::levelMayHaveChanged(double before) {
  // Setting the same level again, or toggling monitoring while the level is -1, posts nothing.
  if (batteryLevel() == before) return;
  base::NotificationCenter::defaultCenter().post(kBatteryLevelChanged, this);
}

base::Observation Device::observeBatteryLevel(std::function<void(double level)> handler) {
  return base::NotificationCenter::defaultCenter().addObserver(
      kBatteryLevelChanged, this,
      [handler = std::move(handler)](const base::Notification&) { handler(Device::current().batteryLevel()); });
}

void useScreenProfile(ScreenProfile profile) {
  detail::checkMainThread("useScreenProfile");
  struct Row {
    gfx::Size size;
    double scale;
    UserInterfaceIdiom idiom;
  };
  // The default row is the 375x667 profile, so that case keeps it unchanged.
  Row row{{375, 667}, 2, UserInterfaceIdiom::Phone};
  switch (profile) {
    case ScreenProfile::Phone320x480:
      row = {{320, 480}, 2, UserInterfaceIdiom::Phone};
      break;
    case ScreenProfile::Phone320x568:
      row = {{320, 568}, 2, UserInterfaceIdiom::Phone};
      break;
    case ScreenProfile::Phone375x667:
      break;
    case ScreenProfile::Phone414x736:
      row = {{414, 736}, 3, UserInterfaceIdiom::Phone};
      break;
    case ScreenProfile::Pad768x1024:
      row = {{768, 1024}, 2, UserInterfaceIdiom::Pad};
      break;
  }
  // The screen is configured before the idiom changes.
  Screen::main().configure(row.size, row.scale);
  Device::current().setUserInterfaceIdiom(row.idiom);
}

std::optional<ScreenProfile> screenProfileForSize(double width, double height) {
  // Orientation does not matter: sides are sorted to short and long, so (568, 320) matches
  // Phone320x568. Matching uses exact equality, so 320.5 matches nothing.
  const double w = std::min(width, height), h = std::max(width, height);
  if (w == 320 && h == 480) return ScreenProfile::Phone320x480;
  if (w == 320 && h == 568) return ScreenProfile::Phone320x568;
  if (w == 375 && h == 667) return ScreenProfile::Phone375x667;
  if (w == 414 && h == 736) return ScreenProfile::Phone414x736;
  if (w == 768 && h == 1024) return ScreenProfile::Pad768x1024;
  return std::nullopt;
}

void useScreenSize(double width, double height, double scale) {
  detail::checkMainThread("useScreenSize");
  const auto profile = screenProfileForSize(width, height);
  // A known size takes its profile's idiom. An unknown size is a Pad when its short side is at
  // least 768: 834x1112 gives Pad, 390x844 gives Phone.
  const bool pad = profile ? *profile == ScreenProfile::Pad768x1024 : std::min(width, height) >= 768;
  // The screen gets the width, height and scale exactly as passed, not in sorted order.
  Screen::main().configure({width, height}, scale);
  Device::current().setUserInterfaceIdiom(pad ? UserInterfaceIdiom::Pad : UserInterfaceIdiom::Phone);
}

std::optional<ScreenProfile> screenProfileNamed(std::string_view name) {
  // Names must match exactly and are case-sensitive. "pad" is an extra alias for the 768x1024
  // profile.
  if (name == "320x480") return ScreenProfile::Phone320x480;
  if (name == "320x568") return ScreenProfile::Phone320x568;
  if (name == "375x667") return ScreenProfile::Phone375x667;
  if (name == "414x736") return ScreenProfile::Phone414x736;
  if (name == "768x1024" || name == "pad") return ScreenProfile::Pad768x1024;
  return std::nullopt;
}

}  // namespace ui
