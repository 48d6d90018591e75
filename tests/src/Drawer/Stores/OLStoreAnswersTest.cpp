// What the OL store's requests read from their answers, on both roads (the ZS service with its
// ETag store, the maker's relay): the rankings by gender and their section names, a ranking's
// books, the category groups, and a "not modified" answer read from the body kept for its key.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "Drawer/Stores/OL/OLBookStoreViewController.h"
#include "Drawer/Stores/Requests/ZSStoreRequests.h"
#include "OnlineSources/Records/ZSBookRank.h"
#include "OnlineSources/Records/ZSRank.h"
#include "Store/StoreRequests.h"
#include "base/testing/TestEnvironment.h"
#include "src/Utilites/Network/AnsweredRequest.h"

namespace {

using Titles = std::vector<std::vector<std::string>>;

using requesttest::answered;

class OLStoreAnswers : public base::testing::TestEnvironment {
 protected:
  // The titles of the ranking list's sections, or nullopt when the answer does not read.
  static std::optional<Titles> sectionTitles(const std::optional<std::vector<VQOLZSRankGroup>>& groups) {
    if (!groups) return std::nullopt;
    Titles titles;
    for (const auto& section : OLBookStoreRankListViewController::sectionsOf(*groups)) {
      titles.emplace_back();
      for (const auto& rank : section) titles.back().push_back(std::static_pointer_cast<ZSRank>(rank)->title());
    }
    return titles;
  }
};

TEST_F(OLStoreAnswers, TheRankingListNamesTheCompositeRankingsAndKeepsTheGendersInOrder) {
  struct Case {
    const char* body;
    std::optional<Titles> sections;  // nullopt: the answer is ignored
  };
  const Case cases[] = {
      {R"({"ok": true,
           "male": [{"_id": "1", "title": "追书最热榜 Top100"}, {"_id": "2", "title": "追书完结热榜"},
                    {"_id": "3", "title": "追书口碑榜"}, {"_id": "4", "title": "读者留存率榜"}, 5,
                    {"_id": "6", "title": "青云月票榜"}],
           "female": [{"_id": "7", "title": "女频月票榜"}]})",
       Titles{{"综合热门榜", "综合完结榜", "综合留存榜", "青云月票榜"}, {"女频月票榜"}}},
      // Only "female": one section, headed "男生" by its position.
      {R"({"ok": 1, "female": [{"_id": "7", "title": "女频月票榜"}], "male": {}})", Titles{{"女频月票榜"}}},
      {R"({"ok": true})", Titles{}},
      {R"({"ok": false, "male": [{"_id": "1"}]})", std::nullopt},
      {R"({"ok": "true", "male": [{"_id": "1"}]})", std::nullopt},
      {R"({"male": [{"_id": "1"}]})", std::nullopt},
      {"[]", std::nullopt},
      {"no json", std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.body);
    EXPECT_EQ(sectionTitles(answered(ZSRankListRequest::create(), c.body)->rankGroups()), c.sections);
    EXPECT_EQ(sectionTitles(answered(VQOLZSRankGenderRequest::create(), c.body)->rankGroups()), c.sections);
  }
  OLBookStoreRankListViewController list;
  EXPECT_EQ(list.titleForHeaderInSection(0), "男生");
  EXPECT_EQ(list.titleForHeaderInSection(1), "女生");
}

TEST_F(OLStoreAnswers, ARankingsBooksReadOnlyFromAnAnswerThatSaysOk) {
  struct Case {
    const char* body;
    bool ranking;
    std::optional<size_t> books;  // nullopt: a ranking without a list of books
  };
  const Case cases[] = {
      {R"({"ok": true, "ranking": {"_id": "r1", "books": [{"_id": "b1"}, 2, {"_id": "b2"}]}})", true, 2},
      {R"({"ok": 1, "ranking": {"_id": "r1", "books": []}})", true, 0},
      {R"({"ok": true, "ranking": {"_id": "r1"}})", true, std::nullopt},
      {R"({"ok": "1", "ranking": {"_id": "r1", "books": []}})", false, std::nullopt},
      {R"({"ok": true, "ranking": []})", false, std::nullopt},
      {R"({"ranking": {"books": []}})", false, std::nullopt},
      {"[]", false, std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.body);
    for (const auto& rank : {answered(ZSBookRankRequest::create("r1"), c.body)->ranking(),
                             answered(VQOLZSRankBookListRequest::create("r1"), c.body)->ranking()}) {
      ASSERT_EQ(rank != nullptr, c.ranking);
      if (!rank) continue;
      ASSERT_EQ(rank->books().has_value(), c.books.has_value());
      if (c.books) {
        EXPECT_EQ(rank->books()->size(), *c.books);
      }
    }
  }
}

TEST_F(OLStoreAnswers, CategoryGroupsOfBothSources) {
  // The ZS service: both genders always, each with the text names of its objects.
  auto zs = answered(ZSCategoryRequest::create(),
                     R"({"male": [{"name": "玄幻"}, {"name": 3}, "武侠", {"name": "仙侠", "monthlyCount": 2}],
                         "female": {"name": "古言"}})")
                ->genderGroups();
  ASSERT_TRUE(zs);
  ASSERT_EQ(zs->size(), 2u);
  EXPECT_EQ((*zs)[0].gender, "male");
  EXPECT_EQ((*zs)[0].names, (std::vector<std::string>{"玄幻", "仙侠"}));
  EXPECT_EQ((*zs)[1].gender, "female");
  EXPECT_TRUE((*zs)[1].names.empty());
  EXPECT_FALSE(answered(ZSCategoryRequest::create(), R"([{"name": "玄幻"}])")->genderGroups());

  // The maker: one group per object, keeping what of it reads.
  auto maker = answered(VQOLCategoryRequest::create(0),
                        R"([{"name": "玄幻", "subcate": ["东方", 1, "异世"]}, {"name": "武侠"}, 7,
                            {"name": 2, "subcate": ["都市"]}])")
                   ->groups();
  ASSERT_TRUE(maker);
  ASSERT_EQ(maker->size(), 3u);
  EXPECT_EQ((*maker)[0].name, "玄幻");
  EXPECT_EQ((*maker)[0].subcategories, (std::vector<std::string>{"东方", "异世"}));
  EXPECT_EQ((*maker)[1].name, "武侠");
  EXPECT_TRUE((*maker)[1].subcategories.empty());
  EXPECT_EQ((*maker)[2].name, "");
  EXPECT_EQ((*maker)[2].subcategories, (std::vector<std::string>{"都市"}));
  EXPECT_FALSE(answered(VQOLCategoryRequest::create(0), R"({"name": "玄幻"})")->groups());
}

TEST_F(OLStoreAnswers, ANotModifiedAnswerReadsTheBodyKeptForItsKeyOnlyOnTheETagRoad) {
  const std::string body = R"({"ok": true, "ranking": {"_id": "r1", "books": [{"_id": "b1"}]}})";
  auto first = ZSBookRankRequest::create("r1");
  first->prepareETag();
  EXPECT_FALSE(first->noneMatch()) << "nothing kept yet";
  answered(first, body)->setNoneMatch("W/\"7\"");  // as the service's answer sets it
  ASSERT_TRUE(first->ranking());
  first->rememberAnswer();

  auto second = ZSBookRankRequest::create("r1");
  second->prepareETag();
  EXPECT_EQ(second->noneMatch(), std::optional<std::string>("W/\"7\""));
  auto kept = answered(second, "")->ranking();
  ASSERT_TRUE(kept);
  ASSERT_TRUE(kept->books());
  EXPECT_EQ(kept->books()->front()->bookId(), "b1");

  // Off the ETag road, or under another key, an empty answer reads nothing.
  EXPECT_FALSE(answered(ZSBookRankRequest::create("r1"), "")->ranking());
  auto other = ZSBookRankRequest::create("r2");
  other->prepareETag();
  EXPECT_FALSE(other->noneMatch());
  EXPECT_FALSE(answered(other, "")->ranking());
}

}  // namespace
