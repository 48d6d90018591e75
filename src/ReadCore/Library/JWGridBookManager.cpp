/*
 * Keeps the grouped shelf as a vector of JSON entries and a recent-read list of at most four
 * books, each rewritten whole to its file after a change. Readers get newly decoded JWColumnItem
 * or XRBook objects, and a change reaches the list only when it is written back through store() or
 * an insert or update method. A position is a pair: a negative group index means a top-level entry
 * at the inner index, as findBook reports and updateColumnAtIndexPath expects. Removing a book
 * also removes its reading records and files and prunes the recent list. Creation loads the
 * grouped list, migrating the flat library list when needed, then the recent list, then adds books
 * found in Documents and Downloads.
 */
#include "ReadCore/Library/JWGridBookManager.h"

#include <algorithm>
#include <cctype>
#include <unordered_set>

#include "Ads/Records/VQAdvertiseApp.h"
#include "ReadCore/Library/XRIndexPath.h"
#include "OnlineSources/Records/VQOLBook.h"
#include "OnlineSources/Records/VQOLBookSite.h"
#include "OnlineSources/Records/ZSBookDetail.h"
#include "OnlineSources/Records/ZSBookSource.h"
#include "ReadCore/Library/JWBookManager.h"
#include "ReadCore/Library/ReadBehaveManager.h"
#include "Utilites/ToolUtility.h"
#include "base/Bundle.h"
#include "base/Files.h"
#include "base/Hash.h"
#include "base/Json.h"
#include "base/Log.h"
#include "base/Sandbox.h"
#include "base/Shared.h"
#include "base/UserDefaults.h"
#include "Utilites/TextHelpers.h"

namespace {

// The single manager; shareManager fills it and destory empties it.
base::SharedSlot<JWGridBookManager> gJWGridBookManagerSlot;

// A list file read as an array of its dictionary elements. nullopt when the file exists but
// does not hold a JSON array (read error, damage, another kind of value).
std::optional<std::vector<nlohmann::json>> readArrayFile(const std::string& file) {
  auto text = base::readFile(file);
  if (!text) return std::nullopt;
  auto json = base::parseJsonLenient(*text);
  if (!json || !json->is_array()) return std::nullopt;
  return std::vector<nlohmann::json>(json->begin(), json->end());
}

std::shared_ptr<XRBook> bookOf(const nlohmann::json& dict) { return JWBaseDataObject::withDictionary<XRBook>(dict); }

}  // namespace

// ==================================================================== creation and files

JWGridBookManager& JWGridBookManager::shareManager() {
  // start() runs inside the factory, so the first call does all the loading and folder scanning
  // before it returns.
  return *gJWGridBookManagerSlot.get([] {
    auto m = std::make_shared<JWGridBookManager>();
    m->start();
    return m;
  });
}

// The next shareManager call builds a new manager that reads both files again.
void JWGridBookManager::destory() { gJWGridBookManagerSlot.reset(); }

std::string JWGridBookManager::groupedFilePath() {
  return ToolUtility::libraryDirectory() + "/ReadCore/gridbookrecord.json";
}

void JWGridBookManager::start() {
  // The folder must exist before write() stores the grouped file in it.
  base::createDirectories(ToolUtility::libraryDirectory() + "/ReadCore");
  // The grouped list is loaded first because refreshBookRecord uses allBooks() to skip names
  // already on the shelf.
  loadGroupedList();
  const std::string recent = JWBookManager::latestReadFilePath();
  if (base::fileExists(recent)) {
    if (auto list = readArrayFile(recent)) {
      for (auto& e : *list)
        if (e.is_object()) latestReadBookCenter_.push_back(std::move(e));
    } else {
      // A damaged recent file is set aside and the list starts empty; it is written again only
      // when it next changes.
      base::setAsideBrokenFile(recent);
    }
  }
  // This also writes the grouped file, so a migrated or normalised list is saved during start.
  refreshBookRecord();
}

void JWGridBookManager::loadGroupedList() {
  const std::string grouped = groupedFilePath();
  std::optional<std::vector<Json>> list;
  if (base::fileExists(grouped)) {
    list = readArrayFile(grouped);
    if (!list) {
      // Never start the user's groups over from nothing: keep the file aside and migrate the
      // library again.
      base::setAsideBrokenFile(grouped);
      base::logError("grouped shelf file could not be read; starting again from the library");
    }
  }
  // Reached when the grouped file is absent or unreadable.
  if (!list) list = readArrayFile(JWBookManager::libraryFilePath());
  // With no list or an empty one, columnItemCenter_ stays empty.
  if (!list || list->empty()) return;

  const Json& first = list->front();
  // The format is judged by the first element alone: if it lacks "b_group", every element is
  // treated as a plain book.
  if (first.is_object() && !first.contains("b_group")) {
    // A flat library list: one single-book entry per book.
    for (const auto& e : *list) {
      if (!e.is_object()) continue;
      JWColumnItem item(bookOf(e).get());
      // Each book is wrapped as a single entry and stored in the grouped JSON form.
      columnItemCenter_.push_back(*item.proxyForJson());
    }
    // Written at once, so the next start reads the grouped file instead of migrating again.
    write();
    return;
  }
  for (const auto& e : *list) {
    if (!e.is_object()) continue;
    auto item = JWBaseDataObject::withDictionary<JWColumnItem>(e);
    // Top-level entries whose book has adType 80 are dropped while loading; group members are not
    // checked.
    if (item->book() && item->book()->adType() == 80) continue;
    // Normalised before storing, so the group flag matches the content.
    item->selfAdapte();
    columnItemCenter_.push_back(*item->proxyForJson());
  }
}

void JWGridBookManager::write() const {
  Json array = Json::array();
  for (const auto& e : columnItemCenter_) array.push_back(e);
  base::writeFileAtomically(groupedFilePath(), base::writeJson(array));
}

void JWGridBookManager::writeLatest() const {
  Json array = Json::array();
  for (const auto& e : latestReadBookCenter_) array.push_back(e);
  base::writeFileAtomically(JWBookManager::latestReadFilePath(), base::writeJson(array));
}

JWGridBookManager::ItemPtr JWGridBookManager::entry(int64_t index) const {
  // An index out of range or an element that is not an object gives null.
  if (index < 0 || index >= itemCount()) return nullptr;
  const Json& e = columnItemCenter_[index];
  if (!e.is_object()) return nullptr;
  return JWBaseDataObject::withDictionary<JWColumnItem>(e);
}

void JWGridBookManager::store(const ItemPtr& item, int64_t index) {
  if (!item || index < 0 || index >= itemCount()) return;
  // Out-of-range indices are ignored without a write.
  columnItemCenter_[index] = *item->proxyForJson();
}

// ==================================================================== reading

JWGridBookManager::ItemPtr JWGridBookManager::itemAtIndex(int64_t index) const { return entry(index); }

// Null when the entry is not a group or the member index is outside it.
JWGridBookManager::ItemPtr JWGridBookManager::itemAtGroupIndex(int64_t groupIndex, int64_t innerIndex) const {
  auto g = entry(groupIndex);
  if (!g || !g->bGroup()) return nullptr;
  return g->groupItemAtIndex(innerIndex);
}

JWGridBookManager::ItemPtr JWGridBookManager::itemWithBook(const XRBook& book) const {
  for (int64_t i = 0; i < itemCount(); ++i) {
    auto e = entry(i);
    if (!e) continue;
    // Exact id equality here, whereas isOnlineBookExist compares through textutil::sameHash.
    if (e->book() && e->book()->bookId() == book.bookId()) return e;
    // Members are searched after the entry's own book, and the member item is what is returned.
    for (const auto& m : e->groupItems())
      if (m->book() && m->book()->bookId() == book.bookId()) return m;
  }
  return nullptr;
}

std::vector<JWGridBookManager::BookPtr> JWGridBookManager::allBooks() const {
  std::vector<BookPtr> out;
  for (int64_t i = 0; i < itemCount(); ++i) {
    auto e = entry(i);
    if (!e) continue;
    // A group contributes only its members' books, never a book of its own.
    if (e->bGroup()) {
      for (const auto& m : e->groupItems())
        if (m->book()) out.push_back(m->book());
    } else if (e->book()) {
      out.push_back(e->book());
    }
  }
  return out;
}

bool JWGridBookManager::haveSelectedItem() const {
  for (int64_t i = 0; i < itemCount(); ++i) {
    auto e = entry(i);
    if (!e) continue;
    // A selected member counts even when its group is not selected.
    if (e->bSelected()) return true;
    for (const auto& m : e->groupItems())
      if (m->bSelected()) return true;
  }
  return false;
}

bool JWGridBookManager::isBookExistWithBookName(const std::string& name) const {
  auto books = allBooks();
  // Exact name equality.
  return std::any_of(books.begin(), books.end(), [&](const BookPtr& b) { return b->bookName() == name; });
}

bool JWGridBookManager::isOnlineBookExist(const JWBaseDataObject* record) const {
  auto books = allBooks();
  auto anyBook = [&](auto match) { return std::any_of(books.begin(), books.end(), match); };
  // A null record fails every dynamic_cast and gives false. Detail and online-book records are
  // matched by bookId, XRBook by bookPath.
  if (auto zs = dynamic_cast<const ZSBookDetail*>(record))
    return anyBook([&](const BookPtr& b) { return textutil::sameHash(b->bookId(), zs->bookId()); });
  if (auto vq = dynamic_cast<const VQOLBook*>(record))
    return anyBook([&](const BookPtr& b) { return textutil::sameHash(b->bookId(), vq->bookId()); });
  if (auto xr = dynamic_cast<const XRBook*>(record))
    return anyBook([&](const BookPtr& b) { return textutil::sameHash(b->bookPath(), xr->bookPath()); });
  return false;
}

namespace {

// A top-level match reports gIndex -1 and iIndex as the entry index; a member match reports the
// group index and member index, so the second member of entry 3 gives (3, 1). Either pointer may
// be null.
template <class Match>
JWGridBookManager::BookPtr findBook(const JWGridBookManager& m, Match match, int64_t* gIndex, int64_t* iIndex) {
  for (int64_t i = 0; i < m.itemCount(); ++i) {
    auto e = m.itemAtIndex(i);
    if (!e) continue;
    if (e->book() && match(*e->book())) {
      if (gIndex) *gIndex = -1;
      if (iIndex) *iIndex = i;
      return e->book();
    }
    for (size_t k = 0; k < e->groupItems().size(); ++k) {
      const auto& b = e->groupItems()[k]->book();
      if (b && match(*b)) {
        if (gIndex) *gIndex = i;
        if (iIndex) *iIndex = static_cast<int64_t>(k);
        return b;
      }
    }
  }
  return nullptr;
}

}  // namespace

JWGridBookManager::BookPtr JWGridBookManager::getBookFromBookId(const std::string& bookId, int64_t* gIndex,
                                                                int64_t* iIndex) const {
  // Exact id equality; the first match in list order wins.
  return findBook(
      *this, [&](const XRBook& b) { return b.bookId() == bookId; }, gIndex, iIndex);
}

JWGridBookManager::BookPtr JWGridBookManager::getBookFromBookSourceId(const std::string& sourceId, int64_t* gIndex,
                                                                      int64_t* iIndex) const {
  return findBook(
      *this, [&](const XRBook& b) { return b.bookSourceId() == sourceId; }, gIndex, iIndex);
}

std::shared_ptr<VQOLBookToc> JWGridBookManager::getVQOnlineBookChapterListWithBookSourceId(
    const std::string& sourceId) const {
  // The first book carrying that source id decides which bookId is used for the chapter list.
  auto book = getBookFromBookSourceId(sourceId);
  if (!book) return nullptr;
  return JWBookManager::manager().getVQOnlineBookChapterListWithBookId(book->bookId());
}

std::shared_ptr<ZSBookToc> JWGridBookManager::getOnlineBookChapterListWithBookSourceId(
    const std::string& sourceId) const {
  auto book = getBookFromBookSourceId(sourceId);
  if (!book) return nullptr;
  return JWBookManager::manager().getOnlineBookChapterListWithBookId(book->bookId());
}

bool JWGridBookManager::haveAdvertiseAppByType(int64_t adType) const {
  for (int64_t i = 0; i < itemCount(); ++i) {
    auto e = entry(i);
    // Only top-level single entries are checked; a tile inside a group is not seen.
    if (e && !e->bGroup() && e->book() && e->book()->adType() == adType) return true;
  }
  return false;
}

// ==================================================================== adding and updating

void JWGridBookManager::addColumnItem(const ItemPtr& item) {
  if (!item) return;
  columnItemCenter_.push_back(*item->proxyForJson());
  write();
}

void JWGridBookManager::insertColumnItem(const ItemPtr& item, int64_t index) {
  // An index equal to the count appends.
  if (!item || index < 0 || index > itemCount()) return;
  columnItemCenter_.insert(columnItemCenter_.begin() + index, *item->proxyForJson());
  write();
}

void JWGridBookManager::addColumnItemToGoupIndexInnerIndex(const ItemPtr& item, int64_t groupIndex,
                                                           int64_t innerIndex) {
  auto g = entry(groupIndex);
  if (!g || !item) return;
  // insertItem turns a single target into a group holding its own book, and that change is stored
  // even when the inner index is then rejected.
  g->insertItem(item, innerIndex);
  store(g, groupIndex);
  write();
}

void JWGridBookManager::updateColumnAtIndex(const ItemPtr& item, int64_t index) {
  if (!item || index < 0 || index >= itemCount()) return;
  // Replaces the whole entry with the item's JSON.
  store(item, index);
  write();
}

void JWGridBookManager::updateColumnAtGIndexInnerIndex(const ItemPtr& item, int64_t groupIndex, int64_t innerIndex) {
  auto g = entry(groupIndex);
  // The member must already exist; this replaces it and never appends.
  if (!g || !item || !g->groupItemAtIndex(innerIndex)) return;
  // A copy of the member pointers, because groupItems() is read-only.
  auto members = g->groupItems();
  members[innerIndex] = item;
  g->setGroupItems(std::move(members));
  store(g, groupIndex);
  write();
}

void JWGridBookManager::updateColumnAtIndexPath(const ItemPtr& item, const XRIndexPath& path) {
  // A negative group index addresses a top-level entry by iIndex.
  if (path.gIndex() < 0)
    updateColumnAtIndex(item, path.iIndex());
  else
    updateColumnAtGIndexInnerIndex(item, path.gIndex(), path.iIndex());
}

void JWGridBookManager::updateColumn(const ItemPtr& item) {
  // Groups and bookless entries cannot be located by book and are skipped.
  if (!item || item->bGroup() || !item->book()) return;
  int64_t g = -2, i = -2;
  // Located by bookId; the item's fields replace that slot wholesale, and nothing happens when the
  // book is absent.
  if (!getBookFromBookId(item->book()->bookId(), &g, &i)) return;
  if (g < 0)
    updateColumnAtIndex(item, i);
  else
    updateColumnAtGIndexInnerIndex(item, g, i);
}

void JWGridBookManager::updateColumnSelected(bool selected, const XRIndexPath& path) {
  if (path.gIndex() < 0) {
    auto e = entry(path.iIndex());
    if (!e) return;
    // The flag is set on a decoded copy, so it must be stored back to take effect.
    e->setBSelected(selected);
    updateColumnAtIndex(e, path.iIndex());
  } else {
    auto m = itemAtGroupIndex(path.gIndex(), path.iIndex());
    if (!m) return;
    m->setBSelected(selected);
    updateColumnAtGIndexInnerIndex(m, path.gIndex(), path.iIndex());
  }
}

void JWGridBookManager::resetColumnSelected() {
  for (int64_t i = 0; i < itemCount(); ++i) {
    auto e = entry(i);
    if (!e) continue;
    e->setBSelected(false);
    // Members are shared pointers inside e, so storing e writes their cleared flags too; the file
    // is written once at the end.
    for (const auto& m : e->groupItems()) m->setBSelected(false);
    store(e, i);
  }
  write();
}

void JWGridBookManager::updateColumnWithBook(const XRBook& book) {
  updateColumn(std::make_shared<JWColumnItem>(&book));
}

bool JWGridBookManager::addColumnItemWithFilePath(const std::string& fullPath) {
  if (fullPath.size() < 11 || !base::fileExists(fullPath)) return false;
  auto book = getBookFromPath(fullPath);
  // A file whose bookPath already matches a shelf book counts as success without adding anything.
  if (isOnlineBookExist(book.get())) return true;
  addColumnItem(std::make_shared<JWColumnItem>(book.get()));
  return true;
}

// ==================================================================== removing

void JWGridBookManager::deleteBookDataByBook(const XRBook& book) {
  auto& behave = ReadBehaveManager::shareManager();
  // Records are dropped for online and local books alike, keyed by path and the online flag.
  auto dropRecords = [&] {
    behave.deleteAllMark(book.bookPath(), book.isOnlineBook());
    behave.deleteTitle(book.bookPath(), book.isOnlineBook());
    behave.deleteReadEnv(book.bookPath(), book.isOnlineBook());
  };
  // extType 0 is what addAdvertiseApp gives house-ad tiles; an online book with it skips this
  // branch and stops at the next check.
  if (book.isOnlineBook() && book.extType() != 0) {
    // The book's chapter folder, only inside the folders of online books.
    const std::string root = ToolUtility::libraryDirectory();
    for (const char* family : {"/VQOnlineReadData", "/ZSOnlineReadData", "/YSOnlineReadData"}) {
      const std::string folder = root + family;
      // removeTree gets the family folder as its second argument; the loop stops at the first call
      // that returns true.
      if (!book.bookPath().empty() && base::fileExists(book.bookFullPath()) &&
          base::removeTree(book.bookFullPath(), folder))
        break;
    }
    if (!book.bookId().empty()) deleteOllineBookChapterFileWithBookId(book.bookId());
    dropRecords();
    return;
  }
  // Tiles and .rar paths keep everything, their records included.
  if (book.extType() == 0 || textutil::endsWithNoCase(book.bookPath(), ".rar")) return;
  dropRecords();
  // The unzip folder is named by hashName of the relative path, so it can be found without the
  // file.
  deleteEpubUnzipFile(book.bookPath());
  if (!book.bookPath().empty() && base::fileExists(book.bookFullPath()))
    JWBookManager::manager().deleteBookFile(book.bookFullPath());
}

void JWGridBookManager::deleteDataOfItem(const JWColumnItem& item) {
  if (item.bGroup()) {
    // A group's data goes member by member; the group itself owns no book data.
    for (const auto& m : item.groupItems())
      if (m->book()) deleteBookDataByBook(*m->book());
  } else if (item.book()) {
    deleteBookDataByBook(*item.book());
  }
}

void JWGridBookManager::deleteColumnDataAtGroupIndex(int64_t groupIndex, int64_t innerIndex) {
  auto m = itemAtGroupIndex(groupIndex, innerIndex);
  // Only data is deleted; the member entry stays for the caller to remove.
  if (m && m->book()) deleteBookDataByBook(*m->book());
}

void JWGridBookManager::removeColumnItemAtIndex(int64_t index) {
  auto e = entry(index);
  if (!e) return;
  // Data is deleted before the entry is erased, while its book is still at hand.
  deleteDataOfItem(*e);
  columnItemCenter_.erase(columnItemCenter_.begin() + index);
  write();
  // Drops recent books that are no longer on the shelf.
  updateLatestReadBook();
}

void JWGridBookManager::removeColumnItemAtGroupIndex(int64_t groupIndex, int64_t innerIndex) {
  auto g = entry(groupIndex);
  if (!g || !g->groupItemAtIndex(innerIndex)) return;
  deleteColumnDataAtGroupIndex(groupIndex, innerIndex);
  g->removeGroupItemAtIndex(innerIndex);
  // Removing the last member erases the whole group entry, so no empty group is left behind.
  if (g->groupItems().empty())
    columnItemCenter_.erase(columnItemCenter_.begin() + groupIndex);
  else
    store(g, groupIndex);
  write();
  updateLatestReadBook();
}

void JWGridBookManager::removeSelectedItem() {
  // Walking backwards means erasing index i never shifts the lower indices still to be visited;
  // each removal writes on its own.
  for (int64_t i = itemCount() - 1; i >= 0; --i) {
    auto e = entry(i);
    if (e && e->bSelected()) removeColumnItemAtIndex(i);
  }
}

bool JWGridBookManager::removeSelectedItemInGroupIndex(int64_t groupIndex) {
  auto g = entry(groupIndex);
  if (!g) return false;
  std::vector<ItemPtr> kept;
  for (const auto& m : g->groupItems()) {
    // Selected members lose their data and are dropped; the rest keep their order.
    if (m->bSelected()) {
      if (m->book()) deleteBookDataByBook(*m->book());
    } else {
      kept.push_back(m);
    }
  }
  g->setGroupItems(kept);
  store(g, groupIndex);
  write();
  updateLatestReadBook();
  // True means the group is now empty; it is still stored, with no members.
  return kept.empty();
}

void JWGridBookManager::removeSwapOfSelectedItem() {
  for (int64_t i = 0; i < itemCount(); ++i) {
    auto e = entry(i);
    if (!e || !e->bSelected()) continue;
    // A group with members clears each member's swap chapter; otherwise the entry's own book is
    // used.
    if (e->bGroup() && !e->groupItems().empty()) {
      for (const auto& m : e->groupItems())
        if (m->book()) JWBookManager::manager().clearSwapChapterOfBook(*m->book());
    } else if (e->book()) {
      JWBookManager::manager().clearSwapChapterOfBook(*e->book());
    }
  }
}

void JWGridBookManager::removeSwapOfSelectedItemInGroupIndex(int64_t groupIndex) {
  auto g = entry(groupIndex);
  if (!g) return;
  // Only selected members are cleared; the group's own flag is not looked at.
  for (const auto& m : g->groupItems())
    if (m->bSelected() && m->book()) JWBookManager::manager().clearSwapChapterOfBook(*m->book());
}

void JWGridBookManager::removeColumnItemByBook(const XRBook& book) {
  for (int64_t i = 0; i < itemCount(); ++i) {
    auto e = entry(i);
    if (!e) continue;
    // Matched through isBook; only the first match is removed.
    if (e->book() && isBook(*e->book(), book)) {
      removeColumnItemAtIndex(i);
      return;
    }
    for (size_t k = 0; k < e->groupItems().size(); ++k) {
      const auto& b = e->groupItems()[k]->book();
      if (b && isBook(*b, book)) {
        removeColumnItemAtGroupIndex(i, static_cast<int64_t>(k));
        return;
      }
    }
  }
}

// ==================================================================== moving

void JWGridBookManager::moveColumnItemFromIndexToIndex(int64_t from, int64_t to) {
  if (from == to || from < 0 || from >= itemCount() || to < 0 || to >= itemCount()) return;
  // The entry ends at index to in the final list: [A, B, C] moved from 0 to 2 becomes [B, C, A].
  Json e = columnItemCenter_[from];
  columnItemCenter_.erase(columnItemCenter_.begin() + from);
  columnItemCenter_.insert(columnItemCenter_.begin() + to, std::move(e));
  write();
}

void JWGridBookManager::moveColumnItemFromIndexToIndexInGroupIndex(int64_t from, int64_t to, int64_t groupIndex) {
  auto g = entry(groupIndex);
  if (!g) return;
  // Invalid indices leave the members unchanged, but the group is still stored and written.
  g->moveGroupItemFromIndex(from, to);
  store(g, groupIndex);
  write();
}

void JWGridBookManager::moveColumnItemFromIndexToGroupIndexInnerIndex(int64_t from, int64_t groupIndex,
                                                                      int64_t innerIndex) {
  auto moved = entry(from);
  auto target = entry(groupIndex);
  // Moving an entry into itself is refused.
  if (!moved || !target || from == groupIndex) return;
  // A single target entry becomes a group first, keeping its book as the first member.
  target->insertItem(moved, innerIndex);
  // Stored before the erase: with from 1 and groupIndex 3, the erase shifts the group to index 2,
  // so storing afterwards would hit the wrong slot.
  store(target, groupIndex);
  columnItemCenter_.erase(columnItemCenter_.begin() + from);
  write();
}

void JWGridBookManager::moveColumnItemFromGroupIndexInnerIndexToIndex(int64_t groupIndex, int64_t innerIndex,
                                                                      int64_t to) {
  auto g = entry(groupIndex);
  if (!g) return;
  auto member = g->groupItemAtIndex(innerIndex);
  if (!member) return;
  g->removeGroupItemAtIndex(innerIndex);
  // The group is saved even when it has no members left.
  store(g, groupIndex);
  // Out-of-range targets are clamped: -3 becomes 0, and 99 with 5 entries becomes 5, which
  // appends.
  to = std::clamp<int64_t>(to, 0, itemCount());
  columnItemCenter_.insert(columnItemCenter_.begin() + to, *member->proxyForJson());
  write();
}

// ==================================================================== sources

namespace {

template <class Apply>
void updateSource(JWGridBookManager& m, const std::string& bookId, const std::string& newSourceId, Apply apply) {
  int64_t g = -2, i = -2;
  auto book = m.getBookFromBookId(bookId, &g, &i);
  if (!book) return;
  // A hash-equal source id means nothing to do; an empty current source is always replaced.
  if (!book->bookSourceId().empty() && textutil::sameHash(book->bookSourceId(), newSourceId)) return;
  apply(*book);
  // The rebuilt single entry replaces the same slot, so a member stays in its group.
  auto item = std::make_shared<JWColumnItem>(book.get());
  // findBook reports -1 for a top-level book, which takes the top-level path.
  if (g >= 0)
    m.updateColumnAtGIndexInnerIndex(item, g, i);
  else
    m.updateColumnAtIndex(item, i);
}

}  // namespace

void JWGridBookManager::updateVQBookSource(const VQOLBookSite& site, const std::string& bookId) {
  // The site supplies the link, id, domain as the source name, the latest chapter and the update
  // time.
  updateSource(*this, bookId, site.sId(), [&](XRBook& b) {
    b.setBookSource(site.link());
    b.setBookSourceId(site.sId());
    b.setBookSourceName(site.domain());
    b.setLatestChapter(site.lastChapterName());
    b.setUpdateTime(site.getCalendarFormattedDateString());
  });
}

void JWGridBookManager::updateBookSource(const ZSBookSource& source, const std::string& bookId) {
  // The source supplies only the link, id and name; the latest chapter and update time stay as
  // they were.
  updateSource(*this, bookId, source.bookSourceId(), [&](XRBook& b) {
    b.setBookSource(source.link());
    b.setBookSourceId(source.bookSourceId());
    b.setBookSourceName(source.name());
  });
}

// ==================================================================== rescan and names

void JWGridBookManager::refreshBookRecord() {
  // Documents is scanned before Downloads, and the file is written once after both.
  addBookAtPath(base::Sandbox::documents().string());
  addBookAtPath(ToolUtility::libraryDirectory() + "/Downloads");
  write();
}

void JWGridBookManager::addBookAtPath(const std::string& folder) {
  // The names are gathered once and each file is one look-up; the items are appended without a
  // write each (refreshBookRecord writes once at its end).
  std::unordered_set<std::string> names;
  // Includes group members' books, so a book moved into a group is not added again.
  for (const auto& book : allBooks()) names.insert(book->bookName());
  JWBookManager::scanBookFolder(
      folder, [&](const std::string& name) { return names.count(name) > 0; },
      [&](const BookPtr& book) {
        // Adding the name here skips later files with the same name; the next folder's call
        // rebuilds the set from allBooks(), which already holds these entries.
        names.insert(book->bookName());
        columnItemCenter_.push_back(*std::make_shared<JWColumnItem>(book.get())->proxyForJson());
      });
}

uint64_t JWGridBookManager::bookSize(const std::string& fileName) const {
  return JWBookManager::manager().bookSize(fileName);
}

std::optional<std::string> JWGridBookManager::bookNameFromFullName(const std::string& fileName) {
  return JWBookManager::bookNameFromFullName(fileName);
}

std::optional<std::string> JWGridBookManager::getBookNameFromPath(const std::string& path) const {
  if (path.empty()) return std::nullopt;
  // An empty path gives nullopt without calling ToolUtility.
  return ToolUtility::getBookNameFromPath(path);
}

JWGridBookManager::BookPtr JWGridBookManager::getBookFromPath(const std::string& fullPath) const {
  auto book = std::make_shared<XRBook>();
  // The name stays empty if either step fails; the path is set regardless.
  if (auto name = getBookNameFromPath(fullPath))
    if (auto bare = bookNameFromFullName(*name)) book->setBookName(*bare);
  // The stored path is relative, which is what deleteBookDataByBook and isOnlineBookExist compare.
  book->setBookPath(JWBookManager::relativeBookPath(fullPath));
  return book;
}

void JWGridBookManager::deleteEpubUnzipFile(const std::string& relativeBookPath) {
  const std::string root = ToolUtility::libraryDirectory() + "/EpubReadData";
  const std::string folder = root + "/" + JWBookManager::hashName(relativeBookPath);
  // removeTree is given the EpubReadData root as its second argument.
  if (base::fileExists(folder)) base::removeTree(folder, root);
}

void JWGridBookManager::deleteOllineBookChapterFileWithBookId(const std::string& bookId) {
  JWBookManager::manager().deleteOllineBookChapterFileWithBookId(bookId);
}

// ==================================================================== house-ad tiles

bool JWGridBookManager::isBook(const XRBook& a, const XRBook& b) {
  // Tiles (extType 0 with adType not -1) hold an app URL as their path and are matched by path and
  // name; every other book is matched by bookId.
  if (a.extType() == 0 && a.adType() != -1)
    return textutil::sameHash(a.bookPath(), b.bookPath()) && textutil::sameHash(a.bookName(), b.bookName());
  return textutil::sameHash(a.bookId(), b.bookId());
}

void JWGridBookManager::addAdvertiseApp(const VQAdvertiseApp& app) {
  const int64_t kind = app.adType();
  // The tile is added only when JWBookManager::wantsAdvertiseTile approves it against the current
  // books.
  if (!JWBookManager::wantsAdvertiseTile(app, allBooks())) return;
  auto& defaults = base::UserDefaults::standard();
  XRBook tile;
  tile.setExtType(0);
  tile.setIsOnlineBook(true);
  tile.setBookShelfFlag(3);
  tile.setAdType(kind);
  tile.setBookPath(app.appURL());
  // Kinds 0 and 30 take fixed localized names; every other kind uses the app's own name.
  if (kind == 0)
    tile.setBookName(base::Bundle::localizedString("Software Center"));
  else if (kind == 30)
    tile.setBookName(base::Bundle::localizedString("Game Center"));
  else
    tile.setBookName(app.name());
  // Only kind 20 records a date, empty when getDate has none.
  if (kind == 20) tile.setCreatedDate(app.getDate().value_or(""));
  // Tiles go to the front of the shelf and are written at once.
  insertColumnItem(std::make_shared<JWColumnItem>(&tile), 0);
  // Kinds 20 and 40 record the app URL as true in user defaults, after the tile is inserted.
  if (kind == 20 || kind == 40) defaults.setBool(app.appURL(), true);
}

void JWGridBookManager::removeAdverseAppByType(int64_t adType) {
  // Works on a snapshot from allBooks(), so tiles inside groups are removed too, each located
  // again through isBook.
  for (const auto& b : allBooks())
    if (b->adType() == adType) removeColumnItemByBook(*b);
}

void JWGridBookManager::filterAdverseApp(const std::vector<std::shared_ptr<VQAdvertiseApp>>& apps) {
  // The kind is taken from the first app; an empty list or a null first app changes nothing.
  if (apps.empty() || !apps.front()) return;
  const int64_t kind = apps.front()->adType();
  for (const auto& b : allBooks()) {
    if (b->adType() != kind) continue;
    bool listed = std::any_of(apps.begin(), apps.end(), [&](const std::shared_ptr<VQAdvertiseApp>& a) {
      return a && textutil::sameHash(a->appURL(), b->bookPath());
    });
    // A tile of that kind whose path matches none of the apps' URLs is removed.
    if (!listed) removeColumnItemByBook(*b);
  }
}

// ==================================================================== recent list

JWGridBookManager::BookPtr JWGridBookManager::latestReadBookAtIndex(int64_t index) const {
  if (index < 0 || index >= latestReadBookCount()) return nullptr;
  // Decoded anew on each call.
  return bookOf(latestReadBookCenter_[index]);
}

void JWGridBookManager::insertLatestReadBook(const XRBook* book, int64_t index) {
  // An index equal to the count appends.
  if (!book || index < 0 || index > latestReadBookCount()) return;
  auto same = [&](const Json& e) {
    auto b = bookOf(e);
    // Online books are identified by bookId, local ones by bookPath.
    return book->isOnlineBook() ? b->bookId() == book->bookId() : b->bookPath() == book->bookPath();
  };
  auto it = std::find_if(latestReadBookCenter_.begin(), latestReadBookCenter_.end(), same);
  // Any earlier copy is removed first, so each book appears only once.
  if (it != latestReadBookCenter_.end()) latestReadBookCenter_.erase(it);
  // The list may have become shorter than the index asked for.
  index = std::min(index, latestReadBookCount());
  // For [A, B, C, D], inserting D at 4 first leaves [A, B, C], then index 3 gives [A, B, C, D]
  // again.
  latestReadBookCenter_.insert(latestReadBookCenter_.begin() + index, *book->proxyForJson());
  // This keeps at most four: inserting E at 0 into [A, B, C, D] gives five entries, and D at index
  // 4 is dropped.
  if (latestReadBookCount() >= 5) latestReadBookCenter_.erase(latestReadBookCenter_.begin() + 4);
  writeLatest();
}

void JWGridBookManager::removeLatestReadBookAtIndex(int64_t index) {
  if (index < 0 || index >= latestReadBookCount()) return;
  latestReadBookCenter_.erase(latestReadBookCenter_.begin() + index);
  writeLatest();
}

void JWGridBookManager::updateLatestReadBook() {
  latestReadBookCenter_.erase(std::remove_if(latestReadBookCenter_.begin(), latestReadBookCenter_.end(),
                                             [&](const Json& e) { return !getBookFromBookId(bookOf(e)->bookId()); }),
                              latestReadBookCenter_.end());
  writeLatest();
}
