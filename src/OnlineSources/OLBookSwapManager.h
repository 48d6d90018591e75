#pragma once
// The chapter caching queue: jobs that fetch the chapter texts of online books ahead of
// reading into the library's chapter store, one chapter request at a time, one job at a time,
// the others waiting in order. Jobs live in "OnlineSwaping/swaprecord.json" of the data folder
// (a JSON array of job dictionaries in the order they were added) and survive restarts; a job
// that was downloading when the application stopped resumes once the user agrees, or at once
// while the application holds a background task. Everything runs on the main thread.
//
// Notifications (object nil): "olbookSwapProgressChangedNoti" after each stored chapter, with
// "bookId", "curSwapIndex" (the job's chapters before the one just stored) and "swapLength"
// (the job's total); "olBookSwapHaveFinishedNoti" whenever the current job changes or the
// queue goes idle.
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "Utilites/Network/JWRequest.h"

class XRBook;
class VQOLBookToc;
class ZSBookToc;
class VQOLBookChapterRequest;
class ZSBookChapterRequest;

enum OLBookSwapState : int64_t {
  kSwapDownloading = 1,
  kSwapPaused = 2,
  kSwapWaiting = 3,
  kSwapFinished = 4,
  kSwapFailed = 5,
};

// One caching job, as stored in the record. Reading a job from the queue gives a copy;
// changing it changes nothing until it is written back with updateSwapBookInfo().
class OLBookSwapStatus {
 public:
  std::string bookId;
  std::string bookSourceId;
  int64_t swapCurIndex = 0;  // the next chapter to fetch, as last stored
  int64_t swapIndex = 0;     // the job's first chapter
  int64_t swapLength = 0;    // chapters asked for; 0: up to the end of the list
  int64_t swapStatus = 0;    // OLBookSwapState

  // Takes a key only when its value has the expected kind (text ids, numeric integers).
  void initWithDictionary(const nlohmann::json& dict);
  nlohmann::json proxyForJson() const;

  // Chapters the job covers, against the book's stored chapter list read afresh.
  int64_t getRealTotalLength() const;
  // Chapters of the job before the stored position.
  int64_t getCurSwapNum() const { return swapCurIndex - swapIndex; }
};

class OLBookSwapManager : public std::enable_shared_from_this<OLBookSwapManager> {
 public:
  static constexpr const char* kAskMessage = "有书籍在缓存队列里需要缓存，现在立刻缓存吗，这会消耗你的流量？";
  static constexpr const char* kDoneMessageFormat = "<%@>已经缓存完了";
  static constexpr const char* kFailedMessageFormat = "<%@>有%@章缓存失败，可在缓存管理中重试";
  static constexpr int64_t kRequestTimeout = 5;
  static constexpr int64_t kMaxRetries = 3;

  // The shared queue; creating it prepares its folder, reads its record and runs doSwap.
  static OLBookSwapManager& manager();
  // Releases the shared queue (its requests are cancelled).
  static void destroy();
  static std::string recordPath();

  OLBookSwapManager();
  ~OLBookSwapManager();

  // NO when the book already has a job; otherwise the job downloads at once when the queue
  // is idle, else it waits.
  bool addSwapBook(const std::shared_ptr<XRBook>& book, int64_t fromIndex, int64_t length);
  // Removes the book's job; when it was current, it stops and (with the flag) the next waiting
  // job starts on a later turn of the run loop.
  void removeSwapBook(std::string bookId, bool shouldSwapNext);  // by value: callers pass ids the call erases
  void removeSwapBook(const std::shared_ptr<XRBook>& book, bool shouldSwapNext);
  // Removes the job at that place of the record; a current one always hands over to the next.
  void removeSwapBookAtIndex(int64_t index);
  // A paused or failed job downloads at once when idle, else waits behind the current one.
  void startSwapingBook(const std::string& bookId);
  // A downloading job stores its position and pauses (the next waiting one starts); a waiting
  // job pauses and leaves the wait queue.
  void pauseSwapingBook(const std::string& bookId);
  // Pauses every downloading and waiting job and stops the queue.
  void pauseAll();
  // Cancels the request in flight and stores the current position; the job stays current.
  void cancelSwapRequest();
  // Resumes a job stored as downloading: at once while the application holds a background
  // task, otherwise after asking ("OK" resumes, "Cancel" pauses all).
  void doSwap();
  // Reads the record again, cancels the requests and clears the current job.
  void reloadRecord();
  // Runs the fetch step of the current job.
  void reStartSwap() { startSwap(); }

  bool isHaveBookDownloading() const { return !curSwapBookId_.empty(); }
  bool isBookDownloading(const std::string& bookId) const;
  // Chapters of the current job before the one being fetched; 0 when idle.
  int64_t curentDownNum() const;
  int64_t curSwapIndex() const { return curSwapIndex_; }
  const std::string& curSwapBookId() const { return curSwapBookId_; }
  bool isBookSwaping(const std::string& bookId) const;
  size_t numOfSwappingBook() const { return swapBooksArray_.size(); }
  // Fresh copies from the record; nullptr when there is none.
  std::shared_ptr<OLBookSwapStatus> swapStatusAtIndex(int64_t index) const;
  std::shared_ptr<OLBookSwapStatus> swapStatusWithBookId(const std::string& bookId) const;
  std::shared_ptr<OLBookSwapStatus> getSwapStatusWithBookId(const std::string& bookId) const {
    return swapStatusWithBookId(bookId);
  }
  // Writes the job over the book's first record entry; nothing when the book has none.
  void updateSwapBookInfo(const OLBookSwapStatus& status);
  // Book ids of the wait queue, head first.
  std::vector<std::string> waitingBookIds() const;

 private:
  struct Toc {
    bool vq = false;
    std::shared_ptr<VQOLBookToc> vqToc;
    std::shared_ptr<ZSBookToc> zsToc;
    size_t count() const;
  };

  void load();
  void save() const;
  int64_t indexOfBook(const std::string& bookId) const;
  const Toc& tocFor(const std::string& bookId, bool vq);
  void makeCurrent(const std::shared_ptr<OLBookSwapStatus>& job, int64_t index);
  void clearCurrent();
  void cancelRequests();
  void startSwap();
  void endCurrentJob();
  void advance();
  // The chapter requests, each sent with the pair of its answer.
  void sendChapter();
  void sendVQChapter();
  void chapterCompleted(const std::shared_ptr<JWRequest>& request);
  void chapterFailed(const std::shared_ptr<JWRequest>& request);
  void vqChapterCompleted(const std::shared_ptr<JWRequest>& request);
  void vqChapterFailed(const std::shared_ptr<JWRequest>& request);
  // After a failed chapter: true when it is to be asked again (withdrawn now), else the chapter
  // is counted as not cached and the job moves on.
  bool retryChapter(JWRequest& request);
  void swapNext();
  void later(void (OLBookSwapManager::*step)());
  // Queues swapNext for a later turn, unless a job has become current by then.
  void handOverLater();
  void recoverStatus();
  void notifiProgress();
  void removeFromWaitQueue(const std::string& bookId);
  bool waitQueueHolds(const std::string& bookId) const;
  void showAlert(const std::string& message) const;

  std::vector<std::shared_ptr<OLBookSwapStatus>> swapBooksArray_;  // the record, in order
  std::map<std::string, Toc> bookTocDic_;
  std::vector<std::shared_ptr<OLBookSwapStatus>> swapWaitQueue_;
  std::shared_ptr<ZSBookChapterRequest> chapterRequest_;
  std::shared_ptr<VQOLBookChapterRequest> vqChapterRequest_;
  std::string curSwapBookId_;
  int64_t curSwapIndex_ = 0;
  std::shared_ptr<OLBookSwapStatus> curSwapStatus_;
  int64_t failedCount_ = 0;
  // Per book: the first chapter of the job that could not be fetched since it was last
  // started, so its end reports the failure and the job can be retried from there.
  std::map<std::string, int64_t> firstFailedIndex_;
  std::map<std::string, int64_t> failedChapters_;
  bool asking_ = false;
};
