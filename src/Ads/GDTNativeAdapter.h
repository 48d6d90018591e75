#pragma once
// Network A's native ads behind the adapter interface: loads 3 ads with the app id and the
// native placement id, holds one drawn at random and is ready once its icon and picture are in
// the image cache. It hands the ad out as a record, shows it full screen in the shared frame,
// and reports impressions (showInView) and clicks (doClick) to the network. Main thread.
#include "Ads/VQAdBaseAdapter.h"
#include "Ads/VQScreenAdView.h"
#include "base/Notifications.h"
#include "svc/AdNetworks.h"

class GDTNativeAdapter : public VQAdBaseAdapter, public svc::NativeAdLoaderDelegate, public VQScreenAdViewDelegate {
 public:
  static std::shared_ptr<GDTNativeAdapter> create();
  ~GDTNativeAdapter() override;

  void getAd() override;
  void presentAd() override;
  std::shared_ptr<VQAdvertiseApp> getNativeAd() override;
  std::shared_ptr<svc::NetworkAd> getOriData() override { return held_; }
  void showInView(const std::shared_ptr<ui::View>& view) override;
  void doClick() override;
  void stopAd() override;
  int adType() const override { return 3; }

  void nativeAdsLoaded(const std::vector<std::shared_ptr<svc::NetworkAd>>& ads) override;
  void nativeAdsFailed(const std::string& error) override;

  void vqScreenAdViewDidPresented(VQScreenAdView& view) override;
  void vqScreenAdViewDidDismissed(VQScreenAdView& view) override;
  void vqScreenAdViewDidAdClicked(VQScreenAdView& view, const std::shared_ptr<VQAdvertiseApp>& app) override;

 protected:
  void onTimeout() override;

 private:
  GDTNativeAdapter() = default;
  void releaseLoader();
  void imagesLoaded();
  std::shared_ptr<svc::NativeAdLoader> loader_;
  std::shared_ptr<svc::NetworkAd> held_;
  std::shared_ptr<VQScreenAdView> screen_;
  std::shared_ptr<VQAdvertiseApp> screenRecord_;
  base::Observation imageObservation_;
};
