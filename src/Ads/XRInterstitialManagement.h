#pragma once
// The interstitial ad switcher. Today it keeps the ad mix and hands ad network A its ids
// when created. The ads themselves come with the ad screens.
#include <memory>
#include <string>

class XRAdPercent;

class XRInterstitialManagement {
 public:
  // Stores `value` under `key` in the shared VQAdConfigCenter.
  static void initAdConfigWithValue(const std::string& value, const std::string& key);
  // The shared switcher; creating it configures ad network A from the config centre.
  static XRInterstitialManagement& shareManager();
  static bool isCreated();

  // Keeps the percentages; null is ignored.
  void setAdPercent(std::shared_ptr<XRAdPercent> percent);
  const std::shared_ptr<XRAdPercent>& adPercent() const { return adPercent_; }

  XRInterstitialManagement();

 private:
  std::shared_ptr<XRAdPercent> adPercent_;
};
