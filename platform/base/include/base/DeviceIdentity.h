#pragma once
// What the device says about itself that does not depend on the screen: its name, system
// version and identifiers. The identifiers are made once (random UUID text) and kept in the
// data folder ("Library/Preferences/identity.json"), so they survive restarts. Settings
// "device_name" and "system_version" override the defaults ("Pelmaro Phone", "8.0").
// Any thread.
#include <string>

namespace base {

class DeviceIdentity {
 public:
  static std::string name();
  static std::string systemVersion();
  // The leading number of systemVersion() ("8.0" -> 8.0).
  static double systemVersionNumber();
  // The advertising identifier (upper-case UUID text).
  static std::string advertisingIdentifier();
  // The vendor identifier (upper-case UUID text).
  static std::string vendorIdentifier();
  // A new random UUID text ("8-4-4-4-12" upper-case hex).
  static std::string makeUuid();
};

}  // namespace base
