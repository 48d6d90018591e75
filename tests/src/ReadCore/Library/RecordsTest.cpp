/*
 * Tests how the record types turn into JSON and back: JWBookTitle and JWBookMark positions,
 * XRBook's book entry and VQResource's font entry. Loading takes a key only when its value is of
 * the expected kind and otherwise keeps the default, while writing emits every key. So the tests
 * check both defaults and round trips through jsonString, withJsonString and withDictionary.
 * XRBook also derives a book type from its path ending, decides whether a source is selected,
 * looks up its cover through a replaceable image lookup, and resolves its path under the home
 * folder.
 */
#include <gtest/gtest.h>

#include "OlderPanels/Records/VQResource.h"
#include "ReadCore/Library/JWBookMark.h"
#include "ReadCore/Library/JWBookTitle.h"
#include "ReadCore/Library/JWReadParam.h"
#include "ReadCore/Library/XRBook.h"
#include "base/Hash.h"
#include "base/Json.h"
#include "base/testing/TestEnvironment.h"

namespace {

using nlohmann::json;

class PositionRecords : public base::testing::TestEnvironment {};

TEST_F(PositionRecords, NegativeOffsetIsWrittenAsUnsignedBitsAndReadBack) {
  JWBookTitle t;
  t.setOffset(-1);
  t.setPos(7);
  auto text = *t.jsonString();
  // The signed offset of -1 is written as its 64-bit unsigned bits, 18446744073709551615.
  EXPECT_NE(text.find("\"offset\":18446744073709551615"), std::string::npos) << text;

  auto back = JWBaseDataObject::withJsonString<JWBookTitle>(text);
  ASSERT_TRUE(back);
  // Reading that unsigned number back restores -1.
  EXPECT_EQ(back->offset(), -1);
  EXPECT_EQ(back->pos(), 7u);

  // The factory takes the offset bit for bit too.
  auto made = JWReadParam::getInstance().createBookTitleWithName("第一章", 3, UINT64_MAX, 12.5);
  // An offset passed as UINT64_MAX comes out as -1 in the record.
  EXPECT_EQ(made->offset(), -1);
  EXPECT_EQ(made->percent(), 12.5f);
}

TEST_F(PositionRecords, MistypedKeysKeepDefaultsAndPercentIsSinglePrecision) {
  // A string pos and a numeric name are ignored, so they keep 0 and the empty string.
  auto t = JWBaseDataObject::withDictionary<JWBookTitle>(json{{"pos", "12"}, {"name", 5}, {"percent", 33.333333}});
  EXPECT_EQ(t->pos(), 0u);
  EXPECT_EQ(t->name(), "");
  // The double 33.333333 is held as a float, and a second round trip gives the same float.
  EXPECT_EQ(t->percent(), 33.333333f);
  auto again = JWBaseDataObject::withJsonString<JWBookTitle>(*t->jsonString());
  EXPECT_EQ(again->percent(), 33.333333f);

  // An empty dictionary leaves a mark's time and section empty and its offset at 0.
  auto m = JWBaseDataObject::withDictionary<JWBookMark>(json::object());
  EXPECT_EQ(m->time(), "");
  EXPECT_EQ(m->section(), "");
  EXPECT_EQ(m->offset(), 0);
}

TEST_F(PositionRecords, BookmarksAlwaysCarryTimeAndSectionAndEntriesNever) {
  JWBookMark unset;  // written before the reader filled it: still all six keys
  auto mark = *unset.proxyForJson();
  for (auto key : {"time", "section", "name", "pos", "offset", "percent"}) EXPECT_TRUE(mark.contains(key)) << key;
  EXPECT_EQ(mark.size(), 6u);

  // A title writes four keys and never time or section.
  auto entry = *JWBookTitle().proxyForJson();
  EXPECT_FALSE(entry.contains("time"));
  EXPECT_FALSE(entry.contains("section"));
  EXPECT_EQ(entry.size(), 4u);

  JWBookMark filled;
  filled.setTime("2026-12-14 09:00:00");
  filled.setSection("第二章");
  // A negative offset other than -1 also survives the text round trip.
  filled.setOffset(-5);
  auto back = JWBaseDataObject::withJsonString<JWBookMark>(*filled.jsonString());
  EXPECT_EQ(back->time(), "2026-12-14 09:00:00");
  EXPECT_EQ(back->section(), "第二章");
  EXPECT_EQ(back->offset(), -5);
}

class BookRecord : public base::testing::TestEnvironment {};

TEST_F(BookRecord, EmptyDictionaryWritesEveryKeyWithItsDefault) {
  auto book = JWBaseDataObject::withDictionary<XRBook>(json::object());
  auto d = *book->proxyForJson();
  // In the defaults, extType is 2 and adType is -1, every other number is 0, every flag is false
  // and every string is empty.
  const json expected = {
      {"bookName", ""},         {"bookPath", ""},      {"bookThumb", ""},  {"progress", 0.0},    {"onlineBook", false},
      {"vq_onlineBook", false}, {"nid", 0u},           {"gid", 0u},        {"chapterCount", 0},  {"lastChapterPage", 0},
      {"bFull", false},         {"bookId", ""},        {"bookSource", ""}, {"bookSourceId", ""}, {"bookSourceName", ""},
      {"bUpdated", false},      {"extType", 2},        {"adType", -1},     {"createdDate", ""},  {"flag", 0},
      {"book_author", ""},      {"latestChapter", ""}, {"updateTime", ""}};
  EXPECT_EQ(d, expected);
  EXPECT_EQ(d.size(), 23u);
}

TEST_F(BookRecord, ReadsKeysOnlyFromValuesOfTheirKind) {
  auto book = JWBaseDataObject::withDictionary<XRBook>(json{{"extType", "0"},
                                                            {"onlineBook", 1},
                                                            {"progress", 33.3333333},
                                                            {"nid", 18446744073709551615u},
                                                            {"bookName", 3},
                                                            {"latestChapter", "第九章"},
                                                            {"updateTime", "2026-12-01"}});
  // The string "0" is ignored, so extType keeps 2, while 1 counts as true for onlineBook.
  EXPECT_EQ(book->extType(), 2);
  EXPECT_TRUE(book->isOnlineBook());
  // progress is held at float precision, so 33.3333333 comes back rounded to a float.
  EXPECT_EQ(book->progress(), static_cast<double>(33.3333333f));
  // The largest 64-bit unsigned value is read whole.
  EXPECT_EQ(book->nid(), UINT64_MAX);
  EXPECT_EQ(book->bookName(), "");

  auto copy = book->copy();
  EXPECT_EQ(copy->latestChapter(), "第九章");
  EXPECT_EQ(copy->updateTime(), "2026-12-01");
  // The copy writes exactly the same JSON as the original.
  EXPECT_EQ(*copy->proxyForJson(), *book->proxyForJson());

  auto back = JWBaseDataObject::withJsonString<XRBook>(*book->jsonString());
  // The text round trip keeps the float-rounded progress and the full nid.
  EXPECT_EQ(back->progress(), book->progress());
  EXPECT_EQ(back->nid(), UINT64_MAX);
}

TEST_F(BookRecord, BookTypeFromThePathEnding) {
  struct Row {
    std::string path;
    bool online;
    int64_t type;
  };
  // Endings match in any letter case, and ".txt" gives 0 even for an online book. An online book
  // with an empty path gives 3. ".umd" and a path with no dot both give 4.
  const std::vector<Row> rows = {
      {"Documents/X.TXT", false, 0}, {"Documents/a.Epub", false, 1}, {"", true, 3},
      {"Documents/b.umd", false, 4}, {"Documents/c.txt", true, 0},   {"Documents/txt", false, 4},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.path);
    XRBook book;
    book.setBookPath(row.path);
    book.setIsOnlineBook(row.online);
    EXPECT_EQ(book.bookType(), row.type);
  }
}

TEST_F(BookRecord, SourceSelectedNeedsAllThreeFields) {
  XRBook book;
  book.setBookSource("http://s");
  book.setBookSourceId("1");
  // Source and id alone are not enough. With the name set the source counts as selected, and
  // clearing the id undoes that.
  EXPECT_FALSE(book.haveSourceSelected());
  book.setBookSourceName("站");
  EXPECT_TRUE(book.haveSourceSelected());
  book.setBookSourceId("");
  EXPECT_FALSE(book.haveSourceSelected());
}

TEST_F(BookRecord, CoverIsLookedUpByHashForAdTilesAndByNameForBooks) {
  std::vector<std::string> asked;
  // The injected lookup records each name it is asked for and has an image only for "cover_1".
  XRBook::setImageLookup([&](const std::string& name) {
    asked.push_back(name);
    return name == "cover_1" ? gfx::Image::withColor(gfx::Color(1, 0, 0, 1)) : gfx::Image();
  });
  XRBook book;
  // A book's thumb is looked up by its own value.
  book.setBookThumb("cover_1");
  EXPECT_FALSE(book.coverImg().isEmpty());

  XRBook tile;
  // With extType 0 the thumb URL is looked up by its hash instead.
  tile.setExtType(0);
  tile.setBookThumb("http://127.0.0.1/ad.png");
  EXPECT_TRUE(tile.coverImg().isEmpty());
  // Each coverImg call makes exactly one lookup.
  ASSERT_EQ(asked.size(), 2u);
  EXPECT_EQ(asked[0], "cover_1");
  EXPECT_EQ(asked[1], base::hashString("http://127.0.0.1/ad.png"));
}

TEST_F(BookRecord, FullPathIsUnderTheHomeFolder) {
  XRBook book;
  book.setBookPath("Documents/a.txt");
  // The relative path is joined to the home folder with a slash.
  EXPECT_EQ(book.bookFullPath(), home().string() + "/Documents/a.txt");
}

class FontResource : public base::testing::TestEnvironment {};

TEST_F(FontResource, ReadsEachKeyOnlyFromItsKindAndWritesAllTen) {
  // The number id and size are read. res_type as a string and ext as a number are ignored, so they
  // keep 0 and "".
  auto r = JWBaseDataObject::withDictionary<VQResource>(json{{"id", 7},
                                                             {"res_type", "1"},
                                                             {"res_name", "圆体"},
                                                             {"ext_info", "Smiley Sans"},
                                                             {"size", 2100000},
                                                             {"ext", 5},
                                                             {"bLocal", true},
                                                             {"resourcePath", "ReadCore/TTFFont/a.ttf"}});
  EXPECT_EQ(r->resID(), 7);
  EXPECT_EQ(r->resType(), 0);
  EXPECT_EQ(r->resName(), "圆体");
  EXPECT_EQ(r->size(), 2100000u);
  EXPECT_EQ(r->ext(), "");
  EXPECT_TRUE(r->bLocal());

  // A default resource still writes all ten keys.
  auto d = *VQResource().proxyForJson();
  for (auto key :
       {"id", "res_type", "res_name", "preview_url", "res_url", "ext_info", "size", "ext", "resourcePath", "bLocal"})
    EXPECT_TRUE(d.contains(key)) << key;
  EXPECT_EQ(d.size(), 10u);
}

}  // namespace
