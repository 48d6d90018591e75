#pragma once
// The native ad switcher. Today it only hands ad network B its ids when created; the native
// ads themselves come with the ad screens.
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
