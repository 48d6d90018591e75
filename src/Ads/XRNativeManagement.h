#pragma once
// The native ad switcher (least form): hands ad network B its ids when created.
#include <string>

class XRNativeManagement {
 public:
  // Stores `value` under `key` in the shared VQAdConfigCenter.
  static void initAdConfigWithValue(const std::string& value, const std::string& key);
  // The shared switcher; creating it configures ad network B from the config centre.
  static XRNativeManagement& shareManager();
  static bool isCreated();

  XRNativeManagement();
};
