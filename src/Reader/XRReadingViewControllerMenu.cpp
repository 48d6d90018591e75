// The reading menu, the full-screen contents and the pop-up answered by ReadingMenu, and what
// the menu asks of the screen (the settings panel's look commands are in
// XRReadingViewControllerLook.cpp).
#include "Reader/BookMarkLogoView.h"
#include "Reader/XRReadingViewController.h"

// ---- What the menu asks of the screen.

class XRReadingViewController::MenuHost : public ReadingMenu::Host {
 public:
  // The host keeps only a reference to the screen, so it must not be used once the screen is gone;
  // makeMenuHost hands it out as a unique_ptr.
  explicit MenuHost(XRReadingViewController& screen) : screen_(screen) {}
  ui::ViewController& controller() override { return screen_; }
  std::shared_ptr<ui::GestureRecognizer> pageTap() override { return screen_.tap_; }
  std::shared_ptr<JWBookMarkView> sidePanel() override { return screen_.markView_; }
  void placeMarkControls(bool menuOpen) override {
    // The ribbon is a 32 × 43 frame placed 64 points from the right edge (width 375 gives x =
    // 311). The arrow and mark buttons are collapsed to empty frames, and the mark button's image
    // is refreshed only when the menu opens.
    screen_.markLogoView_->setFrame(gfx::Rect(screen_.view()->bounds().width() - 64, 0, 32, 43));
    screen_.rightArrowButton_->setFrame(gfx::Rect());
    screen_.markBtn_->setFrame(gfx::Rect());
    if (menuOpen) screen_.setMarkBtnImg();
  }
  void followMenu(bool menuOpen) override { screen_.turn_->followMenu(menuOpen); }
  // The open-title swipe exists only while the menu is settled open and is removed when it settles
  // closed.
  void menuSettled(bool menuOpen) override {
    if (menuOpen)
      screen_.addOpenTitleSwipe();
    else
      screen_.removeOpenTitleSwipe();
  }
  void goBack() override { screen_.doBack(); }
  void changeSource() override { screen_.navRightItemClick(); }
  void refreshOriginalUrl() override { screen_.refreshOrignalUrl(); }
  void contentsRowChosen() override {
    // A chosen contents row hides the ribbon and has the turn mode release its touch, so no drag
    // left over from before carries on.
    screen_.showBookMarkLogoView(false);
    screen_.turn_->releaseTouch(true);
  }
  void jumpToChapter(const std::shared_ptr<JWBookTitle>& title, int64_t index) override {
    // The title is updated before the chapter change is recorded under the row's index.
    screen_.updateWithTitile(title);
    screen_.recordChapterChange(index);
  }
  void chapterNotCached() override { screen_.showToast(kChapterNotCachedToast, 2.0); }

 private:
  XRReadingViewController& screen_;
};

// Each call builds a new host bound to this screen.
std::unique_ptr<ReadingMenu::Host> XRReadingViewController::makeMenuHost() { return std::make_unique<MenuHost>(*this); }

// ---- Menu.

void XRReadingViewController::menuTap() { menu_->toggle(); }
void XRReadingViewController::setNavigation() { menu_->setNavigation(); }
void XRReadingViewController::navigtionDoAnimation() { menu_->toggleNavigationBar(); }
void XRReadingViewController::setToolBarFrame(const gfx::Rect& frame) { menu_->setToolBarFrame(frame); }
void XRReadingViewController::setToolBarUserInteraction(bool on) { menu_->setToolBarUserInteraction(on); }
void XRReadingViewController::setToolBarHidden(bool hidden) { menu_->setToolBarHidden(hidden); }
void XRReadingViewController::setToolBarAdjustTheme() { menu_->setToolBarAdjustTheme(); }

// ---- Tool bar.

void XRReadingViewController::oldReadingContentClicked() { menu_->openContents(); }
void XRReadingViewController::oldReadingSettingClicked() { menu_->openSettings(); }

// ---- Full-screen contents.

void XRReadingViewController::oldReadingContentViewTitleClicked(OldReadingContentView& view,
                                                                const std::shared_ptr<JWBookTitle>& title,
                                                                int64_t index) {
  menu_->contentsTitleClicked(view, title, index);
}

void XRReadingViewController::oldReadingContentViewDissmissClicked(OldReadingContentView& view) {
  menu_->closeContents(view);
}

bool XRReadingViewController::oldReadingContentViewIsChapterSwapedAtIndex(OldReadingContentView&, int64_t index) {
  return menu_->isChapterSwapedAtIndex(index);
}

// ---- Pop-up.

void XRReadingViewController::popContentView(const std::shared_ptr<ui::View>& content,
                                             const std::shared_ptr<ui::View>& host) {
  menu_->popContentView(content, host);
}

bool XRReadingViewController::gestureRecognizerShouldReceiveTouch(ui::GestureRecognizer&, ui::Touch& touch) {
  // The decision rests only on the touch; the recognizer passed in is not consulted.
  return ReadingMenu::pageTakesTouch(touch);
}

void XRReadingViewController::dismissPopView() { menu_->dismissPopView(); }
void XRReadingViewController::popupViewWillDismiss() { menu_->popupViewWillDismiss(); }
void XRReadingViewController::popupViewDismissed() { menu_->popupViewDismissed(); }
