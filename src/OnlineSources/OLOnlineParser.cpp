/*
 * Binds an online book and its stored chapter list under the parser's lock and answers chapter
 * reads from the store. A missing chapter is handled by a worker thread: it takes a ticket, posts
 * startFetch to the main thread and waits on the condition variable until endedTicket_ reaches its
 * ticket. endCurrentFetch, abandonFetch and teardown are the only places that raise endedTicket_,
 * and each then wakes every waiter. A fetch that leaves the chapter unstored sets a growing
 * per-link pause before the reading thread may fetch it again.
 */
#include "OnlineSources/OLOnlineParser.h"

#include <chrono>
#include <climits>
#include <cmath>

#include "ReadCore/Library/XRBook.h"
#include "Utilites/JWNetworkStatusManagement.h"
#include "base/Clock.h"
#include "base/Dispatch.h"
#include "base/Log.h"
#include "base/TextCodec.h"

const char* const OLOnlineParser::kFetchFailedText = "内容获取失败,请在目录中点击该章节重新获取!";
const char* const OLOnlineParser::kNoContentText = "该章节无内容，请切换书源。";

OLOnlineParser::~OLOnlineParser() {
  // Nothing can wait here any more (a reader holds the parser while it reads); the requests
  // still running must not outlive their consumer's interest.
  std::vector<std::shared_ptr<JWRequest>> requests = bookTextRequestQueue_;
  if (chapterRequest_) requests.push_back(chapterRequest_);
  if (requests.empty()) return;
  if (base::isMainThread()) {
    for (const auto& r : requests) r->cancel();
  } else {
    base::postOnMain([requests] {
      for (const auto& r : requests) r->cancel();
    });
  }
}

// ---------------------------------------------------------------- binding

bool OLOnlineParser::startParseFileWithBook(const std::shared_ptr<XRBook>& book) {
  if (!book || !book->isOnlineBook()) return false;
  // The bound book is a copy, so later changes to the caller's object do not reach the parser.
  auto bound = std::make_shared<XRBook>(*book);
  // Loaded before the lock is taken, because loadChapterList takes the same non-recursive lock to
  // keep its typed list.
  Chapters chapters = loadChapterList(bound->bookId());
  std::lock_guard<std::mutex> guard(mutex_);
  book_ = std::move(bound);
  chapters_ = std::move(chapters);
  return true;
}

std::shared_ptr<XRBook> OLOnlineParser::book() const {
  std::lock_guard<std::mutex> guard(mutex_);
  return book_;
}

int64_t OLOnlineParser::sectionNum() {
  std::lock_guard<std::mutex> guard(mutex_);
  return static_cast<int64_t>(chapters_.size());
}

std::shared_ptr<const JWOnlineChapter> OLOnlineParser::chapterAtIndex(int64_t n) {
  std::lock_guard<std::mutex> guard(mutex_);
  // The unsigned cast turns a negative n into a huge value, so one test rejects both ends; for
  // example, -1 becomes 2^64-1.
  if (static_cast<uint64_t>(n) >= chapters_.size()) return nullptr;
  return chapters_[static_cast<size_t>(n)];
}

double OLOnlineParser::getPercent(int64_t n) {
  const int64_t count = sectionNum();
  if (count == 0) return 0;
  // For example, n = 3 with 12 chapters gives 25.0.
  return static_cast<double>(n) * 100.0 / static_cast<double>(count);
}

double OLOnlineParser::getSubPercent() { return subPercentOf(sectionNum()); }

int64_t OLOnlineParser::getSectionNumAtPercent(double percent) { return sectionAtPercent(percent, getSubPercent()); }

std::string OLOnlineParser::getTitle() {
  std::lock_guard<std::mutex> guard(mutex_);
  return book_ ? book_->bookName() : std::string();
}

double OLOnlineParser::waitLimitSeconds() const {
  std::lock_guard<std::mutex> guard(mutex_);
  return waitLimitSeconds_;
}

void OLOnlineParser::setWaitLimitSeconds(double seconds) {
  std::lock_guard<std::mutex> guard(mutex_);
  waitLimitSeconds_ = seconds;
}

// ---------------------------------------------------------------- reading

std::optional<std::u16string> OLOnlineParser::readSectionDataBySectionNum(int64_t n, std::u16string* title) {
  std::shared_ptr<const JWOnlineChapter> entry;
  std::string bookId;
  {
    std::lock_guard<std::mutex> guard(mutex_);
    // Out of range returns here, before title is written.
    if (static_cast<uint64_t>(n) >= chapters_.size()) return std::nullopt;
    entry = chapters_[static_cast<size_t>(n)];
    if (book_) bookId = book_->bookId();
  }
  noteAskedEntry(*entry);
  const std::string name = entry->chapterTitle();
  if (title) *title = base::utf8ToUtf16(name);

  if (auto text = storedText(*entry, bookId)) return base::utf8ToUtf16(*text);
  // A network status of 0 answers the failure text without trying a fetch.
  if (JWNetworkStatusManagement::shareManager().networkStatus() == 0) return base::utf8ToUtf16(kFetchFailedText);
  if (auto refused = refuseFetch(*entry)) return base::utf8ToUtf16(*refused);
  // The main thread delivers the request callbacks, so waiting here would never end.
  if (base::isMainThread()) {
    base::logError("online parser: chapter " + std::to_string(n) +
                   " is not stored and cannot be fetched while the main thread waits");
    return base::utf8ToUtf16(kFetchFailedText);
  }
  const std::string link = entry->chapterLink();
  uint64_t generation = 0;
  {
    std::lock_guard<std::mutex> guard(mutex_);
    // The reset count is taken now so that a resetParser during the fetch can be told apart from a
    // server failure.
    generation = resets_;
    auto it = pauses_.find(link);
    if (it != pauses_.end() && base::Clock::now() < it->second.until) return base::utf8ToUtf16(kFetchFailedText);
  }
  fetchAndWait(link, name, bookId);
  if (auto text = storedText(*entry, bookId)) {
    std::lock_guard<std::mutex> guard(mutex_);
    pauses_.erase(link);
    return base::utf8ToUtf16(*text);
  }
  {
    std::lock_guard<std::mutex> guard(mutex_);
    // A fetch ended by a reset (the book was closed) says nothing of the server.
    if (generation != resets_) return base::utf8ToUtf16(kFetchFailedText);
    Pause& pause = pauses_[link];
    // The pause doubles from 15 s: with 0 earlier failures it is 15 s, with 2 it is 60 s, with 5
    // it is 480 s, and with 6 it is capped at 600 s. Keeping failures at most 30 keeps the count
    // small.
    const double seconds = std::min(kLongestRetryPauseSeconds, kFirstRetryPauseSeconds * std::pow(2.0, pause.failures));
    pause.failures = std::min(pause.failures + 1, 30);
    pause.until = base::Clock::now() + seconds;
  }
  return base::utf8ToUtf16(kFetchFailedText);
}

bool OLOnlineParser::fetchAndWait(const std::string& link, const std::string& name, const std::string& bookId) {
  uint64_t ticket = 0;
  double limit = 0;
  {
    std::lock_guard<std::mutex> guard(mutex_);
    ticket = ++ticketsIssued_;
    limit = waitLimitSeconds_;
  }
  std::weak_ptr<OLOnlineParser> weak = weak_from_this();
  // A parser destroyed before the post runs is not kept alive; its fetch is simply never started.
  base::postOnMain([weak, link, name, bookId, ticket] {
    if (auto self = weak.lock()) self->startFetch(link, name, bookId, ticket);
  });
  std::unique_lock<std::mutex> guard(mutex_);
  // The predicate covers spurious wake-ups and an end that came before the wait began. A later
  // ticket ending also satisfies it, and a negative limit waits zero seconds.
  const bool ended = condition_.wait_for(guard, std::chrono::duration<double>(std::max(0.0, limit)),
                                         [&] { return endedTicket_ >= ticket; });
  if (ended) return true;
  guard.unlock();
  base::logError("online parser: no answer for " + link + " within " + std::to_string(limit) + " s");
  // Marks the ticket ended, so a startFetch still queued for it returns early, and cancels the
  // request only if it still belongs to this ticket.
  base::postOnMain([weak, ticket] {
    if (auto self = weak.lock()) self->abandonFetch(ticket);
  });
  return false;
}

// ---------------------------------------------------------------- fetching (main thread)

void OLOnlineParser::readChapterWithLink(const std::string& link) {
  std::string bookId;
  uint64_t ticket = 0;
  {
    std::lock_guard<std::mutex> guard(mutex_);
    pauses_.erase(link);
    ticket = ++ticketsIssued_;
    if (book_) bookId = book_->bookId();
  }
  startFetch(link, std::string(), bookId, ticket);
}

void OLOnlineParser::startFetch(const std::string& link, const std::string& name, const std::string& bookId,
                                uint64_t ticket) {
  {
    std::lock_guard<std::mutex> guard(mutex_);
    if (endedTicket_ >= ticket) return;  // the reader gave up, or the parser was reset
  }
  // Cancelling the older request is safe for its reader: this fetch ends with a higher ticket,
  // which also releases that reader.
  if (chapterRequest_) chapterRequest_->cancel();
  auto request = makeChapterRequest(link, name);
  {
    std::lock_guard<std::mutex> guard(mutex_);
    // readChapterWithLink takes tickets directly on the main thread, so a posted older ticket can
    // start after a newer one; max keeps currentTicket_ from moving back.
    currentTicket_ = std::max(currentTicket_, ticket);
  }
  chapterRequest_ = request;
  fetchBookId_ = bookId;
  // With no request, the fetch ends at once and the reader wakes to find nothing stored.
  if (!request) {
    endCurrentFetch();
    return;
  }
  request->start(shared_from_this(), &OLOnlineParser::requestCompleted, &OLOnlineParser::requestFailed);
}

void OLOnlineParser::endCurrentFetch() {
  {
    std::lock_guard<std::mutex> guard(mutex_);
    // Ends the current ticket and every lower one together.
    endedTicket_ = std::max(endedTicket_, currentTicket_);
  }
  condition_.notify_all();
}

void OLOnlineParser::abandonFetch(uint64_t ticket) {
  bool current = false;
  {
    std::lock_guard<std::mutex> guard(mutex_);
    current = currentTicket_ == ticket;
    endedTicket_ = std::max(endedTicket_, ticket);
  }
  if (current && chapterRequest_) chapterRequest_->cancel();
  condition_.notify_all();
}

void OLOnlineParser::requestCompleted(const std::shared_ptr<JWRequest>& request) {
  // Uses the book id saved when the fetch started, not the book bound now.
  storeAnswer(*request, fetchBookId_);
  endCurrentFetch();
}

void OLOnlineParser::requestFailed(const std::shared_ptr<JWRequest>&) { endCurrentFetch(); }

void OLOnlineParser::teardown() {
  if (chapterRequest_) chapterRequest_->cancel();
  for (const auto& r : bookTextRequestQueue_) {
    if (r) r->cancel();
  }
  bookTextRequestQueue_.clear();
  {
    std::lock_guard<std::mutex> guard(mutex_);
    // Ends every ticket handed out, so all waiters wake and any queued startFetch returns early.
    endedTicket_ = std::max(endedTicket_, ticketsIssued_);
  }
  condition_.notify_all();
}

void OLOnlineParser::resetParser() {
  // teardown runs before the lock is taken here, because it takes the same lock itself.
  teardown();
  std::lock_guard<std::mutex> guard(mutex_);
  pauses_.clear();
  ++resets_;
  book_.reset();
  chapters_.clear();
  unbindList();
}
