/*
 * Static helpers that gate and drive the reading screen's ad slots through the shared switchers.
 * The chapter-change ad goes through the interstitial switcher, and the page-tail ad through the
 * native switcher with type 5. The chapter-change slot is prepared first, shown only when the
 * switcher reports a type and readiness, and unloaded by clearing its delegate and resetting it.
 * Each tail ad shown uses up the switcher's held ad, which starts loading the next one.
 */
#include "Ads/XRReaderAds.h"

#include "Ads/BDNativeAdView.h"
#include "Ads/XRAdShowManage.h"
#include "Ads/XRAdvertiseAppManage.h"
#include "Ads/XRInterstitialManagement.h"
#include "Ads/XRNativeManagement.h"
#include "ReadCore/Config/ReadConfigManager.h"
#include "Utilites/JWNetworkStatusManagement.h"
#include "Utilites/Network/XROnlineParmManager.h"
#include "Utilites/ToolUtility.h"
#include "Utilites/UIColorEx.h"
#include "svc/AdNetworks.h"
#include "svc/Analytics.h"
#include "ui/ImageView.h"
#include "ui/Label.h"

namespace {
bool adsShown() {
  // Ads show only for ad-show type 0 and a user who is not ad-free.
  return XRAdShowManage::shareManage().getAdShowType() == 0 && !XRAdShowManage::shareManage().isAdRemove();
}
}  // namespace

bool XRReaderAds::canPrepareChapterChangeAd(int64_t bookType, bool* adRemoveFlag) {
  auto& ads = XRAdShowManage::shareManage();
  if (ads.getAdShowType() != 0 || bookType == 0) return false;
  if (JWNetworkStatusManagement::shareManager().networkStatus() == 0) return false;
  const bool adRemove = ads.isAdRemove();
  if (adRemoveFlag) *adRemoveFlag = adRemove;
  return !adRemove;
}

void XRReaderAds::setVQNativeAds() {
  const auto& house = XRAdvertiseAppManage::shareManager().getVQNativeAds();
  // An empty house list leaves whatever the switcher already holds.
  if (!house.empty()) XRInterstitialManagement::shareManager().setVQNativeAds(house);
}

bool XRReaderAds::prepareChapterChangeAd(int64_t bookType, std::weak_ptr<VQAdDelegate> screen, bool* adRemoveFlag) {
  if (!canPrepareChapterChangeAd(bookType, adRemoveFlag)) return false;
  setVQNativeAds();
  auto& switcher = XRInterstitialManagement::shareManager();
  // The screen becomes the delegate before loading starts, so it hears the result of this load.
  switcher.setVqAdsDelegate(std::move(screen));
  switcher.requestVQAd();
  return true;
}

bool XRReaderAds::showChapterChangeAd() {
  if (!adsShown() || !ToolUtility::bReadingNativeScreenAd()) return false;
  auto& switcher = XRInterstitialManagement::shareManager();
  // An ad type of 0 means nothing has been prepared or it was reset.
  if (switcher.adType() == 0 || !switcher.bReadyPresent()) return false;
  switcher.showAd();
  return true;
}

void XRReaderAds::unloadChapterChangeAd() {
  auto& switcher = XRInterstitialManagement::shareManager();
  switcher.setVqAdsDelegate({});
  switcher.resetAds();
}

void XRReaderAds::requestTailAds() {
  auto& switcher = XRNativeManagement::shareManager();
  // The reset cancels any pending retry and clears the type before the fresh type-5 request.
  switcher.resetAds();
  switcher.requestAdsWithType(5);
}

void XRReaderAds::resetTailAds() { XRNativeManagement::shareManager().resetAds(); }

void XRReaderAds::readerClosed() {
  auto& natives = XRNativeManagement::shareManager();
  natives.resetAds();
  // Asks for type 3 before the chapter-change slot is unloaded.
  natives.requestAdsWithType(3);
  unloadChapterChangeAd();
}

bool XRReaderAds::canShowTailAd(bool pageHasRoom, int64_t turnMode) {
  return XROnlineParmManager::shareManager().bTailAdView() && turnMode != 0 && pageHasRoom && adsShown();
}

std::shared_ptr<BDNativeAdView> XRReaderAds::makeTailAdView(double pageWidth) {
  // W is the strip width inside a 20-point margin on each side, truncated. A 375-wide page gives
  // 335, with labels starting at x 85 and 250 wide.
  const double W = std::trunc(pageWidth - 40);
  const gfx::Color color =
      UIColorEx::colorWithHexString(ReadConfigManager::sharManager().getFontColor()).value_or(gfx::Color::black());
  auto icon = std::make_shared<ui::ImageView>(gfx::Rect(20, 5, 60, 60));
  icon->setContentMode(ui::ContentMode::ScaleAspectFit);
  auto title = std::make_shared<ui::Label>(gfx::Rect(85, 15, W - 85, 20));
  title->setFont(gfx::Font::systemFont(15));
  title->setTextColor(color);
  auto text = std::make_shared<ui::Label>(gfx::Rect(85, 50, W - 85, 10));
  text->setFont(gfx::Font::systemFont(12));
  text->setTextColor(color);
  // Made with an empty frame; showTailAd gives it its frame when an ad is shown.
  auto view = BDNativeAdView::create(gfx::Rect(), title, text, icon);
  view->setBackgroundColor(gfx::Color::black().withAlpha(0.1));
  view->layer().setCornerRadius(4);
  view->setHidden(true);
  return view;
}

bool XRReaderAds::showTailAd(BDNativeAdView& view, const gfx::Size& pageSize, bool pageHasRoom, int64_t turnMode) {
  if (!canShowTailAd(pageHasRoom, turnMode)) return false;
  auto ad = XRNativeManagement::shareManager().getOriAdWithType(5);
  if (!ad) return false;
  // A 667-high page puts the strip's top at y 569, so its bottom is at 643, 24 points above the
  // page bottom.
  view.setFrame({20, pageSize.height - 98, pageSize.width - 40, 74});
  view.setHidden(false);
  // The callback holds the view weakly, so a page released before the ad displays is not tracked;
  // impression and analytics run only when display succeeds.
  std::weak_ptr<BDNativeAdView> weak = std::static_pointer_cast<BDNativeAdView>(view.shared_from_this());
  view.loadAndDisplayNativeAd(ad, [weak](bool error) {
    auto shown = weak.lock();
    if (!shown || error) return;
    shown->trackImpression();
    svc::Analytics::event("nativeAdShowd_baidu");
  });
  return true;
}
