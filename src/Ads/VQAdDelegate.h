#pragma once
// What a screen that shows switcher ads answers to the ad switchers (held weakly by them).
// Every message is sent only while the screen is set.
#include <memory>

namespace ui {
class ViewController;
}

class VQAdDelegate {
 public:
  virtual ~VQAdDelegate() = default;
  // The interstitial switcher has been created.
  virtual void adVQInitFinish() = 0;
  // An adapter reports a native ad ready.
  virtual void adsVQNativeLoadSuccess() = 0;
  // The ad is on screen.
  virtual void adsVQInterstitialAdPresent() = 0;
  // The full-screen ad was closed (interstitial switcher).
  virtual void adsVQInterstitialAdDidDismiss() = 0;
  virtual bool adsVQInterstitialAdDidExpireAd() = 0;
  // The full-screen ad or landing page was closed (native switcher).
  virtual void adsVQInterstitialAdClosed(bool closed) = 0;
  // The controller an ad presents from.
  virtual std::shared_ptr<ui::ViewController> presentVCforModel() = 0;
};
