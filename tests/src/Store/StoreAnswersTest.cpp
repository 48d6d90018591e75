// What the store's requests read from their answers: the screens take records and flags from
// these readers and tell a bad answer (ignored) from an answer without rows (shown as such).
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "OnlineSources/Records/VQOLBook.h"
#include "Store/StoreRequests.h"
#include "Store/VQBookDetailRequest.h"
#include "base/testing/TestEnvironment.h"
#include "src/Utilites/Network/AnsweredRequest.h"

namespace {

using Texts = std::optional<std::vector<std::string>>;

using requesttest::answered;

class StoreAnswers : public base::testing::TestEnvironment {};

// Each case gives one search request its body and checks three readings. `books()` is nullopt
// unless "results" is a list, and entries that are not objects are skipped. `hasNext()` follows
// whether a "next" key is present. `answeredObject()` says whether the body parsed to a JSON
// object. For example, the first case's three entries yield 2 books because the number 3 is
// dropped.
TEST_F(StoreAnswers, SearchPagesTellABadAnswerFromAPageWithoutRows) {
  struct Case {
    const char* body;
    std::optional<size_t> books;  // nullopt: no list of results
    bool hasNext;
    // Whether the body was a JSON object, as opposed to an array or text that does not parse.
    bool page;
  };
  const Case cases[] = {
      {R"({"results": [{"_id": "a", "title": "甲"}, 3, {"_id": "b"}], "next": 2})", 2, true, true},
      {R"({"results": [], "next": null})", 0, true, true},  // a null "next" still promises a page
      {R"({"results": []})", 0, false, true},
      {R"({"results": {"_id": "a"}, "next": 2})", std::nullopt, true, true},
      {R"({"detail": "busy"})", std::nullopt, false, true},
      {R"([{"_id": "a"}])", std::nullopt, false, false},
      {"no json", std::nullopt, false, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.body);
    auto search = answered(VQOLSearchRequest::create("兵法", 0), c.body);
    auto books = search->books();
    // Presence is asserted before the size is compared, so `*c.books` is only read when both sides
    // hold a list.
    ASSERT_EQ(books.has_value(), c.books.has_value());
    if (books) {
      EXPECT_EQ(books->size(), *c.books);
    }
    EXPECT_EQ(search->hasNext(), c.hasNext);
    EXPECT_EQ(search->answeredObject(), c.page);
  }
  // This reads the first case again through the one-argument `create` to check that the entries
  // are typed records in their original order. The front entry is "a" and keeps its title.
  auto books = answered(VQOLSearchRequest::create("兵法"), cases[0].body)->books();
  ASSERT_TRUE(books);
  auto first = std::dynamic_pointer_cast<VQOLBook>(books->front());
  ASSERT_TRUE(first);
  EXPECT_EQ(first->title(), "甲");
}

// Groups are read only when "ok" is truthy, whether 1 or true. Each key holding a list becomes one
// group named after the key, and its non-object entries are skipped. Here the string "x" is
// dropped from "male", leaving m1 and m2.
TEST_F(StoreAnswers, RankingsAreReadOnlyFromAnAnswerThatSaysOk) {
  auto groups = answered(VQOLZSRankGenderRequest::create(),
                         R"({"ok": 1, "male": [{"_id": "m1", "title": "热"}, "x", {"_id": "m2"}], "female": {}})")
                    ->rankGroups();
  ASSERT_TRUE(groups);
  ASSERT_EQ(groups->size(), 1u);  // "female" holds no list
  EXPECT_EQ((*groups)[0].gender, "male");
  ASSERT_EQ((*groups)[0].ranks.size(), 2u);
  EXPECT_EQ((*groups)[0].ranks[0]->rankId(), "m1");
  EXPECT_EQ((*groups)[0].ranks[0]->title(), "热");
  // The request is refused when "ok" is false, when "ok" is missing, or when the top level is an
  // array.
  for (const char* refused : {R"({"ok": false, "male": [{"_id": "m1"}]})", R"({"male": [{"_id": "m1"}]})", "[]"}) {
    SCOPED_TRACE(refused);
    EXPECT_FALSE(answered(VQOLZSRankGenderRequest::create(), refused)->rankGroups());
  }

  // A ranking needs both a truthy "ok" and a "ranking" that is an object; its "books" list becomes
  // the ranking's books.
  auto rank = answered(VQOLZSRankBookListRequest::create("r1"),
                       R"({"ok": true, "ranking": {"_id": "r1", "title": "榜", "books": [{"_id": "b1"}]}})")
                  ->ranking();
  ASSERT_TRUE(rank);
  EXPECT_EQ(rank->title(), "榜");
  ASSERT_TRUE(rank->books());
  EXPECT_EQ(rank->books()->size(), 1u);
  // The refusals are a zero "ok", a "ranking" that is an array, and a missing "ranking".
  for (const char* refused :
       {R"({"ok": 0, "ranking": {"_id": "r1"}})", R"({"ok": 1, "ranking": []})", R"({"ok": 1})"}) {
    SCOPED_TRACE(refused);
    EXPECT_FALSE(answered(VQOLZSRankBookListRequest::create("r1"), refused)->ranking());
  }
}

TEST_F(StoreAnswers, WordListsCategoriesAndHotBooks) {
  // Hot words: any list, also an empty one; suggestions: only a list with something in it.
  EXPECT_EQ(answered(VQOLHotKeysRequest::create(), R"(["兵法", 3, "三国"])")->keywords(),
            Texts(std::vector<std::string>{"兵法", "三国"}));
  // The contrast is deliberate: an empty list gives an empty vector, while an object gives
  // nullopt.
  EXPECT_EQ(answered(VQOLHotKeysRequest::create(), "[]")->keywords(), Texts(std::vector<std::string>{}));
  EXPECT_EQ(answered(VQOLHotKeysRequest::create(), R"({"0": "兵法"})")->keywords(), Texts());
  EXPECT_EQ(answered(VQOLSuggestListRequest::create("兵"), R"(["兵法"])")->suggestions(),
            Texts(std::vector<std::string>{"兵法"}));
  // Unlike hot words, an empty suggestion list reads as nullopt.
  EXPECT_EQ(answered(VQOLSuggestListRequest::create("兵"), "[]")->suggestions(), Texts());

  // A malformed category keeps its place as an empty one (the table shows a section for it).
  auto categories = answered(VQOLCategoryRequest::create(0),
                             R"([{"name": "玄幻", "subcate": ["东方", 1, "异世"]}, {"name": "武侠"}, 7])")
                        ->categories();
  ASSERT_TRUE(categories);
  // The first entry is its name followed by its "subcate" strings, with the number 1 dropped. "武侠"
  // has no "subcate" list, so it reads as empty even though it has a name, and the bare 7 also
  // reads as empty.
  EXPECT_EQ(*categories, (std::vector<std::vector<std::string>>{{"玄幻", "东方", "异世"}, {}, {}}));
  // Built with 10, the same request reads a flat list of names, and the null between them is
  // skipped.
  EXPECT_EQ(answered(VQOLCategoryRequest::create(10), R"(["杂谈", null, "鬼话"])")->names(),
            Texts(std::vector<std::string>{"杂谈", "鬼话"}));
  EXPECT_FALSE(answered(VQOLCategoryRequest::create(0), "{}")->categories());

  // Hot books: only an answer whose "status" is false (success) counts; without a list it has none.
  auto hot = answered(HZVBookDetailHotBookRequest::create("vq_1"), R"({"status": 0, "detail": [{"_id": "h"}, 2]})")
                 ->hotBooks();
  ASSERT_TRUE(hot);
  ASSERT_EQ(hot->size(), 1u);
  // Each "_id" is prefixed with "vq_", so "h" becomes "vq_h"; the number 2 in the list is skipped.
  EXPECT_EQ((*hot)[0]->bookId(), "vq_h");
  // A successful status without "detail" gives an empty list, not nullopt.
  auto none = answered(HZVBookDetailHotBookRequest::create("vq_1"), R"({"status": false})")->hotBooks();
  ASSERT_TRUE(none);
  EXPECT_TRUE(none->empty());
  // A status of 1, or no status at all, gives nullopt even when "detail" is present.
  EXPECT_FALSE(answered(HZVBookDetailHotBookRequest::create("vq_1"), R"({"status": 1, "detail": []})")->hotBooks());
  EXPECT_FALSE(answered(HZVBookDetailHotBookRequest::create("vq_1"), R"({"detail": []})")->hotBooks());

  // Any object body yields a detail, and an array yields none.
  EXPECT_TRUE(answered(VQBookDetailRequest::initWithBookID(7), R"({"name": "书"})")->detail());
  EXPECT_FALSE(answered(VQBookDetailRequest::initWithBookID(7), R"(["书"])")->detail());
}

}  // namespace
