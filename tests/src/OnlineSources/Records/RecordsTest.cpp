/*
 * Builds each online-source record from a JSON dictionary with JWBaseDataObject::withDictionary or
 * initWithDictionary, then checks the read fields, the derived values (prefixed ids, cover
 * addresses, formatted dates, the latest site) and the JSON that proxyForJson writes back. Several
 * cases preset a field first and then read a mistyped or out-of-range value, so the rows show when
 * reading leaves the preset in place and when it replaces it. The last test works on files under
 * ToolUtility::libraryDirectory() to check the two download-folder preparations.
 */
#include <gtest/gtest.h>

#include "OnlineSources/Records/VQOLBookChapter.h"
#include "OnlineSources/Records/VQOLBookDetail.h"
#include "OnlineSources/Records/VQOLBookSite.h"
#include "OnlineSources/Records/VQOLBookText.h"
#include "OnlineSources/Records/VQOLBookToc.h"
#include "OnlineSources/Records/VQOLBookUpdateInfo.h"
#include "OnlineSources/Records/ZSBookDetail.h"
#include "OnlineSources/Records/ZSBookRank.h"
#include "OnlineSources/Records/ZSBookSource.h"
#include "OnlineSources/Records/ZSBookText.h"
#include "OnlineSources/Records/ZSBookToc.h"
#include "Store/JWDownloader.h"
#include "Store/JWResourceDownloadManagement.h"
#include "Store/Records/VQBookDetail.h"
#include "Utilites/ToolUtility.h"
#include "base/Files.h"
#include "base/Hash.h"
#include "base/testing/TestEnvironment.h"

namespace {

using nlohmann::json;

// No fixture state beyond TestEnvironment: these tests start no server and send no request.
class OnlineRecords : public base::testing::TestEnvironment {};

// The maker id 123 reads as "vq_123". Writing stores the prefixed form in "_id", and a VQOLBook
// read from that keeps "vq_123" without prefixing again. The cover "a b.jpg" is escaped (space to
// %20) and put under the host's cache_img path as its url argument.
TEST_F(OnlineRecords, MakerBookIdIsPrefixedAndItsWrittenFormReadsBackToTheSameBook) {
  auto detail = JWBaseDataObject::withDictionary<VQOLBookDetail>(
      json{{"_id", 123}, {"title", "书"}, {"cover", "a b.jpg"}, {"publishStatus", "连载中"}});
  EXPECT_EQ(detail->bookId(), "vq_123");
  EXPECT_TRUE(detail->isSerial());
  EXPECT_EQ(detail->getBookCoverURL(), ToolUtility::vaquelHostURL() + "/t/cache_img/?url=a%20b.jpg");

  auto written = *detail->proxyForJson();
  EXPECT_EQ(written["_id"], "vq_123");
  auto back = JWBaseDataObject::withDictionary<VQOLBook>(written);
  EXPECT_EQ(back->bookId(), "vq_123");

  // With no publishStatus at all, a book is not serial.
  EXPECT_FALSE(JWBaseDataObject::withDictionary<VQOLBook>(json::object())->isSerial());
}

// Numbers from the server that no 64-bit integer holds are read without undefined conversions.
TEST_F(OnlineRecords, AMakerBookIdBeyondTheIntegerRangeReadsAsZero) {
  struct Case {
    json id;
    std::string bookId;
  };
  // 1e300 and -1e300 lie outside any 64-bit integer and give id 0, so "vq_0". The string "1e300"
  // is kept as text, giving "vq_1e300". The whole double 42.0 gives "vq_42".
  for (const auto& c : std::vector<Case>{{1e300, "vq_0"}, {-1e300, "vq_0"}, {"1e300", "vq_1e300"}, {42.0, "vq_42"}})
    EXPECT_EQ(JWBaseDataObject::withDictionary<VQOLBook>(json{{"_id", c.id}})->bookId(), c.bookId) << c.id;
}

TEST_F(OnlineRecords, ASiteIdOrChapterCountBeyondTheIntegerRangeIsNoNumber) {
  struct Case {
    json value;
    std::string sId;
    uint64_t chapterCount;
  };
  // Out-of-range doubles give sId "0" but leave the preset chapter count 7 alone. A string gives
  // an empty sId and also leaves 7. Only the whole 12.0 sets both fields, to "12" and 12.
  for (const auto& c : std::vector<Case>{{1e300, "0", 7}, {-1e300, "0", 7}, {"1e300", "", 7}, {12.0, "12", 12}}) {
    auto site = JWBaseDataObject::withDictionary<VQOLBookSite>(json{{"id", c.value}});
    EXPECT_EQ(site->sId(), c.sId) << c.value;
    VQOLBookSite counted;
    counted.setChapterCount(7);
    counted.initWithDictionary(json{{"chapter_count", c.value}});
    EXPECT_EQ(counted.chapterCount(), c.chapterCount) << c.value;
  }
}

TEST_F(OnlineRecords, ABookFileSizeBeyondTheIntegerRangeIsNoNumber) {
  struct Case {
    json value;
    uint64_t size;
  };
  // The size is preset to 5. Neither ±1e300 nor the string "1e300" replaces it; only the whole
  // 2048.0 does.
  for (const auto& c : std::vector<Case>{{1e300, 5}, {-1e300, 5}, {"1e300", 5}, {2048.0, 2048}}) {
    VQBookDetail detail;
    detail.setBookSize(5);
    detail.initWithDictionary(json{{"filesize", c.value}});
    EXPECT_EQ(detail.bookSize(), c.size) << c.value;
  }
}

// The string "not a site" is dropped, leaving four sites. Sites 1 and 2 share the latest time, and
// site 1, listed first, wins. Site 3's unreadable time and site 4's earlier time both lose. The
// winner's modified time feeds both update strings.
TEST_F(OnlineRecords, LatestSiteIsTheFirstOfTheLatestTimesAndUnreadableTimesNeverWin) {
  auto detail = JWBaseDataObject::withDictionary<VQOLBookDetail>(
      json{{"booksites",
            json::array({json{{"id", 1}, {"gmt_modified", "2015-06-01T12:30:00+08:00"}, {"last_chapter_name", "a"}},
                         "not a site", json{{"id", 2}, {"gmt_modified", "2015-06-01T12:30:00+08:00"}},
                         json{{"id", 3}, {"gmt_modified", "garbage"}},
                         json{{"id", 4}, {"gmt_modified", "2015-05-01T00:00:00"}, {"chapter_count", 9}}})}});
  ASSERT_EQ(detail->bookSites().size(), 4u);
  EXPECT_EQ(detail->getLatestSite()->sId(), "1");
  EXPECT_EQ(detail->getLastChapterName(), "a");
  EXPECT_EQ(detail->getFormatUpdated(), "2015-06-01 12:30:00");
  EXPECT_EQ(detail->getCalendarFormatUpdated(), "2015年06月01日");

  // An empty booksites list gives no latest site, a chapter count of 0 and no chapter name.
  auto none = JWBaseDataObject::withDictionary<VQOLBookDetail>(json{{"booksites", json::array()}});
  EXPECT_EQ(none->getLatestSite(), nullptr);
  EXPECT_EQ(none->getLastChapterCount(), 0u);
  EXPECT_FALSE(none->getLastChapterName().has_value());
}

TEST_F(OnlineRecords, SiteDatesFormatAsTheShelfShowsThem) {
  struct Row {
    std::string modified, formatted, calendar;
  };
  // The formatted form turns the 'T' into a space and drops a "+08:00" zone. The calendar form
  // writes whichever year, month and day parts are present with 年, 月 and 日. The last row has no
  // 'T', and both forms return it unchanged.
  const std::vector<Row> rows = {
      {"2015-06-01T12:30:00+08:00", "2015-06-01 12:30:00", "2015年06月01日"},
      {"2015-06T12:30:00", "2015-06 12:30:00", "2015年06月"},
      {"06-01T12:30:00", "06-01 12:30:00", "06月01日"},
      {"2015-06-01 12:30:00", "2015-06-01 12:30:00", "2015-06-01 12:30:00"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.modified);
    VQOLBookSite site;
    site.setModifiedDate(row.modified);
    EXPECT_EQ(site.getFormattedDateString(), row.formatted);
    EXPECT_EQ(site.getCalendarFormattedDateString(), row.calendar);
  }
  // A site whose "id" is text has no id.
  EXPECT_EQ(JWBaseDataObject::withDictionary<VQOLBookSite>(json{{"id", "7"}})->sId(), "");
}

// The update date reads only real calendar days and times; the newer site has the later one.
TEST_F(OnlineRecords, SiteUpdateDatesReadOnlyRealDays) {
  struct Row {
    std::string modified;
    bool reads;
  };
  // Only a full date and time naming a real day reads. 2024-02-29 is a leap day, while 2023-02-29,
  // 2023-02-31, April 31, month 13 and hour 24 are not accepted. A bare date and an empty string
  // give nothing.
  const std::vector<Row> rows = {
      {"2015-06-01T12:30:00+08:00", true}, {"2024-02-29T00:00:00", true},  {"2023-02-31T12:00:00", false},
      {"2023-02-29T12:00:00", false},      {"2023-04-31T12:00:00", false}, {"2023-13-01T12:00:00", false},
      {"2023-01-01T24:00:00", false},      {"2023-01-01", false},          {"", false},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.modified);
    VQOLBookSite site;
    site.setModifiedDate(row.modified);
    EXPECT_EQ(site.getUpdateDate().has_value(), row.reads);
  }
  // The two times straddle 28 February and 1 March 2023 and are one second apart. Their update
  // dates differ by 1, with the later one larger.
  VQOLBookSite earlier, later;
  earlier.setModifiedDate("2023-02-28T23:59:59");
  later.setModifiedDate("2023-03-01T00:00:00");
  ASSERT_TRUE(earlier.getUpdateDate() && later.getUpdateDate());
  EXPECT_EQ(*later.getUpdateDate() - *earlier.getUpdateDate(), 1);
}

TEST_F(OnlineRecords, ChapterListsSkipNonObjectsAndRoundTrip) {
  VQOLBookChapter two, three;
  two.setChapterURL("ab");
  three.setChapterURL("abc");
  // A chapter URL of two characters is not valid, while one of three is.
  EXPECT_FALSE(two.bValidChapterURL());
  EXPECT_TRUE(three.bValidChapterURL());

  // The non-object entries 5 and "x" are skipped, leaving one chapter. Writing the list and
  // reading it again gives identical JSON.
  auto vq = JWBaseDataObject::withDictionary<VQOLBookToc>(
      json{{"_id", "9"}, {"chapters", json::array({json{{"title", "一"}, {"link", "http://x/1"}}, 5, "x"})}});
  ASSERT_EQ(vq->chapters().size(), 1u);
  EXPECT_EQ(vq->chapters()[0]->chapterName(), "一");
  auto vqBack = JWBaseDataObject::withDictionary<VQOLBookToc>(*vq->proxyForJson());
  EXPECT_EQ(*vqBack->proxyForJson(), *vq->proxyForJson());

  // The "unreadble" value 1 reads as true. proxyForJsonWithChapters equals the "chapters" part of
  // the full written form, and that form also round-trips unchanged.
  auto zs = JWBaseDataObject::withDictionary<ZSBookToc>(
      json{{"_id", "t"},
           {"name", "n"},
           {"chapters", json::array({json{{"title", "一"}, {"link", "l"}, {"unreadble", 1}}})}});
  ASSERT_EQ(zs->chapters().size(), 1u);
  EXPECT_TRUE(zs->chapters()[0]->unreadble());
  EXPECT_EQ(zs->proxyForJsonWithChapters(), (*zs->proxyForJson())["chapters"]);
  EXPECT_EQ(*JWBaseDataObject::withDictionary<ZSBookToc>(*zs->proxyForJson())->proxyForJson(), *zs->proxyForJson());

  // A list read from nothing has no chapters.
  EXPECT_TRUE(JWBaseDataObject::withDictionary<ZSBookToc>(json())->chapters().empty());
  EXPECT_TRUE(JWBaseDataObject::withDictionary<VQOLBookToc>(json())->chapters().empty());
}

TEST_F(OnlineRecords, TextsDefaultToEmptyStringsAndKeepTheirSourceAddress) {
  auto empty = JWBaseDataObject::withDictionary<ZSBookText>(json::object());
  // A ZS text read from an empty object still writes all three keys, as empty strings.
  EXPECT_EQ(*empty->proxyForJson(), (json{{"title", ""}, {"body", ""}, {"sourceURL", ""}}));
  // The source URL is kept verbatim, query included.
  auto text = JWBaseDataObject::withDictionary<VQOLBookText>(
      json{{"title", "一"}, {"body", "正文"}, {"sourceURL", "http://s/1?a=b"}});
  EXPECT_EQ(text->sourceURL(), "http://s/1?a=b");
}

TEST_F(OnlineRecords, ZSRecordsReadOnlyValuesOfTheirKind) {
  // chaptersCount given as the string "12" is not read, so the count stays 0. getFormatUpdated
  // replaces the 'T' but keeps the 'Z' of a time without milliseconds.
  auto source = JWBaseDataObject::withDictionary<ZSBookSource>(
      json{{"_id", "s1"}, {"chaptersCount", "12"}, {"updated", "2015-03-01T10:20:30Z"}});
  EXPECT_EQ(source->chapterCount(), 0);
  EXPECT_EQ(source->getFormatUpdated(), "2015-03-01 10:20:30Z");

  // With milliseconds, ".000Z" is dropped, giving "2015-03-01 10:20:30". A relative cover is put
  // under ZSBook::imageBase(). Every listed key is written, even title, author and the other keys
  // the input lacked.
  auto detail = JWBaseDataObject::withDictionary<ZSBookDetail>(json{{"_id", "0123456789abcdef01234567"},
                                                                    {"isSerial", true},
                                                                    {"updated", "2015-03-01T10:20:30.000Z"},
                                                                    {"cover", "/c.jpg"}});
  EXPECT_TRUE(detail->isSerial());
  EXPECT_EQ(detail->getFormatUpdated(), "2015-03-01 10:20:30");
  EXPECT_EQ(detail->getBookCoverURL(), ZSBook::imageBase() + "/c.jpg");
  auto written = *detail->proxyForJson();
  for (const char* key :
       {"_id", "title", "shortIntro", "cover", "author", "longIntro", "type", "updated", "lastChapter", "isSerial"})
    EXPECT_TRUE(written.contains(key)) << key;

  // An ad's cover is used as given, with no image base in front.
  ZSBook ad;
  ad.setBAd(true);
  ad.setCover("http://ads/x.png");
  EXPECT_EQ(ad.getBookCoverURL(), "http://ads/x.png");

  // The non-object 3 in "books" is dropped, leaving one book.
  auto rank = JWBaseDataObject::withDictionary<ZSBookRank>(json{{"books", json::array({json{{"_id", "b"}}, 3})}});
  ASSERT_TRUE(rank->books());
  EXPECT_EQ(rank->books()->size(), 1u);

  VQOLBookUpdateInfo info;
  info.setSiteId(4);
  info.setChapterCount(10);
  // proxyForDic writes siteId as "id" and chapterCount as "chapter_count", the element shape the
  // update check posts.
  EXPECT_EQ(info.proxyForDic(), (json{{"id", 4}, {"chapter_count", 10}}));
}

TEST_F(OnlineRecords, DownloadedBookRecordNamesItsFileAndCover) {
  // Name 书 with format txt gives the file name "书.txt". The large cover inserts "_l" before the
  // extension, and coverName is base::hashString of that large URL. The non-numeric download_count
  // reads as 0, and the absent rate reads as "0.0".
  auto d = JWBaseDataObject::withDictionary<VQBookDetail>(json{{"id", 77},
                                                               {"name", "书"},
                                                               {"cover_url", "http://h/c123.jpg"},
                                                               {"format", "txt"},
                                                               {"filesize", 4096},
                                                               {"download_count", "many"}});
  EXPECT_EQ(d->bookID(), 77);
  EXPECT_EQ(d->fileName(), "书.txt");
  EXPECT_EQ(d->largeCoverURL(), "http://h/c123_l.jpg");
  EXPECT_EQ(d->coverName(), base::hashString("http://h/c123_l.jpg"));
  EXPECT_EQ(d->bookSize(), 4096u);
  EXPECT_EQ(d->downloadCount(), 0);
  EXPECT_EQ(d->bookRate(), "0.0");
  auto back = JWBaseDataObject::withDictionary<VQBookDetail>(*d->proxyForJson());
  EXPECT_EQ(*back->proxyForJson(), *d->proxyForJson());
}

TEST_F(OnlineRecords, DownloadFoldersArePreparedAndUnfinishedTransfersDropped) {
  const std::string root = ToolUtility::libraryDirectory();
  // A half transfer (a .download under Downloading) is removed while a finished file under
  // Downloads stays. After both prepare calls, Downloading and ReadCore/TTFFont exist as folders.
  ASSERT_TRUE(base::writeFile(root + "/Downloading/half.txt.download", "x"));
  ASSERT_TRUE(base::writeFile(root + "/Downloads/done.txt", "y"));
  JWDownloader::prepareDownloadDirectory();
  JWResourceDownloadManagement::prepareDownloadDirectory();
  EXPECT_TRUE(base::isDirectory(root + "/Downloading"));
  EXPECT_FALSE(base::fileExists(root + "/Downloading/half.txt.download"));
  EXPECT_TRUE(base::fileExists(root + "/Downloads/done.txt"));
  EXPECT_TRUE(base::isDirectory(root + "/ReadCore/TTFFont"));
}

}  // namespace
