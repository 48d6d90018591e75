#pragma once
// The shared list of shelves, kept in "BookShelfRecord/shelfRecord" of the data folder (a JSON
// array of shelf objects, rewritten whole and atomically after every change), with the selected
// shelf and whether a book is open in the reader (both only in memory).
//
// A first start writes the three fixed shelves. A file that cannot be read as an array is set
// aside (kept beside it as "shelfRecord.broken-<n>") and the fixed shelves take its place.
// Main thread.
#include <cstdint>
#include <memory>
#include <vector>

#include <nlohmann/json.hpp>

#include "ReadCore/Library/VQBookShelfItem.h"

class JWBookShelfManagement {
 public:
  using ShelfPtr = std::shared_ptr<VQBookShelfItem>;

  static JWBookShelfManagement& shareManager();
  // Ends the shared list; the next use reads the file again.
  static void destroy();

  std::vector<ShelfPtr> getAllBookShelfItems() const;
  // Always 3: the fixed shelves.
  int64_t getDefaultShelfNum() const { return 3; }
  ShelfPtr getShelfItemAtIndex(int64_t index) const;
  // One above the larger of 10 and the largest flag in the list.
  int64_t getAvailableaShelfFlag() const;
  void addBookShelf(const VQBookShelfItem& shelf);
  // Removes the first shelf with that flag when the flag is above 9.
  bool removeBookShelfByFlag(int64_t flag);
  bool removeBookShelf(const VQBookShelfItem& shelf) { return removeBookShelfByFlag(shelf.shelfFlag()); }
  // Removes the shelf at that index only when it is a user shelf (flag above 9).
  bool removeBookShelfByIndex(int64_t index);
  // Renames the first shelf with that flag when the flag is 10 or more.
  bool editBookShelfToName(int64_t flag, const std::string& name);
  bool bookShelfCanRemove(const VQBookShelfItem& shelf) const { return shelf.shelfFlag() > 9; }
  // The shelf at selectedIndex; the first shelf when the index lies outside the list; nullptr
  // for an empty list.
  ShelfPtr selectedBookShelfItem() const;
  // Selects the first shelf with the same flag, else index 0.
  void setSelectedShelfItem(const VQBookShelfItem& shelf);
  bool shelfItemIsCurrentSelected(const VQBookShelfItem& shelf) const;
  int64_t selectedIndex() const { return selectedIndex_; }
  void setSelectedIndex(int64_t index) { selectedIndex_ = index; }
  bool bReadingMode() const { return bReadingMode_; }
  void setBReadingMode(bool on) { bReadingMode_ = on; }

  static std::string recordFilePath();

  JWBookShelfManagement();

 private:
  void save() const;

  std::vector<nlohmann::json> bookShelfItemArray_;
  int64_t selectedIndex_ = 0;
  bool bReadingMode_ = false;
};
