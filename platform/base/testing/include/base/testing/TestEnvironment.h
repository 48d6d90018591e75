#pragma once
// The per-test environment: a temporary home, fresh defaults and settings, the virtual
// clock, a fresh notification centre and run loop, shared instances reset, and a log
// watch that fails the test on any error line it was not told to expect.
//
// Use it as the fixture base:  class MyTest : public base::testing::TestEnvironment {};
// or derive further and call TestEnvironment::SetUp/TearDown from yours.
#include <filesystem>
#include <string>
#include <vector>
#include <gtest/gtest.h>

namespace base::testing {

class TestEnvironment : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // The test's own data root (removed afterwards). Asked for before SetUp made it (by a
  // fixture's member initializer) it is empty, and a path taken from it would lie in the folder
  // the test runs in: that fails the test.
  const std::filesystem::path& home() const;
  // Announces an error line (substring match) the test expects; each use allows one line.
  void expectErrorLog(const std::string& substring);
  // Lines logged so far in this test (info and errors).
  std::vector<std::string> loggedLines() const;

  // Shortcuts to the main run loop's test drivers. runUntil's real-time bound only ends a wait
  // that fails: it allows for a busy machine.
  void runFor(double seconds);
  void runUntilIdle();
  bool runUntil(const std::function<bool()>& pred, double realTimeout = 30.0);

  // A file or folder under the repository's tests/fixtures.
  static std::filesystem::path fixture(const std::string& relative);
  // A scratch folder in the build tree for files a person may want to look at (screenshots):
  // testOutputDir().
  static std::filesystem::path outputDir();

 private:
  std::filesystem::path home_;
};

// The folder for files a person may want to look at (screenshots, a death test's home): the one
// PELMARO_TEST_OUTPUT_DIR names, else test-output in the build tree. A run of a whole binary
// under ctest has a folder of its own, so that it never meets the same tests run one by one.
std::filesystem::path testOutputDir();

// Called by the test binaries' main before the tests: a test that reaches for the data folder the
// environment names (the user's own, under $HOME) without a home of its own fails, and what it
// writes there goes to testOutputDir()/stray-data-folder instead. A test that needs a data folder
// derives from TestEnvironment and takes its home.
void refuseTheUsersDataFolder();

// Runs `hook` in every TestEnvironment::SetUp, after the base reset (higher layers register
// their own resets, e.g. the font map or the HTTP client). Call from a test binary's main
// or a global environment; hooks persist for the process.
void addSetUpHook(std::function<void()> hook);
void addTearDownHook(std::function<void()> hook);

}  // namespace base::testing
