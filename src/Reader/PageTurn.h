#pragma once
// How the reading screen's ring of three pages turns, one object per turn mode (the setting
// "turnPageAnimation"):
//   - SlideTurn: the pages lie side by side in the screen's view; taps in the page zones and
//     drags turn them, and a pull down the page sets its bookmark;
//   - CurlTurn: a page-curl controller turns the pages, held by the page model;
//   - ScrollTurn: the pages are stacked in a scroll view three pages tall that shifts the ring
//     by a page near either end.
// The screen builds the ring's pages; the turn puts them where its mode shows them, and asks the
// screen, through its Host, only for what a turn cannot know: the view, the ring, the menu, the
// reader's ends, and a neighbour or a rebuild when the ring must move on.
//
// Threads: the main thread.
#include <cstdint>
#include <memory>
#include <string>

#include "ReadCore/Config/XRTurnPageAnimation.h"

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

class PageTurn {
 public:
  // What a turn asks of the screen that shows it.
  class Host {
   public:
    virtual ~Host() = default;
    // The screen's view, which holds the mode's views; they lie below `pagesBelow()` (the
    // pull-down bookmark strip).
    virtual std::shared_ptr<ui::View> view() = 0;
    virtual ui::View* pagesBelow() = 0;
    // The screen's controller takes a child controller (the curl's).
    virtual void adoptChild(const std::shared_ptr<ui::ViewController>& child) = 0;
    virtual PageRing& ring() = 0;
    // While the menu is open the pages take no touches.
    virtual bool menuOpen() const = 0;
    // The reader: a worker moves it; it shows the book's first page; it shows the book's real
    // last page.
    virtual bool readerBusy() const = 0;
    virtual bool atBookStart() const = 0;
    virtual bool atBookEnd() const = 0;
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
  // The pages again in a new look, without a new layout.
  virtual void redraw();
  // The clock's time on every page the mode holds besides the ring.
  virtual void setTime(const std::string&) {}
  // Taps in the page zones and horizontal drags turn pages; a pull down the page sets its
  // bookmark.
  virtual bool turnsByTapAndDrag() const { return false; }
  // A scroll view of the mode moved.
  virtual void scrolled(ui::ScrollView&) {}
  // A curl ended.
  virtual void curlFinished(bool) {}

  // The mode's views, for tests and the screen's parts (null when the mode has none).
  virtual std::shared_ptr<ui::PageViewController> pageControl() const { return nullptr; }
  virtual std::shared_ptr<XRPageModel> pageModel() const { return nullptr; }
  virtual std::shared_ptr<ScrollTextView> scrollTextView() const { return nullptr; }

 protected:
  explicit PageTurn(Host& host) : host_(host) {}
  // The slide's placement: the page in the screen's view, below the bookmark strip.
  void placeOnScreen(const std::shared_ptr<XRReadingView>& page);
  Host& host_;
};

class SlideTurn : public PageTurn {
 public:
  explicit SlideTurn(Host& host) : PageTurn(host) {}
  XRTurnPageAnimation mode() const override { return XRTurnPageAnimationSlide; }
  void placePage(const std::shared_ptr<XRReadingView>& page, int64_t) override { placeOnScreen(page); }
  void placeNeighbour(const std::shared_ptr<XRReadingView>& page, bool, bool) override { placeOnScreen(page); }
  bool turnsByTapAndDrag() const override { return true; }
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
