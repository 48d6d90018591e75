#pragma once
// The two ad networks' stand-ins. Network A offers interstitial and native ads, network B native
// ads. Both keep the ids the application gives them, and their loaders fetch ads from the ad
// server named by the setting "ad_network_base" (the loopback stand-in in tests and scripted
// runs): GET <base>/<a|b>/<native|interstitial>?app=&placement=&count= answers
// {"ads": [{"id", "title", "desc", "icon", "img", "store_id", "expires_in"}], "delay": seconds}
// or an error; with a "delay" the ads are handed over that much run-loop time later.
// Every answer, failure and callback arrives on the main run loop. Neither network draws: the
// screen that shows an interstitial is the caller's, which reports what happened to it
// (presented, clicked, closed). Impressions and clicks are recorded. Main thread.
#include <memory>
#include <string>
#include <vector>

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

enum class AdNetwork { A, B };

// One ad as a network hands it out.
struct NetworkAd {
  AdNetwork network = AdNetwork::A;
  std::string adId;
  std::string title;
  std::string description;
  std::string iconUrl;
  std::string imageUrl;
  std::string storeId;   // the advertised app's store item id, "" when none
  double expiresAt = 0;  // wall-clock seconds; 0: never expires
  bool isExpired() const;
};

class AdNetworks {
 public:
  static void configureNetworkA(const AdNetworkAConfig& config);
  static void configureNetworkB(const AdNetworkBConfig& config);
  static const AdNetworkAConfig& networkA();
  static const AdNetworkBConfig& networkB();
  static bool isNetworkAConfigured();
  static bool isNetworkBConfigured();

  // The network's impression and click reports ("<A|B>:<ad id>"), oldest first.
  static void trackImpression(const NetworkAd& ad);
  static void trackClick(const NetworkAd& ad);
  static std::vector<std::string> impressions();
  static std::vector<std::string> clicks();
  // Loads sent to the ad server so far.
  static int loadCount();
};

// ---- Native ads (network A with its ids, network B asking its delegate for them).

class NativeAdLoaderDelegate {
 public:
  virtual ~NativeAdLoaderDelegate() = default;
  // The ads that have not expired; an answer without any is a failure.
  virtual void nativeAdsLoaded(const std::vector<std::shared_ptr<NetworkAd>>& /*ads*/) {}
  virtual void nativeAdsFailed(const std::string& /*error*/) {}
  // Network B asks for its ids when it loads.
  virtual std::string publisherId() { return {}; }
  virtual std::string apId() { return {}; }
  // Network B: the landing page opened by a click was closed.
  virtual void nativeAdDidDismissLandingPage() {}
};

class NativeAdLoader : public std::enable_shared_from_this<NativeAdLoader> {
 public:
  // Network A is created with its ids; network B takes them from the delegate at each load.
  static std::shared_ptr<NativeAdLoader> create(AdNetwork network, std::string appId = {},
                                                std::string placementId = {});
  ~NativeAdLoader();
  void setDelegate(std::weak_ptr<NativeAdLoaderDelegate> delegate) { delegate_ = std::move(delegate); }
  void clearDelegate() { delegate_.reset(); }
  AdNetwork network() const { return network_; }
  // What the loader asks for: "native" (the default) or "interstitial".
  void setFormat(std::string format) { format_ = std::move(format); }
  // Starts a load of up to `count` ads (a running one is dropped).
  void loadAds(int count);
  bool isLoading() const;
  // Drops the load under way; nothing arrives from it.
  void cancel();

  struct Impl;

 private:
  NativeAdLoader(AdNetwork network, std::string appId, std::string placementId);
  AdNetwork network_;
  std::string appId_, placementId_;
  std::string format_ = "native";
  std::weak_ptr<NativeAdLoaderDelegate> delegate_;
  std::unique_ptr<Impl> impl_;
};

// ---- Network A's interstitial.

class InterstitialAdDelegate {
 public:
  virtual ~InterstitialAdDelegate() = default;
  virtual void interstitialDidLoad() {}
  virtual void interstitialDidFail(const std::string& /*error*/) {}
  virtual void interstitialWillPresent() {}
  virtual void interstitialDidPresent() {}
  virtual void interstitialDidDismiss() {}
  virtual void interstitialClicked() {}
};

class InterstitialAd : public std::enable_shared_from_this<InterstitialAd> {
 public:
  static std::shared_ptr<InterstitialAd> create(std::string appId, std::string placementId);
  ~InterstitialAd();
  void setDelegate(std::weak_ptr<InterstitialAdDelegate> delegate) { delegate_ = std::move(delegate); }
  void clearDelegate() { delegate_.reset(); }
  void loadAd();
  void cancel();
  // Loaded, not yet shown and not expired.
  bool isReady() const;
  const std::shared_ptr<NetworkAd>& ad() const { return ad_; }
  // When ready: tells the delegate it will present and returns the ad for the caller to show;
  // null otherwise. The ad can be shown once.
  std::shared_ptr<NetworkAd> present();
  // What happened to the shown ad (each reaches the delegate, the first two are recorded).
  void reportPresented();
  void reportClicked();
  void reportDismissed();

 private:
  InterstitialAd(std::string appId, std::string placementId);
  std::string appId_, placementId_;
  std::weak_ptr<InterstitialAdDelegate> delegate_;
  std::shared_ptr<NativeAdLoader> loader_;
  std::shared_ptr<NativeAdLoaderDelegate> relay_;
  std::shared_ptr<NetworkAd> ad_;
  bool shown_ = false;
  friend struct InterstitialRelay;
};

}  // namespace svc
