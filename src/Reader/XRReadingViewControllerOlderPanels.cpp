// The reading screen's side of the older panels: the older tool bar's actions, the AS font,
// brightness and more panels, the popover font panel's rows, the item picker of fonts and
// themes, the bookmark panel with the bookmark manager, and the photo gallery.
#include <algorithm>
#include <cmath>

#include "OlderPanels/Bookmarks/JWBookMarkManageViewController.h"
#include "OlderPanels/Panels/ASBaseSettingView.h"
#include "ReadCore/Config/JWFontManager.h"
#include "ReadCore/Config/ReadConfigManager.h"
#include "ReadCore/Config/ReadThemeManager.h"
#include "ReadCore/Layout/TextReader.h"
#include "ReadCore/Library/JWBookMark.h"
#include "ReadCore/Library/JWBookTitle.h"
#include "ReadCore/Library/XRBook.h"
#include "Reader/ReaderPanelLook.h"
#include "Reader/XRReadingAppLink.h"
#include "Reader/XRReadingViewController.h"
#include "Utilites/UIDeviceResolutions.h"
#include "Utilites/UIImageEx.h"
#include "Utilites/Widgets/JWAnimationView.h"
#include "Utilites/Widgets/MCNavigationController.h"
#include "base/Dispatch.h"
#include "base/RunLoop.h"
#include "svc/Analytics.h"
#include "ui/NavigationController.h"
#include "ui/StatusBar.h"
#include "ui/ViewController.h"
#include "ui/Window.h"

namespace {

XRReadingViewController::FontManagerFactory& fontManagerFactory() {
  static XRReadingViewController::FontManagerFactory factory;
  return factory;
}

constexpr double kItemSide = 44;
// A theme's item is a small page: narrow enough that four of them, with the picker's 10-point
// gaps, lie whole in the strip of the 217-point panel (201 points); the others scroll in.
constexpr double kThemeItemWidth = 37;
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

// The item of the picker: a title over a theme's picture or colour.
std::shared_ptr<XRPickerItem> pickerItem(const JWReadTheme& theme, const std::string& title,
                                         const gfx::Color& titleColor, const gfx::Font& font) {
  auto item = std::make_shared<XRPickerItem>(gfx::Rect());
  gfx::Image back;
  if (theme.useBgColor() && theme.thumbImage().empty())
    back = UIImageEx::imageWithColor(readerpanel::hexColor(theme.backGroundColor()));
  else
    back = UIImageEx::imageNamed(theme.thumbImage());
  item->setBackgroundImage(back, ui::ControlStateNormal);
  item->setTitle(title, ui::ControlStateNormal);
  item->setTitleFont(font);
  item->setTitleColor(titleColor, ui::ControlStateNormal);
  return item;
}

}  // namespace

void XRReadingViewController::setFontManagerFactory(FontManagerFactory factory) {
  fontManagerFactory() = std::move(factory);
}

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
  auto panel = ASFontSettingView::create(fontPanelFrame());
  panel->setDelegate(self());
  auto nav = navigationController();
  popContentView(panel, nav ? nav->view() : view());
  svc::Analytics::event("fontSetting");
}

void XRReadingViewController::brightAction(ui::Button&) {
  curSettingMode_ = 2;
  auto panel = ASBrightSettingView::create(brightPanelFrame());
  panel->setDelegate(self());
  auto nav = navigationController();
  popContentView(panel, nav ? nav->view() : view());
  svc::Analytics::event("brightSetting");
}

void XRReadingViewController::moreAction(ui::Button&) {
  curSettingMode_ = 3;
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

void XRReadingViewController::themeAction(ui::Button&) {
  auto& config = ReadConfigManager::sharManager();
  if (config.isNeightMode()) {
    config.shutNeightMode();
    ui::StatusBar::shared().setStyle(ui::StatusBarStyle::Default);
  } else {
    config.openNeightMode();
    ui::StatusBar::shared().setStyle(ui::StatusBarStyle::LightContent);
  }
  redrawAfterLook();
  setMarkBtnImg();
  svc::Analytics::event("themeMode");
}

// The pages again in the new look, without a new layout, and the views that follow the look.
void XRReadingViewController::redrawAfterLook() {
  turn_->redraw();
  bgView_->setNeedsLayout();
  setToolBarAdjustTheme();
  if (olderToolBar_) olderToolBar_->requestAdjustTheme();
  addMarkView_->setNeedsLayout();
  if (markView_) markView_->setNeedsLayout();
  if (percentSliderView_) percentSliderView_->setNeedsLayout();
  updateArrwoView();
}

// ---- The AS panels.

void XRReadingViewController::asFontSettingViewFontSizeClicked(ASFontSettingView&, int64_t size) {
  if (size == 16 || size == 19 || size == 22) ReadConfigManager::sharManager().setFontSizeTo(static_cast<int>(size));
  relayout(std::nullopt);
}

void XRReadingViewController::asFontSettingViewFontIncreased(ASFontSettingView& panel, bool increased) {
  auto& config = ReadConfigManager::sharManager();
  if (increased) {
    config.increaseFontSize();
    panel.setIncreaseBtnEnable(config.canIncreaseFontSize());
  } else {
    config.decreaseFontSize();
    panel.setDecreaseBtnEnable(config.canDecreaseFontSize());
  }
  relayout(std::nullopt);
}

void XRReadingViewController::asBrightSettingViewBrightValue(ASBrightSettingView&, double value) {
  const int percent = static_cast<int>(value);
  blView_->setCurBlightPercent(percent);
  ReadConfigManager::sharManager().setBrightPercent(percent);
}

void XRReadingViewController::brightnessChanged(ui::Slider& slider) {
  const int percent = static_cast<int>(slider.value());
  blView_->setCurBlightPercent(percent);
  ReadConfigManager::sharManager().setBrightPercent(percent);
}

void XRReadingViewController::settingViewPageAnimationSelected(ASMoreSettingView&, XRTurnPageAnimation mode) {
  changePageAnimation(mode);
}

void XRReadingViewController::settingViewLayoutStyleSelected(ASMoreSettingView&, int64_t style) { relayout(style); }

void XRReadingViewController::settingViewFontSizeType(ASMoreSettingView&, int64_t type) {
  ReadConfigManager::sharManager().setChangeFontSizeType(type);
  if (type == 0) relayout(std::nullopt);
}

// ---- The popover font panel.

void XRReadingViewController::segmentControlClickedAtIndex(JWSegmentControl& control, int64_t index) {
  auto& config = ReadConfigManager::sharManager();
  switch (control.tag()) {
    case 1:
      if (index >= 1 && index <= 3) config.setFontSizeTo(index == 1 ? 16 : index == 2 ? 19 : 22);
      break;
    case 2: {
      // Both choices start from the stored spacing found before the first switch, so that
      // switching back and forth moves nothing (the getter doubles it on a tablet).
      if (index != 1 && index != 3) break;
      if (!lineSpacingBeforeParagraphSwitch_) lineSpacingBeforeParagraphSwitch_ = config.config().lineSpacing;
      const int base = *lineSpacingBeforeParagraphSwitch_;
      config.setCustomLineSpacing(index == 3 ? base - 3 : base);
      config.setCustomParagraphSpacing(index == 3 ? 1 : 0);
      break;
    }
    case 3:
      // The skin panel's row (夜间模式, 白天模式) shares the tag with the underline row: it
      // switches night mode as the tool bar's button does and leaves the underline alone.
      if (std::dynamic_pointer_cast<JWSkinSettingView>(control.superview())) {
        if ((index == 1 || index == 3) && config.isNeightMode() != (index == 1)) themeAction(*control.leftButton());
        return;
      }
      if (index == 1) config.shutUnderLine();
      if (index == 3) config.openUnderLine();
      for (const auto& page : {ring_.current(), ring_.prev(), ring_.next()})
        if (page) page->setNeedsDisplay();
      return;
    default:
      return;
  }
  immediateRelayout();
}

// On the main thread, without the busy indicator: the page keeps its first character.
void XRReadingViewController::immediateRelayout() {
  if (!session_->reader() || session_->isWorking()) return;
  session_->reader()->resetPageInfo(getLayoutRect());
  ring_.removeAll();
  rebuildForMode();
  session_->notePosition();
}

// ---- The item picker.

int64_t XRReadingViewController::numberOfItem() {
  if (curSettingMode_ == 1) return static_cast<int64_t>(JWFontManager::sharedManager().getFontArray().size()) + 2;
  if (curSettingMode_ == 2) return ReadThemeManager::shareManager().numberOfThemes() - 1;
  return 0;
}

gfx::Size XRReadingViewController::sizeOfItemAtIndex(int64_t index) {
  if (curSettingMode_ == 2) return {kThemeItemWidth, kItemSide};
  if (curSettingMode_ != 1) return {kItemSide, kItemSide};
  std::string title;
  const int64_t fonts = numberOfItem() - 2;
  if (index == 0)
    title = kSystemFontItem;
  else if (index == fonts + 1)
    title = kAddFontItem;
  else
    title = JWFontManager::sharedManager().getFontNameAtIndex(index - 1).value_or("");
  const double width = gfx::Font::systemFont(12).sizeOf(title).width + 4;
  return {std::max(kItemSide, width), kItemSide};
}

std::shared_ptr<XRPickerItem> XRReadingViewController::itemAtIndex(int64_t index) {
  auto& themes = ReadThemeManager::shareManager();
  if (curSettingMode_ == 1) {
    const int64_t fonts = numberOfItem() - 2;
    std::string title;
    if (index == 0)
      title = kSystemFontItem;
    else if (index == fonts + 1)
      title = kAddFontItem;
    else
      title = JWFontManager::sharedManager().getFontNameAtIndex(index - 1).value_or("");
    auto theme = themes.getCurTheme();
    const JWReadTheme look = theme ? *theme : JWReadTheme();
    return pickerItem(look, title, readerpanel::hexColor(look.fontColor()), gfx::Font::systemFont(12));
  }
  if (curSettingMode_ == 2) {
    auto theme = themes.getThemeAtIndex(index + 1);
    if (!theme) return nullptr;
    return pickerItem(*theme, theme->themeName(), readerpanel::hexColor(theme->fontColor()),
                      readerpanel::readerFont(12));
  }
  return nullptr;
}

int64_t XRReadingViewController::curItemIndex() {
  if (curSettingMode_ == 1) {
    const std::string name = ReadConfigManager::sharManager().getFontName();
    if (name == JWFontManager::systemFontName()) return 0;
    // An unknown font (4294967295) wraps to 0 as a 32-bit number.
    return static_cast<int32_t>(static_cast<uint32_t>(JWFontManager::sharedManager().indexOfFont(name)) + 1u);
  }
  if (curSettingMode_ == 2) {
    if (ReadConfigManager::sharManager().isNeightMode()) return -1;
    return ReadThemeManager::shareManager().curThemeIndex() - 1;
  }
  return 0;
}

void XRReadingViewController::itemPickerItemClickedAtIndex(XRItemPickerView&, int64_t index) {
  if (curSettingMode_ == 2) {
    auto& themes = ReadThemeManager::shareManager();
    auto theme = themes.getThemeAtIndex(index + 1);
    themes.setCurThemeIndex(index + 1);
    if (!theme) return;
    auto& config = ReadConfigManager::sharManager();
    if (config.isNeightMode()) {
      config.shutNeightMode();
      if (popupView_) popupView_->requestReLayout();
    }
    config.setCurTheme(*theme);
    redrawAfterLook();
    return;
  }
  if (curSettingMode_ != 1 || session_->isWorking()) return;
  const int64_t fonts = numberOfItem() - 2;
  auto nav = navigationController();
  JWAnimationView::animationWithMessage(std::nullopt, nav ? *nav->view() : *view(), false, false, 0);
  if (index == fonts + 1) {
    // The font manager takes over; the font stays as it was.
    readerapp::setShouldAutoRotateStatusBar(false);
    JWAnimationView::stopAnimation();
    if (auto& factory = fontManagerFactory()) {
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
    dismissPopView();
    return;
  }
  std::string name;
  if (index == 0)
    name = JWFontManager::systemFontName();
  else
    name = JWFontManager::sharedManager().getFontAtIndex(index - 1).value_or("");
  auto me = self();
  session_->runOnWorker(
      [name] {
        ReadConfigManager::sharManager().setFontName(name);
        JWFontManager::sharedManager().setFont(name);
      },
      [me] {
        JWAnimationView::stopAnimation();
        // The pages show the new face at once, on the lines they have.
        if (auto reader = me->session_->reader()) reader->useSettingsFaceWithoutLayout();
        me->redrawAfterLook();
      });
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
