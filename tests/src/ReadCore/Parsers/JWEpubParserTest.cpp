/*
 * Tests JWEpubParser on books built by epubtest and on one real fixture. Opening unpacks the
 * archive into a folder per book, which is reused until the book file changes; the folders are
 * closed to others, and nothing is left behind on failure. Chapters come from the NCX or an EPUB 3
 * navigation document, ordered by playOrder, with nested points giving way to their children. A
 * read returns the chapter file's text with each tag as a line break. Other tests cover entries
 * and hrefs that lead outside the book, broken and oversized input, percents, and reading ahead.
 */
#include <sys/stat.h>

#include <gtest/gtest.h>

#include <fstream>

#include "src/ReadCore/Parsers/EpubTestBook.h"
#include "ReadCore/Parsers/JWEpubParser.h"
#include "base/Dispatch.h"
#include "base/Files.h"
#include "base/Sandbox.h"
#include "base/TextCodec.h"
#include "base/testing/TestEnvironment.h"

namespace {

namespace fs = std::filesystem;
using epubtest::Entry;
using epubtest::NavPoint;

class EpubParserTest : public base::testing::TestEnvironment {
 protected:
  // Books live in the data folder's Downloads, as downloaded books do.
  std::string writeBook(const std::string& name, const std::vector<Entry>& entries) {
    // Removing any earlier file first makes each call start from a new archive at that name.
    const fs::path path = base::Sandbox::applicationSupport() / "Downloads" / name;
    base::createDirectories(path.parent_path());
    fs::remove(path);
    EXPECT_TRUE(epubtest::writeZip(path, entries));
    return path.string();
  }

  static std::vector<std::string> names(JWEpubParser& p) {
    std::vector<std::string> out;
    // Each contents entry is a JSON object whose text key holds the chapter title.
    for (const auto& entry : p.makeEpubContents()) out.push_back(entry.value("text", ""));
    return out;
  }

  bool logged(const std::string& part) const {
    // True when any logged line contains part as a substring.
    for (const auto& line : loggedLines()) {
      if (line.find(part) != std::string::npos) return true;
    }
    return false;
  }

  static std::string text(JWEpubParser& p, int64_t n) {
    return base::utf16ToUtf8(p.readSectionDataBySectionNum(n).value_or(u"<none>"));
  }
};

TEST_F(EpubParserTest, RealBookListsItsChapters) {
  auto p = JWEpubParser::epubParser();
  ASSERT_TRUE(p->startParseFile(fixture("epub/debmake-doc.zh-cn.epub").string()));
  EXPECT_EQ(p->getTitle(), "Debian 维护者指南");
  EXPECT_EQ(p->getCreator(), "Osamu Aoki");
  // Navigation points that hold further points give way to those.
  ASSERT_EQ(p->sectionNum(), 135);
  const auto contents = p->makeEpubContents();
  EXPECT_EQ(contents[0].value("text", ""), "前言");
  EXPECT_EQ(contents[1].value("text", ""), "1. 概览");
  EXPECT_EQ(contents[2].value("text", ""), "2.1. Debian 社区的工作者");
  EXPECT_EQ(contents[134].value("text", ""), "A.10. 参见");
  // playOrder in the contents is renumbered from 0 by position.
  for (std::size_t i = 0; i < contents.size(); ++i) EXPECT_EQ(contents[i].value("playOrder", -1), static_cast<int>(i));
  std::u16string title;
  // Passing a title pointer also fills in the chapter's title.
  const auto first = p->readSectionDataBySectionNum(0, &title);
  ASSERT_TRUE(first.has_value());
  EXPECT_EQ(title, u"前言");
  EXPECT_NE(base::utf16ToUtf8(*first).find("debmake"), std::string::npos);
  // "ch02.html#people" reads ch02.html.
  EXPECT_NE(text(*p, 2).find("2.1. Debian 社区的工作者"), std::string::npos);
}

TEST_F(EpubParserTest, BookIsUnpackedOnceAndAgainWhenItChanges) {
  const std::string path = writeBook("book.epub", epubtest::threeChapterBook());
  auto p = JWEpubParser::epubParser();
  ASSERT_TRUE(p->startParseFile(path));
  // The first open unpacks.
  EXPECT_TRUE(p->lastOpenUnpacked());
  const fs::path folder = JWEpubParser::unpackFolderForBook(path);
  EXPECT_TRUE(base::fileExists(folder / "OEBPS/toc.ncx"));

  // A second open reuses the folder as it is.
  ASSERT_TRUE(base::writeFile(folder / "OEBPS/Text/c1.xhtml", epubtest::chapter("<p>marked</p>")));
  JWEpubParser::destroy();
  // A parser obtained after destroy still finds the folder and reports no unpack.
  p = JWEpubParser::epubParser();
  ASSERT_TRUE(p->startParseFile(path));
  EXPECT_FALSE(p->lastOpenUnpacked());
  EXPECT_NE(text(*p, 0).find("marked"), std::string::npos);

  // A changed book file is unpacked again.
  auto changed = epubtest::threeChapterBook();
  changed[4].data = epubtest::chapter("<p>新版之文</p>");
  writeBook("book.epub", changed);
  // Pushes the modification time five seconds ahead, so the rewritten file cannot share a
  // timestamp with the one unpacked.
  fs::last_write_time(path, fs::last_write_time(path) + std::chrono::seconds(5));
  ASSERT_TRUE(p->startParseFile(path));
  EXPECT_TRUE(p->lastOpenUnpacked());
  EXPECT_NE(text(*p, 0).find("新版之文"), std::string::npos);

  // A deleted folder is unpacked again.
  base::removeTree(folder, JWEpubParser::epubDataDirectory());
  // With the folder gone, the next open unpacks again.
  ASSERT_TRUE(p->startParseFile(path));
  EXPECT_TRUE(p->lastOpenUnpacked());
}

// The folders of a book unpacked are the program's own, closed to others, whatever the umask: so
// is every folder the open made in the data folder.
TEST_F(EpubParserTest, AnUnpackedBookIsClosedToOthersWhateverTheUmask) {
  // With umask 0, new folders would be open to all unless the parser sets their modes itself.
  const mode_t old = ::umask(0);
  const std::string path = writeBook("book.epub", epubtest::threeChapterBook());
  auto p = JWEpubParser::epubParser();
  const bool opened = p->startParseFile(path);
  ::umask(old);
  ASSERT_TRUE(opened);
  ASSERT_TRUE(base::fileExists(JWEpubParser::unpackFolderForBook(path) / "OEBPS/Text"));
  // Walks every folder under the test home, not only the book's, and expects mode 0700 on each.
  for (const auto& entry : fs::recursive_directory_iterator(home())) {
    if (!entry.is_directory()) continue;
    struct stat st {};
    ASSERT_EQ(::stat(entry.path().c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0700u) << entry.path();
  }
}

TEST_F(EpubParserTest, FailedUnpackIsNeverReused) {
  auto entries = epubtest::threeChapterBook();
  // Chapter one is stored uncompressed, so its marker text appears as plain bytes in the archive.
  entries[4] = {"OEBPS/Text/c1.xhtml", epubtest::chapter("<p>DAMAGEDHERE</p>"), true};
  const std::string path = writeBook("damaged.epub", entries);
  {
    // Flip one byte of the stored chapter: its CRC no longer matches.
    std::fstream f(path, std::ios::in | std::ios::out | std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(f)), {});
    const auto at = bytes.find("DAMAGEDHERE");
    ASSERT_NE(at, std::string::npos);
    f.seekp(static_cast<std::streamoff>(at));
    // Overwrites the first byte of the marker with X.
    f.put('X');
  }
  expectErrorLog("is damaged");
  auto p = JWEpubParser::epubParser();
  EXPECT_FALSE(p->startParseFile(path));
  EXPECT_TRUE(logged("is damaged"));
  EXPECT_EQ(p->sectionNum(), 0);
  // A failed unpack leaves neither the book's folder nor any other entry in the data directory.
  EXPECT_FALSE(fs::exists(JWEpubParser::unpackFolderForBook(path)));
  std::size_t leftovers = 0;
  for (const auto& e : fs::directory_iterator(JWEpubParser::epubDataDirectory())) {
    (void)e;
    ++leftovers;
  }
  EXPECT_EQ(leftovers, 0u);

  // The good book at the same path opens.
  writeBook("damaged.epub", epubtest::threeChapterBook());
  // Bumps the time so the good file counts as changed from the failed one.
  fs::last_write_time(path, fs::last_write_time(path) + std::chrono::seconds(5));
  ASSERT_TRUE(p->startParseFile(path));
  EXPECT_EQ(p->sectionNum(), 3);
}

TEST_F(EpubParserTest, NavigationFileIsFoundByIdSpineOrMediaType) {
  struct Row {
    const char* label;
    std::string ncxId;
    std::string spineToc;
    int64_t chapters;
  };
  // Each row puts the NCX under a different manifest id. It is found by the id ncx, by the spine's
  // toc attribute, or by the NCX media type, including when the spine names an id that is missing.
  const std::vector<Row> rows = {
      {"id ncx", "ncx", "", 3},
      {"named by the spine", "tocfile", "tocfile", 3},
      {"by media type", "whatever", "", 3},
      {"spine names a missing item, media type decides", "navigation", "nothing", 3},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.label);
    const std::string path =
        writeBook(std::string(row.label) + ".epub", epubtest::threeChapterBook(row.ncxId, row.spineToc));
    auto p = JWEpubParser::epubParser();
    ASSERT_TRUE(p->startParseFile(path));
    EXPECT_EQ(p->sectionNum(), row.chapters);
    EXPECT_EQ(names(*p), (std::vector<std::string>{"第一章 起", "第二章 承", "第三章 转"}));
    JWEpubParser::destroy();
  }
}

TEST_F(EpubParserTest, ChaptersFollowPlayOrder) {
  for (const std::vector<int>& orders : {std::vector<int>{3, 1, 2}, std::vector<int>{2, 3, 1}}) {
    SCOPED_TRACE(::testing::PrintToString(orders));
    auto entries = epubtest::threeChapterBook();
    // The points keep their file order but take the playOrders of the row.
    entries[3].data = epubtest::ncx({{"a", orders[0], "甲", "Text/c1.xhtml", {}},
                                     {"b", orders[1], "乙", "Text/c2.xhtml", {}},
                                     {"c", orders[2], "丙", "Text/c3.xhtml", {}}});
    const std::string path = writeBook("order.epub", entries);
    // Both rows write order.epub. Adding orders[0] seconds (3, then 2) gives the second write a
    // different time from the first, so it is unpacked again.
    fs::last_write_time(path, fs::last_write_time(path) + std::chrono::seconds(orders[0]));
    auto p = JWEpubParser::epubParser();
    ASSERT_TRUE(p->startParseFile(path));
    std::vector<std::string> expected(3);
    // Point i belongs at position orders[i] − 1. For {3, 1, 2} the first name goes last, so the
    // list reads second, third, first.
    for (int i = 0; i < 3; ++i) expected[orders[i] - 1] = std::string(i == 0 ? "甲" : i == 1 ? "乙" : "丙");
    EXPECT_EQ(names(*p), expected);
    const auto contents = p->makeEpubContents();
    // The listed playOrder is the position, not the NCX value.
    for (int i = 0; i < 3; ++i) EXPECT_EQ(contents[i].value("playOrder", -1), i);
    JWEpubParser::destroy();
  }
}

TEST_F(EpubParserTest, NestedPointsAndFragmentsAndBodies) {
  auto entries = epubtest::threeChapterBook();
  // A part with two children, then a tail; the first child's label starts with a full-width space
  // and then a plain space.
  entries[3].data =
      epubtest::ncx({{"part",
                      1,
                      "第一卷",
                      "Text/c1.xhtml",
                      {{"n1", 2, "　 第一节", "Text/c1.xhtml#p3", {}}, {"n2", 3, "第二节", "Text/c2.xhtml", {}}}},
                     {"tail", 4, "尾声", "Text/c3.xhtml", {}}});
  // Chapter one gets a line-break tag and the id that the fragment #p3 points to.
  entries[4].data = epubtest::chapter("<p>第一段<br/>换行</p><p id=\"p3\">第三段</p>");
  const std::string path = writeBook("nested.epub", entries);
  auto p = JWEpubParser::epubParser();
  ASSERT_TRUE(p->startParseFile(path));
  // The part gives way to its children, and the leading spaces are trimmed from the label.
  EXPECT_EQ(names(*p), (std::vector<std::string>{"第一节", "第二节", "尾声"}));
  // The fragment is dropped: the whole file is read, each tag a line break.
  EXPECT_EQ(text(*p, 0), "\n\n第一段\n换行\n\n第三段\n\n");
  EXPECT_EQ(text(*p, 1), "\n\n二之文\n\n");
  std::u16string title;
  EXPECT_FALSE(p->readSectionDataBySectionNum(-1, &title).has_value());
  EXPECT_FALSE(p->readSectionDataBySectionNum(3, &title).has_value());
  // Reads out of range leave the title untouched.
  EXPECT_TRUE(title.empty());
}

TEST_F(EpubParserTest, ChaptersSharingFilesReadTheirOwnFileInAnyOrder) {
  // Seven files, one of them named by three points (with fragments), one of them with an empty body: reading
  // back and forth across more files than are ever held at once gives each point its file's text.
  std::vector<NavPoint> points;
  std::string items;
  std::vector<Entry> entries = {{"mimetype", "application/epub+zip", true},
                                {"META-INF/container.xml", epubtest::container()}};
  std::vector<std::string> expected;
  // File 6 has an empty body and reads as nothing but the breaks of the tags around it.
  auto bodyOf = [](int f) { return f == 6 ? std::string() : "<p>文件" + std::to_string(f) + "</p>"; };
  auto textOf = [](int f) { return f == 6 ? std::string("\n\n") : "\n\n文件" + std::to_string(f) + "\n\n"; };
  // Ten points over seven files: file 0 is named three times with different fragments, and file 3
  // twice.
  const std::vector<std::pair<int, std::string>> order = {{0, "#a"}, {0, "#b"}, {1, ""}, {2, ""},   {3, ""},
                                                          {4, ""},   {5, ""},   {6, ""}, {0, "#c"}, {3, ""}};
  for (std::size_t i = 0; i < order.size(); ++i) {
    const auto& [f, fragment] = order[i];
    points.push_back({"p" + std::to_string(i),
                      static_cast<int>(i + 1),
                      "节" + std::to_string(i),
                      "Text/f" + std::to_string(f) + ".xhtml" + fragment,
                      {}});
    expected.push_back(textOf(f));
  }
  for (int f = 0; f < 7; ++f) {
    const std::string name = "Text/f" + std::to_string(f) + ".xhtml";
    items += "<item id=\"f" + std::to_string(f) + "\" href=\"" + name + "\" media-type=\"application/xhtml+xml\"/>";
    entries.push_back({"OEBPS/" + name, epubtest::chapter(bodyOf(f))});
  }
  items += "<item id=\"ncx\" href=\"toc.ncx\" media-type=\"application/x-dtbncx+xml\"/>";
  entries.push_back({"OEBPS/content.opf", epubtest::opf(items)});
  entries.push_back({"OEBPS/toc.ncx", epubtest::ncx(points)});
  const std::string path = writeBook("shared-files.epub", entries);
  auto p = JWEpubParser::epubParser();
  ASSERT_TRUE(p->startParseFile(path));
  ASSERT_EQ(p->sectionNum(), static_cast<int64_t>(order.size()));
  std::vector<int64_t> reads;
  for (int64_t n = 0; n < p->sectionNum(); ++n) reads.push_back(n);
  for (int64_t n = p->sectionNum() - 1; n >= 0; --n) reads.push_back(n);
  // After a full pass forward and back, a jumpy order that returns to files left long before.
  for (int64_t n : {8, 0, 1, 9, 3, 8, 7, 7, 0}) reads.push_back(n);
  for (int64_t n : reads) {
    SCOPED_TRACE(n);
    auto got = p->readSectionDataBySectionNum(n);
    ASSERT_TRUE(got.has_value());
    EXPECT_EQ(base::utf16ToUtf8(*got), expected[static_cast<std::size_t>(n)]);
    got->append(u"changed by the caller");  // the caller's copy is its own
    // The shared form still holds the original text, so the copy appended to above is separate
    // from it.
    const auto shared = p->readSectionText(n);
    ASSERT_TRUE(shared);
    EXPECT_EQ(base::utf16ToUtf8(*shared), expected[static_cast<std::size_t>(n)]);
  }
  // The shared form is empty outside 0 to sectionNum − 1.
  EXPECT_FALSE(p->readSectionText(-1));
  EXPECT_FALSE(p->readSectionText(p->sectionNum()));
  int64_t offset = -1;
  // 85 percent of ten sections lands on section 8, whose point names file 0.
  const auto atPercent = p->readRandomSectionDataFromPercent(85, &offset);
  ASSERT_TRUE(atPercent.has_value());
  EXPECT_EQ(base::utf16ToUtf8(*atPercent), expected[8]);
}

TEST_F(EpubParserTest, PercentsOfChapters) {
  const std::string path = writeBook("percent.epub", epubtest::threeChapterBook());
  auto p = JWEpubParser::epubParser();
  ASSERT_TRUE(p->startParseFile(path));
  // One section of three is 100/3 percent.
  EXPECT_DOUBLE_EQ(p->getPercent(1), 100.0 / 3);
  EXPECT_DOUBLE_EQ(p->getSubPercent(), 100.0 / 3);
  EXPECT_EQ(p->getSectionNumAtPercent(0), 0);
  // 34 percent of 3 sections is 1.02, which falls in section 1; 100 percent clamps to the last
  // section, 2.
  EXPECT_EQ(p->getSectionNumAtPercent(34), 1);
  EXPECT_EQ(p->getSectionNumAtPercent(100), 2);
  int64_t offset = -1;
  const auto last = p->readRandomSectionDataFromPercent(100, &offset);
  ASSERT_TRUE(last.has_value());
  EXPECT_EQ(*last, *p->readSectionDataBySectionNum(2));
  // The offset at 100 percent is 96 percent of the last chapter's length.
  EXPECT_EQ(offset, static_cast<int64_t>(static_cast<double>(last->size()) * 0.96));
  // 100/3 × 1.5 = 50 percent is halfway into section 1, so the offset is about half of that
  // chapter's length.
  ASSERT_TRUE(p->readRandomSectionDataFromPercent(100.0 / 3 * 1.5, &offset).has_value());
  EXPECT_NEAR(static_cast<double>(offset), p->readSectionDataBySectionNum(1)->size() * 0.5, 1.0);
}

TEST_F(EpubParserTest, ManifestSkipsPicturesAndFindsTheCover) {
  auto entries = epubtest::threeChapterBook();
  // The manifest holds a JPEG and a stylesheet, and the spine lists the stylesheet after c1.
  entries[2].data = epubtest::opf(
      "<item id=\"ncx\" href=\"toc.ncx\" media-type=\"application/x-dtbncx+xml\"/>"
      "<item id=\"cover-image\" href=\"Images/cover.jpg\" media-type=\"image/jpeg\"/>"
      "<item id=\"style\" href=\"style.css\" media-type=\"text/css\"/>"
      "<item id=\"c1\" href=\"Text/c1.xhtml\" media-type=\"application/xhtml+xml\"/>",
      "", "<itemref idref=\"c1\"/><itemref idref=\"style\"/>");
  entries.push_back({"OEBPS/Images/cover.jpg", "JPEG"});
  const std::string path = writeBook("cover.epub", entries);
  auto p = JWEpubParser::epubParser();
  ASSERT_TRUE(p->startParseFile(path));
  ASSERT_TRUE(p->getCoverPath().has_value());
  // The cover path points into the unpacked copy, and reading it gives the stored bytes.
  EXPECT_EQ(fs::path(*p->getCoverPath()), JWEpubParser::unpackFolderForBook(path) / "OEBPS/Images/cover.jpg");
  EXPECT_EQ(base::readFile(*p->getCoverPath()), "JPEG");
}

TEST_F(EpubParserTest, EntriesAndHrefsOutsideTheBookAreSkipped) {
  auto entries = epubtest::threeChapterBook();
  // Two archive entries whose names climb out of the book's folder.
  entries.push_back({"../escaped.txt", "outside"});
  entries.push_back({"OEBPS/../../escaped2.txt", "outside"});
  // A cover href that climbs out of the package.
  entries[2].data = epubtest::opf(
      "<item id=\"ncx\" href=\"toc.ncx\" media-type=\"application/x-dtbncx+xml\"/>"
      "<item id=\"cover\" href=\"../../../../secret.png\" media-type=\"image/png\"/>");
  // Of the three points, the second leaves the book, while the third climbs out and back into
  // OEBPS and so stays.
  entries[3].data = epubtest::ncx({{"a", 1, "好", "Text/c1.xhtml", {}},
                                   {"b", 2, "坏", "../../../../../etc/passwd", {}},
                                   {"c", 3, "也好", "../OEBPS/Text/c2.xhtml", {}}});
  const std::string path = writeBook("hostile.epub", entries);
  expectErrorLog("\"../escaped.txt\" lies outside");
  expectErrorLog("\"OEBPS/../../escaped2.txt\" lies outside");
  expectErrorLog("cover \"../../../../secret.png\" lies outside");
  expectErrorLog("chapter \"../../../../../etc/passwd\" lies outside");
  auto p = JWEpubParser::epubParser();
  ASSERT_TRUE(p->startParseFile(path));
  EXPECT_TRUE(logged("\"../escaped.txt\" lies outside"));
  EXPECT_TRUE(logged("chapter \"../../../../../etc/passwd\" lies outside"));
  EXPECT_TRUE(logged("cover \"../../../../secret.png\" lies outside"));
  // Only the points inside remain, and section 1 reads c2 through the path that climbs back in.
  EXPECT_EQ(names(*p), (std::vector<std::string>{"好", "也好"}));
  EXPECT_EQ(text(*p, 1), "\n\n二之文\n\n");
  EXPECT_FALSE(p->getCoverPath().has_value());
  const fs::path data = JWEpubParser::epubDataDirectory();
  // Nothing is written where the escaping names would land.
  EXPECT_FALSE(fs::exists(data / "escaped.txt"));
  EXPECT_FALSE(fs::exists(data.parent_path() / "escaped2.txt"));
  EXPECT_FALSE(fs::exists(data / "escaped2.txt"));
}

TEST_F(EpubParserTest, BrokenBooksFailClearly) {
  auto missingContainer = epubtest::threeChapterBook();
  // Removes the container, the entry at index 1.
  missingContainer.erase(missingContainer.begin() + 1);
  auto brokenContainer = epubtest::threeChapterBook();
  brokenContainer[1].data = "<container><rootfiles><rootfile full-path=";
  auto outsidePackage = epubtest::threeChapterBook();
  // Points the container at a package above the book's root.
  outsidePackage[1].data = epubtest::container("../../content.opf");
  auto brokenPackage = epubtest::threeChapterBook();
  brokenPackage[2].data = "<package><manifest><item id=\"x\"></manifest>";
  auto missingPackage = epubtest::threeChapterBook();
  missingPackage[1].data = epubtest::container("OEBPS/nothing.opf");
  struct Row {
    const char* label;
    std::vector<Entry> entries;
    const char* log;
  };
  const std::vector<Row> rows = {
      {"no container", missingContainer, "no META-INF/container.xml"},
      {"broken container", brokenContainer, "broken container"},
      {"package outside", outsidePackage, "names no package file inside the book"},
      {"broken package", brokenPackage, "broken package file"},
      {"missing package", missingPackage, "no package file OEBPS/nothing.opf"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.label);
    expectErrorLog(row.log);
    auto p = JWEpubParser::epubParser();
    // Each broken book fails, logs its reason, and leaves the parser with no sections and no
    // contents.
    EXPECT_FALSE(p->startParseFile(writeBook(std::string(row.label) + ".epub", row.entries)));
    EXPECT_TRUE(logged(row.log));
    EXPECT_EQ(p->sectionNum(), 0);
    EXPECT_TRUE(p->makeEpubContents().empty());
  }

  // A file that is not a ZIP, a path with no file, and an empty path all fail.
  const fs::path notZip = home() / "not-a-zip.epub";
  ASSERT_TRUE(base::writeFile(notZip, "plain text, not an archive"));
  expectErrorLog("not a ZIP archive");
  EXPECT_FALSE(JWEpubParser::epubParser()->startParseFile(notZip.string()));
  expectErrorLog("cannot read the book file");
  EXPECT_FALSE(JWEpubParser::epubParser()->startParseFile((home() / "missing.epub").string()));
  EXPECT_FALSE(JWEpubParser::epubParser()->startParseFile(""));
}

TEST_F(EpubParserTest, BookWithoutNavigationOpensWithoutChapters) {
  auto entries = epubtest::threeChapterBook();
  entries[2].data = epubtest::opf("<item id=\"c1\" href=\"Text/c1.xhtml\" media-type=\"application/xhtml+xml\"/>");
  auto p = JWEpubParser::epubParser();
  ASSERT_TRUE(p->startParseFile(writeBook("nonav.epub", entries)));
  EXPECT_EQ(p->sectionNum(), 0);
  // With no sections every percent reads 0, and a random read sets offset to 0 and returns no
  // text.
  EXPECT_EQ(p->getPercent(0), 0.0);
  EXPECT_EQ(p->getSubPercent(), 0.0);
  EXPECT_EQ(p->getSectionNumAtPercent(50), 0);
  int64_t offset = -1;
  EXPECT_FALSE(p->readRandomSectionDataFromPercent(50, &offset).has_value());
  EXPECT_EQ(offset, 0);
  EXPECT_FALSE(p->readSectionDataBySectionNum(0).has_value());
}

TEST_F(EpubParserTest, PackageWhoseEntityExpandsHugelyFailsClearly) {
  // A kilobyte of text used 100,000 times: a small archive, 100 MB of title once expanded.
  std::string refs;
  // 100,000 references to a 1000-character entity: about 100 MB if expanded.
  for (int i = 0; i < 100000; ++i) refs += "&big;";
  auto entries = epubtest::threeChapterBook();
  std::string opf = entries[2].data;
  // Inserts a DOCTYPE that declares the entity before the package element, then puts the
  // references where the title was.
  opf.replace(opf.find("<package"), 0, "<!DOCTYPE package [<!ENTITY big \"" + std::string(1000, 'x') + "\">]>\n");
  opf.replace(opf.find("测试之书"), std::string("测试之书").size(), refs);
  entries[2].data = opf;
  expectErrorLog("broken package file");
  auto p = JWEpubParser::epubParser();
  EXPECT_FALSE(p->startParseFile(writeBook("entity.epub", entries)));
  // The log names entity expansion as the cause.
  EXPECT_TRUE(logged("entities expand"));
  EXPECT_EQ(p->sectionNum(), 0);
}

TEST_F(EpubParserTest, ChapterFileOverTheLimitIsNotRead) {
  auto entries = epubtest::threeChapterBook();
  // 17 << 20 is 17 × 1,048,576 bytes, above the 16 MB limit that the log names.
  entries[5].data = epubtest::chapter("<p>" + std::string(17u << 20, 'y') + "</p>");  // chapter two, 17 MB
  auto p = JWEpubParser::epubParser();
  ASSERT_TRUE(p->startParseFile(writeBook("huge.epub", entries)));
  ASSERT_EQ(p->sectionNum(), 3);
  EXPECT_EQ(text(*p, 0), "\n\n一之文\n\n");
  expectErrorLog("larger than 16 MB");
  // The oversized chapter reads as the parser's failure text, and its neighbours read normally.
  EXPECT_EQ(text(*p, 1), "解析失败!");
  EXPECT_NE(text(*p, 2).find("三之文"), std::string::npos);
}

TEST_F(EpubParserTest, Epub3BookWithoutNcxReadsItsSpineNamedByItsNavigationDocument) {
  // Of the two nav elements, only the one typed toc gives chapter names, so the landmarks entry
  // for c2 is ignored. The c1 label's spaces and span are flattened to one line.
  const std::string nav = R"(<?xml version="1.0" encoding="utf-8"?>
<html xmlns="http://www.w3.org/1999/xhtml" xmlns:epub="http://www.idpf.org/2007/ops"><head><title>目录</title></head>
<body>
<nav epub:type="landmarks"><ol><li><a href="Text/c2.xhtml">不是目录</a></li></ol></nav>
<nav epub:type="toc" id="toc"><h1>目录</h1><ol>
  <li><a href="Text/c1.xhtml"> 第一章 <span>起</span> </a></li>
  <li><a href="Text/c3.xhtml#part">第三章 转</a>
    <ol><li><a href="Text/c3.xhtml#later">第三章 之二</a></li></ol></li>
</ol></nav>
</body></html>)";
  // The manifest has no NCX, only the nav item, and the spine lists c1, c2, a picture and c3.
  std::vector<Entry> entries = {
      {"mimetype", "application/epub+zip", true},
      {"META-INF/container.xml", epubtest::container()},
      {"OEBPS/content.opf",
       epubtest::opf("<item id=\"nav\" href=\"nav.xhtml\" media-type=\"application/xhtml+xml\" properties=\"nav\"/>"
                     "<item id=\"c1\" href=\"Text/c1.xhtml\" media-type=\"application/xhtml+xml\"/>"
                     "<item id=\"c2\" href=\"Text/c2.xhtml\" media-type=\"application/xhtml+xml\"/>"
                     "<item id=\"c3\" href=\"Text/c3.xhtml\" media-type=\"application/xhtml+xml\"/>"
                     "<item id=\"pic\" href=\"p.png\" media-type=\"image/png\"/>",
                     "",
                     "<itemref idref=\"c1\"/><itemref idref=\"c2\"/><itemref idref=\"pic\"/><itemref idref=\"c3\"/>")},
      {"OEBPS/nav.xhtml", nav},
      {"OEBPS/Text/c1.xhtml", epubtest::chapter("<p>一之文</p>")},
      {"OEBPS/Text/c2.xhtml", epubtest::chapter("<p>二之文</p>")},
      {"OEBPS/Text/c3.xhtml", epubtest::chapter("<p>三之文</p>")},
  };
  auto p = JWEpubParser::epubParser();
  ASSERT_TRUE(p->startParseFile(writeBook("epub3.epub", entries)));
  // The picture's itemref names no text item and is dropped; c2 has no entry of the table of
  // contents and is named by its place in the spine.
  EXPECT_EQ(names(*p), (std::vector<std::string>{"第一章 起", "2", "第三章 转"}));
  ASSERT_EQ(p->sectionNum(), 3);
  EXPECT_EQ(text(*p, 0), "\n\n一之文\n\n");
  EXPECT_EQ(text(*p, 1), "\n\n二之文\n\n");
  EXPECT_EQ(text(*p, 2), "\n\n三之文\n\n");
  const auto contents = p->makeEpubContents();
  // Chapters follow the spine, and the src of the c3 chapter carries no fragment.
  EXPECT_EQ(contents[2].value("playOrder", -1), 2);
  EXPECT_EQ(contents[2].value("src", ""), "Text/c3.xhtml");

  // Without a navigation document every chapter is named by its place.
  entries[3].name = "OEBPS/elsewhere.xhtml";
  JWEpubParser::destroy();
  auto q = JWEpubParser::epubParser();
  ASSERT_TRUE(q->startParseFile(writeBook("epub3-nonav.epub", entries)));
  EXPECT_EQ(names(*q), (std::vector<std::string>{"1", "2", "3"}));
}

}  // namespace

TEST_F(EpubParserTest, TheNextChapterInTheDirectionOfReadingIsReadAheadAndABookLeftKeepsNone) {
  // Four files, one chapter each: once a chapter is read, the next one's file is read on a
  // worker (the one before it when reading goes backward), so removing that file afterwards
  // does not lose its text; a chapter further away is read when asked (gone: empty).
  std::vector<NavPoint> points;
  std::string items;
  std::vector<Entry> entries = {{"mimetype", "application/epub+zip", true},
                                {"META-INF/container.xml", epubtest::container()}};
  for (int f = 0; f < 4; ++f) {
    const std::string name = "Text/f" + std::to_string(f) + ".xhtml";
    points.push_back({"p" + std::to_string(f), f + 1, "节" + std::to_string(f), name, {}});
    items += "<item id=\"f" + std::to_string(f) + "\" href=\"" + name + "\" media-type=\"application/xhtml+xml\"/>";
    entries.push_back({"OEBPS/" + name, epubtest::chapter("<p>文件" + std::to_string(f) + "</p>")});
  }
  items += "<item id=\"ncx\" href=\"toc.ncx\" media-type=\"application/x-dtbncx+xml\"/>";
  entries.push_back({"OEBPS/content.opf", epubtest::opf(items)});
  entries.push_back({"OEBPS/toc.ncx", epubtest::ncx(points)});
  const std::string path = writeBook("read-ahead.epub", entries);
  auto p = JWEpubParser::epubParser();
  int opened = 0;
  // The hook counts opens; settled waits until no dispatched work is in flight, so a read ahead
  // has finished before any file is removed.
  ASSERT_TRUE(p->startParseFile(path, [&] { ++opened; }));
  EXPECT_EQ(opened, 1);
  const fs::path files = JWEpubParser::unpackFolderForBook(path) / "OEBPS/Text";
  auto settled = [&] { return runUntil([] { return base::dispatchedInFlight() == 0; }); };

  EXPECT_EQ(text(*p, 0), "\n\n文件0\n\n");
  ASSERT_TRUE(settled());
  // Chapter 1 was read ahead after chapter 0, so its file can go; chapter 3 was not read ahead, so
  // its text goes with its file.
  fs::remove(files / "f1.xhtml");
  fs::remove(files / "f3.xhtml");
  EXPECT_EQ(text(*p, 1), "\n\n文件1\n\n");
  // Chapter 3 is read from disk on request, and with its file gone it reads empty.
  EXPECT_EQ(base::utf16ToUtf8(*p->readSectionText(3)), "");
  // Backward from 3: chapter 2 is read ahead.
  ASSERT_TRUE(settled());
  fs::remove(files / "f2.xhtml");
  EXPECT_EQ(text(*p, 2), "\n\n文件2\n\n");

  // The folder unpacked before is reused: the hook runs once all the same. A read ahead of
  // the book left never answers for the book opened next.
  EXPECT_EQ(text(*p, 0), "\n\n文件0\n\n");
  std::vector<Entry> other = entries;
  for (Entry& e : other) {
    // substr(12, 1) is the digit after OEBPS/Text/f, so each file of the other book names its own
    // number.
    if (e.name.rfind("OEBPS/Text/", 0) == 0) e.data = epubtest::chapter("<p>另一本" + e.name.substr(12, 1) + "</p>");
  }
  const std::string otherPath = writeBook("other.epub", other);
  ASSERT_TRUE(p->startParseFile(otherPath, [&] { ++opened; }));
  // Chapter 1 comes from the new book, not from the read ahead of the old one.
  EXPECT_EQ(text(*p, 1), "\n\n另一本1\n\n");
  ASSERT_TRUE(p->startParseFile(otherPath, [&] { ++opened; }));
  // Three opens give three hook calls; the last open reused the folder.
  EXPECT_EQ(opened, 3);
  EXPECT_FALSE(p->lastOpenUnpacked());
}
