#pragma once
// The user defaults: typed values in one JSON file (Library/Preferences/defaults.json),
// written atomically. A key that exists with NO is told apart from a missing key.
// Changes are saved on the next run-loop turn and by synchronize(). Any thread.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

namespace base {

class UserDefaults {
 public:
  static UserDefaults& standard();

  bool objectExists(const std::string& key) const;
  void remove(const std::string& key);

  void setBool(const std::string& key, bool value);
  void setInteger(const std::string& key, int64_t value);
  void setDouble(const std::string& key, double value);
  void setString(const std::string& key, const std::string& value);
  // A date as seconds since 1970.
  void setDate(const std::string& key, double secondsSince1970);
  void setData(const std::string& key, const std::string& bytes);

  // Missing or of another kind: false / 0 / nullopt. Numbers and bools read as each other.
  bool boolForKey(const std::string& key) const;
  int64_t integerForKey(const std::string& key) const;
  double doubleForKey(const std::string& key) const;
  std::optional<std::string> stringForKey(const std::string& key) const;
  std::optional<double> dateForKey(const std::string& key) const;
  std::optional<std::string> dataForKey(const std::string& key) const;

  // Writes pending changes now. Returns false when the file could not be written.
  bool synchronize();

  // Forgets the loaded values and reads the file again on next use (test restart).
  static void reload();

  struct Impl;
  ~UserDefaults();

 private:
  UserDefaults();
  std::unique_ptr<Impl> impl_;
};

}  // namespace base
