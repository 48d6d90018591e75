/*
 * Reads YS online books chapter by chapter for the reader, fetching missing texts from the YS
 * service on the main thread while a reader thread waits. For a stored chapter,
 * readSectionDataBySectionNum returns the text at once and posts a fetch ahead. Otherwise it
 * starts a window of downloads with swapChapterTextFromSort and blocks on condition_. The wait
 * ends when drainCheck finds the pending queue empty, the limit passes, or teardown sets
 * bDestory_. book_, chapterList_, lastChapterSort_ and the wait flags are guarded by mutex_, while
 * the request members and the pending queue are changed on the main thread. The single instance
 * sits in a shared slot whose shutdown hook runs destroy().
 */
#include "OnlineSources/YSOnlineParser.h"

#include <algorithm>
#include <chrono>
#include <climits>
#include <cmath>

#include "Drawer/YSBookContentsRequest.h"
#include "OnlineSources/Records/YSBookText.h"
#include "OnlineSources/YSBookTextRequest.h"
#include "OnlineSources/YSESIDManager.h"
#include "ReadCore/Library/JWBookManager.h"
#include "ReadCore/Library/JWBookTitle.h"
#include "ReadCore/Library/ReadBehaveManager.h"
#include "ReadCore/Library/XRBook.h"
#include "Utilites/JWNetworkStatusManagement.h"
#include "Utilites/NSStringEx.h"
#include "Utilites/ToolUtility.h"
#include "base/Dispatch.h"
#include "base/Log.h"
#include "base/Shared.h"
#include "base/TextCodec.h"
#include "Utilites/NotificationNames.h"

namespace {

base::SharedSlot<YSOnlineParser> gYSOnlineParserSlot;

// The book's nid as a signed number, the type that the library's chapter calls take.
int64_t nidOf(const XRBook& book) { return static_cast<int64_t>(book.nid()); }

}  // namespace

// ---------------------------------------------------------------- the shared instance

std::shared_ptr<YSOnlineParser> YSOnlineParser::onlineParser() {
  return gYSOnlineParserSlot.get([] {
    // At the program's end the reader's worker may wait for the chapter downloads: let it go
    // before the workers are joined.
    base::removeShutdownHook(&gYSOnlineParserSlot);
    // The hook is removed before it is added, so a second creation after destroy() leaves a single
    // hook under the slot's key.
    base::addShutdownHook(&gYSOnlineParserSlot, [] { destroy(); });
    std::shared_ptr<YSOnlineParser> parser(new YSOnlineParser());
    // init() runs only after the shared_ptr exists, because it needs weak_from_this(), which is
    // empty inside the constructor.
    parser->init();
    return parser;
  });
}

void YSOnlineParser::init() {
  // Unbound: an empty list (no stored list is looked up for a book that is not there).
  chapterList_ = std::make_shared<YSBookChapterList>();
  std::weak_ptr<YSOnlineParser> weak = weak_from_this();
  // The observer holds only a weak pointer, so it does not keep the parser alive.
  // networkDisConnect always runs on the main thread: directly when the notice arrives there,
  // otherwise posted there.
  disconnectObservation_ = base::NotificationCenter::defaultCenter().addObserver(notify::kNetworkDisconnect, nullptr,
                                                                                 [weak](const base::Notification&) {
                                                                                   if (base::isMainThread()) {
                                                                                     if (auto self = weak.lock())
                                                                                       self->networkDisConnect();
                                                                                     return;
                                                                                   }
                                                                                   base::postOnMain([weak] {
                                                                                     if (auto self = weak.lock())
                                                                                       self->networkDisConnect();
                                                                                   });
                                                                                 });
}

void YSOnlineParser::destroy() {
  auto parser = gYSOnlineParserSlot.peek();
  // The slot is cleared first, so onlineParser() calls made during the ending get a fresh
  // instance.
  gYSOnlineParserSlot.reset();
  if (!parser) return;
  // prevDestory wakes any waiting reader at once, from whichever thread destroy runs on.
  // Cancelling requests and resetting the state in end run on the main thread, where the requests
  // are started.
  parser->prevDestory();
  auto end = [parser] {
    parser->cancelAllRequests();
    parser->disconnectObservation_.reset();
    std::lock_guard<std::mutex> guard(parser->mutex_);
    // book_ and chapterList_ change under mutex_ because reader threads copy them out.
    parser->book_.reset();
    parser->chapterList_ = std::make_shared<YSBookChapterList>();
  };
  if (base::isMainThread()) {
    end();
  } else {
    base::postOnMain(end);
  }
}

YSOnlineParser::~YSOnlineParser() {
  // No answer may outlive the parser's interest in it.
  std::vector<std::shared_ptr<JWRequest>> requests(downLoadRequestQueue_.begin(), downLoadRequestQueue_.end());
  if (textRequest_) requests.push_back(textRequest_);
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

std::shared_ptr<YSBookChapterList> YSOnlineParser::loadList(int64_t nid) {
  return JWBookManager::manager().getOnlineBookChapterListWithNid(nid);
}

bool YSOnlineParser::startParseFileWithYSBook(const std::shared_ptr<XRBook>& book) {
  if (!book || !book->isOnlineBook()) return false;
  // A copy of the book is bound, so later changes to the caller's XRBook do not reach the parser.
  auto bound = std::make_shared<XRBook>(*book);
  // The list is loaded before mutex_ is taken, which keeps library access out of the lock.
  auto list = loadList(nidOf(*bound));
  std::lock_guard<std::mutex> guard(mutex_);
  book_ = std::move(bound);
  chapterList_ = std::move(list);
  // The bound learned from a text belongs to the book it was read from.
  lastChapterSort_ = 0;
  return true;
}

void YSOnlineParser::readChapterList() {
  auto bound = book();
  // Without a bound book an empty list is stored, never nullptr.
  auto list = bound ? loadList(nidOf(*bound)) : std::make_shared<YSBookChapterList>();
  std::lock_guard<std::mutex> guard(mutex_);
  chapterList_ = std::move(list);
}

std::shared_ptr<YSBookChapterList> YSOnlineParser::readChapterListWithPage(int64_t page) {
  readChapterList();
  auto list = chapterList();
  // When the stored list is not at the requested page, page + 1 is requested on the main thread
  // and nullptr is returned; page 0 requests page 1. The answer is saved by chapterListCompleted,
  // not returned here.
  if (list->currentPage() == page) return list;
  std::weak_ptr<YSOnlineParser> weak = weak_from_this();
  base::postOnMain([weak, page] {
    if (auto self = weak.lock()) self->requestChapter(page + 1);
  });
  return nullptr;
}

std::shared_ptr<XRBook> YSOnlineParser::book() const {
  std::lock_guard<std::mutex> guard(mutex_);
  return book_;
}

std::shared_ptr<YSBookChapterList> YSOnlineParser::chapterList() const {
  std::lock_guard<std::mutex> guard(mutex_);
  return chapterList_;
}

int64_t YSOnlineParser::lastChapterSort() const {
  std::lock_guard<std::mutex> guard(mutex_);
  return lastChapterSort_;
}

double YSOnlineParser::waitLimitSeconds() const {
  std::lock_guard<std::mutex> guard(mutex_);
  return waitLimitSeconds_;
}

void YSOnlineParser::setWaitLimitSeconds(double seconds) {
  std::lock_guard<std::mutex> guard(mutex_);
  waitLimitSeconds_ = seconds;
}

// ---------------------------------------------------------------- chapter operations

int64_t YSOnlineParser::sectionNum() {
  std::lock_guard<std::mutex> guard(mutex_);
  // The count is the book's chapterCount, not the list's length, so it can exceed the number of
  // entries loaded so far.
  return book_ ? book_->chapterCount() : 0;
}

double YSOnlineParser::getPercent(int64_t n) {
  const int64_t count = sectionNum();
  if (count <= 0) return 0;
  // Example: chapter 25 of 200 gives 25 * 100 / 200 = 12.5. Without a book the count is 0 and the
  // result is 0.
  return static_cast<double>(n) * 100.0 / static_cast<double>(count);
}

double YSOnlineParser::getSubPercent() { return subPercentOf(sectionNum()); }

int64_t YSOnlineParser::getSectionNumAtPercent(double percent) { return sectionAtPercent(percent, getSubPercent()); }

std::string YSOnlineParser::getTitle() {
  std::lock_guard<std::mutex> guard(mutex_);
  return book_ ? book_->bookName() : std::string();
}

std::shared_ptr<YSBookChapterDetail> YSOnlineParser::chapterDetailWithIndex(int64_t n) {
  std::lock_guard<std::mutex> guard(mutex_);
  // n is checked for a negative value before the unsigned cast, so the cast cannot wrap to a huge
  // index.
  if (!chapterList_ || n < 0 || static_cast<uint64_t>(n) >= chapterList_->chapterList().size()) return nullptr;
  return chapterList_->chapterList()[static_cast<size_t>(n)];
}

std::vector<std::shared_ptr<YSBookChapterDetail>> YSOnlineParser::makeOnlineContents() {
  std::lock_guard<std::mutex> guard(mutex_);
  if (!chapterList_) return {};
  return chapterList_->chapterList();
}

std::string YSOnlineParser::filterWebString(const std::string& text) {
  return NSStringHTML::stringByStrippingHTML(text);
}

std::optional<std::u16string> YSOnlineParser::readSectionDataBySectionNum(int64_t n, std::u16string* title) {
  auto self = shared_from_this();  // a wait must not outlive the parser
  std::shared_ptr<XRBook> bound;
  std::shared_ptr<YSBookChapterList> list;
  {
    std::lock_guard<std::mutex> guard(mutex_);
    if (n < 0) return std::nullopt;
    // Once a text has given the last chapter number, any n at or past it gets nothing. With
    // lastChapterSort_ at 120, n = 120 is refused. A value of 0 means the number is not known yet.
    if (lastChapterSort_ >= 1 && n >= lastChapterSort_) return std::nullopt;
    bound = book_;
    list = chapterList_;
  }
  // Bounds are checked against the list copied out under the lock, so a rebind on another thread
  // cannot shrink it during the read.
  if (!bound || !list || static_cast<uint64_t>(n) >= list->chapterList().size()) return std::nullopt;
  auto entry = list->chapterList()[static_cast<size_t>(n)];
  if (!entry) return std::nullopt;
  const int64_t nid = nidOf(*bound);
  const int64_t sort = entry->sort();
  if (!JWBookManager::isValidYSNid(nid) || !JWBookManager::isValidYSSort(sort)) {
    base::logError("YS parser: chapter " + std::to_string(n) + " of book " + std::to_string(nid) +
                   " has no usable chapter number");
    return std::nullopt;
  }
  auto& library = JWBookManager::manager();
  // The bound is learned once per binding, as the larger of the text's lastChapterSort and the
  // book's chapterCount; 118 and 120 give 120. Binding a book and resetParser set it back to 0.
  auto learn = [&](const YSBookText& text) {
    std::lock_guard<std::mutex> guard(mutex_);
    if (lastChapterSort_ == 0) lastChapterSort_ = std::max(text.lastChapterSort(), bound->chapterCount());
  };

  std::shared_ptr<YSBookText> text;
  // A stored text is returned without waiting; only the fetch ahead is handed to the main thread.
  if (library.isChapterTextExistWithNid(entry.get(), nid)) {
    text = library.getOnlineBookTextInSort(sort, nid);
    if (!text) return std::nullopt;
    learn(*text);
    {
      // Set before the fetch ahead is handed over, so its end is always heard.
      std::lock_guard<std::mutex> guard(mutex_);
      bLock_ = true;
    }
    std::weak_ptr<YSOnlineParser> weak = self;
    // Posted rather than run here because fetching runs on the main thread. The weak pointer lets
    // the parser end before the task runs.
    base::postOnMain([weak, sort] {
      if (auto parser = weak.lock()) parser->swapChapterTextWithSort(sort);
    });
  } else {
    // When the network status is 0 the reader gets nothing at once, with no fetch and no wait.
    if (JWNetworkStatusManagement::shareManager().networkStatus() == 0) return std::nullopt;
    // The wait below would block the main thread, which has to run the fetch and handle its
    // answers, so a call from the main thread gives up.
    if (base::isMainThread()) {
      base::logError("YS parser: chapter " + std::to_string(n) +
                     " is not stored and cannot be fetched while the main thread waits");
      return std::nullopt;
    }
    // The window covers kWindowHalf chapters on each side of n, clipped to the list. For a half
    // width h, n = 1 gives first 0 and last min(1 + h, size - 1).
    const int64_t first = std::max<int64_t>(n - kWindowHalf, 0);
    const int64_t last = std::min<int64_t>(n + kWindowHalf, static_cast<int64_t>(list->chapterList().size()) - 1);
    // The window's requests are pending before the wait begins.
    base::sync(base::Queue::Main, [self, first, last] { self->swapChapterTextFromSort(first, last); });
    {
      // base::sync has returned, so the pending queue is already filled for this window. When
      // nothing was started, completed_ is already true and the wait ends at once.
      std::unique_lock<std::mutex> guard(mutex_);
      bLock_ = true;
      // A negative limit counts as zero, which checks the predicate once without waiting.
      const auto limit = std::chrono::duration<double>(std::max(0.0, waitLimitSeconds_));
      const bool ended = condition_.wait_for(guard, limit, [this] { return completed_ || bDestory_; });
      // A teardown during the wait returns nothing even if the downloads also finished.
      if (bDestory_) return std::nullopt;
      if (!ended) {
        // The lock is released before logging, so the log call does not hold mutex_.
        guard.unlock();
        base::logError("YS parser: the downloads for chapter " + std::to_string(n) + " did not end in time");
        return std::nullopt;
      }
    }
    // The text is read back from the library, where textCompleted stores each answer. A chapter
    // whose download failed is still absent and gives nullopt.
    text = library.getOnlineBookTextInSort(sort, nid);
    if (!text) return std::nullopt;
    learn(*text);
  }
  if (title) *title = base::utf8ToUtf16(text->chapterName());
  // The result is the chapter name on its own line, then the text with HTML stripped, all
  // converted to UTF-16.
  return base::utf8ToUtf16(text->chapterName() + "\n" + filterWebString(text->bookText()));
}

// ---------------------------------------------------------------- fetching (main thread)

void YSOnlineParser::swapChapterTextFromSort(int64_t first, int64_t last) {
  std::shared_ptr<XRBook> bound;
  std::shared_ptr<YSBookChapterList> list;
  {
    std::lock_guard<std::mutex> guard(mutex_);
    if (!bDestory_) {  // a parser being torn down starts nothing
      bound = book_;
      list = chapterList_;
    }
  }
  // A book with an unusable number logs and starts nothing. It still reaches the completion check
  // below, so a waiting reader is released.
  if (bound && list && !JWBookManager::isValidYSNid(nidOf(*bound))) {
    base::logError("YS parser: book " + std::to_string(nidOf(*bound)) + " has no usable number; nothing fetched");
  } else if (bound && list) {
    const int64_t nid = nidOf(*bound);
    const auto& entries = list->chapterList();
    // The range is clipped to the list. With an empty list last becomes -1 and the loop runs zero
    // times.
    first = std::max<int64_t>(first, 0);
    last = std::min<int64_t>(last, static_cast<int64_t>(entries.size()) - 1);
    // The esid is read once for the whole window.
    const std::string esid = YSESIDManager::shareManager().esid();
    auto& library = JWBookManager::manager();
    std::weak_ptr<YSOnlineParser> self = shared_from_this();
    for (int64_t i = first; i <= last; ++i) {
      const auto& entry = entries[static_cast<size_t>(i)];
      if (!entry) continue;
      if (!JWBookManager::isValidYSSort(entry->sort())) {
        base::logError("YS parser: chapter " + std::to_string(i) + " has no usable chapter number; not fetched");
        continue;
      }
      if (library.isChapterTextExistWithNid(entry.get(), nid)) continue;
      // A downloading notice is posted for each request that is started.
      base::NotificationCenter::defaultCenter().post(notify::kYSDownloadingChapter);
      std::optional<std::string> address;
      // An empty chapter address sends no "cu" argument.
      if (!entry->chapterUrl().empty()) address = entry->chapterUrl();
      auto request = YSBookTextRequest::create(bound->gid(), bound->nid(), esid, entry->sort(), address);
      // Answers come back through pendingTextCompleted or pendingTextFailed. Both remove the
      // request from the queue and then run drainCheck. The weak pointer lets the parser end
      // before its answers arrive.
      request->start(self, &YSOnlineParser::pendingTextCompleted, &YSOnlineParser::pendingTextFailed);
      // Tracked even when another pending request asks for the same chapter: every request
      // started must be cancellable.
      downLoadRequestQueue_.push_back(request);
    }
  }
  bool empty = false;
  {
    std::lock_guard<std::mutex> guard(mutex_);
    // completed_ is true only when nothing is pending after this call, counting requests left from
    // earlier windows too. The notify wakes a reader when no download was needed.
    completed_ = empty = downLoadRequestQueue_.empty();
  }
  if (empty) condition_.notify_all();
}

void YSOnlineParser::swapChapterTextWithSort(int64_t sort) {
  if (JWNetworkStatusManagement::shareManager().networkStatus() == 0) return;
  std::shared_ptr<XRBook> bound;
  std::shared_ptr<YSBookChapterList> list;
  {
    std::lock_guard<std::mutex> guard(mutex_);
    bound = book_;
    list = chapterList_;
  }
  if (!bound || !list) return;
  const int64_t nid = nidOf(*bound);
  auto& library = JWBookManager::manager();
  // highest is the largest chapter number the library holds for the book.
  const int64_t highest = library.getCurrentMaxChapterSortWithNid(nid);
  const int64_t count = static_cast<int64_t>(list->chapterList().size());
  // Example with highest = 50: reading sort 48, 49 or anything from 50 up fetches after chapter
  // 50. Reading sort 47 or below takes the branch that fills in earlier chapters.
  if (highest <= sort || highest - sort <= 2) {
    // Near the highest stored chapter: the 7 after it (from the start when the list lacks it).
    const int64_t i = list->indexOfChapterWithSort(highest);
    // count - 1 keeps the end inside the list.
    swapChapterTextFromSort(i + 1, std::min(i + kFetchAhead, count - 1));
    return;
  }
  // Far behind it: fill in the chapter before the one read, and the one before that.
  for (int64_t t : {sort - 1, sort - 2}) {
    // Chapter numbers start at 1, so reading chapter 2 checks only chapter 1.
    if (t < 1) continue;
    const int64_t i = list->indexOfChapterWithSort(t);
    if (i < 0) continue;
    // A missing earlier chapter pulls in a window that ends at it. For index 10 and half width h,
    // that is max(10 - h, 0) through 10.
    if (!library.isChapterTextExistWithNid(list->chapterList()[static_cast<size_t>(i)].get(), nid))
      swapChapterTextFromSort(std::max<int64_t>(i - kWindowHalf, 0), i);
  }
}

void YSOnlineParser::readChapterText(int64_t sort) {
  // Only one direct text request is kept; each call cancels the previous one.
  if (textRequest_) textRequest_->cancel();
  textRequest_.reset();
  auto bound = book();
  if (!bound) return;
  textRequest_ =
      YSBookTextRequest::create(bound->gid(), bound->nid(), YSESIDManager::shareManager().esid(), sort, std::nullopt);
  // This request is not in the pending queue, so it never holds completed_ false. Its answer is
  // stored by textCompleted, and on failure it goes straight to drainCheck.
  textRequest_->start(shared_from_this(), &YSOnlineParser::textCompleted, &YSOnlineParser::drainCheck);
}

void YSOnlineParser::requestChapter(int64_t pageNum) {
  if (chapterRequest_) chapterRequest_->cancel();
  chapterRequest_.reset();
  auto bound = book();
  if (!bound) return;
  chapterRequest_ = YSBookContentsRequest::create(bound->nid(), pageNum, YSESIDManager::shareManager().esid());
  // The nid is kept with the request, so the page is saved under the book it was requested for
  // even if another book is bound when the answer arrives.
  chapterRequestNid_ = nidOf(*bound);
  // A failed page is not asked again here.
  chapterRequest_->start(shared_from_this(), &YSOnlineParser::chapterListCompleted, nullptr);
}

bool YSOnlineParser::removePending(const JWRequest* request) {
  // Matches by address and removes one entry. Returns false when the request was already dropped,
  // for example by cancelAllRequests.
  auto it = std::find_if(downLoadRequestQueue_.begin(), downLoadRequestQueue_.end(),
                         [request](const auto& r) { return r.get() == request; });
  if (it == downLoadRequestQueue_.end()) return false;
  downLoadRequestQueue_.erase(it);
  return true;
}

void YSOnlineParser::drainCheck() {
  bool empty = false;
  bool announce = false;
  {
    std::lock_guard<std::mutex> guard(mutex_);
    completed_ = empty = downLoadRequestQueue_.empty();
    // kYSDownloadingFinished is posted only when a reader has set bLock_, and only once for each
    // time it is set.
    if (empty && bLock_) {
      bLock_ = false;
      announce = true;
    }
  }
  if (empty) condition_.notify_all();
  if (announce) base::NotificationCenter::defaultCenter().post(notify::kYSDownloadingFinished);
}

void YSOnlineParser::chapterListCompleted(const std::shared_ptr<JWRequest>&) {
  // A page that does not parse is dropped with no save and no notice.
  if (auto page = chapterRequest_->chapterList()) {
    JWBookManager::manager().saveOnlineBookChapterListWithNid(*page, chapterRequestNid_);
    downloadCompleted();
  }
}

void YSOnlineParser::textCompleted(const std::shared_ptr<JWRequest>& request) {
  // Both routes into this method come from YSBookTextRequest objects, so the static cast holds.
  const auto& textRequest = static_cast<const YSBookTextRequest&>(*request);
  // Stored under the book the request was made for, whatever is bound now.
  if (auto text = textRequest.bookText())
    JWBookManager::manager().saveOnlineBookTextWithNid(text, static_cast<int64_t>(textRequest.nid()));
  drainCheck();
}

void YSOnlineParser::pendingTextCompleted(const std::shared_ptr<JWRequest>& request) {
  // The request is removed before textCompleted, so its drainCheck sees the queue without it.
  removePending(request.get());
  textCompleted(request);
}

void YSOnlineParser::pendingTextFailed(const std::shared_ptr<JWRequest>& request) {
  removePending(request.get());
  drainCheck();
}

// ---------------------------------------------------------------- ending

void YSOnlineParser::cancelAllRequests() {
  // Runs on the main thread like the other request members. Callers that may have a waiting reader
  // set completed_ and notify afterwards.
  for (const auto& r : downLoadRequestQueue_)
    if (r) r->cancel();
  downLoadRequestQueue_.clear();
  if (textRequest_) textRequest_->cancel();
  textRequest_.reset();
  if (chapterRequest_) chapterRequest_->cancel();
  chapterRequest_.reset();
}

void YSOnlineParser::networkDisConnect() {
  cancelAllRequests();
  {
    std::lock_guard<std::mutex> guard(mutex_);
    // Setting completed_ ends a reader's wait. The reader then reads the library and gets nullopt
    // for a chapter that never arrived.
    completed_ = true;
    bLock_ = false;
  }
  condition_.notify_all();
}

void YSOnlineParser::prevDestory() {
  {
    std::lock_guard<std::mutex> guard(mutex_);
    // bDestory_ makes a waiting reader return at once and stops swapChapterTextFromSort from
    // starting new downloads.
    bDestory_ = true;
    completed_ = true;
  }
  condition_.notify_all();
}

void YSOnlineParser::resetParser() {
  cancelAllRequests();
  {
    std::lock_guard<std::mutex> guard(mutex_);
    lastChapterSort_ = 0;
    bLock_ = false;
    // Unlike destroy, the same instance stays usable afterwards: bDestory_ is cleared and an empty
    // list is bound.
    bDestory_ = false;
    completed_ = true;
    book_.reset();
    chapterList_ = std::make_shared<YSBookChapterList>();
  }
  condition_.notify_all();
}

// ---------------------------------------------------------------- records

int64_t YSOnlineParser::curMaxChapter() {
  auto bound = book();
  auto list = chapterList();
  if (!bound || !list) return -1;
  // Returns the index in the bound list of the highest stored chapter, or -1 without a book or
  // list. When that chapter is not listed, the result is whatever indexOfChapterWithSort gives.
  return list->indexOfChapterWithSort(JWBookManager::manager().getCurrentMaxChapterSortWithNid(nidOf(*bound)));
}

void YSOnlineParser::saveTitle(const YSBookChapterList& list) {
  auto bound = book();
  if (!bound) return;
  const auto& entries = list.chapterList();
  ReadBehaveManager::TitleArray titles;
  titles.reserve(entries.size());
  for (size_t i = 0; i < entries.size(); ++i) {
    if (!entries[i]) continue;
    auto title = std::make_shared<JWBookTitle>();
    title->setName(entries[i]->chapterName());
    // The position is the chapter number minus one, or 0 for a number below 1; sort 5 gives
    // position 4.
    title->setPos(entries[i]->sort() >= 1 ? static_cast<uint64_t>(entries[i]->sort() - 1) : 0);
    // The percent comes from the entry's place in the list: entry 30 of 120 gives 25.
    title->setPercent(static_cast<float>(static_cast<int32_t>(i) * 100.0 / static_cast<double>(entries.size())));
    titles.push_back(std::move(title));
  }
  // Titles are saved under the library folder in YSOnlineReadData/<nid>.
  const std::string folder = ToolUtility::libraryDirectory() + "/YSOnlineReadData/" + std::to_string(nidOf(*bound));
  ReadBehaveManager::shareManager().saveBookTitleFilePathIsOnline(titles, folder, bound->isOnlineBook());
}
