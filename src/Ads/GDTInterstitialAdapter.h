#pragma once
// Network A's interstitial behind the adapter interface: loads with the app id and the
// interstitial placement id of VQAdConfigCenter and presents the network's full-screen ad from
// the delegate's controller (its navigation controller when it has one, else the key window's
// root). Main thread.
#include "Ads/VQAdBaseAdapter.h"
#include "Ads/VQScreenAdView.h"
#include "svc/AdNetworks.h"

class GDTInterstitialAdapter : public VQAdBaseAdapter,
                               public svc::InterstitialAdDelegate,
                               public VQScreenAdViewDelegate {
 public:
  static std::shared_ptr<GDTInterstitialAdapter> create();
  ~GDTInterstitialAdapter() override;

  void getAd() override;
  void presentAd() override;
  void stopAd() override;
  int adType() const override { return 1; }
  // The network's screen while it is shown.
  const std::shared_ptr<VQScreenAdView>& screenView() const { return screen_; }

  void interstitialDidLoad() override;
  void interstitialDidFail(const std::string& error) override;
  void interstitialWillPresent() override;
  void interstitialDidPresent() override;
  void interstitialDidDismiss() override;
  void interstitialClicked() override;

  void vqScreenAdViewDidPresented(VQScreenAdView& view) override;
  void vqScreenAdViewDidDismissed(VQScreenAdView& view) override;
  void vqScreenAdViewDidAdClicked(VQScreenAdView& view, const std::shared_ptr<VQAdvertiseApp>& app) override;

 protected:
  void onTimeout() override;

 private:
  GDTInterstitialAdapter() = default;
  void releaseLoader();
  std::shared_ptr<svc::InterstitialAd> interstitial_;
  std::shared_ptr<VQScreenAdView> screen_;
};
