// The search page against the stand-in's catalogue: hot keywords, suggestions while typing,
// the search and its results page.
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"

#include <gtest/gtest.h>

#include <algorithm>

#include "Store/HVZBookStoreSearchVC.h"
#include "Store/HVZSearchListVC.h"
#include "Store/HZVBookDetailVC.h"
#include "src/Store/StoreTestSupport.h"

namespace {

class SearchTest : public storetest::StoreTest {
 protected:
  std::shared_ptr<HVZBookStoreSearchVC> openSearch() {
    auto page = std::make_shared<HVZBookStoreSearchVC>();
    showStack(page);
    page->searchField()->becomeFirstResponder();
    return page;
  }
  int suggestAsks() const { return server.hits("/t/book_suggest/"); }
};

TEST_F(SearchTest, ShowsTheHotKeywordsAsButtonsThatSearch) {
  auto page = openSearch();
  ASSERT_TRUE(waitFor([&] { return page->hotKeys().has_value(); }));
  ui().advance(0.2);
  EXPECT_FALSE(JWAnimationView::current());
  auto cell = std::dynamic_pointer_cast<HVZBookStoreSearchCell>(
      page->searchView()->tableView()->cellForRowAtIndexPath(ui::IndexPath{0, 0}));
  ASSERT_TRUE(cell);
  ASSERT_EQ(cell->keyButtons().size(), 10u);
  EXPECT_EQ(cell->keyButtons()[0]->currentTitle(), (*page->hotKeys())[0]);
  EXPECT_TRUE(ui().findByText("热门搜索"));
  ui().screenshot("store-search-hot");
  const std::string word = cell->keyButtons()[0]->currentTitle();
  ui().tap(*cell->keyButtons()[0]);
  ASSERT_TRUE(waitFor([&] { return nav->viewControllers().size() == 3; }));
  auto results = std::dynamic_pointer_cast<HVZSearchListVC>(nav->topViewController());
  ASSERT_TRUE(results);
  EXPECT_EQ(searches().back().param("q"), word);
}

TEST_F(SearchTest, KeywordCellHeights) {
  EXPECT_EQ(HVZBookStoreSearchCell::calculateCellHeightWithTitles({}), 100);
  EXPECT_EQ(HVZBookStoreSearchCell::calculateCellHeightWithTitles({"星河"}), 107);
  // Keywords enough for several lines add 42 points a line.
  std::vector<std::string> many(12, "星河旧梦");
  const double h = HVZBookStoreSearchCell::calculateCellHeightWithTitles(many);
  EXPECT_GT(h, 107);
  EXPECT_EQ(static_cast<int>(h - 107) % 42, 0);
}

TEST_F(SearchTest, SuggestionsFollowTypingButNotComposingAndGoWithTheText) {
  auto page = openSearch();
  ASSERT_TRUE(waitFor([&] { return page->hotKeys().has_value(); }));
  // An input method still composing asks for nothing.
  page->searchField()->setMarkedText("xing");
  ui().advance(0.5);
  EXPECT_EQ(suggestAsks(), 0);
  page->searchField()->unmarkText();
  page->searchField()->setText("");
  ui().type("星");
  ASSERT_TRUE(waitFor([&] { return page->suggestList().has_value(); }));
  // Committing "xing" may have asked for it too, and the two asks reach the server in either
  // order: look for the one of the typed text.
  auto asked = server.journalFor("/t/book_suggest/");
  auto typed = std::find_if(asked.begin(), asked.end(), [](const auto& r) { return r.param("q") == "星"; });
  ASSERT_NE(typed, asked.end());
  EXPECT_EQ(typed->param("type"), "0");
  ASSERT_TRUE(page->suggestTable());
  EXPECT_GT(page->suggestList()->size(), 0u);
  for (const auto& w : *page->suggestList()) EXPECT_NE(w.find("星"), std::string::npos) << w;
  ui().advance(0.2);
  ui().screenshot("store-search-suggestions");

  // Emptying the field drops the list at once, and the answer to the request still under way
  // never brings it back.
  ui().type("河");
  ui().type("\b\b");
  EXPECT_FALSE(page->suggestTable());
  EXPECT_FALSE(page->suggestList());
  runUntilIdle();  // every request under way answered and its answer delivered
  ui().advance(0.3);
  EXPECT_FALSE(page->suggestTable());
  EXPECT_FALSE(page->suggestList());
}

TEST_F(SearchTest, TheSearchAsksForAHundredAndOpensTheResults) {
  auto page = openSearch();
  ui().type("林问溪");
  page->textFieldShouldReturn(*page->searchField());
  ASSERT_TRUE(waitFor([&] { return nav->viewControllers().size() == 3; }));
  auto asked = searches();
  ASSERT_EQ(asked.size(), 1u);
  EXPECT_EQ(asked[0].param("q"), "林问溪");
  EXPECT_EQ(asked[0].param("psize"), "100");
  EXPECT_EQ(asked[0].param("is_statistics"), "1");
  EXPECT_EQ(asked[0].param("type"), "0");
  auto results = std::dynamic_pointer_cast<HVZSearchListVC>(nav->topViewController());
  ASSERT_TRUE(results);
  EXPECT_EQ(results->navTitle(), "搜索结果");
  ASSERT_TRUE(waitFor([&] {
    int books = 0;
    for (const auto& b : results->bookArray()) books += b->bAd() ? 0 : 1;
    return books > 0 && static_cast<int>(results->bookArray().size()) == books + 1;
  }));
  for (const auto& b : results->bookArray()) {
    if (!b->bAd()) {
      EXPECT_EQ(b->author(), "林问溪");
    }
  }
  ui().advance(0.3);
  ui().screenshot("store-search-results");
  // A result opens its book page.
  auto first = results->listView()->cellForRowAtIndexPath(ui::IndexPath{0, 0});
  ui().tap(*first);
  ASSERT_TRUE(waitFor([&] { return nav->viewControllers().size() == 4; }));
  auto book = std::dynamic_pointer_cast<HZVBookDetailVC>(nav->topViewController());
  ASSERT_TRUE(book);
  EXPECT_EQ(book->bookId().rfind("vq_", 0), 0u);
}

TEST_F(SearchTest, NothingFoundStillOpensAnEmptyResultsPage) {
  auto page = openSearch();
  page->doSearch("没有这本书");
  ASSERT_TRUE(waitFor([&] { return nav->viewControllers().size() == 3; }));
  auto results = std::dynamic_pointer_cast<HVZSearchListVC>(nav->topViewController());
  ASSERT_TRUE(results);
  ui().advance(0.5);
  EXPECT_TRUE(results->bookArray().empty());
  EXPECT_EQ(results->listView()->numberOfRowsInSection(0), 0);
}

}  // namespace
