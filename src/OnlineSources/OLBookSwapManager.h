#pragma once
// The chapter caching queue (least form: the queue and its record, no chapter requests yet).
// Jobs ({"bookId", "fromIndex", "length"}) wait in "OnlineSwaping/swaprecord.json" of the data
// folder. doSwap resumes the first waiting job at once while the application holds a
// background task, and otherwise asks the user first. Main thread.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class XRBook;

class OLBookSwapManager {
 public:
  static constexpr const char* kFinishedNotification = "olBookSwapHaveFinishedNoti";
  static constexpr const char* kAskMessage = "有书籍在缓存队列里需要缓存，现在立刻缓存吗，这会消耗你的流量？";

  struct Job {
    std::string bookId;
    int64_t fromIndex = 0;
    int64_t length = 0;
  };

  // The shared queue; creating it prepares its folder, reads its record and runs doSwap.
  static OLBookSwapManager& manager();
  static void destroy();
  static std::string recordPath();

  // With jobs waiting: resumes at once when the application holds a background task, else
  // asks ("OK" resumes, "Cancel" pauses every job and empties the waiting queue). Nothing
  // waiting: nothing.
  void doSwap();
  // Stops the running job (its position stays in the record).
  void cancelSwapRequest();
  // YES while a book is the current caching job.
  bool isHaveBookDownloading() const { return current_ != nullptr; }

  void addSwapBook(const std::shared_ptr<XRBook>& book, int64_t fromIndex, int64_t length);
  // Drops the book's job; with `shouldSwapNext` the next waiting job starts. When nothing is
  // left it posts "olBookSwapHaveFinishedNoti" and ends the application's background task.
  void removeSwapBook(const std::shared_ptr<XRBook>& book, bool shouldSwapNext);

  const std::vector<Job>& waitingJobs() const { return jobs_; }
  const Job* currentJob() const { return current_.get(); }

  OLBookSwapManager();

 private:
  void load();
  void save() const;
  void resume();
  void finishIfEmpty();
  std::vector<Job> jobs_;
  std::unique_ptr<Job> current_;
  bool asking_ = false;
};
