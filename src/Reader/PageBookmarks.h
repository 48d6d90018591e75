#pragma once
// The bookmarks of the reading screen's pages. A page carries a bookmark when the book's
// bookmark file holds one from the page's percent up to the next page's (to its own percent
// when it has no next page); the page view keeps the flag and the bookmark's index, the file is
// the only lasting state. This object sets the ring's flags, shows the shown page's flag by the
// ribbon, adds and removes the shown page's bookmark (the toggle, the mark button with its
// images, the end of the slide mode's pull), opens the side panel by its arrow and presents the
// bookmark manager.
//
// It asks its screen, through its Host, only for the ring, the views the screen builds and
// lays out with the menu (the ribbon, the mark button, the arrow), the side panel, a toast, the
// pop-up, presenting the manager and the jump to a bookmark the manager chose.
//
// Threads: the main thread.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

class BookMarkLogoView;
class JWBookMark;
class PageRing;
class ReadingSession;
namespace ui {
class Button;
class ViewController;
}  // namespace ui

class PageBookmarks {
 public:
  // What the bookmarks ask of the screen that shows them.
  class Host {
   public:
    virtual ~Host() = default;
    virtual PageRing& ring() = 0;
    // The ring's slots from the turn mode's views (the curl's may have turned on their own).
    virtual void syncRing() = 0;
    // The views the screen builds (null before it built them).
    virtual std::shared_ptr<BookMarkLogoView> ribbon() = 0;
    virtual std::shared_ptr<ui::Button> markButton() = 0;
    virtual std::shared_ptr<ui::Button> arrow() = 0;
    // The side panel opens to its full size.
    virtual void openSidePanel() = 0;
    virtual void toast(const std::string& message) = 0;
    // The open pop-up closes.
    virtual void dismissPopUp() = 0;
    virtual void present(const std::shared_ptr<ui::ViewController>& controller) = 0;
    // Moves the reader to a bookmark; `done` runs on the main thread after.
    virtual void jumpToMark(const std::shared_ptr<JWBookMark>& mark, std::function<void()> done) = 0;
    // The screen, held by an animation that ends in a change of the bookmarks (and weakly by
    // the manager's jumps): while it lives, so do this object and the host.
    virtual std::shared_ptr<void> screen() = 0;
  };

  static constexpr const char* kNoBookMarkToast = "这本书还没有书签";
  // How long the ribbon takes to show or hide, and the mark button's toggle.
  static constexpr double kRibbonSeconds = 0.3;

  PageBookmarks(Host& host, std::shared_ptr<ReadingSession> session);
  PageBookmarks(const PageBookmarks&) = delete;
  PageBookmarks& operator=(const PageBookmarks&) = delete;

  // The index of the page's bookmark: the lowest from `from` up to (not at) `to`; a page with no
  // page after it (`from` equal to `to`) runs to the book's end.
  std::optional<int64_t> markOnPage(double from, double to) const;
  // The flags of the page before and the page shown, then the ribbon. The page after is
  // flagged when it becomes the page shown.
  void flagRing();
  // The page shown, its range ending at `to`, after a turn: a bookmark found flags it; none
  // found clears the flag only when the page has no next page (`to` its own percent).
  void flagShownPage(double to);
  // The ribbon fades in or out.
  void showRibbon(bool show);

  // Whether the page shown carries a bookmark, and whether the book has any.
  bool shownPageMarked() const;
  bool bookHasMarks() const;
  // Adds a bookmark at the page shown; it is the last of the book's list, so the page's index
  // names it and a removal right after removes it.
  void add();
  // Removes the book's bookmark of an index (an index outside the list changes nothing).
  void removeAt(int64_t index);
  // The page shown's bookmark added or removed, and the ribbon after it.
  void toggle();

  // The mark button: when pressed it shows the state its toggle will bring, then the ribbon
  // fades to that state and the bookmark is added or removed. `showButtonState` shows the
  // page's present state.
  void showButtonPressed();
  void toggleByButton();
  void buttonUp();
  void showButtonState();
  // The arrow beside the shrunk side panel opens the panel and goes.
  void arrowTapped();
  // Presents the bookmark manager; a book without bookmarks gets a toast instead.
  void manage();

 private:
  Host& host_;
  std::shared_ptr<ReadingSession> session_;
};
