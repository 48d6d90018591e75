// The reading menu (status bar, navigation bar, web-address bar, tool bar), the full-screen
// contents and the settings panel in its pop-up (its look commands are in
// XRReadingViewControllerLook.cpp).
#include "ReadCore/Layout/TextReader.h"
#include "ReadCore/Library/JWBookTitle.h"
#include "ReadCore/Library/XRBook.h"
#include "Reader/BookMarkLogoView.h"
#include "Reader/XRReadingViewController.h"
#include "Reader/XRReadingView.h"
#include "Utilites/JWNetworkStatusManagement.h"
#include "Utilites/ToolUtility.h"
#include "Utilites/UIColorEx.h"
#include "base/Clock.h"
#include "base/Dispatch.h"
#include "gfx/Font.h"
#include "svc/Analytics.h"
#include "ui/BarButtonItem.h"
#include "ui/NavigationController.h"
#include "ui/NavigationItem.h"
#include "ui/Screen.h"
#include "ui/StatusBar.h"

// ---- Menu.

void XRReadingViewController::menuTap() {
  auto v = view();
  const double w = v->bounds().width(), h = v->bounds().height();
  isManueMode_ = !isManueMode_;
  turn_->followMenu(isManueMode_);
  // The status bar decides the direction: hidden now means the menu opens.
  auto& statusBar = ui::StatusBar::shared();
  const bool opening = statusBar.isHidden();
  statusBar.setHidden(!opening, ui::StatusBarAnimation::Fade);
  refreshNavigationBar();
  auto me = self();
  // The completions wait in the layers of the screen's own views: held strongly, the screen
  // would hold itself until the animation ends.
  std::weak_ptr<XRReadingViewController> weak = me;
  if (opening) {
    ui::View::animate(
        kMenuSeconds,
        [me, w, h] {
          me->percentSliderView_->setAlpha(1);
          if (me->session_->reader()) me->percentSliderView_->setPercent(me->session_->reader()->getPercent());
          if (me->markView_) {
            me->markView_->setFrame(gfx::Rect(-w, 20, w, h - 20));
            me->markView_->setBookMarkViewMode(JWBookMarkViewShrunk);
          }
          me->setToolBarFrame(gfx::Rect(0, h - kToolBarHeight, w, kToolBarHeight));
          me->markLogoView_->setFrame(gfx::Rect(w - 64, 0, 32, 43));
          me->rightArrowButton_->setFrame(gfx::Rect());
          me->markBtn_->setFrame(gfx::Rect());
          me->setMarkBtnImg();
        },
        [weak](bool) {
          if (auto me = weak.lock()) me->addOpenTitleSwipe();
          svc::Analytics::event("setting");
        });
  } else {
    ui::View::animate(
        kMenuSeconds,
        [me, w, h] {
          me->percentSliderView_->setAlpha(0);
          if (me->markView_) {
            me->markView_->setFrame(gfx::Rect(-37 - w, 20, w, h - 20));
            me->markView_->setBookMarkViewMode(JWBookMarkViewHidden);
          }
          me->setToolBarFrame(gfx::Rect(0, h, w, kToolBarHeight));
          me->markLogoView_->setFrame(gfx::Rect(w - 64, 0, 32, 43));
          me->rightArrowButton_->setFrame(gfx::Rect());
          me->markBtn_->setFrame(gfx::Rect());
        },
        [weak](bool) {
          if (auto me = weak.lock()) me->removeOpenTitleSwipe();
        });
  }
}

void XRReadingViewController::setNavigation() {
  auto nav = navigationController();
  if (!nav) return;
  nav->navigationBar()->setBarTintColor(gfx::Color::black());
  ui::StatusBar::shared().setStyle(ui::StatusBarStyle::LightContent);
  std::weak_ptr<XRReadingViewController> weak = self();
  ToolUtility::setLeftBackNavItem(*this, [weak] {
    if (auto c = weak.lock()) c->doBack();
  });
  auto button = ui::Button::create(ui::ButtonType::Custom);
  button->setFrame(gfx::Rect(0, 0, 32, 16));
  button->setTitle("换源");
  button->setTitleFont(gfx::Font::systemFont(15));
  button->setTitleColor(UIColorEx::colorWithHexString("c4c4bf").value_or(gfx::Color::lightGray()),
                        ui::ControlStateNormal);
  button->addAction(ui::ControlEventTouchUpInside, [weak](ui::Control&, const ui::Event*) {
    if (auto c = weak.lock()) c->navRightItemClick();
  });
  navigationItem().setRightBarButtonItem(ui::BarButtonItem::withCustomView(button));
}

void XRReadingViewController::navigtionDoAnimation() {
  refreshOrignalUrl();
  auto nav = navigationController();
  if (!nav) return;
  const double w = view()->bounds().width();
  auto bar = oldOriginalReadView_;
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

void XRReadingViewController::setToolBarFrame(const gfx::Rect& frame) { oldToolBar_->setFrame(frame); }
void XRReadingViewController::setToolBarUserInteraction(bool on) { oldToolBar_->setToolBarUserInteraction(on); }
void XRReadingViewController::setToolBarHidden(bool hidden) { oldToolBar_->setToolBarHidden(hidden); }
void XRReadingViewController::setToolBarAdjustTheme() { oldToolBar_->requestAdjustTheme(); }

// ---- Tool bar.

void XRReadingViewController::oldReadingContentClicked() {
  refreshNavigationBar();
  auto v = view();
  const double w = v->bounds().width(), h = v->bounds().height();
  auto contents = OldReadingContentView::create(gfx::Rect(0, h, w, h));
  contents->setDelegate(self());
  // The chapter on screen, limited to the last entry (an empty list gives no row).
  const uint64_t last = static_cast<uint64_t>(session_->titles().size()) - 1;
  uint64_t current = session_->reader()
                         ? static_cast<uint64_t>(session_->reader()->getSectionNum(session_->reader()->getPercent()))
                         : 0;
  if (current > last) current = last;
  const int64_t index = static_cast<int64_t>(current);
  contents->setCurIndex(session_->titles().empty() ? -1 : index);
  contents->requestLayoutWithContent(session_->titles(), session_->book()->bookId(), session_->book()->bookName());
  v->addSubview(contents);
  auto me = self();
  ui::View::animate(
      kMenuSeconds, [contents, w, h] { contents->setFrame(gfx::Rect(0, 0, w, h)); },
      [me, contents, index](bool) {
        if (!me->session_->titles().empty()) contents->setCenterIndex(index);
        me->view()->removeGestureRecognizer(me->tap_.get());
        svc::Analytics::event("title");
      });
}

// ---- Full-screen contents.

void XRReadingViewController::oldReadingContentViewTitleClicked(OldReadingContentView& view,
                                                                const std::shared_ptr<JWBookTitle>& title,
                                                                int64_t index) {
  showBookMarkLogoView(false);
  turn_->releaseTouch(true);
  if (session_->book()->isOnlineBook() && JWNetworkStatusManagement::shareManager().networkStatus() == 0 &&
      !oldReadingContentViewIsChapterSwapedAtIndex(view, index)) {
    showToast(kChapterNotCachedToast, 2.0);
    return;
  }
  updateWithTitile(title);
  recordChapterChange(index);
}

void XRReadingViewController::oldReadingContentViewDissmissClicked(OldReadingContentView& view) {
  auto v = this->view();
  const double w = v->bounds().width(), h = v->bounds().height();
  auto contents = std::static_pointer_cast<OldReadingContentView>(view.shared());
  auto me = self();
  ui::View::animate(
      kMenuSeconds, [contents, w, h] { contents->setFrame(gfx::Rect(0, h, w, h)); },
      [me, contents](bool) {
        contents->removeFromSuperview();
        me->view()->addGestureRecognizer(me->tap_);
      });
  refreshNavigationBar();
}

bool XRReadingViewController::oldReadingContentViewIsChapterSwapedAtIndex(OldReadingContentView&, int64_t index) {
  if (!session_->reader() || index < 0) return false;
  if (!session_->book()->isOnlineBook()) return false;
  return index < session_->onlineChapterCount() &&
         session_->reader()->isChapterSwapAtIndex(index, session_->book()->bookId());
}

// ---- Pop-up and settings panel.

void XRReadingViewController::popContentView(const std::shared_ptr<ui::View>& content,
                                             const std::shared_ptr<ui::View>& host) {
  dismissPopView();
  popupView_ = JWPopupView::initWithContentView(content);
  popupView_->setDelegate(self());
  popupView_->presentModalInView(host);
}

bool XRReadingViewController::gestureRecognizerShouldReceiveTouch(ui::GestureRecognizer&, ui::Touch& touch) {
  // The catcher has left its superview by now when the touch closed the pop-up.
  for (auto v = touch.view(); v; v = v->superview())
    if (dynamic_cast<JWTouchPeekView*>(v.get()) || dynamic_cast<JWPopupView*>(v.get())) return false;
  return true;
}

void XRReadingViewController::dismissPopView() {
  if (!popupView_) return;
  popupView_->dismissModal();
  popupView_.reset();
}

void XRReadingViewController::popupViewWillDismiss() { setToolBarUserInteraction(false); }

void XRReadingViewController::popupViewDismissed() {
  // A pop-up replaced by a newer one reports its end after the newer one is shown: only a
  // closing pop-up leaves the field.
  if (popupView_ && popupView_->isDismissing()) popupView_.reset();
  setToolBarUserInteraction(true);
}

void XRReadingViewController::oldReadingSettingClicked() {
  const gfx::Rect screen = ui::Screen::main().bounds();
  auto panel =
      OldReadingSettingView::create(gfx::Rect(0, screen.height() - OldReadingSettingView::kHeight - kToolBarHeight,
                                              screen.width(), OldReadingSettingView::kHeight));
  panel->setDelegate(self());
  auto nav = navigationController();
  popContentView(panel, nav ? nav->view() : view());
}
