/*
 * Builds one reading page from several layers: a background, the text view, the info line, a
 * shadow strip above the top edge, a hidden house tail ad and network B's tail ad view. The
 * background is the theme colour in night mode or when the theme uses a colour, and otherwise the
 * theme's image. The page is the delegate of the text view and the house ad, so build runs from
 * create once a shared_ptr owns it. setPage feeds the text view and the info line. layoutSubviews
 * places the parts for the turn mode and lets XRReaderAds decide on the tail ad.
 */
#include "Reader/XRReadingView.h"

#include <cmath>
#include <cstdio>

#include "Ads/Records/VQAdvertiseApp.h"
#include "Ads/VQAdvertiseStatisticsRequest.h"
#include "Ads/Records/VQURLType.h"
#include "Ads/XRReaderAds.h"
#include "Ads/XRAdvertiseJumpManager.h"
#include "ReadCore/Config/JWReadTheme.h"
#include "ReadCore/Config/ReadConfigManager.h"
#include "ReadCore/Layout/TextReader.h"
#include "Utilites/Network/XROnlineParmManager.h"
#include "Utilites/UIColorEx.h"
#include "Utilites/UIImageEx.h"
#include "Utilites/Widgets/UIViewExt.h"
#include "base/Notifications.h"
#include "gfx/Font.h"
#include "ui/Application.h"
#include "ui/Label.h"
#include "ui/Screen.h"
#include "Utilites/TextHelpers.h"
#include "Utilites/NotificationNames.h"

XRReadingView::XRReadingView(const gfx::Rect& frame) : ui::View(frame) {}

std::shared_ptr<XRReadingView> XRReadingView::create(const gfx::Rect& frame) {
  auto view = std::make_shared<XRReadingView>(frame);
  view->build();
  return view;
}

void XRReadingView::build() {
  auto& config = ReadConfigManager::sharManager();
  const double w = bounds().width(), h = bounds().height();
  auto theme = config.getCurTheme();
  // In night mode without a theme the background is left as it is.
  if (config.isNeightMode()) {
    if (theme)
      setBackgroundColor(UIColorEx::colorWithHexString(theme->backGroundColor()).value_or(gfx::Color::black()));
  } else if (theme && theme->useBgColor()) {
    setBackgroundColor(UIColorEx::colorWithHexString(theme->backGroundColor()).value_or(gfx::Color::white()));
  } else {
    bgView_ = std::make_shared<ui::ImageView>(bounds());
    if (theme) bgView_->setImage(UIImageEx::imageNamed(theme->backImage()));
    bgView_->setContentMode(ui::ContentMode::ScaleToFill);
    addSubview(bgView_);
  }
  customTextView_ = std::make_shared<CustomTextView>(gfx::Rect(0, 0, w, h));
  customTextView_->setBackgroundColor(gfx::Color::clear());
  // shared() is called here, after create has made the shared_ptr, so the page can be handed out
  // as delegate.
  customTextView_->setDelegate(std::static_pointer_cast<XRReadingView>(shared()));
  addSubview(customTextView_);
  readingInfoView_ = XRReadingInfoView::create(gfx::Rect());
  addSubview(readingInfoView_);
  // The shadow sits 3 points above the page's top edge and is as wide as the main screen.
  auto shadow = std::make_shared<ui::ImageView>(gfx::Rect(0, -3, ui::Screen::main().bounds().width(), 3));
  shadow->setImage(UIImageEx::imageNamed("bottom_bar_shadow"));
  addSubview(shadow);
  updateTextColor();
  adView_ = std::make_shared<XRTailAdView>(gfx::Rect());
  adView_->setDelegate(std::static_pointer_cast<XRReadingView>(shared()));
  adView_->setHidden(true);
  addSubview(adView_);
  // type_ picks which tail ad view the getters below consult; build sets network B, so they read
  // nativeAdView_.
  type_ = kTailAdNetworkB;
  setBaiduBannerView();
}

void XRReadingView::setBaiduBannerView() {
  nativeAdView_ = XRReaderAds::makeTailAdView(bounds().width());
  addSubview(nativeAdView_);
}

void XRReadingView::setPage(const TextPage& page) {
  customTextView_->setPage(page);
  setSectionStr(page.sectionName, page.percent);
}

void XRReadingView::setTextReader(const std::shared_ptr<TextReader>& reader, PageType type) {
  // A null reader leaves the text view unchanged.
  if (!reader) return;
  customTextView_->setType(type);
  customTextView_->setTextReader(reader);
}

void XRReadingView::setSectionStr(const std::string& section, float percent) {
  (void)section;
  base::NotificationCenter::defaultCenter().post(notify::kPercentChanged);
  percent_ = percent;
  // percent is already in percent units here, unlike ValueView, which multiplies a fraction by
  // 100.
  readingInfoView_->setPercent(textutil::spacedPercentText(static_cast<double>(percent)));
}

void XRReadingView::setCurTime(const std::optional<std::string>& time) {
  // Without a time the info line is untouched, and so is its battery reading.
  if (time) readingInfoView_->setTime(*time);
}

void XRReadingView::updateTextColor() { readingInfoView_->updateColor(); }

void XRReadingView::setNeedsDisplay() {
  ui::View::setNeedsDisplay();
  // The text view draws on its own, so it is asked to redraw with the page.
  customTextView_->setNeedsDisplay();
}

void XRReadingView::layoutSubviews() {
  const double w = bounds().width(), h = bounds().height();
  const auto mode = ReadConfigManager::sharManager().getTurnPageAnimation();
  // Scroll mode hides the background image and the info line and clears the background; other
  // modes do not unhide them here.
  if (mode == XRTurnPageAnimationScroll) {
    if (bgView_) bgView_->setHidden(true);
    readingInfoView_->setHidden(true);
    setBackgroundColor(gfx::Color::clear());
  }
  customTextView_->setFrame(gfx::Rect(0, 0, w, h));
  customTextView_->setNeedsDisplay();
  // The info line is kInfoHeight tall and sits at the bottom of the page.
  readingInfoView_->setFrame(gfx::Rect(0, h - kInfoHeight, w, kInfoHeight));
  // Network B's tail ad where the page has room; otherwise the view keeps its state.
  XRReaderAds::showTailAd(*nativeAdView_, bounds().size, customTextView_->bCanShowTailAd(), static_cast<int64_t>(mode));
}

bool XRReadingView::bShowTailAd() const {
  // The house ad answers from its own view; every other type answers from network B's view.
  if (type_ == kTailAdHouse) return !adView_->isHidden();
  return !nativeAdView_->isHidden();
}

gfx::Rect XRReadingView::getTailAdViewRect() const {
  return type_ == kTailAdHouse ? adView_->frame() : nativeAdView_->frame();
}

void XRReadingView::tailAdClick() {
  if (type_ == kTailAdHouse) adView_->doClick();
}

void XRReadingView::tailAdViewClickApp(XRTailAdView&, const std::shared_ptr<VQAdvertiseApp>& app) {
  // An app without a link does nothing, not even the statistics report.
  if (!app || app->appURL().empty()) return;
  auto urlType = app->getURLType();
  // App-store links with an app id go through the jump manager from the controller this page
  // belongs to; other links are opened by the application.
  if (urlType && urlType->bAppstore() && !urlType->appID().empty()) {
    XRAdvertiseJumpManager::shareManager().jumpWithURL(app->appURL(), urlType->appID(),
                                                       UIViewExt::belongViewController(*this));
  } else {
    ui::Application::shared().openURL(app->appURL());
  }
  // The click is reported only for an app that has an id.
  if (!app->appId().empty()) VQAdvertiseStatisticsRequest::create(app->appId())->start();
}
