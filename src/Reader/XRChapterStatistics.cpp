/*
 * Times chapter stays on base::Clock and sends one report per chapter left. start stamps the entry
 * and pause stamps the pause. resume adds the time read before the pause to duringSeconds_ and
 * restarts the entry time. leaveChapter stamps the exit, reports the previous chapter through
 * doChapterStatistics and then restarts the clock for the new one.
 */
#include "Reader/XRChapterStatistics.h"

#include <cmath>

#include "Utilites/Network/VQChapterStatisticsRequest.h"
#include "base/Clock.h"

void XRChapterStatistics::start(int64_t chapterIndex) {
  lastReadingChapterIndex_ = chapterIndex;
  enterDate_ = base::Clock::now();
  outDate_.reset();
}

void XRChapterStatistics::pause() { puseDate_ = base::Clock::now(); }

void XRChapterStatistics::resume() {
  const double now = base::Clock::now();
  if (puseDate_ && enterDate_) {
    // Entered at 100 and paused at 160 keeps 60 seconds, and the clock counts again from the
    // return.
    duringSeconds_ += *puseDate_ - *enterDate_;
    enterDate_ = now;
    puseDate_.reset();
  } else {
    enterDate_ = now;
    outDate_.reset();
  }
}

std::shared_ptr<VQChapterStatisticsRequest> XRChapterStatistics::leaveChapter(int64_t newChapter, const Book& book) {
  outDate_ = base::Clock::now();
  auto sent = doChapterStatistics(lastReadingChapterIndex_, book);
  // start must come after the report because it clears outDate_, and stayTime returns 0 without
  // it.
  start(newChapter);
  return sent;
}

int64_t XRChapterStatistics::stayTime() const {
  if (!enterDate_ || !outDate_) return 0;
  return static_cast<int64_t>(std::trunc(*outDate_ - *enterDate_ + duringSeconds_));
}

std::string XRChapterStatistics::reportedBookId(const std::string& bookId) {
  return bookId.rfind("vq_", 0) == 0 ? bookId.substr(3) : bookId;
}

std::shared_ptr<VQChapterStatisticsRequest> XRChapterStatistics::doChapterStatistics(int64_t index, const Book& book) {
  if (index < -1) return nullptr;
  if (index == -1) index = book.currentSection;
  // Compared as unsigned: with no contents the index stays as it is.
  if (static_cast<uint64_t>(index) > book.contentsCount - 1) index = static_cast<int64_t>(book.contentsCount) - 1;
  auto request = VQChapterStatisticsRequest::create(reportedBookId(book.bookId), book.sourceId, index, stayTime());
  request->start();
  // Cleared after the report so time kept from before pauses is not counted again for the next
  // chapter.
  duringSeconds_ = 0;
  return request;
}
