#pragma once
// The chapter-change ad switcher. Each request draws its source by the ad mix (XRAdPercent):
// network A's interstitial (1), network A's native ad shown full screen (3), or the house natives
// (4, only when the house list holds any). A failing network falls back to the house natives;
// without them the switcher draws again after a pause that doubles, and gives up after
// kMaxRetries failures in a row until the next request. After a shown ad is closed the next one
// is loading at once. Creating the switcher hands network A its ids. Main thread.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "Ads/VQAdBaseAdapter.h"
#include "Ads/VQAdDelegate.h"

class XRAdPercent;
class VQAdvertiseApp;
class GDTInterstitialAdapter;
class GDTNativeAdapter;
class VQNativeAdapter;

class XRInterstitialManagement : public VQAdAdapterDelegate,
                                 public std::enable_shared_from_this<XRInterstitialManagement> {
 public:
  static constexpr int kMaxRetries = 3;
  static constexpr double kFirstRetryDelay = 2.0;

  // Stores `value` under `key` in the shared VQAdConfigCenter.
  static void initAdConfigWithValue(const std::string& value, const std::string& key);
  static XRInterstitialManagement& shareManager();
  static bool isCreated();
  static void destroy();

  XRInterstitialManagement();
  ~XRInterstitialManagement() override;

  // Keeps the percentages; null is ignored.
  void setAdPercent(std::shared_ptr<XRAdPercent> percent);
  const std::shared_ptr<XRAdPercent>& adPercent() const { return adPercent_; }
  // Replaces the house list; an empty list is ignored.
  void setVQNativeAds(const std::vector<std::shared_ptr<VQAdvertiseApp>>& ads);
  const std::vector<std::shared_ptr<VQAdvertiseApp>>& vqNativeAds() const { return vqNativeAds_; }
  void setVqAdsDelegate(std::weak_ptr<VQAdDelegate> delegate) { vqAdsDelegate_ = std::move(delegate); }
  std::shared_ptr<VQAdDelegate> vqAdsDelegate() const { return vqAdsDelegate_.lock(); }
  // Forces source 3 (no screen sets it).
  void enableGDTMode(bool on) { gdtMode_ = on; }

  // With a network: draws a source and loads an ad of it.
  void requestVQAd();
  // The current source's adapter is ready; YES when nothing is under way.
  bool bReadyPresent() const;
  // Presents the current source's ad.
  void showAd();
  // Source 3: its adapter's record; otherwise null.
  std::shared_ptr<VQAdvertiseApp> getNativeAd();
  // Stops the current source and any retry waiting.
  void resetAds();

  // 1, 3 or 4 by the mix and the random source (VQAdBaseAdapter::randomValue).
  int64_t randomAdType() const;
  int64_t adType() const { return adType_; }
  int retryCount() const { return retryCount_; }
  bool isRetryPending() const { return retryPending_; }
  std::shared_ptr<VQAdBaseAdapter> currentAdapter() const;

  void adapterDidStartRequestAd(VQAdBaseAdapter& adapter) override;
  void adapterDidReceiveNativeAd(VQAdBaseAdapter& adapter) override;
  void adapterDidReceiveInterstitialScreenAd(VQAdBaseAdapter& adapter) override;
  void adapterDidShowAd(VQAdBaseAdapter& adapter) override;
  void adapterDidFailAd(VQAdBaseAdapter& adapter) override;
  void adapterDidDismissScreen(VQAdBaseAdapter& adapter) override;
  std::shared_ptr<ui::ViewController> rootViewControllerForPresent() override;

 private:
  void draw();
  void stopCurrentSource();
  void ensureHouseAdapter();
  bool isCurrent(const VQAdBaseAdapter& adapter) const;
  std::shared_ptr<XRAdPercent> adPercent_;
  std::vector<std::shared_ptr<VQAdvertiseApp>> vqNativeAds_;
  std::weak_ptr<VQAdDelegate> vqAdsDelegate_;
  std::shared_ptr<GDTInterstitialAdapter> interstitialAdapter_;
  std::shared_ptr<GDTNativeAdapter> nativeAdapter_;
  std::shared_ptr<VQNativeAdapter> houseAdapter_;
  int64_t adType_ = 0;
  bool gdtMode_ = false;
  int retryCount_ = 0;
  bool retryPending_ = false;
};
