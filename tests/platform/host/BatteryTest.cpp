// The machine's battery: the level of the first battery of a power-supply folder shaped as the
// kernel's, and the watch that hands it to the device on its timer.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "base/RunLoop.h"
#include "base/testing/TestEnvironment.h"
#include "host/Battery.h"
#include "ui/Device.h"

namespace battery_test {

namespace fs = std::filesystem;

// One entry of the folder: its name and its attribute files ("type", "capacity", ...).
struct Supply {
  // The folder entry name, such as BAT0, AC or hidpp_battery_0. Names decide which battery counts
  // as first.
  std::string name;
  // Maps each attribute file name to its content. Values end with a newline, as the kernel writes
  // them.
  std::map<std::string, std::string> attributes;
};

// Creates the folders and writes only the attribute files listed, overwriting existing ones and
// leaving the others alone. The watch test relies on this to change capacity while keeping type.
void writeSupplies(const fs::path& folder, const std::vector<Supply>& supplies) {
  fs::create_directories(folder);
  for (const auto& supply : supplies) {
    fs::create_directories(folder / supply.name);
    for (const auto& [name, text] : supply.attributes) std::ofstream(folder / supply.name / name) << text;
  }
}

// A mains supply with no capacity, which the reader must skip when looking for a battery.
const Supply kMains{"AC", {{"type", "Mains\n"}, {"online", "1\n"}}};

class BatteryTest : public base::testing::TestEnvironment {};

TEST_F(BatteryTest, ReadsTheCapacityOfTheFirstBatteryOfTheMachine) {
  struct Row {
    const char* name;
    std::vector<Supply> supplies;
    double level;
  };
  // Capacity is a percentage, so 57 reads as 0.57. A level of -1 means no usable battery: none
  // present, no capacity file, an unparsable value, or only a device-scoped battery such as a
  // mouse's.
  const std::vector<Row> rows = {
      {"one battery at 57", {kMains, {"BAT0", {{"type", "Battery\n"}, {"capacity", "57\n"}}}}, 0.57},
      {"two: the first by name",
       {{"BAT1", {{"type", "Battery\n"}, {"capacity", "90\n"}}},
        {"BAT0", {{"type", "Battery\n"}, {"capacity", "57\n"}}}},
       0.57},
      {"full", {{"BAT0", {{"type", "Battery\n"}, {"capacity", "100\n"}}}}, 1},
      {"none: mains only", {kMains}, -1},
      {"no folder", {}, -1},
      {"unreadable capacity", {{"BAT0", {{"type", "Battery\n"}, {"capacity", "unknown\n"}}}}, -1},
      {"no capacity", {{"BAT0", {{"type", "Battery\n"}, {"energy_now", "41000000\n"}}}}, -1},
      {"an empty slot and a battery",
       {{"BAT0", {{"type", "Battery\n"}, {"present", "0\n"}, {"capacity", "0\n"}}},
        {"BAT1", {{"type", "Battery\n"}, {"present", "1\n"}, {"capacity", "80\n"}}}},
       0.8},
      {"a wireless mouse's battery only",
       {{"hidpp_battery_0", {{"type", "Battery\n"}, {"scope", "Device\n"}, {"capacity", "35\n"}}}},
       -1},
  };
  int n = 0;
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    // Each row gets its own folder so earlier rows' files never leak in. For "no folder" nothing
    // is written, so the path does not exist at all.
    const fs::path folder = home() / ("power_supply_" + std::to_string(n++));
    if (!row.supplies.empty()) writeSupplies(folder, row.supplies);
    EXPECT_DOUBLE_EQ(host::batteryLevelIn(folder), row.level);
  }
}

TEST_F(BatteryTest, WatchHandsTheLevelToTheDeviceAtOnceAndOnItsTimer) {
  auto& device = ui::Device::current();
  device.setBatteryMonitoringEnabled(true);
  const fs::path folder = home() / "power_supply";
  writeSupplies(folder, {kMains, {"BAT0", {{"type", "Battery\n"}, {"capacity", "57\n"}}}});
  {
    // The watch polls every 30 seconds and reads once at construction, so 0.57 is visible before
    // the run loop turns.
    host::BatteryWatch watch(folder, 30);
    EXPECT_DOUBLE_EQ(device.batteryLevel(), 0.57);
    writeSupplies(folder, {{"BAT0", {{"capacity", "56\n"}}}});
    // After 29 seconds the 30-second timer has not fired, so the new 56 is not yet seen. Two more
    // seconds make 31, which passes the timer.
    base::RunLoop::main().runFor(29);
    EXPECT_DOUBLE_EQ(device.batteryLevel(), 0.57);
    base::RunLoop::main().runFor(2);
    EXPECT_DOUBLE_EQ(device.batteryLevel(), 0.56);
    fs::remove_all(folder / "BAT0");
    // The folder still has AC but no battery, so the next tick reports -1.
    base::RunLoop::main().runFor(30);
    EXPECT_EQ(device.batteryLevel(), -1) << "the battery taken out: unknown";
  }
  writeSupplies(folder, {{"BAT0", {{"type", "Battery\n"}, {"capacity", "40\n"}}}});
  // The watch was destroyed at the end of its scope, so 60 seconds of run loop, two periods, bring
  // no reading of the new 40.
  base::RunLoop::main().runFor(60);
  EXPECT_EQ(device.batteryLevel(), -1) << "no reading once the watch is gone";
}

}  // namespace battery_test
