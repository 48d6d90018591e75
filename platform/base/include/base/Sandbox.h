#pragma once
// The application's folders. The data root is $PELMARO_HOME, else $XDG_DATA_HOME/pelmaro,
// else ~/.local/share/pelmaro; under it Documents, Library/Application Support,
// Library/Caches, Library/Preferences and tmp, created on first use.
#include <filesystem>

namespace base {

class Sandbox {
 public:
  static std::filesystem::path home();
  static std::filesystem::path documents();
  static std::filesystem::path inbox();  // Documents/Inbox
  static std::filesystem::path applicationSupport();
  static std::filesystem::path caches();
  static std::filesystem::path preferences();
  static std::filesystem::path tmp();

  // Points the sandbox at another root (tests); an empty path goes back to the environment.
  static void setHome(const std::filesystem::path& root);
};

}  // namespace base
