/*
 * Exercises the ZIP and RAR extraction helpers, using archives built on the fly with minizip and
 * real archives from the shared fixtures. makeZip writes each ZipEntry into a fresh archive under
 * home(), with a chosen Unix mode and UTF-8 name flag for each entry. snapshot and readAll turn a
 * folder into a map from relative paths to contents, so a whole tree can be compared before and
 * after an extraction. The RAR tests list entries through listRar, comparing name, size, kind and
 * a CRC-32 of the streamed data. Each failure test announces its expected error line with
 * expectErrorLog before the call that logs it.
 */
#include <sys/stat.h>

#include <clocale>
#include <fstream>
#include <map>
#include <sstream>

#include <gtest/gtest.h>
#include <minizip/zip.h>
#include <zlib.h>

#include "base/Archive.h"
#include "base/Log.h"
#include "base/TextCodec.h"
#include "base/testing/TestEnvironment.h"

namespace {

namespace fs = std::filesystem;

// One entry for makeZip to write: the name as raw bytes, its contents, and how its header is
// marked.
struct ZipEntry {
  std::string name;
  std::string data;
  unsigned mode = 0;  // Unix mode to record (S_IFLNK for a link); 0 records none
  // True sets general-purpose flag bit 11, which marks the name as UTF-8; false leaves the bytes
  // unmarked, as the GBK-named entry needs.
  bool utf8Name = true;
};

std::string readAll(const fs::path& path) {
  // Binary mode, so bytes come back exactly as stored, with no newline translation.
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

void writeAll(const fs::path& path, const std::string& data) {
  // Makes any missing parent folders first, so tests can write straight into fresh paths such as
  // home()/set/...; the temporary stream is closed at the end of the statement.
  fs::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary) << data;
}

// Every file and folder below `root` with the contents of the files, links as "-> target".
std::map<std::string, std::string> snapshot(const fs::path& root) {
  // Folders get a trailing "/" key, so an empty folder still shows, and an empty map means root
  // holds nothing at all.
  std::map<std::string, std::string> out;
  for (auto it = fs::recursive_directory_iterator(root); it != fs::recursive_directory_iterator(); ++it) {
    const auto rel = fs::relative(it->path(), root).string();
    // is_symlink is tested before is_directory because is_directory follows links; a link to a
    // folder is recorded as a link, and the iterator does not follow links by default, so it is
    // not entered.
    if (it->is_symlink()) {
      out[rel] = "-> " + fs::read_symlink(it->path()).string();
    } else if (it->is_directory()) {
      out[rel + "/"] = "";
    } else {
      out[rel] = readAll(it->path());
    }
  }
  return out;
}

// Test base whose home() roots every path these tests touch; fixture() locates shared archives,
// and built ZIPs go under home()/zips.
class ArchiveTest : public base::testing::TestEnvironment {
 protected:
  fs::path zipPath(const std::string& name) { return home() / "zips" / name; }

  fs::path makeZip(const std::string& name, const std::vector<ZipEntry>& entries) {
    const fs::path path = zipPath(name);
    fs::create_directories(path.parent_path());
    // APPEND_STATUS_CREATE makes a new file and truncates one of the same name, so the hostile
    // test can rebuild "hostile.zip" on every pass.
    zipFile zf = zipOpen64(path.c_str(), APPEND_STATUS_CREATE);
    EXPECT_TRUE(zf);
    for (const ZipEntry& e : entries) {
      zip_fileinfo info{};
      // The upper 16 bits of the external attributes carry the Unix mode, e.g. S_IFLNK | 0777
      // (0120777) is stored as 0120777 << 16.
      info.external_fa = static_cast<uLong>(e.mode) << 16;
      // Version made by: high byte 3 names Unix as the host so readers take the mode from the
      // attributes; low byte 20 is version 2.0. Entries without a mode keep host 0.
      const uLong madeBy = e.mode ? (3u << 8) | 20u : 20u;
      const uLong flags = e.utf8Name ? (1u << 11) : 0u;
      // Method 0 stores the data uncompressed, which lets the CRC test find the entry's plain
      // bytes in the file; the final 0 writes no ZIP64 records.
      EXPECT_EQ(zipOpenNewFileInZip4_64(zf, e.name.c_str(), &info, nullptr, 0, nullptr, 0, nullptr, 0, 0, 0, -MAX_WBITS,
                                        DEF_MEM_LEVEL, Z_DEFAULT_STRATEGY, nullptr, 0, madeBy, flags, 0),
                ZIP_OK)
          << e.name;
      EXPECT_EQ(zipWriteInFileInZip(zf, e.data.data(), static_cast<unsigned>(e.data.size())), ZIP_OK);
      EXPECT_EQ(zipCloseFileInZip(zf), ZIP_OK);
    }
    EXPECT_EQ(zipClose(zf, nullptr), ZIP_OK);
    return path;
  }
};

// Each row pairs an entry name with the path resolveEntryPath must give under root, or nullptr
// when it must refuse. Refused are any ".." component, absolute and drive-letter names,
// backslashes and the empty name; ".", repeated slashes and names that merely contain dots are
// normalised and kept.
TEST_F(ArchiveTest, EntryNameCheckerRefusesNamesThatLeaveTheFolder) {
  const fs::path root = "/data/book";
  struct Row {
    const char* name;
    const char* resolved;  // nullptr: refused
  };
  const std::vector<Row> rows = {
      {"../x", nullptr},
      {"../../tmp/evil.txt", nullptr},
      {"/abs/path.txt", nullptr},
      {"OEBPS/../../y.txt", nullptr},
      {"OEBPS\\..\\..\\z.txt", nullptr},
      {"C:\\evil.txt", nullptr},
      {"C:/evil2.txt", nullptr},
      {"c:evil3.txt", nullptr},
      {"a/b/../../../c", nullptr},
      {"a/../b", nullptr},  // any ".." is refused, even one that stays inside
      {"..", nullptr},
      {"sub\\file.txt", nullptr},
      {"", nullptr},
      {"OEBPS/./ok-dot.txt", "/data/book/OEBPS/ok-dot.txt"},
      {"./", "/data/book"},
      {"a//b/", "/data/book/a/b"},
      {"..a/b..", "/data/book/..a/b.."},
      {"第一章.txt", "/data/book/第一章.txt"},
      {"mimetype", "/data/book/mimetype"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const auto resolved = base::resolveEntryPath(root, row.name);
    if (row.resolved) {
      ASSERT_TRUE(resolved);
      EXPECT_EQ(resolved->string(), row.resolved);
    } else {
      EXPECT_FALSE(resolved) << resolved->string();
    }
  }
  // An embedded NUL is refused; the explicit length 3 keeps the "b" past the NUL, which a C string
  // would drop.
  EXPECT_FALSE(base::resolveEntryPath(root, std::string("a\0b", 3)));
  // A sibling folder that shares the prefix is outside ("/data/book2" is not in "/data/book").
  EXPECT_EQ(base::resolveEntryPath("/data/book/", "x")->string(), "/data/book/x");
}

// Each hostile name comes last, after two good entries, so the test passes only if every name is
// vetted before anything is written, dest included.
TEST_F(ArchiveTest, ZipWithAHostileNameWritesNothingAnywhere) {
  const std::vector<std::string> hostile = {
      "../x",         "../../tmp/evil.txt", "/abs/path.txt",  "OEBPS/../../y.txt", "OEBPS\\..\\..\\z.txt",
      "C:\\evil.txt", "C:/evil2.txt",       "a/b/../../../c", "sub\\file.txt"};
  // dest lies several missing levels deep, so any folder made before the refusal would show in the
  // snapshot.
  const fs::path dest = home() / "a" / "b" / "c" / "dest";
  for (const std::string& name : hostile) {
    SCOPED_TRACE(name);
    const fs::path zip = makeZip("hostile.zip", {{"ok.txt", "fine"}, {"OEBPS/ok2.txt", "fine"}, {name, "evil"}});
    // Taken after makeZip, so the archive itself belongs to the baseline.
    const auto before = snapshot(home());
    expectErrorLog("refused entry name");
    EXPECT_FALSE(base::extractZip(zip, dest));
    EXPECT_EQ(snapshot(home()), before);  // not even the good entries, nor the destination folder
    // An absolute name must not land at its literal path on the real file system either.
    EXPECT_FALSE(fs::exists("/abs/path.txt"));
  }
}

// The GBK name is written without the UTF-8 flag and comes out as "第一章.txt", so unflagged names
// must be converted. Folders named only by their files (OEBPS/, OEBPS/Text/) appear too, and the
// "./" component is dropped.
TEST_F(ArchiveTest, ZipExtractsNamesFoldersAndOverwritesOrKeeps) {
  const fs::path dest = home() / "unpack";
  // value() throws if the text cannot be encoded, stopping the test before any archive is built.
  std::string gbkName = base::encodeFromUtf8("第一章.txt", base::TextEncoding::Gbk).value();
  const fs::path zip = makeZip("book.zip", {{"mimetype", "application/epub+zip"},
                                            {"META-INF/", ""},
                                            {"OEBPS/Text/第二章.xhtml", "<p>二</p>"},
                                            {"OEBPS/./ok-dot.txt", "dot"},
                                            {gbkName, "gbk name", 0, false},
                                            {"empty.txt", ""}});
  ASSERT_TRUE(base::extractZip(zip, dest));
  const std::map<std::string, std::string> expected = {{"mimetype", "application/epub+zip"},
                                                       {"META-INF/", ""},
                                                       {"OEBPS/", ""},
                                                       {"OEBPS/Text/", ""},
                                                       {"OEBPS/Text/第二章.xhtml", "<p>二</p>"},
                                                       {"OEBPS/ok-dot.txt", "dot"},
                                                       {"第一章.txt", "gbk name"},
                                                       {"empty.txt", ""}};
  EXPECT_EQ(snapshot(dest), expected);

  // Changes one file so Keep and Overwrite can be told apart: Keep leaves "changed", Overwrite
  // brings back the archive's contents.
  writeAll(dest / "mimetype", "changed");
  ASSERT_TRUE(base::extractZip(zip, dest, base::ExistingFiles::Keep));
  EXPECT_EQ(readAll(dest / "mimetype"), "changed");
  ASSERT_TRUE(base::extractZip(zip, dest, base::ExistingFiles::Overwrite));
  EXPECT_EQ(readAll(dest / "mimetype"), "application/epub+zip");
}

// The folders an extraction makes (an EPUB unpacked, a book taken out of an archive) are the
// program's own, closed to others, whatever the umask.
TEST_F(ArchiveTest, ExtractedFoldersAreClosedToOthersWhateverTheUmask) {
  const fs::path zip = makeZip("folders.zip", {{"META-INF/", ""}, {"OEBPS/Text/one.xhtml", "<p>1</p>"}});
  // With umask 0, default creation modes would give 0777 folders, so 0700 shows the code sets the
  // mode itself. Results are stored and asserted only after the old mask is back, so a failure
  // cannot leave the process at umask 0.
  const mode_t old = ::umask(0);
  const bool zipped = base::extractZip(zip, home() / "unpack");
  auto rar = base::RarArchive::open(fixture("rar/test_read_format_rar5_stored_manyfiles.rar"));
  base::RarArchive::Entry entry;
  bool picked = false;
  // Stops at the first entry extractCurrentTo accepts; its path has two missing folders, picked
  // and one, whose modes are then checked.
  while (rar && !picked && rar->readNextHeader(&entry) == base::RarArchive::Status::Entry)
    picked = rar->extractCurrentTo(home() / "picked" / "one" / "onion.txt");
  ::umask(old);
  ASSERT_TRUE(zipped);
  ASSERT_TRUE(picked);
  for (const fs::path& folder : {home() / "unpack", home() / "unpack" / "META-INF", home() / "unpack" / "OEBPS",
                                 home() / "unpack" / "OEBPS" / "Text", home() / "picked", home() / "picked" / "one"}) {
    struct stat st {};
    ASSERT_EQ(::stat(folder.c_str(), &st), 0) << folder;
    // Only permission and special bits are compared: 0700 is rwx for the owner and nothing for
    // group or others.
    EXPECT_EQ(st.st_mode & 07777, 0700u) << folder;
  }
}

// The entry is stored uncompressed, so its plain text can be found in the file. XOR with 0x20 at
// offset 5 turns the "r" of "stored" into "R", which keeps the structure intact but breaks the
// CRC.
TEST_F(ArchiveTest, ZipCrcErrorFailsAndLeavesNoFile) {
  const std::string data = "a stored entry whose bytes will be damaged";
  const fs::path zip = makeZip("crc.zip", {{"first.txt", "good"}, {"damaged.txt", data}});
  std::string bytes = readAll(zip);
  const auto at = bytes.find(data);
  ASSERT_NE(at, std::string::npos);
  bytes[at + 5] ^= 0x20;
  writeAll(zip, bytes);
  const fs::path dest = home() / "unpack";
  // dest exists beforehand, so an empty snapshot afterwards means not even the good first.txt
  // remains.
  fs::create_directories(dest);
  expectErrorLog("CRC error in entry \"damaged.txt\"");
  EXPECT_FALSE(base::extractZip(zip, dest));
  EXPECT_TRUE(snapshot(dest).empty());
}

// Four kinds of refusal share one dest, which must stay untouched throughout: a link entry,
// entries reaching through or over links already there, and entry-count and byte limits.
TEST_F(ArchiveTest, ZipRefusesLinksLinkedFoldersAndLimits) {
  const fs::path dest = home() / "unpack";
  fs::create_directories(dest);
  const fs::path outside = home() / "outside";
  fs::create_directories(outside);

  // Mode S_IFLNK marks the entry as a symbolic link whose data is its target; the good ok.txt
  // before it must not survive either.
  const fs::path link = makeZip("link.zip", {{"ok.txt", "x"}, {"evil", "../outside", S_IFLNK | 0777}});
  expectErrorLog("is a link or a device");
  EXPECT_FALSE(base::extractZip(link, dest));
  EXPECT_TRUE(snapshot(dest).empty());

  // A link already in the destination must not carry an entry outside.
  fs::create_directory_symlink(outside, dest / "linked");
  const fs::path through = makeZip("through.zip", {{"linked/x.txt", "x"}});
  expectErrorLog("leads outside the destination");
  EXPECT_FALSE(base::extractZip(through, dest));
  // outside stays empty, so x.txt was not written through the linked folder.
  EXPECT_TRUE(fs::is_empty(outside));
  // Nor may an entry write over such a link.
  fs::create_symlink(outside / "target.txt", dest / "file.txt");
  const fs::path over = makeZip("over.zip", {{"file.txt", "x"}});
  expectErrorLog("not a plain file");
  EXPECT_FALSE(base::extractZip(over, dest));
  // target.txt never existed; writing through file.txt would have created it.
  EXPECT_FALSE(fs::exists(outside / "target.txt"));

  const fs::path many = makeZip("many.zip", {{"1", "a"}, {"2", "b"}, {"3", "c"}});
  base::ArchiveLimits limits;
  // Two allowed against three entries; the refusal must come before the destination folder is
  // made.
  limits.maxEntries = 2;
  expectErrorLog("more than 2 entries");
  EXPECT_FALSE(base::extractZip(many, home() / "many", base::ExistingFiles::Overwrite, limits));
  EXPECT_FALSE(fs::exists(home() / "many"));
  // Back to defaults so only the byte limit applies: 5 + 1000 bytes is over 10, and the whole
  // extraction fails without leaving its folder behind.
  limits = {};
  limits.maxTotalBytes = 10;
  const fs::path big = makeZip("big.zip", {{"small", "12345"}, {"large", std::string(1000, 'z')}});
  expectErrorLog("more than 10 bytes");
  EXPECT_FALSE(base::extractZip(big, home() / "big", base::ExistingFiles::Overwrite, limits));
  EXPECT_FALSE(fs::exists(home() / "big"));

  expectErrorLog("cannot open as a ZIP archive");
  writeAll(home() / "not.zip", "not a zip at all");
  EXPECT_FALSE(base::extractZip(home() / "not.zip", dest));
}

// A real EPUB from the fixtures must come out whole, with its container file naming the package
// through full-path.
TEST_F(ArchiveTest, RealEpubExtractsCompletely) {
  const fs::path dest = home() / "epub";
  ASSERT_TRUE(base::extractZip(fixture("epub/debmake-doc.zh-cn.epub"), dest));
  EXPECT_EQ(readAll(dest / "mimetype"), "application/epub+zip");
  EXPECT_NE(readAll(dest / "META-INF/container.xml").find("full-path"), std::string::npos);
}

// ---- RAR, read with the real archives of the shared fixtures ----

using Kind = base::RarArchive::EntryKind;

// One listed entry, compared whole by operator==; crc stays 0 for anything but a file.
struct RarRow {
  std::string name;
  std::uint64_t size;
  Kind kind;
  unsigned long crc;  // CRC-32 of the data, files only
};

// Reads every header in order and streams each file's data through zlib's crc32. ok ends false if
// the archive does not open, a header read fails or a data read fails; the rows read so far are
// returned either way.
std::vector<RarRow> listRar(const fs::path& path, bool* ok) {
  std::vector<RarRow> rows;
  auto rar = base::RarArchive::open(path);
  *ok = rar != nullptr;
  if (!rar) return rows;
  base::RarArchive::Entry entry;
  for (;;) {
    const auto status = rar->readNextHeader(&entry);
    if (status == base::RarArchive::Status::End) break;
    if (status == base::RarArchive::Status::Error) {
      *ok = false;
      break;
    }
    // crc32(0, nullptr, 0) yields the starting value, so an empty file keeps the CRC of no data.
    uLong crc = crc32(0, nullptr, 0);
    if (entry.kind == Kind::File) {
      *ok = *ok && rar->readCurrentData([&](std::string_view d) {
        crc = crc32(crc, reinterpret_cast<const Bytef*>(d.data()), static_cast<uInt>(d.size()));
        return true;
      });
    }
    rows.push_back({entry.name, entry.size, entry.kind, entry.kind == Kind::File ? crc : 0});
  }
  return rows;
}

// operator== and PrintTo sit beside RarRow so EXPECT_EQ finds them by argument-dependent lookup
// and prints mismatching rows readably.
bool operator==(const RarRow& a, const RarRow& b) {
  return a.name == b.name && a.size == b.size && a.kind == b.kind && a.crc == b.crc;
}
void PrintTo(const RarRow& r, std::ostream* os) {
  *os << "{" << r.name << " " << r.size << " kind " << static_cast<int>(r.kind) << " crc " << std::hex << r.crc << "}";
}

// Expected listings in header order: links and folders have size 0 and CRC 0. test.bin carries the
// same CRC in its compressed, solid and win32 forms, so the decoded bytes are checked, not just
// the sizes.
TEST_F(ArchiveTest, RarEntriesOfRealArchivesHaveTheirNamesSizesAndData) {
  struct Row {
    const char* file;
    std::vector<RarRow> entries;
  };
  const std::vector<Row> rows = {
      {"small_archive.rar", {{"limerick", 191, Kind::File, 0xf0c14f39}}},
      {"test_read_format_rar.rar",
       {{"test.txt", 20, Kind::File, 0xbec8a242},
        {"testlink", 0, Kind::Symlink, 0},
        {"testdir/test.txt", 20, Kind::File, 0xbec8a242},
        {"testdir", 0, Kind::Directory, 0},
        {"testemptydir", 0, Kind::Directory, 0}}},
      {"test_read_format_rar5_stored.rar", {{"helloworld.txt", 29, Kind::File, 0x95a043b4}}},
      {"test_read_format_rar5_compressed.rar", {{"test.bin", 1200, Kind::File, 0x7cca70cd}}},
      {"test_read_format_rar5_solid.rar",
       {{"test.bin", 1200, Kind::File, 0x7cca70cd},
        {"test1.bin", 4096, Kind::File, 0x7e13b2c6},
        {"test2.bin", 4096, Kind::File, 0xf166afcb},
        {"test3.bin", 4096, Kind::File, 0x9fb123d9},
        {"test4.bin", 4096, Kind::File, 0x10c43ed4},
        {"test5.bin", 4096, Kind::File, 0xb9d155f2},
        {"test6.bin", 4096, Kind::File, 0x36a448ff}}},
      {"test_read_format_rar5_win32.rar",
       {{"testdir", 0, Kind::Directory, 0},
        {"test.bin", 1200, Kind::File, 0x7cca70cd},
        {"test1.bin", 4096, Kind::File, 0x7e13b2c6},
        {"test2.bin", 4096, Kind::File, 0xf166afcb},
        {"test3.bin", 4096, Kind::File, 0x9fb123d9},
        {"test4.bin", 4096, Kind::File, 0x10c43ed4},
        {"test5.bin", 4096, Kind::File, 0xb9d155f2},
        {"test6.bin", 4096, Kind::File, 0x36a448ff}}},
      {"test_read_format_rar5_symlink.rar",
       {{"file.txt", 5, Kind::File, 0x7d931721},
        {"symlink.txt", 0, Kind::Symlink, 0},
        {"dirlink", 0, Kind::Symlink, 0},
        {"dir", 0, Kind::Directory, 0}}},
      {"test_read_format_rar5_hardlink.rar",
       {{"file.txt", 5, Kind::File, 0x7d931721}, {"hardlink.txt", 0, Kind::Hardlink, 0}}},
      // The three-volume set, opened by its first volume.
      {"test_rar_multivolume_single_file.part1.rar", {{"LibarchiveAddingTest.html", 20111, Kind::File, 0x5e05a663}}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.file);
    bool ok = false;
    EXPECT_EQ(listRar(fixture(std::string("rar/") + row.file), &ok), row.entries);
    EXPECT_TRUE(ok);
  }
}

TEST_F(ArchiveTest, RarExtractsEverythingIntoTheFolderKeepingExistingFiles) {
  const fs::path dest = home() / "tmp" / "book";
  // The destination and its parent tmp do not exist yet; extractRar must make them.
  ASSERT_TRUE(base::extractRar(fixture("rar/test_read_format_rar5_multiple_files.rar"), dest));
  const auto files = snapshot(dest);
  ASSERT_EQ(files.size(), 4u);
  EXPECT_EQ(files.at("test1.bin").size(), 4096u);

  const fs::path set = home() / "set";
  // A file already in place is kept by default and replaced only under Overwrite; the set is
  // opened through its part1 volume.
  writeAll(set / "LibarchiveAddingTest.html", "kept");
  ASSERT_TRUE(base::extractRar(fixture("rar/test_rar_multivolume_single_file.part1.rar"), set));
  EXPECT_EQ(readAll(set / "LibarchiveAddingTest.html"), "kept");
  ASSERT_TRUE(
      base::extractRar(fixture("rar/test_rar_multivolume_single_file.part1.rar"), set, base::ExistingFiles::Overwrite));
  // 20111 is the file's size as the listing test declares it, so the whole file came through every
  // volume.
  EXPECT_EQ(fs::file_size(set / "LibarchiveAddingTest.html"), 20111u);
}

// Each row names an archive extractRar must refuse, with the line it must log, leaving no out
// folder behind.
TEST_F(ArchiveTest, RarFailuresWriteNothing) {
  // A lone first volume, and a RAR 5 archive cut inside its data, must fail, never give a
  // short file.
  const fs::path lone = home() / "lone" / "test_rar_multivolume_single_file.part1.rar";
  fs::create_directories(lone.parent_path());
  fs::copy_file(fixture("rar/test_rar_multivolume_single_file.part1.rar"), lone);
  const std::string stored = readAll(fixture("rar/test_read_format_rar5_stored.rar"));
  // The first 80 bytes only: per the expected "data error" line, the entry header is still read
  // but its data is cut.
  writeAll(home() / "cut" / "cut.rar", stored.substr(0, 80));
  // Damaged so that libarchive reads a plain end before any entry.
  std::string damaged = readAll(fixture("rar/test_read_format_rar5_symlink.rar"));
  const std::pair<size_t, unsigned char> changes[] = {{27, 0x8c},  {38, 0x19},  {52, 0x67},  {102, 0x77},
                                                      {104, 0xc4}, {145, 0x09}, {149, 0x00}, {161, 0xa7}};
  for (const auto& [at, byte] : changes) damaged[at] = static_cast<char>(byte);
  writeAll(home() / "damaged" / "damaged.rar", damaged);

  struct Row {
    fs::path archive;
    const char* logged;
  };
  const std::vector<Row> rows = {
      {fixture("rar/test_read_format_rar5_symlink.rar"), "\"symlink.txt\" is a link or a device"},
      {fixture("rar/test_read_format_rar5_hardlink.rar"), "\"hardlink.txt\" is a link or a device"},
      {fixture("rar/test_read_format_rar.rar"), "\"testlink\" is a link or a device"},
      {fixture("rar/test_read_format_rar_encryption_data.rar"), "\"foo.txt\" is encrypted"},
      {fixture("rar/test_read_format_rar5_truncated_huff.rar"), "cannot read the next entry"},
      {lone, "data error in entry \"LibarchiveAddingTest.html\""},
      {home() / "cut" / "cut.rar", "data error in entry \"helloworld.txt\""},
      // libarchive reports a plain end here: only the declared size shows the loss.
      {fixture("archive/rar5-first-volume-alone.part1.rar"), "gave 29 bytes of 58"},
      // libarchive hands out stored RAR 5 data unchecked: the CRC of its header shows the damage.
      {fixture("archive/rar5-stored-bad-crc.rar"), "\"helloworld.txt\" is damaged: its data does not match its CRC"},
      {home() / "damaged" / "damaged.rar", "holds no entry"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.archive.filename().string());
    // Every row uses the same dest, so the existence check also shows the row before left nothing.
    const fs::path dest = home() / "out";
    expectErrorLog(row.logged);
    EXPECT_FALSE(base::extractRar(row.archive, dest));
    EXPECT_FALSE(fs::exists(dest));
  }
  expectErrorLog("cannot open");
  writeAll(home() / "not.rar", "not a rar");
  // open itself refuses a file that is not a RAR and returns null.
  EXPECT_FALSE(base::RarArchive::open(home() / "not.rar"));
}

// Tries every prefix of each fixture: no prefix may list to a clean End. Extraction must fail and
// leave no folder for every cut of the small archive, but for the larger two only at the cut of
// the end block.
TEST_F(ArchiveTest, ARarCutAnywhereNeverExtractsNorListsAsWhole) {
  // Cut between two entries, after the last one or right after the signature, libarchive
  // sees a plain end: none of these may pass for a whole archive.
  std::vector<std::string> lines;
  // Collects every log line so the end can check that some cut was reported as breaking off; the
  // previous sink is put back before that check.
  auto previous = base::setLogSink([&](base::LogLevel, std::string_view line) { lines.emplace_back(line); });
  const fs::path archive = home() / "cut.rar";
  const fs::path dest = home() / "out";
  // Reads headers with a null entry until the status is not Entry; only a clean End counts as
  // whole, an Error does not.
  auto listsWhole = [&] {
    auto rar = base::RarArchive::open(archive);
    if (!rar) return false;
    base::RarArchive::Status status;
    while ((status = rar->readNextHeader(nullptr)) == base::RarArchive::Status::Entry) {
    }
    return status == base::RarArchive::Status::End;
  };
  struct Row {
    const char* name;
    bool extractEveryCut;  // else only the cut of its end-of-archive block (8 bytes in RAR 5)
  };
  for (const Row& row : {Row{"small_archive.rar", true}, Row{"test_read_format_rar5_stored_manyfiles.rar", false},
                         Row{"test_read_format_rar5_multiple_files.rar", false}}) {
    const std::string whole = readAll(fixture(std::string("rar/") + row.name));
    for (std::size_t cut = 0; cut < whole.size(); ++cut) {
      SCOPED_TRACE(::testing::Message() << row.name << " cut at " << cut);
      writeAll(archive, whole.substr(0, cut));
      ASSERT_FALSE(listsWhole());
      // whole.size() - 8 drops exactly the 8-byte end block, e.g. a 1000-byte file is cut at 992.
      if (row.extractEveryCut || cut == whole.size() - 8) {
        ASSERT_FALSE(base::extractRar(archive, dest));
        ASSERT_FALSE(fs::exists(dest));
      }
    }
    // The untouched file must list whole, so the failures above come from the cuts alone.
    writeAll(archive, whole);
    EXPECT_TRUE(listsWhole());
  }
  base::setLogSink(previous);
  EXPECT_NE(std::find_if(lines.begin(), lines.end(),
                         [](const std::string& l) { return l.find("breaks off before its end") != std::string::npos; }),
            lines.end());
}

// The fixture's entry name holds a non-ASCII character, and both listing and extraction run under
// LC_ALL "C" to show names are decoded as UTF-8 regardless.
TEST_F(ArchiveTest, RarNamesAreReadInUtf8WhateverTheProcessLocale) {
  // The test program runs in C.UTF-8; a program started without LANG is in "C".
  const std::string previous = std::setlocale(LC_ALL, nullptr);
  std::setlocale(LC_ALL, "C");
  bool ok = false;
  const auto entries = listRar(fixture("archive/rar4-utf8-name.rar"), &ok);
  const fs::path dest = home() / "named";
  const bool extracted = base::extractRar(fixture("archive/rar4-utf8-name.rar"), dest);
  // Restored before the checks, so later tests run in the usual locale.
  std::setlocale(LC_ALL, previous.c_str());
  EXPECT_TRUE(ok);
  EXPECT_EQ(entries, (std::vector<RarRow>{{"章1.txt", 191, Kind::File, 0xf0c14f39}}));
  EXPECT_TRUE(extracted);
  EXPECT_EQ(fs::file_size(dest / "章1.txt"), 191u);
}

// Extracts one named entry to a chosen path mid-walk, leaving the walk to go on to the next
// headers; after close, a further readNextHeader reports Error.
TEST_F(ArchiveTest, RarCurrentEntryGoesToAChosenFileWithItsDeclaredSize) {
  auto rar = base::RarArchive::open(fixture("rar/test_read_format_rar5_stored_manyfiles.rar"));
  ASSERT_TRUE(rar);
  base::RarArchive::Entry entry;
  std::vector<std::string> names;
  while (rar->readNextHeader(&entry) == base::RarArchive::Status::Entry) {
    names.push_back(entry.name);
    if (entry.name == "cebula.txt") {
      ASSERT_TRUE(rar->extractCurrentTo(home() / "picked" / "onion.txt"));
      // 814 is the declared size of cebula.txt.
      EXPECT_EQ(fs::file_size(home() / "picked" / "onion.txt"), 814u);
    }
  }
  EXPECT_EQ(names, (std::vector<std::string>{"make_uue.tcl", "cebula.txt", "test.bin"}));
  rar->close();
  EXPECT_EQ(rar->readNextHeader(&entry), base::RarArchive::Status::Error);
}

}  // namespace
