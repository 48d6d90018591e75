/*
 * Switches between three interstitial sources. draw() picks 1, 3 or 4 through randomAdType. For 1
 * or 3 it makes a fresh network-A adapter; for 4 it reuses the single house adapter. It then asks
 * that adapter for an ad. Adapters report back through the delegate methods, and of these only the
 * failure handler checks that the caller is the current adapter. adType_ selects the adapter that
 * bReadyPresent, showAd and getNativeAd use, and stopCurrentSource resets it to 0. Retries run on
 * the main run loop keyed by this.
 */
#include "Ads/XRInterstitialManagement.h"

#include "Ads/GDTInterstitialAdapter.h"
#include "Ads/GDTNativeAdapter.h"
#include "Ads/VQAdConfigCenter.h"
#include "Ads/Records/VQAdvertiseApp.h"
#include "Ads/VQNativeAdapter.h"
#include "Ads/Records/XRAdPercent.h"
#include "Utilites/JWNetworkStatusManagement.h"
#include "base/RunLoop.h"
#include "base/Shared.h"
#include "svc/AdNetworks.h"

namespace {
base::SharedSlot<XRInterstitialManagement> gXRInterstitialManagementSlot;
}

void XRInterstitialManagement::initAdConfigWithValue(const std::string& value, const std::string& key) {
  VQAdConfigCenter::shareManager().setAdValue(value, key);
}

// The constructor hands network A its ids from the config center, so ids set with
// initAdConfigWithValue must be stored before the first call.
XRInterstitialManagement& XRInterstitialManagement::shareManager() {
  return *gXRInterstitialManagementSlot.get([] {
    auto made = std::make_shared<XRInterstitialManagement>();
    if (auto d = made->vqAdsDelegate()) d->adVQInitFinish();
    return made;
  });
}

// peek checks for the instance without creating it.
bool XRInterstitialManagement::isCreated() { return gXRInterstitialManagementSlot.peek() != nullptr; }

void XRInterstitialManagement::destroy() { gXRInterstitialManagementSlot.reset(); }

XRInterstitialManagement::XRInterstitialManagement() {
  auto& c = VQAdConfigCenter::shareManager();
  // A missing key becomes an empty id.
  svc::AdNetworks::configureNetworkA({c.adValueForKey("gdt_appId").value_or(""),
                                      c.adValueForKey("gdt_ntiveId").value_or(""),
                                      c.adValueForKey("gdt_interstitialId").value_or("")});
}

XRInterstitialManagement::~XRInterstitialManagement() {
  // Cancels retries scheduled under this key, and clears each adapter's delegate.
  base::RunLoop::main().cancelPerforms(this);
  for (std::shared_ptr<VQAdBaseAdapter> a : {std::static_pointer_cast<VQAdBaseAdapter>(interstitialAdapter_),
                                             std::static_pointer_cast<VQAdBaseAdapter>(nativeAdapter_),
                                             std::static_pointer_cast<VQAdBaseAdapter>(houseAdapter_)})
    if (a) a->setDelegate({});
}

void XRInterstitialManagement::setAdPercent(std::shared_ptr<XRAdPercent> percent) {
  if (percent) adPercent_ = std::move(percent);
}

void XRInterstitialManagement::setVQNativeAds(const std::vector<std::shared_ptr<VQAdvertiseApp>>& ads) {
  if (ads.empty()) return;
  vqNativeAds_.clear();
  for (const auto& ad : ads) {
    if (!ad) continue;
    // Each ad is copied through its dictionary, so this list shares no objects with the caller's.
    // An ad without a dictionary becomes an empty record.
    auto copy = std::make_shared<VQAdvertiseApp>();
    if (auto dict = ad->proxyForJson()) copy->initWithDictionary(*dict);
    vqNativeAds_.push_back(copy);
  }
}

int64_t XRInterstitialManagement::randomAdType() const {
  // gdtMode overrides the mix. Without a mix, the interstitial (1) is used.
  if (gdtMode_) return 3;
  if (!adPercent_) return 1;
  // r runs from 1 to 100. With a screen share of 30 and a native share of 50: r 25 gives 1, r 70
  // gives 3, and r 90 gives 4, or 1 when the house list is empty.
  const int64_t r = static_cast<int64_t>(VQAdBaseAdapter::randomValue() % 100) + 1;
  if (r <= adPercent_->screenAdPercent()) return 1;
  if (r <= adPercent_->screenAdPercent() + adPercent_->gdtNativePercent()) return 3;
  return vqNativeAds_.empty() ? 1 : 4;
}

void XRInterstitialManagement::ensureHouseAdapter() {
  // The house adapter is made once, and only when the house list has ads. stopCurrentSource only
  // stops it, so it is kept for later draws.
  if (houseAdapter_ || vqNativeAds_.empty()) return;
  houseAdapter_ = VQNativeAdapter::create();
  houseAdapter_->setDelegate(weak_from_this());
  houseAdapter_->setAds(vqNativeAds_);
}

void XRInterstitialManagement::requestVQAd() {
  retryCount_ = 0;
  draw();
}

void XRInterstitialManagement::draw() {
  retryPending_ = false;
  // Cancelling here means a retry scheduled earlier cannot start a second draw.
  base::RunLoop::main().cancelPerforms(this);
  // With no network (status 0) nothing loads, and adType_ keeps its old value.
  if (JWNetworkStatusManagement::shareManager().networkStatus() == 0) return;
  adType_ = randomAdType();
  std::shared_ptr<VQAdBaseAdapter> adapter;
  if (adType_ == 4) {
    ensureHouseAdapter();
    if (!houseAdapter_) return;
    adapter = houseAdapter_;
  } else if (adType_ == 3) {
    // Sources 3 and 1 get a fresh adapter on every draw, and the old one is stopped first.
    if (nativeAdapter_) nativeAdapter_->stopAd();
    nativeAdapter_ = GDTNativeAdapter::create();
    nativeAdapter_->setDelegate(weak_from_this());
    adapter = nativeAdapter_;
  } else {
    if (interstitialAdapter_) interstitialAdapter_->stopAd();
    interstitialAdapter_ = GDTInterstitialAdapter::create();
    interstitialAdapter_->setDelegate(weak_from_this());
    adapter = interstitialAdapter_;
  }
  adapter->getAd();
}

std::shared_ptr<VQAdBaseAdapter> XRInterstitialManagement::currentAdapter() const {
  switch (adType_) {
    case 1:
      return interstitialAdapter_;
    case 3:
      return nativeAdapter_;
    case 4:
      return houseAdapter_;
    default:
      return nullptr;
  }
}

bool XRInterstitialManagement::isCurrent(const VQAdBaseAdapter& adapter) const {
  auto current = currentAdapter();
  return current.get() == &adapter;
}

bool XRInterstitialManagement::bReadyPresent() const {
  // With no source drawn (0), nothing blocks presenting, so this answers true.
  if (adType_ != 1 && adType_ != 3 && adType_ != 4) return true;
  auto adapter = currentAdapter();
  return adapter && adapter->isReady();
}

void XRInterstitialManagement::showAd() {
  if (auto adapter = currentAdapter()) adapter->presentAd();
}

std::shared_ptr<VQAdvertiseApp> XRInterstitialManagement::getNativeAd() {
  return adType_ == 3 && nativeAdapter_ ? nativeAdapter_->getNativeAd() : nullptr;
}

void XRInterstitialManagement::stopCurrentSource() {
  if (adType_ == 4) {
    // Network adapters are unhooked and dropped; the house adapter is only stopped.
    if (houseAdapter_) houseAdapter_->stopAd();
  } else if (adType_ == 3) {
    if (nativeAdapter_) {
      nativeAdapter_->stopAd();
      nativeAdapter_->setDelegate({});
    }
    nativeAdapter_.reset();
  } else if (adType_ == 1) {
    if (interstitialAdapter_) {
      interstitialAdapter_->stopAd();
      interstitialAdapter_->setDelegate({});
    }
    interstitialAdapter_.reset();
  }
  adType_ = 0;
}

void XRInterstitialManagement::resetAds() {
  base::RunLoop::main().cancelPerforms(this);
  retryPending_ = false;
  retryCount_ = 0;
  stopCurrentSource();
}

// The adapter's own type replaces the drawn one.
void XRInterstitialManagement::adapterDidStartRequestAd(VQAdBaseAdapter& adapter) { adType_ = adapter.adType(); }

void XRInterstitialManagement::adapterDidReceiveInterstitialScreenAd(VQAdBaseAdapter&) { retryCount_ = 0; }

void XRInterstitialManagement::adapterDidReceiveNativeAd(VQAdBaseAdapter&) {
  retryCount_ = 0;
  if (auto d = vqAdsDelegate_.lock()) d->adsVQNativeLoadSuccess();
}

void XRInterstitialManagement::adapterDidShowAd(VQAdBaseAdapter&) {
  if (auto d = vqAdsDelegate_.lock()) d->adsVQInterstitialAdPresent();
}

void XRInterstitialManagement::adapterDidFailAd(VQAdBaseAdapter& adapter) {
  if (!isCurrent(adapter)) return;
  // Keeps this instance alive until the handler returns, since stopCurrentSource runs while an
  // adapter is calling in.
  auto keep = shared_from_this();
  stopCurrentSource();
  // Any failure, including one from the house adapter, moves straight to the house adapter when
  // the list has ads, without counting a retry.
  if (!vqNativeAds_.empty()) {
    ensureHouseAdapter();
    adType_ = 4;
    houseAdapter_->getAd();
    return;
  }
  // No house ads to fall back on: draw again later, a bounded number of times.
  if (retryCount_ >= kMaxRetries) return;
  // The delays double: 2, 4 and 8 seconds for retry counts 0, 1 and 2. A fourth failure in a row
  // stops retrying until requestVQAd or a received ad resets the count.
  const double delay = kFirstRetryDelay * static_cast<double>(1 << retryCount_);
  ++retryCount_;
  retryPending_ = true;
  std::weak_ptr<XRInterstitialManagement> weak = weak_from_this();
  base::RunLoop::main().performAfter(this, delay, [weak] {
    auto self = weak.lock();
    // resetAds and draw clear retryPending_, so a retry that fires after them does nothing.
    if (!self || !self->retryPending_) return;
    self->draw();
  });
}

void XRInterstitialManagement::adapterDidDismissScreen(VQAdBaseAdapter&) {
  auto keep = shared_from_this();
  // The delegate is told before the source is dropped, and then the next ad starts loading.
  if (auto d = vqAdsDelegate_.lock()) d->adsVQInterstitialAdDidDismiss();
  stopCurrentSource();
  requestVQAd();
}

std::shared_ptr<ui::ViewController> XRInterstitialManagement::rootViewControllerForPresent() {
  // Without a live delegate, the adapters get no controller to present on.
  auto d = vqAdsDelegate_.lock();
  return d ? d->presentVCforModel() : nullptr;
}
