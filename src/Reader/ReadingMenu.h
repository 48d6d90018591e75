#pragma once
// The reading screen's menu and its pop-ups. A tap in the page's middle opens or closes the
// menu: the status bar, the navigation bar (back, "换源") with the web-address bar below it,
// the tool bar at the bottom, the progress slider and the side panel's parking place at the
// left edge, all in one 0.3-s animation. The tool bar opens the full-screen contents (a row
// jumps to its chapter unless the book is online, the network down and the chapter not
// cached) and the settings panel in a pop-up; one pop-up at a time shows, a newer one
// replacing the older, and while one closes the tool bar takes no touches.
//
// It holds the menu's state and views (tool bar, web-address bar, slider, pop-up) and asks the
// screen, through its Host, only for what the screen holds: its controller (view, navigation
// controller and item), the page's tap, the side panel's view, the bookmark ribbon and
// buttons, the turn's following of the menu, and the screen's own actions (back, source
// change, the chapter's web address, a jump to a chapter, a toast). The views' delegates stay
// the screen's, given once at construction.
//
// Threads: the main thread.
#include <cstdint>
#include <memory>

#include "gfx/Geometry.h"

class JWBookMarkView;
class JWBookTitle;
class JWPercentView;
class JWPercentViewDelegate;
class JWPopupView;
class JWPopupViewDelegate;
class OldReadingContentView;
class OldReadingContentViewDelegate;
class OldReadingOriginalUrlReadView;
class OldReadingOriginalUrlReadViewDelegate;
class OldReadingSettingViewDelegate;
class OldReadingToolBar;
class OldReadingToolBarDelegate;
class ReadingSession;
namespace ui {
class GestureRecognizer;
class Touch;
class View;
class ViewController;
}  // namespace ui

class ReadingMenu : public std::enable_shared_from_this<ReadingMenu> {
 public:
  static constexpr double kToolBarHeight = 57;
  static constexpr double kOriginalUrlBarHeight = 30;
  static constexpr double kMenuSeconds = 0.3;

  // What the menu asks of the screen that shows it.
  class Host {
   public:
    virtual ~Host() = default;
    // The screen's controller: its view, its navigation controller and its navigation item.
    virtual ui::ViewController& controller() = 0;
    // The page's tap, off the view while the full-screen contents cover the page.
    virtual std::shared_ptr<ui::GestureRecognizer> pageTap() = 0;
    // The side panel's view (null before the book is open).
    virtual std::shared_ptr<JWBookMarkView> sidePanel() = 0;
    // Inside the menu's animation: the bookmark ribbon and buttons go to their places.
    virtual void placeMarkControls(bool menuOpen) = 0;
    // The menu opened or closed: the turn follows at once, the screen's swipes after the
    // animation.
    virtual void followMenu(bool menuOpen) = 0;
    virtual void menuSettled(bool menuOpen) = 0;
    // The navigation bar's items: back, and "换源".
    virtual void goBack() = 0;
    virtual void changeSource() = 0;
    // The current chapter's address into the web-address bar.
    virtual void refreshOriginalUrl() = 0;
    // A contents row was chosen: the ribbon hides and the page's touch state is cleared; then
    // the jump to its chapter, or the toast that it is not cached.
    virtual void contentsRowChosen() = 0;
    virtual void jumpToChapter(const std::shared_ptr<JWBookTitle>& title, int64_t index) = 0;
    virtual void chapterNotCached() = 0;
  };

  // The screen's delegates of the menu's views.
  struct Delegates {
    std::weak_ptr<OldReadingToolBarDelegate> toolBar;
    std::weak_ptr<OldReadingOriginalUrlReadViewDelegate> originalUrl;
    std::weak_ptr<JWPercentViewDelegate> slider;
    std::weak_ptr<OldReadingContentViewDelegate> contents;
    std::weak_ptr<OldReadingSettingViewDelegate> settings;
    std::weak_ptr<JWPopupViewDelegate> popup;
  };

  // The menu holds its host.
  ReadingMenu(std::shared_ptr<ReadingSession> session, std::unique_ptr<Host> host, Delegates delegates);
  ~ReadingMenu();
  ReadingMenu(const ReadingMenu&) = delete;
  ReadingMenu& operator=(const ReadingMenu&) = delete;

  // Builds the tool bar, the web-address bar and (for a text book) the slider in the screen's
  // view, all out of sight.
  void installBars();

  // ---- The menu.
  bool isOpen() const { return open_; }
  // Opens or closes the menu.
  void toggle();
  void setNavigation();
  // The navigation bar and the web-address bar: shown when hidden, hidden when shown.
  void toggleNavigationBar();
  // The tool bar shown, where the menu's state puts it.
  void placeToolBar();
  // Every bar where the menu's state puts it: the status bar, the navigation bar, the
  // web-address bar and the tool bar all shown with the menu open, all hidden with it closed.
  // The screen calls it each time it appears, as a page shown over it may have left a bar
  // otherwise (the gallery hides the status and navigation bars as it goes); the toggle then
  // moves them all together again.
  void placeBars();
  void setToolBarFrame(const gfx::Rect& frame);
  void setToolBarUserInteraction(bool on);
  void setToolBarHidden(bool hidden);
  void setToolBarAdjustTheme();

  // ---- The full-screen contents.
  void openContents();
  void contentsTitleClicked(OldReadingContentView& view, const std::shared_ptr<JWBookTitle>& title, int64_t index);
  void closeContents(OldReadingContentView& view);
  bool isChapterSwapedAtIndex(int64_t index) const;

  // ---- The pop-up.
  // Shows a content in a pop-up over a view, the pop-up shown before closed.
  void popContentView(const std::shared_ptr<ui::View>& content, const std::shared_ptr<ui::View>& over);
  void dismissPopView();
  void popupViewWillDismiss();
  void popupViewDismissed();
  // The settings panel in a pop-up above the tool bar.
  void openSettings();
  // A touch on a pop-up or on its touch catcher is theirs, not the page's.
  static bool pageTakesTouch(ui::Touch& touch);

  const std::shared_ptr<OldReadingToolBar>& toolBar() const { return toolBar_; }
  const std::shared_ptr<OldReadingOriginalUrlReadView>& originalUrlBar() const { return originalUrlBar_; }
  const std::shared_ptr<JWPercentView>& slider() const { return slider_; }
  const std::shared_ptr<JWPopupView>& popupView() const { return popupView_; }

 private:
  std::shared_ptr<ui::View> view() const;

  std::shared_ptr<ReadingSession> session_;
  std::unique_ptr<Host> host_;
  Delegates delegates_;
  bool open_ = false;
  std::shared_ptr<OldReadingToolBar> toolBar_;
  std::shared_ptr<OldReadingOriginalUrlReadView> originalUrlBar_;
  std::shared_ptr<JWPercentView> slider_;
  std::shared_ptr<JWPopupView> popupView_;
};
