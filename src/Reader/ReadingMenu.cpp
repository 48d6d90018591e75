/*
 * Drives the reading screen's menu layer. This covers the tool bar, the original-URL bar and the
 * percent slider laid over the screen's view, the menu's open and close animation with the status
 * and navigation bars, the full-screen contents list and a single pop-up. `installBars` must run
 * before `toggle`, `placeBars`, the contents calls and the tool-bar setters, because they use
 * those views without a check. The open state lives in `open_`. The host supplies the controller,
 * the side panel, the page tap and every action the menu sets off. The delegates are handed to
 * each view as it is made.
 */
#include "Reader/ReadingMenu.h"

#include "ReadCore/Layout/TextReader.h"
#include "ReadCore/Library/JWBookTitle.h"
#include "ReadCore/Library/XRBook.h"
#include "Reader/JWBookMarkView.h"
#include "Reader/JWPercentView.h"
#include "Reader/JWPopupView.h"
#include "Reader/OldReadingContentView.h"
#include "Reader/OldReadingOriginalUrlReadView.h"
#include "Reader/OldReadingSettingView.h"
#include "Reader/OldReadingToolBar.h"
#include "Reader/ReadingSession.h"
#include "Utilites/JWNetworkStatusManagement.h"
#include "Utilites/ToolUtility.h"
#include "Utilites/UIColorEx.h"
#include "gfx/Font.h"
#include "svc/Analytics.h"
#include "ui/BarButtonItem.h"
#include "ui/GestureRecognizer.h"
#include "ui/NavigationController.h"
#include "ui/NavigationItem.h"
#include "ui/Screen.h"
#include "ui/StatusBar.h"

// The menu owns its host outright.
ReadingMenu::ReadingMenu(std::shared_ptr<ReadingSession> session, std::unique_ptr<Host> host, Delegates delegates)
    : session_(std::move(session)), host_(std::move(host)), delegates_(std::move(delegates)) {}

ReadingMenu::~ReadingMenu() = default;

// The view is fetched from the host's controller on every call.
std::shared_ptr<ui::View> ReadingMenu::view() const { return host_->controller().view(); }

void ReadingMenu::installBars() {
  auto v = view();
  const double w = v->bounds().width(), h = v->bounds().height();
  // The tool bar starts just below the bottom edge (y = h), out of sight until the menu opens.
  toolBar_ = OldReadingToolBar::create(gfx::Rect(0, h, w, kToolBarHeight));
  toolBar_->setAutoresizingMask(ui::AutoresizingFlexibleWidth);
  toolBar_->setDelegate(delegates_.toolBar);
  v->addSubview(toolBar_);
  // The URL bar starts 30 points above the top edge.
  originalUrlBar_ = std::make_shared<OldReadingOriginalUrlReadView>(gfx::Rect(0, -30, w, 30));
  originalUrlBar_->setDelegate(delegates_.originalUrl);
  v->addSubview(originalUrlBar_);
  // The slider sits 119.5 points above the bottom and starts transparent. It joins the view only
  // for book type 0, though it is always made.
  slider_ = std::make_shared<JWPercentView>(gfx::Rect(0, h - 119.5, w, 65), 0);
  slider_->setDelegate(delegates_.slider);
  slider_->setAlpha(0);
  if (session_->book()->bookType() == 0) v->addSubview(slider_);
}

// ---- The menu.

void ReadingMenu::toggle() {
  auto v = view();
  const double w = v->bounds().width(), h = v->bounds().height();
  // The flag flips and the host hears of it before any bar moves.
  open_ = !open_;
  host_->followMenu(open_);
  // The status bar decides the direction: hidden now means the menu opens.
  auto& statusBar = ui::StatusBar::shared();
  const bool opening = statusBar.isHidden();
  statusBar.setHidden(!opening, ui::StatusBarAnimation::Fade);
  toggleNavigationBar();
  // The completions wait in the layers of the screen's own views: held strongly, the menu
  // would outlive its screen until the animation ends.
  std::weak_ptr<ReadingMenu> weak = weak_from_this();
  // The side panel parks at the left edge with the menu open, out of sight with it closed.
  const auto sidePanel = host_->sidePanel();
  if (opening) {
    ui::View::animate(
        kMenuSeconds,
        [this, sidePanel, w, h] {
          slider_->setAlpha(1);
          // On opening, the slider shows the reader's current percent.
          if (session_->reader()) slider_->setPercent(session_->reader()->getPercent());
          if (sidePanel) {
            // Example with w = 375: the panel moves to x = -375 when the menu opens and to x =
            // -412 when it closes, 20 points below the top.
            sidePanel->setFrame(gfx::Rect(-w, 20, w, h - 20));
            sidePanel->setBookMarkViewMode(JWBookMarkViewShrunk);
          }
          // The tool bar rises by its own height, to h - kToolBarHeight.
          setToolBarFrame(gfx::Rect(0, h - kToolBarHeight, w, kToolBarHeight));
          host_->placeMarkControls(true);
        },
        [weak](bool) {
          if (auto menu = weak.lock()) menu->host_->menuSettled(true);
          // The event is logged on every opening, even if the menu has gone.
          svc::Analytics::event("setting");
        });
  } else {
    ui::View::animate(
        kMenuSeconds,
        [this, sidePanel, w, h] {
          slider_->setAlpha(0);
          if (sidePanel) {
            sidePanel->setFrame(gfx::Rect(-37 - w, 20, w, h - 20));
            sidePanel->setBookMarkViewMode(JWBookMarkViewHidden);
          }
          setToolBarFrame(gfx::Rect(0, h, w, kToolBarHeight));
          host_->placeMarkControls(false);
        },
        [weak](bool) {
          if (auto menu = weak.lock()) menu->host_->menuSettled(false);
        });
  }
}

void ReadingMenu::setNavigation() {
  auto& screen = host_->controller();
  auto nav = screen.navigationController();
  // Without a navigation controller, no bar colour, style or button is set.
  if (!nav) return;
  nav->navigationBar()->setBarTintColor(gfx::Color::black());
  ui::StatusBar::shared().setStyle(ui::StatusBarStyle::LightContent);
  std::weak_ptr<ReadingMenu> weak = weak_from_this();
  // The back and source buttons hold the menu weakly, so they do not keep it alive.
  ToolUtility::setLeftBackNavItem(screen, [weak] {
    if (auto menu = weak.lock()) menu->host_->goBack();
  });
  auto button = ui::Button::create(ui::ButtonType::Custom);
  button->setFrame(gfx::Rect(0, 0, 32, 16));
  button->setTitle("换源");
  button->setTitleFont(gfx::Font::systemFont(15));
  // If the hex text does not parse, the title is light gray.
  button->setTitleColor(UIColorEx::colorWithHexString("c4c4bf").value_or(gfx::Color::lightGray()),
                        ui::ControlStateNormal);
  button->addAction(ui::ControlEventTouchUpInside, [weak](ui::Control&, const ui::Event*) {
    if (auto menu = weak.lock()) menu->host_->changeSource();
  });
  screen.navigationItem().setRightBarButtonItem(ui::BarButtonItem::withCustomView(button));
}

void ReadingMenu::toggleNavigationBar() {
  // The URL is refreshed on both showing and hiding, before the navigation-controller check.
  host_->refreshOriginalUrl();
  auto nav = host_->controller().navigationController();
  if (!nav) return;
  const double w = view()->bounds().width();
  auto bar = originalUrlBar_;
  // Showing: the navigation bar appears without its own animation, inside a 0.35 s slide of the
  // URL bar down to y = 64. Hiding: the bar hides with its own animation, and the URL bar goes up
  // over 0.2 s.
  if (nav->isNavigationBarHidden()) {
    ui::View::animate(0.35, [nav, bar, w] {
      nav->setNavigationBarHidden(false, false);
      bar->setFrame(gfx::Rect(0, 64, w, kOriginalUrlBarHeight));
    });
  } else {
    nav->setNavigationBarHidden(true, true);
    ui::View::animate(0.2, [bar, w] { bar->setFrame(gfx::Rect(0, -kOriginalUrlBarHeight, w, kOriginalUrlBarHeight)); });
  }
}

void ReadingMenu::placeToolBar() {
  const gfx::Rect bounds = view()->bounds();
  const double w = bounds.width(), h = bounds.height();
  toolBar_->setToolBarHidden(false);
  // The frame follows `open_`: at the bottom edge when open, just below it when closed.
  toolBar_->setFrame(gfx::Rect(0, open_ ? h - kToolBarHeight : h, w, kToolBarHeight));
}

void ReadingMenu::placeBars() {
  // Unlike `toggle`, this sets every bar straight to the state `open_` holds, with no frame
  // animation.
  ui::StatusBar::shared().setHidden(!open_, ui::StatusBarAnimation::Fade);
  const double w = view()->bounds().width();
  if (auto nav = host_->controller().navigationController()) nav->setNavigationBarHidden(!open_, false);
  if (open_) host_->refreshOriginalUrl();
  originalUrlBar_->setFrame(open_ ? gfx::Rect(0, 64, w, kOriginalUrlBarHeight)
                                  : gfx::Rect(0, -kOriginalUrlBarHeight, w, kOriginalUrlBarHeight));
  placeToolBar();
}

void ReadingMenu::setToolBarFrame(const gfx::Rect& frame) { toolBar_->setFrame(frame); }
void ReadingMenu::setToolBarUserInteraction(bool on) { toolBar_->setToolBarUserInteraction(on); }
void ReadingMenu::setToolBarHidden(bool hidden) { toolBar_->setToolBarHidden(hidden); }
void ReadingMenu::setToolBarAdjustTheme() { toolBar_->requestAdjustTheme(); }

// ---- The full-screen contents.

void ReadingMenu::openContents() {
  // The navigation bar toggles as the contents open; `closeContents` toggles it back.
  toggleNavigationBar();
  auto v = view();
  const double w = v->bounds().width(), h = v->bounds().height();
  // The contents start one screen height down and slide up to cover the view.
  auto contents = OldReadingContentView::create(gfx::Rect(0, h, w, h));
  contents->setDelegate(delegates_.contents);
  // The chapter on screen, limited to the last entry; an empty list limits nothing (and shows
  // no row to mark).
  const uint64_t last = static_cast<uint64_t>(session_->titles().size()) - 1;
  // The chapter comes from the reader's percent; with no reader it is 0.
  uint64_t current = session_->reader()
                         ? static_cast<uint64_t>(session_->reader()->getSectionNum(session_->reader()->getPercent()))
                         : 0;
  // Example: with 10 titles and section 12, the marked row is 9.
  if (current > last) current = last;
  const int64_t index = static_cast<int64_t>(current);
  contents->setCurIndex(index);
  contents->requestLayoutWithContent(session_->titles(), session_->book()->bookId(), session_->book()->bookName());
  v->addSubview(contents);
  // The page takes no taps while the contents cover it.
  auto session = session_;
  // The page tap is removed only when the slide ends, and `closeContents` adds it back.
  auto tap = host_->pageTap();
  ui::View::animate(
      kMenuSeconds, [contents, w, h] { contents->setFrame(gfx::Rect(0, 0, w, h)); },
      [session, v, tap, contents, index](bool) {
        if (!session->titles().empty()) contents->setCenterIndex(index);
        v->removeGestureRecognizer(tap.get());
        svc::Analytics::event("title");
      });
}

void ReadingMenu::contentsTitleClicked(OldReadingContentView&, const std::shared_ptr<JWBookTitle>& title,
                                       int64_t index) {
  // The host hears of the choice before the network check.
  host_->contentsRowChosen();
  // An online book with no network (status 0) and the chapter not cached gets the not-cached
  // notice, and the jump does not happen.
  if (session_->book()->isOnlineBook() && JWNetworkStatusManagement::shareManager().networkStatus() == 0 &&
      !isChapterSwapedAtIndex(index)) {
    host_->chapterNotCached();
    return;
  }
  host_->jumpToChapter(title, index);
}

void ReadingMenu::closeContents(OldReadingContentView& view) {
  auto v = this->view();
  const double w = v->bounds().width(), h = v->bounds().height();
  // A shared pointer to the view keeps it alive through the animation until it is removed.
  auto contents = std::static_pointer_cast<OldReadingContentView>(view.shared());
  auto tap = host_->pageTap();
  ui::View::animate(
      kMenuSeconds, [contents, w, h] { contents->setFrame(gfx::Rect(0, h, w, h)); },
      [v, tap, contents](bool) {
        contents->removeFromSuperview();
        // The page takes taps again only once the contents have left.
        v->addGestureRecognizer(tap);
      });
  toggleNavigationBar();
}

bool ReadingMenu::isChapterSwapedAtIndex(int64_t index) const {
  // With no reader, a negative index, an offline book or an index at or past the online chapter
  // count, the answer is false.
  if (!session_->reader() || index < 0) return false;
  if (!session_->book()->isOnlineBook()) return false;
  return index < session_->onlineChapterCount() &&
         session_->reader()->isChapterSwapAtIndex(index, session_->book()->bookId());
}

// ---- The pop-up.

void ReadingMenu::popContentView(const std::shared_ptr<ui::View>& content, const std::shared_ptr<ui::View>& over) {
  // Only one pop-up exists at a time: an earlier one is dismissed and released first.
  dismissPopView();
  popupView_ = JWPopupView::initWithContentView(content);
  popupView_->setDelegate(delegates_.popup);
  popupView_->presentModalInView(over);
}

bool ReadingMenu::pageTakesTouch(ui::Touch& touch) {
  // The catcher has left its superview by now when the touch closed the pop-up.
  for (auto v = touch.view(); v; v = v->superview())
    if (dynamic_cast<JWTouchPeekView*>(v.get()) || dynamic_cast<JWPopupView*>(v.get())) return false;
  return true;
}

void ReadingMenu::dismissPopView() {
  if (!popupView_) return;
  // The field is cleared once the dismissal has started.
  popupView_->dismissModal();
  popupView_.reset();
}

// The tool bar takes no touches while the pop-up closes; `popupViewDismissed` turns them back on.
void ReadingMenu::popupViewWillDismiss() { setToolBarUserInteraction(false); }

void ReadingMenu::popupViewDismissed() {
  // A pop-up replaced by a newer one reports its end after the newer one is shown: only a
  // closing pop-up leaves the field.
  if (popupView_ && popupView_->isDismissing()) popupView_.reset();
  setToolBarUserInteraction(true);
}

void ReadingMenu::openSettings() {
  const gfx::Rect screen = ui::Screen::main().bounds();
  // The panel spans the main screen's width and sits just above the tool bar's height at the
  // bottom.
  auto panel =
      OldReadingSettingView::create(gfx::Rect(0, screen.height() - OldReadingSettingView::kHeight - kToolBarHeight,
                                              screen.width(), OldReadingSettingView::kHeight));
  panel->setDelegate(delegates_.settings);
  auto nav = host_->controller().navigationController();
  // The panel is shown over the navigation controller's view when there is one, so it also covers
  // the navigation bar; otherwise it is shown over the screen's view.
  popContentView(panel, nav ? nav->view() : view());
}
