// The reading screen's side of the older panels: the older tool bar's actions, which open the
// AS font, brightness and more panels and choose what the item picker lists, the bookmark panel
// with the bookmark manager, and the photo gallery. The panels' look commands are in
// XRReadingViewControllerLook.cpp.
#include <algorithm>

#include "OlderPanels/Bookmarks/JWBookMarkManageViewController.h"
#include "OlderPanels/Panels/ASBaseSettingView.h"
#include "ReadCore/Layout/TextReader.h"
#include "ReadCore/Library/JWBookMark.h"
#include "ReadCore/Library/JWBookTitle.h"
#include "ReadCore/Library/XRBook.h"
#include "Reader/DrawAddMarkView.h"
#include "Reader/LookPickerSource.h"
#include "Reader/ReaderPanelLook.h"
#include "Reader/ReadingLook.h"
#include "Reader/XRReadingViewController.h"
#include "Reader/XRReadingView.h"
#include "Utilites/UIDeviceResolutions.h"
#include "base/Dispatch.h"
#include "base/RunLoop.h"
#include "svc/Analytics.h"
#include "ui/NavigationController.h"
#include "ui/StatusBar.h"

namespace {

constexpr int kGalleryPhotos = 25;
// After the gallery is pushed: the bars shown again, then the next page held aside.
constexpr double kShowNavBarDelay = 0.1;
constexpr double kHoldNextPageDelay = 0.5;
// After the gallery said it goes: the next page put back.
constexpr double kPutBackNextPageDelay = 0.2;

XRReadingViewController::PhotoBrowserFactory& photoBrowserFactory() {
  static XRReadingViewController::PhotoBrowserFactory factory;
  return factory;
}

bool olderLandscape() {
  const int o = ui::StatusBar::shared().orientation();
  return o == 3 || o == 4;
}

}  // namespace

// ---- The older tool bar.

void XRReadingViewController::installOlderToolBar() {
  auto v = view();
  const double w = v->bounds().width(), h = v->bounds().height();
  if (olderToolBar_) olderToolBar_->removeFromSuperview();
  olderToolBar_ = JWToolBarView::create(gfx::Rect(0, h - kOlderToolBarHeight, w, kOlderToolBarHeight));
  olderToolBar_->setAutoresizingMask(ui::AutoresizingFlexibleWidth | ui::AutoresizingFlexibleTopMargin);
  olderToolBar_->setDelegate(self());
  v->addSubview(olderToolBar_);
}

gfx::Rect XRReadingViewController::fontPanelFrame() const {
  const double h = const_cast<XRReadingViewController*>(this)->view()->bounds().height();
  const bool pad = readerpanel::isPad();
  double x = pad ? 88 : 0;
  if (pad && olderLandscape()) x += 50;
  const int32_t cls = UIDeviceResolutions::currentResolution();
  x += cls == 7 ? 14 : cls == 6 ? 6 : 0;
  return {x, h - 187, 217, 139};
}

gfx::Rect XRReadingViewController::brightPanelFrame() const {
  const double h = const_cast<XRReadingViewController*>(this)->view()->bounds().height();
  const bool pad = readerpanel::isPad();
  double x = pad ? 245 : 68;
  if (pad && olderLandscape()) x += 100;
  const int32_t cls = UIDeviceResolutions::currentResolution();
  x += cls == 7 ? 36 : cls == 6 ? 18 : 0;
  return {x, h - 187, 217, 139};
}

gfx::Rect XRReadingViewController::morePanelFrame() const {
  const gfx::Rect b = const_cast<XRReadingViewController*>(this)->view()->bounds();
  const bool pad = readerpanel::isPad();
  double x = b.width() - (pad ? 300 : 230);
  if (pad && olderLandscape()) x -= 50;
  const int32_t cls = UIDeviceResolutions::currentResolution();
  x -= cls == 7 ? 36 : cls == 6 ? 22 : 0;
  const double m = (session_->book()->isOnlineBook() ? 287 : 237) - (pad ? 40 : 0);
  return {x, b.height() - m, 230, m - 48};
}

gfx::Rect XRReadingViewController::markPanelFrame() const {
  const double h = const_cast<XRReadingViewController*>(this)->view()->bounds().height();
  return {65, h - 145, 200, 105};
}

void XRReadingViewController::fontAction(ui::Button&) {
  curSettingMode_ = 1;
  pickerSource_ = LookPickerSource::fonts([this](const std::optional<std::string>& name) { chooseFont(name); });
  auto panel = ASFontSettingView::create(fontPanelFrame());
  panel->setDelegate(self());
  auto nav = navigationController();
  popContentView(panel, nav ? nav->view() : view());
  svc::Analytics::event("fontSetting");
}

void XRReadingViewController::brightAction(ui::Button&) {
  curSettingMode_ = 2;
  pickerSource_ = LookPickerSource::themes([this](int64_t item) { followLook(look_->theme(item)); });
  auto panel = ASBrightSettingView::create(brightPanelFrame());
  panel->setDelegate(self());
  auto nav = navigationController();
  popContentView(panel, nav ? nav->view() : view());
  svc::Analytics::event("brightSetting");
}

void XRReadingViewController::moreAction(ui::Button&) {
  curSettingMode_ = 3;
  pickerSource_.reset();
  auto panel = ASMoreSettingView::create(morePanelFrame());
  panel->setIsOnline(session_->book()->isOnlineBook());
  panel->setDelegate(self());
  auto nav = navigationController();
  popContentView(panel, nav ? nav->view() : view());
}

void XRReadingViewController::markAction() {
  auto panel = JWMarkSettingView::create(markPanelFrame());
  panel->setSettingViewType(2);
  panel->setDelegate(self());
  popContentView(panel, view());
  svc::Analytics::event("bookMark");
}

// ---- The gallery.

void XRReadingViewController::setPhotoBrowserFactory(PhotoBrowserFactory factory) {
  photoBrowserFactory() = std::move(factory);
}

void XRReadingViewController::gotoPhotoBlowser() {
  const bool tall = view()->bounds().height() > 480;
  photoArray_.clear();
  for (int i = 1; i <= kGalleryPhotos; ++i) {
    const bool doubled = tall && (i == 1 || i == 15);
    photoArray_.push_back(doubled ? std::to_string(i) + "_" + std::to_string(i) : std::to_string(i));
  }
  auto& factory = photoBrowserFactory();
  auto nav = navigationController();
  if (!factory || !nav) return;
  // The back button carries the name of the contents entry of the chapter being read.
  const std::string backTitle =
      session_->titles().empty() ? std::string() : session_->titles()[static_cast<size_t>(currentChapterRow())]->name();
  std::weak_ptr<XRReadingViewController> weak = self();
  auto page = factory(photoArray_, backTitle, [weak] {
    if (auto c = weak.lock()) c->photoBrowserWillDisappear();
  });
  if (!page.browser) return;
  browser_ = page.browser;
  photoSource_ = page.photoSource;
  nav->pushViewController(browser_, true);
  auto& loop = base::RunLoop::main();
  loop.performAfter(this, kShowNavBarDelay, [weak] {
    if (auto c = weak.lock()) c->showNavBar();
  });
  loop.performAfter(this, kHoldNextPageDelay, [weak] {
    if (auto c = weak.lock()) c->doUpdateTitleViewAfterPhotoPresent();
  });
}

void XRReadingViewController::showNavBar() {
  ui::StatusBar::shared().setHidden(false);
  auto nav = browser_ ? browser_->navigationController() : navigationController();
  if (!nav) return;
  nav->setNavigationBarHidden(false, false);
  if (auto item = nav->navigationItem().leftBarButtonItem()) item->setTitle("致谢");
}

void XRReadingViewController::photoBrowserWillDisappear() {
  if (auto nav = navigationController()) nav->setNavigationBarHidden(true, false);
  ui::StatusBar::shared().setHidden(true);
  std::weak_ptr<XRReadingViewController> weak = self();
  base::RunLoop::main().performAfter(this, kPutBackNextPageDelay, [weak] {
    auto c = weak.lock();
    if (!c) return;
    c->doUpdateTextViewAfterPhotoPop();
    // Gone from the stack (not only covered by another page): the page and its photos go too.
    auto nav = c->navigationController();
    const bool stacked = nav && c->browser_ &&
                         std::any_of(nav->viewControllers().begin(), nav->viewControllers().end(),
                                     [&](const auto& shown) { return shown == c->browser_; });
    if (!stacked) {
      c->browser_.reset();
      c->photoSource_.reset();
    }
  });
}

void XRReadingViewController::doUpdateTitleViewAfterPhotoPresent() {
  if (!ring_.next()) return;
  tmpTextView_ = ring_.next();
  tmpTextView_->removeFromSuperview();
}

void XRReadingViewController::doUpdateTextViewAfterPhotoPop() {
  if (!tmpTextView_) return;
  ring_.set(PageRing::kAfter, tmpTextView_);
  view()->insertSubviewBelow(tmpTextView_, addMarkView_.get());
  tmpTextView_.reset();
}

// ---- Bookmarks.

void XRReadingViewController::jumpToBookMark(const std::shared_ptr<JWBookMark>& mark, std::function<void()> done) {
  if (!session_->reader() || !mark || session_->isWorking()) {
    if (done) done();
    return;
  }
  startAnimation();
  auto me = self();
  session_->jumpToMark(mark, [me, done = std::move(done)] {
    me->stopAnimation();
    if (done) done();
  });
}
