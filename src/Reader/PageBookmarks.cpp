/*
 * Keeps the reading screen's bookmark flags in step with the book's stored bookmarks. Every query
 * and change goes through ReadBehaveManager's shared manager, keyed by the session's file path and
 * the book's online flag. flagRing and flagShownPage turn page percents into ranges and write the
 * flag and index onto the page views. toggle and the button path flip the flag first and then add
 * or remove, so removeAt relies on the index the page view already holds. The ribbon, the button
 * images and the manager only read that flag.
 */
#include "Reader/PageBookmarks.h"

#include "OlderPanels/Bookmarks/JWBookMarkManageViewController.h"
#include "ReadCore/Config/ReadConfigManager.h"
#include "ReadCore/Layout/TextReader.h"
#include "ReadCore/Library/JWBookMark.h"
#include "ReadCore/Library/ReadBehaveManager.h"
#include "ReadCore/Library/XRBook.h"
#include "Reader/BookMarkLogoView.h"
#include "Reader/PageRing.h"
#include "Reader/ReadingSession.h"
#include "Reader/XRReadingView.h"
#include "Utilites/UIImageEx.h"
#include "ui/Button.h"

PageBookmarks::PageBookmarks(Host& host, std::shared_ptr<ReadingSession> session)
    : host_(host), session_(std::move(session)) {}

// ---- The flags of the ring's pages and the ribbon.

std::optional<int64_t> PageBookmarks::markOnPage(double from, double to) const {
  // The manager fills `index` only when it reports a mark in the range; otherwise the caller gets
  // nullopt.
  int64_t index = 0;
  if (!ReadBehaveManager::shareManager().existMarkOfFile(session_->filePath(), from, to, &index,
                                                         session_->book()->isOnlineBook())) {
    return std::nullopt;
  }
  return index;
}

void PageBookmarks::flagRing() {
  host_.syncRing();
  PageRing& ring = host_.ring();
  // A page's range ends at the next slot's percent, so the page before ends where the page shown
  // begins.
  auto flag = [this](XRReadingView& page, double to) {
    const auto index = markOnPage(page.percent(), to);
    page.setIsHaveMark(index.has_value());
    if (index) page.setMarkIndex(*index);
  };
  // The page before is flagged only when a page shown bounds it; otherwise it keeps whatever flag
  // it had.
  if (ring.prev() && ring.current()) flag(*ring.prev(), ring.current()->percent());
  if (!ring.current()) {
    showRibbon(false);
    return;
  }
  // With no page after, `to` equals the page's own percent, which markOnPage reads as running to
  // the book's end.
  flag(*ring.current(), ring.next() ? ring.next()->percent() : ring.current()->percent());
  showRibbon(ring.current()->isHaveMark());
}

void PageBookmarks::flagShownPage(double to) {
  const auto& page = host_.ring().current();
  if (!page) return;
  const double from = page->percent();
  if (const auto index = markOnPage(from, to)) {
    page->setIsHaveMark(true);
    page->setMarkIndex(*index);
  } else if (from == to) {
    page->setIsHaveMark(false);
  }
  // The ribbon follows the page's flag whichever branch ran, including a flag kept from before.
  showRibbon(page->isHaveMark());
}

void PageBookmarks::showRibbon(bool show) {
  // Before the screen has built the ribbon, there is nothing to fade.
  auto ribbon = host_.ribbon();
  if (!ribbon) return;
  ui::View::animate(kRibbonSeconds, [ribbon, show] { ribbon->setAlpha(show ? 1 : 0); });
}

// ---- Adding and removing.

bool PageBookmarks::shownPageMarked() const {
  const auto& page = host_.ring().current();
  return page && page->isHaveMark();
}

bool PageBookmarks::bookHasMarks() const {
  return ReadBehaveManager::shareManager()
      .getMarkArray(session_->filePath(), session_->book()->isOnlineBook())
      .has_value();
}

void PageBookmarks::add() {
  const auto& reader = session_->reader();
  if (!reader) return;
  // The reader builds the mark at its present position. It is stored, and then the list is read
  // again to learn its index.
  auto mark = reader->saveBookMark();
  auto& records = ReadBehaveManager::shareManager();
  records.saveBookMark(mark, session_->filePath(), session_->book()->isOnlineBook());
  const auto marks = records.getMarkArray(session_->filePath(), session_->book()->isOnlineBook());
  const auto& page = host_.ring().current();
  // The new mark is taken to be the last of the list read back, so a list of 3 gives the page
  // index 2. With no list, the index stays as it was.
  if (page && marks) page->setMarkIndex(static_cast<int64_t>(marks->size()) - 1);
}

void PageBookmarks::removeAt(int64_t index) {
  const auto& reader = session_->reader();
  // The reader's own book decides the online flag when the reader and its book exist; otherwise
  // the session's book decides it.
  const bool online = reader && reader->book() ? reader->book()->isOnlineBook() : session_->book()->isOnlineBook();
  ReadBehaveManager::shareManager().deleteMarkMarkIndexIsOnline(session_->filePath(), index, online);
}

void PageBookmarks::toggle() {
  const auto page = host_.ring().current();
  if (!page) return;
  // The flag flips before the branch, so the branch reads the new state: a page now flagged gets a
  // mark added.
  page->setIsHaveMark(!page->isHaveMark());
  if (page->isHaveMark()) {
    add();
    showRibbon(true);
  } else {
    // The index comes from add or from flagging, so turning the mark off right after adding it
    // removes that same mark.
    removeAt(page->markIndex());
    showRibbon(false);
  }
}

// ---- The mark button, the arrow and the manager.

void PageBookmarks::showButtonPressed() {
  // The images are the reverse of showButtonState's: a marked page shows the unmarked image, which
  // is the state the toggle will bring.
  const auto button = host_.markButton();
  button->setBackgroundImage(
      UIImageEx::imageNamed(ImgManager::getImageNameWithName(shownPageMarked() ? "bookmark_btn_n" : "bookmark_btn_s")),
      ui::ControlStateNormal);
  button->setBackgroundImage(UIImageEx::imageNamed("bookmark_btn_p"), ui::ControlStateHighlighted);
}

void PageBookmarks::toggleByButton() {
  const auto page = host_.ring().current();
  if (!page) return;
  const bool marked = page->isHaveMark();
  // The ribbon fades to the opposite of the flag read now, before the flag itself changes.
  auto ribbon = host_.ribbon();
  ui::View::animate(
      kRibbonSeconds, [ribbon, marked] { ribbon->setAlpha(marked ? 0 : 1); },
      [this, screen = host_.screen(), page](bool) {
        // The flag flips, and the mark is added or removed, only once the fade has ended.
        page->setIsHaveMark(!page->isHaveMark());
        if (page->isHaveMark())
          add();
        else
          removeAt(page->markIndex());
      });
}

void PageBookmarks::buttonUp() {
  // The images are set first, while the flag still shows the state from before the toggle.
  showButtonPressed();
  toggleByButton();
}

void PageBookmarks::showButtonState() {
  const auto button = host_.markButton();
  if (!button) return;
  button->setBackgroundImage(
      UIImageEx::imageNamed(ImgManager::getImageNameWithName(shownPageMarked() ? "bookmark_btn_s" : "bookmark_btn_n")),
      ui::ControlStateNormal);
  button->setBackgroundImage(UIImageEx::imageNamed(ImgManager::getImageNameWithName("bookmark_btn_p")),
                             ui::ControlStateHighlighted);
}

void PageBookmarks::arrowTapped() {
  host_.openSidePanel();
  auto arrow = host_.arrow();
  // The arrow shrinks to an empty frame over the ribbon's duration.
  ui::View::animate(kRibbonSeconds, [arrow] { arrow->setFrame(gfx::Rect()); });
}

void PageBookmarks::manage() {
  if (!bookHasMarks()) {
    host_.toast(kNoBookMarkToast);
    return;
  }
  host_.dismissPopUp();
  auto manager = JWBookMarkManageViewController::create();
  manager->setTextReader(session_->reader());
  manager->setFilePath(session_->filePath());
  // The reference is weak, so a manager that outlives the screen does not keep it alive.
  std::weak_ptr<void> screen = host_.screen();
  // When the screen is gone, `done` still runs, so each jump request is answered once.
  manager->setJumpRunner([this, screen](const std::shared_ptr<JWBookMark>& mark, std::function<void()> done) {
    // The screen owns this object: while it lives, so does this.
    if (auto held = screen.lock())
      host_.jumpToMark(mark, std::move(done));
    else if (done)
      done();
  });
  host_.present(manager);
}
