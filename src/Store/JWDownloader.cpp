/*
 * Downloads book files into a Downloads folder through one shared HTTP queue. downloadFileWithBook
 * checks the name and format, builds a request whose userInfo carries the book record, name and
 * format, creates its empty temporary file and enqueues it; up to kMaxRunning requests run and the
 * rest wait in order. The queue's callbacks record the first announced size, then check the status
 * and size on finish, add the book to the library and save a JSON list of finished records.
 * Failures delete the files and post a failure notification. Redirects and resumes become fresh
 * requests that take the old one's place, and each change posts kDownloadStateChanged.
 */
#include "Store/JWDownloader.h"

#include <algorithm>
#include <cctype>
#include <filesystem>

#include "ReadCore/Library/JWBookManager.h"
#include "ReadCore/Library/XRBook.h"
#include "Store/Records/VQBookDetail.h"
#include "Utilites/Network/JWServer.h"
#include "Utilites/ToolUtility.h"
#include "base/Files.h"
#include "base/Json.h"
#include "base/Log.h"
#include "base/Notifications.h"
#include "base/Settings.h"
#include "base/Shared.h"
#include "base/TextCodec.h"
#include "base/UrlCoding.h"
#include "ui/AlertView.h"
#include "Utilites/TextHelpers.h"
#include "Utilites/NotificationNames.h"

namespace {

namespace fs = std::filesystem;

// Holds the one shared downloader, made on first use by sharedDonwloader.
base::SharedSlot<JWDownloader> gJWDownloaderSlot;

// Set both as the client's user agent and as an explicit header; with the two lines below it goes
// on every download that configureDownload prepares.
constexpr const char* kUserAgent = "Mozilla/5.0 (compatible; MSIE 9.0; Windows NT 6.1;)";
constexpr const char* kAcceptLanguage = "en-us,zh-cn,en;q=0.7,*;q=0.3";
constexpr const char* kAcceptCharset = "utf-8,ISO-8859-1;q=0.7,*;q=0.7";
// A chain of redirects longer than this ends as a failure instead of going round for ever.
constexpr int kMaxRedirects = 10;

// Reads a typed value from a request's userInfo. A missing key or a value stored under another
// type yields T{} (empty string, null pointer, 0), so callers treat 0 or empty as "not recorded".
// The map is only read here.
template <class T>
T infoOf(const net::HttpRequest& request, const char* key) {
  auto& info = const_cast<net::HttpRequest&>(request).userInfo();
  auto it = info.find(key);
  if (it == info.end()) return T{};
  if (auto* v = std::any_cast<T>(&it->second)) return *v;
  return T{};
}

// Matches by pointer identity and erases only the first match; the returned flag lets pauseRequest
// move a request only when it was really running.
bool removeFromList(std::vector<JWDownloader::RequestPtr>& list, const net::HttpRequest* request) {
  auto it = std::find_if(list.begin(), list.end(), [&](const auto& r) { return r.get() == request; });
  if (it == list.end()) return false;
  list.erase(it);
  return true;
}

bool contains(const std::vector<JWDownloader::RequestPtr>& list, const net::HttpRequest* request) {
  return std::any_of(list.begin(), list.end(), [&](const auto& r) { return r.get() == request; });
}

// An absolute address for a Location text: as it is when it names its scheme, else resolved
// against the address that answered with it.
std::string resolveLocation(const std::string& base, const std::string& location) {
  if (location.rfind("http://", 0) == 0 || location.rfind("https://", 0) == 0) return location;
  auto schemeEnd = base.find("://");
  // A base with no scheme gives nothing to resolve against, so the location is returned as it
  // came.
  if (schemeEnd == std::string::npos) return location;
  if (location.rfind("//", 0) == 0) return base.substr(0, schemeEnd + 1) + location;
  auto pathStart = base.find('/', schemeEnd + 3);
  std::string origin = pathStart == std::string::npos ? base : base.substr(0, pathStart);
  if (!location.empty() && location[0] == '/') return origin + location;
  std::string path = pathStart == std::string::npos ? "/" : base.substr(pathStart);
  auto query = path.find_first_of("?#");
  // Query and fragment are cut before taking the directory, so a '/' inside "?x=a/b" is not taken
  // for a path separator.
  if (query != std::string::npos) path.erase(query);
  return origin + path.substr(0, path.rfind('/') + 1) + location;
}

}  // namespace

// ============================================================================ shared instance

JWDownloader& JWDownloader::donwloader() { return *sharedDonwloader(); }

// attachQueue runs on every call because weak_from_this is still empty inside the constructor;
// only after make_shared can the queue get a working weak delegate.
std::shared_ptr<JWDownloader> JWDownloader::sharedDonwloader() {
  auto d = gJWDownloaderSlot.get([] { return std::make_shared<JWDownloader>(); });
  d->attachQueue();
  return d;
}

// Loading the finished record here makes finished_ mirror the file on disk before any download
// completes.
JWDownloader::JWDownloader() : queue_(net::HttpQueue::create(9999)) { loadFinishedRecord(); }

// Delegates are cleared first so that cancelling cannot call back into an object being destroyed.
JWDownloader::~JWDownloader() {
  for (const auto& r : allRequests_) r->clearDelegatesAndCancel();
  if (queue_) queue_->cancelAll();
}

void JWDownloader::attachQueue() {
  // Sets the delegate only once; later calls of sharedDonwloader leave it as it is.
  if (!queue_->delegate()) queue_->setDelegate(weak_from_this());
}

// ============================================================================ folders and names

std::string JWDownloader::downloadsDirectory() { return ToolUtility::libraryDirectory() + "/Downloads"; }
std::string JWDownloader::downloadingDirectory() { return ToolUtility::libraryDirectory() + "/Downloading"; }
std::string JWDownloader::finishedRecordPath() { return downloadsDirectory() + "/downloaded.json"; }

// Partial files from an earlier run are dropped with the whole Downloading folder, then both
// folders are made anew.
void JWDownloader::prepareDownloadDirectory() {
  removeDownloadingDirectory();
  base::createDirectories(downloadsDirectory());
  base::createDirectories(downloadingDirectory());
}

void JWDownloader::removeDownloadingDirectory() {
  const std::string downloading = downloadingDirectory();
  if (base::fileExists(downloading)) base::removeTree(downloading, ToolUtility::libraryDirectory());
}

// One static object serves as the notification object for every failure; postChanged posts a null
// object, so observers can tell a failure from a plain change.
const JWDownloader::Json& JWDownloader::failedStatusObject() {
  static const Json status = Json{{"status", false}};
  return status;
}

// Takes the text after the last dot, lower-cases it, strips trailing quotes, semicolons and
// spaces, and accepts only four formats. Example: "attachment; filename=\"Book.TXT\";" leaves
// "txt\";", which strips to "txt". "a.tar.gz" gives "gz" and so no format.
std::optional<std::string> JWDownloader::formatInString(const std::string& text) {
  auto dot = text.rfind('.');
  if (dot == std::string::npos) return std::nullopt;
  std::string tail = textutil::lower(text.substr(dot + 1));
  while (!tail.empty() && (tail.back() == '"' || tail.back() == '\'' || tail.back() == ';' || tail.back() == ' '))
    tail.pop_back();
  for (const char* f : {"rar", "zip", "txt", "epub"}) {
    if (tail == f) return tail;
  }
  return std::nullopt;
}

// Invalid UTF-8 is refused. Slashes, backslashes and control bytes become '_', and leading dots
// and spaces are dropped, so "../a" becomes ".._a" and then "_a", while "." or ".." yields
// nothing.
std::optional<std::string> JWDownloader::safeFileComponent(const std::string& name) {
  if (!base::isValidUtf8(name)) return std::nullopt;
  std::string out;
  out.reserve(name.size());
  for (unsigned char c : name) {
    if (c == '/' || c == '\\' || c < 0x20 || c == 0x7f)
      out += '_';
    else
      out += static_cast<char>(c);
  }
  size_t start = out.find_first_not_of(". ");
  if (start == std::string::npos) return std::nullopt;
  out.erase(0, start);
  while (!out.empty() && out.back() == ' ') out.pop_back();
  constexpr size_t kMaxBytes = 200;
  if (out.size() > kMaxBytes) {
    size_t cut = kMaxBytes;
    while (cut > 0 && (static_cast<unsigned char>(out[cut]) & 0xC0) == 0x80) --cut;
    out.resize(cut);
  }
  if (out.empty()) return std::nullopt;
  return out;
}

std::string JWDownloader::destinationPathFor(const std::string& fileName) const {
  return downloadsDirectory() + "/" + fileName;
}

// The transfer writes into Downloading under a ".download" suffix; the finished file lands under
// the plain name in Downloads.
std::string JWDownloader::temporaryPathFor(const std::string& fileName) const {
  return downloadingDirectory() + "/" + fileName + ".download";
}

// Built from userInfo; a request without a name or format gives ".", which safeFileComponent
// refuses, so deleteFileNamed leaves such a name alone.
std::string JWDownloader::fileNameOfRequest(const net::HttpRequest& request) const {
  return infoOf<std::string>(request, "name") + "." + infoOf<std::string>(request, "format");
}

void JWDownloader::showAlert(const std::string& message) {
  auto alert = std::make_shared<ui::AlertView>("Pelmaro", message, std::string(), std::vector<std::string>{"确定"});
  alert->show();
}

// ============================================================================ building requests

double JWDownloader::transferTimeout() { return base::Settings::number("download_timeout", 5.0); }

// Resume with a Range header lets a restarted request continue its temporary file. Redirects are
// both followed and offered, which is how requestWillRedirect gets to see them.
void JWDownloader::configureDownload(net::HttpRequest& request, const std::string& fileName) const {
  request.setDownloadDestination(destinationPathFor(fileName));
  request.setTemporaryFile(temporaryPathFor(fileName));
  request.setAllowsResume(true);
  request.setAddRange(true);
  request.setTimeoutRetries(2);
  request.setFollowsRedirects(true);
  request.setOffersRedirects(true);
  request.setContinuesInBackground(true);
  request.setHeader("Referer", JWServer::refererHost());
  request.setUserAgent(kUserAgent);
  request.setHeader("User-Agent", kUserAgent);
  request.setHeader("Accept-Language", kAcceptLanguage);
  request.setHeader("Accept-Charset", kAcceptCharset);
}

// Non-ASCII characters in the link are percent-escaped as GB18030, and a link that cannot be
// escaped yields null. The timeout is set only on this path, not by createHTTPRequestWithUrl
// alone.
JWDownloader::RequestPtr JWDownloader::createHTTPRequestWithUrlString(const std::string& url,
                                                                      const std::shared_ptr<VQBookDetail>& book,
                                                                      const std::string& name,
                                                                      const std::string& format) {
  auto escaped = base::percentEscapeUrl(url, base::TextEncoding::Gb18030);
  if (!escaped) return nullptr;
  auto request = createHTTPRequestWithUrl(*escaped, book, name, format);
  request->setTimeout(transferTimeout());
  return request;
}

JWDownloader::RequestPtr JWDownloader::createHTTPRequestWithBook(const std::shared_ptr<VQBookDetail>& book,
                                                                 const std::string& name, const std::string& format) {
  if (!book) return nullptr;
  return createHTTPRequestWithUrlString(book->downloadURL(), book, name, format);
}

// The "book", "name" and "format" keys set here are what every later callback, rebuild and
// file-name lookup reads back.
JWDownloader::RequestPtr JWDownloader::createHTTPRequestWithUrl(const std::string& url,
                                                                const std::shared_ptr<VQBookDetail>& book,
                                                                const std::string& name, const std::string& format) {
  auto request = net::HttpRequest::create(url);
  configureDownload(*request, name + "." + format);
  request->userInfo()["book"] = book;
  request->userInfo()["name"] = name;
  request->userInfo()["format"] = format;
  return request;
}

// With escape false the URL is used as it stands, so an address taken from an existing request is
// not escaped a second time.
JWDownloader::RequestPtr JWDownloader::rebuildRequest(const net::HttpRequest& old, const std::string& url,
                                                      bool escape) {
  auto book = infoOf<std::shared_ptr<VQBookDetail>>(old, "book");
  auto name = infoOf<std::string>(old, "name");
  auto format = infoOf<std::string>(old, "format");
  return escape ? createHTTPRequestWithUrlString(url, book, name, format)
                : createHTTPRequestWithUrl(url, book, name, format);
}

// ============================================================================ starting

bool JWDownloader::downloadFileWithBook(const std::shared_ptr<VQBookDetail>& book, const std::string& name,
                                        const std::string& format) {
  if (!book || name.empty() || format.empty()) {
    showAlert("无效下载链接");
    return false;
  }
  auto safeName = safeFileComponent(name);
  if (!safeName) {
    showAlert("无法下载：书名不能用作文件名。");
    return false;
  }
  // The dot lets formatInString read a bare format, and its result is lower case, so "EPUB"
  // downloads as "epub".
  auto fmt = formatInString("." + format);
  if (!fmt) {
    showAlert("无法下载：不支持的文件格式“" + format + "”（只支持 txt、epub、zip、rar）。");
    return false;
  }
  // The record the shelf gets names the file that is written.
  auto record = std::make_shared<VQBookDetail>(*book);
  record->setBookName(*safeName);
  record->setFormat(*fmt);
  auto request = createHTTPRequestWithBook(record, *safeName, *fmt);
  if (!request) {
    showAlert("无效下载链接");
    return false;
  }
  // The empty temporary file made before enqueueing is what isFileDowloading later looks for.
  createTempFile(*safeName + "." + *fmt);
  enqueue(request);
  return true;
}

void JWDownloader::createTempFile(const std::string& fileName) const {
  const std::string temp = temporaryPathFor(fileName);
  if (!base::fileExists(temp)) base::writeFile(temp, std::string_view());
}

void JWDownloader::enqueue(const RequestPtr& request) {
  allRequests_.push_back(request);
  runOrWait(request);
  postChanged();
}

// A full running list parks the request in waitingList_ without touching the queue.
void JWDownloader::runOrWait(const RequestPtr& request) {
  if (runningList_.size() < kMaxRunning) {
    runningList_.push_back(request);
    queue_->add(request);
    queue_->go();
  } else {
    waitingList_.push_back(request);
  }
}

// Waiting requests start first in, first out, and only into a free running slot.
void JWDownloader::startNextWaiting() {
  if (waitingList_.empty() || runningList_.size() >= kMaxRunning) return;
  auto next = waitingList_.front();
  waitingList_.erase(waitingList_.begin());
  runningList_.push_back(next);
  queue_->add(next);
  queue_->go();
}

// Each finish or failure frees a running slot, and the next waiting request takes it right away.
void JWDownloader::retire(net::HttpRequest& request) {
  removeFromList(allRequests_, &request);
  removeFromList(runningList_, &request);
  startNextWaiting();
}

// Callbacks for a request that was removed or replaced find nothing here, and every callback
// returns early in that case.
JWDownloader::RequestPtr JWDownloader::sharedOf(net::HttpRequest& request) const {
  for (const auto& r : allRequests_) {
    if (r.get() == &request) return r;
  }
  return nullptr;
}

// ============================================================================ the client's callbacks

std::optional<std::string> JWDownloader::failureOf(const net::HttpRequest& request) {
  // A transport error wins over the status; otherwise only 200, or 206 for a resumed range, counts
  // as success.
  if (request.errorCode() != net::kErrorNone) {
    return request.errorMessage().empty() ? "transfer error " + std::to_string(request.errorCode())
                                          : request.errorMessage();
  }
  if (request.status() != 200 && request.status() != 206) return "HTTP status " + std::to_string(request.status());
  return std::nullopt;
}

void JWDownloader::requestProgress(net::HttpRequest& request, uint64_t, uint64_t expected) {
  if (!sharedOf(request) || expected == 0) return;
  // The first answer that names the file's size sets it; resumed answers are held to it.
  auto& info = request.userInfo();
  // Only the first value is kept; a later answer with another size cannot overwrite it, so
  // sizeMismatchOf compares against what the first answer said.
  if (info.find("total") == info.end()) info["total"] = expected;
}

std::optional<std::string> JWDownloader::sizeMismatchOf(net::HttpRequest& request) const {
  const uint64_t total = infoOf<uint64_t>(request, "total");
  // Total 0 means no answer ever named a size, so there is nothing to check.
  if (total == 0) return std::nullopt;
  if (request.bytesExpected() != 0 && request.bytesExpected() != total)
    return "the resumed answer's size " + std::to_string(request.bytesExpected()) + " differs from the file's " +
           std::to_string(total);
  // Example: total 1000 with 600 bytes at the destination gives "the downloaded file has 600
  // bytes, the server announced 1000".
  const uint64_t size = base::fileSize(destinationPathFor(fileNameOfRequest(request)));
  if (size != total)
    return "the downloaded file has " + std::to_string(size) + " bytes, the server announced " + std::to_string(total);
  return std::nullopt;
}

void JWDownloader::requestFinished(net::HttpRequest& request) {
  if (!sharedOf(request)) return;
  // A resume may claim to continue the file and send it from its start, or claim that half a
  // file is whole: the size the first answer gave decides.
  requestProgress(request, request.bytesReceived(), request.bytesExpected());
  auto why = failureOf(request);
  if (!why) why = sizeMismatchOf(request);
  if (why) {
    transferFailed(request, *why);
    return;
  }
  auto book = infoOf<std::shared_ptr<VQBookDetail>>(request, "book");
  if (book) {
    book->setFormat(infoOf<std::string>(request, "format"));
    finished_.push_back(*book->proxyForJson());
    auto& library = JWBookManager::manager();
    // The record is written before the library changes, so a failed write leaves the library
    // untouched.
    bool saved = saveFinishedRecord();
    if (saved) {
      library.addBook(book);
      saved = !library.libraryWriteFailed();
    }
    if (!saved) {
      // The records could not be written (a full disk): what the next start reads knows nothing
      // of the book, so this run does not either; the file goes and the user is told.
      finished_.pop_back();
      // The library is rolled back only when the book actually landed in it.
      if (auto record = getBookFromVQBookDetail(*book); library.indexOfBook(*record) >= 0)
        library.deleteBookByBook(*record);
      showAlert(kRecordsNotSavedMessage);
      transferFailed(request, "the download's records could not be saved");
      return;
    }
  }
  retire(request);
  postChanged();
}

void JWDownloader::requestFailed(net::HttpRequest& request) {
  if (!sharedOf(request)) return;
  transferFailed(request, failureOf(request).value_or("failed"));
}

void JWDownloader::transferFailed(net::HttpRequest& request, const std::string& message) {
  // keep holds the request alive, since retire drops the list entries that may own it; the file
  // name is read before retiring.
  auto keep = sharedOf(request);
  const std::string fileName = fileNameOfRequest(request);
  retire(request);
  // Neither a partial file nor an error answer that reached the destination may stay.
  if (destinationInUse(fileName)) {
    std::error_code ec;
    if (base::isRegularFile(temporaryPathFor(fileName))) fs::remove(temporaryPathFor(fileName), ec);
  } else {
    deleteFileNamed(fileName);
  }
  base::logInfo("download of " + fileName + " failed: " + message);
  postFailed(fileName, message);
}

void JWDownloader::requestWillRedirect(net::HttpRequest& request, const std::string& newUrl) {
  auto old = sharedOf(request);
  if (!old) return;
  std::string location = request.responseHeader("Location").value_or(std::string());
  auto contentType = request.responseHeader("Content-Type");
  // A Location sent under a gb2312 Content-Type is decoded from GB18030 to UTF-8; a failed decode
  // keeps the raw text.
  if (!location.empty() && contentType && textutil::lower(*contentType).find("gb2312") != std::string::npos) {
    if (auto text = base::decodeToUtf8(location, base::TextEncoding::Gb18030)) location = *text;
  }
  if (location.empty()) {
    // The client follows the redirect it proposed.
    (void)newUrl;
    postChanged();
    return;
  }
  const std::string oldFormat = infoOf<std::string>(request, "format");
  auto format = formatInString(location);
  if (!format) {
    if (auto disposition = request.responseHeader("Content-Disposition")) format = formatInString(*disposition);
  }
  // A new format changes the file name, so files under the old one are deleted. Example: name "X"
  // with format "txt" and a Location ending "X.zip" deletes "X.txt", and the new request writes
  // "X.zip".
  if (format && *format != oldFormat) deleteFile(infoOf<std::string>(request, "name"), oldFormat);
  redirectRequest(old, resolveLocation(request.url(), location), format.value_or(oldFormat));
}

void JWDownloader::redirectRequest(const RequestPtr& old, const std::string& url, const std::string& format) {
  if (!sharedOf(*old)) return;
  // The count rides along in each replacement, so the 11th redirect in a chain fails as "too many
  // redirects".
  const int redirects = infoOf<int>(*old, "redirects") + 1;
  RequestPtr replacement;
  if (redirects <= kMaxRedirects) {
    replacement = createHTTPRequestWithUrlString(url, infoOf<std::shared_ptr<VQBookDetail>>(*old, "book"),
                                                 infoOf<std::string>(*old, "name"), format);
  }
  if (!replacement) {
    // The old request's delegates are cleared before failing, so it cannot call back after it has
    // been retired.
    old->clearDelegatesAndCancel();
    transferFailed(*old, redirects > kMaxRedirects ? "too many redirects" : "unusable redirect to " + url);
    return;
  }
  replacement->userInfo()["redirects"] = redirects;
  // The replacement starts from the old progress and its own empty temporary file, so the list
  // shows no jump back to zero.
  replacement->setProgressValue(old->progressValue());
  createTempFile(fileNameOfRequest(*replacement));
  replaceRequest(old, replacement);
  postChanged();
}

void JWDownloader::replaceRequest(const RequestPtr& old, const RequestPtr& replacement) {
  auto it = std::find(allRequests_.begin(), allRequests_.end(), old);
  // The index is taken before removal; an old request not in the list gives index equal to the
  // size, and the clamp turns that into an append.
  size_t index = static_cast<size_t>(it - allRequests_.begin());
  removeRequest(old);
  // In the old one's place among all requests.
  index = std::min(index, allRequests_.size());
  allRequests_.insert(allRequests_.begin() + static_cast<ptrdiff_t>(index), replacement);
  runOrWait(replacement);
}

// ============================================================================ pause, resume, removal

void JWDownloader::pauseRequest(const RequestPtr& request) {
  if (!request) return;
  // Only a running request moves to pausedList_. A waiting one is cancelled but stays in
  // waitingList_, and no waiting request is started into the freed slot.
  request->clearDelegatesAndCancel();
  if (removeFromList(runningList_, request.get())) {
    pausedList_.push_back(request);
    postChanged();
  }
}

void JWDownloader::pauseAllRequests() {
  auto all = allRequests_;
  for (const auto& r : all) {
    r->clearDelegatesAndCancel();
    // Each request is cancelled, and only those that were running are listed as paused.
    if (removeFromList(runningList_, r.get())) pausedList_.push_back(r);
  }
  postChanged();
}

JWDownloader::RequestPtr JWDownloader::resumeRequest(const RequestPtr& request) {
  if (!request || !sharedOf(*request)) return nullptr;
  // The stored URL is already escaped, so it is reused unescaped.
  auto replacement = rebuildRequest(*request, request->url(), false);
  if (!replacement) return nullptr;
  // Keeping the redirect count and the first announced total means the resumed transfer is still
  // checked against the original size. The caller must use the returned request from then on,
  // since the old one is no longer tracked.
  for (const char* key : {"redirects", "total"}) {
    if (auto it = request->userInfo().find(key); it != request->userInfo().end())
      replacement->userInfo()[key] = it->second;
  }
  replacement->setProgressValue(request->progressValue());
  replaceRequest(request, replacement);
  postChanged();
  return replacement;
}

void JWDownloader::removeRequest(const RequestPtr& request) {
  if (!request) return;
  request->clearDelegatesAndCancel();
  // Stops at the first list that held the request. Nothing is posted here; callers post the change
  // themselves.
  for (auto* list : {&runningList_, &waitingList_, &pausedList_, &failedList_}) {
    if (removeFromList(*list, request.get())) break;
  }
  removeFromList(allRequests_, request.get());
}

void JWDownloader::removeRequestAndDeleteFile(const RequestPtr& request) {
  if (!request) return;
  // The file name is read while the request's userInfo is still reachable, before the request
  // goes.
  deleteFileNamed(fileNameOfRequest(*request));
  removeRequest(request);
  postChanged();
}

void JWDownloader::removeAllRequestsAndDeleteFiles() {
  for (const auto& r : allRequests_) {
    deleteFileNamed(fileNameOfRequest(*r));
    r->clearDelegatesAndCancel();
  }
  // Cancelling the whole queue as well stops anything it still holds outside these lists.
  queue_->cancelAll();
  allRequests_.clear();
  runningList_.clear();
  waitingList_.clear();
  pausedList_.clear();
  failedList_.clear();
  postChanged();
}

void JWDownloader::deleteFile(const std::string& name, const std::string& format) const {
  deleteFileNamed(name + "." + format);
}

void JWDownloader::deleteFileNamed(const std::string& fileName) const {
  auto safe = safeFileComponent(fileName);
  // Only a name that safeFileComponent leaves unchanged is used, so "../x.txt" (which cleans to
  // "_x.txt") deletes nothing outside the two folders; only regular files are removed.
  if (!safe || *safe != fileName) return;
  std::error_code ec;
  for (const std::string& path : {destinationPathFor(fileName), temporaryPathFor(fileName)}) {
    if (base::isRegularFile(path)) fs::remove(path, ec);
  }
}

// ============================================================================ questions

std::optional<std::string> JWDownloader::normalizedFileName(const std::string& fileName) {
  auto safe = safeFileComponent(fileName);
  if (!safe) return std::nullopt;
  // The format as downloads write it (lower case).
  if (auto format = formatInString(*safe)) return safe->substr(0, safe->rfind('.') + 1) + *format;
  return safe;
}

// A temporary file exists from the moment a download starts until it is deleted, so its presence
// means the download is in progress.
bool JWDownloader::isFileDowloading(const std::string& fileName) const {
  auto safe = normalizedFileName(fileName);
  return safe && base::isRegularFile(temporaryPathFor(*safe));
}

// Needs both a library entry (matched by the name before the last dot) and the file; a file with
// no library entry counts as a leftover and is deleted.
bool JWDownloader::isFileDownloaded(const std::string& fileName) {
  auto safe = normalizedFileName(fileName);
  if (!safe) return false;
  const std::string path = destinationPathFor(*safe);
  auto dot = safe->rfind('.');
  XRBook book;
  book.setBookName(dot == std::string::npos ? *safe : safe->substr(0, dot));
  const bool inLibrary = JWBookManager::manager().isBookExist(book);
  const bool isFile = base::isRegularFile(path);
  if (!inLibrary && isFile) {
    std::error_code ec;
    fs::remove(path, ec);
    return false;
  }
  return inLibrary && isFile;
}

JWDownloader::RequestPtr JWDownloader::requestAtIndex(int64_t index) const {
  if (index < 0 || index >= static_cast<int64_t>(allRequests_.size())) return nullptr;
  return allRequests_[static_cast<size_t>(index)];
}

// Builds a new object from the stored JSON on each call, so changes to it do not reach finished_.
std::shared_ptr<VQBookDetail> JWDownloader::finishedBookAtIndex(int64_t index) const {
  if (index < 0 || index >= static_cast<int64_t>(finished_.size())) return nullptr;
  auto book = std::make_shared<VQBookDetail>();
  book->initWithDictionary(finished_[static_cast<size_t>(index)]);
  return book;
}

// -1 untracked or in no list, 0 waiting, 1 running, 2 paused, 3 failed.
int JWDownloader::stateForRequest(const RequestPtr& request) const {
  if (!request || !contains(allRequests_, request.get())) return -1;
  if (contains(waitingList_, request.get())) return 0;
  if (contains(runningList_, request.get())) return 1;
  if (contains(pausedList_, request.get())) return 2;
  if (contains(failedList_, request.get())) return 3;
  return -1;
}

// Measures the temporary file, which is where the bytes land while the transfer runs.
uint64_t JWDownloader::downloadedSizeForRequest(const RequestPtr& request) const {
  if (!request) return 0;
  return base::fileSize(temporaryPathFor(fileNameOfRequest(*request)));
}

// Progress starts at 0; the path is set only when ToolUtility can make it relative.
std::shared_ptr<XRBook> JWDownloader::getBookFromVQBookDetail(const VQBookDetail& book) const {
  auto record = std::make_shared<XRBook>();
  record->setBookName(book.bookName());
  record->setBookThumb(book.coverName());
  record->setProgress(0);
  if (auto relative = ToolUtility::getBookRelativePath(destinationPathFor(book.fileName())))
    record->setBookPath(*relative);
  return record;
}

// ============================================================================ notifications

void JWDownloader::postChanged() const {
  base::NotificationCenter::defaultCenter().post(notify::kDownloadStateChanged, nullptr);
}

void JWDownloader::postFailed(const std::string& fileName, const std::string& message) const {
  // Observers get the failed file's name and the reason alongside the shared failure object.
  base::NotificationCenter::defaultCenter().post(notify::kDownloadStateChanged, &failedStatusObject(),
                                                 Json{{"name", fileName}, {"message", message}});
}

// ============================================================================ the finished record

void JWDownloader::loadFinishedRecord() {
  finished_.clear();
  const std::string path = finishedRecordPath();
  if (!base::fileExists(path)) return;
  auto text = base::readFile(path);
  // An unreadable file and a failed lenient parse end up on the same path as a non-array.
  auto parsed = text ? base::parseJsonLenient(*text) : std::nullopt;
  if (!parsed || !parsed->is_array()) {
    // Kept aside for a person to look at; the next finished download starts a new record.
    base::setAsideBrokenFile(path);
    return;
  }
  for (const auto& element : *parsed) {
    // Non-object elements are skipped, and each kept one goes through VQBookDetail so the stored
    // form matches what requestFinished appends.
    if (!element.is_object()) continue;
    VQBookDetail book;
    book.initWithDictionary(element);
    finished_.push_back(*book.proxyForJson());
  }
}

bool JWDownloader::saveFinishedRecord() const {
  Json list = Json::array();
  for (const auto& e : finished_) list.push_back(e);
  // Atomic writing leaves either the old or the new list on disk; a false return is what makes
  // requestFinished roll the download back.
  return base::writeFileAtomically(finishedRecordPath(), list.dump());
}

void JWDownloader::clearFinishedRecord() {
  finished_.clear();
  std::error_code ec;
  // A missing file is not an error; the error code is ignored.
  fs::remove(finishedRecordPath(), ec);
}
