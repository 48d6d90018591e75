/*
 * Tests drive the shelf manager singleton through its public calls and check the JSON record file
 * it writes. destroy() drops the singleton, so the next shareManager() call loads again from the
 * file; the tests use this to check what was saved.
 */
#include <gtest/gtest.h>

#include "ReadCore/Library/JWBookShelfManagement.h"
#include "Utilites/ToolUtility.h"
#include "base/Files.h"
#include "base/Json.h"
#include "base/Shared.h"
#include "base/testing/TestEnvironment.h"

namespace {

using nlohmann::json;

class Shelves : public base::testing::TestEnvironment {
 protected:
  static JWBookShelfManagement& shelves() { return JWBookShelfManagement::shareManager(); }
  // Assumes the record file exists and parses, so call it only after the manager has written it.
  static json file() { return *base::parseJsonStrict(*base::readFile(JWBookShelfManagement::recordFilePath())); }
};

TEST_F(Shelves, FirstStartWritesTheThreeFixedShelves) {
  EXPECT_EQ(shelves().getAllBookShelfItems().size(), 3u);
  EXPECT_EQ(file(), json::parse(R"([{"shelfName":"全部","shelfFlag":0},{"shelfName":"在线书籍","shelfFlag":1},)"
                                R"({"shelfName":"本地书籍","shelfFlag":2}])"));
  // With three shelves, only indexes 0 to 2 are valid; out-of-range indexes on either side give
  // null.
  EXPECT_EQ(shelves().getShelfItemAtIndex(3), nullptr);
  EXPECT_EQ(shelves().getShelfItemAtIndex(-1), nullptr);
  EXPECT_EQ(shelves().selectedBookShelfItem()->shelfFlag(), 0);
}

TEST_F(Shelves, NewShelvesTakeTheNextFreeFlag) {
  // With only the fixed shelves present the free flag is 11; adding flag 15 moves it to 16, and
  // removing 15 brings it back to 11.
  EXPECT_EQ(shelves().getAvailableaShelfFlag(), 11);
  shelves().addBookShelf(VQBookShelfItem("十五", 15));
  EXPECT_EQ(shelves().getAvailableaShelfFlag(), 16);
  EXPECT_TRUE(shelves().removeBookShelfByFlag(15));
  EXPECT_EQ(shelves().getAvailableaShelfFlag(), 11);
}

TEST_F(Shelves, FixedShelvesCanBeNeitherRemovedNorRenamed) {
  shelves().addBookShelf(VQBookShelfItem("我的", 11));
  EXPECT_FALSE(shelves().removeBookShelfByFlag(2));
  // Flag 9 is refused even though no shelf has it; index 4 is past the end of the four shelves.
  EXPECT_FALSE(shelves().removeBookShelfByFlag(9));
  EXPECT_FALSE(shelves().removeBookShelfByIndex(0));
  EXPECT_FALSE(shelves().removeBookShelfByIndex(4));
  EXPECT_FALSE(shelves().editBookShelfToName(1, "改"));
  EXPECT_FALSE(shelves().bookShelfCanRemove(VQBookShelfItem("", 9)));
  EXPECT_EQ(shelves().getAllBookShelfItems().size(), 4u);

  EXPECT_TRUE(shelves().editBookShelfToName(11, "新名"));
  // Reloading from the file shows that the rename was saved.
  JWBookShelfManagement::destroy();
  EXPECT_EQ(shelves().getShelfItemAtIndex(3)->shelfName(), "新名");
  EXPECT_TRUE(shelves().removeBookShelfByIndex(3));
  EXPECT_EQ(file().size(), 3u);
}

TEST_F(Shelves, SelectionFollowsFlagsAndIsNotSaved) {
  shelves().addBookShelf(VQBookShelfItem("我的", 11));
  shelves().setSelectedShelfItem(VQBookShelfItem("", 11));
  EXPECT_EQ(shelves().selectedIndex(), 3);
  EXPECT_TRUE(shelves().shelfItemIsCurrentSelected(VQBookShelfItem("x", 11)));
  // An unknown flag falls back to index 0, and so does the out-of-range index 99.
  shelves().setSelectedShelfItem(VQBookShelfItem("", 42));
  EXPECT_EQ(shelves().selectedIndex(), 0);
  shelves().setSelectedIndex(99);
  EXPECT_EQ(shelves().selectedBookShelfItem()->shelfFlag(), 0);
  shelves().setBReadingMode(true);
  // After the reload, reading mode and selection are back at their defaults, so neither is saved.
  JWBookShelfManagement::destroy();
  EXPECT_FALSE(shelves().bReadingMode());
  EXPECT_EQ(shelves().selectedIndex(), 0);
}

TEST_F(Shelves, AnUnreadableShelfFileIsSetAsideNotOverwritten) {
  const std::string path = JWBookShelfManagement::recordFilePath();
  ASSERT_TRUE(base::writeFile(path, "[{\"shelfName\":\"我的\",\"shelf"));
  expectErrorLog("set aside");
  EXPECT_EQ(shelves().getAllBookShelfItems().size(), 3u);
  // The truncated file is kept unchanged under a numbered name, and the manager starts again with
  // the three fixed shelves.
  EXPECT_EQ(*base::readFile(path + ".broken-1"), "[{\"shelfName\":\"我的\",\"shelf");
}

}  // namespace
