#pragma once
// How the reading screen's ring of three pages turns, one object per turn mode (the setting
// "turnPageAnimation"):
//   - SlideTurn: the pages lie side by side in the screen's view; taps in the page zones and
//     drags turn them, and a pull down the page sets its bookmark;
//   - CurlTurn: a page-curl controller turns the pages, held by the page model;
//   - ScrollTurn: the pages are stacked in a scroll view three pages tall that shifts the ring
//     by a page near either end.
// The screen keeps the ring and builds its pages; the turn puts them where its mode shows them.
// The screen chooses the turn when the mode changes and asks nothing else of the mode.
//
// Threads: the main thread.
#include <cstdint>
#include <memory>
#include <string>

class XRReadingView;
class XRReadingViewController;
class XRPageModel;
class ScrollTextView;
namespace ui {
class PageViewController;
class PageViewControllerDelegate;
class ScrollView;
class ScrollViewDelegate;
}  // namespace ui

class PageTurn {
 public:
  // The turn of a mode (0 scroll, 1 slide, 2 curl; nothing for another number).
  static std::unique_ptr<PageTurn> forMode(int64_t mode, XRReadingViewController& screen);
  virtual ~PageTurn() = default;
  PageTurn(const PageTurn&) = delete;
  PageTurn& operator=(const PageTurn&) = delete;

  virtual int64_t mode() const = 0;
  // Before the book is open: the views the busy indicator already covers.
  virtual void prepare() {}
  // Builds the mode's views over the screen, before the ring is built into them.
  virtual void install() {}
  // Takes the mode's views away (leaving the mode, or the screen's pages unloaded).
  virtual void uninstall() {}
  // A page of the full rebuild for its slot (0 before, 1 shown, 2 after); false when the
  // screen's own view takes it.
  virtual bool placePage(const std::shared_ptr<XRReadingView>&, int64_t) { return false; }
  // The full rebuild starts: the pages the mode holds go.
  virtual void clearPages() {}
  // After the full rebuild: the mode shows the ring.
  virtual void placeRing() {}
  // The page a turn prepared in its direction; false when the screen's own view takes it. With
  // `afterWorker` the page came after a chapter fetch.
  virtual bool placeNeighbour(const std::shared_ptr<XRReadingView>&, bool, bool) { return false; }
  // No page in that direction after a turn.
  virtual void endNeighbour(bool) {}
  // The menu opened or closed: while it is open the pages take no touches.
  virtual void followMenu(bool) {}
  // The ring's fields from the mode's views (they may have turned on their own).
  virtual void syncRing() {}
  // The pages again in a new look, without a new layout.
  virtual void redraw();
  // The clock's time on every page the mode holds besides the ring.
  virtual void setTime(const std::string&) {}
  // Taps in the page zones and horizontal drags turn pages; a pull down the page sets its
  // bookmark.
  virtual bool turnsByTapAndDrag() const { return false; }
  // A scroll view of the screen moved.
  virtual void scrolled(ui::ScrollView&) {}
  // A curl ended.
  virtual void curlFinished(bool) {}

  // The mode's views, for tests and the screen's parts (null when the mode has none).
  virtual std::shared_ptr<ui::PageViewController> pageControl() const { return nullptr; }
  virtual std::shared_ptr<XRPageModel> pageModel() const { return nullptr; }
  virtual std::shared_ptr<ScrollTextView> scrollTextView() const { return nullptr; }

 protected:
  explicit PageTurn(XRReadingViewController& screen) : screen_(screen) {}
  XRReadingViewController& screen_;
};

class SlideTurn : public PageTurn {
 public:
  explicit SlideTurn(XRReadingViewController& screen) : PageTurn(screen) {}
  int64_t mode() const override;
  bool turnsByTapAndDrag() const override { return true; }
};

class CurlTurn : public PageTurn {
 public:
  explicit CurlTurn(XRReadingViewController& screen) : PageTurn(screen) {}
  ~CurlTurn() override;
  int64_t mode() const override;
  void install() override;
  void uninstall() override;
  bool placePage(const std::shared_ptr<XRReadingView>& page, int64_t slot) override;
  void clearPages() override;
  void placeRing() override;
  bool placeNeighbour(const std::shared_ptr<XRReadingView>& page, bool forward, bool afterWorker) override;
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
  std::shared_ptr<ui::PageViewController> pageControl_;
  std::shared_ptr<XRPageModel> pageModel_;
  std::shared_ptr<ui::PageViewControllerDelegate> delegate_;
};

class ScrollTurn : public PageTurn {
 public:
  // How near either end of the scroll view's content the ring shifts by one page.
  static constexpr double kShiftMargin = 10;

  explicit ScrollTurn(XRReadingViewController& screen) : PageTurn(screen) {}
  ~ScrollTurn() override;
  int64_t mode() const override;
  void prepare() override { install(); }
  void install() override;
  void uninstall() override;
  void placeRing() override;
  bool placeNeighbour(const std::shared_ptr<XRReadingView>& page, bool forward, bool afterWorker) override;
  void followMenu(bool menuOpen) override;
  void setTime(const std::string& time) override;
  void scrolled(ui::ScrollView& scrollView) override;
  std::shared_ptr<ScrollTextView> scrollTextView() const override { return scrollTextView_; }

 private:
  class Delegate;
  std::shared_ptr<ScrollTextView> scrollTextView_;
  std::shared_ptr<ui::ScrollViewDelegate> delegate_;
};
