#pragma once
// The native ad switcher: one native ad of a given source for the store's list rows (3: network
// A) and for the reading page's tail (5: network B). A failed load is asked again after a pause
// that doubles, at most kMaxRetries times in a row (network B with a fresh adapter); handing out
// an ad object starts the load of the next. Creating the switcher hands network B its ids.
// Main thread.
#include <cstdint>
#include <memory>
#include <string>

#include "Ads/VQAdBaseAdapter.h"
#include "Ads/VQAdDelegate.h"

class VQAdvertiseApp;
class GDTNativeAdapter;
class BDNativeAdapter;

class XRNativeManagement : public VQAdAdapterDelegate, public std::enable_shared_from_this<XRNativeManagement> {
 public:
  static constexpr int kMaxRetries = 3;
  static constexpr double kFirstRetryDelay = 2.0;

  // Stores `value` under `key` in the shared VQAdConfigCenter.
  static void initAdConfigWithValue(const std::string& value, const std::string& key);
  // The shared switcher; creating it configures ad network B from the config centre.
  static XRNativeManagement& shareManager();
  static bool isCreated();
  static void destroy();

  XRNativeManagement();
  ~XRNativeManagement() override;

  void setVqAdsDelegate(std::weak_ptr<VQAdDelegate> delegate) { vqAdsDelegate_ = std::move(delegate); }
  std::shared_ptr<VQAdDelegate> vqAdsDelegate() const { return vqAdsDelegate_.lock(); }
  // With a network: 3 loads network A's natives through a new adapter, 5 network B's through
  // the kept one. Other types are only stored.
  void requestAdsWithType(int64_t type);
  // The ad of that source as a record (3 or 5), or null.
  std::shared_ptr<VQAdvertiseApp> getNativeAdWithType(int64_t type);
  // The network's own ad object of that source (3 or 5), or null; then the next load starts.
  std::shared_ptr<svc::NetworkAd> getOriAdWithType(int64_t type);
  // 3: the impression of network A's ad, in the screen's view.
  void showNativeAdWithType(int64_t type);
  // The current type is 3: the click on network A's ad.
  void nativeadClicked();
  // Stops network A's adapter (when the type is 3) and any retry waiting; the type becomes 0.
  void resetAds();

  int64_t adType() const { return adType_; }
  int retryCount() const { return retryCount_; }
  bool isRetryPending() const { return retryPending_; }
  std::shared_ptr<VQAdBaseAdapter> adapterWithType(int64_t type) const;

  void adapterDidReceiveNativeAd(VQAdBaseAdapter& adapter) override;
  void adapterDidShowAd(VQAdBaseAdapter& adapter) override;
  void adapterDidDismissScreen(VQAdBaseAdapter& adapter) override;
  void adapterDidFailAd(VQAdBaseAdapter& adapter) override;
  std::shared_ptr<ui::ViewController> rootViewControllerForPresent() override;

 private:
  void load(int64_t type);
  std::weak_ptr<VQAdDelegate> vqAdsDelegate_;
  std::shared_ptr<GDTNativeAdapter> gdtAdapter_;
  std::shared_ptr<BDNativeAdapter> bdAdapter_;
  int64_t adType_ = 0;
  int retryCount_ = 0;
  bool retryPending_ = false;
};
