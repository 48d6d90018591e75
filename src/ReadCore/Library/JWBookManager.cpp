/*
 * Keeps the reading library as two in-memory lists of JSON entries, the shelf (booksArray_) and
 * the recently read books (latestReadBookCenter_), each mirrored to a JSON file under the library
 * directory and guarded by one recursive mutex. start() loads both files, repairs and prunes
 * entries, rescans the Documents and Downloads folders and writes the shelf back. Every change
 * takes the lock, edits the list, then rewrites the file; helpers ending in "Locked" expect the
 * caller to hold the mutex already. A background rescan reads the folders on a worker and merges
 * what it found on the main thread. Deleting an entry removes its files and reading records only
 * when no remaining entry still names them.
 */
#include "ReadCore/Library/JWBookManager.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <unordered_set>

#include "OnlineSources/Records/VQOLBook.h"
#include "OnlineSources/Records/VQOLBookSite.h"
#include "OnlineSources/Records/YSBookDetail.h"
#include "OnlineSources/Records/ZSBookDetail.h"
#include "OnlineSources/Records/ZSBookSource.h"
#include "ReadCore/Library/ReadBehaveManager.h"
#include "ReadCore/Parsers/JWEpubParser.h"
#include "Store/Records/VQBookDetail.h"
#include "Utilites/JWBaseDataObject.h"
#include "Utilites/ToolUtility.h"
#include "base/Files.h"
#include "base/Dispatch.h"
#include "base/Notifications.h"
#include "base/Hash.h"
#include "base/Json.h"
#include "base/Log.h"
#include "base/Sandbox.h"
#include "base/TextCodec.h"
#include "base/Shared.h"
#include "Utilites/TextHelpers.h"
#include "Utilites/NotificationNames.h"

namespace fs = std::filesystem;

namespace {

// The single manager; manager() fills it on first use.
base::SharedSlot<JWBookManager> gJWBookManagerSlot;

// The complete elements at the front of a JSON array whose text breaks off or is damaged
// further on: every top-level element that parses on its own, up to the first that does not.
std::vector<nlohmann::json> salvageArray(const std::string& text) {
  std::vector<nlohmann::json> out;
  size_t i = 0;
  // A UTF-8 byte order mark at the front is skipped before looking for the opening bracket.
  if (text.compare(0, 3, "\xEF\xBB\xBF") == 0) i = 3;
  while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i]))) ++i;
  // Text that is not an array at its top level yields an empty list.
  if (i >= text.size() || text[i] != '[') return out;
  ++i;
  // depth counts brackets opened inside the outer array; start is where the current top-level
  // element began, or npos between elements.
  int depth = 0;
  bool inString = false, escape = false;
  size_t start = std::string::npos;
  for (; i < text.size(); ++i) {
    char c = text[i];
    // Inside a string, brackets and quotes are only text; a backslash makes the next character,
    // such as an escaped quote, not end the string.
    if (inString) {
      if (escape)
        escape = false;
      else if (c == '\\')
        escape = true;
      else if (c == '"')
        inString = false;
      continue;
    }
    if (c == '"') {
      inString = true;
      continue;
    }
    // Only objects and arrays are tracked, so bare numbers, strings or literals between elements
    // are passed over and never kept.
    if (c == '{' || c == '[') {
      if (depth == 0) start = i;
      ++depth;
    } else if (c == '}' || c == ']') {
      if (depth == 0) break;  // the end of the outer array
      if (--depth == 0 && start != std::string::npos) {
        // Each finished element is parsed on its own. The first one that fails ends the salvage,
        // so later elements are lost even if they are whole. For `[{"a":1},{"b":` the second
        // object never closes, the loop runs out and only {"a":1} is returned.
        auto e = base::parseJsonStrict(std::string_view(text).substr(start, i + 1 - start));
        if (!e) break;
        // An element that parses as an array is dropped; only objects become entries.
        if (e->is_object()) out.push_back(std::move(*e));
        start = std::string::npos;
      }
    }
  }
  return out;
}

// Both paths are made absolute, resolved through the parts that exist and normalized, then
// compared as text. The slash added to the folder keeps "/docs2/x" from counting as inside
// "/docs"; the length test makes the folder itself not count as inside it.
bool isInsideFolder(const fs::path& path, const fs::path& folder) {
  std::error_code ec;
  fs::path p = fs::weakly_canonical(fs::absolute(path, ec), ec).lexically_normal();
  fs::path r = fs::weakly_canonical(fs::absolute(folder, ec), ec).lexically_normal();
  std::string ps = p.string(), rs = r.string();
  while (rs.size() > 1 && rs.back() == '/') rs.pop_back();
  return ps.rfind(rs + "/", 0) == 0 && ps.size() > rs.size() + 1;
}

// A file name shown in a log line: bytes outside printable ASCII as \xNN.
std::string printableName(const std::string& name) {
  // Each unprintable byte becomes four characters from its two nibbles: the byte 0xC3 prints as
  // \xC3.
  static const char* hex = "0123456789ABCDEF";
  std::string out;
  for (unsigned char c : name) {
    if (c >= 0x20 && c < 0x7F) {
      out += static_cast<char>(c);
    } else {
      out += "\\x";
      out += hex[c >> 4];
      out += hex[c & 0xF];
    }
  }
  return out;
}

// A book name used as one folder name: non-empty, no "/", not "." or "..".
bool isSingleComponent(const std::string& name) {
  // An embedded NUL is refused as well, since the name is joined into a path and would cut it
  // short.
  return !name.empty() && name != "." && name != ".." && name.find('/') == std::string::npos &&
         name.find('\0') == std::string::npos;
}

// The bookmarks, contents and reading position kept for `book`.
void deleteReadingRecords(const XRBook& book) {
  // All three records are keyed by the book's relative path together with its online flag.
  auto& behave = ReadBehaveManager::shareManager();
  behave.deleteAllMark(book.bookPath(), book.isOnlineBook());
  behave.deleteTitle(book.bookPath(), book.isOnlineBook());
  behave.deleteReadEnv(book.bookPath(), book.isOnlineBook());
}

// The background rescan queued and not yet begun, with what runs when its books joined: a rescan
// asked for meanwhile is that one (it reads the folders after the file it was asked for came),
// so that a steady stream of uploads keeps at most one rescan running and one waiting. Only the
// queued block holds the list: dropped unrun (the program's end), it leaves none waiting.
struct WaitingRescan {
  // Guards dones for the enqueuing callers and the starting worker.
  std::mutex m;
  // Only a weak pointer: the queued task owns the list, so once the task has taken it, or has been
  // destroyed unrun, lock() returns null and the next request queues a new rescan.
  std::weak_ptr<std::vector<std::function<void()>>> dones;
};
WaitingRescan& waitingRescan() {
  static auto* w = new WaitingRescan();  // workers may still use it while statics go
  return *w;
}

}  // namespace

// ==================================================================== creation and files

JWBookManager& JWBookManager::manager() {
  // start() runs inside the creating callback, so loading and repair happen exactly once, before
  // any caller gets the manager.
  return *gJWBookManagerSlot.get([] {
    auto m = std::make_shared<JWBookManager>();
    m->start();
    return m;
  });
}

JWBookManager::JWBookManager() = default;

std::string JWBookManager::libraryFilePath() { return ToolUtility::libraryDirectory() + "/ReadCore/bookrecord.json"; }

void JWBookManager::sweepInterruptedWork() {
  // Stale temporary files under the home are swept; the documents folder gets its own sweep only
  // when it is a symbolic link.
  const fs::path home = base::Sandbox::home();
  base::sweepStaleTemporaries(home);
  std::error_code ec;
  if (fs::is_symlink(base::Sandbox::documents(), ec)) base::sweepStaleTemporaries(base::Sandbox::documents());
  // Leftovers from EPUB unpacking by processes that are no longer running are cleared out.
  base::sweepLeftoversOfDeadProcesses(JWEpubParser::epubDataDirectory(), JWEpubParser::kUnpackingForm);
}

std::string JWBookManager::latestReadFilePath() {
  return ToolUtility::libraryDirectory() + "/ReadCore/latestReadrecord.json";
}

std::string JWBookManager::hashName(const std::string& text) { return base::hashString(text); }

std::string JWBookManager::relativeBookPath(const std::string& fullPath) {
  // A path below the home is stored relative to it; otherwise ToolUtility's relative form is used,
  // and failing both the full path is kept unchanged.
  if (auto below = ToolUtility::pathBelowHome(fullPath)) return *below;
  return ToolUtility::getBookRelativePath(fullPath).value_or(fullPath);
}

void JWBookManager::start() {
  std::lock_guard<std::recursive_mutex> lock(mutex_);
  // The ReadCore folder has to exist before either list file can be written.
  base::createDirectories(ToolUtility::libraryDirectory() + "/ReadCore");
  prepareYSOnlineReadPath();
  prepareYSOnlineReadCorePath();
  // The steps below run in order: online books are given paths before anything reads bookPath.
  // Misnamed entries are repaired before the rescan, because the rescan matches files by name and
  // would add a second entry for a file whose entry still carries the wrong name. Missing files
  // are dropped before the rescan too.
  booksArray_ = loadList(libraryFilePath(), nullptr);
  giveOnlineBooksTheirPaths();
  clearHouseAdKindOfBooks();
  repairBooksNamedFromTheHome();
  dropBooksWithoutFiles();
  updateBookfile();
  // The shelf is written even when nothing changed, so repairs and rescan results are saved.
  writeBooksLocked();
  latestReadBookCenter_ = loadList(latestReadFilePath(), nullptr);
  // The recent list is repaired without dropping repeats and written only when at least one entry
  // was renamed or dropped.
  if (repairBooksNamedFromTheHome(latestReadBookCenter_, false) > 0) writeLatestLocked();
  removeAdverseAppByType(80);
}

// A missing file gives an empty list with wasBroken left false. A file that exists but is not
// regular, or cannot be read, is set aside and reported as broken. A parsed array keeps only its
// object elements. Anything else goes through salvageArray.
std::vector<nlohmann::json> JWBookManager::loadList(const std::string& file, bool* wasBroken) {
  if (wasBroken) *wasBroken = false;
  std::error_code ec;
  if (!fs::exists(fs::symlink_status(file, ec))) return {};
  auto text = fs::is_regular_file(file, ec) ? base::readFile(file) : std::nullopt;
  if (!text) {
    // There but unreadable (permissions, a failing disk): what it holds must survive this
    // run, so it is moved aside before anything is written in its place, or never written.
    if (wasBroken) *wasBroken = true;
    if (base::setAsideBrokenFile(file)) {
      base::logError("library file " + fs::path(file).filename().string() +
                     " could not be read; the rescan starts a new one beside it");
    } else {
      base::logError("library file " + file + " could not be read nor set aside; it is left alone and not written");
      // A held file is never written for the rest of this run (mayWrite checks this list), so its
      // unreadable contents are not overwritten by an empty list.
      heldFiles_.push_back(file);
    }
    return {};
  }
  std::vector<Json> list;
  // The lenient parse is tried first; only when it fails or yields something other than an array
  // is the text salvaged.
  if (auto json = base::parseJsonLenient(*text); json && json->is_array()) {
    for (auto& e : *json)
      if (e.is_object()) list.push_back(std::move(e));
    return list;
  }
  // Damaged: keep the file beside, and whatever entries can still be read from it.
  list = salvageArray(*text);
  base::setAsideBrokenFile(file);
  base::logError("library file " + fs::path(file).filename().string() + " was damaged; kept " +
                 std::to_string(list.size()) + " entries");
  if (wasBroken) *wasBroken = true;
  return list;
}

bool JWBookManager::mayWrite(const std::string& file) const {
  return std::find(heldFiles_.begin(), heldFiles_.end(), file) == heldFiles_.end();
}

void JWBookManager::writeBooksLocked() const {
  // libraryWriteFailed_ remembers the previous write's result. The notification is posted only
  // when a failure follows a success, and any success clears the flag: with the results fail,
  // fail, ok, fail it is posted twice.
  if (!mayWrite(libraryFilePath())) return;
  Json array = Json::array();
  for (const auto& e : booksArray_) array.push_back(e);
  const bool failed = !base::writeFileAtomically(libraryFilePath(), base::writeJson(array));
  const bool news = failed && !libraryWriteFailed_;
  libraryWriteFailed_ = failed;
  // Said once per run of failures (a full disk fails every write), on the main thread.
  if (news) {
    base::async(base::Queue::Main, [] { base::NotificationCenter::defaultCenter().post(notify::kLibrarySaveFailed); });
  }
}

void JWBookManager::writeLatestLocked() const {
  // The recent list is written the same way, but a failed write is not reported.
  if (!mayWrite(latestReadFilePath())) return;
  Json array = Json::array();
  for (const auto& e : latestReadBookCenter_) array.push_back(e);
  base::writeFileAtomically(latestReadFilePath(), base::writeJson(array));
}

void JWBookManager::reLoad() {
  std::lock_guard<std::recursive_mutex> lock(mutex_);
  // Replaces the shelf with the file's contents, without the repairs or the rescan that start()
  // does; an unreadable file leaves the shelf empty.
  booksArray_ = loadList(libraryFilePath(), nullptr);
}

void JWBookManager::removeBookRecordFile() {
  std::error_code ec;
  // Only the file is removed; the in-memory shelf stays, and the next write recreates the file.
  fs::remove(libraryFilePath(), ec);
}

// ==================================================================== rescan

void JWBookManager::updateBookfile() {
  // Documents is scanned before Downloads, so a name found in both gets its entry from Documents.
  addBookAtPath(base::Sandbox::documents().string());
  addBookAtPath(ToolUtility::libraryDirectory() + "/Downloads");
}

void JWBookManager::updateBookfileAndWrite() {
  std::lock_guard<std::recursive_mutex> lock(mutex_);
  const size_t before = booksArray_.size();
  updateBookfile();
  // A rescan only appends, so an unchanged count means nothing new was found and no write is
  // needed.
  if (booksArray_.size() != before) writeBooksLocked();
}

void JWBookManager::addBookAtPath(const std::string& folder) {
  std::lock_guard<std::recursive_mutex> lock(mutex_);
  // The names are gathered once and each file is one look-up: a folder of thousands of books
  // against a library of thousands scans in linear time.
  std::unordered_set<std::string> names = bookNamesLocked();
  scanBookFolder(
      folder, [&](const std::string& name) { return names.count(name) > 0; },
      [&](const BookPtr& book) {
        names.insert(book->bookName());
        booksArray_.push_back(*book->proxyForJson());
      });
}

std::unordered_set<std::string> JWBookManager::bookNamesLocked() const {
  std::unordered_set<std::string> names;
  names.reserve(booksArray_.size());
  for (const auto& e : booksArray_) names.insert(JWBaseDataObject::stringOf(e, "bookName"));
  return names;
}

void JWBookManager::updateBookfileInBackground(std::function<void()> done) {
  auto& waiting = waitingRescan();
  // If a rescan is queued but has not started yet, this request's callback joins it and no new
  // task is queued. Otherwise a new list is made and published through the weak pointer, while the
  // queued task holds the only strong reference.
  auto dones = std::make_shared<std::vector<std::function<void()>>>();
  {
    std::lock_guard<std::mutex> lock(waiting.m);
    if (auto queued = waiting.dones.lock()) {
      queued->push_back(std::move(done));
      return;
    }
    dones->push_back(std::move(done));
    waiting.dones = dones;
  }
  std::vector<std::string> folders = {base::Sandbox::documents().string(),
                                      ToolUtility::libraryDirectory() + "/Downloads"};
  base::async(base::Queue::Default, [folders = std::move(folders), dones = std::move(dones)] {
    std::vector<std::function<void()>> thenRun;
    {
      // Begun: a rescan asked for from now on may come too late for these folders' reading.
      std::lock_guard<std::mutex> lock(waitingRescan().m);
      // Once the task has started, later requests must queue their own rescan, because this one
      // may already have read the folders before their files arrived.
      waitingRescan().dones.reset();
      thenRun.swap(*dones);
    }
    // Held by a shared pointer so the main-thread callback can take the results without copying
    // them.
    auto found = std::make_shared<std::vector<BookPtr>>();
    for (const auto& folder : folders)
      scanBookFolder(
          folder, [](const std::string&) { return false; }, [&](const BookPtr& book) { found->push_back(book); });
    base::postOnMain([found, thenRun = std::move(thenRun)] {
      // The merge runs before any callback, so each callback sees the rescanned books on the
      // shelf; empty callbacks are skipped.
      JWBookManager::manager().addScannedBooks(*found);
      for (const auto& then : thenRun)
        if (then) then();
    });
  });
}

// Names are checked against the current shelf and against earlier books in the same batch, so a
// name found twice is added once. The shelf is written once at the end, and only if something was
// added.
void JWBookManager::addScannedBooks(const std::vector<BookPtr>& books) {
  std::lock_guard<std::recursive_mutex> lock(mutex_);
  std::unordered_set<std::string> names = bookNamesLocked();
  bool added = false;
  for (const auto& book : books) {
    // Null books and books whose name is already on the shelf are skipped.
    if (!book || names.count(book->bookName())) continue;
    // A file deleted since the scan found it (its deletion may have reached the library
    // already) would leave an entry without its book.
    if (!base::isRegularFile(book->bookFullPath())) continue;
    names.insert(book->bookName());
    booksArray_.push_back(*book->proxyForJson());
    added = true;
  }
  if (added) writeBooksLocked();
}

void JWBookManager::scanBookFolder(const std::string& folder, const std::function<bool(const std::string&)>& exists,
                                   const std::function<void(const BookPtr&)>& add) {
  // A folder that cannot be opened adds nothing. An error while iterating ends the scan, keeping
  // the books added so far.
  std::error_code ec;
  fs::directory_iterator it(folder, ec), end;
  if (ec) return;
  for (; it != end; it.increment(ec)) {
    if (ec) break;
    const std::string fileName = it->path().filename().string();
    const std::string low = textutil::lower(fileName);
    // Extensions are matched without regard to case, so "TALE.EPUB" qualifies.
    if (!textutil::endsWith(low, ".txt") && !textutil::endsWith(low, ".epub")) continue;
    // The library keeps names as UTF-8 text; a name in another encoding could be neither
    // stored nor found again.
    if (!base::isValidUtf8(fileName)) {
      base::logError("skipped the book file " + printableName(fileName) + " in " + folder + ": its name is not UTF-8");
      continue;
    }
    // A name the list has is passed over before the file is looked at: a rescan of a folder
    // whose books are all in the library costs no call to the file system per book.
    auto name = bookNameFromFullName(fileName);
    if (!name) continue;
    if (exists(*name)) continue;
    // Measured here, in the folder being scanned; a small or unreadable file is skipped.
    struct stat st {};
    // stat follows symbolic links, so a link to a regular file qualifies. The cut-off matches
    // kBrokenBookFileSize: a file of 1000 bytes is skipped and one of 1001 bytes is kept.
    if (::stat(it->path().c_str(), &st) != 0 || !S_ISREG(st.st_mode) || st.st_size < 1001) continue;
    if (::access(it->path().c_str(), R_OK) != 0) continue;
    // The path is rebuilt from the folder and the file name, and the book gets its name and
    // relative path without touching the disk again.
    add(localBookFromPath(folder + "/" + fileName));
  }
}

// ==================================================================== look-ups

JWBookManager::BookPtr JWBookManager::bookFromEntry(const Json& entry) const {
  return JWBaseDataObject::withDictionary<XRBook>(entry);
}

int64_t JWBookManager::bookCount() const {
  std::lock_guard<std::recursive_mutex> lock(mutex_);
  return static_cast<int64_t>(booksArray_.size());
}

std::vector<JWBookManager::BookPtr> JWBookManager::allBooks() const {
  std::lock_guard<std::recursive_mutex> lock(mutex_);
  std::vector<BookPtr> out;
  for (const auto& e : booksArray_) out.push_back(bookFromEntry(e));
  return out;
}

JWBookManager::BookPtr JWBookManager::bookAtIndex(int64_t index) const {
  std::lock_guard<std::recursive_mutex> lock(mutex_);
  if (index < 0 || index >= static_cast<int64_t>(booksArray_.size())) return nullptr;
  return bookFromEntry(booksArray_[index]);
}

std::optional<std::vector<nlohmann::json>> JWBookManager::booksWithRange(int64_t location, int64_t length) const {
  std::lock_guard<std::recursive_mutex> lock(mutex_);
  const int64_t count = static_cast<int64_t>(booksArray_.size());
  // The start has to lie within the list and the length must not be negative; the end is clipped.
  // With 10 entries, location 8 and length 5 give entries 8 and 9, while location 10 gives nullopt
  // even for length 0.
  if (location < 0 || location >= count || length < 0) return std::nullopt;
  int64_t end = std::min(count, location + length);
  return std::vector<Json>(booksArray_.begin() + location, booksArray_.begin() + end);
}

int64_t JWBookManager::indexOfBook(const XRBook& book) const {
  std::lock_guard<std::recursive_mutex> lock(mutex_);
  for (size_t i = 0; i < booksArray_.size(); ++i) {
    auto e = bookFromEntry(booksArray_[i]);
    // The rule depends on the kind of the given book. A book that is not a tile matches any entry
    // with the same path. A tile with ad type 20 matches only an entry of type 20 with the same
    // path. Any other tile matches the first entry of its ad type, whatever its path. The result
    // is -1 when nothing matches.
    if (book.extType() != 0) {
      if (textutil::sameHash(e->bookPath(), book.bookPath())) return static_cast<int64_t>(i);
    } else if (book.adType() == 20) {
      if (e->adType() == 20 && textutil::sameHash(e->bookPath(), book.bookPath())) return static_cast<int64_t>(i);
    } else if (e->adType() == book.adType()) {
      return static_cast<int64_t>(i);
    }
  }
  return -1;
}

bool JWBookManager::isBookExist(const XRBook& book) const {
  std::lock_guard<std::recursive_mutex> lock(mutex_);
  // Compared by exact bookName, so two different files that share a name count as the same book.
  return std::any_of(booksArray_.begin(), booksArray_.end(),
                     [&](const Json& e) { return JWBaseDataObject::stringOf(e, "bookName") == book.bookName(); });
}

bool JWBookManager::isOnlineBookExist(const JWBaseDataObject* record) const {
  std::string id;
  // Only ZS and VQ records carry an id here; any other kind of record is reported as absent, and
  // an entry of any kind with that bookId counts as present.
  if (auto zs = dynamic_cast<const ZSBookDetail*>(record))
    id = zs->bookId();
  else if (auto vq = dynamic_cast<const VQOLBook*>(record))
    id = vq->bookId();
  else
    return false;
  std::lock_guard<std::recursive_mutex> lock(mutex_);
  return std::any_of(booksArray_.begin(), booksArray_.end(),
                     [&](const Json& e) { return textutil::sameHash(JWBaseDataObject::stringOf(e, "bookId"), id); });
}

JWBookManager::BookPtr JWBookManager::getBookFromBookId(const std::string& bookId) const {
  std::lock_guard<std::recursive_mutex> lock(mutex_);
  for (const auto& e : booksArray_) {
    auto b = bookFromEntry(e);
    // Only online entries can match, so a local entry whose bookId happens to equal the id is
    // never returned.
    if (b->isOnlineBook() && textutil::sameHash(b->bookId(), bookId)) return b;
  }
  return nullptr;
}

JWBookManager::BookPtr JWBookManager::getBookFromBookSourceId(const std::string& sourceId) const {
  std::lock_guard<std::recursive_mutex> lock(mutex_);
  for (const auto& e : booksArray_)
    if (textutil::sameHash(JWBaseDataObject::stringOf(e, "bookSourceId"), sourceId)) return bookFromEntry(e);
  return nullptr;
}

JWBookManager::BookPtr JWBookManager::getBookFromPath(const std::string& fullPath) const {
  return localBookFromPath(fullPath);
}

// Nothing on disk is read. The name is the file name without a known extension; a path with no
// .epub, .txt or .rar ending leaves the name unset. The path is stored in its relative form.
JWBookManager::BookPtr JWBookManager::localBookFromPath(const std::string& fullPath) {
  auto book = std::make_shared<XRBook>();
  if (auto name = fullPath.empty() ? std::nullopt : ToolUtility::getBookNameFromPath(fullPath)) {
    if (auto bare = bookNameFromFullName(*name)) book->setBookName(*bare);
  }
  book->setBookPath(relativeBookPath(fullPath));
  return book;
}

std::optional<std::string> JWBookManager::getBookNameFromPath(const std::string& path) const {
  if (path.empty()) return std::nullopt;
  return ToolUtility::getBookNameFromPath(path);
}

std::optional<std::string> JWBookManager::bookNameFromFullName(const std::string& fileName) {
  // The extension is matched without regard to case, but the result keeps the original spelling:
  // "Tale.EPUB" gives "Tale" and "Tale.pdf" gives nullopt.
  const std::string low = textutil::lower(fileName);
  for (const char* ext : {".epub", ".txt", ".rar"}) {
    std::string e(ext);
    if (textutil::endsWith(low, e)) return fileName.substr(0, fileName.size() - e.size());
  }
  return std::nullopt;
}

uint64_t JWBookManager::bookSize(const std::string& fileName) const {
  // The name is taken relative to Documents; a missing file, a file that is not regular or a
  // failed read of the size all give 0.
  fs::path p = base::Sandbox::documents() / fileName;
  std::error_code ec;
  if (!fs::is_regular_file(p, ec)) return 0;
  auto size = fs::file_size(p, ec);
  return ec ? 0 : size;
}

void JWBookManager::giveOnlineBooksTheirPaths() {
  std::lock_guard<std::recursive_mutex> lock(mutex_);
  for (auto& entry : booksArray_) {
    auto book = bookFromEntry(entry);
    // Only online entries that are not tiles and have no path are given one; an entry whose id is
    // not valid for its family is left as it is.
    if (!book || book->extType() == 0 || !book->isOnlineBook() || !book->bookPath().empty()) continue;
    const bool vq = book->isVQOnlineBook();
    if (vq ? !isValidVQBookId(book->bookId()) : !isValidZSBookId(book->bookId())) continue;
    auto folder = vq ? createVQBookPathWithBookid(book->bookId()) : createZSBookPathWithBookid(book->bookId());
    if (!folder) continue;
    entry["bookPath"] = relativeBookPath(*folder);  // the entry's other keys stay as they are
  }
}

void JWBookManager::clearHouseAdKindOfBooks() {
  std::lock_guard<std::recursive_mutex> lock(mutex_);
  for (auto& entry : booksArray_) {
    auto book = bookFromEntry(entry);
    // Every entry that is not a tile has its ad type set to -1, so only tiles carry ad types.
    if (!book || book->extType() == 0 || book->adType() == -1) continue;
    entry["adType"] = -1;  // the entry's other keys stay as they are
  }
}

void JWBookManager::repairBooksNamedFromTheHome() {
  std::lock_guard<std::recursive_mutex> lock(mutex_);
  repairBooksNamedFromTheHome(booksArray_, true);
}

size_t JWBookManager::repairBooksNamedFromTheHome(std::vector<Json>& list, bool dropRepeats) const {
  // The home as the full paths of its books were spelled: as given, and plain.
  const std::vector<std::string> homes = ToolUtility::homeSpellings();
  // Below a home whose path holds no part of a marker, names were always what they are now.
  const bool markerAbove = std::any_of(homes.begin(), homes.end(), [](const std::string& spelling) {
    for (const char* part : {"Documents", "Application Support", "OnlineReadData"})
      if (spelling.find(part) != std::string::npos) return true;
    return false;
  });
  // With no marker in any spelling of the home, nothing can be misnamed and the list is returned
  // untouched, with a count of 0.
  if (!markerAbove) return 0;
  // Each name with the paths of its entries: a name another file's entry has is not taken.
  std::unordered_map<std::string, std::unordered_set<std::string>> names;
  for (const auto& e : list)
    names[JWBaseDataObject::stringOf(e, "bookName")].insert(JWBaseDataObject::stringOf(e, "bookPath"));
  // A name is taken when an entry with a different path already carries it. If "Tale" belongs to
  // "a/Tale.txt", the entry for "b/Tale.txt" keeps its old name rather than becoming a second
  // "Tale".
  auto taken = [&](const std::string& name, const std::string& path) {
    auto it = names.find(name);
    return it != names.end() &&
           std::any_of(it->second.begin(), it->second.end(), [&](const std::string& other) { return other != path; });
  };
  // Each entry's local book (a file of its own; none for any other entry) with the name its file
  // gives it, and the files that have an entry of that name, wherever it stands: that entry is
  // the one kept.
  struct Local {
    BookPtr book;
    std::optional<std::string> proper;
  };
  std::vector<Local> locals;
  locals.reserve(list.size());
  std::unordered_set<std::string> rightlyNamed;
  for (const auto& e : list) {
    auto book = bookFromEntry(e);
    if (!book || book->extType() == 0 || book->isOnlineBook() || book->bookPath().empty()) {
      // An empty slot keeps locals aligned index for index with list; such entries are kept as
      // they are.
      locals.push_back({});
      continue;
    }
    auto proper = bookNameFromFullName(ToolUtility::getBookNameFromPath(book->bookFullPath()).value_or(""));
    // These are the paths for which at least one entry already carries the file's proper name; a
    // misnamed twin of such an entry is redundant.
    if (proper == book->bookName()) rightlyNamed.insert(book->bookPath());
    locals.push_back({std::move(book), std::move(proper)});
  }
  std::unordered_set<std::string> earlierPaths;
  size_t changed = 0, dropped = 0;
  std::vector<Json> kept;
  kept.reserve(list.size());
  for (size_t i = 0; i < list.size(); ++i) {
    auto& entry = list[i];
    const BookPtr& book = locals[i].book;
    const std::optional<std::string>& proper = locals[i].proper;
    if (!book) {
      kept.push_back(std::move(entry));
      continue;
    }
    // The first entry for a path inserts it and is not a repeat; any later entry for the same path
    // is one.
    const bool repeated = !earlierPaths.insert(book->bookPath()).second;
    // An entry is misnamed when, for some spelling of the home, the old marker-based naming gives
    // exactly its stored name, and that name differs from the one its file gives.
    const bool misnamed = proper && std::any_of(homes.begin(), homes.end(), [&](const std::string& spelling) {
                            const auto old = bookNameFromFullName(
                                ToolUtility::bookNameAfterFirstMarker(spelling + "/" + book->bookPath()));
                            return old && *old != *proper && *old == book->bookName();
                          });
    // A misnamed entry is dropped when its path already has a rightly named entry, or, when
    // dropRepeats is set, when an earlier entry has the same path. The recent list passes false,
    // so there only the first rule drops entries.
    if (misnamed && (rightlyNamed.count(book->bookPath()) > 0 || (repeated && dropRepeats))) {
      ++dropped;
      continue;
    }
    if (misnamed && !taken(*proper, book->bookPath())) {
      base::logInfo("library: renamed " + printableName(book->bookName()) + " to " + printableName(*proper));
      entry["bookName"] = *proper;  // the entry's other keys stay as they are
      // The new name is recorded at once, so a later entry with another path cannot be renamed to
      // it too.
      names[*proper].insert(book->bookPath());
      ++changed;
    }
    kept.push_back(std::move(entry));
  }
  list = std::move(kept);
  if (dropped > 0)
    base::logInfo("library: dropped " + std::to_string(dropped) +
                  " repeated entries of books named from the data folder's path");
  // The count of renamed and dropped entries; start() writes the recent list only when it is above
  // zero.
  return changed + dropped;
}

void JWBookManager::dropBooksWithoutFiles() {
  std::lock_guard<std::recursive_mutex> lock(mutex_);
  auto fileIsGone = [](const XRBook& book) {
    if (book.extType() == 0 || book.isOnlineBook() || book.bookPath().empty()) return false;
    struct stat st {};
    // Only "no such file" answers count as gone; a permission error or any other failure keeps the
    // entry.
    return ::stat(book.bookFullPath().c_str(), &st) != 0 && (errno == ENOENT || errno == ENOTDIR);
  };
  std::vector<BookPtr> gone;
  std::erase_if(booksArray_, [&](const Json& entry) {
    auto book = bookFromEntry(entry);
    if (!book || !fileIsGone(*book)) return false;
    gone.push_back(book);
    return true;
  });
  if (gone.empty()) return;
  // Reading records are kept by file name: those a remaining book's name shares stay its own.
  std::unordered_set<std::string> kept;
  for (const auto& entry : booksArray_) {
    auto book = bookFromEntry(entry);
    if (book->extType() == 0 || book->isOnlineBook()) continue;
    if (auto name = ReadBehaveManager::recordNameFromPath(book->bookPath())) kept.insert(*name);
  }
  for (const auto& book : gone) {
    base::logInfo("library: dropped " + printableName(book->bookPath()) + ", whose file is gone");
    if (textutil::endsWithNoCase(book->bookPath(), ".rar")) {
      // An archive has no records; its extraction folder goes as with its deletion, unless
      // another entry's name is that folder's too.
      const std::string& name = book->bookName();
      const bool named = std::any_of(booksArray_.begin(), booksArray_.end(),
                                     [&](const Json& e) { return JWBaseDataObject::stringOf(e, "bookName") == name; });
      // The name must be a single path component so the tree removed lies directly in tmp; it is
      // kept when another entry still has that name.
      if (isSingleComponent(name) && !named) {
        const auto tmp = base::Sandbox::tmp();
        if (base::fileExists(tmp / name)) base::removeTree(tmp / name, tmp);
      }
      continue;
    }
    // The unpacked EPUB folder is keyed by the book's path hash, so it is removed even when the
    // reading records stay.
    deleteEpubUnzipFile(book->bookPath());
    auto name = ReadBehaveManager::recordNameFromPath(book->bookPath());
    if (!name || kept.count(*name)) continue;
    deleteReadingRecords(*book);
  }
}

// ==================================================================== adding

void JWBookManager::addBook(const std::shared_ptr<JWBaseDataObject>& record) { insertBook(record, 0); }

// XRBook is tested first; each other record kind is converted into a book whose path is relative.
// A refused name or an online folder that cannot be made leaves no book, and an index outside 0 to
// the count inserts nothing. The shelf is written in every case.
void JWBookManager::insertBook(const std::shared_ptr<JWBaseDataObject>& record, int64_t index) {
  std::lock_guard<std::recursive_mutex> lock(mutex_);
  std::optional<XRBook> book;
  if (auto b = std::dynamic_pointer_cast<XRBook>(record)) {
    book = *b;
  } else if (auto d = std::dynamic_pointer_cast<VQBookDetail>(record)) {
    book.emplace();
    book->setBookName(d->bookName());
    book->setBookThumb(d->coverName());
    book->setProgress(0);
    // The download's file name is its name and format joined: "Tale" and "epub" give
    // Downloads/Tale.epub.
    const std::string fileName = d->bookName() + "." + d->format();
    if (isSingleComponent(fileName)) {
      book->setBookPath(relativeBookPath(ToolUtility::libraryDirectory() + "/Downloads/" + fileName));
    } else {
      base::logError("refused a downloaded book named " + fileName);
      book.reset();
    }
  } else if (auto y = std::dynamic_pointer_cast<YSBookDetail>(record)) {
    if (auto folder = createOnlineBookPathWithBookid(static_cast<int64_t>(y->nid()))) {
      book.emplace();
      book->setBookName(y->bookName());
      book->setBookThumb(hashName(y->coverURL()));
      book->setProgress(0);
      book->setIsOnlineBook(true);
      book->setGid(y->gid());
      book->setNid(y->nid());
      book->setChapterCount(y->chapterCount());
      book->setLastChapterPage(y->lastChapterPage());
      book->setBookPath(relativeBookPath(*folder));
      book->setBFull(y->isBookFull());
    }
  } else if (auto z = std::dynamic_pointer_cast<ZSBookDetail>(record)) {
    if (auto folder = createZSBookPathWithBookid(z->bookId())) {
      book.emplace();
      book->setBookName(z->title());
      book->setBookThumb(hashName(z->getBookCoverURL()));
      book->setIsOnlineBook(true);
      book->setIsVQOnlineBook(false);
      book->setBookId(z->bookId());
      book->setBookPath(relativeBookPath(*folder));
      book->setBFull(!z->isSerial());
    }
  } else if (auto v = std::dynamic_pointer_cast<VQOLBook>(record)) {
    if (auto folder = createVQBookPathWithBookid(v->bookId())) {
      book.emplace();
      book->setBookName(v->title());
      const std::string cover = v->getBookCoverURL();
      // A cover address shorter than seven characters leaves the thumbnail unset.
      if (cover.size() >= 7) book->setBookThumb(hashName(cover));
      book->setBookAuthor(v->author());
      book->setIsOnlineBook(true);
      book->setIsVQOnlineBook(true);
      book->setBookId(v->bookId());
      book->setBookPath(relativeBookPath(*folder));
      book->setBFull(!v->isSerial());
    }
  }
  if (book && index >= 0 && index <= static_cast<int64_t>(booksArray_.size()))
    booksArray_.insert(booksArray_.begin() + index, *book->proxyForJson());
  writeBooksLocked();
}

bool JWBookManager::addBookItemAtPath(const std::string& fullPath) {
  // Paths shorter than 11 characters, missing paths and paths that are not regular files are
  // refused before the lock is taken.
  if (fullPath.size() < 11) return false;
  std::error_code ec;
  if (!fs::is_regular_file(fullPath, ec)) return false;
  if (!base::isValidUtf8(fullPath)) {
    base::logError("refused the book file " + printableName(fullPath) + ": its name is not UTF-8");
    return false;
  }
  std::lock_guard<std::recursive_mutex> lock(mutex_);
  auto book = getBookFromPath(fullPath);
  // A book whose name is already on the shelf counts as added: the result is true and nothing is
  // written.
  if (isBookExist(*book)) return true;
  booksArray_.push_back(*book->proxyForJson());
  writeBooksLocked();
  return true;
}

std::string JWBookManager::copyFileToDocument(const std::string& name, const std::string& type) {
  ToolUtility::copyFile(name, type, "Documents");
  // The returned path is built from the name and type, with an empty type meaning the name is used
  // as it is.
  return (base::Sandbox::documents() / (type.empty() ? name : name + "." + type)).string();
}

// ==================================================================== moving and updating

// Removes the first entry equal to `entry` (one entry: an equal twin stays).
void JWBookManager::removeEqualLocked(const Json& entry) {
  const Json copy = entry;  // the entry may live in the list
  auto it = std::find(booksArray_.begin(), booksArray_.end(), copy);
  if (it != booksArray_.end()) booksArray_.erase(it);
}

void JWBookManager::shiftBookAtIndex(int64_t index) {
  std::lock_guard<std::recursive_mutex> lock(mutex_);
  // The entry moves to the front; every entry before it shifts down by one.
  if (index < 0 || index >= static_cast<int64_t>(booksArray_.size())) return;
  Json entry = booksArray_[index];
  booksArray_.erase(booksArray_.begin() + index);
  booksArray_.insert(booksArray_.begin(), entry);
  writeBooksLocked();
}

void JWBookManager::shiftBookAtIndexToIndex(int64_t from, int64_t to) {
  std::lock_guard<std::recursive_mutex> lock(mutex_);
  const int64_t count = static_cast<int64_t>(booksArray_.size());
  if (from == to || from < 0 || to < 0 || from >= count || to >= count) return;
  Json entry = booksArray_[from];
  booksArray_.erase(booksArray_.begin() + from);
  // Both positions are checked against the list before the removal; after it, the target is
  // clipped to the new size. With [A,B,C], from 0 to 2: removing gives [B,C], the target stays 2,
  // and the result is [B,C,A].
  to = std::min<int64_t>(to, static_cast<int64_t>(booksArray_.size()));
  booksArray_.insert(booksArray_.begin() + to, entry);
  writeBooksLocked();
}

void JWBookManager::shiftBookToTail(const XRBook& book) {
  std::lock_guard<std::recursive_mutex> lock(mutex_);
  for (const auto& e : booksArray_) {
    if (!textutil::sameHash(JWBaseDataObject::stringOf(e, "bookPath"), book.bookPath())) continue;
    // The copy is needed because removing the entry invalidates e; the function returns right
    // after, so the loop never goes on with a stale iterator.
    Json entry = e;
    removeEqualLocked(entry);
    // The entry is rebuilt from its book before it is appended, so it is stored in the form
    // proxyForJson gives.
    booksArray_.push_back(*bookFromEntry(entry)->proxyForJson());
    writeBooksLocked();
    return;
  }
}

void JWBookManager::shiftBook(const XRBook& book) {
  std::lock_guard<std::recursive_mutex> lock(mutex_);
  Json entry = *book.proxyForJson();
  // Nothing moves unless the book's serialized form equals an entry exactly; a book whose fields
  // differ in any way from its stored entry is ignored.
  if (std::find(booksArray_.begin(), booksArray_.end(), entry) == booksArray_.end()) return;
  removeEqualLocked(entry);
  booksArray_.insert(booksArray_.begin(), entry);
  writeBooksLocked();
}

void JWBookManager::updateBookInfoAtIndex(const XRBook& book, int64_t index) {
  std::lock_guard<std::recursive_mutex> lock(mutex_);
  if (index < 0 || index >= static_cast<int64_t>(booksArray_.size())) return;
  booksArray_[index] = *book.proxyForJson();
  writeBooksLocked();
}

void JWBookManager::updateBookSource(const ZSBookSource& source, const std::string& bookId) {
  std::lock_guard<std::recursive_mutex> lock(mutex_);
  for (size_t i = 0; i < booksArray_.size(); ++i) {
    auto b = bookFromEntry(booksArray_[i]);
    if (!b->isOnlineBook() || !textutil::sameHash(b->bookId(), bookId)) continue;
    // If the entry already has this source, nothing is written; only the first online entry with
    // the id is considered.
    if (!b->bookSourceId().empty() && textutil::sameHash(b->bookSourceId(), source.bookSourceId())) return;
    b->setBookSource(source.link());
    b->setBookSourceId(source.bookSourceId());
    b->setBookSourceName(source.name());
    // updateBookInfoAtIndex takes the same recursive mutex again, which is allowed, and writes the
    // shelf.
    updateBookInfoAtIndex(*b, static_cast<int64_t>(i));
    return;
  }
}

void JWBookManager::updateVQBookSource(const VQOLBookSite& site, const std::string& bookId) {
  std::lock_guard<std::recursive_mutex> lock(mutex_);
  for (size_t i = 0; i < booksArray_.size(); ++i) {
    auto b = bookFromEntry(booksArray_[i]);
    if (!b->isOnlineBook() || !textutil::sameHash(b->bookId(), bookId)) continue;
    // Same as updateBookSource, but the VQ site also supplies the latest chapter and the update
    // time.
    if (!b->bookSourceId().empty() && textutil::sameHash(b->bookSourceId(), site.sId())) return;
    b->setBookSource(site.link());
    b->setBookSourceId(site.sId());
    b->setBookSourceName(site.domain());
    b->setLatestChapter(site.lastChapterName());
    b->setUpdateTime(site.getCalendarFormattedDateString());
    updateBookInfoAtIndex(*b, static_cast<int64_t>(i));
    return;
  }
}

// ==================================================================== deleting

void JWBookManager::deleteOnlineBookFilesLocked(const XRBook& book) {
  const std::string root = ToolUtility::libraryDirectory();
  // The folder removed is chosen by the book's family. An empty id marks a YS book, whose folder
  // is its nid; VQ and ZS books use their id, but only an id valid for its family. removeTree is
  // always bounded by the family root.
  if (book.bookId().empty()) {
    // A YS book: its folder is named by its number.
    const auto nid = static_cast<int64_t>(book.nid());
    if (isValidYSNid(nid))
      base::removeTree(root + "/YSOnlineReadData/" + std::to_string(nid), root + "/YSOnlineReadData");
  } else if (book.isVQOnlineBook() ? isValidVQBookId(book.bookId()) : isValidZSBookId(book.bookId())) {
    const std::string family = root + (book.isVQOnlineBook() ? "/VQOnlineReadData" : "/ZSOnlineReadData");
    const std::string folder = family + "/" + book.bookId();
    if (base::fileExists(folder)) base::removeTree(folder, family);
    deleteOllineBookChapterFileWithBookId(book.bookId());
  } else {
    base::logError("refused to remove the files of a book with the id \"" + book.bookId() + "\"");
  }
  // The reading records go even when the id was refused and no files were removed.
  deleteReadingRecords(book);
}

void JWBookManager::deleteBookByBook(const XRBook& book) {
  std::lock_guard<std::recursive_mutex> lock(mutex_);
  auto findFirst = [&](const std::function<bool(const XRBook&)>& match) -> std::optional<size_t> {
    for (size_t i = 0; i < booksArray_.size(); ++i)
      if (match(*bookFromEntry(booksArray_[i]))) return i;
    return std::nullopt;
  };
  std::optional<size_t> index;
  // The kinds are tested in order: online books, then tiles, then archives, then local files. The
  // first entry matching the book's kind is deleted, together with its files.
  if (book.isOnlineBook() && book.extType() != 0) {
    // By id; YS books (which carry no id) by path, so no other id-less book can be hit.
    index = findFirst([&](const XRBook& e) {
      if (!e.isOnlineBook() || e.extType() == 0) return false;
      if (book.bookId().empty()) return e.bookId().empty() && textutil::sameHash(e.bookPath(), book.bookPath());
      return textutil::sameHash(e.bookId(), book.bookId());
    });
  } else if (book.extType() == 0) {
    // A house-ad tile (before the archive test: an app address may end in ".rar" too).
    index = findFirst([&](const XRBook& e) {
      return e.extType() == 0 && e.adType() == book.adType() && e.bookPath() == book.bookPath();
    });
  } else if (textutil::endsWithNoCase(book.bookPath(), ".rar")) {
    index = findFirst(
        [&](const XRBook& e) { return e.extType() != 0 && textutil::sameHash(e.bookPath(), book.bookPath()); });
  } else {
    index = findFirst([&](const XRBook& e) {
      return !e.isOnlineBook() && e.extType() != 0 && textutil::sameHash(e.bookPath(), book.bookPath());
    });
  }
  if (index) deleteEntryAtLocked(*index);
}

void JWBookManager::deleteEntryAtLocked(size_t index) {
  // The entry is removed and the shelf written before any file is touched; the files go only if no
  // remaining entry still names them.
  const auto book = bookFromEntry(booksArray_[index]);
  booksArray_.erase(booksArray_.begin() + static_cast<std::ptrdiff_t>(index));
  writeBooksLocked();
  if (book->extType() == 0) return;  // a tile has no files
  auto stillNamed = [&](const std::function<bool(const XRBook&)>& match) {
    return std::any_of(booksArray_.begin(), booksArray_.end(), [&](const Json& e) { return match(*bookFromEntry(e)); });
  };

  // An online book's folder and records stay while another online entry has the same id, or, for
  // an id-less book, the same path.
  if (book->isOnlineBook()) {
    const bool shared = stillNamed([&](const XRBook& e) {
      if (!e.isOnlineBook() || e.extType() == 0) return false;
      if (book->bookId().empty()) return e.bookId().empty() && textutil::sameHash(e.bookPath(), book->bookPath());
      return textutil::sameHash(e.bookId(), book->bookId());
    });
    if (!shared) deleteOnlineBookFilesLocked(*book);
    return;
  }
  // Another entry naming the same file keeps it, and what was read of it.
  if (stillNamed(
          [&](const XRBook& e) { return e.extType() != 0 && textutil::sameHash(e.bookPath(), book->bookPath()); }))
    return;

  // An archive's extraction folder in tmp is named by the book's name, which must be a single
  // component; the archive has no reading records.
  if (textutil::endsWithNoCase(book->bookPath(), ".rar")) {
    if (isSingleComponent(book->bookName())) {
      const auto tmp = base::Sandbox::tmp();
      const auto folder = tmp / book->bookName();
      if (base::fileExists(folder)) base::removeTree(folder, tmp);
    }
    deleteBookFile(book->bookFullPath());
    return;
  }

  // A local file.
  if (base::fileExists(book->bookFullPath())) deleteBookFile(book->bookFullPath());
  // The records and the unpacked EPUB folder go even when the file itself was already missing.
  deleteReadingRecords(*book);
  deleteEpubUnzipFile(book->bookPath());
}

void JWBookManager::deleteBookByIndex(int64_t index) {
  std::lock_guard<std::recursive_mutex> lock(mutex_);
  if (index < 0 || index >= static_cast<int64_t>(booksArray_.size())) return;
  deleteEntryAtLocked(static_cast<size_t>(index));
}

void JWBookManager::deleteBooksWithFlag(const std::vector<int64_t>& indexes, int64_t flag) {
  // The flag only rejects negative values; its value is not otherwise used.
  if (flag < 0) return;
  std::lock_guard<std::recursive_mutex> lock(mutex_);
  // The chosen entries themselves, the last first so that earlier positions stay valid.
  std::vector<int64_t> chosen;
  for (auto i : indexes)
    if (i >= 0 && i < static_cast<int64_t>(booksArray_.size())) chosen.push_back(i);
  // Indexes outside the list are dropped, and duplicates go after sorting. With 5 entries,
  // [2,0,2,9] becomes [0,2], and 2 is deleted before 0.
  std::sort(chosen.begin(), chosen.end());
  chosen.erase(std::unique(chosen.begin(), chosen.end()), chosen.end());
  for (auto it = chosen.rbegin(); it != chosen.rend(); ++it) deleteEntryAtLocked(static_cast<size_t>(*it));
}

// Only the entry goes: its files and reading records stay on disk.
void JWBookManager::deleteBook(int64_t index) {
  std::lock_guard<std::recursive_mutex> lock(mutex_);
  if (index < 0 || index >= static_cast<int64_t>(booksArray_.size())) return;
  booksArray_.erase(booksArray_.begin() + index);
  writeBooksLocked();
}

void JWBookManager::deleteAllBook() {
  std::lock_guard<std::recursive_mutex> lock(mutex_);
  for (const auto& e : booksArray_) {
    auto b = bookFromEntry(e);
    // Tiles are skipped here but still cleared from the list below; they have no files.
    if (b->extType() == 0) continue;
    if (b->isOnlineBook()) {
      deleteOnlineBookFilesLocked(*b);
    } else {
      if (base::fileExists(b->bookFullPath())) deleteBookFile(b->bookFullPath());
      deleteReadingRecords(*b);
    }
  }
  booksArray_.clear();
  writeBooksLocked();
}

void JWBookManager::deleteBookFile(const std::string& fullPath) {
  std::error_code ec;
  // symlink_status does not follow links, so a symbolic link is refused as not being a regular
  // file, even if it points to a book.
  const auto status = fs::symlink_status(fullPath, ec);
  if (!fs::exists(status)) return;
  // Only a book file itself: never a folder, a link or a device a record may name.
  if (!fs::is_regular_file(status)) {
    base::logError("refused to remove " + fullPath + ": not a book file");
    return;
  }
  const fs::path documents = base::Sandbox::documents();
  const fs::path downloads = ToolUtility::libraryDirectory() + "/Downloads";
  // The file must lie strictly below Documents or Downloads; a book elsewhere is refused and kept.
  if (isInsideFolder(fullPath, documents) || isInsideFolder(fullPath, downloads)) {
    if (!fs::remove(fullPath, ec)) base::logError("cannot remove " + fullPath + ": " + ec.message());
  } else {
    base::logError("refused to remove " + fullPath + ": not a book file");
  }
}

void JWBookManager::deleteEpubUnzipFile(const std::string& relativeBookPath) {
  const std::string root = ToolUtility::libraryDirectory() + "/EpubReadData";
  // The unpacked folder is named by the hash of the relative path, the same key
  // deleteEpubUnzipFile's callers pass in.
  const std::string folder = root + "/" + hashName(relativeBookPath);
  if (base::fileExists(folder)) base::removeTree(folder, root);
}

// ==================================================================== recent list

void JWBookManager::addLatestReadBook(const XRBook& book) {
  // The book moves to the front, any older trace of it is removed first, and the list is capped at
  // four. With [A,B,C,D], reading C gives [C,A,B,D]; then reading E gives [E,C,A,B].
  auto dict = book.proxyForJson();
  if (!dict || !dict->is_object()) return;
  std::lock_guard<std::recursive_mutex> lock(mutex_);
  // Online books are one book per id; local books (which share the empty id) one per path.
  auto sameBook = [&](const Json& e) {
    const std::string id = JWBaseDataObject::stringOf(e, "bookId");
    // If either side has an id, the ids must be equal, so an online book never matches a local
    // one; two id-less books match by path.
    if (!book.bookId().empty() || !id.empty()) return id == book.bookId();
    return JWBaseDataObject::stringOf(e, "bookPath") == book.bookPath();
  };
  latestReadBookCenter_.erase(std::remove_if(latestReadBookCenter_.begin(), latestReadBookCenter_.end(), sameBook),
                              latestReadBookCenter_.end());
  latestReadBookCenter_.insert(latestReadBookCenter_.begin(), *dict);
  if (latestReadBookCenter_.size() > 4) latestReadBookCenter_.resize(4);
  writeLatestLocked();
}

void JWBookManager::deleteLatestReadBook() {
  std::lock_guard<std::recursive_mutex> lock(mutex_);
  // The most recent book is removed, and the file is written even if the list was already empty.
  if (!latestReadBookCenter_.empty()) latestReadBookCenter_.erase(latestReadBookCenter_.begin());
  writeLatestLocked();
}

void JWBookManager::deleteLatestReadBooksOf(const XRBook& book) {
  std::lock_guard<std::recursive_mutex> lock(mutex_);
  // An entry goes if it shares the book's id or its path; an empty id or empty path matches
  // nothing, so a local book is matched by path alone.
  auto traceOf = [&](const Json& e) {
    if (!book.bookId().empty() && JWBaseDataObject::stringOf(e, "bookId") == book.bookId()) return true;
    return !book.bookPath().empty() && JWBaseDataObject::stringOf(e, "bookPath") == book.bookPath();
  };
  const auto before = latestReadBookCenter_.size();
  latestReadBookCenter_.erase(std::remove_if(latestReadBookCenter_.begin(), latestReadBookCenter_.end(), traceOf),
                              latestReadBookCenter_.end());
  if (latestReadBookCenter_.size() != before) writeLatestLocked();
}

JWBookManager::BookPtr JWBookManager::getLatestReadBook() const {
  std::lock_guard<std::recursive_mutex> lock(mutex_);
  if (latestReadBookCenter_.empty()) return nullptr;
  // The front entry is the most recently read, since addLatestReadBook inserts at the front.
  return bookFromEntry(latestReadBookCenter_.front());
}

std::vector<JWBookManager::BookPtr> JWBookManager::latestReadBooks() const {
  std::lock_guard<std::recursive_mutex> lock(mutex_);
  std::vector<BookPtr> out;
  for (const auto& e : latestReadBookCenter_) out.push_back(bookFromEntry(e));
  return out;
}
