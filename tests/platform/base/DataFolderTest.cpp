// The data folder's guards: the place the environment names, the folders made closed to others,
// and the lock that lets one program at a time own a folder.
#include <pwd.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "base/FileCopy.h"
#include "base/Files.h"
#include "base/FolderLock.h"
#include "base/Sandbox.h"
#include "base/testing/TestEnvironment.h"
#include "support/ScopedEnvironment.h"

// The process environment, handed to posix_spawnp so the child gets the same variables.
extern char** environ;

namespace data_folder_test {

namespace fs = std::filesystem;

class DataFolderTest : public base::testing::TestEnvironment {};

// The home folder from the password database, or none when the entry is missing or its folder is
// not absolute; it is the expected answer whenever the environment gives no usable HOME.
std::optional<std::string> passwordDatabaseHome() {
  const struct passwd* entry = ::getpwuid(::getuid());
  if (!entry || !entry->pw_dir || entry->pw_dir[0] != '/') return std::nullopt;
  return std::string(entry->pw_dir);
}

// Keeps permission and special bits, dropping the file-type bits.
unsigned modeOf(const fs::path& p) {
  struct stat st {};
  EXPECT_EQ(::stat(p.c_str(), &st), 0) << p;
  return st.st_mode & 07777;
}

// The first variable wins as given, even when relative; XDG_DATA_HOME counts only when absolute;
// then an absolute HOME; otherwise the password database.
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
    // nullopt stands for an unset variable in these cases, as the "HOME unset" case shows.
    const testsupport::ScopedEnvironment variables{
        {"PELMARO_HOME", c.pelmaroHome}, {"XDG_DATA_HOME", c.xdgDataHome}, {"HOME", c.home}};
    const auto got = base::Sandbox::environmentHome();
    EXPECT_EQ(got ? std::optional<std::string>(got->string()) : std::nullopt, c.want) << c.what;
  }
}

TEST_F(DataFolderTest, FoldersMadeAreClosedToOthersWhateverTheUmaskAndFoldersThereAreLeftAlone) {
  const fs::path mine = home() / "mine";
  fs::create_directories(mine);
  // mine is opened to 0755 to show that only the folders made are closed, not their parent.
  fs::permissions(mine, fs::perms(0755));
  // Masks from none to 0277, which even removes the owner's write bit; made folders are 0700 under
  // each.
  for (const mode_t mask : {0000, 0022, 0077, 0277}) {
    SCOPED_TRACE("umask " + std::to_string(mask));
    const mode_t old = ::umask(mask);
    int error = -1;
    // The trailing empty component adds a trailing slash; only a and b are reported as made, outer
    // first.
    const auto made = base::createPrivateDirectories(mine / "a" / "b" / "", error);
    ::umask(old);
    EXPECT_EQ(error, 0);
    EXPECT_EQ(made, (std::vector<fs::path>{mine / "a", mine / "a" / "b"}));
    EXPECT_EQ(modeOf(mine / "a"), 0700u);
    EXPECT_EQ(modeOf(mine / "a" / "b"), 0700u);
    EXPECT_EQ(modeOf(mine), 0755u);
    fs::remove_all(mine / "a");
  }
  // Every other way folders are made inside the data folder makes them the program's own too; a
  // picture's folder (outside it, a person's) is made as the umask says.
  ASSERT_TRUE(base::writeFile(home() / "source.txt", "a book"));
  struct Maker {
    const char* what;
    bool persons;
    std::function<bool(const fs::path&)> make;
  };
  const std::vector<Maker> makers = {
      {"createDirectories", false, [](const fs::path& folder) { return base::createDirectories(folder); }},
      {"a record's folder", false,
       [](const fs::path& folder) { return base::writeFileAtomically(folder / "record.json", "{}"); }},
      {"a plain write's folder", false, [](const fs::path& folder) { return base::writeFile(folder / "log", "x"); }},
      {"a copy's folder", false,
       [&](const fs::path& folder) { return base::copyFileAtomically(home() / "source.txt", folder / "book.txt"); }},
      {"a moved file's folder", false,
       [&](const fs::path& folder) {
         return base::writeFile(home() / "moving.txt", "x") &&
                base::moveFile(home() / "moving.txt", folder / "moved.txt");
       }},
      {"a picture's folder", true,
       [](const fs::path& folder) { return base::writeNamedFile(folder / "shot.png", "png"); }},
  };
  for (const auto& maker : makers) {
    for (const mode_t mask : {0000, 0022, 0077, 0277}) {
      // Masks with owner bits (0277 & 0700 is nonzero) are skipped for a person's folder: without
      // owner write, the file inside could not be made.
      if (maker.persons && (mask & 0700)) continue;  // a person's umask that keeps its owner out
      char octal[8];
      std::snprintf(octal, sizeof octal, "%04o", static_cast<unsigned>(mask));
      SCOPED_TRACE(std::string(maker.what) + ", umask " + octal);
      const mode_t old = ::umask(mask);
      const bool made = maker.make(mine / "a" / "b");
      ::umask(old);
      EXPECT_TRUE(made);
      // A person's folder follows the umask, e.g. 0777 & ~0022 = 0755.
      const unsigned want = maker.persons ? 0777u & ~mask : 0700u;
      EXPECT_EQ(modeOf(mine / "a"), want);
      EXPECT_EQ(modeOf(mine / "a" / "b"), want);
      EXPECT_EQ(modeOf(mine), 0755u);
      fs::remove_all(mine / "a");
    }
  }

  // Made already: nothing to make.
  int error = -1;
  // Nothing is made and nothing listed when every folder already exists, and error is 0.
  EXPECT_TRUE(base::createPrivateDirectories(mine, error).empty());
  EXPECT_EQ(error, 0);
  // A file on the way: nothing is made.
  base::writeFile(mine / "file", "x");
  // A regular file on the way stops creation with ENOTDIR before any folder is made.
  EXPECT_TRUE(base::createPrivateDirectories(mine / "file" / "new" / "home", error).empty());
  EXPECT_EQ(error, ENOTDIR);
}

TEST_F(DataFolderTest, OneHolderAtATimeNamedInTheLockFileAndFreedWhenItLetsGo) {
  const fs::path folder = home() / "data";
  fs::create_directories(folder);
  base::FolderLock first;
  ASSERT_EQ(first.take(folder), base::FolderLock::Result::Taken);
  EXPECT_TRUE(first.madeFile());
  // The lock file holds the holder's process id and a newline.
  EXPECT_EQ(base::readFile(folder / base::FolderLock::kFileName), std::to_string(::getpid()) + "\n");

  // Another open of the file is another holder (as another process is).
  base::FolderLock second;
  // Two locks in one process conflict, so holding goes with the open file, not the process;
  // holder() gives the pid first wrote.
  EXPECT_EQ(second.take(folder), base::FolderLock::Result::Held);
  EXPECT_EQ(second.holder(), ::getpid());
  // rfind with position 0 checks that the description starts with the process text.
  EXPECT_EQ(base::FolderLock::describeProcess(::getpid()).rfind("process " + std::to_string(::getpid()), 0), 0u);
  EXPECT_EQ(base::FolderLock::describeProcess(0), "another process");

  first.release();
  // The file survives release, so the second taker did not make it.
  EXPECT_EQ(second.take(folder), base::FolderLock::Result::Taken);
  EXPECT_FALSE(second.madeFile());
  // A holder that gives up the folder removes the file; the next one makes it again.
  second.release(true);
  EXPECT_FALSE(fs::exists(folder / base::FolderLock::kFileName));
  EXPECT_EQ(first.take(folder), base::FolderLock::Result::Taken);
  EXPECT_TRUE(first.madeFile());

  // A folder that cannot hold the file.
  base::FolderLock missing;
  // A missing folder fails with ENOENT, kept in error().
  EXPECT_EQ(missing.take(home() / "none"), base::FolderLock::Result::Failed);
  EXPECT_EQ(missing.error(), ENOENT);
}

TEST_F(DataFolderTest, AProgramTheHolderStartsDoesNotHoldTheLock) {
  const fs::path folder = home() / "data";
  fs::create_directories(folder);
  base::FolderLock lock;
  ASSERT_EQ(lock.take(folder), base::FolderLock::Result::Taken);
  pid_t child = 0;
  char sleepName[] = "sleep";
  char seconds[] = "30";
  char* argv[] = {sleepName, seconds, nullptr};
  // The child keeps running while the lock is taken again, so a successful take shows the lock's
  // descriptor was not passed on to it.
  ASSERT_EQ(::posix_spawnp(&child, "sleep", nullptr, nullptr, argv, environ), 0);
  lock.release();
  // The child still runs: had it the descriptor, it would hold the lock.
  base::FolderLock next;
  EXPECT_EQ(next.take(folder), base::FolderLock::Result::Taken);
  ::kill(child, SIGKILL);
  int status = 0;
  ::waitpid(child, &status, 0);
}

}  // namespace data_folder_test
