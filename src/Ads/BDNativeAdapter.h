#pragma once
// Network B's native ads behind the adapter interface. The ids ("bd_appId" as the publisher id,
// "bd_nativeId" as the ad place id) are read once when the adapter is made; each load holds one
// ad drawn at random from the answer. The reading page shows that ad object in the network's
// own view (BDNativeAdView). Main thread.
#include "Ads/VQAdBaseAdapter.h"
#include "svc/AdNetworks.h"

class BDNativeAdapter : public VQAdBaseAdapter, public svc::NativeAdLoaderDelegate {
 public:
  static std::shared_ptr<BDNativeAdapter> create();
  ~BDNativeAdapter() override;

  void getAd() override;
  std::shared_ptr<VQAdvertiseApp> getNativeAd() override;
  std::shared_ptr<svc::NetworkAd> getOriData() override { return held_; }
  void stopAd() override;
  int adType() const override { return 5; }

  // The network asks for its ids.
  std::string publisherId() override { return appId_; }
  std::string apId() override { return nativeId_; }
  void nativeAdsLoaded(const std::vector<std::shared_ptr<svc::NetworkAd>>& ads) override;
  void nativeAdsFailed(const std::string& error) override;
  void nativeAdDidDismissLandingPage() override;
  // The network's view reports a click on the held ad.
  void nativeAdClicked();

 protected:
  void onTimeout() override;

 private:
  BDNativeAdapter();
  void releaseLoader();
  std::string appId_, nativeId_;
  std::shared_ptr<svc::NativeAdLoader> loader_;
  std::shared_ptr<svc::NetworkAd> held_;
};
