#pragma once
// The application's folders. The data root is $PELMARO_HOME, else $XDG_DATA_HOME/pelmaro (when
// that is an absolute path), else ~/.local/share/pelmaro, ~ being $HOME (when that is an absolute
// path) or the home the password database gives the user; under it Documents, Library/Application
// Support, Library/Caches, Library/Preferences and tmp, created on first use.
#include <filesystem>
#include <functional>
#include <optional>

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
  // For the test binaries: while no root is set, the root is what `standIn` answers, asked anew
  // each time (it fails the test that reached for the user's own data folder), in place of the
  // one the environment names. An empty function goes back to the environment.
  static void setStandInForEnvironmentHome(std::function<std::filesystem::path()> standIn);

  // The data root the environment names (the rule above), or nullopt when it names none: no
  // PELMARO_HOME, no absolute XDG_DATA_HOME and no home of the user. The programs refuse to run
  // then; home() asked without a root ends the process.
  static std::optional<std::filesystem::path> environmentHome();
  // The data root home() gives, or nullopt where it would end the process (no root set and the
  // environment names none): for code that only compares paths with it.
  static std::optional<std::filesystem::path> knownHome();
};

}  // namespace base
