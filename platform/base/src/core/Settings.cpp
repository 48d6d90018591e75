#include "base/Settings.h"

#include <cctype>
#include <cstdlib>
#include <mutex>

#include <nlohmann/json.hpp>

#include "base/Files.h"
#include "base/Json.h"
#include "base/Sandbox.h"

namespace base {
namespace {
std::recursive_mutex gSettingsMutex;
bool gLoaded = false;
nlohmann::json gValues = nlohmann::json::object();

std::filesystem::path settingsPath() { return Sandbox::home() / "settings.json"; }

void load() {
  if (gLoaded) return;
  gLoaded = true;
  gValues = readJsonObjectFile(settingsPath());
}

std::string valueText(const nlohmann::json& v) {
  if (v.is_string()) return v.get<std::string>();
  if (v.is_boolean()) return v.get<bool>() ? "true" : "false";
  return v.dump();
}
}  // namespace

std::string Settings::environmentName(const std::string& key) {
  std::string name = "PELMARO_";
  for (unsigned char c : key) name += std::isalnum(c) ? static_cast<char>(std::toupper(c)) : '_';
  return name;
}

std::optional<std::string> Settings::get(const std::string& key) {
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
  auto v = get(key);
  if (!v) return fallback;
  try {
    size_t used = 0;
    double d = std::stod(*v, &used);
    return used > 0 ? d : fallback;
  } catch (...) {
    return fallback;
  }
}

bool Settings::boolean(const std::string& key, bool fallback) {
  auto v = get(key);
  if (!v) return fallback;
  std::string s;
  for (unsigned char c : *v) s += static_cast<char>(std::tolower(c));
  if (s == "1" || s == "true" || s == "yes" || s == "on") return true;
  if (s == "0" || s == "false" || s == "no" || s == "off") return false;
  return fallback;
}

bool Settings::set(const std::string& key, const std::string& value) {
  std::lock_guard<std::recursive_mutex> lock(gSettingsMutex);
  load();
  gValues[key] = value;
  return writeFileAtomically(settingsPath(), writeJsonPretty(gValues));
}

bool Settings::remove(const std::string& key) {
  std::lock_guard<std::recursive_mutex> lock(gSettingsMutex);
  load();
  if (gValues.erase(key) == 0) return true;
  return writeFileAtomically(settingsPath(), writeJsonPretty(gValues));
}

void Settings::reload() {
  std::lock_guard<std::recursive_mutex> lock(gSettingsMutex);
  gLoaded = false;
  gValues = nlohmann::json::object();
}

}  // namespace base
