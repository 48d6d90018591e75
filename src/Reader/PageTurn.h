#pragma once
// How the reading screen's ring of three pages turns, one object per turn mode (the setting
// "turnPageAnimation"):
//   - SlideTurn: the pages lie side by side in the screen's view; taps in the page zones and
//     drags turn them, and a pull down the page sets its bookmark (its `BookmarkPull`);
//   - CurlTurn: a page-curl controller turns the pages, held by the page model;
//   - ScrollTurn: the pages are stacked in a scroll view three pages tall that shifts the ring
//     by a page near either end.
// The screen builds the ring's pages; the turn puts them where its mode shows them and takes
// the taps and touches of the screen's view (the tap zones of every mode, the slide's drags and
// its animated turn). It asks the screen, through its Host, only for what a turn cannot know:
// the view, the ring, the menu and its toggle, the side panel, the reader's ends, toasts, the
// bookmark's storing, and a neighbour or a rebuild when the ring must move on.
//
// Threads: the main thread.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "ReadCore/Config/XRTurnPageAnimation.h"
#include "Reader/BookmarkPull.h"
#include "gfx/Geometry.h"
#include "ui/Responder.h"

class PageRing;
class XRReadingView;
class XRPageModel;
class ScrollTextView;
namespace ui {
class PageViewController;
class PageViewControllerDelegate;
class ScrollView;
class ScrollViewDelegate;
class View;
class ViewController;
}  // namespace ui

// Where a tap on the screen lands.
enum XRTapZone : int64_t { XRTapZonePrev = 0, XRTapZoneNext = 1, XRTapZoneMenu = 2, XRTapZoneToolBar = 3 };

class PageTurn {
 public:
  static constexpr const char* kLastPageToast = "已经是最后一页了";
  static constexpr const char* kNoCacheToast = "下一章没有缓存,请链接网络再试！";
  static constexpr const char* kFirstPageToast = "已经是第一页了";
  static constexpr const char* kNoCachedChapterLeftToast = "本地缓存章节已阅读完了";
  // What a turn asks of the screen that shows it (with what the slide's bookmark pull asks).
  class Host : public BookmarkPull::Host {
   public:
    // The screen's view, which holds the mode's views; they lie below `pagesBelow()` (the
    // pull-down bookmark strip).
    virtual std::shared_ptr<ui::View> view() = 0;
    virtual ui::View* pagesBelow() = 0;
    // The screen's controller takes a child controller (the curl's).
    virtual void adoptChild(const std::shared_ptr<ui::ViewController>& child) = 0;
    virtual PageRing& ring() = 0;
    // While the menu is open the pages take no touches.
    virtual bool menuOpen() const = 0;
    // Shows or hides the menu.
    virtual void toggleMenu() = 0;
    // The side panel's mode (`JWBookMarkViewMode`: hidden, shrunk beside the menu, or full).
    virtual int64_t sidePanelMode() const = 0;
    // While the menu is shown, the button over a page zone: the side panel's arrow over the
    // backward zone, the bookmark button over the forward one (an empty frame without one).
    virtual gfx::Rect menuButtonFrame(bool forward) const = 0;
    // A passing message over the page.
    virtual void toast(const std::string& message) = 0;
    // The reader: it exists; a worker moves it; it shows the book's first page; it shows the
    // book's real last page; there (or with no page after it) an online book's next chapter
    // exists but is not at hand.
    virtual bool readerOpen() const = 0;
    virtual bool readerBusy() const = 0;
    virtual bool atBookStart() const = 0;
    virtual bool atBookEnd() const = 0;
    virtual bool nextChapterWaits() const = 0;
    // The clock's time for the pages.
    virtual std::string time() const = 0;
    // The user turned a page by the mode's own gesture.
    virtual void userMoved() = 0;
    // The reader moves on one page and the new neighbour is built and placed (`placeNeighbour`)
    // or found missing (`endNeighbour`), at once or after a chapter fetch.
    virtual void prepareNeighbour(bool forward) = 0;
    // The ring is built again from the reader and placed (`clearPages`, `placePage`,
    // `placeRing`).
    virtual void rebuild() = 0;
  };

  // The turn of a mode (nothing for a number outside the modes).
  static std::unique_ptr<PageTurn> forMode(XRTurnPageAnimation mode, Host& host);
  virtual ~PageTurn() = default;
  PageTurn(const PageTurn&) = delete;
  PageTurn& operator=(const PageTurn&) = delete;

  virtual XRTurnPageAnimation mode() const = 0;
  // Before the book is open: the views the busy indicator already covers.
  virtual void prepare() {}
  // Builds the mode's views over the screen, before the ring is built into them.
  virtual void install() {}
  // Takes the mode's views away (leaving the mode, or the screen's pages unloaded).
  virtual void uninstall() {}
  // A page of the full rebuild for its slot (0 before, 1 shown, 2 after).
  virtual void placePage(const std::shared_ptr<XRReadingView>& page, int64_t slot) = 0;
  // The full rebuild starts: the pages the mode holds go.
  virtual void clearPages() {}
  // After the full rebuild: the mode shows the ring.
  virtual void placeRing() {}
  // The page a turn prepared in its direction, before the ring takes it into that slot. With
  // `afterWorker` the page came after a chapter fetch.
  virtual void placeNeighbour(const std::shared_ptr<XRReadingView>& page, bool forward, bool afterWorker) = 0;
  // No page in that direction after a turn.
  virtual void endNeighbour(bool) {}
  // The menu opened or closed: while it is open the pages take no touches.
  virtual void followMenu(bool) {}
  // The ring's slots from the mode's views (they may have turned on their own).
  virtual void syncRing() {}
  // The pages again from the reader where it stands (a new look, a jump to a percent, a new
  // layout of the same page): rebuilt in place; the curl builds its controller anew with them.
  virtual void redraw();
  // The clock's time on every page the mode holds besides the ring.
  virtual void setTime(const std::string&) {}
  // A scroll view of the mode moved.
  virtual void scrolled(ui::ScrollView&) {}
  // A curl ended.
  virtual void curlFinished(bool) {}

  // The mode's views, for tests and the screen's parts (null when the mode has none).
  virtual std::shared_ptr<ui::PageViewController> pageControl() const { return nullptr; }
  virtual std::shared_ptr<XRPageModel> pageModel() const { return nullptr; }
  virtual std::shared_ptr<ScrollTextView> scrollTextView() const { return nullptr; }

  // ---- Taps, the same in every mode but for the page zones.
  // Where a point lands on a screen of `size`; with `toolBarStrip` (the side panel shrunk
  // beside the menu) the bottom strip is the tool bar's.
  static XRTapZone tapZoneIn(const gfx::Size& size, gfx::Point p, bool toolBarStrip);
  // The same on the screen's view as it is now.
  XRTapZone tapZone(gfx::Point p) const;
  // A tap at a point of the screen's view. Nothing after a drag or over the full side panel;
  // the shown page's tail ad takes it while the menu is hidden; then the menu zone shows or
  // hides the menu, and a page zone is the mode's (`tapPageZone`).
  void tap(gfx::Point p);
  // A swipe (the toolkit's direction: 2 left, 1 right) turns forward or back, animated.
  void swipe(unsigned direction);
  // The slide's turn by tap or swipe, at once or in 0.3 s: the page that comes in replaces the
  // page shown, which leaves by the side it turns to; a toast instead at either end; then the
  // new neighbour.
  void turnNext(bool instant);
  void turnPrev(bool instant);

  // ---- Touches of the screen's view (the other modes take theirs in their own views): the
  // screen's touch events, and the same by the first touch's point in the view (none without
  // a touch). A move answers true when the touch is refused at either end of the book: the
  // screen then cancels it.
  void touchesBegan(const ui::TouchSet& touches) { touchBegan(touchPoint(touches)); }
  bool touchesMoved(const ui::TouchSet& touches) { return touchMoved(touchPoint(touches)); }
  void touchesEnded(const ui::TouchSet& touches) { touchEnded(touchPoint(touches)); }
  virtual void touchBegan(std::optional<gfx::Point>) {}
  virtual bool touchMoved(std::optional<gfx::Point>) { return false; }
  virtual void touchEnded(std::optional<gfx::Point>);
  // The window cancelled the touch (it went to the background with the finger down): whatever
  // the touch began is undone, never completed as a release would complete it.
  virtual void touchCancelled();
  // The touch lock ends (0.05 s after a touch ended).
  virtual void enableInteraction();
  // A jump or the side panel takes over: the touch is no drag (with `unlock`, no lock either).
  virtual void releaseTouch(bool) {}
  // The touch moved far enough to be a drag (a tap then does nothing), and the page it drags in.
  virtual bool haveMove() const { return false; }
  virtual std::shared_ptr<XRReadingView> turnPageAnimationView() const { return nullptr; }
  // The pull-down test: lower than the start, and 1.8 times the horizontal way (truncated to
  // whole points) shorter than the vertical one.
  static bool isMoveDown(gfx::Point from, gfx::Point to);
  // The distance of two points (the root taken in single precision).
  static double distance(gfx::Point from, gfx::Point to);

 protected:
  explicit PageTurn(Host& host) : host_(host) {}
  // The slide's placement: the page in the screen's view, below the bookmark strip.
  void placeOnScreen(const std::shared_ptr<XRReadingView>& page);
  // A tap in a page zone (`panel` the side panel's mode): outside the slide it only closes an
  // open menu.
  virtual void tapPageZone(bool forward, gfx::Point p, int64_t panel);
  // Animation completions and delayed steps reach the turn only while this lives.
  std::weak_ptr<void> lifetime() const { return lifetime_; }
  Host& host_;

 private:
  std::optional<gfx::Point> touchPoint(const ui::TouchSet& touches) const;
  void turnPage(bool forward, bool instant);
  std::shared_ptr<int> lifetime_ = std::make_shared<int>(0);
};

class SlideTurn : public PageTurn {
 public:
  explicit SlideTurn(Host& host) : PageTurn(host), pull_(host) {}
  XRTurnPageAnimation mode() const override { return XRTurnPageAnimationSlide; }
  void placePage(const std::shared_ptr<XRReadingView>& page, int64_t) override { placeOnScreen(page); }
  void placeNeighbour(const std::shared_ptr<XRReadingView>& page, bool, bool) override { placeOnScreen(page); }
  // A touch locks the drags until 0.05 s after it ends. Its first move of more than 2 points
  // decides it: a pull down (`isMoveDown`) goes to the bookmark pull, a move left drags the
  // next page in, a move right the page before. On release a drag of a sixth of the width or
  // more completes the turn; a shorter one slides back. Over the full side panel the touches
  // are the panel's.
  void touchBegan(std::optional<gfx::Point> p) override;
  bool touchMoved(std::optional<gfx::Point> p) override;
  void touchEnded(std::optional<gfx::Point> p) override;
  // A drag cut off slides back, a pull goes back without changing the mark; the touch's
  // state and the lock are cleared at once, so the next tap turns.
  void touchCancelled() override;
  void enableInteraction() override;
  void releaseTouch(bool unlock) override;
  bool haveMove() const override { return haveMove_; }
  std::shared_ptr<XRReadingView> turnPageAnimationView() const override { return turnPageAnimationView_; }

 protected:
  void tapPageZone(bool forward, gfx::Point p, int64_t panel) override;

 private:
  bool touchesApply() const;
  // The slide's drag released `dx` points from where it started (0: where it started, so the
  // pages slide back).
  void dragEnded(double dx);
  void finishTouch();
  void unlockLater();
  BookmarkPull pull_;
  gfx::Point touchDownPoint_{0, 0};
  // 0 not decided, 1 towards the next page, 2 towards the page before, 3 a pull down.
  int64_t touchMoveDirection_ = 0;
  bool haveMove_ = false;
  bool interactionLock_ = false;
  std::shared_ptr<XRReadingView> turnPageAnimationView_;
};

class CurlTurn : public PageTurn {
 public:
  explicit CurlTurn(Host& host) : PageTurn(host) {}
  ~CurlTurn() override;
  XRTurnPageAnimation mode() const override { return XRTurnPageAnimationCurl; }
  void install() override;
  void uninstall() override;
  void placePage(const std::shared_ptr<XRReadingView>& page, int64_t slot) override;
  void clearPages() override;
  void placeRing() override;
  void placeNeighbour(const std::shared_ptr<XRReadingView>& page, bool forward, bool afterWorker) override;
  void endNeighbour(bool forward) override;
  void followMenu(bool menuOpen) override;
  void syncRing() override;
  void redraw() override;
  void setTime(const std::string& time) override;
  void curlFinished(bool completed) override;
  std::shared_ptr<ui::PageViewController> pageControl() const override { return pageControl_; }
  std::shared_ptr<XRPageModel> pageModel() const override { return pageModel_; }

 private:
  class Delegate;
  // The ring's page shown (and, going back, the one after) from the model's slots.
  void followModel(bool forward);
  std::shared_ptr<ui::PageViewController> pageControl_;
  std::shared_ptr<XRPageModel> pageModel_;
  std::shared_ptr<Delegate> delegate_;
};

class ScrollTurn : public PageTurn {
 public:
  // How near either end of the scroll view's content the ring shifts by one page.
  static constexpr double kShiftMargin = 10;

  explicit ScrollTurn(Host& host) : PageTurn(host) {}
  ~ScrollTurn() override;
  XRTurnPageAnimation mode() const override { return XRTurnPageAnimationScroll; }
  void prepare() override { install(); }
  void install() override;
  void uninstall() override;
  // The pages wait in the screen's view until the ring is placed.
  void placePage(const std::shared_ptr<XRReadingView>& page, int64_t) override { placeOnScreen(page); }
  void placeRing() override;
  void placeNeighbour(const std::shared_ptr<XRReadingView>& page, bool forward, bool afterWorker) override;
  void followMenu(bool menuOpen) override;
  void setTime(const std::string& time) override;
  void scrolled(ui::ScrollView& scrollView) override;
  std::shared_ptr<ScrollTextView> scrollTextView() const override { return scrollTextView_; }

 private:
  class Delegate;
  std::shared_ptr<ScrollTextView> scrollTextView_;
  std::shared_ptr<Delegate> delegate_;
};
