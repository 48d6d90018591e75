/*
 * Reads the battery's charge from a folder of power-supply entries, each a folder of one-line
 * attribute files, and keeps ui::Device's battery level up to date with it. batteryLevelIn picks
 * the level from the entries; BatteryWatch sets it once when constructed, then again on each tick
 * of a repeating timer until it is destroyed.
 */
#include "host/Battery.h"

#include <algorithm>
#include <charconv>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "base/RunLoop.h"
#include "ui/Device.h"

namespace host {

namespace {

// One line of a power-supply attribute without its blanks; nullopt when it cannot be read.
std::optional<std::string> powerSupplyAttribute(const std::filesystem::path& entry, const char* name) {
  std::ifstream in(entry / name);
  std::string line;
  if (!in || !std::getline(in, line)) return std::nullopt;
  // Blanks and a trailing \r are cut from both ends; a line holding only blanks gives an empty
  // string, which powerSupplyPercent refuses.
  const auto first = line.find_first_not_of(" \t\r");
  if (first == std::string::npos) return std::string();
  return line.substr(first, line.find_last_not_of(" \t\r") - first + 1);
}

// The percent a "capacity" gives, or nullopt for anything but a whole number from 0.
std::optional<int> powerSupplyPercent(const std::filesystem::path& entry) {
  const auto text = powerSupplyAttribute(entry, "capacity");
  if (!text || text->empty()) return std::nullopt;
  int percent = -1;
  const auto [end, error] = std::from_chars(text->data(), text->data() + text->size(), percent);
  // The whole text must be the number: "57%" stops early and is refused, and "-3" parses but is
  // below 0.
  if (error != std::errc() || end != text->data() + text->size() || percent < 0) return std::nullopt;
  return percent;
}

}  // namespace

double batteryLevelIn(const std::filesystem::path& folder) {
  std::error_code ec;
  std::vector<std::filesystem::path> entries;
  // A folder that cannot be listed stops the loop through ec and leaves no entries, so the result
  // is -1.
  for (std::filesystem::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec))
    entries.push_back(it->path());
  // Sorted so that, with several batteries, every read picks the same one rather than whichever
  // the listing gives first.
  std::sort(entries.begin(), entries.end());
  for (const auto& entry : entries) {
    if (powerSupplyAttribute(entry, "type") != "Battery") continue;
    // An entry without a present or scope file is kept: only an explicit "0" or "Device" excludes
    // it.
    if (powerSupplyAttribute(entry, "present") == "0" || powerSupplyAttribute(entry, "scope") == "Device") continue;
    // Percent over 100 is held to 1.0: 105 gives 1.0, and 57 gives 0.57. Without any battery with
    // a readable capacity the result is -1.
    if (const auto percent = powerSupplyPercent(entry)) return std::min(*percent, 100) / 100.0;
  }
  return -1;
}

BatteryWatch::BatteryWatch(std::filesystem::path folder, double interval) {
  ui::Device::current().setBatteryLevel(batteryLevelIn(folder));
  timer_ = base::Timer::scheduled(interval, true, [folder = std::move(folder)](base::Timer&) {
    ui::Device::current().setBatteryLevel(batteryLevelIn(folder));
  });
}

BatteryWatch::~BatteryWatch() { timer_->invalidate(); }

}  // namespace host
