#pragma once
// Settings of this program that are not the user's defaults: server base URLs, keys,
// forced network status, ... One JSON file in the data folder ("settings.json"); each key
// can be overridden by the environment variable PELMARO_<KEY> (the key upper-cased,
// other characters than letters and digits turned into '_'). Any thread.
#include <optional>
#include <string>

namespace base {

class Settings {
 public:
  // The effective value: environment, else file, else nullopt.
  static std::optional<std::string> get(const std::string& key);
  static std::string string(const std::string& key, const std::string& fallback);
  // A number: the whole value (blanks around it aside) a finite decimal number. Another value
  // gives `fallback`, and one log line naming the setting, where it came from and what was
  // wrong (once per setting and value).
  static double number(const std::string& key, double fallback);
  // The same, and a number outside [min, max] gives `fallback` and the line too.
  static double number(const std::string& key, double fallback, double min, double max);
  static bool boolean(const std::string& key, bool fallback);

  // Stores a value in the file (atomic write). An environment override still wins.
  static bool set(const std::string& key, const std::string& value);
  static bool remove(const std::string& key);

  // Forgets the loaded file (test restart).
  static void reload();
  static std::string environmentName(const std::string& key);
};

}  // namespace base
