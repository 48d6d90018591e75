#pragma once
// The open book behind the reading screen, without any of its views: the book's record and
// contents, the reader and the worker it runs on, the moves (to a saved position, to the page
// before or after, the jumps, a relayout), when and what to save, and the chapter clock. The
// screen shows what the session holds and turns its taps, drags and menus into the session's
// moves; tests drive a session alone, without a window.
//
// Threads: created and asked on the main thread. One worker block at a time moves the reader
// (opening, a neighbour whose chapter must be fetched, a jump, a relayout); while it runs
// `isWorking()` is true and no other move starts. The block hands back to the main thread,
// where it lets go of what it held (the screen may end there).
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Reader/XRChapterStatistics.h"
#include "gfx/Geometry.h"

class JWBookMark;
class JWBookTitle;
class TextReader;
class XRBook;

class ReadingSession : public std::enable_shared_from_this<ReadingSession> {
 public:
  // What the screen's parts without a view follow (the chapter-change ad slot, the side panel).
  // Called on the main thread.
  class Listener {
   public:
    virtual ~Listener() = default;
    // A forward page move took the reader into the next chapter.
    virtual void chapterEntered() {}
    // The session noted the position the reader shows (after a move or a relayout).
    virtual void positionNoted() {}
  };

  // What leaving, going to the background and the like do with the position.
  enum class SaveState {
    // The page shown is saved.
    Saves,
    // The position saved before opening could not be used (an uncached chapter with no
    // network): it stays until the reader moves.
    KeepsSaved,
    // An online book open without a chapter list: no position of this reader is saved.
    Unplaced,
    // A relayout moves the reader to another line of the same character: a save waits for it.
    WaitsForRelayout,
    // A save arrived during the relayout; it runs when the relayout hands its pages over.
    SavesAfterRelayout,
  };

  // The worker's part of opening: the reader placed at the saved position.
  struct Opening {
    std::shared_ptr<TextReader> reader;
    // The online book's chapter list is missing and was not fetched again yet: no reader.
    bool needsChapterList = false;
    bool keepsSaved = false;
    bool unplaced = false;
  };

  // A session on a copy of the library's record.
  static std::shared_ptr<ReadingSession> create(const XRBook& book);
  ~ReadingSession();
  ReadingSession(const ReadingSession&) = delete;
  ReadingSession& operator=(const ReadingSession&) = delete;

  const std::shared_ptr<XRBook>& book() const { return book_; }
  const std::string& filePath() const { return filePath_; }
  const std::shared_ptr<TextReader>& reader() const { return reader_; }
  bool isWorking() const { return working_; }
  // True while a jump lays the book out: the reader is not asked for its percent meanwhile.
  bool isBreakLining() const { return breakLining_; }
  SaveState saveState() const { return saveState_; }
  bool keepsSavedPosition() const { return saveState_ == SaveState::KeepsSaved; }
  bool bookUnplaced() const { return saveState_ == SaveState::Unplaced; }

  // Listeners are held weakly; one that has gone is dropped.
  void addListener(std::weak_ptr<Listener> listener);

  // ---- The contents.
  const std::vector<std::shared_ptr<JWBookTitle>>& titles() const { return titles_; }
  void setTitles(std::vector<std::shared_ptr<JWBookTitle>> titles) { titles_ = std::move(titles); }
  // The stored contents, made by the reader (and stored) when there are none.
  void makeTitles();
  // The chapter at the reader's percent, limited to the last contents entry.
  int64_t currentChapterRow() const;

  // ---- Opening.
  // Places a new reader at the saved position (or the library's percent), on the calling
  // thread. An online book without a stored chapter list asks for it once first.
  Opening openReader(const gfx::Rect& frame);
  // The same on the worker; `done` runs on the main thread after the session took the reader
  // (with needsChapterList and no reader when the list must be fetched first). The session
  // stays busy until `done` ran; with needsChapterList it stays busy until the next open.
  void open(const gfx::Rect& frame, std::function<void(const Opening&)> done);
  // Takes the reader the opening placed and starts the chapter clock.
  void adopt(const Opening& opening);
  // The chapter list was fetched again (or could not be): the next opening goes on without it.
  void chapterListFetched() { listFetched_ = true; }
  // The opening is abandoned (the list fetch ended): the session is no longer busy.
  void endOpeningWait() { working_ = false; }
  // Moves a new reader to a saved position; a position outside the book lands on the nearest
  // page (a chapter past the list on the last one, an offset past its chapter on its last page).
  static void moveReaderToMark(TextReader& reader, const XRBook& book, const std::shared_ptr<JWBookMark>& mark,
                               int64_t chapterCount);

  // ---- Moving.
  // Runs `work` on the worker and then `onMain` on the main thread; both are let go of there.
  // With `waitForMain` the worker waits until `onMain` ran.
  void runOnWorker(std::function<void()> work, std::function<void()> onMain, bool waitForMain = true);
  // Whether the page before or after needs the worker first (its chapter must be fetched).
  bool neighbourNeedsWorker(bool forward) const;
  // Moves the reader's page one step after a turn; `place(moved, afterWorker)` runs on the
  // main thread once the reader moved (at once when no fetch is needed).
  void moveToNeighbour(bool forward, std::function<void(bool moved, bool afterWorker)> place);
  // The jumps: on the worker, `done` on the main thread. A jump counts as the reader's move.
  void jumpToPercent(double percent, std::function<void()> done);
  void jumpToTitle(const std::shared_ptr<JWBookTitle>& title, std::function<void()> done);
  void jumpToMark(const std::shared_ptr<JWBookMark>& mark, std::function<void()> done);
  // Lays the book out again for a frame on the worker, a layout style (1 to 4) stored first.
  // A save asked for meanwhile runs after `done`.
  void relayout(const gfx::Rect& frame, std::optional<int64_t> layoutStyle, std::function<void()> done);
  // The same without a style and without holding back saves (a change of the page's frame).
  void resetLayout(const gfx::Rect& frame, std::function<void()> done);
  // Whether an online book's chapter is outside the stored list, or is not cached while the
  // network is off: no jump goes there.
  bool chapterOutOfReach(int64_t chapter, bool* offline) const;

  // ---- Saving.
  // The reader moved because of the user: a kept saved position may now be replaced.
  void userMoved();
  // The position the reader showed when no worker was moving it.
  void notePosition();
  // Saves the position and the library's progress as the save state allows; also the book
  // goes to the front of the recently read. Nothing before the reader exists.
  void save();
  // Leaving: an EPUB book at the front of the library without a cached thumbnail gets the
  // book's own cover (a path of more than ten characters that loads) as its shelf thumbnail.
  void setEpubOriCover();

  // ---- The chapter clock.
  const XRChapterStatistics& chapterStatistics() const { return chapterStatistics_; }
  // Records a move to another chapter: reports the time spent in the one left.
  void recordChapterChange(int64_t chapter);
  // The chapter of the reader's page, as the clock counts it.
  void recordCurrentChapter();
  void pauseClock() { chapterStatistics_.pause(); }
  void resumeClock() { chapterStatistics_.resume(); }

  // The online book's stored chapter count and whether chapter n's text is cached.
  int64_t onlineChapterCount() const;
  bool isOnlineChapterCached(int64_t n) const;

 private:
  explicit ReadingSession(const XRBook& book);
  XRChapterStatistics::Book statisticsBook() const;
  // Saves the page on screen (or the one noted before a worker moved the reader) as the
  // position, and the progress into the library record.
  void saveReadingPosition();
  void jump(std::function<void(TextReader&)> move, std::function<void()> done);
  template <typename Event>
  void tell(Event event);

  std::shared_ptr<XRBook> book_;
  std::string filePath_;
  std::shared_ptr<TextReader> reader_;
  std::vector<std::shared_ptr<JWBookTitle>> titles_;
  bool working_ = false;
  std::atomic<bool> breakLining_{false};
  bool listFetched_ = false;
  SaveState saveState_ = SaveState::Saves;
  std::shared_ptr<JWBookMark> notedMark_;
  float notedPercent_ = 0;
  XRChapterStatistics chapterStatistics_;
  std::vector<std::weak_ptr<Listener>> listeners_;
};
