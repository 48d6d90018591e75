// The reading screen's side of the older panels: what the panels ask of the screen, and the
// screen's tool bar actions, panel frames, gallery and bookmark jump handed on to its
// OlderReadingPanels. The look commands of the panels are in XRReadingViewControllerLook.cpp.
#include "ReadCore/Library/JWBookMark.h"
#include "Reader/DrawAddMarkView.h"
#include "Reader/OlderReadingPanels.h"
#include "Reader/XRReadingViewController.h"

// ---- What the older panels ask of the screen.

class XRReadingViewController::OlderPanelsHost : public OlderReadingPanels::Host {
 public:
  // The host keeps only a reference to the screen, so OlderReadingPanels must not reach it after
  // the screen is gone.
  explicit OlderPanelsHost(XRReadingViewController& screen) : screen_(screen) {}
  std::shared_ptr<ui::View> view() override { return screen_.view(); }
  std::shared_ptr<ui::NavigationController> navigation() override { return screen_.navigationController(); }
  void popContentView(const std::shared_ptr<ui::View>& content, const std::shared_ptr<ui::View>& over) override {
    screen_.popContentView(content, over);
  }
  void dismissPopView() override { screen_.dismissPopView(); }
  ReadingLook& look() override { return *screen_.look_; }
  void followLook(const LookChange& change) override { screen_.followLook(change); }
  // A rebuild for the panels redraws the pages through the turn mode without a new layout.
  void rebuild() override { screen_.turn_->redraw(); }
  void relayoutLookViews() override { screen_.relayoutLookViews(); }
  void refreshMarkButton() override { screen_.setMarkBtnImg(); }
  PageRing& ring() override { return screen_.ring_; }
  // The pages go below the add-mark strip. This raw pointer points into the screen's own shared
  // strip and is valid only while the screen keeps addMarkView_.
  ui::View* pagesBelow() override { return screen_.addMarkView_.get(); }
  int64_t chapterRow() override { return screen_.currentChapterRow(); }
  void startAnimation() override { screen_.startAnimation(); }
  void stopAnimation() override { screen_.stopAnimation(); }
  // Whoever keeps the returned pointer keeps the screen alive, whatever its type is erased to.
  std::shared_ptr<void> hold() override { return screen_.self(); }

 private:
  XRReadingViewController& screen_;
};

// The host is created first because OlderReadingPanels takes it by reference and the screen's
// shared_ptr member keeps it alive. This must run before any forward below, since they use
// olderPanels_ without a check.
void XRReadingViewController::makeOlderPanels() {
  olderPanelsHost_ = std::make_shared<OlderPanelsHost>(*this);
  auto me = self();
  // The screen fills all five answerer slots itself.
  olderPanels_ = std::make_shared<OlderReadingPanels>(session_, *olderPanelsHost_,
                                                      OlderReadingPanels::Answerers{me, me, me, me, me});
}

// ---- The older tool bar and its panels.

void XRReadingViewController::installOlderToolBar() { olderPanels_->installToolBar(); }
gfx::Rect XRReadingViewController::fontPanelFrame() const { return olderPanels_->fontPanelFrame(); }
gfx::Rect XRReadingViewController::brightPanelFrame() const { return olderPanels_->brightPanelFrame(); }
gfx::Rect XRReadingViewController::morePanelFrame() const { return olderPanels_->morePanelFrame(); }
gfx::Rect XRReadingViewController::markPanelFrame() const { return olderPanels_->markPanelFrame(); }
void XRReadingViewController::fontAction(ui::Button&) { olderPanels_->fontAction(); }
void XRReadingViewController::brightAction(ui::Button&) { olderPanels_->brightAction(); }
void XRReadingViewController::moreAction(ui::Button&) { olderPanels_->moreAction(); }
void XRReadingViewController::markAction() { olderPanels_->markAction(); }

// ---- The gallery.

void XRReadingViewController::setPhotoBrowserFactory(PhotoBrowserFactory factory) {
  // The factory is set on the class, so every screen's panels share it.
  OlderReadingPanels::setPhotoBrowserFactory(std::move(factory));
}
void XRReadingViewController::gotoPhotoBlowser() { olderPanels_->gotoPhotoBrowser(); }
void XRReadingViewController::showNavBar() { olderPanels_->showNavBar(); }
void XRReadingViewController::photoBrowserWillDisappear() { olderPanels_->photoBrowserWillDisappear(); }
// After the gallery is presented the next page is held back, and after it is popped it is put
// back.
void XRReadingViewController::doUpdateTitleViewAfterPhotoPresent() { olderPanels_->holdNextPage(); }
void XRReadingViewController::doUpdateTextViewAfterPhotoPop() { olderPanels_->putBackNextPage(); }

// ---- Bookmarks.

void XRReadingViewController::jumpToBookMark(const std::shared_ptr<JWBookMark>& mark, std::function<void()> done) {
  olderPanels_->jumpToBookMark(mark, std::move(done));
}
