/*
 * Reads string settings from per-key environment variables first, then from settings.json in the
 * data folder. The file is loaded lazily into gValues on first access and kept in memory until
 * reload. The typed readers (number, boolean) parse the text that get returns and fall back on
 * missing or bad values. set and remove update the in-memory object and rewrite the whole file
 * atomically, and all access to gValues holds gSettingsMutex, which is recursive.
 */
#include "base/Settings.h"

#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <mutex>
#include <set>

#include <nlohmann/json.hpp>

#include "base/Files.h"
#include "base/Json.h"
#include "base/Log.h"
#include "base/Sandbox.h"

namespace base {
namespace {
std::recursive_mutex gSettingsMutex;
bool gLoaded = false;
// Holds the parsed file; values that come from the environment are never stored here.
nlohmann::json gValues = nlohmann::json::object();

std::filesystem::path settingsPath() { return Sandbox::home() / "settings.json"; }

void load() {
  if (gLoaded) return;
  // Marked loaded before reading, so a failed read still counts as loaded and is not retried until
  // reload.
  gLoaded = true;
  gValues = readJsonObjectFile(settingsPath());
}

std::string valueText(const nlohmann::json& v) {
  if (v.is_string()) return v.get<std::string>();
  // Non-string values come back as their JSON text, e.g. 3 as "3" and a nested object as its dump.
  if (v.is_boolean()) return v.get<bool>() ? "true" : "false";
  return v.dump();
}

std::string numberText(double value) {
  char text[32];
  // %.15g keeps up to 15 significant digits, so 0.1 shows as "0.1" rather than its long binary
  // expansion.
  std::snprintf(text, sizeof text, "%.15g", value);
  return text;
}

// The whole text (blanks around it aside) as a finite number.
std::optional<double> parseNumber(const std::string& text) {
  try {
    size_t used = 0;
    const double d = std::stod(text, &used);
    while (used < text.size() && std::isspace(static_cast<unsigned char>(text[used]))) ++used;
    if (used != text.size() || !std::isfinite(d)) return std::nullopt;
    return d;
  } catch (...) {
    return std::nullopt;
  }
}
}  // namespace

std::string Settings::environmentName(const std::string& key) {
  std::string name = "PELMARO_";
  // Each non-alphanumeric byte becomes an underscore, e.g. "sync.interval" gives
  // PELMARO_SYNC_INTERVAL.
  for (unsigned char c : key) name += std::isalnum(c) ? static_cast<char>(std::toupper(c)) : '_';
  return name;
}

std::optional<std::string> Settings::get(const std::string& key) {
  // An environment value wins over the file even when it is empty, and it is read without taking
  // the lock.
  if (const char* e = std::getenv(environmentName(key).c_str())) return std::string(e);
  std::lock_guard<std::recursive_mutex> lock(gSettingsMutex);
  load();
  auto it = gValues.find(key);
  if (it == gValues.end() || it->is_null()) return std::nullopt;
  return valueText(*it);
}

std::string Settings::string(const std::string& key, const std::string& fallback) {
  return get(key).value_or(fallback);
}

double Settings::number(const std::string& key, double fallback) {
  constexpr double kAny = std::numeric_limits<double>::infinity();
  return number(key, fallback, -kAny, kAny);
}

double Settings::number(const std::string& key, double fallback, double min, double max) {
  auto v = get(key);
  if (!v) return fallback;
  const auto d = parseNumber(*v);
  if (d && *d >= min && *d <= max) return *d;
  const bool fromEnvironment = std::getenv(environmentName(key).c_str()) != nullptr;
  {
    // Said once: a setting is read again and again.
    static std::set<std::string> said;
    std::lock_guard<std::recursive_mutex> lock(gSettingsMutex);
    // The memo holds the key together with its bad text, so a different bad value is reported
    // again; the newline keeps "a"+"bc" apart from "ab"+"c".
    if (!said.insert(key + '\n' + *v).second) return fallback;
  }
  const std::string wrong = d ? "is not between " + numberText(min) + " and " + numberText(max) : "is not a number";
  logError("setting " + key + ": \"" + *v + "\" (" +
           (fromEnvironment ? environmentName(key) : (Sandbox::home() / "settings.json").string()) + ") " + wrong +
           "; " + numberText(fallback) + " is used");
  return fallback;
}

bool Settings::boolean(const std::string& key, bool fallback) {
  auto v = get(key);
  if (!v) return fallback;
  std::string s;
  for (unsigned char c : *v) s += static_cast<char>(std::tolower(c));
  // Words match without regard to case; anything else, such as "2", yields the fallback.
  if (s == "1" || s == "true" || s == "yes" || s == "on") return true;
  if (s == "0" || s == "false" || s == "no" || s == "off") return false;
  return fallback;
}

bool Settings::set(const std::string& key, const std::string& value) {
  std::lock_guard<std::recursive_mutex> lock(gSettingsMutex);
  load();
  // Values are always stored as strings, so a later number() call reads them back through
  // parseNumber.
  gValues[key] = value;
  return writeFileAtomically(settingsPath(), writeJsonPretty(gValues));
}

bool Settings::remove(const std::string& key) {
  std::lock_guard<std::recursive_mutex> lock(gSettingsMutex);
  load();
  // Removing an absent key writes nothing and reports success.
  if (gValues.erase(key) == 0) return true;
  return writeFileAtomically(settingsPath(), writeJsonPretty(gValues));
}

void Settings::reload() {
  std::lock_guard<std::recursive_mutex> lock(gSettingsMutex);
  // Only drops the cache; the file is read again on the next access.
  gLoaded = false;
  gValues = nlohmann::json::object();
}

}  // namespace base
