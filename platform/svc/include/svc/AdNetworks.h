#pragma once
// The two ad networks' stand-ins, as far as their configuration goes: network A (interstitial
// and native ads) and network B (native ads) keep the ids the application gives them. The ad
// screens come later. Main thread.
#include <string>

namespace svc {

struct AdNetworkAConfig {
  std::string appId;
  std::string nativeId;
  std::string interstitialId;
};

struct AdNetworkBConfig {
  std::string appId;
  std::string nativeId;
};

class AdNetworks {
 public:
  static void configureNetworkA(const AdNetworkAConfig& config);
  static void configureNetworkB(const AdNetworkBConfig& config);
  static const AdNetworkAConfig& networkA();
  static const AdNetworkBConfig& networkB();
  static bool isNetworkAConfigured();
  static bool isNetworkBConfigured();
};

}  // namespace svc
