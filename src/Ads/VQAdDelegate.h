#pragma once
// What a screen that shows the ad switchers' ads hears from them. Every method is optional.
#include <memory>

namespace ui {
class ViewController;
}

class VQAdDelegate {
 public:
  virtual ~VQAdDelegate() = default;
  // The interstitial switcher was created (sent only to a screen set before that).
  virtual void adVQInitFinish() {}
  // A native ad is ready.
  virtual void adsVQNativeLoadSuccess() {}
  // An ad is on screen.
  virtual void adsVQInterstitialAdPresent() {}
  // The interstitial switcher's full-screen ad was closed.
  virtual void adsVQInterstitialAdDidDismiss() {}
  // Never sent.
  virtual bool adsVQInterstitialAdDidExpireAd() { return true; }
  // The native switcher's full-screen ad or landing page was closed.
  virtual void adsVQInterstitialAdClosed(bool /*closed*/) {}
  // The controller ads present from.
  virtual std::shared_ptr<ui::ViewController> presentVCforModel() { return nullptr; }
};
