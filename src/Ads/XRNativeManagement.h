#pragma once
// The native ad switcher: loads one native ad of a given type for a screen's list row (type
// 3) or the reading screen's page-tail strip (type 5) and reports to the screen through
// VQAdDelegate. Today its loads hand out one house native (the first slot-60 house ad held by
// XRAdvertiseAppManage, else the house's own entry); the ad networks' adapters come with the
// ad screens. Creating it hands ad network B its ids. Main thread.
#include <cstdint>
#include <memory>
#include <string>

class VQAdDelegate;
class VQAdvertiseApp;

class XRNativeManagement {
 public:
  // Stores `value` under `key` in the shared VQAdConfigCenter.
  static void initAdConfigWithValue(const std::string& value, const std::string& key);
  // The shared switcher; creating it configures ad network B from the config centre.
  static XRNativeManagement& shareManager();
  static bool isCreated();
  static void destroy();

  XRNativeManagement();
  ~XRNativeManagement();

  // The screen the switcher reports to (not owned).
  void setVqAdsDelegate(std::weak_ptr<VQAdDelegate> delegate) { delegate_ = std::move(delegate); }
  std::shared_ptr<VQAdDelegate> vqAdsDelegate() const { return delegate_.lock(); }

  // Nothing without a network. Otherwise stores the type; for 3 or 5 loads an ad of that type,
  // whose arrival the screen hears as adsVQNativeLoadSuccess (on a later turn of the main loop).
  void requestAdsWithType(int64_t type);
  // The loaded ad of type 3 or 5; null otherwise or before a load.
  std::shared_ptr<VQAdvertiseApp> getNativeAdWithType(int64_t type) const;
  // The impression of the type-3 ad.
  void showNativeAdWithType(int64_t type);
  // A tap on the type-3 ad row: the house-ad click of the loaded ad (store sheet or the
  // system opening its link, then the click statistic).
  void nativeadClicked();
  // Drops the type-3 ad; the type becomes 0.
  void resetAds();
  int64_t adType() const { return type_; }

 private:
  std::weak_ptr<VQAdDelegate> delegate_;
  int64_t type_ = 0;
  std::shared_ptr<VQAdvertiseApp> nativeAd_;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};
