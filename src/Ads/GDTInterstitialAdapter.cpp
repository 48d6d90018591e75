/*
 * Adapter for network G's interstitial ad. getAd reads both ids on every call and reports a
 * failure at once if either is missing. Otherwise it replaces the interstitial, loads it,
 * announces the start and starts the timer. The load and failure callbacks drop the timer and are
 * ignored after stopAd. presentAd picks a view controller, takes the network's ad object and shows
 * it as a type-50 record in a VQScreenAdView. The screen view's callbacks are passed back to the
 * network. canRemove_ stays false from will-present to dismiss, so releaseLoader keeps the
 * interstitial while it is shown.
 */
#include "Ads/GDTInterstitialAdapter.h"

#include <nlohmann/json.hpp>

#include "Ads/VQAdConfigCenter.h"
#include "Ads/Records/VQAdvertiseApp.h"
#include "base/Log.h"
#include "svc/Analytics.h"
#include "ui/NavigationController.h"
#include "ui/ViewController.h"
#include "ui/Window.h"

std::shared_ptr<GDTInterstitialAdapter> GDTInterstitialAdapter::create() {
  return std::shared_ptr<GDTInterstitialAdapter>(new GDTInterstitialAdapter());
}

GDTInterstitialAdapter::~GDTInterstitialAdapter() {
  // canRemove_ is forced true so that the destructor always frees the interstitial.
  canRemove_ = true;
  releaseLoader();
}

void GDTInterstitialAdapter::getAd() {
  isStop_ = false;
  isReady_ = false;
  canRemove_ = true;
  auto& config = VQAdConfigCenter::shareManager();
  auto appId = config.adValueForKey("gdt_appId");
  auto placement = config.adValueForKey("gdt_interstitialId");
  // A missing or empty id fails at once: there is no start notice, no timer and no analytics
  // event.
  if (!appId || appId->empty() || !placement || placement->empty()) {
    tell([this](VQAdAdapterDelegate& d) { d.adapterDidFailAd(*this); });
    return;
  }
  // Any earlier interstitial is released before the new one is made.
  releaseLoader();
  interstitial_ = svc::InterstitialAd::create(*appId, *placement);
  interstitial_->setDelegate(std::static_pointer_cast<GDTInterstitialAdapter>(shared_from_this()));
  interstitial_->loadAd();
  tell([this](VQAdAdapterDelegate& d) { d.adapterDidStartRequestAd(*this); });
  startTimer();
  svc::Analytics::event("KScreenAdRequest");
}

void GDTInterstitialAdapter::releaseLoader() {
  if (!canRemove_ || !interstitial_) return;
  interstitial_->clearDelegate();
  interstitial_->cancel();
  interstitial_.reset();
}

void GDTInterstitialAdapter::onTimeout() {
  releaseLoader();
  tell([this](VQAdAdapterDelegate& d) { d.adapterDidFailAd(*this); });
}

void GDTInterstitialAdapter::interstitialDidLoad() {
  if (isStop_) return;
  dropTimer();
  isReady_ = true;
  tell([this](VQAdAdapterDelegate& d) { d.adapterDidReceiveInterstitialScreenAd(*this); });
  svc::Analytics::event("KScreenAdRequestSuccess");
}

void GDTInterstitialAdapter::interstitialDidFail(const std::string&) {
  if (isStop_) return;
  dropTimer();
  releaseLoader();
  tell([this](VQAdAdapterDelegate& d) { d.adapterDidFailAd(*this); });
}

void GDTInterstitialAdapter::presentAd() {
  // When nothing is ready, only a log line is written; the delegate hears nothing.
  if (!interstitial_ || !interstitial_->isReady()) {
    base::logInfo("GDTInterstitialAdapter::presentAd ad is not ready");
    return;
  }
  std::shared_ptr<ui::ViewController> controller;
  // The delegate's controller is preferred, then its navigation controller, and else the key
  // window's root.
  if (auto d = delegate_.lock()) controller = d->rootViewControllerForPresent();
  if (controller && controller->navigationController()) controller = controller->navigationController();
  if (!controller) {
    if (auto window = ui::Window::keyWindow()) controller = ui::rootViewController(*window);
  }
  if (!controller || !controller->view()) return;
  // keep holds the adapter alive for the rest of the call.
  auto keep = shared_from_this();
  auto ad = interstitial_->present();
  // Without an ad object, nothing is shown.
  if (!ad) return;
  // The network's own full screen: its picture in the shared full-screen frame.
  auto record = std::make_shared<VQAdvertiseApp>();
  record->setAId(10010);
  record->setName(ad->title);
  record->setCoverURL(ad->imageUrl);
  record->setAdType(50);
  // The record carries a fixed 320x480 size as JSON in extInfo1.
  record->setExtInfo1(nlohmann::json{{"width", 320}, {"height", 480}}.dump());
  // An earlier screen is removed, so only one is shown at a time.
  if (screen_) screen_->removeFromSuperview();
  screen_ = VQScreenAdView::create(controller->view()->bounds());
  screen_->setDelegate(std::static_pointer_cast<GDTInterstitialAdapter>(shared_from_this()));
  screen_->showInView(controller->view(), {record});
}

void GDTInterstitialAdapter::stopAd() {
  releaseLoader();
  dropTimer();
  isStop_ = true;
}

void GDTInterstitialAdapter::interstitialWillPresent() {
  if (isStop_) return;
  // While the ad is on screen, releaseLoader leaves the interstitial alone.
  canRemove_ = false;
  tell([this](VQAdAdapterDelegate& d) { d.adapterWillPresent(*this); });
}

void GDTInterstitialAdapter::interstitialDidPresent() {
  tell([this](VQAdAdapterDelegate& d) { d.adapterDidShowAd(*this); });
  svc::Analytics::event("screenAdShow");
}

void GDTInterstitialAdapter::interstitialDidDismiss() {
  if (isStop_) return;
  // After the dismissal, the interstitial can be released again.
  canRemove_ = true;
  tell([this](VQAdAdapterDelegate& d) { d.adapterDidDismissScreen(*this); });
}

void GDTInterstitialAdapter::interstitialClicked() {
  tell([this](VQAdAdapterDelegate& d) { d.adapterDidClicked(*this, nullptr); });
  svc::Analytics::event("scrrenAdClicked");
}

// The screen view's presentation is reported to the network.
void GDTInterstitialAdapter::vqScreenAdViewDidPresented(VQScreenAdView&) {
  if (interstitial_) interstitial_->reportPresented();
}

void GDTInterstitialAdapter::vqScreenAdViewDidDismissed(VQScreenAdView&) {
  // The screen is dropped first; keep holds the adapter until the network has been told.
  screen_.reset();
  auto keep = shared_from_this();
  if (auto ad = interstitial_) ad->reportDismissed();
}

void GDTInterstitialAdapter::vqScreenAdViewDidAdClicked(VQScreenAdView&, const std::shared_ptr<VQAdvertiseApp>&) {
  // Clicks in the screen view are reported to the network only if an interstitial still exists.
  if (interstitial_) interstitial_->reportClicked();
}
