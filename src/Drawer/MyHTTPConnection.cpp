#include "Drawer/MyHTTPConnection.h"

#include <cctype>
#include <cstdio>

#include <nlohmann/json.hpp>

#include "Drawer/TransferServer.h"
#include "ReadCore/Library/JWBookManager.h"
#include "base/Log.h"
#include "base/Notifications.h"
#include "base/TextCodec.h"
#include "base/UrlCoding.h"
#include "Utilites/TextHelpers.h"
#include "Utilites/NotificationNames.h"

namespace fs = std::filesystem;

std::optional<std::string> MyHTTPConnection::whyNotShown(const fs::path& folder, const std::string& name,
                                                         const fs::path& file) {
  std::error_code ec;
  if (!fs::is_regular_file(fs::symlink_status(file, ec))) return "not a file";
  const uint64_t size = fs::file_size(file, ec);
  if (ec || size < kSmallestBook) return "too small";
  const std::string bookName = JWBookManager::bookNameFromFullName(name).value_or(name);
  XRBook probe;
  probe.setBookName(bookName);
  if (JWBookManager::manager().isBookExist(probe)) return "the shelf has a book of that name";
  // Another book file of that name waiting for the library's next look.
  for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
    const std::string other = it->path().filename().string();
    if (other == name || !isBookName(other)) continue;
    if (JWBookManager::bookNameFromFullName(other).value_or(other) != bookName) continue;
    if (auto otherSize = bookSize(folder, other); otherSize && *otherSize >= kSmallestBook)
      return "the shelf has a book of that name";
  }
  return std::nullopt;
}

bool MyHTTPConnection::isBookName(const std::string& name) {
  auto ext = JWBookManager::bookNameFromFullName(name);
  if (!ext) return false;
  const std::string suffix = textutil::lower(name.substr(ext->size()));
  return suffix == ".txt" || suffix == ".epub";
}

std::optional<uint64_t> MyHTTPConnection::bookSize(const fs::path& folder, const std::string& name) {
  std::error_code ec;
  fs::path file = folder / name;
  if (!fs::is_regular_file(fs::symlink_status(file, ec))) return std::nullopt;
  uint64_t size = fs::file_size(file, ec);
  if (ec) return std::nullopt;
  return size;
}

std::string MyHTTPConnection::strSizeWithSize(uint64_t bytes) {
  char text[64];
  double k = double(bytes) / 1024.0;
  if (k < 1000) {
    std::snprintf(text, sizeof text, "%.1fKB", k);
  } else if (double m = k / 1024.0; m < 1000) {
    std::snprintf(text, sizeof text, "%.1fMB", m);
  } else {
    std::snprintf(text, sizeof text, "%.2fGB", m / 1024.0);
  }
  return text;
}

nlohmann::json MyHTTPConnection::getBooksAtPath(const fs::path& folder) {
  nlohmann::json list = nlohmann::json::array();
  std::error_code ec;
  int64_t id = 0;
  for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
    std::string name = it->path().filename().string();
    if (!isBookName(name) || !base::isValidUtf8(name)) continue;
    auto size = bookSize(folder, name);
    if (!size || *size <= 1024) continue;
    list.push_back({{"id", id++}, {"name", name}, {"size", strSizeWithSize(*size)}});
  }
  return list;
}

void MyHTTPConnection::install(TransferServer& transfer, DeleteStep onDeleteStep) {
  TransferServer* server = &transfer;
  net::HttpServer& http = transfer.server();
  const fs::path folder = transfer.folder();

  // The library is read (and the folder scanned) here, before any upload can be judged
  // against it on a server thread.
  JWBookManager::manager();
  transfer.addListingRoutes([folder] { return getBooksAtPath(folder).dump(); });

  // The deletion runs on the main thread, where the library and the shelf live, and is
  // answered once it has run: "YES" means the file, the library entry and the reading
  // records are gone, in the stored library too. The file goes first: a program killed
  // before the entry is saved leaves an entry without its file, which the next start drops.
  http.post("/files/(.*)", [server, folder, onDeleteStep](const net::ServerRequest& r, net::ServerResponse& out) {
    if (!server->authorize(r, out)) return;
    const std::string name = r.matches.at(1);
    if (!TransferServer::refuseNonUtf8(name, out)) return;
    if (TransferServer::fileInFolder(folder, name).empty() || !isBookName(name)) return TransferServer::notFound(out);
    enum class Outcome { Gone, Failed, Deleted } outcome = Outcome::Gone;
    const bool ran = server->runOnMain([&] {
      // Looked at again here: another deletion of the name may have run in between.
      const fs::path file = TransferServer::fileInFolder(folder, name);
      if (file.empty()) return;
      std::error_code ec;
      if (!fs::remove(file, ec)) {
        outcome = Outcome::Failed;
        return;
      }
      if (onDeleteStep) onDeleteStep("removed", name);
      auto& library = JWBookManager::manager();
      if (auto book = library.getBookFromPath(file.string())) library.deleteBookByBook(*book);
      base::NotificationCenter::defaultCenter().post(notify::kBookUpload);
      outcome = Outcome::Deleted;
    });
    if (!ran) {
      out.status = 503;
      out.body = "not deleted: the transfer is ending";
    } else if (outcome == Outcome::Gone) {
      TransferServer::notFound(out);
    } else if (outcome == Outcome::Failed) {
      base::logError("wifi transfer: cannot delete " + name);
      out.status = 500;
      out.body = "not deleted";
    } else {
      out.body = "YES";
    }
  });

  // Only books are taken, and only those the library will show: "YES" means the book is on
  // the shelf after the library's next look; anything else is named in a 409 and never shows
  // in the folder under its name. Uploads are judged one at a time (TransferServer), each
  // part against the books stored before it.
  transfer.addCheckedUploadRoute(
      "/files",
      [](const std::vector<std::string>& stored) {
        base::logInfo("wifi transfer: stored " + std::to_string(stored.size()) + " book(s)");
        // The folders are scanned on a worker; the library takes the books on the main thread.
        JWBookManager::updateBookfileInBackground(
            [] { base::NotificationCenter::defaultCenter().post(notify::kBookUpload); });
        return std::vector<std::string>();
      },
      [](const std::string& name) { return isBookName(name); },
      [folder](const fs::path& temp, const std::string& name) { return whyNotShown(folder, name, temp); });
}
