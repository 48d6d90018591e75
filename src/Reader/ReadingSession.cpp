/*
 * Holds one open book for the reading screen: its own copy of the book record, the file path, the
 * TextReader that lays out pages, the contents titles and the rules for when a position is saved.
 * Opening builds the reader on a background queue and adopts it on the main thread. Later moves
 * that may block (a neighbour page in an uncached online chapter, jumps, relayouts) go through
 * runOnWorker, which keeps working_ set until its main-thread step runs; the jump calls refuse to
 * start while it is set. After each move notePosition records the reader's bookmark and percent
 * and tells the listeners. Saving consults saveState_, which keeps a position out of the records
 * while the book is unplaced, while an offline opening keeps the saved place, or until a pending
 * relayout ends.
 */
#include "Reader/ReadingSession.h"

#include <algorithm>
#include <climits>

#include "OnlineSources/Records/VQOLBookChapter.h"
#include "OnlineSources/Records/VQOLBookToc.h"
#include "OnlineSources/Records/ZSBookChapter.h"
#include "OnlineSources/Records/ZSBookToc.h"
#include "ReadCore/Config/ReadConfigManager.h"
#include "ReadCore/Layout/TextReader.h"
#include "ReadCore/Library/JWBookManager.h"
#include "ReadCore/Library/JWBookMark.h"
#include "ReadCore/Library/JWBookTitle.h"
#include "ReadCore/Library/ReadBehaveManager.h"
#include "ReadCore/Library/XRBook.h"
#include "ReadCore/Parsers/JWBookKind.h"
#include "Utilites/JWImageCacheManager.h"
#include "Utilites/JWNetworkStatusManagement.h"
#include "base/Dispatch.h"
#include "base/Hash.h"
#include "gfx/Image.h"

void ReadingSession::addListener(std::weak_ptr<Listener> listener) { listeners_.push_back(std::move(listener)); }
template <typename Event>
void ReadingSession::tell(Event event) {
  // A copy: a listener may add another, or go, while it is told.
  std::vector<std::shared_ptr<Listener>> live;
  // Expired listeners are pruned on every notice, and each live one is held in the copy, so it
  // stays alive through its own call.
  std::erase_if(listeners_, [](const std::weak_ptr<Listener>& l) { return l.expired(); });
  for (const auto& weak : listeners_)
    if (auto l = weak.lock()) live.push_back(std::move(l));
  // The event is a pointer to a Listener member that takes no arguments, for example
  // &Listener::chapterEntered.
  for (const auto& l : live) (l.get()->*event)();
}

std::shared_ptr<ReadingSession> ReadingSession::create(const XRBook& book) {
  // create puts the session in a shared_ptr, which shared_from_this in open and runOnWorker
  // requires.
  return std::shared_ptr<ReadingSession>(new ReadingSession(book));
}

ReadingSession::ReadingSession(const XRBook& book) : book_(std::make_shared<XRBook>()) {
  // The book is copied through its JSON dictionary, so the session changes its own XRBook (source,
  // progress). With no dictionary, the copy stays a default book.
  if (auto dict = book.proxyForJson()) book_->initWithDictionary(*dict);
  filePath_ = book_->bookPath();
}

ReadingSession::~ReadingSession() = default;

// ---- The contents.

void ReadingSession::makeTitles() {
  titles_.clear();
  const bool online = book_->isOnlineBook();
  auto& records = ReadBehaveManager::shareManager();
  auto titles = records.getTitleArray(filePath_, online);
  // When the reading records have no titles for this path and a reader exists, the reader builds
  // them and the records are read again; failing both, titles_ stays empty.
  if (!titles && reader_) {
    reader_->makeTitles();
    titles = records.getTitleArray(filePath_, online);
  }
  if (titles) titles_ = *titles;
}

int64_t ReadingSession::currentChapterRow() const {
  // Compared as unsigned: with no entries nothing is lowered.
  const uint64_t last = static_cast<uint64_t>(titles_.size()) - 1;
  uint64_t current = reader_ ? static_cast<uint64_t>(reader_->getSectionNum(reader_->getPercent())) : 0;
  // With 10 titles and the reader in section 14, the row is 9.
  if (current > last) current = last;
  return static_cast<int64_t>(current);
}

// ---- The online book's stored chapter list.

int64_t ReadingSession::onlineChapterCount() const {
  // The stored list is read from the library on every call, the VQ list or the other one depending
  // on the book. A missing list counts as 0 chapters.
  auto& library = JWBookManager::manager();
  if (book_->isVQOnlineBook()) {
    auto toc = library.getVQOnlineBookChapterListWithBookId(book_->bookId());
    return toc ? static_cast<int64_t>(toc->chapters().size()) : 0;
  }
  auto toc = library.getOnlineBookChapterListWithBookId(book_->bookId());
  return toc ? static_cast<int64_t>(toc->chapters().size()) : 0;
}

bool ReadingSession::isOnlineChapterCached(int64_t n) const {
  auto& library = JWBookManager::manager();
  // A negative index, or one past the stored list, is never cached; otherwise the library checks
  // whether that chapter's text is on disk.
  if (n < 0) return false;
  if (book_->isVQOnlineBook()) {
    auto toc = library.getVQOnlineBookChapterListWithBookId(book_->bookId());
    if (!toc || n >= static_cast<int64_t>(toc->chapters().size())) return false;
    return library.isVQChapterTextExist(toc->chapters()[static_cast<size_t>(n)].get(), book_->bookId());
  }
  auto toc = library.getOnlineBookChapterListWithBookId(book_->bookId());
  if (!toc || n >= static_cast<int64_t>(toc->chapters().size())) return false;
  return library.isChapterTextExistWithBookId(toc->chapters()[static_cast<size_t>(n)].get(), book_->bookId());
}

bool ReadingSession::chapterOutOfReach(int64_t chapter, bool* offline) const {
  const bool down = JWNetworkStatusManagement::shareManager().networkStatus() == 0;
  // offline is filled before the book's kind is checked, so a local book still reports the network
  // state but is never out of reach. A status of 0 is what counts as down here.
  if (offline) *offline = down;
  if (!book_->isOnlineBook()) return false;
  // An entry past the stored chapter list (the list of another source) counts as not cached.
  const bool inList = chapter >= 0 && chapter < std::max<int64_t>(0, onlineChapterCount());
  // With 30 stored chapters, chapter 30 is out of reach even with the network up; chapter 5 is out
  // of reach only when the network is down and its text is not on disk.
  return !inList || (down && !isOnlineChapterCached(chapter));
}

// ---- Opening.

void ReadingSession::moveReaderToMark(TextReader& reader, const XRBook& book, const std::shared_ptr<JWBookMark>& saved,
                                      int64_t chapterCount) {
  // The saved mark is copied, so the changes below never touch the caller's mark. A negative
  // offset is read as 0.
  auto mark = std::make_shared<JWBookMark>(*saved);
  if (mark->offset() < 0) mark->setOffset(0);
  if (book.isOnlineBook()) {
    // A chapter past the stored list (a shorter list after a source change, an edited file)
    // is read as the last chapter.
    if (chapterCount > 0 && static_cast<int64_t>(mark->pos()) >= chapterCount) {
      mark->setPos(static_cast<uint64_t>(chapterCount - 1));
      // The huge offset lies past the chapter's end, which the paging after a successful update
      // turns into that chapter's last page. With 80 stored chapters, a mark at 95 becomes chapter
      // 79's last page.
      mark->setOffset(INT64_MAX / 4);
    }
  }
  if (!reader.updateWithBookMark(mark)) {
    // Outside the book: the nearest end, by the stored percent when it is a number.
    float percent = mark->percent();
    // A NaN percent fails the >= 0 test and becomes 0.
    if (!(percent >= 0)) percent = 0;
    if (percent > 100) percent = 100;
    if (book.bookType() == 0 || book.bookType() == 1) {
      // A place the book does not hold opens at the record's percent when it has one inside
      // the book; a place past the end of the file (or of the sections) is the book's last page.
      if (percent > 0 && percent < 100 && reader.updateWithPercent(percent)) {
      } else if (mark->pos() == 0 || percent == 0) {
        reader.updateWithPercent(0);
      } else {
        reader.updateWithPercent(100);
        // The paging is capped at 100000 steps and stops earlier when there is no next page.
        for (int guard = 0; guard < 100000 && reader.getNextPageFirstLineIndex(); ++guard) {
        }
      }
    } else {
      // For any other book type the reader is put on a default bookmark.
      auto first = std::make_shared<JWBookMark>();
      reader.updateWithBookMark(first);
    }
    return;
  }
  // An offset past the chapter's end puts the reader before its chapter: page forward to the
  // chapter's last page instead. Only a book of sections has its chapter in pos; a text book's
  // pos is the byte where its window starts, which the page shown need not lie in.
  const auto kind = reader.fileFormatType();
  const bool sections = kind == JWBookKind::Epub || kind == JWBookKind::Online;
  if (sections && mark->pos() > 0 && reader.getVisiableSection() < static_cast<int64_t>(mark->pos())) {
    auto start = std::make_shared<JWBookMark>(*mark);
    start->setOffset(0);
    reader.updateWithBookMark(start);
    const int64_t chapter = static_cast<int64_t>(mark->pos());
    // Paging stops at the book's end, or on the first page of the next chapter, where one step
    // back lands on the chapter's last page.
    while (reader.haveNextPage() && !reader.isRealTail(nullptr)) {
      if (!reader.getNextPageFirstLineIndex()) break;
      if (reader.getVisiableSection() != chapter) {
        reader.getPrePageFirstLineIndex();
        break;
      }
    }
  }
}

// Runs on the background queue from open. It builds the reader and, through Opening, reports what
// adopt and the screen must act on.
ReadingSession::Opening ReadingSession::openReader(const gfx::Rect& frame) {
  Opening opening;
  const bool online = book_->isOnlineBook();
  // An online book without a usable chapter list cannot be placed: fetch the list again
  // first (once), and never save a position while it is missing.
  const int64_t chapterCount = online ? onlineChapterCount() : 0;
  if (online && chapterCount == 0 && !listFetched_) {
    opening.needsChapterList = true;
    return opening;
  }
  // The list was fetched once and is still empty, so the book opens anyway, but adopt marks it
  // Unplaced and no position is ever saved.
  opening.unplaced = online && chapterCount == 0;
  auto saved = ReadBehaveManager::shareManager().getReadEnv(filePath_, online);
  bool firstOpen = saved == nullptr;
  // Offline, a saved chapter whose text is not on disk cannot be shown. The reader opens as on a
  // first open, and keepsSaved stops saves from overwriting the stored place until the user moves.
  if (saved && online && JWNetworkStatusManagement::shareManager().networkStatus() == 0) {
    firstOpen = !isOnlineChapterCached(static_cast<int64_t>(saved->pos()));
    opening.keepsSaved = firstOpen;
  }
  auto reader = std::make_shared<TextReader>(book_->bookFullPath(), frame, firstOpen, book_);
  if (!firstOpen) {
    moveReaderToMark(*reader, *book_, saved, chapterCount);
  } else if (!saved && !opening.unplaced && book_->progress() > 0) {
    // The position record is missing or was unreadable: the library's percent still places
    // the book near where it was left (an online book at the start of that chapter).
    const double progress = std::min(100.0, book_->progress());
    if (online) {
      auto mark = std::make_shared<JWBookMark>();
      // With progress 37.5 and 200 chapters, the chapter is 75, clamped to 0..199, and the mark
      // keeps the percent 37.5.
      const auto chapter = static_cast<int64_t>(progress / 100.0 * static_cast<double>(chapterCount));
      mark->setPos(static_cast<uint64_t>(std::clamp<int64_t>(chapter, 0, chapterCount - 1)));
      mark->setPercent(static_cast<float>(progress));
      moveReaderToMark(*reader, *book_, mark, chapterCount);
    } else {
      reader->updateWithPercent(static_cast<float>(progress));
    }
  }
  opening.reader = std::move(reader);
  return opening;
}

void ReadingSession::open(const gfx::Rect& frame, std::function<void(const Opening&)> done) {
  // working_ is cleared only when the opening produced a reader; without one it stays set, and
  // done is still called.
  working_ = true;
  auto me = shared_from_this();
  base::async(base::Queue::Default, [me, frame, done = std::move(done)]() mutable {
    Opening opening = me->openReader(frame);
    // The main-thread step runs synchronously, so the background block waits for adopt and done to
    // finish.
    base::sync(base::Queue::Main, [&] {
      if (opening.reader) {
        me->working_ = false;
        me->adopt(opening);
      }
      done(opening);
    });
    // What the block held goes on the main thread, where the screen may end.
    base::postOnMain([me = std::move(me), done = std::move(done), opening = std::move(opening)] {});
  });
}

void ReadingSession::adopt(const Opening& opening) {
  // Unplaced takes precedence over KeepsSaved, and any other opening saves. The first position is
  // then noted, and the chapter clock starts at the current section.
  reader_ = opening.reader;
  if (opening.unplaced)
    saveState_ = SaveState::Unplaced;
  else if (opening.keepsSaved)
    saveState_ = SaveState::KeepsSaved;
  else
    saveState_ = SaveState::Saves;
  notePosition();
  if (reader_) chapterStatistics_.start(reader_->getSectionNum(reader_->getPercent()));
}

// ---- Moving.

void ReadingSession::runOnWorker(std::function<void()> work, std::function<void()> onMain, bool waitForMain) {
  working_ = true;
  auto me = shared_from_this();
  base::async(base::Queue::Default, [me, work = std::move(work), onMain = std::move(onMain), waitForMain]() mutable {
    work();
    if (!waitForMain) {
      // The block and what it holds end on the main thread.
      base::async(base::Queue::Main, [me = std::move(me), work = std::move(work), onMain = std::move(onMain)] {
        me->working_ = false;
        onMain();
      });
      return;
    }
    base::sync(base::Queue::Main, [&] {
      me->working_ = false;
      onMain();
    });
    base::postOnMain([me = std::move(me), work = std::move(work), onMain = std::move(onMain)] {});
  });
}

bool ReadingSession::neighbourNeedsWorker(bool forward) const {
  // Only an online book's neighbour can need the worker, and only when the reader reports a
  // section that the move would bring in.
  if (!reader_ || !book_->isOnlineBook()) return false;
  const auto taken = reader_->sectionTakenInBy(forward);
  if (!taken) return false;
  const int64_t n = *taken;
  // Forward, only a chapter inside the stored list and not on disk needs the worker. Backward, any
  // non-negative chapter does unless it is in the list and cached, so with 30 chapters, chapter 30
  // goes to the worker backward but not forward.
  if (forward) return n >= 0 && n < onlineChapterCount() && !isOnlineChapterCached(n);
  if (n < 0) return false;
  return !(n < onlineChapterCount() && isOnlineChapterCached(n));
}

void ReadingSession::moveToNeighbour(bool forward, std::function<void(bool moved, bool afterWorker)> place) {
  if (!reader_) return;
  auto move = [](TextReader& reader, bool forward) {
    return forward ? reader.getNextPageFirstLineIndex() : reader.getPrePageFirstLineIndex();
  };
  if (!neighbourNeedsWorker(forward)) {
    // A neighbour already at hand moves on the main thread. chapterEntered is told when the
    // reader's count of taken-in chapters changed.
    const int64_t takenIn = reader_->chaptersTakenIn();
    place(move(*reader_, forward), false);
    if (reader_ && reader_->chaptersTakenIn() != takenIn) tell(&Listener::chapterEntered);
    notePosition();
    return;
  }
  // The position is noted before the worker starts, so a save made while it runs stores the page
  // still on screen.
  notePosition();
  auto moved = std::make_shared<bool>(false);
  // The reader is captured by value, so the worker keeps it even if reader_ is replaced, and moved
  // carries the result to the main thread; only a forward move that succeeded tells
  // chapterEntered.
  auto reader = reader_;
  runOnWorker([reader, moved, forward, move] { *moved = move(*reader, forward); },
              [this, moved, forward, place = std::move(place)] {
                place(*moved, true);
                if (forward && *moved) tell(&Listener::chapterEntered);
                notePosition();
              },
              false);
}

void ReadingSession::jump(std::function<void(TextReader&)> move, std::function<void()> done) {
  // breakLining_ stays up for the whole jump and is lowered before done. userMoved lets a kept
  // saved place be replaced by the one the user chose.
  breakLining_ = true;
  userMoved();
  auto reader = reader_;
  runOnWorker([reader, move = std::move(move)] { move(*reader); },
              [this, done = std::move(done)] {
                breakLining_ = false;
                if (done) done();
                notePosition();
              });
}

void ReadingSession::jumpToPercent(double percent, std::function<void()> done) {
  // Each jump is refused with no reader or while another worker step runs, and done is then never
  // called.
  if (!reader_ || working_) return;
  jump([percent](TextReader& reader) { reader.updateWithPercent(static_cast<float>(percent)); }, std::move(done));
}

void ReadingSession::jumpToTitle(const std::shared_ptr<JWBookTitle>& title, std::function<void()> done) {
  if (!reader_ || !title || working_) return;
  jump([title](TextReader& reader) { reader.updateWithBookTitle(title); }, std::move(done));
}

void ReadingSession::jumpToMark(const std::shared_ptr<JWBookMark>& mark, std::function<void()> done) {
  if (!reader_ || !mark || working_) return;
  jump([mark](TextReader& reader) { reader.updateWithBookMark(mark); }, std::move(done));
}

void ReadingSession::relayout(const gfx::Rect& frame, std::optional<int64_t> layoutStyle, std::function<void()> done) {
  if (!reader_ || working_) return;
  // Saves becomes WaitsForRelayout for the relayout's length. A save asked for meanwhile turns it
  // into SavesAfterRelayout, and the main-thread step restores Saves and then saves the position
  // noted for the new layout.
  if (saveState_ == SaveState::Saves) saveState_ = SaveState::WaitsForRelayout;
  auto reader = reader_;
  runOnWorker(
      [reader, frame, layoutStyle] {
        // The layout style is written to the shared config on the worker, before the pages are
        // reset to the frame.
        if (layoutStyle) ReadConfigManager::sharManager().setLayoutStyle(static_cast<int>(*layoutStyle));
        reader->resetPageInfo(frame);
      },
      [this, done = std::move(done)] {
        const bool pending = saveState_ == SaveState::SavesAfterRelayout;
        if (saveState_ == SaveState::WaitsForRelayout || pending) saveState_ = SaveState::Saves;
        if (done) done();
        notePosition();
        if (pending) saveReadingPosition();
      });
}

void ReadingSession::resetLayout(const gfx::Rect& frame, std::function<void()> done) {
  // Unlike relayout, it does not check working_ and leaves the save state alone.
  if (!reader_) return;
  auto reader = reader_;
  runOnWorker([reader, frame] { reader->resetPageInfo(frame); },
              [this, done = std::move(done)] {
                if (done) done();
                notePosition();
              });
}

// ---- Saving.

void ReadingSession::userMoved() {
  // The user's own move ends an offline opening's hold on the stored place.
  if (saveState_ == SaveState::KeepsSaved) saveState_ = SaveState::Saves;
}

void ReadingSession::notePosition() {
  if (!reader_) return;
  notedMark_ = reader_->saveBookMark();
  notedPercent_ = reader_->getPercent();
  tell(&Listener::positionNoted);
}

void ReadingSession::save() {
  // Before the opening has built the reader there is no position to save.
  if (!reader_) return;
  switch (saveState_) {
    case SaveState::Saves:
      saveReadingPosition();
      break;
    case SaveState::WaitsForRelayout:
      saveState_ = SaveState::SavesAfterRelayout;
      break;
    case SaveState::KeepsSaved:
    case SaveState::Unplaced:
    case SaveState::SavesAfterRelayout:
      break;
  }
  // The book goes to the latest-read list on every save that has a reader, whatever the save
  // state.
  JWBookManager::manager().addLatestReadBook(*book_);
}

void ReadingSession::saveReadingPosition() {
  if (!reader_ || saveState_ == SaveState::Unplaced) return;
  // While a worker moves the reader, the page it showed before is the one on screen.
  const bool noted = working_ && notedMark_;
  auto mark = noted ? notedMark_ : reader_->saveBookMark();
  const float percent = noted ? notedPercent_ : reader_->getPercent();
  const bool online = book_->isOnlineBook();
  ReadBehaveManager::shareManager().saveReadEnv(mark, filePath_, online);
  auto& library = JWBookManager::manager();
  const int64_t index = library.indexOfBook(*book_);
  // The library record is copied with only its progress changed, and its name, path and thumbnail
  // are set again from the record. A book missing from the library gets only the session copy's
  // progress.
  if (auto record = index >= 0 ? library.bookAtIndex(index) : nullptr) {
    auto copy = std::make_shared<XRBook>();
    if (auto dict = record->proxyForJson()) copy->initWithDictionary(*dict);
    copy->setBookName(record->bookName());
    copy->setBookPath(record->bookPath());
    copy->setBookThumb(record->bookThumb());
    copy->setProgress(percent);
    library.updateBookInfoAtIndex(*copy, index);
  }
  book_->setProgress(percent);
}

// ---- The chapter clock.

XRChapterStatistics::Book ReadingSession::statisticsBook() const {
  XRChapterStatistics::Book b;
  b.bookId = book_->bookId();
  b.sourceId = book_->bookSourceId();
  // Without a reader the current section is 0. contentsCount is the number of titles last built.
  b.currentSection = reader_ ? reader_->getSectionNum(reader_->getPercent()) : 0;
  b.contentsCount = titles_.size();
  return b;
}

void ReadingSession::recordChapterChange(int64_t chapter) {
  chapterStatistics_.leaveChapter(chapter, statisticsBook());
}

void ReadingSession::recordCurrentChapter() {
  if (reader_) recordChapterChange(reader_->getSectionNum(reader_->getPercent()));
}

void ReadingSession::setEpubOriCover() {
  if (!reader_) return;
  auto& library = JWBookManager::manager();
  auto first = library.bookAtIndex(0);
  // Acts only when the session's book is the library's first entry (paths compared by hash), its
  // bookType is 1 and it has no cached thumbnail. The cover is then cached under a hash of its
  // path and set as that entry's thumbnail.
  if (!first || base::fnv1a64(first->bookPath()) != base::fnv1a64(book_->bookPath()) || first->bookType() != 1) return;
  auto& images = JWImageCacheManager::manager();
  if (images.imageWithName(first->bookThumb())) return;
  auto cover = reader_->getCoverPath();
  if (!cover || cover->size() < 11) return;
  gfx::Image image = gfx::Image::fromFile(*cover);
  if (!image) return;
  const std::string name = base::hashString(*cover);
  images.cacheImage(image, name);
  first->setBookThumb(name);
  library.updateBookInfoAtIndex(*first, 0);
}
