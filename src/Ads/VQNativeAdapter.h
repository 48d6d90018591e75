#pragma once
// The house native ads (slot 60) behind the adapter interface. They are handed over as a list
// (setAds); the adapter is ready once every cover is in the image cache, and then hands them
// out in turn, as records or full screen in the shared frame. It never fails and needs no
// network load. Main thread.
#include <vector>

#include "Ads/VQAdBaseAdapter.h"
#include "Ads/VQScreenAdView.h"
#include "base/Notifications.h"

class VQNativeAdapter : public VQAdBaseAdapter, public VQScreenAdViewDelegate {
 public:
  static std::shared_ptr<VQNativeAdapter> create();

  void setAds(const std::vector<std::shared_ptr<VQAdvertiseApp>>& ads);
  const std::vector<std::shared_ptr<VQAdvertiseApp>>& ads() const { return ads_; }
  void getAd() override;
  void presentAd() override;
  std::shared_ptr<VQAdvertiseApp> getNativeAd() override;
  void stopAd() override {}
  int adType() const override { return 4; }
  const std::shared_ptr<VQScreenAdView>& screenView() const { return screen_; }

  void vqScreenAdViewDidPresented(VQScreenAdView& view) override;
  void vqScreenAdViewDidDismissed(VQScreenAdView& view) override;
  void vqScreenAdViewDidAdClicked(VQScreenAdView& view, const std::shared_ptr<VQAdvertiseApp>& app) override;

 private:
  VQNativeAdapter() = default;
  std::vector<std::shared_ptr<VQAdvertiseApp>> ads_;
  size_t index_ = 0;
  std::shared_ptr<VQScreenAdView> screen_;
  base::Observation imageObservation_;
};
