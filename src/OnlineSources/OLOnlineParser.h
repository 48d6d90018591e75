#pragma once
// What the two online parsers (VQOnlineParser for the maker's books, ZSOnlineParser for the ZS
// service's) share: the bound book and its stored chapter list, the chapter operations the
// reader sends, and the hand-off that fetches a missing chapter while the reader waits.
//
// A chapter is handed out from the library's chapter store. When it is not stored, the
// reading thread (the reader's worker) asks the main thread to send the chapter request and
// waits; the request's callback stores the text and wakes the reader, which then reads the
// store again. The hand-off never loses a wake-up: each fetch carries a ticket, and a reader
// waits only until the fetch of its ticket, or a later one, has ended. A newer fetch replaces
// (cancels) an older one; the older reader wakes when the newer fetch ends and finds its
// chapter stored or not.
//
// The wait ends at the latest after waitLimitSeconds() (a request that never calls back must
// not hold the reader), when resetParser() or destroy() cancels the fetch, or when the parser
// goes away. A missing chapter asked for on the main thread is never waited for: the read
// answers the failure text at once (the main thread delivers the callbacks, so it cannot wait).
//
// Threads: the chapter operations run on any thread; readChapterWithLink, the callbacks,
// resetParser and bookTextRequestQueue on the main thread only. The bound book and list are
// guarded by the parser's lock.
//
// A chapter whose fetch failed is not fetched again by the reading thread before a pause (15 s,
// doubling with each failure up to 10 min, on the program's clock): a server that never
// answers is not asked without end. Until then the failure text is answered at once. A fetch
// the user asks for (readChapterWithLink) goes out at once and clears the pause.
#include <condition_variable>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "ReadCore/Parsers/JWOnlineBookParser.h"
#include "Utilites/Network/JWRequest.h"

class OLOnlineParser : public JWOnlineBookParser, public std::enable_shared_from_this<OLOnlineParser> {
 public:
  using Chapters = std::vector<std::shared_ptr<const JWOnlineChapter>>;

  // The text answered in place of a chapter that could not be fetched (also with the
  // network off).
  static const char* const kFetchFailedText;  // "内容获取失败,请在目录中点击该章节重新获取!"
  // The text answered for a maker-server chapter without a usable link.
  static const char* const kNoContentText;  // "该章节无内容，请切换书源。"
  // How long a reader waits for a fetch by default (beyond the request's own time-out).
  static constexpr double kDefaultWaitLimitSeconds = 45;
  // The pause after a chapter's first failed fetch, and the longest one.
  static constexpr double kFirstRetryPauseSeconds = 15;
  static constexpr double kLongestRetryPauseSeconds = 600;

  ~OLOnlineParser() override;

  // ---- Chapter operations of the reader.
  // Binds the parser to an online book and loads its stored chapter list (an empty list when
  // none is stored); false, and nothing changes, for no book or one that is not online.
  bool startParseFileWithBook(const std::shared_ptr<XRBook>& book) override;
  int64_t sectionNum() override;
  // The chapter's stored title, "\n" and body; fetched first when it is not stored (see
  // above). Failure texts in place of the chapter; nullopt outside the list (title untouched).
  // `title`, when given, receives the entry's name before anything else happens.
  std::optional<std::u16string> readSectionDataBySectionNum(int64_t n, std::u16string* title = nullptr) override;
  std::shared_ptr<const JWOnlineChapter> chapterAtIndex(int64_t n) override;
  // n * 100.0 / count; 0 for an empty list.
  double getPercent(int64_t n) override;
  // 100.0 / count narrowed to single precision; 0 for an empty list.
  double getSubPercent() override;
  // percent / getSubPercent() truncated toward zero (a 32-bit value); not clamped, so 100
  // gives the count itself. 0 for an empty list.
  int64_t getSectionNumAtPercent(double percent);
  // The bound book's name.
  std::string getTitle();
  std::string getCreator() { return {}; }

  // ---- Main thread.
  // Sends the chapter request for a link for the bound book (cancelling the current one).
  void readChapterWithLink(const std::string& link);
  // The chapter request's answer (each chapter request is sent with these two).
  void requestCompleted(const std::shared_ptr<JWRequest>& request);
  void requestFailed(const std::shared_ptr<JWRequest>& request);
  // Unbinds the parser, cancels the current chapter request and every request of
  // bookTextRequestQueue(), and wakes every waiting reader.
  void resetParser();
  // The chapter request in flight or the last one sent; nullptr before the first fetch.
  std::shared_ptr<JWRequest> currentChapterRequest() const { return chapterRequest_; }
  // Requests that resetParser() and the parser's end cancel.
  std::vector<std::shared_ptr<JWRequest>>& bookTextRequestQueue() { return bookTextRequestQueue_; }

  // ---- Any thread.
  std::shared_ptr<XRBook> book() const;
  double waitLimitSeconds() const;
  void setWaitLimitSeconds(double seconds);

 protected:
  OLOnlineParser() = default;

  // Loads the book's stored chapter list, keeps the typed list (under the parser's lock, see
  // bindList) and answers its entries.
  virtual Chapters loadChapterList(const std::string& bookId) = 0;
  // The stored text of an entry as "title\nbody"; nullopt when none is stored.
  virtual std::optional<std::string> storedText(const JWOnlineChapter& entry, const std::string& bookId) = 0;
  // A text answered at once, without a fetch, for an entry that cannot be fetched.
  virtual std::optional<std::string> refuseFetch(const JWOnlineChapter& entry) {
    (void)entry;
    return std::nullopt;
  }
  // Noted on the reading thread when an entry is asked for (before the store is read).
  virtual void noteAskedEntry(const JWOnlineChapter& entry) { (void)entry; }
  // The chapter request for a link; `name` is the entry's name (empty when unknown).
  virtual std::shared_ptr<JWRequest> makeChapterRequest(const std::string& link, const std::string& name) = 0;
  // Stores the answer of a completed chapter request for a book (main thread).
  virtual void storeAnswer(const JWRequest& request, const std::string& bookId) = 0;
  // Drops the typed list (under the parser's lock).
  virtual void unbindList() = 0;

  // Cancels the current chapter request and the queue, and wakes every waiting reader.
  void teardown();
  std::mutex& lock() const { return mutex_; }

 private:
  void startFetch(const std::string& link, const std::string& name, const std::string& bookId, uint64_t ticket);
  void abandonFetch(uint64_t ticket);
  void endCurrentFetch();
  // Waits (worker) for the fetch of a link; false when the wait ran out.
  bool fetchAndWait(const std::string& link, const std::string& name, const std::string& bookId);

  mutable std::mutex mutex_;
  std::condition_variable condition_;
  std::shared_ptr<XRBook> book_;
  Chapters chapters_;
  double waitLimitSeconds_ = kDefaultWaitLimitSeconds;
  // Tickets of fetches: the last handed out, the one of the current request, and the
  // highest whose fetch has ended.
  uint64_t ticketsIssued_ = 0;
  uint64_t currentTicket_ = 0;
  uint64_t endedTicket_ = 0;
  // Per chapter link: failed fetches in a row and the time before which it is not fetched again.
  struct Pause {
    int failures = 0;
    double until = 0;
  };
  std::map<std::string, Pause> pauses_;
  uint64_t resets_ = 0;  // resetParser calls: a fetch that spans one sets no pause

  // Main thread.
  std::shared_ptr<JWRequest> chapterRequest_;
  std::string fetchBookId_;
  std::vector<std::shared_ptr<JWRequest>> bookTextRequestQueue_;
};
