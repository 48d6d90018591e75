// Files that reach the grid shelf from outside: a file handed over by another app, a Wi-Fi
// upload, and the entries of an archive on the shelf. An archive is extracted once into
// <home>/tmp/<book name> through the confined extraction (every entry name checked, all or
// nothing) by way of a staging folder renamed into place, so a folder there is always a
// complete extraction; a failed one shows a message and leaves nothing to reuse. A taken-in
// file is opened by its library record half a second later.
#include <filesystem>

#include "Drawer/XRBookShelfViewController.h"
#include "ReadCore/Library/JWBookManager.h"
#include "ReadCore/Library/XRBook.h"
#include "Drawer/DrawerPages.h"
#include "Utilites/AppServices.h"
#include "Utilites/ToolUtility.h"
#include "Utilites/Widgets/JWAnimationView.h"
#include "base/Archive.h"
#include "base/Bundle.h"
#include "base/Dispatch.h"
#include "base/FileCopy.h"
#include "base/Files.h"
#include "base/Log.h"
#include "base/RunLoop.h"
#include "base/Sandbox.h"
#include "base/UrlCoding.h"
#include "ui/NavigationController.h"
#include "Utilites/TextHelpers.h"

namespace fs = std::filesystem;

namespace {

bool isBookEntry(const std::string& name) {
  const std::string lower = textutil::lower(name);
  auto endsWith = [&](const char* suffix) {
    const std::string s(suffix);
    return lower.size() > s.size() && lower.compare(lower.size() - s.size(), s.size(), s) == 0;
  };
  return endsWith(".txt") || endsWith(".epub");
}

// A file name that may be placed in a folder as is: one component, not "." or "..".
bool isPlainFileName(const std::string& name) {
  return !name.empty() && name != "." && name != ".." && name.find('/') == std::string::npos &&
         name.find('\\') == std::string::npos && name.find('\0') == std::string::npos;
}

}  // namespace

// ------------------------------------------------------------------------------ hand-over and uploads

void XRBookShelfViewController::receiveOutFile(const base::Notification& notification) {
  const auto& info = notification.userInfo();
  if (!info.is_object() || !info.contains("url") || !info["url"].is_string()) return;
  const std::string url = info["url"].get<std::string>();
  const auto decoded = base::urlDecode(url);
  if (!decoded) return;
  const auto slash = decoded->rfind('/');
  if (slash == std::string::npos) return;
  const std::string name = decoded->substr(slash + 1);
  if (!isPlainFileName(name)) {
    base::logError("shelf: refused the handed-over file name \"" + name + "\"");
    return;
  }
  // The system's inbox goes after every hand-over, once its file is copied (on the worker that
  // copies it) or found in place already.
  const fs::path documents = base::Sandbox::documents();
  auto clearInbox = [inbox = base::Sandbox::inbox(), documents] {
    if (base::isDirectory(inbox)) base::removeTree(inbox, documents);
  };
  const std::string destination = (documents / name).string();
  if (base::fileExists(destination)) clearInbox();
  takeInFile(destination, [url, clearInbox](const std::string& to) {
    const bool ok = ToolUtility::saveOutFile(url, to);
    clearInbox();
    return ok;
  });
}

void XRBookShelfViewController::ftpBookUploadSuccess() {
  // One reload waits at a time: a batch of uploads or deletions on a large library rebuilds the
  // tiles once, not once per book.
  if (uploadReload_ && uploadReload_->isValid()) return;
  uploadReload_ = base::Timer::scheduled<XRBookShelfViewController>(
      kImportOpenDelay, false, self(), [](XRBookShelfViewController& s, base::Timer&) { s.reloadData(); });
}

void XRBookShelfViewController::takeInFile(const std::string& fullPath, std::function<bool(const std::string&)> copy) {
  auto& library = JWBookManager::manager();
  if (base::fileExists(fullPath)) {
    if (auto book = library.getBookFromPath(fullPath)) library.shiftBookToTail(*book);
    tookInFile(fullPath);
    return;
  }
  // The copy (a book or an archive of hundreds of megabytes) is streamed on a worker under the
  // busy indicator; the library takes the file on the main thread once it is in place.
  if (auto host = navView())
    JWAnimationView::animationWithMessage(base::Bundle::localizedString("Loading..."), *host, true, false, 0);
  ++importsInFlight_;
  std::weak_ptr<XRBookShelfViewController> weak = self();
  base::async(base::Queue::Default, [weak, fullPath, copy = std::move(copy)] {
    const bool ok = copy(fullPath);
    base::postOnMain([weak, fullPath, ok] {
      auto s = weak.lock();
      if (!s) return;
      if (--s->importsInFlight_ == 0) JWAnimationView::stopAnimation();
      if (!ok) {
        base::logError("shelf: could not take in " + fullPath);
        s->reloadData();
        return;
      }
      JWBookManager::manager().addBookItemAtPath(fullPath);
      s->tookInFile(fullPath);
    });
  });
}

void XRBookShelfViewController::tookInFile(const std::string& fullPath) {
  reloadData();
  closeOpenBook();
  scheduleOpen(fullPath);
}

void XRBookShelfViewController::closeOpenBook() {
  if (!navReading_) return;
  if (auto reading = navReading_->topViewController()) DrawerPages::exitReading(*reading);
  navReading_.reset();
}

void XRBookShelfViewController::scheduleOpen(const std::string& fullPath) {
  std::weak_ptr<XRBookShelfViewController> weak = self();
  base::RunLoop::main().performAfter(this, kImportOpenDelay, [weak, fullPath] {
    if (auto s = weak.lock()) s->openOutfile(fullPath);
  });
}

void XRBookShelfViewController::openOutfile(const std::string& fullPath) {
  // The taken-in book is found by its path, not by a tile position: downloads and named
  // shelves change what a position shows.
  auto& library = JWBookManager::manager();
  auto probe = library.getBookFromPath(fullPath);
  const int64_t index = probe ? library.indexOfBook(*probe) : -1;
  auto book = library.bookAtIndex(index);
  if (!book) {
    base::logError("shelf: the taken-in " + fullPath + " is not in the library");
    return;
  }
  prepareForReading(book, index);
  if (index > 0) library.shiftBookAtIndexToIndex(index, 0);
  reloadData();
}

// ------------------------------------------------------------------------------ archives

void XRBookShelfViewController::openArchive(const std::shared_ptr<XRBook>& book) {
  const fs::path tmp = base::Sandbox::tmp();
  const std::string name = book->bookName();
  if (!isPlainFileName(name)) {
    alert(base::Bundle::localizedString("Archive extraction failed"));
    return;
  }
  const fs::path folder = tmp / name;
  const fs::path archive = book->bookFullPath();
  if (auto host = navView())
    JWAnimationView::animationWithMessage(base::Bundle::localizedString("UnArchive ..."), *host, true, false, 0);

  const uint64_t generation = ++extractGeneration_;
  std::weak_ptr<XRBookShelfViewController> weak = self();
  base::async(base::Queue::Default, [weak, generation, tmp, folder, archive, name] {
    bool ok = base::isDirectory(folder);
    if (!ok) {
      // Extracted beside its place and renamed into it once complete.
      const fs::path staging = tmp / ("." + name + ".extracting");
      base::removeTree(staging, tmp);
      ok = base::extractRar(archive, staging, base::ExistingFiles::Keep) && base::moveFile(staging, folder);
      if (!ok) base::removeTree(staging, tmp);
    }
    base::postOnMain([weak, generation, ok, folder, name] {
      auto s = weak.lock();
      if (!s || generation != s->extractGeneration_) return;
      JWAnimationView::stopAnimation();
      if (!ok) {
        s->alert(base::Bundle::localizedString("Archive extraction failed"));
        return;
      }
      s->showArchivePicker(folder.string(), name);
    });
  });
}

void XRBookShelfViewController::showArchivePicker(const std::string& folder, const std::string& title) {
  archiveFileArray_.clear();
  std::error_code ec;
  for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
    const std::string entry = it->path().filename().string();
    if (isBookEntry(entry) && base::isRegularFile(it->path())) archiveFileArray_.push_back(entry);
  }
  archiveFolder_ = folder;
  if (fileListView_) {
    fileListView_->removeFromSuperview();
    fileListView_.reset();
  }
  auto host = navView();
  fileListView_ = RARFileListView::initWithFrame(host->bounds());
  fileListView_->setDelegate(self());
  fileListView_->setFileArray(archiveFileArray_);
  fileListView_->showToView(host, title);
  setDrawerGesture(false);
  reloadData();
}

void XRBookShelfViewController::fileClickedAtIndex(int64_t index) {
  if (index < 0 || index >= int64_t(archiveFileArray_.size())) return;
  const std::string& entry = archiveFileArray_[size_t(index)];
  const auto slash = entry.rfind('/');
  const std::string name = slash == std::string::npos ? entry : entry.substr(slash + 1);
  if (!isPlainFileName(name)) return;
  const fs::path source = fs::path(archiveFolder_) / entry;
  takeInFile((base::Sandbox::documents() / name).string(), [source](const std::string& destination) {
    return base::isRegularFile(source) && base::copyFileAtomically(source, destination);
  });
}

void XRBookShelfViewController::fileListViewDidHide() { setDrawerGesture(true); }
