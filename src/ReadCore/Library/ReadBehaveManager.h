#pragma once
// The reading records of every book: its contents ("_title.json"), its bookmarks
// ("_mark.json") and its saved reading position ("_readenv.json"), in "ReadCore" of the data
// folder for a local book and in "ReadCore/OnlineReadCore" for an online book.
//
// Every operation takes the book's path (the book file, or the chapter folder of an online
// book) and names the book's records after the part of the path after the first of
// "ZSOnlineReadData" + one character, "VQOnlineReadData" + one character,
// "Application Support/Downloads/" or "Documents/". A path with none of them has no records:
// saving does nothing and reading answers none. A record's file is the record name and the
// record's suffix; where that would pass 255 bytes (the longest name a file may have), the last
// part of the record name is shortened: its first bytes (cut at a character's boundary, room
// left for "_readenv.json"), "~" and the SHA-256 of the whole record name in 64 hex digits
// ("<start>~<sha256>_readenv.json"). Such a name ends in hex digits, as no book's name does (a
// book's ends in its ".txt", ".epub" or ".rar"), and two long names share one only if their
// hashes meet; a name that fits keeps its records where they always were.
//
// The store keeps what it read or wrote in memory per book (local and online books apart) and
// rewrites a book's file whole, atomically, after each change. A file that cannot be parsed is
// set aside and read as empty. Any thread may call it (the reader's worker saves and reads the
// contents while the main thread handles bookmarks): every operation runs under one lock.
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "ReadCore/Library/JWBookMark.h"
#include "ReadCore/Library/JWBookTitle.h"

class ReadBehaveManager {
 public:
  using TitleArray = std::vector<std::shared_ptr<JWBookTitle>>;
  using MarkArray = std::vector<std::shared_ptr<JWBookMark>>;

  // The shared store; creating it creates the "ReadCore" folder.
  static ReadBehaveManager& shareManager();
  // Ends the shared store; the next use starts empty and reads the files again.
  static void destory();

  // The record name of a book path, or nullopt when the path holds none of the markers.
  static std::optional<std::string> recordNameFromPath(const std::string& path);
  // The folder of the records: "<data>/ReadCore" or "<data>/ReadCore/OnlineReadCore".
  static std::string recordDirectory(bool online);
  // The file of a book's record in that folder: the record name and `suffix` ("_readenv.json"),
  // shortened where that would pass 255 bytes (above).
  static std::string recordFileName(const std::string& recordName, const std::string& suffix);

  // Contents. Saving replaces the book's contents (nothing for an empty path or name).
  void saveBookTitleFilePathIsOnline(const TitleArray& titles, const std::string& path, bool online);
  void saveBookTitleFileNameIsOnline(const TitleArray& titles, const std::string& recordName, bool online);
  // New records on every call; nullopt when the book has no contents saved.
  std::optional<TitleArray> getTitleArray(const std::string& path, bool online);
  std::optional<TitleArray> getTitleArrayFromFileName(const std::string& recordName, bool online);
  void deleteTitle(const std::string& path, bool online);
  // A number that changes whenever any book's saved contents may have changed (a save, a
  // delete, the store ended): a reader that keeps a book's contents reads them again only when
  // it changed.
  static uint64_t contentsRevision();

  // Bookmarks, in the order they were added.
  void saveBookMark(const std::shared_ptr<JWBookMark>& mark, const std::string& path, bool online);
  std::optional<MarkArray> getMarkArray(const std::string& path, bool online);
  // Removes the first bookmark of that name / at that index; an emptied list deletes the file.
  void deleteMarkMarkNameIsOnline(const std::string& path, const std::string& markName, bool online);
  void deleteMarkMarkIndexIsOnline(const std::string& path, int64_t markIndex, bool online);
  void deleteAllMark(const std::string& path, bool online);

  // The saved reading position: the stored object itself. A file whose position is not a
  // number is set aside and answers none.
  void saveReadEnv(const std::shared_ptr<JWBookMark>& mark, const std::string& path, bool bOnlineBook);
  std::shared_ptr<JWBookMark> getReadEnv(const std::string& path, bool bOnlineBook);
  void deleteReadEnv(const std::string& path, bool online);

  // Whether a bookmark lies on a page running from `fromPercent` to `toPercent` (equal on the
  // book's last page); its index goes to `bookMarkIndex` when given.
  bool existMarkOfFile(const std::string& path, double fromPercent, double toPercent, int64_t* bookMarkIndex,
                       bool online);

  ReadBehaveManager();

 private:
  using Key = std::pair<bool, std::string>;  // online, record name
  using DictArray = std::vector<nlohmann::json>;

  static std::string filePathFor(const Key& key, const char* suffix);
  // The book's list from memory, else from its file; nullptr when there is neither.
  DictArray* titleListLocked(const Key& key);
  DictArray* markListLocked(const Key& key);
  // A contents record that cannot be read, or has an entry that cannot place the reader, is
  // set aside and answers none (so it is rebuilt); an unreadable bookmark file answers empty.
  static std::optional<DictArray> loadList(const std::string& file, bool contents);
  static void writeList(const std::string& file, const DictArray& list);
  void storeMarksLocked(const Key& key);

  std::mutex mutex_;
  std::map<Key, DictArray> bookTitleCenter_;
  std::map<Key, DictArray> bookMarkCenter_;
  std::map<Key, std::shared_ptr<JWBookMark>> readEnvCenter_;
};
