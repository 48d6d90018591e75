#pragma once
// The ad ids of the two ad networks, in memory, by key ("gdt_appId", "gdt_ntiveId",
// "gdt_interstitialId", "bd_appId", "bd_nativeId"). Main thread.
#include <map>
#include <optional>
#include <string>

class VQAdConfigCenter {
 public:
  static VQAdConfigCenter& shareManager();
  void setAdValue(const std::string& value, const std::string& key);
  std::optional<std::string> adValueForKey(const std::string& key) const;

 private:
  std::map<std::string, std::string> values_;
};
