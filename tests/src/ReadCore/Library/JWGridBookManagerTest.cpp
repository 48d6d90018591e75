// The grouped shelf: migration from the library, groups and moves, removal with the books'
// data, the recent list and the rescan.
#include <filesystem>

#include "src/ReadCore/Library/LibraryTestSupport.h"
#include "ReadCore/Library/XRIndexPath.h"
#include "ReadCore/Library/JWBookMark.h"
#include "ReadCore/Library/JWGridBookManager.h"
#include "ReadCore/Library/ReadBehaveManager.h"

namespace {

namespace fs = std::filesystem;
using nlohmann::json;

// Every test writes its library, grouped or recent file before its first call to grid(), so the
// manager it builds starts from those files.
class GroupedShelf : public LibraryTest {
 protected:
  // The grid manager is a shared instance: restart() drops it, and the next call builds a new one
  // from the files on disk.
  static JWGridBookManager& grid() { return JWGridBookManager::shareManager(); }
  // Writes the library manager's file as a JSON array of each book's proxy. When no grouped file
  // exists, the grid takes its first shelf from this list.
  static void writeLibrary(const std::vector<std::shared_ptr<XRBook>>& books) {
    json array = json::array();
    for (const auto& b : books) array.push_back(*b->proxyForJson());
    base::createDirectories(support() + "/ReadCore");
    ASSERT_TRUE(base::writeFile(JWBookManager::libraryFilePath(), base::writeJson(array)));
  }
  // Gives an online book whose bookId matches the last part of its path. The migration test reads
  // that id back from the grouped file.
  static std::shared_ptr<XRBook> online(const std::string& name, const std::string& id) {
    auto b = localBook(name, "Library/Application Support/VQOnlineReadData/" + id);
    b->setIsOnlineBook(true);
    b->setIsVQOnlineBook(true);
    b->setBookId(id);
    return b;
  }
  // The shelf as names: "A" for a single entry, "[A,B]" for a group.
  static std::vector<std::string> shelf() {
    std::vector<std::string> out;
    for (int64_t i = 0; i < grid().itemCount(); ++i) {
      auto item = grid().itemAtIndex(i);
      if (!item->bGroup()) {
        // A single entry without a book prints "-". This is how an empty group loaded from the
        // file shows.
        out.push_back(item->book() ? item->book()->bookName() : "-");
        continue;
      }
      std::string s = "[";
      // s.size() > 1 is true once a name follows the "[". So "[" plus A gives "[A", B then adds
      // ",B", and a group with no members prints "[]".
      for (const auto& m : item->groupItems()) s += (s.size() > 1 ? "," : "") + m->book()->bookName();
      out.push_back(s + "]");
    }
    return out;
  }
  // Gives null when the grouped file is missing or is not strict JSON, and its size() is then 0.
  static json groupedFile() { return readJsonFile(JWGridBookManager::groupedFilePath()); }
  using Names = std::vector<std::string>;
};

TEST_F(GroupedShelf, FirstStartMigratesTheLibraryAndLeavesItsFileAlone) {
  // With no grouped file, the first shelf() call migrates these three library books in their
  // order.
  writeLibrary({localBook("A", "Documents/A.txt"), localBook("B", "Documents/B.txt"), online("C", "vq_3")});
  const auto before = *base::readFile(JWBookManager::libraryFilePath());

  EXPECT_EQ(shelf(), (Names{"A", "B", "C"}));
  // The library file stays byte for byte as written, because migration only reads it.
  EXPECT_EQ(*base::readFile(JWBookManager::libraryFilePath()), before);
  auto file = groupedFile();
  ASSERT_EQ(file.size(), 3u);
  EXPECT_EQ(file[2]["book"]["bookId"], "vq_3");
  // Each migrated book becomes a single entry that holds the book under "book", with b_group
  // false, no members, and the same group name that a group made by a move gets.
  EXPECT_EQ(file[0]["b_group"], false);
  EXPECT_EQ(file[0]["group_name"], "未命名分组");
  EXPECT_EQ(file[0]["group_books"], json::array());

  // From now on the grouped file is what counts: a change to the library does not come back.
  grid().removeColumnItemAtIndex(1);
  // The restart drops the shelf held in memory. The library still lists B, so A, C can only come
  // from the grouped file that the removal rewrote.
  restart();
  EXPECT_EQ(shelf(), (Names{"A", "C"}));
}

TEST_F(GroupedShelf, StoredGroupsLoadNormalisedWithoutDynamicTiles) {
  // The dynamic tile has extType 0, adType 80 and a URL as its path. It is stored like any entry,
  // but loading is expected to drop it.
  auto tile = localBook("dyn", "http://ad");
  tile->setExtType(0);
  tile->setAdType(80);
  json groupAB = {{"b_group", true},
                  {"b_selected", false},
                  {"group_name", "武侠"},
                  {"group_books",
                   {*JWColumnItem(localBook("A", "Documents/A.txt").get()).proxyForJson(),
                    *JWColumnItem(localBook("B", "Documents/B.txt").get()).proxyForJson()}}};
  // This group has no b_selected key, and loading still accepts it.
  json emptyGroup = {{"b_group", true}, {"group_name", "空"}, {"group_books", json::array()}};
  json tileEntry = *JWColumnItem(tile.get()).proxyForJson();
  json single = *JWColumnItem(localBook("C", "Documents/C.txt").get()).proxyForJson();
  base::createDirectories(support() + "/ReadCore");
  ASSERT_TRUE(base::writeFile(JWGridBookManager::groupedFilePath(),
                              base::writeJson(json{groupAB, emptyGroup, tileEntry, single})));

  // Four stored entries load as three: the tile is gone, the empty group keeps its place as a
  // bookless entry, and C stays single.
  EXPECT_EQ(shelf(), (Names{"[A,B]", "-", "C"}));
  EXPECT_EQ(grid().itemAtIndex(0)->groupName(), "武侠");
  EXPECT_FALSE(grid().itemAtIndex(1)->bGroup());  // an empty group is neither book nor group
  // allBooks lists group members in shelf order and skips the bookless entry.
  EXPECT_EQ(names(grid().allBooks()), (Names{"A", "B", "C"}));
}

TEST_F(GroupedShelf, AnUnreadableGroupedFileIsSetAsideAndTheLibraryMigratedAgain) {
  writeLibrary({localBook("A", "Documents/A.txt"), localBook("B", "Documents/B.txt")});
  // The text breaks off inside a member object, so strict parsing fails.
  const std::string torn = R"([{"b_group":true,"group_name":"x","group_books":[{"b_gro)";
  ASSERT_TRUE(base::writeFile(JWGridBookManager::groupedFilePath(), torn));

  expectErrorLog("set aside");
  expectErrorLog("grouped shelf file could not be read");
  EXPECT_EQ(shelf(), (Names{"A", "B"}));
  // The torn bytes are kept under the grouped name with ".broken-1" appended. A new grouped file
  // is then written from the two library books.
  EXPECT_EQ(*base::readFile(JWGridBookManager::groupedFilePath() + ".broken-1"), torn);
  EXPECT_EQ(groupedFile().size(), 2u);
}

TEST_F(GroupedShelf, EntriesMoveIntoAndOutOfGroups) {
  writeLibrary({localBook("A", "Documents/A.txt"), localBook("B", "Documents/B.txt"), localBook("C", "Documents/C.txt"),
                localBook("D", "Documents/D.txt")});
  // B, at index 1, goes into A's entry at inner place 1. A's single entry becomes the group [A,B]
  // with the default name.
  grid().moveColumnItemFromIndexToGroupIndexInnerIndex(1, 0, 1);
  EXPECT_EQ(shelf(), (Names{"[A,B]", "C", "D"}));
  EXPECT_EQ(grid().itemAtIndex(0)->groupName(), "未命名分组");

  // Into a group further on: the group's place after the move is one lower.
  grid().moveColumnItemFromIndexToGroupIndexInnerIndex(2, 0, 0);
  // D was at index 2 of [A,B], C, D and went to inner place 0 of group 0.
  EXPECT_EQ(shelf(), (Names{"[D,A,B]", "C"}));
  // Within group 0, inner 0 (D) moves to inner 2, the end.
  grid().moveColumnItemFromIndexToIndexInGroupIndex(0, 2, 0);
  EXPECT_EQ(shelf(), (Names{"[A,B,D]", "C"}));
  // B, at inner 1 of group 0, leaves the group for top-level index 2, after C.
  grid().moveColumnItemFromGroupIndexInnerIndexToIndex(0, 1, 2);
  EXPECT_EQ(shelf(), (Names{"[A,D]", "C", "B"}));
  // B, at top-level index 2, moves to the front.
  grid().moveColumnItemFromIndexToIndex(2, 0);
  EXPECT_EQ(shelf(), (Names{"B", "[A,D]", "C"}));

  int64_t g = 9, i = 9;
  ASSERT_TRUE(grid().getBookFromBookId("", &g, &i));  // local books share the empty id
  // The first match is B at the front. A group index of -1 means a top-level entry, and i is then
  // its top-level index.
  EXPECT_EQ(std::make_pair(g, i), std::make_pair(int64_t{-1}, int64_t{0}));

  // Taking every member out leaves an empty group, which reports itself emptied.
  grid().moveColumnItemFromGroupIndexInnerIndexToIndex(1, 0, 0);
  // The first call took A from [A,D] at index 1 to index 0, giving A, B, [D], C. The group is now
  // at index 2, and D leaves it here.
  grid().moveColumnItemFromGroupIndexInnerIndexToIndex(2, 0, 0);
  // The group stays on the shelf with no members, unlike a removal of a group's last member.
  EXPECT_EQ(shelf(), (Names{"D", "A", "B", "[]", "C"}));
  EXPECT_TRUE(grid().removeSelectedItemInGroupIndex(3));

  restart();
  // After a reload, the memberless group comes back as a bookless entry.
  EXPECT_EQ(shelf(), (Names{"D", "A", "B", "-", "C"}));
}

TEST_F(GroupedShelf, ColumnItemsTurnIntoGroupsAndBack) {
  auto a = localBook("A", "Documents/A.txt");
  auto b = localBook("B", "Documents/B.txt");
  JWColumnItem item(a.get());
  // Adding a member to a single entry makes it a group whose first member is its former book. So
  // it has two members, and book() is empty.
  item.addGroupItem(std::make_shared<JWColumnItem>(b.get()));
  ASSERT_TRUE(item.bGroup());
  EXPECT_FALSE(item.book());
  ASSERT_EQ(item.groupItems().size(), 2u);
  EXPECT_EQ(item.groupItemAtIndex(1)->book()->bookName(), "B");
  // Index 2 is past the two members and gives null.
  EXPECT_FALSE(item.groupItemAtIndex(2));

  // The group keeps both members through a round trip of its JSON proxy.
  auto copy = JWBaseDataObject::withDictionary<JWColumnItem>(*item.proxyForJson());
  EXPECT_EQ(copy->groupItems().size(), 2u);

  // Clearing bGroup makes it a single entry again, holding the first member's book, and drops the
  // member list.
  item.setBGroup(false);
  EXPECT_FALSE(item.bGroup());
  ASSERT_TRUE(item.book());
  EXPECT_EQ(item.book()->bookName(), "A");
  EXPECT_TRUE(item.groupItems().empty());
}

TEST_F(GroupedShelf, RemovingEntriesDeletesTheirBooksDataButNeverAnArchive) {
  // These are real 10-byte files, so the test can see which removals delete them.
  for (const char* f : {"A.txt", "B.txt", "C.txt", "R.rar"}) writeSized(documents() + "/" + f, 10);
  auto a = localBook("A", "Documents/A.txt"), b = localBook("B", "Documents/B.txt"),
       c = localBook("C", "Documents/C.txt"), r = localBook("R", "Documents/R.rar");
  writeLibrary({a, b, c, r});
  // A folder in tmp named after the archive book, which must also survive the archive's removal.
  fs::create_directories(base::Sandbox::tmp() / "R");
  auto mark = std::make_shared<JWBookMark>();
  // A saved read position for A lets the test see that a removal deletes the book's records along
  // with its file.
  ReadBehaveManager::shareManager().saveReadEnv(mark, "Documents/A.txt", false);
  ASSERT_TRUE(ReadBehaveManager::shareManager().getReadEnv("Documents/A.txt", false));

  grid().moveColumnItemFromIndexToGroupIndexInnerIndex(1, 0, 1);  // [A,B], C, R
  // After the move, index 2 is R. Removing it leaves both R.rar and the tmp folder R.
  grid().removeColumnItemAtIndex(2);                              // the archive
  EXPECT_TRUE(fs::exists(documents() + "/R.rar"));
  EXPECT_TRUE(fs::exists(base::Sandbox::tmp() / "R"));

  // Removing member 1 of group 0 (B) deletes B.txt.
  grid().removeColumnItemAtGroupIndex(0, 1);
  EXPECT_FALSE(fs::exists(documents() + "/B.txt"));
  EXPECT_EQ(shelf(), (Names{"[A]", "C"}));
  grid().removeColumnItemAtGroupIndex(0, 0);  // the last member takes the group along
  EXPECT_EQ(shelf(), (Names{"C"}));
  // Removing A deleted both its file and its saved read position, while C's file is untouched.
  EXPECT_FALSE(fs::exists(documents() + "/A.txt"));
  EXPECT_FALSE(ReadBehaveManager::shareManager().getReadEnv("Documents/A.txt", false));
  EXPECT_TRUE(fs::exists(documents() + "/C.txt"));
  EXPECT_EQ(libraryNames().size(), 4u) << "the library list is the library manager's";

  // Selected members go, the rest stay.
  grid().addColumnItem(std::make_shared<JWColumnItem>(a.get()));
  // A's record was first added back as a new entry at the end, although its file is already gone.
  // The move then makes [C,A].
  grid().moveColumnItemFromIndexToGroupIndexInnerIndex(1, 0, 1);  // [C,A]
  // Only C, member 0 of group 0, is selected.
  grid().updateColumnSelected(true, *XRIndexPath::indexByGroupIndex(0, 0));
  EXPECT_TRUE(grid().haveSelectedItem());
  // Returns false because A remains, so the group is not emptied.
  EXPECT_FALSE(grid().removeSelectedItemInGroupIndex(0));
  EXPECT_EQ(shelf(), (Names{"[A]"}));
  EXPECT_FALSE(fs::exists(documents() + "/C.txt"));
}

TEST_F(GroupedShelf, TheRecentListKeepsFourAndFollowsTheShelf) {
  auto A = online("A", "vq_1"), B = online("B", "vq_2"), C = online("C", "vq_3"), D = online("D", "vq_4"),
       E = online("E", "vq_5");
  // Each row starts from a recent file listing A, B, C, D. E at 0 drops D, since four is the
  // limit. C at 0 moves up from place 2. A at 4 is accepted because 4 equals the count. At 5, past
  // the count, the insert is ignored.
  struct Row {
    const char* name;
    std::shared_ptr<XRBook> book;
    int64_t index;
    Names expected;
  } rows[] = {
      {"a new book at the front drops the fifth", E, 0, {"E", "A", "B", "C"}},
      {"a listed book moves to the front", C, 0, {"C", "A", "B", "D"}},
      {"a listed book at the end moves there", A, 4, {"B", "C", "D", "A"}},
      {"an index past the end changes nothing", E, 5, {"A", "B", "C", "D"}},
  };
  auto recent = [] {
    Names out;
    for (int64_t i = 0; i < grid().latestReadBookCount(); ++i)
      out.push_back(grid().latestReadBookAtIndex(i)->bookName());
    return out;
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    // The file is rewritten and the manager restarted for each row, so no row sees another row's
    // insert.
    ASSERT_TRUE(base::writeFile(
        JWBookManager::latestReadFilePath(),
        base::writeJson(json{*A->proxyForJson(), *B->proxyForJson(), *C->proxyForJson(), *D->proxyForJson()})));
    restart();
    grid().insertLatestReadBook(row.book.get(), row.index);
    EXPECT_EQ(recent(), row.expected);
    // The insert also rewrites the recent file to match the list.
    EXPECT_EQ(readJsonFile(JWBookManager::latestReadFilePath()).size(), row.expected.size());
  }

  // Books that leave the shelf leave the recent list.
  writeLibrary({A, B});
  // With no grouped file, the restart migrates this two-book library.
  fs::remove(JWGridBookManager::groupedFilePath());
  restart();
  grid().removeColumnItemAtIndex(0);
  EXPECT_EQ(recent(), (Names{"B"}));
}

TEST_F(GroupedShelf, RescanSkipsSmallFilesGoesOnAndAddsEachNameOnce) {
  const std::string downloads = support() + "/Downloads";
  // 1000 bytes is skipped and 1001 bytes is taken, so a file must be over 1000 bytes to be added.
  writeSized(documents() + "/a-small.txt", 1000);
  writeSized(documents() + "/b-big.txt", 1001);
  writeSized(downloads + "/fetched.epub", 2000);  // no file of that name in Documents
  // This Downloads file has the same name as one in Documents, and the shelf still shows "b-big"
  // only once.
  writeSized(downloads + "/b-big.txt", 2000);
  // old.txt is never written to disk, yet its entry stays.
  writeLibrary({localBook("old", "Documents/old.txt")});

  auto got = shelf();
  // The list is sorted because the test does not fix the order in which scanned books are added.
  std::sort(got.begin(), got.end());
  EXPECT_EQ(got, (Names{"b-big", "fetched", "old"}));

  // Books already in a group are known too.
  grid().moveColumnItemFromIndexToGroupIndexInnerIndex(1, 0, 1);
  // The move put a scanned book inside a group. After the restart, the rescan must still count the
  // group's members as known.
  restart();
  EXPECT_EQ(names(grid().allBooks()).size(), 3u);
}

}  // namespace
