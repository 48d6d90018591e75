/*
 * Reads the YS records from JSON: a chapter list, a book detail and a chapter text. Each is built
 * with JWBaseDataObject::withDictionary, then its getters and its proxyForJson output are compared
 * against the input. This shows which non-object or mistyped values are dropped, zeroed or
 * emptied, and that written JSON reads back the same. A separate test drives
 * indexOfChapterWithSort and the sort bounds on lists filled in code.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "OnlineSources/Records/YSBookChapterList.h"
#include "OnlineSources/Records/YSBookDetail.h"
#include "OnlineSources/Records/YSBookText.h"

using nlohmann::json;

namespace {

TEST(YSRecords, AChapterListKeepsItsObjectEntriesWithTheirAddressesDecoded) {
  // Of the six entries, only the three objects are kept; 7, the string and null are dropped. The
  // first chapterUrl has percent escapes and is read back decoded, exactly as the expectation
  // shows.
  auto list = JWBaseDataObject::withDictionary<YSBookChapterList>(json::parse(R"({
    "esid": "e1", "currentPage": 2,
    "chapters": [
      {"chapterName": "第一章", "chapterUrl": "http%3A%2F%2Fa.example.com%2F1.html%3Fp%3D%E4%B8%80", "sort": 1, "status": 3},
      7, "第二章", null,
      {"chapterName": "第二章", "chapterUrl": "http://a.example.com/100%", "sort": "2"},
      {"chapterName": 5, "sort": 3.0}
    ]})"));
  EXPECT_EQ(list->esid(), "e1");
  EXPECT_EQ(list->currentPage(), 2);
  ASSERT_EQ(list->chapterList().size(), 3u);
  const auto& first = *list->chapterList()[0];
  EXPECT_EQ(first.chapterUrl(), "http://a.example.com/1.html?p=一");
  EXPECT_EQ(first.chapterLink(), first.chapterUrl());
  EXPECT_EQ(first.chapterTitle(), "第一章");
  EXPECT_EQ(first.status(), 3);
  // An address whose escapes do not decode is kept as it came; a mistyped number stays 0.
  EXPECT_EQ(list->chapterList()[1]->chapterUrl(), "http://a.example.com/100%");
  EXPECT_EQ(list->chapterList()[1]->sort(), 0);
  // A numeric chapterName counts as mistyped and gives empty text, while the whole double 3.0
  // reads as sort 3.
  EXPECT_EQ(list->chapterList()[2]->chapterName(), "");
  EXPECT_EQ(list->chapterList()[2]->sort(), 3);

  // Written back decoded, in list order, with every key.
  auto written = *list->proxyForJson();
  EXPECT_EQ(written["currentPage"], 2);
  EXPECT_EQ(written["esid"], "e1");
  ASSERT_EQ(written["chapters"].size(), 3u);
  EXPECT_EQ(
      written["chapters"][0],
      (json{
          {"chapterName", "第一章"}, {"chapterUrl", "http://a.example.com/1.html?p=一"}, {"sort", 1}, {"status", 3}}));

  // Neither a non-object nor an object without chapters gives a missing list.
  for (const json& dict : {json(nullptr), json::array(), json::object(), json{{"chapters", "x"}}}) {
    SCOPED_TRACE(dict.dump());
    EXPECT_TRUE(JWBaseDataObject::withDictionary<YSBookChapterList>(dict)->chapterList().empty());
  }
}

// indexOfChapterWithSort returns a chapter's list position, or -1 when its sort is absent; an
// empty list also gives -1.
TEST(YSRecords, ChaptersAreFoundByTheirNumber) {
  YSBookChapterList list;
  EXPECT_EQ(list.indexOfChapterWithSort(1), -1);  // empty
  for (int64_t sort : {1, 2, 5, 6, 5}) {
    auto c = std::make_shared<YSBookChapterDetail>();
    c->setSort(sort);
    list.chapterList().push_back(c);
  }
  struct Row {
    int64_t sort;
    int64_t index;
  };
  // In the list 1, 2, 5, 6, 5, the sort 5 sits at indexes 2 and 4, and the lookup returns 2, the
  // first. Sorts 3, 7, 0 and -1 are absent.
  for (auto row : {Row{1, 0}, Row{6, 3}, Row{5, 2}, Row{3, -1}, Row{7, -1}, Row{0, -1}, Row{-1, -1}}) {
    SCOPED_TRACE(row.sort);
    EXPECT_EQ(list.indexOfChapterWithSort(row.sort), row.index);
  }
  // Max and min come from the sort values, 6 and 1; the duplicate 5 changes neither.
  EXPECT_EQ(list.maxChapterSort(), 6);
  EXPECT_EQ(list.minChapterSort(), 1);

  // A full list finds its last entry at the last index.
  YSBookChapterList full;
  // Sorts 1 to 40 fill indexes 0 to 39.
  for (int64_t sort = 1; sort <= 40; ++sort) {
    auto c = std::make_shared<YSBookChapterDetail>();
    c->setSort(sort);
    full.chapterList().push_back(c);
  }
  EXPECT_EQ(full.indexOfChapterWithSort(40), 39);
  EXPECT_EQ(full.indexOfChapterWithSort(41), -1);
}

TEST(YSRecords, ABookIsCompleteOnlyWhenItsAttributeIsTheCompleteWord) {
  struct Row {
    json attribute;
    bool full;
  };
  // Only the exact text 全本 marks a full book. 连载, the same word with a trailing space, an empty
  // string and a number all give false.
  for (const auto& row : {Row{"全本", true}, Row{"连载", false}, Row{"全本 ", false}, Row{"", false}, Row{1, false},
                          Row{nullptr, false}}) {
    SCOPED_TRACE(row.attribute.dump());
    json dict{{"novelName", "书"}};
    // The null row leaves the attribute key out of the dictionary entirely, which also gives
    // false.
    if (!row.attribute.is_null()) dict["attribute"] = row.attribute;
    EXPECT_EQ(JWBaseDataObject::withDictionary<YSBookDetail>(dict)->isBookFull(), row.full);
  }
}

TEST(YSRecords, ABookKeepsItsUnsignedNumbersAndWritesEveryKey) {
  // gid is the largest uint64 value and nid is 2^63, one past the int64 maximum. Both read back
  // unchanged, and the written JSON equals this dictionary key for key.
  const json dict{{"classes", "都市"},
                  {"attribute", "全本"},
                  {"description", "简介"},
                  {"gid", 18446744073709551615ull},
                  {"nid", 9223372036854775808ull},
                  {"novelName", "雾港来信"},
                  {"author", "林栖"},
                  {"imgUrl", "http://c/1.jpg"},
                  {"fromWeb", "雾港书局"},
                  {"chapterCount", 3},
                  {"lastChapterName", "第三章"},
                  {"sclasses", "悬疑"},
                  {"lastChapterPage", 1}};
  auto book = JWBaseDataObject::withDictionary<YSBookDetail>(dict);
  EXPECT_EQ(book->gid(), 18446744073709551615ull);
  EXPECT_EQ(book->nid(), 9223372036854775808ull);
  EXPECT_EQ(book->bookName(), "雾港来信");
  EXPECT_EQ(book->bookAuthor(), "林栖");
  EXPECT_EQ(book->coverURL(), "http://c/1.jpg");
  EXPECT_EQ(book->bookFrom(), "雾港书局");
  EXPECT_EQ(book->subClass(), "悬疑");
  EXPECT_EQ(book->description(), "简介");
  EXPECT_EQ(*book->proxyForJson(), dict);

  // A string nid, a numeric novelName and a string chapterCount are mistyped and read as 0, an
  // empty name and 0.
  auto wrong =
      JWBaseDataObject::withDictionary<YSBookDetail>(json{{"nid", "7001"}, {"novelName", 3}, {"chapterCount", "9"}});
  EXPECT_EQ(wrong->nid(), 0u);
  EXPECT_EQ(wrong->bookName(), "");
  EXPECT_EQ(wrong->chapterCount(), 0);
}

TEST(YSRecords, AChapterTextRoundTripsWithFlagsAsBooleansAndEmptyTextsForMissingOnes) {
  // nextChapter given as 1 reads true and is written as the boolean true; previewChapter false
  // stays false. The missing nextTwoChapterUrl and preChapterUrl, and the mistyped lastChapterName
  // 7, are written as empty strings.
  auto text = JWBaseDataObject::withDictionary<YSBookText>(json{{"chapterName", "第一章"},
                                                                {"content", "<p>正文</p>"},
                                                                {"cu", "http://a/1.html"},
                                                                {"sort", 1},
                                                                {"nextChapter", 1},
                                                                {"previewChapter", false},
                                                                {"nextChapterUrl", "http://a/2.html"},
                                                                {"lastChapterSort", 100},
                                                                {"lastChapterName", 7}});
  EXPECT_TRUE(text->bNextChapter());
  EXPECT_FALSE(text->bPrevChapter());
  EXPECT_EQ(text->bookText(), "<p>正文</p>");
  EXPECT_EQ(text->fromURL(), "http://a/1.html");
  EXPECT_EQ(text->lastChapterSort(), 100);
  EXPECT_EQ(text->lastChapterName(), "");  // mistyped

  const json written = *text->proxyForJson();
  EXPECT_EQ(written, (json{{"chapterName", "第一章"},
                           {"content", "<p>正文</p>"},
                           {"cu", "http://a/1.html"},
                           {"sort", 1},
                           {"nextChapter", true},
                           {"nextChapterUrl", "http://a/2.html"},
                           {"nextTwoChapterUrl", ""},
                           {"previewChapter", false},
                           {"preChapterUrl", ""},
                           {"lastChapterName", ""},
                           {"lastChapterSort", 100}}));
  EXPECT_TRUE(written["nextChapter"].is_boolean());
  EXPECT_TRUE(written["sort"].is_number_integer());
  // Reading the written form again writes the same JSON, so the round trip is stable.
  auto again = JWBaseDataObject::withDictionary<YSBookText>(written);
  EXPECT_EQ(*again->proxyForJson(), written);
}

}  // namespace
