/*
 * Keeps a saved queue of jobs that cache the chapter texts of online books, both maker-server (VQ)
 * and ZS books, with one current job at a time. Each job is an entry in swapBooksArray_, written
 * whole to swaprecord.json after each change; jobs waiting their turn sit in swapWaitQueue_, and
 * the current one is held in curSwapBookId_, curSwapIndex_ and curSwapStatus_. startSwap fetches
 * one chapter per request and skips chapters already cached, and every answer or final failure
 * moves the index on until the job's range ends. endCurrentJob then shows an alert and, on a later
 * run-loop turn, starts the next waiting job. The first call to manager() loads the record and
 * offers to resume jobs stored as downloading.
 */
#include "OnlineSources/OLBookSwapManager.h"

#include <algorithm>

#include <nlohmann/json.hpp>

#include "OnlineSources/Records/VQOLBookChapter.h"
#include "OnlineSources/VQOLBookRequests.h"
#include "OnlineSources/Records/VQOLBookText.h"
#include "OnlineSources/Records/VQOLBookToc.h"
#include "OnlineSources/Records/ZSBookChapter.h"
#include "OnlineSources/ZSBookRequests.h"
#include "OnlineSources/Records/ZSBookText.h"
#include "OnlineSources/Records/ZSBookToc.h"
#include "ReadCore/Library/JWBookManager.h"
#include "ReadCore/Library/XRBook.h"
#include "Utilites/AppServices.h"
#include "Utilites/JWBaseDataObject.h"
#include "Utilites/ToolUtility.h"
#include "base/Bundle.h"
#include "base/Files.h"
#include "base/Json.h"
#include "base/Log.h"
#include "base/Notifications.h"
#include "base/RunLoop.h"
#include "base/Shared.h"
#include "ui/AlertView.h"
#include "ui/Application.h"
#include "Utilites/NotificationNames.h"

namespace {

// Holds the one shared manager; manager() fills it on first use and destroy() empties it, so the
// next manager() builds a new one from the record.
base::SharedSlot<OLBookSwapManager> gOLBookSwapManagerSlot;

// Replaces each "%@" in turn with the next value. Extra values are dropped once no "%@" is left,
// and a "%@" with no value stays as it is: "a %@ b %@" with {"x"} gives "a x b %@".
std::string replacePlaceholders(std::string format, const std::vector<std::string>& values) {
  size_t from = 0;
  for (const auto& v : values) {
    auto at = format.find("%@", from);
    if (at == std::string::npos) break;
    format.replace(at, 2, v);
    // The search goes on after the inserted text, so a value that itself holds "%@" is never
    // filled in by a later value.
    from = at + v.size();
  }
  return format;
}

}  // namespace

// ------------------------------------------------------------------------------------ job

void OLBookSwapStatus::initWithDictionary(const nlohmann::json& dict) {
  using Record = JWBaseDataObject;
  // Reads the same keys that proxyForJson writes, so a job survives a round trip through the
  // record file.
  Record::readString(dict, "bookId", bookId);
  Record::readString(dict, "bookSourceId", bookSourceId);
  Record::readInt(dict, "swapCurIndex", swapCurIndex);
  Record::readInt(dict, "swapIndex", swapIndex);
  Record::readInt(dict, "swapLength", swapLength);
  Record::readInt(dict, "swapStatus", swapStatus);
}

nlohmann::json OLBookSwapStatus::proxyForJson() const {
  return {{"bookId", bookId},       {"bookSourceId", bookSourceId}, {"swapCurIndex", swapCurIndex},
          {"swapIndex", swapIndex}, {"swapLength", swapLength},     {"swapStatus", swapStatus}};
}

// The number of chapters the job covers. A length of 0 means up to the end of the list, and a
// range past the end is cut at the end. With 100 chapters and swapIndex 90: swapLength 5 gives 5,
// swapLength 20 gives 10, swapLength 0 gives 10. A list shorter than swapIndex gives a negative
// count, which startSwap treats as the end.
int64_t OLBookSwapStatus::getRealTotalLength() const {
  // Both kinds of online book keep their list in the same file.
  auto toc = JWBookManager::manager().getOnlineBookChapterListWithBookId(bookId);
  const auto n = static_cast<int64_t>(toc ? toc->chapters().size() : 0);
  if (swapLength != 0 && swapIndex + swapLength <= n) return swapLength;
  return n - swapIndex;
}

// ---------------------------------------------------------------------------- the queue

size_t OLBookSwapManager::Toc::count() const {
  // Counts the list of the book's own kind; a list that could not be read counts as 0 chapters.
  if (vq) return vqToc ? vqToc->chapters().size() : 0;
  return zsToc ? zsToc->chapters().size() : 0;
}

// The manager is made on the first call and after each destroy(); `made` is true only on those
// calls, so doSwap runs once per manager.
OLBookSwapManager& OLBookSwapManager::manager() {
  bool made = false;
  auto& m = *gOLBookSwapManagerSlot.get([&] {
    made = true;
    return std::make_shared<OLBookSwapManager>();
  });
  // Run here and not in the constructor, because doSwap's alert actions hold weak_from_this(),
  // which stays empty until a shared_ptr owns the object.
  if (made) m.doSwap();
  return m;
}

void OLBookSwapManager::destroy() { gOLBookSwapManagerSlot.reset(); }

std::string OLBookSwapManager::recordPath() {
  return ToolUtility::libraryDirectory() + "/OnlineSwaping/swaprecord.json";
}

OLBookSwapManager::OLBookSwapManager() { load(); }

// Cancels the chapter requests still in flight, so no answer reaches a manager that is being
// destroyed.
OLBookSwapManager::~OLBookSwapManager() { cancelRequests(); }

// Replaces the jobs held in memory with the record on disk. A missing file leaves the queue empty,
// and entries that are not objects are skipped. The folder is made even when no record exists yet,
// so that save() can write it later.
void OLBookSwapManager::load() {
  swapBooksArray_.clear();
  base::createDirectories(ToolUtility::libraryDirectory() + "/OnlineSwaping");
  auto path = recordPath();
  if (!base::fileExists(path)) return;
  auto text = base::readFile(path);
  auto json = text ? base::parseJsonLenient(*text) : std::nullopt;
  if (!json || !json->is_array()) {
    // Kept aside rather than overwritten by the next change.
    base::setAsideBrokenFile(path);
    base::logError("caching queue: the job record was damaged and was set aside");
    return;
  }
  for (const auto& e : *json) {
    if (!e.is_object()) continue;
    auto job = std::make_shared<OLBookSwapStatus>();
    job->initWithDictionary(e);
    swapBooksArray_.push_back(job);
  }
}

// Writes every job at once. A failed write is only logged; the jobs in memory stay as they are.
void OLBookSwapManager::save() const {
  base::Json a = base::Json::array();
  for (const auto& j : swapBooksArray_) a.push_back(j->proxyForJson());
  if (!base::writeFileAtomically(recordPath(), base::writeJson(a)))
    base::logError("caching queue: cannot write its record");
}

// Takes the record again from disk and stops the current job without starting another; the wait
// queue is left as it is.
void OLBookSwapManager::reloadRecord() {
  load();
  cancelRequests();
  clearCurrent();
}

// Linear search by book id; -1 means the book has no job.
int64_t OLBookSwapManager::indexOfBook(const std::string& bookId) const {
  for (size_t i = 0; i < swapBooksArray_.size(); ++i)
    if (swapBooksArray_[i]->bookId == bookId) return static_cast<int64_t>(i);
  return -1;
}

bool OLBookSwapManager::isBookSwaping(const std::string& bookId) const { return indexOfBook(bookId) >= 0; }

// True only for the current job; an empty id never matches, so no book counts as downloading while
// no job is current.
bool OLBookSwapManager::isBookDownloading(const std::string& bookId) const {
  return !bookId.empty() && !curSwapBookId_.empty() && bookId == curSwapBookId_;
}

// Chapters the current job has passed since its start: with swapIndex 10 and curSwapIndex_ 14 this
// gives 4; 0 while no job is current.
int64_t OLBookSwapManager::curentDownNum() const {
  if (!curSwapStatus_ || curSwapBookId_.empty()) return 0;
  return curSwapIndex_ - curSwapStatus_->swapIndex;
}

// Returns a copy, so changes to it reach the record only through updateSwapBookInfo; an index out
// of range gives null.
std::shared_ptr<OLBookSwapStatus> OLBookSwapManager::swapStatusAtIndex(int64_t index) const {
  if (index < 0 || index >= static_cast<int64_t>(swapBooksArray_.size())) return nullptr;
  return std::make_shared<OLBookSwapStatus>(*swapBooksArray_[static_cast<size_t>(index)]);
}

std::shared_ptr<OLBookSwapStatus> OLBookSwapManager::swapStatusWithBookId(const std::string& bookId) const {
  return swapStatusAtIndex(indexOfBook(bookId));
}

// Overwrites the entry with the same book id and saves; a book with no entry is ignored.
void OLBookSwapManager::updateSwapBookInfo(const OLBookSwapStatus& status) {
  const auto i = indexOfBook(status.bookId);
  if (i < 0) return;
  *swapBooksArray_[static_cast<size_t>(i)] = status;
  save();
}

std::vector<std::string> OLBookSwapManager::waitingBookIds() const {
  std::vector<std::string> ids;
  for (const auto& j : swapWaitQueue_) ids.push_back(j->bookId);
  return ids;
}

bool OLBookSwapManager::waitQueueHolds(const std::string& bookId) const {
  return std::any_of(swapWaitQueue_.begin(), swapWaitQueue_.end(), [&](const auto& j) { return j->bookId == bookId; });
}

// Removes every waiting entry for the book, however many there are.
void OLBookSwapManager::removeFromWaitQueue(const std::string& bookId) {
  std::erase_if(swapWaitQueue_, [&](const auto& j) { return j->bookId == bookId; });
}

// Each book's chapter list is read once and then served from bookTocDic_, until addSwapBook erases
// it or a call of the other kind reads it again.
const OLBookSwapManager::Toc& OLBookSwapManager::tocFor(const std::string& bookId, bool vq) {
  auto it = bookTocDic_.find(bookId);
  // A list of the other kind is never used with this kind's calls: read it again.
  if (it != bookTocDic_.end() && it->second.vq == vq) return it->second;
  Toc toc;
  toc.vq = vq;
  if (vq)
    toc.vqToc = JWBookManager::manager().getVQOnlineBookChapterListWithBookId(bookId);
  else
    toc.zsToc = JWBookManager::manager().getOnlineBookChapterListWithBookId(bookId);
  return bookTocDic_[bookId] = std::move(toc);
}

// The retry count starts again at zero for each job made current.
void OLBookSwapManager::makeCurrent(const std::shared_ptr<OLBookSwapStatus>& job, int64_t index) {
  curSwapBookId_ = job->bookId;
  curSwapIndex_ = index;
  curSwapStatus_ = job;
  failedCount_ = 0;
}

void OLBookSwapManager::clearCurrent() {
  curSwapBookId_.clear();
  curSwapStatus_.reset();
  curSwapIndex_ = 0;
  failedCount_ = 0;
}

void OLBookSwapManager::cancelRequests() {
  if (chapterRequest_) chapterRequest_->cancel();
  if (vqChapterRequest_) vqChapterRequest_->cancel();
  chapterRequest_.reset();
  vqChapterRequest_.reset();
}

// Starts the next job on a later main-loop turn, after the caller (removeSwapBook, endCurrentJob)
// has finished with the current one. A manager destroyed meanwhile does nothing.
void OLBookSwapManager::handOverLater() {
  std::weak_ptr<OLBookSwapManager> weak = weak_from_this();
  base::RunLoop::main().post([weak] {
    auto self = weak.lock();
    // A job started meanwhile (on the screen, by adding) is not stopped by this hand-over.
    if (self && !self->isHaveBookDownloading()) self->swapNext();
  });
}

// Runs a step on a later main-loop turn. startSwap uses it to skip a cached chapter, so a long run
// of cached chapters costs one turn each and not one nested call each. The job is held weakly and
// compared on arrival.
void OLBookSwapManager::later(void (OLBookSwapManager::*step)()) {
  std::weak_ptr<OLBookSwapManager> weak = weak_from_this();
  std::weak_ptr<OLBookSwapStatus> job = curSwapStatus_;
  base::RunLoop::main().post([weak, step, job] {
    auto self = weak.lock();
    // Only for the job it was queued for: a job changed meanwhile has its own step running.
    if (self && self->curSwapStatus_ && self->curSwapStatus_ == job.lock()) ((*self).*step)();
  });
}

// ------------------------------------------------------------------------------- adding

bool OLBookSwapManager::addSwapBook(const std::shared_ptr<XRBook>& book, int64_t fromIndex, int64_t length) {
  // Fails for a null book, an empty id or a book that already has a job; the existing job is not
  // touched.
  if (!book || book->bookId().empty()) return false;
  if (isBookSwaping(book->bookId())) return false;
  // Drops any list read earlier, so the new job works on the chapter list stored now.
  bookTocDic_.erase(book->bookId());
  tocFor(book->bookId(), book->isVQOnlineBook());
  auto job = std::make_shared<OLBookSwapStatus>();
  job->bookId = book->bookId();
  job->bookSourceId = book->bookSourceId();
  // A negative index would address no chapter; the job starts at the first one instead.
  job->swapIndex = job->swapCurIndex = std::max<int64_t>(0, fromIndex);
  // A length of 0 means the job runs to the end of the list.
  job->swapLength = std::max<int64_t>(0, length);
  job->swapStatus = isHaveBookDownloading() ? kSwapWaiting : kSwapDownloading;
  // Failure tallies left from an earlier job of the same book would be reported for this one.
  firstFailedIndex_.erase(job->bookId);
  failedChapters_.erase(job->bookId);
  // The record keeps its own copy; `job` is the one that is queued or made current.
  swapBooksArray_.push_back(std::make_shared<OLBookSwapStatus>(*job));
  save();
  if (job->swapStatus == kSwapWaiting) {
    swapWaitQueue_.push_back(job);
  } else {
    makeCurrent(job, job->swapIndex);
    startSwap();
  }
  return true;
}

// ---------------------------------------------------------------------------- fetching

void OLBookSwapManager::startSwap() {
  // Does nothing while no job is current.
  if (curSwapBookId_.empty() || !curSwapStatus_) return;
  auto book = JWBookManager::manager().getBookFromBookId(curSwapBookId_);
  if (!book) {
    // The book has left the library (and its chapter folder with it): its job goes too,
    // without caching texts for a book that no longer exists.
    base::logInfo("caching queue: dropping the job of a book no longer in the library (" + curSwapBookId_ + ")");
    // Removes the job and, as it is current, stops it and starts the next one on a later turn.
    removeSwapBook(curSwapBookId_, true);
    return;
  }
  const bool vq = book->isVQOnlineBook();
  const auto& toc = tocFor(curSwapBookId_, vq);
  const auto n = static_cast<int64_t>(toc.count());
  // Clamped to 0 so the index can be used on the chapter list.
  if (curSwapIndex_ < 0) curSwapIndex_ = 0;
  const auto& job = *curSwapStatus_;
  // The job ends when the index passes its range or the list. With swapIndex 10, swapLength 5 and
  // 100 chapters it ends at index 15; with swapLength 0 it ends at 100. The last clause alone
  // keeps the index inside the list, whatever the range says.
  const bool atEnd = (job.swapLength == 0 && curSwapIndex_ >= n) ||
                     (job.swapLength >= 1 && curSwapIndex_ >= job.swapIndex + job.getRealTotalLength()) ||
                     curSwapIndex_ >= n;
  if (atEnd) {
    endCurrentJob();
    return;
  }
  auto& store = JWBookManager::manager();
  if (vq) {
    // Only one chapter request of each kind is in flight; the previous one is cancelled before the
    // next is made.
    if (vqChapterRequest_) vqChapterRequest_->cancel();
    vqChapterRequest_.reset();
    const auto& chapter = toc.vqToc->chapters()[static_cast<size_t>(curSwapIndex_)];
    // A missing entry, a chapter already cached or one without a valid address is skipped without
    // counting as a failure.
    if (!chapter || store.isVQChapterTextExist(chapter.get(), curSwapBookId_) || !chapter->bValidChapterURL()) {
      ++curSwapIndex_;
      later(&OLBookSwapManager::startSwap);
      return;
    }
    vqChapterRequest_ = VQOLBookChapterRequest::create(chapter->chapterURL());
    vqChapterRequest_->setTitle(chapter->chapterName());
    vqChapterRequest_->setTimeoutSeconds(kRequestTimeout);
    sendVQChapter();
  } else {
    if (chapterRequest_) chapterRequest_->cancel();
    chapterRequest_.reset();
    const auto& chapter = toc.zsToc->chapters()[static_cast<size_t>(curSwapIndex_)];
    if (!chapter || store.isChapterTextExistWithBookId(chapter.get(), curSwapBookId_)) {
      ++curSwapIndex_;
      later(&OLBookSwapManager::startSwap);
      return;
    }
    chapterRequest_ = ZSBookChapterRequest::create(chapter->link());
    chapterRequest_->setTimeoutSeconds(kRequestTimeout);
    sendChapter();
  }
}

// Without any failed chapter the job is reported done and its entry removed; removeSwapBook gets
// false because handOverLater below already starts the next job.
void OLBookSwapManager::endCurrentJob() {
  const std::string bookId = curSwapBookId_;
  auto book = JWBookManager::manager().getBookFromBookId(bookId);
  const std::string name = book ? book->bookName() : std::string();
  auto failed = firstFailedIndex_.find(bookId);
  if (failed == firstFailedIndex_.end()) {
    showAlert(replacePlaceholders(kDoneMessageFormat, {name}));
    removeSwapBook(bookId, false);
  } else {
    // Chapters that could not be fetched are not reported as cached: the job stays, failed,
    // from its first missing chapter, for a retry (cached chapters are skipped then).
    const auto count = failedChapters_[bookId];
    showAlert(replacePlaceholders(kFailedMessageFormat, {name, std::to_string(count)}));
    if (auto job = swapStatusWithBookId(bookId)) {
      job->swapStatus = kSwapFailed;
      // A later start resumes from the first chapter that failed.
      job->swapCurIndex = failed->second;
      updateSwapBookInfo(*job);
    }
    firstFailedIndex_.erase(bookId);
    failedChapters_.erase(bookId);
    removeFromWaitQueue(bookId);
    cancelRequests();
    clearCurrent();
  }
  handOverLater();
}

// One-button alert with the app's display name as its title.
void OLBookSwapManager::showAlert(const std::string& message) const {
  auto alert = std::make_shared<ui::AlertView>(base::Bundle::infoString("CFBundleDisplayName"), message,
                                               base::Bundle::localizedString("OK"), std::vector<std::string>{});
  alert->show();
}

// Posts the offset of the chapter just saved from the job's start, before advance moves on: a job
// starting at 10 that has just saved chapter 12 reports 2, along with the job's chapter count.
void OLBookSwapManager::notifiProgress() {
  if (!curSwapStatus_) return;
  base::Json info = {{"bookId", curSwapBookId_},
                     {"curSwapIndex", curSwapIndex_ - curSwapStatus_->swapIndex},
                     {"swapLength", curSwapStatus_->getRealTotalLength()}};
  base::NotificationCenter::defaultCenter().post(notify::kOLBookSwapProgressChanged, nullptr, info);
}

// Moves to the next chapter with a fresh retry count and fetches it at once.
void OLBookSwapManager::advance() {
  ++curSwapIndex_;
  failedCount_ = 0;
  startSwap();
}

// The request calls back through a weak pointer, so an answer after the manager is gone is
// dropped.
void OLBookSwapManager::sendChapter() {
  chapterRequest_->start(weak_from_this(), &OLBookSwapManager::chapterCompleted, &OLBookSwapManager::chapterFailed);
}

void OLBookSwapManager::sendVQChapter() {
  vqChapterRequest_->start(weak_from_this(), &OLBookSwapManager::vqChapterCompleted,
                           &OLBookSwapManager::vqChapterFailed);
}

void OLBookSwapManager::chapterCompleted(const std::shared_ptr<JWRequest>&) {
  // An answer that arrives after the current job was cleared is ignored.
  if (curSwapBookId_.empty()) return;
  if (auto text = chapterRequest_->chapterText()) {
    JWBookManager::manager().saveOnlineBookTextWithbookId(text, curSwapBookId_);
    notifiProgress();
  } else {
    // The service had no text for the chapter: skipped, and counted as not cached.
    firstFailedIndex_.try_emplace(curSwapBookId_, curSwapIndex_);
    ++failedChapters_[curSwapBookId_];
  }
  advance();
}

void OLBookSwapManager::vqChapterCompleted(const std::shared_ptr<JWRequest>&) {
  if (curSwapBookId_.empty()) return;
  JWBookManager::manager().saveVQOnlineBookText(vqChapterRequest_->chapterText(), curSwapBookId_);
  notifiProgress();
  advance();
}

void OLBookSwapManager::chapterFailed(const std::shared_ptr<JWRequest>& request) {
  // While a retry is left, the same request is sent again; otherwise retryChapter has already
  // moved on to the next chapter.
  if (curSwapBookId_.empty() || !retryChapter(*request)) return;
  sendChapter();
}

void OLBookSwapManager::vqChapterFailed(const std::shared_ptr<JWRequest>& request) {
  if (curSwapBookId_.empty() || !retryChapter(*request)) return;
  sendVQChapter();
}

// Allows kMaxRetries resends per chapter, so kMaxRetries + 1 tries in all, before the chapter is
// counted as failed and skipped.
bool OLBookSwapManager::retryChapter(JWRequest& request) {
  if (failedCount_ < kMaxRetries) {
    ++failedCount_;
    // Withdrawn first so the sender takes it again; a new attempt starts with an empty answer.
    request.cancel();
    return true;
  }
  firstFailedIndex_.try_emplace(curSwapBookId_, curSwapIndex_);
  ++failedChapters_[curSwapBookId_];
  advance();
  return false;
}

// ------------------------------------------------------------------ moving between jobs

void OLBookSwapManager::swapNext() {
  // Stops and clears the current job before taking the oldest waiting one.
  cancelRequests();
  clearCurrent();
  if (!swapWaitQueue_.empty()) {
    auto job = swapWaitQueue_.front();
    swapWaitQueue_.erase(swapWaitQueue_.begin());
    // The record is the truth for the stored position (the wait queue may hold an older copy).
    if (auto stored = swapStatusWithBookId(job->bookId)) job = stored;
    job->swapStatus = kSwapDownloading;
    updateSwapBookInfo(*job);
    makeCurrent(job, job->swapCurIndex);
    startSwap();
    // Posted also when a new job starts, not only when the queue runs dry.
    base::NotificationCenter::defaultCenter().post(notify::kOLBookSwapFinished);
    return;
  }
  base::NotificationCenter::defaultCenter().post(notify::kOLBookSwapFinished);
  // With no job left, the background task (if one is held) is ended.
  if (AppServices::holdsBackgroundTask()) AppServices::current()->endBackgroundTask();
}

void OLBookSwapManager::removeSwapBook(const std::shared_ptr<XRBook>& book, bool shouldSwapNext) {
  if (book) removeSwapBook(book->bookId(), shouldSwapNext);
}

// Taken by value: startSwap passes curSwapBookId_ itself, which clearCurrent empties here. Removes
// the entry, any waiting entry and the failure tallies; only a current job is stopped, and the
// next one starts only if shouldSwapNext is set.
void OLBookSwapManager::removeSwapBook(std::string bookId, bool shouldSwapNext) {
  const auto i = indexOfBook(bookId);
  if (i >= 0) {
    swapBooksArray_.erase(swapBooksArray_.begin() + i);
    save();
  }
  removeFromWaitQueue(bookId);
  firstFailedIndex_.erase(bookId);
  failedChapters_.erase(bookId);
  if (isBookDownloading(bookId)) {
    cancelRequests();
    clearCurrent();
    if (shouldSwapNext) handOverLater();
  }
}

// An index out of range is ignored; the removed job, if current, is followed by the next.
void OLBookSwapManager::removeSwapBookAtIndex(int64_t index) {
  if (index < 0 || index >= static_cast<int64_t>(swapBooksArray_.size())) return;
  removeSwapBook(swapBooksArray_[static_cast<size_t>(index)]->bookId, true);
}

// Downloading and waiting jobs become paused; a paused or failed job is left as it is.
void OLBookSwapManager::pauseSwapingBook(const std::string& bookId) {
  auto job = swapStatusWithBookId(bookId);
  if (!job) return;
  if (job->swapStatus == kSwapDownloading) {
    job->swapStatus = kSwapPaused;
    // Only the current job's live position is worth storing; a job stored as downloading
    // that is not current keeps its stored position.
    if (isBookDownloading(bookId)) job->swapCurIndex = curSwapIndex_;
    updateSwapBookInfo(*job);
    // The current job's slot is handed to the next waiting job at once.
    if (isBookDownloading(bookId)) swapNext();
  } else if (job->swapStatus == kSwapWaiting) {
    job->swapStatus = kSwapPaused;
    removeFromWaitQueue(bookId);
    updateSwapBookInfo(*job);
  }
}

// Resumes from the stored position with cleared failure tallies. The job runs now if nothing is
// current; otherwise it waits, queued only once.
void OLBookSwapManager::startSwapingBook(const std::string& bookId) {
  auto job = swapStatusWithBookId(bookId);
  if (!job) return;
  if (isBookDownloading(bookId)) return;  // already running
  firstFailedIndex_.erase(bookId);
  failedChapters_.erase(bookId);
  if (!isHaveBookDownloading()) {
    job->swapStatus = kSwapDownloading;
    removeFromWaitQueue(bookId);
    updateSwapBookInfo(*job);
    makeCurrent(job, job->swapCurIndex);
    startSwap();
    return;
  }
  if (!waitQueueHolds(bookId)) {
    job->swapStatus = kSwapWaiting;
    swapWaitQueue_.push_back(job);
  }
  updateSwapBookInfo(*job);
}

// Pauses every downloading or waiting job, keeps their place in the record, empties the wait queue
// and stops the current job without starting another.
void OLBookSwapManager::pauseAll() {
  for (auto& j : swapBooksArray_) {
    if (j->swapStatus != kSwapDownloading && j->swapStatus != kSwapWaiting) continue;
    // The running job keeps its live position, so the screen shows what is really cached.
    if (isBookDownloading(j->bookId)) j->swapCurIndex = curSwapIndex_;
    j->swapStatus = kSwapPaused;
  }
  save();
  swapWaitQueue_.clear();
  cancelRequests();
  clearCurrent();
}

// Stops the request and stores the current position, but the job stays current, so nothing else
// starts until another call moves on.
void OLBookSwapManager::cancelSwapRequest() {
  cancelRequests();
  if (curSwapBookId_.empty()) return;
  if (auto job = swapStatusWithBookId(curSwapBookId_)) {
    job->swapCurIndex = curSwapIndex_;
    updateSwapBookInfo(*job);
  }
}

// -------------------------------------------------------------------------- resuming

void OLBookSwapManager::doSwap() {
  const bool anyDownloading = std::any_of(swapBooksArray_.begin(), swapBooksArray_.end(),
                                          [](const auto& j) { return j->swapStatus == kSwapDownloading; });
  // Only acts when some job was stored as downloading, such as after the app ended mid-job.
  if (!anyDownloading) return;
  // With a background task held, the jobs resume without asking.
  if (AppServices::holdsBackgroundTask()) {
    recoverStatus();
    return;
  }
  // Keeps a second call from showing a second question while the first is up.
  if (asking_) return;  // the question is already up
  asking_ = true;
  auto alert = std::make_shared<ui::AlertView>(base::Bundle::infoString("CFBundleDisplayName"), kAskMessage,
                                               base::Bundle::localizedString("Cancel"),
                                               std::vector<std::string>{base::Bundle::localizedString("OK")});
  std::weak_ptr<OLBookSwapManager> weak = weak_from_this();
  // OK resumes the stored jobs; Cancel pauses them all.
  alert->otherAction = [weak](int) {
    auto self = weak.lock();
    if (!self) return;
    self->asking_ = false;
    self->recoverStatus();
  };
  alert->cancelAction = [weak] {
    auto self = weak.lock();
    if (!self) return;
    self->asking_ = false;
    self->pauseAll();
  };
  alert->show();
}

void OLBookSwapManager::recoverStatus() {
  // A copy: the fetch step may change the record (a job that ends at once leaves it).
  auto entries = swapBooksArray_;
  for (const auto& entry : entries) {
    // An entry may have left the record during this loop, since a job that ends at once is
    // removed.
    if (!isBookSwaping(entry->bookId)) continue;
    auto job = std::make_shared<OLBookSwapStatus>(*entry);
    if (job->swapStatus == kSwapWaiting) {
      if (!waitQueueHolds(job->bookId) && !isBookDownloading(job->bookId)) swapWaitQueue_.push_back(job);
    } else if (job->swapStatus == kSwapDownloading) {
      cancelRequests();
      // A job that was current and is replaced here is not lost: it waits for its turn.
      if (curSwapStatus_ && curSwapBookId_ != job->bookId && isBookSwaping(curSwapBookId_)) {
        auto previous = swapStatusWithBookId(curSwapBookId_);
        previous->swapCurIndex = curSwapIndex_;
        previous->swapStatus = kSwapWaiting;
        updateSwapBookInfo(*previous);
        if (!waitQueueHolds(previous->bookId)) swapWaitQueue_.push_back(previous);
      }
      clearCurrent();
      removeFromWaitQueue(job->bookId);
      makeCurrent(job, job->swapCurIndex);
      startSwap();
      base::NotificationCenter::defaultCenter().post(notify::kOLBookSwapFinished);
    }
  }
}
