#pragma once
// The library: the ordered list of book records the shelf shows (local TXT and EPUB files,
// online books of the maker's server and of the ZS service, YS books, house-ad tiles), the short
// list of recently read books, and the stored chapter lists and chapter texts of online books.
//
// Files, under the data folder (Library/Application Support):
//   ReadCore/bookrecord.json         the library: a JSON array of book dictionaries, in order
//   ReadCore/latestReadrecord.json   the recent list: a JSON array, newest first, at most 4
//   ReadCore/OnlineReadCore/<id>_toc.json   the stored chapter list of an online book
//   VQOnlineReadData/<vq id>/, ZSOnlineReadData/<zs id>/   one file per stored chapter text,
//                                    named by the hash name of the chapter's address
//   ReadCore/OnlineReadCore/<nid>_title.json   the stored chapter list of a YS book
//   YSOnlineReadData/<nid>/<sort>    one file per stored chapter text of a YS book
//   YSOnlineReadData/<nid>/currentMaxChapterSort
// Every file is rewritten whole and atomically. A list file that cannot be parsed is set aside
// beside itself ("<name>.broken-<n>") and the entries that can still be read from it are kept,
// so a start never replaces a damaged library by an empty one.
//
// Ids from servers become folder and file names only after a check: ZS ids are 24 hexadecimal
// digits, ids of the maker's server "vq_" followed by letters, digits, "_" and "-", YS book
// numbers (nid) and chapter numbers (sort) positive; anything else is refused (logged) and
// writes or removes nothing.
//
// Threads: the lists are used from the main thread (they are guarded all the same); the
// chapter-store operations also run on the reader's worker. Chapter files are written
// atomically, so the worker never reads one half-written.
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include <nlohmann/json.hpp>

#include "ReadCore/Library/XRBook.h"

class JWBaseDataObject;
class VQAdvertiseApp;
class VQOLBookChapter;
class VQOLBookSite;
class VQOLBookText;
class VQOLBookToc;
class YSBookChapterDetail;
class YSBookChapterList;
class YSBookText;
class ZSBookChapter;
class ZSBookSource;
class ZSBookText;
class ZSBookToc;

class JWBookManager {
 public:
  using BookPtr = std::shared_ptr<XRBook>;
  using Json = nlohmann::json;

  // The single instance; the first call creates the folders, reads the library, gives online
  // books without a path their own and books the book's house-ad kind, renames the local books
  // named from the home's path and drops their repeats (repairBooksNamedFromTheHome), drops the
  // local books whose file is gone (dropBooksWithoutFiles), rescans "Documents" and
  // "Downloads", writes the library file, reads the recent list and removes the dynamic
  // house-ad tiles (kind 80).
  static JWBookManager& manager();
  static void adapterOldVersionBookPath() {}

  // ---------------------------------------------------------------- library (list and file)
  // Reads the library file again (no rescan, no write).
  void reLoad();
  // Gives every online book of the maker's server or the ZS service that has no path the one
  // it gets when added (its chapter-text folder, relative to the home folder, created), so
  // its reading records have a key of their own. Does not write; start-up runs it.
  void giveOnlineBooksTheirPaths();
  // Gives every book (an entry whose extType is not 0) the book's house-ad kind, -1: a book
  // that carries a tile's kind (the starter library once shipped its books with 0) would
  // count as that tile and keep the real one off the shelf. Does not write; start-up runs it.
  void clearHouseAdKindOfBooks();
  // Drops the entry of every local book or archive whose file is gone (a deletion cut short
  // after its file went and before the library was saved), with the book's reading records and
  // EPUB unpack folder, unless a remaining book's records share their name, and an archive's
  // with its extraction folder "tmp/<bookName>", unless a remaining entry has its name (a name
  // of more than one path component names none). Online books and house-ad tiles have no file
  // of their own and stay; so does the recent list. Only a file
  // that is missing counts: one that cannot be looked at (permissions) keeps its entry. Does
  // not write; start-up runs it, before the rescan, so a file of the freed name joins.
  void dropBooksWithoutFiles();
  // A home whose path holds a folder marker above its own folders ("~/Documents/novels")
  // once had its local books named from that marker on ("novels/Documents/a" for
  // Documents/a.txt), and every rescan, looking for the bare name, added each book again.
  // Gives each such entry the name its path gives it now, unless an entry of another file has
  // that name. An entry so named whose file has an entry of its own name, before or after it,
  // is dropped (that entry stays as it is, with its progress); so is every later entry so named
  // whose path an earlier local entry has (the first keeps its place and its reading records,
  // which go by path). Entries of any other name, and every entry under a home without such a
  // marker, stay as they are. Does not write; start-up runs it on both lists (of the recent list
  // only the entries whose file has one of its own name are dropped) before the rescan.
  void repairBooksNamedFromTheHome();
  // Deletes the library file; the list in memory stays.
  void removeBookRecordFile();
  // Rescans the home folder's "Documents", then the data folder's "Downloads"; does not write.
  void updateBookfile();
  // The same rescan, then the library file written when a book joined.
  void updateBookfileAndWrite();
  // The same rescan with the folders read on a worker (any thread may ask): the books found
  // join the library on the main thread, those whose name it already has, or whose file is
  // gone by then, skipped; the library file is written when any joined, and then `done` runs
  // there. Asked for while a rescan waits for a worker, it is that rescan (which has not read
  // the folders yet): a stream of uploads keeps one rescan running and one waiting at most.
  static void updateBookfileInBackground(std::function<void()> done);
  // Appends the TXT and EPUB books of one folder that the library lacks (by name); files below
  // 1001 bytes, or that cannot be read, are skipped. Does not write.
  void addBookAtPath(const std::string& folder);
  // The rescan of one folder, for every list of books: each TXT and EPUB file of at least
  // 1001 bytes that can be read and whose book name `exists` does not know is handed to
  // `add` as a new local book, in folder order. Small, unreadable or odd files are skipped
  // and the scan goes on.
  static void scanBookFolder(const std::string& folder, const std::function<bool(const std::string& name)>& exists,
                             const std::function<void(const BookPtr& book)>& add);

  int64_t bookCount() const;
  std::vector<BookPtr> allBooks() const;
  // nullptr outside 0..count-1.
  BookPtr bookAtIndex(int64_t index) const;
  // The raw dictionaries from location on (length cut at the end); nullopt past the end.
  std::optional<std::vector<Json>> booksWithRange(int64_t location, int64_t length) const;
  // A book: the entry with the same path; a tile of kind 20: the kind-20 entry with the same
  // path; any other tile: the first entry of its kind. -1 when none.
  int64_t indexOfBook(const XRBook& book) const;
  // YES when an entry has the book's name.
  bool isBookExist(const XRBook& book) const;
  // YES when an entry carries the book id of a ZSBookDetail or VQOLBook; any other record NO.
  bool isOnlineBookExist(const JWBaseDataObject* record) const;
  BookPtr getBookFromBookId(const std::string& bookId) const;
  BookPtr getBookFromBookSourceId(const std::string& sourceId) const;
  // A local book for a file: its name less the extension and its path relative to the home folder.
  BookPtr getBookFromPath(const std::string& fullPath) const;
  // The part of the path after "Application Support/Downloads/", "Documents/",
  // "ZSOnlineReadData/" or "VQOnlineReadData/"; nullopt for an empty path.
  std::optional<std::string> getBookNameFromPath(const std::string& path) const;
  // The name less ".epub", ".txt" or ".rar" (any case); nullopt for other names.
  static std::optional<std::string> bookNameFromFullName(const std::string& fileName);
  // Size of the file of that name in the home folder's "Documents"; 0 when missing.
  uint64_t bookSize(const std::string& fileName) const;

  // Inserts the library record of an XRBook, VQBookDetail, YSBookDetail, ZSBookDetail or
  // VQOLBook (in that order of tests) at the front / at the index (0..count); anything else
  // (or a record whose id fails the check) inserts nothing.
  // The library file is rewritten in every case.
  void addBook(const std::shared_ptr<JWBaseDataObject>& record);
  // Whether the last write of the library file failed (a full disk, a read-only folder): what
  // is in memory then differs from what the next start reads. The first failure after a
  // success posts "librarySaveFailedNotification" on the main thread.
  bool libraryWriteFailed() const { return libraryWriteFailed_; }
  void insertBook(const std::shared_ptr<JWBaseDataObject>& record, int64_t index);
  // Appends a local file: NO for a path below 11 characters or no file; YES (and nothing
  // changes) when a book of that name is in the library.
  bool addBookItemAtPath(const std::string& fullPath);
  // Copies a bundle resource into "Documents" unless a file of that name is there; the target.
  std::string copyFileToDocument(const std::string& name, const std::string& type);

  void shiftBookAtIndex(int64_t index);
  void shiftBookAtIndexToIndex(int64_t from, int64_t to);
  // Moves the entry with the book's path to the end.
  void shiftBookToTail(const XRBook& book);
  // Moves the entry equal to the book's dictionary to the front.
  void shiftBook(const XRBook& book);
  void updateBookInfoAtIndex(const XRBook& book, int64_t index);
  // Records a newly chosen source of the online book with that id.
  void updateBookSource(const ZSBookSource& source, const std::string& bookId);
  void updateVQBookSource(const VQOLBookSite& site, const std::string& bookId);

  // Removes a book with its files: an online book (found by id; a YS book by path) with its
  // chapter folder, chapter list and reading records; an archive (by path) with its extraction
  // folder "tmp/<bookName>"; a house-ad tile (by kind and path); a local file (by path) with
  // its reading records and EPUB unpack folder. A book not in the library changes nothing.
  void deleteBookByBook(const XRBook& book);
  void deleteBookByIndex(int64_t index);
  void deleteBooks(const std::vector<int64_t>& indexes) { deleteBooksWithFlag(indexes, 0); }
  void deleteBooksWithFlag(const std::vector<int64_t>& indexes, int64_t flag);
  // Removes the entry only (no files).
  void deleteBook(int64_t index);
  void deleteAllBook();
  // Removes a file or folder inside the home folder's "Documents" or the data folder's
  // "Downloads" (the places of local books); anything else is refused.
  void deleteBookFile(const std::string& fullPath);
  void deleteEpubUnzipFile(const std::string& relativeBookPath);

  // ---------------------------------------------------------------- recent list
  // Puts the book at the front; an older entry of the same book (same id for online books,
  // same path for local ones) leaves first, then the list is cut to 4.
  void addLatestReadBook(const XRBook& book);
  void deleteLatestReadBook();
  // Drops every recent entry with the book's id (when it has one) or with its path (when it
  // has one), so that a removed book can no longer be continued.
  void deleteLatestReadBooksOf(const XRBook& book);
  BookPtr getLatestReadBook() const;
  std::vector<BookPtr> latestReadBooks() const;

  // ---------------------------------------------------------------- online chapter store
  // The book's chapter-text folder, created when missing; nullopt for an id that fails the check.
  std::optional<std::string> createZSBookPathWithBookid(const std::string& bookId);
  std::optional<std::string> createVQBookPathWithBookid(const std::string& bookId);
  // The YS book's folder "YSOnlineReadData/<nid>", created when missing; nullopt for a nid
  // that is not positive.
  std::optional<std::string> createOnlineBookPathWithBookid(int64_t nid);
  void prepareYSOnlineReadPath();
  void prepareYSOnlineReadCorePath();

  // Writes the list file of the id, then drops the stored contents of the library book with it.
  void saveOnlineBookChapterListWithBookId(const ZSBookToc& toc, const std::string& bookId);
  void saveVQOnlineBookChapterList(const VQOLBookToc& toc, const std::string& bookId);
  // Never null: a missing or broken file, or a refused id, gives a list without chapters. A
  // file that holds no usable list (torn, empty, of another shape, a folder, no chapter) is set
  // aside, so that the list is fetched again. The parsed list is kept in memory while the file
  // stays the same, so asking again costs a file status, not a parse.
  std::shared_ptr<ZSBookToc> getOnlineBookChapterListWithBookId(const std::string& bookId);
  std::shared_ptr<VQOLBookToc> getVQOnlineBookChapterListWithBookId(const std::string& bookId);
  std::shared_ptr<ZSBookToc> getOnlineBookChapterListWithBookSourceId(const std::string& sourceId);
  std::shared_ptr<VQOLBookToc> getVQOnlineBookChapterListWithBookSourceId(const std::string& sourceId);
  void deleteOllineBookChapterFileWithBookId(const std::string& bookId);

  // Writes the text under the hash name of its sourceURL; a null text writes nothing.
  void saveOnlineBookTextWithbookId(const std::shared_ptr<ZSBookText>& text, const std::string& bookId);
  void saveVQOnlineBookText(const std::shared_ptr<VQOLBookText>& text, const std::string& bookId);
  // YES when a readable text of the chapter is stored (a file that does not parse is missing).
  bool isChapterTextExistWithBookId(const ZSBookChapter* chapter, const std::string& bookId);
  bool isVQChapterTextExist(const VQOLBookChapter* chapter, const std::string& bookId);
  // The stored text, or nullptr when there is none or it does not parse.
  std::shared_ptr<ZSBookText> getOnlineBookTextWithChapter(const ZSBookChapter* chapter, const std::string& bookId);
  std::shared_ptr<VQOLBookText> getVQOnlineBookTextWithChapter(const VQOLBookChapter* chapter,
                                                               const std::string& bookId);
  void clearChaptersWithBookId(const std::string& bookId);
  void clearVQChaptersWithBookId(const std::string& bookId);
  // Keeps only the stored texts of the chapters around the saved reading position p: p, p-1,
  // and p+1 when p is stored. Nothing without a saved position or for p outside the list.
  void clearSwapChapterOfBook(const XRBook& book);
  void clearSwapChapterOfBooks(const std::vector<int64_t>& indexes);

  // YS chapter lists ("<nid>_title.json"): saving replaces the stored list; reading never
  // gives null (a missing or broken file, or a refused nid, gives a list without chapters).
  void saveOnlineBookChapterListWithNid(const YSBookChapterList& list, int64_t nid);
  std::shared_ptr<YSBookChapterList> getOnlineBookChapterListWithNid(int64_t nid);
  // Writes the text under its sort in the book's YS folder, then raises the highest sort. A
  // null text, or a refused nid or sort, writes nothing.
  void saveOnlineBookTextWithNid(const std::shared_ptr<YSBookText>& text, int64_t nid);
  // The text stored under a sort; nullptr when there is none or it does not parse.
  std::shared_ptr<YSBookText> getOnlineBookTextInSort(int64_t sort, int64_t nid);
  // YES when a readable text is stored under the chapter's sort.
  bool isChapterTextExistWithNid(const YSBookChapterDetail* chapter, int64_t nid);

  // YS highest saved chapter sort: memory, else the file, else 1.
  int64_t getCurrentMaxChapterSortWithNid(int64_t nid);
  void saveCurrentMaxChapterSort(int64_t sort, int64_t nid);

  // ---------------------------------------------------------------- shelf views and tiles
  // Flag 0: every entry; -1: nullopt; else the entries of that shelf with the tiles (flag 3)
  // in front, in the reverse of their library order.
  std::optional<std::vector<BookPtr>> getBookArrayWithFlag(int64_t flag) const;
  BookPtr getBookAtIndex(int64_t index, int64_t flag) const;
  // `to` is a position in the whole library.
  void shiftBookAtIndexToIndexWithFlag(int64_t from, int64_t to, int64_t flag);
  void deleteBookByIndexWithFlag(int64_t index, int64_t flag);
  void updateBookShelfFlag(const std::vector<int64_t>& viewIndexes, int64_t fromFlag, int64_t toFlag);
  void updateAllBookShelfFlagFromFlag(int64_t fromFlag, int64_t toFlag);
  // Deletes the books (not the tiles) of a user shelf (flag 10 and up).
  void deleteAllBookWithFlag(int64_t flag);
  void updateBookInfoAtIndexWithFlag(const XRBook& book, int64_t index, int64_t flag);

  // Adds a house-ad tile at the front when its kind allows one more (0, 20, 30, 40, 80).
  void addAdvertiseApp(const VQAdvertiseApp& app);
  // Whether a house ad gets a tile on a shelf holding `shelf`: a known kind (0, 20, 30, 40, 80),
  // not this reader itself, no tile of its kind yet (of its kind and link for 20 and 40, which
  // also show only once ever).
  static bool wantsAdvertiseTile(const VQAdvertiseApp& app, const std::vector<BookPtr>& shelf);
  void removeAdverseAppByType(int64_t adType);
  // Deletes the tiles of the records' kind whose app is not among the records.
  void filterAdverseApp(const std::vector<std::shared_ptr<VQAdvertiseApp>>& apps);
  bool isPointManagerInShelf() const;

  // Where the software-centre tile takes its icon: the online parameter, set by registerImplementations
  // (none unset).
  using IconURLProvider = std::function<std::optional<std::string>()>;
  static void setAppCenterIconURLProvider(IconURLProvider provider);

  // ---------------------------------------------------------------- names and checks
  static bool isValidZSBookId(const std::string& bookId);
  static bool isValidVQBookId(const std::string& bookId);
  // A YS book number or chapter number that may name a folder or file: positive.
  static bool isValidYSNid(int64_t nid) { return nid > 0; }
  static bool isValidYSSort(int64_t sort) { return sort > 0; }
  // The decimal text of the unsigned 64-bit string hash.
  static std::string hashName(const std::string& text);
  static std::string libraryFilePath();
  static std::string latestReadFilePath();
  // What runs killed in the middle of their work left in the data folder, removed where a start
  // finds it (the program's and pelmaro-library's, one rule): the temporaries of atomic writes
  // and uploads below the data folder (no symbolic link followed), and below the folder its
  // Documents leads to when that is a link (books are written there), and the EPUB books half
  // unpacked; each only in its writer's exact form and once no process works on it any more
  // (base::sweepStaleTemporaries).
  static void sweepInterruptedWork();
  static std::string chapterListDirectory();
  // A full path inside the home folder made relative to it.
  static std::string relativeBookPath(const std::string& fullPath);

  JWBookManager();

 private:
  void start();
  static BookPtr localBookFromPath(const std::string& fullPath);
  // repairBooksNamedFromTheHome on one list; the number of entries renamed or dropped.
  size_t repairBooksNamedFromTheHome(std::vector<Json>& list, bool dropRepeats) const;
  // Reads a list file; one that exists but cannot be read is set aside, or, when even that
  // fails, added to heldFiles_ so that this run never writes over it.
  std::vector<Json> loadList(const std::string& file, bool* wasBroken);
  bool mayWrite(const std::string& file) const;
  // The "bookName" of every entry.
  std::unordered_set<std::string> bookNamesLocked() const;
  // The books a rescan found on a worker, added in order when the library lacks their name;
  // writes when any was added.
  void addScannedBooks(const std::vector<BookPtr>& books);
  // Removes the entry at `index` (valid) and then the files of its book, unless another
  // entry still names them.
  void deleteEntryAtLocked(size_t index);
  // The position in the library of the entry shown at `index` of the shelf view `flag`; -1.
  int64_t indexInLibraryOfViewIndex(int64_t index, int64_t flag) const;
  void writeBooksLocked() const;
  void writeLatestLocked() const;
  void removeEqualLocked(const Json& entry);
  BookPtr bookFromEntry(const Json& entry) const;
  std::optional<std::string> textFolder(const std::string& bookId, bool vq, bool create);
  std::optional<std::string> tocFilePath(const std::string& bookId) const;
  std::optional<std::string> ysTextFile(int64_t sort, int64_t nid, bool create);
  std::optional<Json> readTextFile(const std::string& file, bool lenient) const;
  // The usable chapter list stored in the file, parsed as T (cached per file while its size,
  // time and inode stay), or null when there is none; an unusable file is set aside.
  template <class T>
  std::shared_ptr<const T> chapterListFromFile(const std::string& file);
  void forgetChapterList(const std::string& file);
  void deleteOnlineBookFilesLocked(const XRBook& book);

  mutable std::recursive_mutex mutex_;
  std::vector<Json> booksArray_;
  std::vector<Json> latestReadBookCenter_;
  std::vector<std::string> heldFiles_;
  mutable bool libraryWriteFailed_ = false;
  std::unordered_map<int64_t, int64_t> onlineBookMaxSortDic_;
  struct CachedChapterList {
    std::string stamp;  // inode, size and modification time of the file parsed
    std::shared_ptr<const JWBaseDataObject> list;
  };
  std::unordered_map<std::string, CachedChapterList> chapterListCache_;
};
