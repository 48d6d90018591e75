/*
 * Reads the device name and system version from Settings with fixed defaults. Keeps random UUIDs
 * per key in identity.json in the preferences folder, so each identifier stays the same across
 * runs.
 */
#include "base/DeviceIdentity.h"

#include <cstdlib>
#include <mutex>
#include <random>

#include <nlohmann/json.hpp>

#include "base/Files.h"
#include "base/Json.h"
#include "base/Sandbox.h"
#include "base/Settings.h"

namespace base {
namespace {
std::mutex gIdentityMutex;

std::string identifier(const char* key) {
  std::lock_guard<std::mutex> lock(gIdentityMutex);
  const auto path = Sandbox::preferences() / "identity.json";
  nlohmann::json ids = readJsonObjectFile(path);
  auto it = ids.find(key);
  // Only a missing, non-string or empty entry gets a new UUID, which is saved at once.
  if (it != ids.end() && it->is_string() && !it->get<std::string>().empty()) return it->get<std::string>();
  std::string fresh = DeviceIdentity::makeUuid();
  ids[key] = fresh;
  writeFileAtomically(path, writeJsonPretty(ids));
  return fresh;
}
}  // namespace

std::string DeviceIdentity::name() { return Settings::string("device_name", "Pelmaro Phone"); }

std::string DeviceIdentity::systemVersion() { return Settings::string("system_version", "8.0"); }

// atof reads the leading number: "8.0" gives 8, "10.3.1" gives 10.3.
double DeviceIdentity::systemVersionNumber() { return std::atof(systemVersion().c_str()); }

std::string DeviceIdentity::advertisingIdentifier() { return identifier("advertising"); }

std::string DeviceIdentity::vendorIdentifier() { return identifier("vendor"); }

std::string DeviceIdentity::makeUuid() {
  // One generator per thread, seeded once, so no lock is needed.
  static thread_local std::mt19937_64 rng{std::random_device{}()};
  static const char* hex = "0123456789ABCDEF";
  std::string out;
  for (int i = 0; i < 32; ++i) {
    if (i == 8 || i == 12 || i == 16 || i == 20) out += '-';
    int v = static_cast<int>(rng() & 0xF);
    if (i == 12) v = 4;              // version 4
    // The top two bits become 10, so this digit is always 8, 9, A or B.
    if (i == 16) v = 8 | (v & 0x3);  // variant 10xx
    out += hex[v];
  }
  return out;
}

}  // namespace base
