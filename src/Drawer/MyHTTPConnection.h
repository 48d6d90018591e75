#pragma once
// The routes of the Wi-Fi book transfer page's server, over the books in "Documents":
//   GET  /files?...       the listing: [{"id", "name", "size"}] of the TXT and EPUB books
//   GET  /files/NAME      the book's bytes
//   POST /files/NAME      deletes the book (".txt" and ".epub" only): the file, then its
//                         library entry and reading records, on the main thread; "YES" once
//                         all is done and the library saved; 503 when the server stops or
//                         the program is asked to end before the main thread took it up,
//                         which then never does
//   POST /files           multipart upload of TXT and EPUB books into "Documents"; "YES", or
//                         409 naming the parts not kept: other types, names taken, and books
//                         the library would not show (too small, or a book of that name is
//                         on the shelf or waiting in the folder); 400 for a name not UTF-8.
//                         A book is judged whole before it takes its name in the folder, so
//                         the library's rescans only ever find books that are kept.
// Every route asks for the access code (TransferServer). A name is one path component
// naming a regular file of the folder; anything else is 404 and touches nothing. After an
// upload or a deletion the library is brought up to date and "bookUploadNotification" is
// posted, both on the main thread. The routes run on the server's threads; a deletion waits
// there for the main thread (TransferServer::runOnMain).
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "base/Json.h"

class TransferServer;

class MyHTTPConnection {
 public:
  // Runs at each step of a deletion: "removed" (the main thread; the book's file is gone, its
  // library entry not yet), with the file name. Tests stop a deletion there.
  using DeleteStep = std::function<void(const std::string& step, const std::string& name)>;
  // Adds the routes to the server (its folder is the book folder).
  static void install(TransferServer& server, DeleteStep onDeleteStep = {});

  // The listing of `folder` in the file system's order: books of 1024 bytes or less, or
  // whose size cannot be read, are left out and the walk goes on.
  static nlohmann::json getBooksAtPath(const std::filesystem::path& folder);
  // The size of the file of that name in `folder`; nullopt when it cannot be read.
  static std::optional<uint64_t> bookSize(const std::filesystem::path& folder, const std::string& name);
  // "%.1fKB" below 1000 KB, "%.1fMB" below 1000 MB, else "%.2fGB".
  static std::string strSizeWithSize(uint64_t bytes);
  // True for names ending in ".txt" or ".epub" (any case).
  static bool isBookName(const std::string& name);
  // Why the library would not show the book file `file` once it is named `name` in `folder`
  // (nullopt: it would): the library skips files below kSmallestBook bytes and a second book
  // of a name it has (on the shelf, or another file of that book name in the folder).
  static std::optional<std::string> whyNotShown(const std::filesystem::path& folder, const std::string& name,
                                                const std::filesystem::path& file);
  static constexpr uint64_t kSmallestBook = 1001;
};
