/*
 * Builds network B's ad view from labels and an icon view supplied by the caller, fills them from
 * one ad object and reports impressions and taps to the network. The icon goes through
 * AdvertiseIconLoader using a throwaway record that carries only the icon address. The tap handler
 * and the posted completion hold the view weakly.
 */
#include "Ads/BDNativeAdView.h"

#include "Ads/AdvertiseAppCell.h"
#include "Ads/Records/VQAdvertiseApp.h"
#include "base/RunLoop.h"
#include "svc/AdNetworks.h"
#include "svc/Analytics.h"
#include "ui/ImageView.h"
#include "ui/Label.h"
#include "ui/TapGestureRecognizer.h"

std::shared_ptr<BDNativeAdView> BDNativeAdView::create(const gfx::Rect& frame, std::shared_ptr<ui::Label> title,
                                                       std::shared_ptr<ui::Label> text,
                                                       std::shared_ptr<ui::ImageView> icon) {
  auto view = std::shared_ptr<BDNativeAdView>(new BDNativeAdView(frame));
  view->title_ = std::move(title);
  view->text_ = std::move(text);
  view->icon_ = std::move(icon);
  // A missing part is skipped, so the view works with any of the three absent.
  for (const std::shared_ptr<ui::View>& part :
       {std::static_pointer_cast<ui::View>(view->icon_), std::static_pointer_cast<ui::View>(view->title_),
        std::static_pointer_cast<ui::View>(view->text_)})
    if (part) view->addSubview(part);
  // Without an icon view there is no loader, and the icon is never fetched.
  if (view->icon_) view->loader_ = std::make_shared<AdvertiseIconLoader>(view->icon_);
  std::weak_ptr<BDNativeAdView> weak = view;
  auto tap = std::make_shared<ui::TapGestureRecognizer>();
  tap->addAction([weak](ui::GestureRecognizer&) {
    if (auto self = weak.lock()) self->handleClick();
  });
  view->addGestureRecognizer(tap);
  return view;
}

void BDNativeAdView::loadAndDisplayNativeAd(const std::shared_ptr<svc::NetworkAd>& ad,
                                            std::function<void(bool error)> completion) {
  // The ad is kept even when it is missing or expired.
  ad_ = ad;
  const bool error = !ad || ad->isExpired();
  if (!error) {
    if (title_) title_->setText(ad->title);
    if (text_) text_->setText(ad->description);
    if (loader_) {
      VQAdvertiseApp icon;
      icon.setCoverURL(ad->iconUrl);
      loader_->load(icon);
    }
  }
  std::weak_ptr<BDNativeAdView> weak = std::static_pointer_cast<BDNativeAdView>(shared_from_this());
  // The completion is posted to the main run loop, so it never runs inside this call, and it is
  // dropped if the view is gone by then.
  base::RunLoop::main().post([weak, error, completion = std::move(completion)] {
    if (weak.lock() && completion) completion(error);
  });
}

void BDNativeAdView::trackImpression() {
  if (ad_) svc::AdNetworks::trackImpression(*ad_);
}

// Without an ad, a tap is ignored.
void BDNativeAdView::handleClick() {
  if (!ad_) return;
  svc::AdNetworks::trackClick(*ad_);
  svc::Analytics::event("nativeAdClicked_baidu");
}
