#include <fcntl.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <map>
#include <set>
#include <utility>

#include <gtest/gtest.h>

#include "base/FileCopy.h"
#include "base/Files.h"
#include "base/Sandbox.h"
#include "base/Settings.h"
#include "base/TextCodec.h"
#include "base/UserDefaults.h"
#include "base/testing/TestEnvironment.h"
#include "support/ScopedEnvironment.h"

namespace {

namespace fs = std::filesystem;

class StorageTest : public base::testing::TestEnvironment {};

TEST_F(StorageTest, DefaultsKeepTypesAndSurviveARestart) {
  auto& d = base::UserDefaults::standard();
  d.setBool("haveEvaluateChecked", false);
  d.setInteger("launches", 3);
  d.setString("curVersion", "1.0.0");
  d.setDate("checkUpdateTime", 1700000000.5);
  d.setData("blob", std::string("\x00\x01\xff", 3));
  EXPECT_TRUE(d.synchronize());

  base::UserDefaults::reload();  // as a new launch would
  EXPECT_TRUE(d.objectExists("haveEvaluateChecked"));
  EXPECT_FALSE(d.boolForKey("haveEvaluateChecked"));
  EXPECT_FALSE(d.objectExists("firshRead"));
  EXPECT_EQ(d.integerForKey("launches"), 3);
  EXPECT_EQ(d.stringForKey("curVersion"), "1.0.0");
  EXPECT_EQ(d.dateForKey("checkUpdateTime"), 1700000000.5);
  EXPECT_EQ(d.dataForKey("blob"), std::string("\x00\x01\xff", 3));
  EXPECT_FALSE(d.dateForKey("curVersion").has_value());

  d.remove("launches");
  runUntilIdle();  // the change is saved on the next turn without synchronize()
  base::UserDefaults::reload();
  EXPECT_FALSE(d.objectExists("launches"));
}

TEST_F(StorageTest, DefaultsSetToTheValueTheyHoldAreNotWrittenAgain) {
  const fs::path file = base::Sandbox::preferences() / "defaults.json";
  auto& d = base::UserDefaults::standard();
  d.setInteger("launches", 3);
  d.setBool("flag", true);
  EXPECT_TRUE(d.synchronize());
  ASSERT_TRUE(base::writeFile(file, "{\"launches\": {\"int\": 3}, \"flag\": {\"bool\": true}, \"mark\": {}}"));

  d.setInteger("launches", 3);
  d.setBool("flag", true);
  runUntilIdle();
  EXPECT_TRUE(d.synchronize());
  EXPECT_NE(base::readFile(file).value_or("").find("\"mark\""), std::string::npos);  // not rewritten

  d.setDouble("launches", 3);  // another type is another value
  runUntilIdle();
  base::UserDefaults::reload();
  EXPECT_EQ(base::readFile(file).value_or("").find("\"mark\""), std::string::npos);
  EXPECT_EQ(d.integerForKey("launches"), 3);
  EXPECT_TRUE(d.boolForKey("flag"));
}

TEST_F(StorageTest, DefaultsNumbersNoIntegerHoldsReadAsZero) {
  const fs::path file = base::Sandbox::preferences() / "defaults.json";
  ASSERT_TRUE(base::writeFile(file, R"({"big": {"int": 1e300}, "low": {"double": -1e300}, "text": {"string": "1e300"},
      "bytes": {"data": {"bytes": [65, 1e300, 66]}}})"));
  base::UserDefaults::reload();
  auto& d = base::UserDefaults::standard();
  for (const char* key : {"big", "low", "text"}) EXPECT_EQ(d.integerForKey(key), 0) << key;
  EXPECT_EQ(d.stringForKey("big"), "0");
  EXPECT_EQ(d.dataForKey("bytes"), "AB");
}

TEST_F(StorageTest, TornDefaultsFileIsSetAsideNotOverwritten) {
  const fs::path file = base::Sandbox::preferences() / "defaults.json";
  ASSERT_TRUE(base::writeFile(file, "{\"curVersion\": {\"string\": \"1.0"));  // cut short
  expectErrorLog("set aside");

  auto& d = base::UserDefaults::standard();
  EXPECT_FALSE(d.objectExists("curVersion"));
  d.setString("curVersion", "2.0");
  EXPECT_TRUE(d.synchronize());

  auto aside = fs::path(file.string() + ".broken-1");
  ASSERT_TRUE(fs::exists(aside));
  EXPECT_EQ(base::readFile(aside), "{\"curVersion\": {\"string\": \"1.0");
}

TEST_F(StorageTest, SettingsPersistAndTheEnvironmentWins) {
  EXPECT_EQ(base::Settings::string("server_base_url", "http://127.0.0.1:1"), "http://127.0.0.1:1");
  ASSERT_TRUE(base::Settings::set("server_base_url", "http://127.0.0.1:8080/"));
  base::Settings::reload();
  EXPECT_EQ(base::Settings::get("server_base_url"), "http://127.0.0.1:8080/");

  EXPECT_EQ(base::Settings::environmentName("network.status"), "PELMARO_NETWORK_STATUS");
  {
    const testsupport::ScopedEnvironment fromTheEnvironment{{"PELMARO_SERVER_BASE_URL", "http://127.0.0.1:9/"}};
    EXPECT_EQ(base::Settings::get("server_base_url"), "http://127.0.0.1:9/");
  }
  EXPECT_EQ(base::Settings::number("missing", 4.5), 4.5);
  ASSERT_TRUE(base::Settings::set("flag", "yes"));
  EXPECT_TRUE(base::Settings::boolean("flag", false));
}

// A numeric setting that is no number, or outside its range, gives the default, and one line
// says so (once for a value read again and again) with where it came from.
TEST_F(StorageTest, ABadNumericSettingGivesItsDefaultAndIsSaidOnce) {
  struct Case {
    const char* value;
    double read;
    const char* said;  // nullptr: nothing is said
  };
  const Case cases[] = {
      {"8080", 8080, nullptr},
      {" 65535 ", 65535, nullptr},
      {"0", 0, nullptr},
      {"abc", 20000, "is not a number"},
      {"12abc", 20000, "is not a number"},
      {"nan", 20000, "is not a number"},
      {"", 20000, "is not a number"},
      {"99999", 20000, "is not between 0 and 65535"},
      {"-1", 20000, "is not between 0 and 65535"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.value);
    const testsupport::ScopedEnvironment fromTheEnvironment{{"PELMARO_STORAGE_TEST_PORT", c.value}};
    if (c.said)
      expectErrorLog(std::string("setting storage_test_port: \"") + c.value + "\" (PELMARO_STORAGE_TEST_PORT) " +
                     c.said + "; 20000 is used");
    EXPECT_EQ(base::Settings::number("storage_test_port", 20000, 0, 65535), c.read);
    EXPECT_EQ(base::Settings::number("storage_test_port", 20000, 0, 65535), c.read);  // not said again
  }
  // From the data folder's settings file, without a range.
  ASSERT_TRUE(base::Settings::set("storage_test_timeout", "soon"));
  expectErrorLog("setting storage_test_timeout: \"soon\" (" + (home() / "settings.json").string() +
                 ") is not a number; 5 is used");
  EXPECT_EQ(base::Settings::number("storage_test_timeout", 5), 5);
  ASSERT_TRUE(base::Settings::set("storage_test_timeout", "2.5"));
  EXPECT_EQ(base::Settings::number("storage_test_timeout", 5), 2.5);
}

TEST_F(StorageTest, AtomicWriteFailingAtAnyStepKeepsTheOldFile) {
  // Any legal name, the longest too (255 bytes, a character of three bytes where its temporary's
  // name is cut): the temporary's name fits the limit on a name, cut at a character's boundary.
  std::string longest = "a.json";
  while (longest.size() < 255) longest.insert(0, "长");
  ASSERT_EQ(longest.size(), 255u);
  for (const std::string& name : {std::string("bookrecord.json"), longest}) {
    SCOPED_TRACE(name.size());
    fs::remove_all(home() / "ReadCore");
    const fs::path file = home() / "ReadCore" / name;
    ASSERT_TRUE(base::writeFileAtomically(file, "old"));
    using F = base::testing::AtomicWriteFault;
    for (F fault : {F::Write, F::Fsync, F::Rename}) {
      SCOPED_TRACE(static_cast<int>(fault));
      base::testing::setAtomicWriteFault(fault);
      expectErrorLog("cannot write");
      EXPECT_FALSE(base::writeFileAtomically(file, "new"));
      EXPECT_EQ(base::readFile(file), "old");
    }
    base::testing::setAtomicWriteFault(F::None);
    // No temporary file is left behind by the failed attempts.
    int entries = 0;
    for (auto& e : fs::directory_iterator(file.parent_path())) {
      (void)e;
      ++entries;
    }
    EXPECT_EQ(entries, 1);
    EXPECT_TRUE(base::writeFileAtomically(file, "new"));
    EXPECT_EQ(base::readFile(file), "new");
    // A copy to that name (its temporary looked at while it is there) and a named file.
    const fs::path copy = home() / "ReadCore" / "copies" / name;
    bool looked = false;
    EXPECT_FALSE(base::copyFileAtomically(file, copy, [&] {
      for (const auto& entry : fs::directory_iterator(copy.parent_path())) {
        const std::string temporary = entry.path().filename().string();
        EXPECT_LE(temporary.size(), 255u);
        EXPECT_TRUE(base::isValidUtf8(temporary)) << temporary;
        looked = true;
      }
      return looked;
    }));
    EXPECT_TRUE(looked);
    EXPECT_TRUE(base::copyFileAtomically(file, copy));
    EXPECT_EQ(base::readFile(copy), "new");
    EXPECT_TRUE(base::writeNamedFile(home() / "ReadCore" / "pictures" / name, "picture"));
    EXPECT_EQ(base::readFile(home() / "ReadCore" / "pictures" / name), "picture");
  }
}

TEST_F(StorageTest, ARecordLeftUnsavedIsNotedUntilItIsWrittenWhole) {
  const fs::path support = home() / "Library" / "Application Support";
  const fs::path library = support / "ReadCore" / "bookrecord.json";
  const fs::path position = support / "ReadCore" / "OnlineReadCore" / "1_readenv.json";
  const fs::path cover = home() / "Library" / "Caches" / "Images" / "42";
  EXPECT_FALSE(base::unsavedRecords());
  using F = base::testing::AtomicWriteFault;
  base::testing::setAtomicWriteFault(F::Rename);
  for (int i = 0; i < 4; ++i) expectErrorLog("cannot write");
  EXPECT_FALSE(base::writeFileAtomically(library, "[]"));
  EXPECT_FALSE(base::writeFileAtomically(position, "{}"));
  EXPECT_FALSE(base::writeFileAtomically(cover, "png", base::Saved::Cache));  // fetched again: not noted
  EXPECT_FALSE(base::writeFileAtomically(library, "[1]"));                    // the same record, once
  base::testing::setAtomicWriteFault(F::None);
  auto unsaved = base::unsavedRecords();
  ASSERT_TRUE(unsaved);
  EXPECT_EQ(base::describeUnsavedRecords(*unsaved, home()),
            "not saved: Library/Application Support/ReadCore/bookrecord.json (injected fault) and 1 more record");

  // A copy the target's side refused is noted in the system's words; a source that cannot be read
  // leaves nothing unsaved, and is told from it by the reading side's error.
  ASSERT_TRUE(base::writeFile(home() / "Documents", "a file where the folder should be"));
  ASSERT_TRUE(base::writeFile(home() / "book.txt", "a book"));
  int readError = -1;
  expectErrorLog("cannot create folder");
  EXPECT_FALSE(base::copyFileAtomically(home() / "book.txt", home() / "Documents" / "book.txt", {}, &readError));
  EXPECT_EQ(readError, 0);
  expectErrorLog("cannot copy");
  EXPECT_FALSE(base::copyFileAtomically(home() / "missing.txt", home() / "copy.txt", {}, &readError));
  EXPECT_EQ(readError, ENOENT);
  unsaved = base::unsavedRecords();
  ASSERT_TRUE(unsaved);
  EXPECT_EQ(unsaved->count, 3u);
  EXPECT_EQ(unsaved->first, library);

  // Written whole later, a record is saved: the next one left unsaved comes first.
  EXPECT_TRUE(base::writeFileAtomically(library, "[2]"));
  unsaved = base::unsavedRecords();
  ASSERT_TRUE(unsaved);
  EXPECT_EQ(base::describeUnsavedRecords(*unsaved, home()),
            "not saved: Library/Application Support/ReadCore/OnlineReadCore/1_readenv.json (injected fault) and 1 "
            "more record");
  EXPECT_TRUE(base::writeFileAtomically(position, "{}"));
  fs::remove(home() / "Documents");
  EXPECT_TRUE(base::copyFileAtomically(home() / "book.txt", home() / "Documents" / "book.txt"));
  EXPECT_FALSE(base::unsavedRecords());

  // A record outside the data folder is named whole.
  EXPECT_EQ(base::describeUnsavedRecords({"/elsewhere/a.json", "No space left on device", 1}, home()),
            "not saved: /elsewhere/a.json (No space left on device)");
}

TEST_F(StorageTest, AtomicWriteIgnoresATemporaryFileLeftByACrash) {
  const fs::path file = home() / "shelfRecord";
  ASSERT_TRUE(base::writeFileAtomically(file, "kept"));
  ASSERT_TRUE(base::writeFile(home() / ".shelfRecord.tmp-1.1.1", "half"));  // a crash mid-write
  EXPECT_EQ(base::readFile(file), "kept");
  EXPECT_TRUE(base::writeFileAtomically(file, "next"));
  EXPECT_EQ(base::readFile(file), "next");
}

TEST_F(StorageTest, RemoveTreeRefusesToLeaveItsRoot) {
  const fs::path root = home() / "Library";
  ASSERT_TRUE(base::writeFile(root / "a" / "b.txt", "x"));
  ASSERT_TRUE(base::writeFile(home() / "Libraryx" / "keep.txt", "x"));
  struct Row {
    fs::path path;
    bool allowed;
  };
  std::vector<Row> rows = {
      {root / ".." / "Libraryx", false}, {home() / "Libraryx", false}, {root, false}, {"/", false}, {root / "a", true}};
  for (auto& row : rows) {
    SCOPED_TRACE(row.path.string());
    if (!row.allowed) expectErrorLog("refusing to remove");
    EXPECT_EQ(base::removeTree(row.path, root), row.allowed);
  }
  EXPECT_TRUE(fs::exists(home() / "Libraryx" / "keep.txt"));
  EXPECT_FALSE(fs::exists(root / "a"));
  EXPECT_TRUE(fs::exists(root));
}

TEST_F(StorageTest, FolderSizeAndWalk) {
  ASSERT_TRUE(base::writeFile(home() / "Images" / "1", "12345"));
  ASSERT_TRUE(base::writeFile(home() / "Images" / "sub" / "2", "123"));
  EXPECT_EQ(base::fileSize(home() / "Images"), 8u);
  int files = 0;
  base::walkFolder(home() / "Images", [&](const fs::path&, bool dir) { files += dir ? 0 : 1; });
  EXPECT_EQ(files, 2);
}

// The id of a process that has ended (and was reaped).
pid_t deadProcessId() {
  const pid_t child = ::fork();
  if (child == 0) ::_exit(0);
  ::waitpid(child, nullptr, 0);
  return child;
}

TEST_F(StorageTest, StartSweepRemovesLeftoversOfDeadProcessesOnly) {
  const std::string dead = std::to_string(deadProcessId());
  const std::string live = std::to_string(::getppid());
  const fs::path data = home() / "Library";
  const fs::path docs = home() / "Documents";
  struct Row {
    fs::path path;
    bool folder;
    bool kept;
    bool held = false;  // made and locked as its writer makes it, and held through the sweep
  };
  const std::vector<Row> rows = {
      {data / ".bookrecord.json.tmp-" / "x", false, true},
      {data / ("ReadCore/.bookrecord.json.tmp-" + dead + ".3.1234"), false, false},
      {data / ("ReadCore/deep/er/.a.json.tmp-" + dead + ".1.9"), false, false},
      {data / ("ReadCore/.b.json.tmp-" + live + ".1.9"), false, true},
      {data / ("ReadCore/.c.json.tmp-" + std::to_string(::getpid()) + ".1.9"), false, true},
      {data / ("ReadCore/c.json.tmp-" + dead + ".1.9"), false, true},  // not one of ours
      {data / "ReadCore/bookrecord.json", false, true},
      {docs / (".upload-" + dead + "-7.part"), false, false},  // an upload cut by a kill
      {docs / (".upload-" + live + "-8.part"), false, true},
      {docs / (".upload-" + dead + "-9.partial"), false, true},
      {docs / ("upload-" + dead + "-9.part"), false, true},
      {data / ("EpubReadData/123.unpacking-" + dead + "-1"), true, false},
      {data / ("EpubReadData/124.unpacking-" + live + "-1"), true, true},
      {data / "EpubReadData/123", true, true},
      // A name is ours only whole in its writer's form: a user's book, a date, more after it.
      {docs / (".n.tmp-" + dead + ".txt"), false, true},
      {docs / (".n.tmp-" + dead + ".epub"), false, true},
      {docs / (".n.tmp-" + dead + "x"), false, true},
      {docs / ("sub/.n.tmp-" + dead + ".txt"), false, true},
      {docs / ("sub/.todo.tmp-" + dead), false, true},
      {docs / ".draft.tmp-20241201.txt", false, true},
      {docs / (".n.tmp-" + dead + ".1.1x"), false, true},
      {docs / ("sub/.n.tmp-" + dead + ".1.1"), false, false},
      {data / ("EpubReadData/x123.unpacking-" + dead + "-1"), true, true},
      {data / ("EpubReadData/123.unpacking-" + dead + "-1x"), true, true},
      // A writer that still works holds its lock, whatever its id tells here (a writer in another
      // PID namespace names a process that runs not here, or another one).
      {docs / (".held.txt.tmp-" + dead + ".1.1"), false, true, true},
      {docs / (".upload-" + dead + "-10.part"), false, true, true},
      {data / ("EpubReadData/125.unpacking-" + dead + "-1"), true, true, true},
  };
  std::vector<int> holds;
  for (const auto& row : rows) {
    if (row.held) {
      fs::create_directories(row.path.parent_path());
      fs::path made;
      const auto path = [&] { return row.path; };
      holds.push_back(row.folder ? base::createHeldFolder(path, made) : base::createHeldFile(path, made));
      ASSERT_GE(holds.back(), 0) << row.path;
      ASSERT_EQ(made, row.path);
    } else if (row.folder) {
      ASSERT_TRUE(base::writeFile(row.path / "OEBPS/ch1.html", "x"));
    } else {
      ASSERT_TRUE(base::writeFile(row.path, "x"));
    }
  }
  EXPECT_EQ(base::sweepStaleTemporaries(home()), 4);
  EXPECT_EQ(base::sweepLeftoversOfDeadProcesses(data / "EpubReadData", "#.unpacking-@-#"), 1);
  for (const auto& row : rows) EXPECT_EQ(fs::exists(row.path), row.kept) << row.path;
  // Their writers gone (the kernel lets go of a lock however a process ends), they go at once.
  for (const int fd : holds) ::close(fd);
  EXPECT_EQ(base::sweepStaleTemporaries(home()), 2);
  EXPECT_EQ(base::sweepLeftoversOfDeadProcesses(data / "EpubReadData", "#.unpacking-@-#"), 1);
  for (const auto& row : rows) {
    if (row.held) {
      EXPECT_FALSE(fs::exists(row.path)) << row.path;
    }
  }
}

TEST_F(StorageTest, OnlyRegularFilesAreOpenedAndNothingWaitsOnAPipe) {
  const fs::path fifo = home() / "pipe.txt";
  const fs::path file = home() / "book.txt";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0644), 0);
  ASSERT_TRUE(base::writeFile(file, "text"));
  fs::create_directory(home() / "folder.txt");
  fs::create_symlink(file, home() / "link.txt");
  struct Row {
    fs::path path;
    bool regular;
  };
  for (const Row& row : {Row{fifo, false}, Row{home() / "folder.txt", false}, Row{"/dev/zero", false},
                         Row{home() / "none.txt", false}, Row{file, true}, Row{home() / "link.txt", true}}) {
    SCOPED_TRACE(row.path);
    EXPECT_EQ(base::isRegularFile(row.path), row.regular);
    const int fd = base::openRegularFile(row.path);
    EXPECT_EQ(fd >= 0, row.regular);
    if (fd >= 0) {
      char buf[8];
      EXPECT_EQ(::read(fd, buf, sizeof buf), 4);  // reads block again, as for any file
      EXPECT_EQ(::fcntl(fd, F_GETFL) & O_NONBLOCK, 0);
      ::close(fd);
    }
    // Read whole only within its bound: a device is never read until memory runs out.
    const auto text = base::readRegularFile(row.path, 4);
    EXPECT_EQ(text.has_value(), row.regular);
    if (text) {
      EXPECT_EQ(*text, "text");
    }
  }
  EXPECT_FALSE(base::readRegularFile(file, 3));
  EXPECT_EQ(errno, EFBIG);
  EXPECT_FALSE(base::readRegularFile("/dev/zero", 1u << 20));
  EXPECT_EQ(errno, EINVAL);
}

TEST_F(StorageTest, AStreamedCopyIsWholeOrLeavesTheTargetAsItWas) {
  const fs::path target = home() / "Documents" / "book.txt";
  ASSERT_TRUE(base::writeFile(target, "old"));
  std::string big;
  for (int i = 0; big.size() < (5u << 20) + 17; ++i) big += std::to_string(i) + ",";
  ASSERT_TRUE(base::writeFile(home() / "big.txt", big));
  const fs::path fifo = home() / "pipe.txt";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0644), 0);
  fs::create_directory(home() / "folder.txt");
  for (const fs::path& source : {fifo, home() / "folder.txt", home() / "missing.txt"}) {
    SCOPED_TRACE(source);
    expectErrorLog("cannot copy");
    EXPECT_FALSE(base::copyFileAtomically(source, target));
    EXPECT_EQ(base::readFile(target), "old");
  }
  // A copy its caller gives up (at once, half way, once every byte is in the temporary, once it is
  // synced and about to take the target's name) leaves the target as it was and nothing beside
  // it, and is no failure to log or to note unsaved.
  const auto copied = [&] {
    uintmax_t bytes = 0;
    for (const auto& entry : fs::directory_iterator(target.parent_path()))
      if (entry.path().filename().string().find(".tmp-") != std::string::npos) bytes = entry.file_size();
    return bytes;
  };
  struct Stop {
    uintmax_t once;  // given up once the temporary holds that many bytes
    int goOn;        // ... and was asked that many times more
  };
  for (const Stop stop : {Stop{0, 0}, Stop{2u << 20, 0}, Stop{big.size(), 0}, Stop{big.size(), 1}}) {
    SCOPED_TRACE(std::to_string(stop.once) + " bytes, " + std::to_string(stop.goOn));
    int goOn = stop.goOn;
    bool asked = false;
    EXPECT_FALSE(base::copyFileAtomically(home() / "big.txt", target,
                                          [&] { return asked = copied() >= stop.once && goOn-- == 0; }));
    EXPECT_TRUE(asked);
    EXPECT_EQ(base::readFile(target), "old");
    EXPECT_EQ(copied(), 0u);
  }
  EXPECT_FALSE(base::unsavedRecords());
  EXPECT_TRUE(base::copyFileAtomically(home() / "big.txt", target));
  EXPECT_EQ(base::readFile(target), big) << "every piece, in order";
  EXPECT_TRUE(base::copyFileAtomically(home() / "big.txt", home() / "new" / "folder" / "copy.txt"));
  for (const auto& entry : fs::recursive_directory_iterator(home()))
    EXPECT_EQ(entry.path().filename().string().find(".tmp-"), std::string::npos) << entry.path();
}

// Every entry below `folder` with what it holds (a file's bytes, a link's target, a folder's mode):
// what a refused write must leave as it was.
std::map<std::string, std::string> namedFilesTree(const fs::path& folder) {
  std::map<std::string, std::string> tree;
  for (const auto& entry : fs::recursive_directory_iterator(folder)) {
    const std::string name = entry.path().lexically_relative(folder).string();
    if (entry.is_symlink())
      tree[name] = "-> " + fs::read_symlink(entry.path()).string();
    else if (entry.is_regular_file())
      tree[name] = base::readFile(entry.path()).value_or("?");
    else
      tree[name] = "folder " + std::to_string(static_cast<int>(entry.status().permissions()));
  }
  return tree;
}

TEST_F(StorageTest, ANamedFileFollowsOnlyTheLinksTheSystemWouldAndStaysOutOfTheKeptFolder) {
  // Each row in a folder of its own holding "mine.txt" (the user's own file): the path written, the
  // file that then holds the picture, or the words of the refusal, which the look before the write
  // (namedFileRefusal) says as the write does, and which leaves everything as it was. Rows that
  // give a link or a folder to another user need root (lchown); the data folder kept out is "kept".
  const fs::path kept = home() / "kept";
  fs::create_directories(kept / "Documents");
  fs::create_directories(kept / "Library" / "Records");
  base::writeFile(kept / "Library" / "Records" / "record.json", "the record");
  struct KeepOut {
    explicit KeepOut(const fs::path& folder) { base::keepNamedFilesOutOf(folder, "kept out"); }
    ~KeepOut() { base::keepNamedFilesOutOf({}, {}); }
  } keepOut(kept);
  constexpr uid_t kOther = 65534;
  const auto shared = [](const fs::path& dir, mode_t mode, uid_t owner) {
    fs::create_directory(dir / "shared");
    ::chmod((dir / "shared").c_str(), mode);
    if (owner != ::geteuid() && ::lchown((dir / "shared").c_str(), owner, owner) != 0) ADD_FAILURE() << "chown";
    return dir / "shared";
  };
  const auto link = [](const fs::path& target, const fs::path& at, uid_t owner) {
    fs::create_symlink(target, at);
    if (owner != ::geteuid() && ::lchown(at.c_str(), owner, owner) != 0) ADD_FAILURE() << "lchown " << at;
  };
  const uid_t me = ::geteuid();
  struct Row {
    const char* what;
    bool asRoot;
    // Makes the row's files in its folder; the path to write and the file it lands in.
    std::function<std::pair<fs::path, fs::path>(const fs::path&)> make;
    std::string refusal;  // the words a refusal holds; empty when written
  };
  const std::string notFollowed = "belongs to another user in the shared folder ";
  const Row rows[] = {
      {"another user's link in a sticky folder anyone may write in", true,
       [&](const fs::path& dir) {
         link(dir / "mine.txt", shared(dir, 01777, me) / "shot.png", kOther);
         return std::pair(dir / "shared/shot.png", fs::path());
       },
       "the symbolic link " + (home() / "named/0/shared/shot.png").string() + " " + notFollowed},
      {"another user's link to a folder there, on the way", true,
       [&](const fs::path& dir) {
         link(dir, shared(dir, 01777, me) / "into", kOther);
         return std::pair(dir / "shared/into/mine.txt", fs::path());
       },
       "the symbolic link " + (home() / "named/1/shared/into").string() + " " + notFollowed},
      {"the user's own link there", false,
       [&](const fs::path& dir) {
         link(dir / "mine.txt", shared(dir, 01777, me) / "shot.png", me);
         return std::pair(dir / "shared/shot.png", dir / "mine.txt");
       },
       ""},
      {"the folder owner's link there", true,
       [&](const fs::path& dir) {
         link(dir / "mine.txt", shared(dir, 01777, kOther) / "shot.png", kOther);
         return std::pair(dir / "shared/shot.png", dir / "mine.txt");
       },
       ""},
      {"another user's link in a sticky folder only its owner may write in", true,
       [&](const fs::path& dir) {
         link(dir / "mine.txt", shared(dir, 01755, me) / "shot.png", kOther);
         return std::pair(dir / "shared/shot.png", dir / "mine.txt");
       },
       ""},
      {"another user's link in a folder anyone may write in, not sticky", true,
       [&](const fs::path& dir) {
         link(dir / "mine.txt", shared(dir, 0777, me) / "shot.png", kOther);
         return std::pair(dir / "shared/shot.png", dir / "mine.txt");
       },
       ""},
      {"a name that ends with a slash", false,
       [&](const fs::path& dir) { return std::pair(fs::path(dir.string() + "/new/shot.png/"), fs::path()); },
       "names a folder (it ends with /), not a file"},
      {"a link into a folder that does not exist", false,
       [&](const fs::path& dir) {
         link(dir / "missing/sub/shot.png", dir / "dangling.png", me);
         return std::pair(dir / "dangling.png", fs::path());
       },
       "the symbolic link " + (home() / "named/7/dangling.png").string() + " leads to " +
           (home() / "named/7/missing/sub/shot.png").string() + ", whose folder " +
           (home() / "named/7/missing").string() + " does not exist"},
      {"a link to a name not there yet, in a folder that is", false,
       [&](const fs::path& dir) {
         link("later.png", dir / "soon.png", me);
         return std::pair(dir / "soon.png", dir / "later.png");
       },
       ""},
      {"new folders on the way", false,
       [&](const fs::path& dir) { return std::pair(dir / "new/sub/shot.png", dir / "new/sub/shot.png"); }, ""},
      {"a new name in a folder of the kept folder", false,
       [&](const fs::path&) { return std::pair(kept / "Documents/shot.png", fs::path()); }, "kept out"},
      {"a new folder in it", false,
       [&](const fs::path&) { return std::pair(kept / "Documents/new/shot.png", fs::path()); }, "kept out"},
      {"its record through a link to its folder", false,
       [&](const fs::path& dir) {
         link(kept / "Library", dir / "to-kept", me);
         return std::pair(dir / "to-kept/Records/record.json", fs::path());
       },
       "kept out"},
      {"through \"..\" from a folder of it", false,
       [&](const fs::path&) { return std::pair(kept / "Documents/../shot.png", fs::path()); }, "kept out"},
      {"a folder beside it whose name begins with its name", false,
       [&](const fs::path&) {
         fs::create_directories(home() / "kept-beside");
         return std::pair(home() / "kept-beside/shot.png", home() / "kept-beside/shot.png");
       },
       ""},
  };
  const bool root = ::geteuid() == 0;
  int index = 0;
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    const fs::path dir = home() / "named" / std::to_string(index++);
    fs::create_directories(dir);
    if (row.asRoot && !root) {
      std::printf("skipped: %s (it gives a link to another user: root only)\n", row.what);
      continue;
    }
    base::writeFile(dir / "mine.txt", "mine");
    const auto [path, lands] = row.make(dir);
    const auto before = namedFilesTree(home());
    const bool wasLink = fs::is_symlink(path);
    const auto refusal = base::namedFileRefusal(path);
    std::string why;
    const bool written = base::writeNamedFile(path, "picture", &why);
    if (row.refusal.empty()) {
      EXPECT_FALSE(refusal) << *refusal;
      EXPECT_TRUE(written) << why;
      EXPECT_EQ(base::readFile(lands), std::optional<std::string>("picture"));
      EXPECT_EQ(fs::is_symlink(path), wasLink) << "a link stays a link";
    } else {
      ASSERT_TRUE(refusal);
      EXPECT_NE(refusal->find(row.refusal), std::string::npos) << *refusal;
      EXPECT_FALSE(written);
      EXPECT_NE(why.find(row.refusal), std::string::npos) << why;
      EXPECT_EQ(namedFilesTree(home()), before) << "a refused write changed something";
    }
  }
}

// Writes `text` into a file of /proc (no O_CREAT, no O_TRUNC there).
bool writeProcFile(const char* file, const std::string& text) {
  const int fd = ::open(file, O_WRONLY | O_CLOEXEC);
  if (fd < 0) return false;
  const bool ok = ::write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
  ::close(fd);
  return ok;
}

// In a process of one thread: a user and mount namespace of its own, with a tmpfs of 512 KiB at
// `folder`. Why not, where the system allows no user namespace.
std::optional<std::string> enterSmallDisk(const fs::path& folder) {
  const std::string uid = std::to_string(::getuid());
  const std::string gid = std::to_string(::getgid());
  if (::unshare(CLONE_NEWUSER | CLONE_NEWNS) != 0) return std::string("unshare: ") + std::strerror(errno);
  if (!writeProcFile("/proc/self/setgroups", "deny") || !writeProcFile("/proc/self/uid_map", "0 " + uid + " 1") ||
      !writeProcFile("/proc/self/gid_map", "0 " + gid + " 1"))
    return std::string("the namespace's user map: ") + std::strerror(errno);
  if (::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
      ::mount("tmpfs", folder.c_str(), "tmpfs", 0, "size=512k") != 0)
    return std::string("mount: ") + std::strerror(errno);
  return std::nullopt;
}

// Fills the disk of `folder` with its file "filler" until not a byte more fits.
void fillDisk(const fs::path& folder) {
  const int fd = ::open((folder / "filler").c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  const std::string block(4096, 'f');
  while (fd >= 0 && ::write(fd, block.data(), block.size()) > 0) {
  }
  while (fd >= 0 && ::write(fd, block.data(), 1) > 0) {
  }
  if (fd >= 0) ::close(fd);
}

TEST_F(StorageTest, ANamedFileThatCannotBeWrittenWholeIsLeftAsItWas) {
  // Each row in a child process of its own (a namespace takes a process of one thread): an older
  // picture, reached through a link, and a new name, each written 256 KiB where that cannot be
  // whole. The child says on stderr what went wrong and ends with 1; with 77 where the system does
  // not allow the row.
  struct Row {
    const char* what;
    std::function<std::optional<std::string>(const fs::path&)> narrow;  // before the older picture
    std::function<void(const fs::path&)> squeeze;                       // after it
    std::function<void(const fs::path&)> widen;                         // the room again: the same write is then whole
  };
  const Row rows[] = {
      {"the file-size limit (ulimit -f 16)",
       [](const fs::path&) -> std::optional<std::string> {
         std::signal(SIGXFSZ, SIG_DFL);  // a write past the limit would end the process
         const struct rlimit limit { 16384, RLIM_INFINITY };
         if (::setrlimit(RLIMIT_FSIZE, &limit) != 0) return std::string("setrlimit: ") + std::strerror(errno);
         return std::nullopt;
       },
       [](const fs::path&) {},
       [](const fs::path&) {
         const struct rlimit limit { RLIM_INFINITY, RLIM_INFINITY };
         ::setrlimit(RLIMIT_FSIZE, &limit);
       }},
      {"a full disk", enterSmallDisk, fillDisk, [](const fs::path& folder) { fs::remove(folder / "filler"); }},
  };
  std::string picture;
  for (int i = 0; picture.size() < (256u << 10); ++i) picture += std::to_string(i) + ",";
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    const fs::path folder = home() / "pictures";
    fs::remove_all(folder);
    fs::create_directories(folder);
    const pid_t child = ::fork();
    if (child == 0) {
      const auto fail = [](const std::string& what) {
        std::fprintf(stderr, "%s\n", what.c_str());
        std::fflush(stderr);
        ::_exit(1);
      };
      if (auto why = row.narrow(folder)) {
        std::fprintf(stderr, "%s\n", why->c_str());
        ::_exit(77);
      }
      const fs::path old = folder / "old.png";
      if (!base::writeFile(old, "the older picture") || ::symlink("old.png", (folder / "link.png").c_str()) != 0)
        fail("the older picture could not be made");
      row.squeeze(folder);
      const std::set<fs::path> there = {old, folder / "link.png", folder / "filler"};
      for (const fs::path& target : {folder / "link.png", folder / "new.png"}) {
        if (base::writeNamedFile(target, picture)) fail(target.string() + ": written");
        if (base::readFile(old) != std::optional<std::string>("the older picture")) fail("the older picture changed");
        if (!fs::is_symlink(folder / "link.png")) fail("the link is gone");
        for (const auto& entry : fs::directory_iterator(folder))
          if (!there.count(entry.path())) fail("left " + entry.path().string());
      }
      row.widen(folder);
      if (!base::writeNamedFile(folder / "link.png", picture) || base::readFile(old) != picture)
        fail("with room again the picture was not written whole");
      ::_exit(0);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    if (!WIFEXITED(status)) {
      ADD_FAILURE() << "the child was ended by signal " << WTERMSIG(status);
      continue;
    }
    if (WEXITSTATUS(status) == 77) {
      std::printf("skipped: %s (no user namespace here)\n", row.what);
      continue;
    }
    EXPECT_EQ(WEXITSTATUS(status), 0) << "see the child's line on stderr";
  }
}

}  // namespace
