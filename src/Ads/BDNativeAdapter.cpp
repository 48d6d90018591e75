/*
 * Loads network B's native ads for the ad manager. getAd resets the flags, makes the network
 * loader once and reuses it, asks for kNativeLoadCount ads, announces the start and starts the
 * timer. An answer or the time-out ends the request: the timer is dropped, the loader may be
 * released, and the delegate gets one outcome. A successful answer holds one ad and reports it
 * both as a screen ad and as a native ad. getNativeAd turns the held ad into a house-ad record.
 * After stopAd, later answers are ignored.
 */
#include "Ads/BDNativeAdapter.h"

#include "Ads/VQAdConfigCenter.h"
#include "Ads/Records/VQAdvertiseApp.h"
#include "svc/Analytics.h"

std::shared_ptr<BDNativeAdapter> BDNativeAdapter::create() {
  return std::shared_ptr<BDNativeAdapter>(new BDNativeAdapter());
}

BDNativeAdapter::BDNativeAdapter() {
  auto& config = VQAdConfigCenter::shareManager();
  // A missing key leaves the id empty, which getAd treats as not configured.
  appId_ = config.adValueForKey("bd_appId").value_or("");
  nativeId_ = config.adValueForKey("bd_nativeId").value_or("");
}

BDNativeAdapter::~BDNativeAdapter() {
  // canRemove_ is forced true so that releaseLoader really frees the loader.
  canRemove_ = true;
  releaseLoader();
}

void BDNativeAdapter::getAd() {
  isStop_ = false;
  isReady_ = false;
  canRemove_ = true;
  // Without both ids the network has no loader: the load does nothing and the time-out
  // reports the failure.
  if (!appId_.empty() && !nativeId_.empty()) {
    // The loader and its delegate are set up only once and then reused for each load.
    if (!loader_) {
      loader_ = svc::NativeAdLoader::create(svc::AdNetwork::B);
      loader_->setDelegate(std::static_pointer_cast<BDNativeAdapter>(shared_from_this()));
    }
    loader_->loadAds(kNativeLoadCount);
  }
  tell([this](VQAdAdapterDelegate& d) { d.adapterDidStartRequestAd(*this); });
  startTimer();
  svc::Analytics::event("nativeAdReqeust_baidu");
}

void BDNativeAdapter::releaseLoader() {
  // While canRemove_ is false or no loader exists, nothing is released.
  if (!canRemove_ || !loader_) return;
  loader_->clearDelegate();
  loader_->cancel();
  loader_.reset();
}

// On time-out the loader is released before the failure is reported.
void BDNativeAdapter::onTimeout() {
  releaseLoader();
  tell([this](VQAdAdapterDelegate& d) { d.adapterDidFailAd(*this); });
}

void BDNativeAdapter::nativeAdsLoaded(const std::vector<std::shared_ptr<svc::NetworkAd>>& ads) {
  // Once stopAd has run, a late answer changes nothing.
  if (isStop_) return;
  dropTimer();
  // An empty answer is handled as a failure.
  if (ads.empty()) return nativeAdsFailed("no ads");
  // With 3 ads and a random value of 7, the index is 7 % 3 = 1.
  held_ = ads[randomValue() % ads.size()];
  isReady_ = true;
  tell([this](VQAdAdapterDelegate& d) { d.adapterDidReceiveInterstitialScreenAd(*this); });
  tell([this](VQAdAdapterDelegate& d) { d.adapterDidReceiveNativeAd(*this); });
  svc::Analytics::event("nativeAdLoadSuccess_baidu");
}

void BDNativeAdapter::nativeAdsFailed(const std::string&) {
  if (isStop_) return;
  dropTimer();
  releaseLoader();
  tell([this](VQAdAdapterDelegate& d) { d.adapterDidFailAd(*this); });
}

void BDNativeAdapter::nativeAdDidDismissLandingPage() {
  tell([this](VQAdAdapterDelegate& d) { d.adapterDidDismissScreen(*this); });
}

void BDNativeAdapter::nativeAdClicked() {
  tell([this](VQAdAdapterDelegate& d) { d.adapterDidClicked(*this, nullptr); });
  svc::Analytics::event("nativeAdClicked_baidu");
}

std::shared_ptr<VQAdvertiseApp> BDNativeAdapter::getNativeAd() {
  // No held ad means no record.
  if (!held_) return nullptr;
  auto app = std::make_shared<VQAdvertiseApp>();
  // Only the name, cover and description come from the ad; the other fields are fixed values.
  app->setAId(10010);
  app->setName(held_->title);
  app->setCoverURL(held_->iconUrl);
  app->setPoint(100);
  app->setAppURL("aa");
  app->setExtInfo1(held_->description);
  app->setAdType(10);
  app->setWeight(100);
  app->setExtInfo2(std::string());
  app->setExtInfo3(std::string());
  return app;
}

// The stopped mark makes any answer still under way be ignored.
void BDNativeAdapter::stopAd() {
  releaseLoader();
  dropTimer();
  isStop_ = true;
}
