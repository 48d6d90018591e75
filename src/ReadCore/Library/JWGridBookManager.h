#pragma once
// The grouped shelf of the drawer edition: an ordered list of entries, each one book or a
// named group of books (JWColumnItem), with a selection flag per entry, its own copy of the
// recently read list, the rescan of the book folders and the house-ad tiles. The library
// manager (JWBookManager) stays the owner of the flat library file and of every per-book
// file; this model only reads "bookrecord.json" (once, to migrate it).
//
// Files, under the data folder (Library/Application Support):
//   ReadCore/gridbookrecord.json     the grouped list: a JSON array of entries in shelf order
//   ReadCore/latestReadrecord.json   the recent list, shared with the library manager (the
//                                    last writer wins), at most 4 book dictionaries
// Both are rewritten whole and atomically after every change. A grouped file that exists but
// cannot be read is set aside ("<name>.broken-<n>") and the model starts again from the
// library file, so the user's books are never replaced by an empty list.
//
// Positions: a top-level index, or a group index with an inner index; in an XRIndexPath a
// group index of -1 names a top-level entry at the inner index. Items handed out are copies:
// a change reaches the list only through an update operation. Main thread only.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "ReadCore/Library/JWColumnItem.h"
#include "ReadCore/Library/XRBook.h"

class JWBaseDataObject;
class VQAdvertiseApp;
class VQOLBookSite;
class VQOLBookToc;
class XRIndexPath;
class ZSBookSource;
class ZSBookToc;

class JWGridBookManager {
 public:
  using BookPtr = std::shared_ptr<XRBook>;
  using ItemPtr = JWColumnItem::ItemPtr;
  using Json = nlohmann::json;

  // The single instance; the first call loads (or migrates) the grouped list, reads the
  // recent list and rescans "Documents" and "Downloads".
  static JWGridBookManager& shareManager();
  static void destory();
  static std::string groupedFilePath();

  // ---------------------------------------------------------------- reading
  int64_t itemCount() const { return static_cast<int64_t>(columnItemCenter_.size()); }
  ItemPtr itemAtIndex(int64_t index) const;
  ItemPtr itemAtGroupIndex(int64_t groupIndex, int64_t innerIndex) const;
  // The entry or member holding the book's id.
  ItemPtr itemWithBook(const XRBook& book) const;
  // Every book in shelf order (a group gives its members' books).
  std::vector<BookPtr> allBooks() const;
  bool haveSelectedItem() const;
  bool isBookExistWithBookName(const std::string& name) const;
  // ZSBookDetail or VQOLBook: by book id; XRBook: by path; anything else NO.
  bool isOnlineBookExist(const JWBaseDataObject* record) const;
  // The first book with that id (text equality), entries and members in order; sets the
  // group index (-1 for a top-level entry) and the inner index. Null, positions untouched,
  // when none.
  BookPtr getBookFromBookId(const std::string& bookId, int64_t* gIndex = nullptr, int64_t* iIndex = nullptr) const;
  BookPtr getBookFromBookSourceId(const std::string& sourceId, int64_t* gIndex = nullptr,
                                  int64_t* iIndex = nullptr) const;
  std::shared_ptr<VQOLBookToc> getVQOnlineBookChapterListWithBookSourceId(const std::string& sourceId) const;
  std::shared_ptr<ZSBookToc> getOnlineBookChapterListWithBookSourceId(const std::string& sourceId) const;
  bool haveAdvertiseAppByType(int64_t adType) const;

  // ---------------------------------------------------------------- adding and updating
  void addColumnItem(const ItemPtr& item);
  void insertColumnItem(const ItemPtr& item, int64_t index);
  void addColumnItemToGoupIndexInnerIndex(const ItemPtr& item, int64_t groupIndex, int64_t innerIndex);
  void updateColumnAtIndex(const ItemPtr& item, int64_t index);
  void updateColumnAtGIndexInnerIndex(const ItemPtr& item, int64_t groupIndex, int64_t innerIndex);
  void updateColumnAtIndexPath(const ItemPtr& item, const XRIndexPath& path);
  // Replaces the entry or member holding the single-book item's book id.
  void updateColumn(const ItemPtr& item);
  void updateColumnSelected(bool selected, const XRIndexPath& path);
  void resetColumnSelected();
  void updateColumnWithBook(const XRBook& book);
  // Appends a local file as a new entry unless a book of that path is there.
  bool addColumnItemWithFilePath(const std::string& fullPath);

  // ---------------------------------------------------------------- removing (with the books' data)
  void removeColumnItemAtIndex(int64_t index);
  void removeColumnItemAtGroupIndex(int64_t groupIndex, int64_t innerIndex);
  void removeSelectedItem();
  // YES when the entry is left with no members (also for an entry that is no group).
  bool removeSelectedItemInGroupIndex(int64_t groupIndex);
  void removeSwapOfSelectedItem();
  void removeSwapOfSelectedItemInGroupIndex(int64_t groupIndex);
  void removeColumnItemByBook(const XRBook& book);
  void deleteBookDataByBook(const XRBook& book);
  void deleteColumnDataAtGroupIndex(int64_t groupIndex, int64_t innerIndex);

  // ---------------------------------------------------------------- moving
  void moveColumnItemFromIndexToIndex(int64_t from, int64_t to);
  void moveColumnItemFromIndexToIndexInGroupIndex(int64_t from, int64_t to, int64_t groupIndex);
  void moveColumnItemFromIndexToGroupIndexInnerIndex(int64_t from, int64_t groupIndex, int64_t innerIndex);
  void moveColumnItemFromGroupIndexInnerIndexToIndex(int64_t groupIndex, int64_t innerIndex, int64_t to);
  void moveColumnItemFromGroupIndexInnerIndexToAnotherGroupIndexInnerIndex(int64_t, int64_t, int64_t, int64_t) {}

  // ---------------------------------------------------------------- sources
  void updateVQBookSource(const VQOLBookSite& site, const std::string& bookId);
  void updateBookSource(const ZSBookSource& source, const std::string& bookId);

  // ---------------------------------------------------------------- rescan and names
  // Rescans the home folder's "Documents" and the data folder's "Downloads", then writes.
  void refreshBookRecord();
  // The library's rescan of one folder; a new book name becomes a new single-book entry.
  void addBookAtPath(const std::string& folder);
  uint64_t bookSize(const std::string& fileName) const;
  static std::optional<std::string> bookNameFromFullName(const std::string& fileName);
  std::optional<std::string> getBookNameFromPath(const std::string& path) const;
  BookPtr getBookFromPath(const std::string& fullPath) const;
  void deleteEpubUnzipFile(const std::string& relativeBookPath);
  void deleteOllineBookChapterFileWithBookId(const std::string& bookId);

  // ---------------------------------------------------------------- house-ad tiles
  void addAdvertiseApp(const VQAdvertiseApp& app);
  void removeAdverseAppByType(int64_t adType);
  void filterAdverseApp(const std::vector<std::shared_ptr<VQAdvertiseApp>>& apps);
  // A tile (kind 0, ad type not -1) matches by path and name, anything else by book id.
  static bool isBook(const XRBook& a, const XRBook& b);

  // ---------------------------------------------------------------- recent list
  int64_t latestReadBookCount() const { return static_cast<int64_t>(latestReadBookCenter_.size()); }
  BookPtr latestReadBookAtIndex(int64_t index) const;
  void insertLatestReadBook(const XRBook* book, int64_t index);
  void removeLatestReadBookAtIndex(int64_t index);
  void updateLatestReadBook();

  JWGridBookManager() = default;

 private:
  void start();
  void loadGroupedList();
  void write() const;
  void writeLatest() const;
  ItemPtr entry(int64_t index) const;
  void store(const ItemPtr& item, int64_t index);
  void deleteDataOfItem(const JWColumnItem& item);

  std::vector<Json> columnItemCenter_;
  std::vector<Json> latestReadBookCenter_;
};
