/*
 * Serves house ads through the shared adapter interface. setAds copies the list and preloads the
 * covers. The image-load notification tagged with selfTag() then marks the adapter ready and tells
 * its delegates. After that, getNativeAd hands out the records in turn and presentAd shows one in
 * a VQScreenAdView. That view reports back through the delegate methods here, which forward
 * presentation, dismissal and clicks to the adapter's delegates.
 */
#include "Ads/VQNativeAdapter.h"

#include "Ads/Records/VQAdvertiseApp.h"
#include "Ads/XRAdvertiseJumpManager.h"
#include "Utilites/XRImageLoadManager.h"
#include "base/Log.h"
#include "ui/ViewController.h"
#include "Utilites/NotificationNames.h"

std::shared_ptr<VQNativeAdapter> VQNativeAdapter::create() {
  return std::shared_ptr<VQNativeAdapter>(new VQNativeAdapter());
}

void VQNativeAdapter::setAds(const std::vector<std::shared_ptr<VQAdvertiseApp>>& ads) {
  // The flags are reset before the empty check, so an empty list leaves the adapter not ready
  // while ads_ keeps the previous records.
  isStop_ = false;
  isReady_ = false;
  canRemove_ = true;
  index_ = 0;
  if (ads.empty()) return;
  ads_.clear();
  std::vector<std::string> urls;
  for (const auto& ad : ads) {
    if (!ad) continue;
    // Each ad is rebuilt from its JSON dictionary so the adapter holds its own copies; an ad
    // without a dictionary stays a default record.
    auto copy = std::make_shared<VQAdvertiseApp>();
    if (auto dict = ad->proxyForJson()) copy->initWithDictionary(*dict);
    ads_.push_back(copy);
    if (!copy->coverURL().empty()) urls.push_back(copy->coverURL());
  }
  // The observer captures a weak reference so it does not keep the adapter alive, and the tag
  // matches only the load started below.
  std::weak_ptr<VQNativeAdapter> weak = std::static_pointer_cast<VQNativeAdapter>(shared_from_this());
  const std::string tag = selfTag();
  imageObservation_ = base::NotificationCenter::defaultCenter().addObserver(
      notify::kImageLoadFinished, nullptr, [weak, tag](const base::Notification& n) {
        auto self = weak.lock();
        const auto& info = n.userInfo();
        if (!self || !info.is_object() || info.value("task_id", std::string()) != tag) return;
        // Clearing the observation makes the ready handling run at most once for each setAds.
        self->imageObservation_ = {};
        self->isReady_ = true;
        self->tell([&](VQAdAdapterDelegate& d) { d.adapterDidReceiveInterstitialScreenAd(*self); });
        self->tell([&](VQAdAdapterDelegate& d) { d.adapterDidReceiveNativeAd(*self); });
      });
  // The load starts only after the observer is registered, so a finish posted at once is still
  // seen.
  XRImageLoadManager::shareManage().loadImgWithUrls(urls, tag);
}

void VQNativeAdapter::getAd() {
  // getAd only announces a readiness reached earlier and never loads anything.
  if (isReady_ && !ads_.empty())
    tell([this](VQAdAdapterDelegate& d) { d.adapterDidReceiveInterstitialScreenAd(*this); });
}

std::shared_ptr<VQAdvertiseApp> VQNativeAdapter::getNativeAd() {
  if (ads_.empty()) return nullptr;
  // The index wraps around: with 3 ads the calls return entries 0, 1, 2, 0, and so on. It also
  // wraps if a new list is shorter than the old index.
  if (index_ >= ads_.size()) index_ = 0;
  return ads_[index_++];
}

void VQNativeAdapter::presentAd() {
  auto ad = getNativeAd();
  std::shared_ptr<ui::ViewController> controller;
  if (auto d = delegate_.lock()) controller = d->rootViewControllerForPresent();
  // getNativeAd has already advanced the index here, even when nothing is shown.
  if (!ad || !isReady_ || !controller || !controller->view()) {
    base::logInfo("VQNativeAdapter::presentAd ad is not ready");
    return;
  }
  // A screen still on display is taken off before a new one replaces it.
  if (screen_) screen_->removeFromSuperview();
  screen_ = VQScreenAdView::create(controller->view()->bounds());
  // The adapter passes itself as a shared_ptr, and the view keeps it as a weak delegate.
  screen_->setDelegate(std::static_pointer_cast<VQNativeAdapter>(shared_from_this()));
  screen_->showInView(controller->view(), {ad});
}

void VQNativeAdapter::vqScreenAdViewDidPresented(VQScreenAdView&) {
  tell([this](VQAdAdapterDelegate& d) { d.adapterDidShowAd(*this); });
}

void VQNativeAdapter::vqScreenAdViewDidDismissed(VQScreenAdView&) {
  // Dropping the view ends the adapter's hold on it once the view has removed itself.
  screen_.reset();
  tell([this](VQAdAdapterDelegate& d) { d.adapterDidDismissScreen(*this); });
}

void VQNativeAdapter::vqScreenAdViewDidAdClicked(VQScreenAdView&, const std::shared_ptr<VQAdvertiseApp>& app) {
  // A click on an ad without an app URL is neither opened nor reported.
  if (!app || app->appURL().empty()) return;
  std::shared_ptr<ui::ViewController> controller;
  if (auto d = delegate_.lock()) controller = d->rootViewControllerForPresent();
  XRAdvertiseJumpManager::openAdvertiseApp(*app, controller);
  tell([this, app](VQAdAdapterDelegate& d) { d.adapterDidClicked(*this, app); });
}
