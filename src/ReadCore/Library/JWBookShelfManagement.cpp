/*
 * Keeps the shelf list as raw JSON objects and decodes a VQBookShelfItem whenever a shelf or its
 * flag is needed. Every change to the list is followed by save(), so the file always matches
 * memory. Flags up to 9 belong to fixed shelves: removal refuses them and renaming needs 10 or
 * more. New user shelves get flags above 10 from getAvailableaShelfFlag. The selection is held as
 * an index, not a flag, and is resolved against the list each time it is read.
 */
#include "ReadCore/Library/JWBookShelfManagement.h"

#include <algorithm>

#include "Utilites/ToolUtility.h"
#include "base/Files.h"
#include "base/Json.h"
#include "base/Log.h"
#include "base/Shared.h"

namespace {
// Holds the single manager; shareManager fills it lazily and destroy empties it.
base::SharedSlot<JWBookShelfManagement> gJWBookShelfManagementSlot;

// Decodes the whole dictionary as a shelf just to read its flag; every flag comparison in this
// file goes through here.
int64_t flagOf(const nlohmann::json& dict) {
  VQBookShelfItem item;
  item.initWithDictionary(dict);
  return item.shelfFlag();
}
}  // namespace

JWBookShelfManagement& JWBookShelfManagement::shareManager() {
  // The first call builds the manager, and its constructor reads the file; after destroy() the
  // next call builds and reads again.
  return *gJWBookShelfManagementSlot.get([] { return std::make_shared<JWBookShelfManagement>(); });
}

void JWBookShelfManagement::destroy() { gJWBookShelfManagementSlot.reset(); }

std::string JWBookShelfManagement::recordFilePath() {
  return ToolUtility::libraryDirectory() + "/BookShelfRecord/shelfRecord";
}

JWBookShelfManagement::JWBookShelfManagement() {
  const std::string file = recordFilePath();
  // The folder is created before anything is read or written, so save() always has somewhere to
  // write.
  base::createDirectories(ToolUtility::libraryDirectory() + "/BookShelfRecord");
  bool loaded = false;
  if (base::fileExists(file)) {
    auto text = base::readFile(file);
    // A read failure and a parse failure both end as nullopt and take the set-aside branch.
    auto json = text ? base::parseJsonLenient(*text) : std::nullopt;
    if (json && json->is_array()) {
      for (const auto& e : *json)
        if (e.is_object()) bookShelfItemArray_.push_back(e);
      // An empty array counts as loaded, so a file holding "[]" gives an empty list, no fixed
      // shelves, and a null selectedBookShelfItem().
      loaded = true;
    } else {
      base::setAsideBrokenFile(file);
    }
  }
  if (!loaded) {
    bookShelfItemArray_.push_back(*VQBookShelfItem("全部", 0).proxyForJson());
    bookShelfItemArray_.push_back(*VQBookShelfItem("在线书籍", 1).proxyForJson());
    bookShelfItemArray_.push_back(*VQBookShelfItem("本地书籍", 2).proxyForJson());
    // Saving at once means the next start finds a readable file and takes the loaded path.
    save();
  }
}

void JWBookShelfManagement::save() const {
  nlohmann::json array = nlohmann::json::array();
  for (const auto& e : bookShelfItemArray_) array.push_back(e);
  // The whole array is rewritten each time, never patched.
  base::writeFileAtomically(recordFilePath(), base::writeJson(array));
}

std::vector<JWBookShelfManagement::ShelfPtr> JWBookShelfManagement::getAllBookShelfItems() const {
  std::vector<ShelfPtr> out;
  // Each call decodes new objects, so editing them does not touch the stored list.
  for (const auto& e : bookShelfItemArray_) out.push_back(JWBaseDataObject::withDictionary<VQBookShelfItem>(e));
  return out;
}

JWBookShelfManagement::ShelfPtr JWBookShelfManagement::getShelfItemAtIndex(int64_t index) const {
  if (index < 0 || index >= static_cast<int64_t>(bookShelfItemArray_.size())) return nullptr;
  return JWBaseDataObject::withDictionary<VQBookShelfItem>(bookShelfItemArray_[index]);
}

int64_t JWBookShelfManagement::getAvailableaShelfFlag() const {
  // Starting at 10 means the first user shelf gets 11 even when only flags 0 to 2 exist. With
  // flags {0, 1, 2, 11, 14} the result is 15.
  int64_t top = 10;
  for (const auto& e : bookShelfItemArray_) top = std::max(top, flagOf(e));
  return top + 1;
}

void JWBookShelfManagement::addBookShelf(const VQBookShelfItem& shelf) {
  // Appended at the end; the flag is taken as given.
  bookShelfItemArray_.push_back(*shelf.proxyForJson());
  save();
}

bool JWBookShelfManagement::removeBookShelfByFlag(int64_t flag) {
  // Fixed shelves are refused before any search.
  if (flag <= 9) return false;
  auto it = std::find_if(bookShelfItemArray_.begin(), bookShelfItemArray_.end(),
                         [&](const nlohmann::json& e) { return flagOf(e) == flag; });
  if (it == bookShelfItemArray_.end()) return false;
  bookShelfItemArray_.erase(it);
  save();
  return true;
}

bool JWBookShelfManagement::removeBookShelfByIndex(int64_t index) {
  if (index < 0 || index >= static_cast<int64_t>(bookShelfItemArray_.size())) return false;
  // The fixed shelves stay, whatever way they are asked for.
  if (flagOf(bookShelfItemArray_[index]) <= 9) return false;
  bookShelfItemArray_.erase(bookShelfItemArray_.begin() + index);
  save();
  return true;
}

bool JWBookShelfManagement::editBookShelfToName(int64_t flag, const std::string& name) {
  if (flag < 10) return false;
  for (auto& e : bookShelfItemArray_) {
    if (flagOf(e) != flag) continue;
    // Only "shelfName" is replaced; the object's other keys are kept as stored.
    e["shelfName"] = name;
    save();
    return true;
  }
  return false;
}

JWBookShelfManagement::ShelfPtr JWBookShelfManagement::selectedBookShelfItem() const {
  if (bookShelfItemArray_.empty()) return nullptr;
  // A stale index, for example after the list shrank, falls back to the first shelf.
  if (auto s = getShelfItemAtIndex(selectedIndex_)) return s;
  return getShelfItemAtIndex(0);
}

void JWBookShelfManagement::setSelectedShelfItem(const VQBookShelfItem& shelf) {
  // Reset first, so a shelf with no matching flag leaves index 0 selected.
  selectedIndex_ = 0;
  for (size_t i = 0; i < bookShelfItemArray_.size(); ++i) {
    if (flagOf(bookShelfItemArray_[i]) == shelf.shelfFlag()) {
      selectedIndex_ = static_cast<int64_t>(i);
      return;
    }
  }
}

bool JWBookShelfManagement::shelfItemIsCurrentSelected(const VQBookShelfItem& shelf) const {
  auto s = selectedBookShelfItem();
  // Compared by flag, so two decoded copies of the same shelf match.
  return s && s->shelfFlag() == shelf.shelfFlag();
}
