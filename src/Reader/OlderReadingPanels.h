#pragma once
// The older panels the reading screen answers, as one object: the older tool bar at the foot of
// the screen, the frames its actions open the AS font, brightness and more panels and the
// bookmark panel at, the setting mode and the item picker's source (fonts or themes), the day
// and night buttons and the popover panels' rows, the font picker's choice (a face, or the font
// manager page), the jump to a bookmark and the photo gallery with the next page it holds aside.
// The screen stays the tool bar's and the panels' delegate and hands their calls on here.
//
// It asks the screen, through its Host, only for what it cannot hold: the view and the
// navigation controller it is in, the pop-up container, the look commands and what follows
// them, the ring of pages and the view they lie below, the chapter being read and the busy
// indicator, and a hold on itself while a worker step runs.
//
// Threads: the main thread; the gallery's steps and the bookmark jump come back on it.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "gfx/Geometry.h"

class ASBrightSettingViewDelegate;
class ASFontSettingViewDelegate;
class ASMoreSettingDelegate;
class JWBookMark;
class JWMarkSettingViewDelegate;
class JWSegmentControl;
class JWToolBarView;
class JWToolBarViewDelegate;
class LookPickerSource;
class PageRing;
class ReadingLook;
class ReadingSession;
class XRPickerItem;
class XRReadingView;
struct LookChange;
namespace ui {
class Button;
class NavigationController;
class View;
class ViewController;
}  // namespace ui

class OlderReadingPanels : public std::enable_shared_from_this<OlderReadingPanels> {
 public:
  static constexpr double kToolBarHeight = 47;
  static constexpr int kGalleryPhotos = 25;
  // After the gallery is pushed: the bars shown again, then the next page held aside.
  static constexpr double kShowNavBarDelay = 0.1;
  static constexpr double kHoldNextPageDelay = 0.5;
  // After the gallery said it goes: the next page put back.
  static constexpr double kPutBackNextPageDelay = 0.2;

  // What the panels ask of the screen that shows them.
  class Host {
   public:
    virtual ~Host() = default;
    // The screen's view (its size places the panels) and the navigation controller it is in
    // (null when none).
    virtual std::shared_ptr<ui::View> view() = 0;
    virtual std::shared_ptr<ui::NavigationController> navigation() = 0;
    // The screen's pop-up container: a panel popped over a view; the open one closed.
    virtual void popContentView(const std::shared_ptr<ui::View>& content, const std::shared_ptr<ui::View>& over) = 0;
    virtual void dismissPopView() = 0;
    // The look commands, and what the screen does after one.
    virtual ReadingLook& look() = 0;
    virtual void followLook(const LookChange& change) = 0;
    // The pages built again from the reader (the curl's controller with them); the views around
    // them in the look's colours; the bookmark button for the page shown.
    virtual void rebuild() = 0;
    virtual void relayoutLookViews() = 0;
    virtual void refreshMarkButton() = 0;
    // The ring of pages, and the view the pages lie below (the pull-down bookmark strip).
    virtual PageRing& ring() = 0;
    virtual ui::View* pagesBelow() = 0;
    // The contents row of the chapter being read.
    virtual int64_t chapterRow() = 0;
    // The busy indicator over the screen.
    virtual void startAnimation() = 0;
    virtual void stopAnimation() = 0;
    // A hold on the screen while a worker step runs for it (the screen owns this object).
    virtual std::shared_ptr<void> hold() = 0;
  };

  // Who answers the tool bar and the panels this object opens (the screen).
  struct Answerers {
    std::weak_ptr<JWToolBarViewDelegate> toolBar;
    std::weak_ptr<ASFontSettingViewDelegate> font;
    std::weak_ptr<ASBrightSettingViewDelegate> bright;
    std::weak_ptr<ASMoreSettingDelegate> more;
    std::weak_ptr<JWMarkSettingViewDelegate> mark;
  };

  // The gallery's page and the object that supplies its photos (held weakly by the page, so
  // the panels keep it until the page has closed); that object calls `willDisappear` when the
  // page is about to go.
  struct PhotoBrowserPage {
    std::shared_ptr<ui::ViewController> browser;
    std::shared_ptr<void> photoSource;
  };
  using PhotoBrowserFactory = std::function<PhotoBrowserPage(
      const std::vector<std::string>& photoNames, const std::string& backTitle, std::function<void()> willDisappear)>;
  static void setPhotoBrowserFactory(PhotoBrowserFactory factory);
  // The font manager page ("添加字体"); empty until a page is registered.
  using FontManagerFactory = std::function<std::shared_ptr<ui::ViewController>()>;
  static void setFontManagerFactory(FontManagerFactory factory);

  OlderReadingPanels(std::shared_ptr<ReadingSession> session, Host& host, Answerers answerers);
  ~OlderReadingPanels();
  OlderReadingPanels(const OlderReadingPanels&) = delete;
  OlderReadingPanels& operator=(const OlderReadingPanels&) = delete;

  // ---- The tool bar and its panels.
  // Puts the older tool bar at the bottom of the screen's view (a new one for the one there).
  void installToolBar();
  const std::shared_ptr<JWToolBarView>& toolBar() const { return toolBar_; }
  // The setting mode of the last opened panel: 1 fonts, 2 themes, 3 more, 4 none.
  int64_t curSettingMode() const { return curSettingMode_; }
  // The frames the actions open their panels at (the view's size, device kind, landscape and
  // screen class as now).
  gfx::Rect fontPanelFrame() const;
  gfx::Rect brightPanelFrame() const;
  gfx::Rect morePanelFrame() const;
  gfx::Rect markPanelFrame() const;
  void fontAction();
  void brightAction();
  void moreAction();
  void markAction();

  // ---- Day and night, and the popover panels' rows.
  // The tool bar's theme button: night mode switched, the status bar and bookmark button follow.
  void themeAction();
  // The older reading tool bar's day and night button: the pages redrawn.
  void lightModeClicked();
  void segmentClicked(JWSegmentControl& control, int64_t index);

  // ---- The item picker, from the source the last panel's action chose.
  int64_t numberOfItem() const;
  gfx::Size sizeOfItemAtIndex(int64_t index) const;
  std::shared_ptr<XRPickerItem> itemAtIndex(int64_t index) const;
  int64_t curItemIndex() const;
  void itemClicked(int64_t index);
  // The font picker's choice: a font's name, or nothing for the font manager.
  void chooseFont(const std::optional<std::string>& name);

  // ---- The gallery.
  // The 25 photos' names pushed in the registered browser page; 0.1 s later `showNavBar`, 0.5 s
  // later `holdNextPage`.
  void gotoPhotoBrowser();
  void showNavBar();
  // The page is going: the bars hidden, and 0.2 s later the next page back in place (and, once
  // the page has left the stack, the page and its photos let go).
  void photoBrowserWillDisappear();
  // The next page held aside while the gallery shows, and put back below the pull-down strip.
  void holdNextPage();
  void putBackNextPage();
  const std::vector<std::string>& photoArray() const { return photoArray_; }
  const std::shared_ptr<ui::ViewController>& browser() const { return browser_; }
  const std::shared_ptr<void>& photoSource() const { return photoSource_; }
  const std::shared_ptr<XRReadingView>& tmpTextView() const { return tmpTextView_; }

  // ---- Moves the reader to a bookmark on the worker; `done` runs on the main thread after.
  void jumpToBookMark(const std::shared_ptr<JWBookMark>& mark, std::function<void()> done);

 private:
  // The panel's container: the navigation controller's view, or the screen's own.
  std::shared_ptr<ui::View> panelOver();

  std::shared_ptr<ReadingSession> session_;
  Host& host_;
  Answerers answerers_;
  std::shared_ptr<JWToolBarView> toolBar_;
  int64_t curSettingMode_ = 4;
  std::shared_ptr<LookPickerSource> pickerSource_;
  std::vector<std::string> photoArray_;
  std::shared_ptr<ui::ViewController> browser_;
  std::shared_ptr<void> photoSource_;
  std::shared_ptr<XRReadingView> tmpTextView_;
};
