/*
 * Checks how the library shows and edits shelves by flag. Tiles carry shelf flag 3 and are shown
 * in front of each shelf's own books, and moves and deletes given a position in a shelf's view
 * reach the entry at that position. Other tests add tiles from ad records, once per kind or
 * address, filter them against a fresh list, and expect kind-80 tiles to be gone after a restart.
 */
#include "Ads/Records/VQAdvertiseApp.h"
#include "src/ReadCore/Library/LibraryTestSupport.h"
#include "base/Bundle.h"
#include "base/UserDefaults.h"

namespace {

class ShelfViews : public LibraryTest {
 protected:
  // Builds an online book that the views treat as a tile: extension type 0, the given ad kind and
  // shelf flag 3, with the url passed to localBook.
  static std::shared_ptr<XRBook> tile(const std::string& name, int64_t kind, const std::string& url) {
    auto t = localBook(name, url);
    t->setExtType(0);
    t->setIsOnlineBook(true);
    t->setAdType(kind);
    t->setBookShelfFlag(3);
    return t;
  }
  // A local text book under Documents on the given shelf; fill puts X on shelf 1 and Y on shelf 2.
  static std::shared_ptr<XRBook> shelved(const std::string& name, int64_t flag) {
    auto b = localBook(name, "Documents/" + name + ".txt");
    b->setBookShelfFlag(flag);
    return b;
  }
  // The cover URL is derived from the name. The house-tile test expects the tile to keep only the
  // part of this created date before the T.
  static VQAdvertiseApp ad(int64_t kind, const std::string& url, const std::string& name = "推广") {
    VQAdvertiseApp a;
    a.setAdType(kind);
    a.setAppURL(url);
    a.setName(name);
    a.setCoverURL("http://img/" + name + ".png");
    a.setCreatedDate("2016-01-02T03:04:05");
    return a;
  }
  // Library [tile A, X of shelf 1, tile B, Y of shelf 2].
  static void fill() {
    // Inserting at position i keeps the library order A, X, B, Y, and every expected view below is
    // traced from that order.
    int i = 0;
    for (auto& b : {tile("A", 30, "http://a"), shelved("X", 1), tile("B", 0, "http://b"), shelved("Y", 2)})
      lib().insertBook(b, i++);
  }
  static std::vector<std::string> view(int64_t flag) { return names(*lib().getBookArrayWithFlag(flag)); }
};

TEST_F(ShelfViews, AShelfShowsTheTilesInFrontOfItsBooks) {
  fill();
  // Shelf 1 lists the tiles in reverse library order (B before A) and then its own book X.
  EXPECT_EQ(view(1), (std::vector<std::string>{"B", "A", "X"}));
  EXPECT_EQ(view(3), (std::vector<std::string>{"A", "B"}));
  // Flag 0 lists every entry in library order, tiles included.
  EXPECT_EQ(view(0), (std::vector<std::string>{"A", "X", "B", "Y"}));
  // Flag 12 has no books, yet it still shows both tiles.
  EXPECT_EQ(view(12), (std::vector<std::string>{"B", "A"}));
  EXPECT_FALSE(lib().getBookArrayWithFlag(-1).has_value());
  // Shelf 1's view is B, A, X, so index 2 is X and index 3 lies past the end.
  EXPECT_EQ(lib().getBookAtIndex(2, 1)->bookName(), "X");
  EXPECT_EQ(lib().getBookAtIndex(3, 1), nullptr);
}

TEST_F(ShelfViews, MovingAndDeletingByViewIndexReachTheRightBook) {
  fill();
  // Index 2 of shelf 1's view (B, A, X) is X.
  lib().shiftBookAtIndexToIndexWithFlag(2, 3, 1);  // X to the end of the library
  EXPECT_EQ(libraryNames(), (std::vector<std::string>{"A", "B", "Y", "X"}));
  // Positions 2 and 9 of shelf 1: 2 is X again, and 9 lies past the view's end and moves nothing.
  lib().updateBookShelfFlag({2, 9}, 1, 11);
  EXPECT_EQ(view(11), (std::vector<std::string>{"B", "A", "X"}));
  lib().updateBookShelfFlag({0}, 11, 3);  // never to the tiles' flag
  // Position 0 of shelf 11 is tile B; the move to flag 3 is refused, so the view keeps its three
  // entries.
  EXPECT_EQ(view(11).size(), 3u);

  lib().deleteAllBookWithFlag(2);  // fixed shelf: nothing
  EXPECT_EQ(lib().bookCount(), 4);
  // Deleting shelf 11 removes X only; the tiles shown in front of it stay in the library.
  lib().deleteAllBookWithFlag(11);
  EXPECT_EQ(libraryNames(), (std::vector<std::string>{"A", "B", "Y"}));
  // Shelf 2's view is B, A, Y, so position 2 deletes Y.
  lib().deleteBookByIndexWithFlag(2, 2);
  EXPECT_EQ(libraryNames(), (std::vector<std::string>{"A", "B"}));
}

TEST_F(ShelfViews, MovingAWholeShelfTakesTheTilesInFrontOfItToo) {
  fill();
  // Renaming shelf 1 to 11 moves the tiles off flag 3 as well. As members of shelf 11 they then
  // appear in library order among its books: A, X, B.
  lib().updateAllBookShelfFlagFromFlag(1, 11);
  EXPECT_EQ(view(11), (std::vector<std::string>{"A", "X", "B"}));
  EXPECT_TRUE(view(3).empty());
}

TEST_F(ShelfViews, HouseAdTilesAreAddedOncePerKindOrAddress) {
  lib().addAdvertiseApp(ad(0, "http://center"));
  lib().addAdvertiseApp(ad(0, "http://center2"));
  auto own = ad(0, "http://own");
  own.setAppId("nokaru_rd1");
  lib().addAdvertiseApp(own);
  lib().addAdvertiseApp(ad(30, "http://game"));
  lib().addAdvertiseApp(ad(30, "http://game2"));
  lib().addAdvertiseApp(ad(20, "http://page", "推荐"));
  lib().addAdvertiseApp(ad(77, "http://other"));
  // Seven records place three tiles: the first of kind 0, the first of kind 30 and the kind-20
  // page. Later kind-0 records, the second kind-30 record and kind 77 add nothing.
  ASSERT_EQ(lib().bookCount(), 3);

  // New tiles go in at the front, so the last one placed (the page) is at index 0 and the first
  // one placed (center) is at index 2.
  auto page = lib().bookAtIndex(0);
  EXPECT_EQ(page->adType(), 20);
  EXPECT_EQ(page->bookShelfFlag(), 3);
  EXPECT_EQ(page->extType(), 0);
  EXPECT_EQ(page->createdDate(), "2016-01-02");
  EXPECT_EQ(page->bookName(), "推荐");
  EXPECT_EQ(lib().bookAtIndex(2)->bookThumb(), "http://icons/center.png");

  // A placed page is never placed again, even after the user removed it.
  lib().deleteBookByBook(*page);
  // The page stays out even though it no longer sits in the library; its URL is stored as true in
  // user defaults.
  lib().addAdvertiseApp(ad(20, "http://page", "推荐"));
  EXPECT_EQ(lib().bookCount(), 2);
  EXPECT_TRUE(base::UserDefaults::standard().boolForKey("http://page"));
}

TEST_F(ShelfViews, FilteringRemovesOnlyVanishedTilesOfTheSameKind) {
  lib().addAdvertiseApp(ad(20, "http://p20"));
  lib().addAdvertiseApp(ad(40, "http://keep"));
  lib().addAdvertiseApp(ad(40, "http://gone"));
  // The kind-40 tile whose address is in the fresh list stays and the other kind-40 tile goes. The
  // kind-20 tile is untouched because the list holds no record of its kind.
  lib().filterAdverseApp({std::make_shared<VQAdvertiseApp>(ad(40, "http://keep"))});
  std::vector<std::string> paths;
  for (auto& b : lib().allBooks()) paths.push_back(b->bookPath());
  // Newest first: keep was added after p20.
  EXPECT_EQ(paths, (std::vector<std::string>{"http://keep", "http://p20"}));
  lib().filterAdverseApp({});
  EXPECT_EQ(lib().bookCount(), 2);
}

TEST_F(ShelfViews, DynamicTilesAreRemovedAtEveryStart) {
  lib().addAdvertiseApp(ad(80, "http://dyn"));
  lib().addAdvertiseApp(ad(30, "http://game"));
  lib().insertBook(shelved("X", 0), 2);
  writeSized(documents() + "/X.txt", 10);
  EXPECT_EQ(lib().bookCount(), 3);
  // After the restart the kind-80 tile is gone. The kind-30 tile remains under the localized name,
  // and X, which has a file on disk, stays.
  restart();
  EXPECT_EQ(libraryNames(), (std::vector<std::string>{base::Bundle::localizedString("Game Center"), "X"}));
  EXPECT_FALSE(lib().isPointManagerInShelf());
}

}  // namespace
