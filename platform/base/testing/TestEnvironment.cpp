/*
 * Gives each gtest test a fresh process state and a home folder of its own, and checks what it
 * logs. SetUp makes the home, points Sandbox and Bundle at test folders, switches the clock to
 * virtual time, resets shared state, installs a log sink and then runs the registered set-up
 * hooks. TearDown drains the main run loop, runs the tear-down hooks in reverse order, shuts base
 * down and resets the state again. It then reports unmatched error lines as failures and deletes
 * the home only if the test passed. gWatch, guarded by its mutex, is shared by the sink and the
 * test's own calls.
 */
#include "base/testing/TestEnvironment.h"

#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <mutex>

#include "base/Bundle.h"
#include "base/Clock.h"
#include "base/Dispatch.h"
#include "base/Files.h"
#include "base/Log.h"
#include "base/Notifications.h"
#include "base/RunLoop.h"
#include "base/Sandbox.h"
#include "base/Settings.h"
#include "base/Shared.h"
#include "base/UserDefaults.h"

namespace base::testing {

namespace {
// lines holds every logged line. expected holds the substrings given to expectErrorLog, and each
// is consumed by the first error line that contains it. unexpected holds the error lines that
// matched none of them.
struct LogWatch {
  std::mutex m;
  std::vector<std::string> lines;
  std::vector<std::string> expected;
  std::vector<std::string> unexpected;
};
LogWatch gWatch;

// A function-local static is built on first use, so a hook added from another file's static
// initializer finds the vector already constructed.
std::vector<std::function<void()>>& setUpHooks() {
  static std::vector<std::function<void()>> h;
  return h;
}
std::vector<std::function<void()>>& tearDownHooks() {
  static std::vector<std::function<void()>> h;
  return h;
}

// Runs in both SetUp and TearDown, so each test starts with this state cleared and leaves it
// cleared.
void resetProcessState() {
  RunLoop::main().clear();
  NotificationCenter::defaultCenter().removeAll();
  resetSharedInstances();
  UserDefaults::reload();
  Settings::reload();
  Bundle::reload();
  testing::setAtomicWriteFault(AtomicWriteFault::None);
  forgetUnsavedRecords();
}
}  // namespace

void refuseTheUsersDataFolder() {
  Sandbox::setStandInForEnvironmentHome([] {
    ADD_FAILURE() << "reached for the user's own data folder (Sandbox without a test's home): a test that needs a "
                     "data folder derives from base::testing::TestEnvironment and takes its home";
    return testOutputDir() / "stray-data-folder";
  });
}

void addSetUpHook(std::function<void()> hook) { setUpHooks().push_back(std::move(hook)); }
void addTearDownHook(std::function<void()> hook) { tearDownHooks().push_back(std::move(hook)); }

void TestEnvironment::SetUp() {
  setMainThread();
  // The process id and this counter keep every home distinct: the second test run in process 4242
  // gets a folder ending in "-4242-2".
  static std::atomic<int> counter{0};
  // The child process of a death test (the binary run again for that one statement) dies
  // without tearing down: its home is one fixed folder of the build tree, emptied at each use,
  // so that nothing is left in the temporary folder.
  if (!GTEST_FLAG_GET(internal_run_death_test).empty())
    home_ = outputDir() / "death-test-home";
  else
    home_ = std::filesystem::temp_directory_path() /
            ("pelmaro-test-" + std::to_string(::getpid()) + "-" + std::to_string(++counter));
  std::error_code ec;
  // Removes anything left behind, which matters for the reused death-test folder.
  std::filesystem::remove_all(home_, ec);
  std::filesystem::create_directories(home_);
  Sandbox::setHome(home_);
  Bundle::setResourcePath(std::filesystem::path(PELMARO_TESTING_SOURCE_DIR) / "Resources");
  Clock::useVirtual(true);
  resetProcessState();
  {
    std::lock_guard<std::mutex> lock(gWatch.m);
    gWatch.lines.clear();
    gWatch.expected.clear();
    gWatch.unexpected.clear();
  }
  setLogSink([](LogLevel level, std::string_view line) {
    std::lock_guard<std::mutex> lock(gWatch.m);
    gWatch.lines.emplace_back(line);
    if (level != LogLevel::Error) return;
    // One expected substring absorbs one error line, so two identical errors need two calls to
    // expectErrorLog.
    for (auto it = gWatch.expected.begin(); it != gWatch.expected.end(); ++it) {
      if (line.find(*it) != std::string_view::npos) {
        gWatch.expected.erase(it);
        return;
      }
    }
    gWatch.unexpected.emplace_back(line);
  });
  for (auto& h : setUpHooks()) h();
}

void TestEnvironment::TearDown() {
  RunLoop::main().runUntilIdle(10.0);
  // Hooks run in the reverse of the order they were registered.
  for (auto it = tearDownHooks().rbegin(); it != tearDownHooks().rend(); ++it) (*it)();
  base::shutdown();
  resetProcessState();
  // The sink is removed before the report, so no further logging can reach gWatch while it is
  // read.
  setLogSink(nullptr);
  {
    std::lock_guard<std::mutex> lock(gWatch.m);
    for (auto& line : gWatch.unexpected) ADD_FAILURE() << "unexpected error logged: " << line;
  }
  Clock::useVirtual(false);
  Sandbox::setHome({});
  std::error_code ec;
  // A failed test's home stays on disk.
  if (!HasFailure()) std::filesystem::remove_all(home_, ec);
}

const std::filesystem::path& TestEnvironment::home() const {
  // Records a failure but still returns the empty path.
  if (home_.empty()) ADD_FAILURE() << "the test's home was asked for before SetUp made it";
  return home_;
}

void TestEnvironment::expectErrorLog(const std::string& substring) {
  std::lock_guard<std::mutex> lock(gWatch.m);
  gWatch.expected.push_back(substring);
}

std::vector<std::string> TestEnvironment::loggedLines() const {
  std::lock_guard<std::mutex> lock(gWatch.m);
  return gWatch.lines;
}

void TestEnvironment::runFor(double seconds) { RunLoop::main().runFor(seconds); }
void TestEnvironment::runUntilIdle() { RunLoop::main().runUntilIdle(); }
bool TestEnvironment::runUntil(const std::function<bool()>& pred, double realTimeout) {
  return RunLoop::main().runUntil(pred, realTimeout);
}

std::filesystem::path TestEnvironment::fixture(const std::string& relative) {
  return std::filesystem::path(PELMARO_TESTING_SOURCE_DIR) / "tests/fixtures" / relative;
}

std::filesystem::path TestEnvironment::outputDir() { return testOutputDir(); }

std::filesystem::path testOutputDir() {
  const char* chosen = std::getenv("PELMARO_TEST_OUTPUT_DIR");
  // A non-empty PELMARO_TEST_OUTPUT_DIR takes precedence. The folder is created if missing, and
  // any error in creating it is ignored.
  auto p = chosen && *chosen ? std::filesystem::path(chosen)
                             : std::filesystem::path(PELMARO_TESTING_BINARY_DIR) / "test-output";
  std::error_code ec;
  std::filesystem::create_directories(p, ec);
  return p;
}

}  // namespace base::testing
