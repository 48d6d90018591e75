/*
 * Runs the older panels for the reading screen. It installs the tool bar and works out each
 * popover's frame from the view's size, the device kind, landscape and the screen class. It opens
 * panels through the Host's pop-up container and passes look changes back through `followLook`.
 * The font and brightness actions also replace the picker source that the item-picker methods read
 * from. The gallery and bookmark flows queue delayed or worker steps that hold either a weak
 * reference to this object or the screen's hold. The two page factories are statics shared by
 * every instance and stay empty until their setters run.
 */
#include "Reader/OlderReadingPanels.h"

#include <algorithm>

#include "OlderPanels/Bookmarks/JWMarkSettingView.h"
#include "OlderPanels/Panels/ASBaseSettingView.h"
#include "OlderPanels/Panels/ASMoreSettingView.h"
#include "OlderPanels/Panels/JWBaseSettingView.h"
#include "OlderPanels/Panels/JWToolBarView.h"
#include "ReadCore/Library/JWBookTitle.h"
#include "ReadCore/Library/XRBook.h"
#include "Reader/LookPickerSource.h"
#include "Reader/PageRing.h"
#include "Reader/ReaderPanelLook.h"
#include "Reader/ReadingLook.h"
#include "Reader/ReadingSession.h"
#include "Reader/XRReadingAppLink.h"
#include "Reader/XRReadingView.h"
#include "Utilites/UIDeviceResolutions.h"
#include "Utilites/Widgets/JWAnimationView.h"
#include "Utilites/Widgets/MCNavigationController.h"
#include "base/RunLoop.h"
#include "svc/Analytics.h"
#include "ui/NavigationController.h"
#include "ui/StatusBar.h"
#include "ui/ViewController.h"
#include "ui/Window.h"

namespace {

OlderReadingPanels::PhotoBrowserFactory& olderPanelsPhotoBrowserFactory() {
  static OlderReadingPanels::PhotoBrowserFactory factory;
  return factory;
}

OlderReadingPanels::FontManagerFactory& olderPanelsFontManagerFactory() {
  static OlderReadingPanels::FontManagerFactory factory;
  return factory;
}

bool olderPanelsLandscape() {
  // Orientation 3 or 4 counts as landscape.
  const int o = ui::StatusBar::shared().orientation();
  return o == 3 || o == 4;
}

}  // namespace

void OlderReadingPanels::setPhotoBrowserFactory(PhotoBrowserFactory factory) {
  olderPanelsPhotoBrowserFactory() = std::move(factory);
}

void OlderReadingPanels::setFontManagerFactory(FontManagerFactory factory) {
  olderPanelsFontManagerFactory() = std::move(factory);
}

OlderReadingPanels::OlderReadingPanels(std::shared_ptr<ReadingSession> session, Host& host, Answerers answerers)
    : session_(std::move(session)), host_(host), answerers_(std::move(answerers)) {}

OlderReadingPanels::~OlderReadingPanels() = default;

// ---- The tool bar and its panels.

void OlderReadingPanels::installToolBar() {
  auto v = host_.view();
  const double w = v->bounds().width(), h = v->bounds().height();
  // Removing the earlier bar first means repeated installs leave only one.
  if (toolBar_) toolBar_->removeFromSuperview();
  toolBar_ = JWToolBarView::create(gfx::Rect(0, h - kToolBarHeight, w, kToolBarHeight));
  // The flexible width and top margin keep the bar across the bottom when the view resizes.
  toolBar_->setAutoresizingMask(ui::AutoresizingFlexibleWidth | ui::AutoresizingFlexibleTopMargin);
  toolBar_->setDelegate(answerers_.toolBar);
  v->addSubview(toolBar_);
}

gfx::Rect OlderReadingPanels::fontPanelFrame() const {
  const double h = host_.view()->bounds().height();
  const bool pad = readerpanel::isPad();
  double x = pad ? 88 : 0;
  if (pad && olderPanelsLandscape()) x += 50;
  const int32_t cls = UIDeviceResolutions::currentResolution();
  // For example, a pad in landscape with class 7 gives x = 88 + 50 + 14 = 152, and a phone with
  // another class gives 0. The top at h - 187 with a height of 139 puts the bottom edge at h - 48.
  x += cls == 7 ? 14 : cls == 6 ? 6 : 0;
  return {x, h - 187, 217, 139};
}

gfx::Rect OlderReadingPanels::brightPanelFrame() const {
  const double h = host_.view()->bounds().height();
  const bool pad = readerpanel::isPad();
  double x = pad ? 245 : 68;
  if (pad && olderPanelsLandscape()) x += 100;
  const int32_t cls = UIDeviceResolutions::currentResolution();
  x += cls == 7 ? 36 : cls == 6 ? 18 : 0;
  return {x, h - 187, 217, 139};
}

gfx::Rect OlderReadingPanels::morePanelFrame() const {
  const gfx::Rect b = host_.view()->bounds();
  const bool pad = readerpanel::isPad();
  double x = b.width() - (pad ? 300 : 230);
  if (pad && olderPanelsLandscape()) x -= 50;
  const int32_t cls = UIDeviceResolutions::currentResolution();
  x -= cls == 7 ? 36 : cls == 6 ? 22 : 0;
  // For example, an online book on a phone gives m = 287, so the frame starts at h - 287 and is
  // 239 high. An offline book on a pad gives m = 197 and a height of 149. Either way the bottom
  // sits at h - 48.
  const double m = (session_->book()->isOnlineBook() ? 287 : 237) - (pad ? 40 : 0);
  return {x, b.height() - m, 230, m - 48};
}

gfx::Rect OlderReadingPanels::markPanelFrame() const {
  const double h = host_.view()->bounds().height();
  return {65, h - 145, 200, 105};
}

std::shared_ptr<ui::View> OlderReadingPanels::panelOver() {
  auto nav = host_.navigation();
  return nav ? nav->view() : host_.view();
}

void OlderReadingPanels::fontAction() {
  curSettingMode_ = 1;
  // The source calls back into this object, which owns it, so the callback cannot outlive it.
  pickerSource_ = LookPickerSource::fonts([this](const std::optional<std::string>& name) { chooseFont(name); });
  auto panel = ASFontSettingView::create(fontPanelFrame());
  panel->setDelegate(answerers_.font);
  host_.popContentView(panel, panelOver());
  svc::Analytics::event("fontSetting");
}

void OlderReadingPanels::brightAction() {
  curSettingMode_ = 2;
  pickerSource_ = LookPickerSource::themes([this](int64_t item) { host_.followLook(host_.look().theme(item)); });
  auto panel = ASBrightSettingView::create(brightPanelFrame());
  panel->setDelegate(answerers_.bright);
  host_.popContentView(panel, panelOver());
  svc::Analytics::event("brightSetting");
}

void OlderReadingPanels::moreAction() {
  curSettingMode_ = 3;
  // With no source, the picker methods report 0 items, a 44 by 44 size, null items and index 0.
  pickerSource_.reset();
  auto panel = ASMoreSettingView::create(morePanelFrame());
  panel->setIsOnline(session_->book()->isOnlineBook());
  panel->setDelegate(answerers_.more);
  host_.popContentView(panel, panelOver());
}

void OlderReadingPanels::markAction() {
  auto panel = JWMarkSettingView::create(markPanelFrame());
  panel->setSettingViewType(2);
  panel->setDelegate(answerers_.mark);
  host_.popContentView(panel, host_.view());
  svc::Analytics::event("bookMark");
}

// ---- Day and night, and the popover panels' rows.

void OlderReadingPanels::themeAction() {
  ReadingLook& look = host_.look();
  const LookChange change = look.night();
  // `night()` has already toggled the mode, so the status bar style follows the new mode.
  ui::StatusBar::shared().setStyle(look.isNight() ? ui::StatusBarStyle::LightContent : ui::StatusBarStyle::Default);
  host_.followLook(change);
  host_.refreshMarkButton();
  svc::Analytics::event("themeMode");
}

void OlderReadingPanels::lightModeClicked() {
  // Unlike `themeAction`, this leaves the status bar and the bookmark button alone.
  host_.look().night();
  // The pages again (in curl mode with a new curl controller); the status bar and the arrow
  // stay as they are.
  host_.rebuild();
  host_.relayoutLookViews();
}

void OlderReadingPanels::segmentClicked(JWSegmentControl& control, int64_t index) {
  ReadingLook& look = host_.look();
  switch (control.tag()) {
    case 1:
      return host_.followLook(look.fontSizeRow(index));
    case 2:
      return host_.followLook(look.paragraphRow(index));
    case 3:
      // The skin panel's row (夜间模式, 白天模式) shares the tag with the underline row: it
      // switches night mode as the tool bar's button does and leaves the underline alone.
      if (!std::dynamic_pointer_cast<JWSkinSettingView>(control.superview()))
        return host_.followLook(look.underlineRow(index));
      // Index 1 asks for night and 3 for day, and the mode only toggles when it differs. For
      // example, in day mode index 1 switches to night, while index 1 in night mode does nothing;
      // other indices are ignored.
      if ((index == 1 || index == 3) && look.isNight() != (index == 1)) themeAction();
      return;
    default:
      return;
  }
}

// ---- The item picker.

int64_t OlderReadingPanels::numberOfItem() const { return pickerSource_ ? pickerSource_->count() : 0; }

gfx::Size OlderReadingPanels::sizeOfItemAtIndex(int64_t index) const {
  return pickerSource_ ? pickerSource_->sizeAt(index) : gfx::Size(44, 44);
}

std::shared_ptr<XRPickerItem> OlderReadingPanels::itemAtIndex(int64_t index) const {
  return pickerSource_ ? pickerSource_->itemAt(index) : nullptr;
}

int64_t OlderReadingPanels::curItemIndex() const { return pickerSource_ ? pickerSource_->current() : 0; }

void OlderReadingPanels::itemClicked(int64_t index) {
  if (pickerSource_) pickerSource_->choose(index);
}

void OlderReadingPanels::chooseFont(const std::optional<std::string>& name) {
  // While the session is busy the choice is dropped and no indicator is shown.
  if (session_->isWorking()) return;
  // Both branches stop this indicator: the manager branch at once, the font branch in the
  // callback.
  JWAnimationView::animationWithMessage(std::nullopt, *panelOver(), false, false, 0);
  if (!name) {
    // The font manager takes over; the font stays as it was.
    readerapp::setShouldAutoRotateStatusBar(false);
    JWAnimationView::stopAnimation();
    if (auto& factory = olderPanelsFontManagerFactory()) {
      auto window = readerapp::keyWindow();
      auto root = window ? ui::rootViewController(*window) : nullptr;
      if (auto page = factory(); page && root) {
        auto stack = MCNavigationController::create(page);
        // Over whatever the root presents already (the reading screen itself, when it was presented).
        auto presenter = root;
        while (auto shown = presenter->presentedViewController()) presenter = shown;
        presenter->presentViewController(stack, true);
      }
    }
    // The pop-up closes even when no factory, window or page was available.
    host_.dismissPopView();
    return;
  }
  // The screen (and with it this object) stays until the worker has stored the face.
  host_.look().chooseFont(*name, [this, screen = host_.hold()](const LookChange& change) {
    JWAnimationView::stopAnimation();
    host_.followLook(change);
  });
}

// ---- The gallery.

void OlderReadingPanels::gotoPhotoBrowser() {
  const bool tall = host_.view()->bounds().height() > 480;
  photoArray_.clear();
  for (int i = 1; i <= kGalleryPhotos; ++i) {
    // On screens taller than 480 points, photos 1 and 15 become "1_1" and "15_15"; every other
    // name is just its number.
    const bool doubled = tall && (i == 1 || i == 15);
    photoArray_.push_back(doubled ? std::to_string(i) + "_" + std::to_string(i) : std::to_string(i));
  }
  auto& factory = olderPanelsPhotoBrowserFactory();
  auto nav = host_.navigation();
  // The names are rebuilt even when no page can be shown.
  if (!factory || !nav) return;
  // The back button carries the name of the contents entry of the chapter being read.
  const auto& titles = session_->titles();
  const std::string backTitle =
      titles.empty() ? std::string() : titles[static_cast<size_t>(host_.chapterRow())]->name();
  std::weak_ptr<OlderReadingPanels> weak = weak_from_this();
  // The page's callback holds only a weak reference, so it does not keep this object alive.
  auto page = factory(photoArray_, backTitle, [weak] {
    if (auto me = weak.lock()) me->photoBrowserWillDisappear();
  });
  // When the factory gives no page, the earlier browser and photo source stay as they were.
  if (!page.browser) return;
  browser_ = page.browser;
  photoSource_ = page.photoSource;
  nav->pushViewController(browser_, true);
  auto& loop = base::RunLoop::main();
  loop.performAfter(this, kShowNavBarDelay, [weak] {
    if (auto me = weak.lock()) me->showNavBar();
  });
  loop.performAfter(this, kHoldNextPageDelay, [weak] {
    if (auto me = weak.lock()) me->holdNextPage();
  });
}

void OlderReadingPanels::showNavBar() {
  ui::StatusBar::shared().setHidden(false);
  // The browser's own navigation controller comes first, and the screen's is the fallback.
  auto nav = browser_ ? browser_->navigationController() : host_.navigation();
  if (!nav) return;
  nav->setNavigationBarHidden(false, false);
  if (auto item = nav->navigationItem().leftBarButtonItem()) item->setTitle("致谢");
}

void OlderReadingPanels::photoBrowserWillDisappear() {
  if (auto nav = host_.navigation()) nav->setNavigationBarHidden(true, false);
  ui::StatusBar::shared().setHidden(true);
  std::weak_ptr<OlderReadingPanels> weak = weak_from_this();
  base::RunLoop::main().performAfter(this, kPutBackNextPageDelay, [weak] {
    auto me = weak.lock();
    if (!me) return;
    me->putBackNextPage();
    // Gone from the stack (not only covered by another page): the page and its photos go too.
    auto nav = me->host_.navigation();
    // The page and its photos are kept while the browser is still in the stack, for example when
    // another page covers it.
    const bool stacked = nav && me->browser_ &&
                         std::any_of(nav->viewControllers().begin(), nav->viewControllers().end(),
                                     [&](const auto& shown) { return shown == me->browser_; });
    if (!stacked) {
      me->browser_.reset();
      me->photoSource_.reset();
    }
  });
}

void OlderReadingPanels::holdNextPage() {
  PageRing& ring = host_.ring();
  // Without a next page nothing is held. Otherwise `tmpTextView_` keeps the view alive after it
  // leaves its superview.
  if (!ring.next()) return;
  tmpTextView_ = ring.next();
  tmpTextView_->removeFromSuperview();
}

void OlderReadingPanels::putBackNextPage() {
  if (!tmpTextView_) return;
  // The page goes back into the ring's after slot and under the pull-down strip; the reset makes a
  // second call a no-op.
  host_.ring().set(PageRing::kAfter, tmpTextView_);
  host_.view()->insertSubviewBelow(tmpTextView_, host_.pagesBelow());
  tmpTextView_.reset();
}

// ---- Bookmarks.

void OlderReadingPanels::jumpToBookMark(const std::shared_ptr<JWBookMark>& mark, std::function<void()> done) {
  // Every early exit still runs `done`, so the caller always gets its callback.
  if (!session_->reader() || !mark || session_->isWorking()) {
    if (done) done();
    return;
  }
  host_.startAnimation();
  // The screen (and with it this object) stays until the jump has handed back.
  session_->jumpToMark(mark, [this, screen = host_.hold(), done = std::move(done)] {
    host_.stopAnimation();
    if (done) done();
  });
}
