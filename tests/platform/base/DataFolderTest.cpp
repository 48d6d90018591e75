// The data folder: the place the environment names.
#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "base/Sandbox.h"
#include "base/testing/TestEnvironment.h"

namespace data_folder_test {

namespace fs = std::filesystem;

class DataFolderTest : public base::testing::TestEnvironment {};

// Sets (or, for nullopt, unsets) an environment variable for the life of the object.
class Variable {
 public:
  Variable(const char* name, std::optional<std::string> value) : name_(name) {
    if (const char* old = std::getenv(name)) old_ = old;
    if (value)
      ::setenv(name, value->c_str(), 1);
    else
      ::unsetenv(name);
  }
  ~Variable() {
    if (old_)
      ::setenv(name_, old_->c_str(), 1);
    else
      ::unsetenv(name_);
  }
  Variable(const Variable&) = delete;
  Variable& operator=(const Variable&) = delete;

 private:
  const char* name_;
  std::optional<std::string> old_;
};

std::optional<std::string> passwordDatabaseHome() {
  const struct passwd* entry = ::getpwuid(::getuid());
  if (!entry || !entry->pw_dir || entry->pw_dir[0] != '/') return std::nullopt;
  return std::string(entry->pw_dir);
}

TEST_F(DataFolderTest, TheEnvironmentNamesTheFolderAndARelativeXdgDataHomeIsIgnored) {
  const auto user = passwordDatabaseHome();
  const std::optional<std::string> fromDatabase =
      user ? std::optional<std::string>(*user + "/.local/share/pelmaro") : std::nullopt;
  struct Case {
    const char* what;
    std::optional<std::string> pelmaroHome, xdgDataHome, home;
    std::optional<std::string> want;
  };
  const std::vector<Case> cases = {
      {"PELMARO_HOME first", "/p/home", "/x", "/h", "/p/home"},
      {"PELMARO_HOME as given", "relative/home", "/x", "/h", "relative/home"},
      {"an absolute XDG_DATA_HOME", std::nullopt, "/x", "/h", "/x/pelmaro"},
      {"a relative XDG_DATA_HOME is ignored", std::nullopt, "data", "/h", "/h/.local/share/pelmaro"},
      {"an empty XDG_DATA_HOME is ignored", "", "", "/h", "/h/.local/share/pelmaro"},
      {"HOME unset: the password database", std::nullopt, std::nullopt, std::nullopt, fromDatabase},
      {"an empty HOME: the password database", std::nullopt, std::nullopt, "", fromDatabase},
      {"a relative HOME: the password database", std::nullopt, "data", "h", fromDatabase},
  };
  for (const auto& c : cases) {
    Variable pelmaro("PELMARO_HOME", c.pelmaroHome), xdg("XDG_DATA_HOME", c.xdgDataHome), home("HOME", c.home);
    const auto got = base::Sandbox::environmentHome();
    EXPECT_EQ(got ? std::optional<std::string>(got->string()) : std::nullopt, c.want) << c.what;
  }
}

}  // namespace data_folder_test
