/*
 * Runs one native load of network A. getAd checks the ids, starts the loader and the time-out, and
 * nativeAdsLoaded picks one ad and asks the image manager for its pictures. The image-finished
 * notification carrying this adapter's tag then makes it ready and tells the delegate. presentAd
 * wraps the held ad in a record shown by a VQScreenAdView, whose callbacks report impression,
 * click and dismissal. stopAd, the time-out and failures cancel the loader, and isStop_ makes
 * later network callbacks do nothing.
 */
#include "Ads/GDTNativeAdapter.h"

#include <nlohmann/json.hpp>

#include "Ads/VQAdConfigCenter.h"
#include "Ads/Records/VQAdvertiseApp.h"
#include "Utilites/XRImageLoadManager.h"
#include "base/Log.h"
#include "svc/Analytics.h"
#include "ui/ViewController.h"
#include "Utilites/NotificationNames.h"

std::shared_ptr<GDTNativeAdapter> GDTNativeAdapter::create() {
  return std::shared_ptr<GDTNativeAdapter>(new GDTNativeAdapter());
}

GDTNativeAdapter::~GDTNativeAdapter() {
  // releaseLoader does nothing while canRemove_ is false, so it is set first to make sure the
  // loader loses its delegate and is cancelled.
  canRemove_ = true;
  releaseLoader();
}

void GDTNativeAdapter::getAd() {
  // Clears the state of any earlier load, so a reused adapter starts unready with no held ad.
  isStop_ = false;
  isReady_ = false;
  canRemove_ = true;
  held_.reset();
  std::weak_ptr<GDTNativeAdapter> weak = std::static_pointer_cast<GDTNativeAdapter>(shared_from_this());
  const std::string tag = selfTag();
  // The observer holds the adapter weakly and reacts only to the notification whose "task_id"
  // equals selfTag, the same tag given to loadImgWithUrls; assigning replaces any earlier
  // observation.
  imageObservation_ = base::NotificationCenter::defaultCenter().addObserver(
      notify::kImageLoadFinished, nullptr, [weak, tag](const base::Notification& n) {
        auto self = weak.lock();
        const auto& info = n.userInfo();
        if (!self || !info.is_object() || info.value("task_id", std::string()) != tag) return;
        self->imagesLoaded();
      });
  auto& config = VQAdConfigCenter::shareManager();
  auto appId = config.adValueForKey("gdt_appId");
  auto placement = config.adValueForKey("gdt_ntiveId");
  // An absent or empty id fails at once, before the loader or the timer is started.
  if (!appId || appId->empty() || !placement || placement->empty()) {
    tell([this](VQAdAdapterDelegate& d) { d.adapterDidFailAd(*this); });
    return;
  }
  // Any earlier loader is cancelled first so its late answers cannot reach this adapter.
  releaseLoader();
  loader_ = svc::NativeAdLoader::create(svc::AdNetwork::A, *appId, *placement);
  loader_->setDelegate(weak);
  loader_->loadAds(kNativeLoadCount);
  tell([this](VQAdAdapterDelegate& d) { d.adapterDidStartRequestAd(*this); });
  // Started after the request; if no answer comes within kLoadTimeout seconds, onTimeout cancels
  // the loader and reports failure.
  startTimer();
  svc::Analytics::event("nativeAdReqeust");
}

void GDTNativeAdapter::releaseLoader() {
  if (!canRemove_ || !loader_) return;
  loader_->clearDelegate();
  loader_->cancel();
  loader_.reset();
}

void GDTNativeAdapter::onTimeout() {
  releaseLoader();
  tell([this](VQAdAdapterDelegate& d) { d.adapterDidFailAd(*this); });
}

void GDTNativeAdapter::nativeAdsLoaded(const std::vector<std::shared_ptr<svc::NetworkAd>>& ads) {
  if (isStop_) return;
  dropTimer();
  if (ads.empty()) return nativeAdsFailed("no ads");
  // The ad is drawn with randomValue: with 3 ads and a draw of 7, 7 % 3 = 1 picks the second.
  held_ = ads[randomValue() % ads.size()];
  std::vector<std::string> urls;
  // Only non-empty URLs are fetched; an ad with neither still goes to loadImgWithUrls with an
  // empty list.
  for (const auto* url : {&held_->iconUrl, &held_->imageUrl})
    if (!url->empty()) urls.push_back(*url);
  svc::Analytics::event("nativeAdLoadSuccess");
  XRImageLoadManager::shareManage().loadImgWithUrls(urls, selfTag());
}

void GDTNativeAdapter::imagesLoaded() {
  // Ignores a notification after stopAd or with no held ad; clearing the observation stops further
  // notifications.
  if (isStop_ || !held_) return;
  imageObservation_ = {};
  isReady_ = true;
  // Both the interstitial and the native callback are sent, so either kind of switcher can take
  // the ad.
  tell([this](VQAdAdapterDelegate& d) { d.adapterDidReceiveInterstitialScreenAd(*this); });
  tell([this](VQAdAdapterDelegate& d) { d.adapterDidReceiveNativeAd(*this); });
}

void GDTNativeAdapter::nativeAdsFailed(const std::string&) {
  if (isStop_) return;
  dropTimer();
  releaseLoader();
  tell([this](VQAdAdapterDelegate& d) { d.adapterDidFailAd(*this); });
}

std::shared_ptr<VQAdvertiseApp> GDTNativeAdapter::getNativeAd() {
  if (!held_) return nullptr;
  auto app = std::make_shared<VQAdvertiseApp>();
  // Fixed values fill the fields the held ad does not supply; setiTunesID itself skips ids shorter
  // than 3 characters.
  app->setAId(10010);
  app->setName(held_->title);
  app->setCoverURL(held_->imageUrl);
  app->setPoint(100);
  app->setAppURL("aa");
  app->setExtInfo1(held_->description);
  app->setAdType(10);
  app->setWeight(100);
  if (held_->storeId.size() >= 2) app->setiTunesID(held_->storeId);
  return app;
}

void GDTNativeAdapter::showInView(const std::shared_ptr<ui::View>& view) {
  // Reports the impression of the held ad; the view is only checked for null.
  if (!held_ || !view) return;
  svc::AdNetworks::trackImpression(*held_);
  svc::Analytics::event("nativeAdShowd");
}

void GDTNativeAdapter::doClick() {
  if (!held_) return;
  svc::AdNetworks::trackClick(*held_);
  svc::Analytics::event("nativeAdClicked");
}

void GDTNativeAdapter::presentAd() {
  std::shared_ptr<ui::ViewController> controller;
  if (auto d = delegate_.lock()) controller = d->rootViewControllerForPresent();
  // Needs a finished load, a held ad and a delegate controller with a view; otherwise it only
  // logs.
  if (!isReady_ || !held_ || !controller || !controller->view()) {
    base::logInfo("GDTNativeAdapter::presentAd ad is not ready");
    return;
  }
  auto record = std::make_shared<VQAdvertiseApp>();
  record->setAId(10010);
  record->setName(held_->title);
  record->setCoverURL(held_->imageUrl);
  record->setPoint(100);
  record->setAppId("1");
  record->setAppURL("aa");
  // nlohmann::json orders object keys, so the text is {"height":480,"width":320}.
  record->setExtInfo1(nlohmann::json{{"width", 320}, {"height", 480}}.dump());
  record->setAdType(50);
  record->setWeight(100);
  // Kept so a click on the screen can hand this same record to the delegate.
  screenRecord_ = record;
  // An earlier screen is taken off before the new one fills the controller's view.
  if (screen_) screen_->removeFromSuperview();
  screen_ = VQScreenAdView::create(controller->view()->bounds());
  screen_->setDelegate(std::static_pointer_cast<GDTNativeAdapter>(shared_from_this()));
  screen_->showInView(controller->view(), {record});
}

void GDTNativeAdapter::stopAd() {
  // Unlike a failure, this also drops the timer and the image observation; isStop_ then blocks
  // nativeAdsLoaded, nativeAdsFailed and imagesLoaded.
  releaseLoader();
  dropTimer();
  imageObservation_ = {};
  isStop_ = true;
}

void GDTNativeAdapter::vqScreenAdViewDidPresented(VQScreenAdView& view) {
  if (held_) {
    svc::AdNetworks::trackImpression(*held_);
    svc::Analytics::event("nativeAdShowd");
  }
  (void)view;
  tell([this](VQAdAdapterDelegate& d) { d.adapterDidShowAd(*this); });
}

void GDTNativeAdapter::vqScreenAdViewDidDismissed(VQScreenAdView&) {
  // Releases the closed screen; a later presentAd builds a new one.
  screen_.reset();
  tell([this](VQAdAdapterDelegate& d) { d.adapterDidDismissScreen(*this); });
}

void GDTNativeAdapter::vqScreenAdViewDidAdClicked(VQScreenAdView&, const std::shared_ptr<VQAdvertiseApp>&) {
  if (held_) svc::AdNetworks::trackClick(*held_);
  // Copied into the lambda so the delegate gets the record that was shown even if screenRecord_
  // changes during the call.
  auto record = screenRecord_;
  tell([this, record](VQAdAdapterDelegate& d) { d.adapterDidClicked(*this, record); });
  svc::Analytics::event("nativeAdClicked");
}
