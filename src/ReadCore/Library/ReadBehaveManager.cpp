/*
 * Keeps three records per book, on disk and in memory: the contents list ("_title.json"), the
 * bookmark list ("_mark.json") and the saved reading position ("_readenv.json"). A book path is
 * reduced to a record name, the part after a known folder marker; that name and the online flag
 * form the key, and they pick the folder and the file name. Contents and bookmark lists are loaded
 * from their files on first use and then cached. Every cache access holds mutex_, every save
 * replaces a whole file atomically, and a file that cannot be used is set aside. Saving or
 * deleting contents, and destroying the manager, advance a process-wide revision counter.
 */
#include "ReadCore/Library/ReadBehaveManager.h"

#include <atomic>
#include <filesystem>
#include <limits>

#include "Utilites/JWBaseDataObject.h"
#include "Utilites/ToolUtility.h"
#include "base/Files.h"
#include "base/Crypto.h"
#include "base/Json.h"
#include "base/Log.h"
#include "base/Shared.h"
#include "base/TextCodec.h"

namespace fs = std::filesystem;

namespace {

base::SharedSlot<ReadBehaveManager> gReadBehaveManagerSlot;

void removeFile(const std::string& file) {
  std::error_code ec;
  fs::remove(file, ec);
}

float percentOf(const nlohmann::json& dict) {
  double p = 0;
  JWBaseDataObject::readDouble(dict, "percent", p);
  return static_cast<float>(p);
}

}  // namespace

ReadBehaveManager& ReadBehaveManager::shareManager() {
  return *gReadBehaveManagerSlot.get([] { return std::make_shared<ReadBehaveManager>(); });
}

namespace {
std::atomic<uint64_t> gContentsRevision{0};
void contentsChanged() { gContentsRevision.fetch_add(1, std::memory_order_acq_rel); }
}  // namespace

// A caller that kept an earlier value can compare it with this one to learn that contents were
// saved or deleted, or that the manager was reset, since then; the counter is atomic, so no lock
// is taken.
uint64_t ReadBehaveManager::contentsRevision() { return gContentsRevision.load(std::memory_order_acquire); }

// The counter is bumped after the reset because any contents cached by the old instance are gone
// with it.
void ReadBehaveManager::destory() {
  gReadBehaveManagerSlot.reset();
  contentsChanged();
}

ReadBehaveManager::ReadBehaveManager() { base::createDirectories(recordDirectory(false)); }

// Markers are tried in table order, and the first one found in the path decides. The name is
// everything after the marker and its skip characters: "/d/VQOnlineReadData/42/c1.txt" gives
// "42/c1.txt", and ".../Documents/a.txt" gives "a.txt".
std::optional<std::string> ReadBehaveManager::recordNameFromPath(const std::string& path) {
  struct Marker {
    const char* text;
    size_t skip;  // characters after the marker that belong to it
  };
  static const Marker kMarkers[] = {
      {"ZSOnlineReadData", 1}, {"VQOnlineReadData", 1}, {"Application Support/Downloads/", 0}, {"Documents/", 0}};
  for (const auto& m : kMarkers) {
    auto p = path.find(m.text);
    if (p == std::string::npos) continue;
    size_t start = p + std::char_traits<char>::length(m.text) + m.skip;
    // A path that ends at its marker, such as ".../Documents/", has no name and so yields no
    // record.
    if (start >= path.size()) return std::nullopt;
    return path.substr(start);
  }
  return std::nullopt;
}

std::string ReadBehaveManager::recordDirectory(bool online) {
  return ToolUtility::libraryDirectory() + (online ? "/ReadCore/OnlineReadCore" : "/ReadCore");
}

// Only the last component of the name, plus the suffix, is held to 255 bytes; the part before the
// last slash is kept whole, so a name with slashes becomes a subfolder path.
std::string ReadBehaveManager::recordFileName(const std::string& recordName, const std::string& suffix) {
  constexpr size_t kNameLimit = 255;
  const size_t slash = recordName.rfind('/');
  const size_t last = slash == std::string::npos ? 0 : slash + 1;
  if (recordName.size() - last + suffix.size() <= kNameLimit) return recordName + suffix;
  // The start of the name, then "~" and the hash, leaving room for the longest suffix.
  constexpr size_t kHashDigits = 64;
  // 255 - 13 (the length of "_readenv.json", the longest of the three suffixes) - 1 (the "~") - 64
  // hex digits = 177, so a shortened component stays within 255 with any suffix.
  constexpr size_t kStartBytes = kNameLimit - std::char_traits<char>::length("_readenv.json") - 1 - kHashDigits;
  // The hash covers the whole record name, so two long names with the same opening bytes still map
  // to different files.
  return recordName.substr(0, last) + base::utf8Prefix(std::string_view(recordName).substr(last), kStartBytes) + "~" +
         base::sha256Hex(recordName) + suffix;
}

std::string ReadBehaveManager::filePathFor(const Key& key, const char* suffix) {
  return recordDirectory(key.first) + "/" + recordFileName(key.second, suffix);
}

namespace {

// Accepts a non-negative whole JSON number; a float such as 3.0, a negative number, a string or a
// null pointer fails.
bool isCount(const nlohmann::json* v) {
  return v && (v->is_number_unsigned() || (v->is_number_integer() && v->get<int64_t>() >= 0));
}

// A position or contents entry that can place the reader: a whole chapter or byte position,
// and a number (when present) for the offset and the percent.
bool isUsableEntry(const nlohmann::json& e, bool named) {
  // pos must be present and must be a whole count; a string name is required only when named is
  // set, as it is for contents entries.
  if (!e.is_object() || !isCount(JWBaseDataObject::member(e, "pos"))) return false;
  if (named) {
    auto name = JWBaseDataObject::member(e, "name");
    if (!name || !name->is_string()) return false;
  }
  // offset and percent may be absent, but if present each must be a number, whole or not.
  for (const char* key : {"offset", "percent"}) {
    auto v = JWBaseDataObject::member(e, key);
    if (v && !v->is_number()) return false;
  }
  return true;
}

}  // namespace

// No value means there is no usable record: there is no file, or the contents were rejected. An
// empty list means a mark file that had to be set aside. Otherwise the result holds the file's
// object entries in order.
std::optional<ReadBehaveManager::DictArray> ReadBehaveManager::loadList(const std::string& file, bool contents) {
  if (!base::fileExists(file)) return std::nullopt;
  DictArray list;
  auto text = base::readFile(file);
  auto json = text ? base::parseJsonLenient(*text) : std::nullopt;
  if (!json || !json->is_array()) {
    base::setAsideBrokenFile(file);
    // Contents are rebuilt from the book; bookmarks cannot be, and start empty.
    if (contents) return std::nullopt;
    return list;
  }
  if (contents) {
    // One entry that cannot name its chapter would give pages and positions another chapter's
    // name: the whole record is rebuilt instead.
    for (const auto& e : *json) {
      if (!isUsableEntry(e, true)) {
        base::setAsideBrokenFile(file);
        return std::nullopt;
      }
    }
  }
  // For contents, every entry is an object by now; for bookmarks, entries that are not objects are
  // skipped silently.
  for (const auto& e : *json)
    if (e.is_object()) list.push_back(e);
  return list;
}

// A failed write is only logged, and the callers still keep the new list in memory, so the cache
// can be ahead of the file.
void ReadBehaveManager::writeList(const std::string& file, const DictArray& list) {
  nlohmann::json array = nlohmann::json::array();
  for (const auto& e : list) array.push_back(e);
  if (!base::writeFileAtomically(file, base::writeJson(array))) base::logError("Cannot write " + file);
}

// Callers hold mutex_. A loaded list is cached, but a missing or rejected contents file is not, so
// each later call looks at the disk again.
ReadBehaveManager::DictArray* ReadBehaveManager::titleListLocked(const Key& key) {
  auto it = bookTitleCenter_.find(key);
  if (it != bookTitleCenter_.end()) return &it->second;
  auto list = loadList(filePathFor(key, "_title.json"), true);
  if (!list) return nullptr;
  return &(bookTitleCenter_[key] = std::move(*list));
}

// Works like titleListLocked, except that an unreadable file yields an empty list, and that list
// is cached.
ReadBehaveManager::DictArray* ReadBehaveManager::markListLocked(const Key& key) {
  auto it = bookMarkCenter_.find(key);
  if (it != bookMarkCenter_.end()) return &it->second;
  auto list = loadList(filePathFor(key, "_mark.json"), false);
  if (!list) return nullptr;
  return &(bookMarkCenter_[key] = std::move(*list));
}

// ---------------------------------------------------------------- contents

void ReadBehaveManager::saveBookTitleFilePathIsOnline(const TitleArray& titles, const std::string& path, bool online) {
  // An empty path, or one without any known marker, saves nothing and gives no sign of it.
  if (path.empty()) return;
  auto name = recordNameFromPath(path);
  if (!name) return;
  saveBookTitleFileNameIsOnline(titles, *name, online);
}

void ReadBehaveManager::saveBookTitleFileNameIsOnline(const TitleArray& titles, const std::string& recordName,
                                                      bool online) {
  if (recordName.empty()) return;
  DictArray list;
  list.reserve(titles.size());
  // Null titles are skipped, and the dictionaries are built before the lock is taken.
  for (const auto& t : titles)
    if (t) list.push_back(*t->proxyForJson());
  Key key{online, recordName};
  std::lock_guard<std::mutex> lock(mutex_);
  // The file is written before the cache is replaced, and the revision advances even if the write
  // failed.
  writeList(filePathFor(key, "_title.json"), list);
  bookTitleCenter_[key] = std::move(list);
  contentsChanged();
}

std::optional<ReadBehaveManager::TitleArray> ReadBehaveManager::getTitleArray(const std::string& path, bool online) {
  auto name = recordNameFromPath(path);
  if (!name) return std::nullopt;
  return getTitleArrayFromFileName(*name, online);
}

// No value means there is no usable contents record for this key; an empty array means a record
// with no entries.
std::optional<ReadBehaveManager::TitleArray> ReadBehaveManager::getTitleArrayFromFileName(const std::string& recordName,
                                                                                          bool online) {
  if (recordName.empty()) return std::nullopt;
  std::lock_guard<std::mutex> lock(mutex_);
  DictArray* list = titleListLocked({online, recordName});
  if (!list) return std::nullopt;
  TitleArray out;
  out.reserve(list->size());
  for (const auto& d : *list) out.push_back(JWBaseDataObject::withDictionary<JWBookTitle>(d));
  return out;
}

void ReadBehaveManager::deleteTitle(const std::string& path, bool online) {
  auto name = recordNameFromPath(path);
  if (!name) return;
  Key key{online, *name};
  std::lock_guard<std::mutex> lock(mutex_);
  bookTitleCenter_.erase(key);
  removeFile(filePathFor(key, "_title.json"));
  contentsChanged();
}

// ---------------------------------------------------------------- bookmarks

void ReadBehaveManager::saveBookMark(const std::shared_ptr<JWBookMark>& mark, const std::string& path, bool online) {
  // The mark is appended with no check for an equal or same-named mark, and the whole list is
  // rewritten.
  if (!mark || path.empty()) return;
  auto name = recordNameFromPath(path);
  if (!name) return;
  Key key{online, *name};
  std::lock_guard<std::mutex> lock(mutex_);
  DictArray* list = markListLocked(key);
  // With no bookmark file yet, an empty list is started in the cache for this key.
  if (!list) list = &bookMarkCenter_[key];
  list->push_back(*mark->proxyForJson());
  writeList(filePathFor(key, "_mark.json"), *list);
}

// No value comes back only when there is neither a cached list nor a file; a file that had to be
// set aside gives an empty array.
std::optional<ReadBehaveManager::MarkArray> ReadBehaveManager::getMarkArray(const std::string& path, bool online) {
  auto name = recordNameFromPath(path);
  if (!name) return std::nullopt;
  std::lock_guard<std::mutex> lock(mutex_);
  DictArray* list = markListLocked({online, *name});
  if (!list) return std::nullopt;
  MarkArray out;
  out.reserve(list->size());
  for (const auto& d : *list) out.push_back(JWBaseDataObject::withDictionary<JWBookMark>(d));
  return out;
}

// Callers hold mutex_ and have already changed the cached list. An emptied list removes both the
// cache entry and the file, so a book whose last bookmark is deleted has no record again.
void ReadBehaveManager::storeMarksLocked(const Key& key) {
  auto it = bookMarkCenter_.find(key);
  if (it == bookMarkCenter_.end()) return;
  if (it->second.empty()) {
    bookMarkCenter_.erase(it);
    removeFile(filePathFor(key, "_mark.json"));
  } else {
    writeList(filePathFor(key, "_mark.json"), it->second);
  }
}

void ReadBehaveManager::deleteMarkMarkNameIsOnline(const std::string& path, const std::string& markName, bool online) {
  auto name = recordNameFromPath(path);
  if (!name) return;
  Key key{online, *name};
  std::lock_guard<std::mutex> lock(mutex_);
  DictArray* list = markListLocked(key);
  if (!list) return;
  // Only the first bookmark with that name is removed; returning right after erase keeps the loop
  // off the invalidated iterator.
  for (auto it = list->begin(); it != list->end(); ++it) {
    std::string n;
    if (JWBaseDataObject::readString(*it, "name", n) && n == markName) {
      list->erase(it);
      storeMarksLocked(key);
      return;
    }
  }
}

void ReadBehaveManager::deleteMarkMarkIndexIsOnline(const std::string& path, int64_t markIndex, bool online) {
  if (markIndex < 0) return;
  auto name = recordNameFromPath(path);
  if (!name) return;
  Key key{online, *name};
  std::lock_guard<std::mutex> lock(mutex_);
  DictArray* list = markListLocked(key);
  // A negative index was turned away above, and an index past the end changes nothing.
  if (!list || static_cast<uint64_t>(markIndex) >= list->size()) return;
  list->erase(list->begin() + markIndex);
  storeMarksLocked(key);
}

void ReadBehaveManager::deleteAllMark(const std::string& path, bool online) {
  auto name = recordNameFromPath(path);
  if (!name) return;
  Key key{online, *name};
  std::lock_guard<std::mutex> lock(mutex_);
  bookMarkCenter_.erase(key);
  removeFile(filePathFor(key, "_mark.json"));
}

bool ReadBehaveManager::existMarkOfFile(const std::string& path, double fromPercent, double toPercent,
                                        int64_t* bookMarkIndex, bool online) {
  if (path.empty()) return false;
  auto name = recordNameFromPath(path);
  if (!name) return false;
  std::lock_guard<std::mutex> lock(mutex_);
  DictArray* list = markListLocked({online, *name});
  if (!list || list->empty()) return false;

  // The bookmark with the smallest percent at or after the page's start (and below 100); of
  // equal ones the first in the list. A page with a page after it ends where that one starts;
  // the book's last page (from = to) runs to the end.
  int64_t found = -1;
  double best = std::numeric_limits<double>::infinity();
  // For example, a page from 20 to 25 with marks at 30, 22 and 22.5 picks 22 (index 1); with only
  // the mark at 30, the check below drops it, since 30 is not below 25.
  for (size_t i = 0; i < list->size(); ++i) {
    double p = percentOf((*list)[i]);
    if (p >= fromPercent && p < 100 && p < best) {
      best = p;
      found = static_cast<int64_t>(i);
    }
  }
  // When from equals to, no upper bound applies: on a last page starting at 98, a mark at 99.5
  // still counts.
  if (found >= 0 && fromPercent != toPercent && !(best < toPercent)) found = -1;
  if (found < 0) return false;
  // The index is the mark's place in the cached list, which is the index
  // deleteMarkMarkIndexIsOnline takes.
  if (bookMarkIndex) *bookMarkIndex = found;
  return true;
}

// ---------------------------------------------------------------- saved position

void ReadBehaveManager::saveReadEnv(const std::shared_ptr<JWBookMark>& mark, const std::string& path,
                                    bool bOnlineBook) {
  if (!mark) return;
  auto name = recordNameFromPath(path);
  if (!name) return;
  Key key{bOnlineBook, *name};
  // The text is made before the lock is taken. The cache keeps the caller's mark object itself, so
  // later changes to that object show in getReadEnv but reach the file only on the next save.
  std::string text = *mark->jsonString();
  std::lock_guard<std::mutex> lock(mutex_);
  readEnvCenter_[key] = mark;
  std::string file = filePathFor(key, "_readenv.json");
  if (!base::writeFileAtomically(file, text)) base::logError("Cannot write " + file);
}

std::shared_ptr<JWBookMark> ReadBehaveManager::getReadEnv(const std::string& path, bool bOnlineBook) {
  auto name = recordNameFromPath(path);
  if (!name) return nullptr;
  Key key{bOnlineBook, *name};
  std::lock_guard<std::mutex> lock(mutex_);
  if (auto it = readEnvCenter_.find(key); it != readEnvCenter_.end()) return it->second;
  std::string file = filePathFor(key, "_readenv.json");
  if (!base::fileExists(file)) return nullptr;
  auto text = base::readFile(file);
  auto json = text ? base::parseJsonLenient(*text) : std::nullopt;
  // The file must hold one object with a whole pos, plus a numeric offset and percent where
  // present; no name is required.
  if (!json || !isUsableEntry(*json, false)) {
    // A position that cannot be read is no position: the reader falls back to the library's
    // percent, and the file is kept aside rather than overwritten.
    base::setAsideBrokenFile(file);
    return nullptr;
  }
  auto mark = JWBaseDataObject::withDictionary<JWBookMark>(*json);
  readEnvCenter_[key] = mark;
  return mark;
}

// After this, getReadEnv returns null for this path until the next saveReadEnv.
void ReadBehaveManager::deleteReadEnv(const std::string& path, bool online) {
  auto name = recordNameFromPath(path);
  if (!name) return;
  Key key{online, *name};
  std::lock_guard<std::mutex> lock(mutex_);
  readEnvCenter_.erase(key);
  removeFile(filePathFor(key, "_readenv.json"));
}
