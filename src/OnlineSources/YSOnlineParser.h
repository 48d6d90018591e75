#pragma once
// The reader's parser of YS books. Like the maker-server and ZS parsers it answers the chapter
// operations of the reader from the library's chapter store (texts of a YS book are stored by
// the chapter's number, `sort`, under the book's `nid`), and when a chapter is missing it has
// the main thread fetch it while the reading thread waits. It differs from them in fetching:
//
// - a missing chapter n brings the window of entries n-5 .. n+5 (cut at the ends of the
//   list); the read waits until every pending chapter request has ended (its own window's and
//   any earlier fetch's), then reads the store again;
// - every read of a stored chapter fetches ahead in the background: the 7 entries after the
//   highest stored chapter number when the chapter read is within 2 of it, else the missing
//   chapters just before the one read (each with the 5 before it).
//
// A read answers nullopt, not a failure text, when the chapter cannot be had: outside the
// list, with the network off, after a failed fetch, after a network drop or teardown ended the
// wait, or when the wait ran out (waitLimitSeconds, a backstop beyond the requests' own
// time-outs). A text is read under the entry's own number, the same number it is tested and
// stored under.
//
// Every chapter request it starts is tracked until it ends, so a network drop
// ("networkDisconnectNoti"), resetParser and destroy cancel them all, and no answer reaches a
// parser that went away. It posts "ysDownloadingChapterNoti" for each chapter request a window
// starts and "ysDownloadingFinishedNoti" when the downloads a read waits for or listens to
// have all ended (not after a network drop).
//
// Threads: readSectionDataBySectionNum runs on a worker (on the main thread a missing chapter
// is never waited for: the read answers nullopt at once). The fetches, request callbacks,
// readChapterText, requestChapter, networkDisConnect and resetParser run on the main thread.
// The bound book and list, the learned bound and the wait's flags are guarded by the
// parser's lock; the request lists are main-thread only.
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "OnlineSources/Records/YSBookChapterList.h"
#include "ReadCore/Parsers/JWOnlineBookParser.h"
#include "Utilites/Network/JWRequest.h"
#include "base/Notifications.h"

class XRBook;
class YSBookContentsRequest;
class YSBookTextRequest;

class YSOnlineParser : public JWOnlineBookParser, public std::enable_shared_from_this<YSOnlineParser> {
 public:
  // How long a read waits for its downloads by default.
  static constexpr double kDefaultWaitLimitSeconds = 120;
  // Entries fetched on each side of a missing chapter, and ahead of the highest stored one.
  static constexpr int64_t kWindowHalf = 5;
  static constexpr int64_t kFetchAhead = 7;

  // The shared instance, created on first use (unbound, with an empty list).
  static std::shared_ptr<YSOnlineParser> onlineParser();
  // Ends the shared instance: a waiting read gives up, every request is cancelled (on the
  // main thread), and the next onlineParser() makes a new one. Any thread.
  static void destroy();

  ~YSOnlineParser() override;

  // ---- Chapter operations of the reader.
  // Binds the parser to an online book and loads its stored chapter list by nid; false, and
  // nothing changes, for no book or one that is not online.
  bool startParseFileWithYSBook(const std::shared_ptr<XRBook>& book);
  bool startParseFileWithBook(const std::shared_ptr<XRBook>& book) override { return startParseFileWithYSBook(book); }
  // The bound book's chapter count (not the length of the stored list); 0 unbound.
  int64_t sectionNum() override;
  // The chapter's name, "\n" and its text with HTML tags removed; nullopt when it cannot be
  // had (see above). `title`, when given, receives the stored chapter name.
  std::optional<std::u16string> readSectionDataBySectionNum(int64_t n, std::u16string* title = nullptr) override;
  // n * 100.0 / chapter count; 0 without chapters.
  double getPercent(int64_t n) override;
  // 100.0 / chapter count narrowed to single precision; 0 without chapters.
  double getSubPercent() override;
  // percent / getSubPercent() truncated toward zero (a 32-bit value); 0 without chapters.
  int64_t getSectionNumAtPercent(double percent);
  std::string getTitle();
  std::string getCreator() { return {}; }
  // Entry n of the bound list; nullptr outside it.
  std::shared_ptr<YSBookChapterDetail> chapterDetailWithIndex(int64_t n);
  std::shared_ptr<const JWOnlineChapter> chapterAtIndex(int64_t n) override { return chapterDetailWithIndex(n); }
  // The entries of the bound list.
  std::vector<std::shared_ptr<YSBookChapterDetail>> makeOnlineContents();

  // ---- Any thread.
  // Drops the bound list and loads the stored list of the bound book again.
  void readChapterList();
  // After reloading the stored list: the bound list when it holds page p; otherwise page p + 1
  // is requested on the main thread and nullptr answered.
  std::shared_ptr<YSBookChapterList> readChapterListWithPage(int64_t page);
  // The index in the bound list of the highest stored chapter number; -1 when none.
  int64_t curMaxChapter();
  // Stores the list's entries as the bound book's contents (under the book's folder).
  void saveTitle(const YSBookChapterList& list);
  // Marks the teardown and wakes a waiting read, which then answers nullopt.
  void prevDestory();
  std::shared_ptr<XRBook> book() const;
  std::shared_ptr<YSBookChapterList> chapterList() const;
  // The learned bound on section indexes (0 until the first text read).
  int64_t lastChapterSort() const;
  double waitLimitSeconds() const;
  void setWaitLimitSeconds(double seconds);

  // ---- Main thread.
  // The window fetch: a chapter request for every entry from `first` to `last` (indexes into
  // the bound list, cut at its ends) whose text is not stored.
  void swapChapterTextFromSort(int64_t first, int64_t last);
  // The fetch ahead after a read of the stored chapter number `sort`.
  void swapChapterTextWithSort(int64_t sort);
  // One chapter request for a chapter number without an address (cancels the previous one).
  void readChapterText(int64_t sort);
  // Requests one page of the bound book's chapter list (cancels the previous one); its answer
  // replaces the stored list, the bound list stays.
  void requestChapter(int64_t pageNum);
  // Cancels every request, empties the queue and ends a waiting read without a text.
  void networkDisConnect();
  // Unbinds: every request cancelled, a waiting read woken, the bound list and learned bound
  // dropped.
  void resetParser();
  // Run after a chapter-list page has been stored.
  virtual void downloadCompleted() {}
  // The chapter requests that have not ended.
  const std::vector<std::shared_ptr<YSBookTextRequest>>& downLoadRequestQueue() const { return downLoadRequestQueue_; }

 protected:
  YSOnlineParser() = default;

 private:
  void init();
  // Cancels every request this parser started and forgets them (main thread).
  void cancelAllRequests();
  // Sets the completion flag from the pending queue; when it is empty, wakes a waiting read
  // and, when one listens, posts the finished notification (main thread).
  void drainCheck();
  // Removes one request from the pending queue; false when it was not there.
  bool removePending(const JWRequest* request);
  // The answers of a page of the chapter list, of the text read now (whose failure only checks
  // the queue) and of a text fetched ahead, which leaves the pending queue either way.
  void chapterListCompleted(const std::shared_ptr<JWRequest>& request);
  void textCompleted(const std::shared_ptr<JWRequest>& request);
  void pendingTextCompleted(const std::shared_ptr<JWRequest>& request);
  void pendingTextFailed(const std::shared_ptr<JWRequest>& request);
  static std::shared_ptr<YSBookChapterList> loadList(int64_t nid);
  static std::string filterWebString(const std::string& text);

  mutable std::mutex mutex_;
  std::condition_variable condition_;
  // Guarded by mutex_.
  std::shared_ptr<XRBook> book_;
  std::shared_ptr<YSBookChapterList> chapterList_;
  int64_t lastChapterSort_ = 0;
  bool bLock_ = false;
  bool bDestory_ = false;
  bool completed_ = true;  // the pending queue is empty
  double waitLimitSeconds_ = kDefaultWaitLimitSeconds;

  // Main thread.
  std::shared_ptr<YSBookContentsRequest> chapterRequest_;
  int64_t chapterRequestNid_ = 0;
  std::shared_ptr<YSBookTextRequest> textRequest_;
  std::vector<std::shared_ptr<YSBookTextRequest>> downLoadRequestQueue_;
  base::Observation disconnectObservation_;
};
