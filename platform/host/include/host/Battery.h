#pragma once
// The machine's battery as the kernel shows it (one folder an entry under
// /sys/class/power_supply), read on the desktop into ui::Device. Main thread only.
#include <filesystem>
#include <memory>

namespace base {
class Timer;
}

namespace host {

inline constexpr const char* kPowerSupplyFolder = "/sys/class/power_supply";

// The charge, 0 to 1, of the first battery in `folder` (its entries in name order) that
// powers the machine and gives its "capacity" in percent: an entry whose "type" is
// "Battery", not marked absent ("present" 0) nor a device's own (a wireless mouse's,
// "scope" Device). -1 when there is no such battery.
double batteryLevelIn(const std::filesystem::path& folder);

// Hands the level to ui::Device::current() now and again every `interval` seconds (a run-loop
// timer) until it goes.
class BatteryWatch {
 public:
  static constexpr double kInterval = 30;
  explicit BatteryWatch(std::filesystem::path folder = kPowerSupplyFolder, double interval = kInterval);
  ~BatteryWatch();
  BatteryWatch(const BatteryWatch&) = delete;
  BatteryWatch& operator=(const BatteryWatch&) = delete;

 private:
  std::shared_ptr<base::Timer> timer_;
};

}  // namespace host
