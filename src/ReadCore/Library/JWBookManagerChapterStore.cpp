// The online chapter store of the library: chapter lists and chapter texts of online books.
#include <algorithm>
#include <cctype>
#include <filesystem>
#include <set>
#include <typeinfo>

#include <sys/stat.h>

#include "OnlineSources/Records/VQOLBookChapter.h"
#include "OnlineSources/Records/VQOLBookText.h"
#include "OnlineSources/Records/VQOLBookToc.h"
#include "OnlineSources/Records/ZSBookChapter.h"
#include "OnlineSources/Records/ZSBookText.h"
#include "OnlineSources/Records/ZSBookToc.h"
#include "OnlineSources/Records/YSBookChapterDetail.h"
#include "OnlineSources/Records/YSBookChapterList.h"
#include "OnlineSources/Records/YSBookText.h"
#include "ReadCore/Library/JWBookManager.h"
#include "ReadCore/Library/ReadBehaveManager.h"
#include "Utilites/ToolUtility.h"
#include "base/Files.h"
#include "base/Json.h"
#include "base/Log.h"

namespace fs = std::filesystem;

namespace {

// Accepts only the ASCII letters and digits, whatever the locale, so the characters allowed in a
// VQ book id do not depend on the C library's character classes.
bool isAsciiAlnum(char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

void refuse(const std::string& bookId) { base::logError("refused the book id \"" + bookId + "\" as a file name"); }

void refuseYS(int64_t nid, int64_t sort) {
  base::logError("refused the YS book " + std::to_string(nid) + " chapter " + std::to_string(sort) + " as a file name");
}

void writeRecord(const std::string& file, const JWBaseDataObject& record) {
  auto proxy = record.proxyForJson();
  if (!proxy) return;
  base::writeFileAtomically(file, base::writeJson(*proxy));
}

}  // namespace

// A ZS book id must be exactly 24 hexadecimal digits of either case; any other length or character
// is refused, so the id can be used as a file name as it stands.
bool JWBookManager::isValidZSBookId(const std::string& bookId) {
  return bookId.size() == 24 &&
         std::all_of(bookId.begin(), bookId.end(), [](char c) { return std::isxdigit(static_cast<unsigned char>(c)); });
}

bool JWBookManager::isValidVQBookId(const std::string& bookId) {
  // The id needs the "vq_" prefix and one to 197 more characters: "vq_" alone (length 3) and
  // anything over 200 characters fail, while "vq_a-1" passes.
  if (bookId.size() <= 3 || bookId.compare(0, 3, "vq_") != 0 || bookId.size() > 200) return false;
  return std::all_of(bookId.begin() + 3, bookId.end(), [](char c) { return isAsciiAlnum(c) || c == '_' || c == '-'; });
}

std::string JWBookManager::chapterListDirectory() {
  return ToolUtility::libraryDirectory() + "/ReadCore/OnlineReadCore";
}

// The id is checked against the format of the kind asked for, so a ZS id passed with vq set is
// refused and logged rather than used as a VQ folder name. With create false the path is only
// built, which lets the clear methods test for the folder without making it.
std::optional<std::string> JWBookManager::textFolder(const std::string& bookId, bool vq, bool create) {
  if (vq ? !isValidVQBookId(bookId) : !isValidZSBookId(bookId)) {
    refuse(bookId);
    return std::nullopt;
  }
  std::string folder = ToolUtility::libraryDirectory() + (vq ? "/VQOnlineReadData/" : "/ZSOnlineReadData/") + bookId;
  if (create) base::createDirectories(folder);
  return folder;
}

std::optional<std::string> JWBookManager::createZSBookPathWithBookid(const std::string& bookId) {
  return textFolder(bookId, false, true);
}

std::optional<std::string> JWBookManager::createVQBookPathWithBookid(const std::string& bookId) {
  return textFolder(bookId, true, true);
}

std::optional<std::string> JWBookManager::createOnlineBookPathWithBookid(int64_t nid) {
  if (!isValidYSNid(nid)) {
    refuse(std::to_string(nid));
    return std::nullopt;
  }
  std::string folder = ToolUtility::libraryDirectory() + "/YSOnlineReadData/" + std::to_string(nid);
  base::createDirectories(folder);
  return folder;
}

void JWBookManager::prepareYSOnlineReadPath() {
  base::createDirectories(ToolUtility::libraryDirectory() + "/YSOnlineReadData");
}

void JWBookManager::prepareYSOnlineReadCorePath() { base::createDirectories(chapterListDirectory()); }

// ==================================================================== chapter lists

std::optional<std::string> JWBookManager::tocFilePath(const std::string& bookId) const {
  // Both list kinds share one directory and one name pattern, "<id>_toc.json", so either id format
  // is accepted here; the save methods check the exact kind before calling.
  if (!isValidZSBookId(bookId) && !isValidVQBookId(bookId)) {
    refuse(bookId);
    return std::nullopt;
  }
  return chapterListDirectory() + "/" + bookId + "_toc.json";
}

void JWBookManager::saveOnlineBookChapterListWithBookId(const ZSBookToc& toc, const std::string& bookId) {
  if (!isValidZSBookId(bookId)) return refuse(bookId);
  // Both cached kinds for this file are dropped before the rewrite; the dereference relies on the
  // id having just passed the ZS check, which tocFilePath also accepts.
  forgetChapterList(*tocFilePath(bookId));
  writeRecord(*tocFilePath(bookId), toc);
  // Once a new list is stored, the book's entry in ReadBehaveManager is handed to deleteTitle,
  // keyed by the book's path.
  if (auto book = getBookFromBookId(bookId))
    ReadBehaveManager::shareManager().deleteTitle(book->bookPath(), book->isOnlineBook());
}

void JWBookManager::saveVQOnlineBookChapterList(const VQOLBookToc& toc, const std::string& bookId) {
  if (!isValidVQBookId(bookId)) return refuse(bookId);
  forgetChapterList(*tocFilePath(bookId));
  writeRecord(*tocFilePath(bookId), toc);
  if (auto book = getBookFromBookId(bookId))
    ReadBehaveManager::shareManager().deleteTitle(book->bookPath(), book->isOnlineBook());
}

// A missing file returns nothing without a log; a file that exists but does not parse, or parses
// to something other than a JSON object, is logged and also counts as missing. Lenient or strict
// parsing is chosen per caller.
std::optional<nlohmann::json> JWBookManager::readTextFile(const std::string& file, bool lenient) const {
  if (!base::fileExists(file)) return std::nullopt;
  auto text = base::readFile(file);
  if (!text) return std::nullopt;
  auto json = lenient ? base::parseJsonLenient(*text) : base::parseJsonStrict(*text);
  if (!json || !json->is_object()) {
    base::logError("unreadable stored file " + file + " counts as missing");
    return std::nullopt;
  }
  return json;
}

template <class T>
std::shared_ptr<const T> JWBookManager::chapterListFromFile(const std::string& file) {
  // Both kinds of list may be read from one file: each kind is kept apart.
  const std::string key = file + "#" + typeid(T).name();
  struct stat st {};
  // A file that cannot be stat-ed counts as missing, and any cached list for it is dropped.
  if (::stat(file.c_str(), &st) != 0) {
    forgetChapterList(file);
    return nullptr;
  }
  // The stamp joins inode, size and modification time, for example inode 12, size 300, mtime 40 s
  // and 5 ns give "12:300:40.5". An atomic rewrite or a change of size or time changes it, and the
  // cached list is then rebuilt.
  const std::string stamp = std::to_string(st.st_ino) + ":" + std::to_string(st.st_size) + ":" +
                            std::to_string(st.st_mtim.tv_sec) + "." + std::to_string(st.st_mtim.tv_nsec);
  std::lock_guard<std::recursive_mutex> lock(mutex_);
  if (auto it = chapterListCache_.find(key); it != chapterListCache_.end()) {
    // The cache holds lists under a common base pointer; the cast gives back the exact type that
    // the key names.
    if (it->second.stamp == stamp) return std::dynamic_pointer_cast<const T>(it->second.list);
    chapterListCache_.erase(it);
  }
  // The list is a copy of server data: a file that holds none is set aside and fetched again.
  std::optional<Json> json;
  // Only a regular file is read; a directory or other node at the path leaves json empty and is
  // treated as damage below.
  if (S_ISREG(st.st_mode)) {
    if (auto text = base::readFile(file)) json = base::parseJsonLenient(*text);
  }
  const Json* chapters = nullptr;
  if (json && json->is_object()) {
    auto it = json->find("chapters");
    if (it != json->end() && it->is_array()) chapters = &*it;
  }
  if (!chapters) {
    base::logError("the stored chapter list " + file + " is unusable");
    base::setAsideBrokenFile(file);
    return nullptr;
  }
  // The list is built from the whole document, but only after the "chapters" array has been found;
  // a document without that array never reaches initWithDictionary.
  auto list = std::make_shared<T>();
  list->initWithDictionary(*json);
  if (list->chapters().empty()) {
    // A list without a chapter cannot place the reader: it counts as missing, and is rewritten
    // by the next fetch. One whose entries are all of the wrong type is damage.
    if (!chapters->empty()) base::setAsideBrokenFile(file);
    return nullptr;
  }
  // Only a list with at least one chapter is cached, so an empty or broken file is looked at again
  // on every call.
  chapterListCache_[key] = CachedChapterList{stamp, list};
  return list;
}

std::shared_ptr<ZSBookToc> JWBookManager::getOnlineBookChapterListWithBookId(const std::string& bookId) {
  auto file = tocFilePath(bookId);
  if (!file) return std::make_shared<ZSBookToc>();
  auto list = chapterListFromFile<ZSBookToc>(*file);
  // The caller gets its own copy of the cached list, so changes to it do not reach the cache; an
  // invalid id, a missing file or an unusable file all give an empty list rather than null.
  return list ? std::make_shared<ZSBookToc>(*list) : std::make_shared<ZSBookToc>();
}

std::shared_ptr<VQOLBookToc> JWBookManager::getVQOnlineBookChapterListWithBookId(const std::string& bookId) {
  auto file = tocFilePath(bookId);
  if (!file) return std::make_shared<VQOLBookToc>();
  auto list = chapterListFromFile<VQOLBookToc>(*file);
  return list ? std::make_shared<VQOLBookToc>(*list) : std::make_shared<VQOLBookToc>();
}

// Both kinds are dropped because the file name alone does not tell which kind was read from it.
void JWBookManager::forgetChapterList(const std::string& file) {
  std::lock_guard<std::recursive_mutex> lock(mutex_);
  chapterListCache_.erase(file + "#" + typeid(VQOLBookToc).name());
  chapterListCache_.erase(file + "#" + typeid(ZSBookToc).name());
}

// A source id that matches no book in the library gives an empty list.
std::shared_ptr<ZSBookToc> JWBookManager::getOnlineBookChapterListWithBookSourceId(const std::string& sourceId) {
  auto book = getBookFromBookSourceId(sourceId);
  if (!book) return std::make_shared<ZSBookToc>();
  return getOnlineBookChapterListWithBookId(book->bookId());
}

std::shared_ptr<VQOLBookToc> JWBookManager::getVQOnlineBookChapterListWithBookSourceId(const std::string& sourceId) {
  auto book = getBookFromBookSourceId(sourceId);
  if (!book) return std::make_shared<VQOLBookToc>();
  return getVQOnlineBookChapterListWithBookId(book->bookId());
}

void JWBookManager::deleteOllineBookChapterFileWithBookId(const std::string& bookId) {
  auto file = tocFilePath(bookId);
  if (!file) return;
  forgetChapterList(*file);
  std::error_code ec;
  // A missing file is not an error: the error code is taken and ignored.
  fs::remove(*file, ec);
}

// ==================================================================== chapter texts

void JWBookManager::saveOnlineBookTextWithbookId(const std::shared_ptr<ZSBookText>& text, const std::string& bookId) {
  if (!text) return;
  auto folder = textFolder(bookId, false, true);
  if (!folder) return;
  // Each chapter text is stored under the hash of its source address, the same name the readers
  // build from the chapter's link.
  writeRecord(*folder + "/" + hashName(text->sourceURL()), *text);
}

void JWBookManager::saveVQOnlineBookText(const std::shared_ptr<VQOLBookText>& text, const std::string& bookId) {
  if (!text) return;
  auto folder = textFolder(bookId, true, true);
  if (!folder) return;
  writeRecord(*folder + "/" + hashName(text->sourceURL()), *text);
}

bool JWBookManager::isChapterTextExistWithBookId(const ZSBookChapter* chapter, const std::string& bookId) {
  return getOnlineBookTextWithChapter(chapter, bookId) != nullptr;
}

bool JWBookManager::isVQChapterTextExist(const VQOLBookChapter* chapter, const std::string& bookId) {
  return getVQOnlineBookTextWithChapter(chapter, bookId) != nullptr;
}

std::shared_ptr<ZSBookText> JWBookManager::getOnlineBookTextWithChapter(const ZSBookChapter* chapter,
                                                                        const std::string& bookId) {
  if (!chapter || bookId.empty()) return nullptr;
  // Reading also creates the book's folder, since create is true here.
  auto folder = textFolder(bookId, false, true);
  if (!folder) return nullptr;
  // ZS texts are parsed leniently and VQ texts strictly, so a VQ file that only the lenient parser
  // accepts counts as missing.
  auto json = readTextFile(*folder + "/" + hashName(chapter->link()), true);
  if (!json) return nullptr;
  return JWBaseDataObject::withDictionary<ZSBookText>(*json);
}

std::shared_ptr<VQOLBookText> JWBookManager::getVQOnlineBookTextWithChapter(const VQOLBookChapter* chapter,
                                                                            const std::string& bookId) {
  if (!chapter || bookId.empty()) return nullptr;
  auto folder = textFolder(bookId, true, true);
  if (!folder) return nullptr;
  auto json = readTextFile(*folder + "/" + hashName(chapter->chapterURL()), false);
  if (!json) return nullptr;
  return JWBaseDataObject::withDictionary<VQOLBookText>(*json);
}

void JWBookManager::clearChaptersWithBookId(const std::string& bookId) {
  auto folder = textFolder(bookId, false, false);
  if (folder && base::fileExists(*folder))
    base::removeTree(*folder, ToolUtility::libraryDirectory() + "/ZSOnlineReadData");
}

void JWBookManager::clearVQChaptersWithBookId(const std::string& bookId) {
  auto folder = textFolder(bookId, true, false);
  if (folder && base::fileExists(*folder))
    base::removeTree(*folder, ToolUtility::libraryDirectory() + "/VQOnlineReadData");
}

void JWBookManager::clearSwapChapterOfBook(const XRBook& book) {
  if (!book.isOnlineBook()) return;
  const bool vq = book.isVQOnlineBook();
  auto folder = textFolder(book.bookId(), vq, true);
  if (!folder) return;
  // The reading position comes from the read environment keyed by the book's text folder; with no
  // environment nothing is removed.
  auto env = ReadBehaveManager::shareManager().getReadEnv(*folder, book.isOnlineBook());
  if (!env) return;
  const int64_t p = static_cast<int64_t>(env->pos());

  // The addresses of chapters p-1, p, p+1 (those inside the list).
  std::vector<std::string> links;
  int64_t count = 0;
  if (vq) {
    auto toc = getVQOnlineBookChapterListWithBookId(book.bookId());
    count = static_cast<int64_t>(toc->chapters().size());
    for (auto& c : toc->chapters()) links.push_back(c->chapterURL());
  } else {
    auto toc = getOnlineBookChapterListWithBookId(book.bookId());
    count = static_cast<int64_t>(toc->chapters().size());
    for (auto& c : toc->chapters()) links.push_back(c->link());
  }
  // An empty chapter list gives count 0, so every position returns here and nothing is deleted.
  if (p < 0 || p >= count) return;  // a position the list does not hold: keep everything

  // Existence is tested by reading and parsing the stored text, so a file that cannot be parsed is
  // not kept.
  auto stored = [&](int64_t i) {
    if (vq) {
      VQOLBookChapter c;
      c.setChapterURL(links[i]);
      return isVQChapterTextExist(&c, book.bookId());
    }
    ZSBookChapter c;
    c.setLink(links[i]);
    return isChapterTextExistWithBookId(&c, book.bookId());
  };
  std::set<std::string> keep;
  const bool current = stored(p);
  if (current) keep.insert(hashName(links[p]));
  if (p > 0 && stored(p - 1)) keep.insert(hashName(links[p - 1]));
  // Example: with 10 chapters and p = 4, the texts of chapters 3, 4 and 5 are kept if stored; if
  // chapter 4 is not stored, only 3 can stay. At p = 0 there is no previous chapter, and at p = 9
  // no next one.
  if (current && p + 1 < count && stored(p + 1)) keep.insert(hashName(links[p + 1]));

  // Remove everything else; the kept files are never rewritten, so none can be lost midway.
  std::error_code ec;
  // Paths are collected first and removed after the loop, so the directory is not changed while it
  // is being iterated. Any entry not named in keep goes, whole subfolders included, bounded by the
  // book's folder.
  std::vector<fs::path> doomed;
  for (fs::directory_iterator it(*folder, ec), end; !ec && it != end; it.increment(ec))
    if (!keep.count(it->path().filename().string())) doomed.push_back(it->path());
  for (const auto& path : doomed) base::removeTree(path, *folder);
}

void JWBookManager::clearSwapChapterOfBooks(const std::vector<int64_t>& indexes) {
  std::vector<BookPtr> books;
  // All indexes are resolved to books before any clearing starts; an index that yields no book is
  // skipped.
  for (auto i : indexes)
    if (auto b = bookAtIndex(i)) books.push_back(b);
  for (const auto& b : books) clearSwapChapterOfBook(*b);
}

// ==================================================================== YS books

void JWBookManager::saveOnlineBookChapterListWithNid(const YSBookChapterList& list, int64_t nid) {
  if (!isValidYSNid(nid)) return refuse(std::to_string(nid));
  base::createDirectories(chapterListDirectory());
  // YS chapter lists are stored in the same directory as the ZS and VQ lists, named
  // "<nid>_title.json".
  writeRecord(chapterListDirectory() + "/" + std::to_string(nid) + "_title.json", list);
}

std::shared_ptr<YSBookChapterList> JWBookManager::getOnlineBookChapterListWithNid(int64_t nid) {
  auto list = std::make_shared<YSBookChapterList>();
  // An invalid nid, a missing file or an unreadable file all give an empty list, never null.
  if (!isValidYSNid(nid)) {
    refuse(std::to_string(nid));
    return list;
  }
  if (auto json = readTextFile(chapterListDirectory() + "/" + std::to_string(nid) + "_title.json", true))
    list->initWithDictionary(*json);
  return list;
}

std::optional<std::string> JWBookManager::ysTextFile(int64_t sort, int64_t nid, bool create) {
  if (!isValidYSNid(nid) || !isValidYSSort(sort)) {
    refuseYS(nid, sort);
    return std::nullopt;
  }
  std::string folder = ToolUtility::libraryDirectory() + "/YSOnlineReadData/" + std::to_string(nid);
  if (create) base::createDirectories(folder);
  // Each YS text is one file named by its chapter sort number inside a folder named by the nid,
  // for example nid 42 and sort 7 give ".../YSOnlineReadData/42/7".
  return folder + "/" + std::to_string(sort);
}

void JWBookManager::saveOnlineBookTextWithNid(const std::shared_ptr<YSBookText>& text, int64_t nid) {
  if (!text) return;
  auto file = ysTextFile(text->sort(), nid, true);
  if (!file) return;
  writeRecord(*file, *text);
  // After each saved text, the recorded highest chapter number is raised if this chapter is beyond
  // it.
  saveCurrentMaxChapterSort(text->sort(), nid);
}

std::shared_ptr<YSBookText> JWBookManager::getOnlineBookTextInSort(int64_t sort, int64_t nid) {
  auto file = ysTextFile(sort, nid, true);
  if (!file) return nullptr;
  auto json = readTextFile(*file, true);
  if (!json) return nullptr;
  return JWBaseDataObject::withDictionary<YSBookText>(*json);
}

bool JWBookManager::isChapterTextExistWithNid(const YSBookChapterDetail* chapter, int64_t nid) {
  if (!chapter) return false;
  return getOnlineBookTextInSort(chapter->sort(), nid) != nullptr;
}

int64_t JWBookManager::getCurrentMaxChapterSortWithNid(int64_t nid) {
  {
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    // A cached value wins over the file; the lock is dropped before any file work.
    if (auto it = onlineBookMaxSortDic_.find(nid); it != onlineBookMaxSortDic_.end()) return it->second;
  }
  auto folder = createOnlineBookPathWithBookid(nid);
  if (!folder) return 1;
  const std::string file = *folder + "/currentMaxChapterSort";
  // With no file the answer is 1, and a file without a usable "currentMaxSort" gives 0, the
  // starting value. A value read from the file is not put into the cache.
  if (!base::fileExists(file)) return 1;
  auto text = base::readFile(file);
  auto json = text ? base::parseJsonLenient(*text) : std::nullopt;
  if (!json || !json->is_object()) return 1;
  int64_t sort = 0;
  JWBaseDataObject::readInt(*json, "currentMaxSort", sort);
  return sort;
}

void JWBookManager::saveCurrentMaxChapterSort(int64_t sort, int64_t nid) {
  if (!isValidYSNid(nid)) return refuse(std::to_string(nid));
  // Only a higher number is written: with 5 recorded, saving 5 does nothing and 6 writes and
  // caches. With no file the current value is 1, so sort 1 is never written.
  if (getCurrentMaxChapterSortWithNid(nid) >= sort) return;
  auto folder = createOnlineBookPathWithBookid(nid);
  if (!folder) return;
  nlohmann::json out = nlohmann::json::object();
  out["currentMaxSort"] = sort;
  base::writeFileAtomically(*folder + "/currentMaxChapterSort", base::writeJson(out));
  std::lock_guard<std::recursive_mutex> lock(mutex_);
  // The cache is updated only after the file has been written, under the same recursive mutex used
  // by the reads.
  onlineBookMaxSortDic_[nid] = sort;
}
