#pragma once
// The book-file download manager: downloads book files of the maker's downloadable-book store
// into the data folder, keeps at most five transfers running and queues the rest, follows the
// server's redirects to the real file (renaming it when the redirect reveals another format),
// keeps the record of finished files in "Downloads/downloaded.json" and puts every finished
// book on the shelf through the library.
//
// Files, under the data folder:
//   Downloads/<name>.<format>            the finished book files
//   Downloads/downloaded.json            the finished records (VQBookDetail dictionaries), in
//                                        the order they finished; rewritten whole, atomically;
//                                        an unreadable file is set aside, never overwritten
//   Downloading/<name>.<format>.download the partial files of running transfers (the folder is
//                                        emptied at every start)
//
// Names from the server become file names only as one safe component (safeFileComponent), and
// only the formats txt, epub, zip and rar are downloaded; anything else is refused with an
// alert. A transfer whose answer is not 200 or 206 leaves neither its partial nor its
// destination file behind.
//
// "DownloadStateChangedNotification" is posted after every change of the lists, with object
// nil, except after a failed transfer: then the object is failedStatusObject() ({"status":
// false}) and the user info {"name": the file name, "message": why it failed}.
//
// Main thread only; the transfers run on the HTTP client's thread and report back here.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "net/HttpQueue.h"
#include "net/HttpRequest.h"

class VQBookDetail;
class XRBook;

class JWDownloader : public net::HttpRequestDelegate, public std::enable_shared_from_this<JWDownloader> {
 public:
  using RequestPtr = std::shared_ptr<net::HttpRequest>;
  using Json = nlohmann::json;

  // The alert when a finished file's records cannot be written (the download then fails).
  static constexpr const char* kRecordsNotSavedMessage =
      "存储空间不足，书架无法保存，这本书没有加入书架。请清理空间后重新下载。";
  // The most transfers a manager runs at once; the rest wait in order.
  static constexpr size_t kMaxRunning = 5;

  // The shared book manager (spelled so); created on first use, reading "downloaded.json".
  static JWDownloader& donwloader();
  static std::shared_ptr<JWDownloader> sharedDonwloader();
  // Deletes "Downloading" with its contents, then creates "Downloads" and "Downloading".
  static void prepareDownloadDirectory();
  static void removeDownloadingDirectory();
  static std::string downloadsDirectory();
  static std::string downloadingDirectory();
  static std::string finishedRecordPath();
  // The object of the notification after a failed transfer: {"status": false}.
  static const Json& failedStatusObject();

  // The format named by the text after its last ".", lower-cased, when it is one of "rar",
  // "zip", "txt", "epub" (trailing quotes, blanks and ";" of a header value ignored).
  static std::optional<std::string> formatInString(const std::string& text);
  // A server-given name as one file-name component: separators and control characters become
  // "_", leading dots and blanks and trailing blanks go, the length is cut to 200 bytes at a
  // character boundary. nullopt for a name that is empty afterwards or not UTF-8.
  static std::optional<std::string> safeFileComponent(const std::string& name);
  // safeFileComponent of "<name>.<format>" with a book format in lower case, as downloads name files.
  static std::optional<std::string> normalizedFileName(const std::string& fileName);
  // Seconds without progress before a transfer times out (setting "download_timeout", 5).
  static double transferTimeout();

  JWDownloader();
  ~JWDownloader() override;

  // Starts or queues the download of the record's file as "<name>.<format>". Refused (an
  // alert titled "Pelmaro", nothing started, false) without a record, name or format, for a
  // name that gives no safe file name, or for a format other than txt, epub, zip, rar.
  bool downloadFileWithBook(const std::shared_ptr<VQBookDetail>& book, const std::string& name,
                            const std::string& format);
  // Whether "<fileName>.download" lies in "Downloading" (a file).
  bool isFileDowloading(const std::string& fileName) const;
  // Whether the file lies in "Downloads" and the library has its book; a file whose book the
  // library lacks is deleted (it belongs to no shelf book any more).
  virtual bool isFileDownloaded(const std::string& fileName);

  size_t numberOfRequests() const { return allRequests_.size(); }
  RequestPtr requestAtIndex(int64_t index) const;
  size_t numberOfFinishedBooks() const { return finished_.size(); }
  std::shared_ptr<VQBookDetail> finishedBookAtIndex(int64_t index) const;
  // -1 unknown, 0 waiting, 1 running, 2 paused, 3 failed.
  int stateForRequest(const RequestPtr& request) const;
  uint64_t downloadedSizeForRequest(const RequestPtr& request) const;
  bool isHaveFileDownloadingOrPause() const { return !pausedList_.empty() || !runningList_.empty(); }

  void pauseRequest(const RequestPtr& request);
  void pauseAllRequests();
  // The replacement that resumes from the partial file, or null for an unknown request.
  RequestPtr resumeRequest(const RequestPtr& request);
  void removeRequest(const RequestPtr& request);
  void removeRequestAndDeleteFile(const RequestPtr& request);
  void removeAllRequestsAndDeleteFiles();
  void clearFinishedRecord();
  // The library record of a finished file (nothing calls it; the library builds the same).
  std::shared_ptr<XRBook> getBookFromVQBookDetail(const VQBookDetail& book) const;

  // Request building (see the .cpp): the address text escaped in GB 18030, or a URL as is.
  RequestPtr createHTTPRequestWithUrlString(const std::string& url, const std::shared_ptr<VQBookDetail>& book,
                                            const std::string& name, const std::string& format);
  RequestPtr createHTTPRequestWithBook(const std::shared_ptr<VQBookDetail>& book, const std::string& name,
                                       const std::string& format);
  RequestPtr createHTTPRequestWithUrl(const std::string& url, const std::shared_ptr<VQBookDetail>& book,
                                      const std::string& name, const std::string& format);

  // A new request for `url` with the old one's file and record (the address escaped or not).
  virtual RequestPtr rebuildRequest(const net::HttpRequest& old, const std::string& url, bool escape);

  // The HTTP client's callbacks (main thread).
  void requestFinished(net::HttpRequest& request) override;
  // Keeps the size the first answer gives for the file (userInfo "total"), which a resumed
  // request takes over.
  void requestProgress(net::HttpRequest& request, uint64_t received, uint64_t expected) override;
  void requestFailed(net::HttpRequest& request) override;
  void requestWillRedirect(net::HttpRequest& request, const std::string& newUrl) override;

  const std::vector<RequestPtr>& runningRequests() const { return runningList_; }
  const std::vector<RequestPtr>& waitingRequests() const { return waitingList_; }
  const std::vector<RequestPtr>& pausedRequests() const { return pausedList_; }

 protected:
  // The destination and temporary paths of a file name.
  virtual std::string destinationPathFor(const std::string& fileName) const;
  std::string temporaryPathFor(const std::string& fileName) const;
  // Whether a failed transfer must leave the destination file alone (a file already in use).
  virtual bool destinationInUse(const std::string& /*fileName*/) const { return false; }
  // The file name ("<name>.<format>") a request downloads to.
  virtual std::string fileNameOfRequest(const net::HttpRequest& request) const;
  // The headers, resume and progress settings every download shares.
  void configureDownload(net::HttpRequest& request, const std::string& fileName) const;
  // Puts a new request at the end of all requests and runs it or lets it wait.
  void enqueue(const RequestPtr& request);
  // Runs the request while fewer than kMaxRunning run, else it waits at the end.
  void runOrWait(const RequestPtr& request);
  // Removes a finished or failed request from all requests and the running list and starts
  // the first waiting one.
  void retire(net::HttpRequest& request);
  void startNextWaiting();
  void replaceRequest(const RequestPtr& old, const RequestPtr& replacement);
  // Replaces a redirected request by one for the address, downloading in `format`.
  void redirectRequest(const RequestPtr& old, const std::string& url, const std::string& format);
  // Retires the request, deletes its files and tells the observers why it failed.
  void transferFailed(net::HttpRequest& request, const std::string& message);
  // An empty "<fileName>.download" in "Downloading" unless one is there.
  void createTempFile(const std::string& fileName) const;
  RequestPtr sharedOf(net::HttpRequest& request) const;
  void postChanged() const;
  void postFailed(const std::string& fileName, const std::string& message) const;
  // Deletes the destination and temporary files of "<name>.<format>".
  void deleteFile(const std::string& name, const std::string& format) const;
  void deleteFileNamed(const std::string& fileName) const;
  static void showAlert(const std::string& message);
  // Made the queue's delegate once the instance is owned.
  void attachQueue();

  void loadFinishedRecord();
  // false when the file could not be written.
  bool saveFinishedRecord() const;

  // Why a transfer that ended is no success, or nullopt for a success (200 or 206).
  static std::optional<std::string> failureOf(const net::HttpRequest& request);
  // Why a finished file is not the one the first answer announced (its size), if it is not.
  std::optional<std::string> sizeMismatchOf(net::HttpRequest& request) const;

  std::shared_ptr<net::HttpQueue> queue_;
  std::vector<RequestPtr> allRequests_;
  std::vector<RequestPtr> runningList_;
  std::vector<RequestPtr> waitingList_;
  std::vector<RequestPtr> pausedList_;
  std::vector<RequestPtr> failedList_;
  std::vector<Json> finished_;
};
