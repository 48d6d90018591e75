#pragma once
// The application's bundle: the Resources/ folder beside the executable, or in the source
// tree (PELMARO_RESOURCES overrides). Info values, localized strings, resources by name,
// and property lists.
#include <filesystem>
#include <optional>
#include <string>
#include <nlohmann/json_fwd.hpp>

namespace base {

class Bundle {
 public:
  static std::filesystem::path resourcePath();
  static void setResourcePath(const std::filesystem::path& path);

  // Resources/<folder>/<name>.<type>, or nullopt when missing. `type` may be empty.
  static std::optional<std::filesystem::path> pathForResource(const std::string& name, const std::string& type,
                                                              const std::string& folder = {});
  // A value of Resources/Info.json (e.g. "CFBundleShortVersionString"), or empty text.
  static std::string infoString(const std::string& key);
  // The text for `key` in Resources/Localizable.json; the key itself when missing.
  static std::string localizedString(const std::string& key);
  // An XML property list (Resources/<name>.plist) as a JSON value; nullopt when missing or bad.
  static std::optional<nlohmann::json> propertyList(const std::string& name);
  // Parses XML property-list text (dict, array, string, integer, real, true, false, date, data).
  static std::optional<nlohmann::json> parsePropertyList(const std::string& xml);

  static void reload();
};

}  // namespace base
