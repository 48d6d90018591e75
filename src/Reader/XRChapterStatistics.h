#pragma once
// The reading screen's chapter clock: how long the reader stays in each chapter, reported to
// the maker's server ("api/chapter_statistics") when the chapter is left, fire and forget.
// A chapter's stay time runs from entering it (or from the last return to the foreground) to
// leaving it, plus what was read in it before each trip to the background; time in the
// background does not count, and the report drops the fraction of a second. The clock runs
// on the monotonic clock, so a change of the wall clock cannot make a stay negative.
// Main thread only.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

class VQChapterStatisticsRequest;

class XRChapterStatistics {
 public:
  // What a report needs to know of the open book and the reader at that moment.
  struct Book {
    std::string bookId;    // the library id ("vq_" + id for the maker's books)
    std::string sourceId;  // the chosen source's id
    int64_t currentSection = 0;
    uint64_t contentsCount = 0;  // entries of the contents
  };

  // Opening: the chapter being read now; the clock starts.
  void start(int64_t chapterIndex);
  // The application goes to the background.
  void pause();
  // The application is back: the time read before the pause is kept, the clock starts again.
  void resume();
  // The reader left its chapter for `newChapter`: reports the chapter left and starts the
  // clock for the new one. Returns the report sent (null when none was sent).
  std::shared_ptr<VQChapterStatisticsRequest> leaveChapter(int64_t newChapter, const Book& book);
  // Reports chapter `index` with the stay time measured so far (-1: the reader's current
  // section; beyond the contents: the last entry; below -1: nothing), then clears the time
  // kept from before pauses. Returns the report sent (null when none was sent).
  std::shared_ptr<VQChapterStatisticsRequest> doChapterStatistics(int64_t index, const Book& book);

  // Whole seconds between entering and leaving plus the time kept from before pauses; 0 while
  // the chapter has not been left.
  int64_t stayTime() const;
  // The id the server knows: a leading "vq_" dropped.
  static std::string reportedBookId(const std::string& bookId);

  int64_t lastReadingChapterIndex() const { return lastReadingChapterIndex_; }
  double duringSeconds() const { return duringSeconds_; }
  std::optional<double> enterDate() const { return enterDate_; }
  std::optional<double> outDate() const { return outDate_; }
  std::optional<double> puseDate() const { return puseDate_; }

 private:
  std::optional<double> enterDate_, outDate_, puseDate_;
  double duringSeconds_ = 0;
  int64_t lastReadingChapterIndex_ = 0;
};
