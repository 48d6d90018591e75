/*
 * Keeps one shared native-ad switcher that holds at most one adapter per network type (3 and 5).
 * It creates each adapter, makes itself the adapter's delegate, and passes the adapter's load,
 * show, dismiss and failure callbacks on to the weakly held screen delegate. A request clears the
 * retry count and loads. A failure drops the failed type's state and schedules a reload on the
 * main run loop, with doubling delays up to kMaxRetries. Taking the raw ad with getOriAdWithType
 * resets and at once requests the next one. The one scheduled retry is tagged with this object, so
 * load, resetAds and the destructor can cancel it.
 */
#include "Ads/XRNativeManagement.h"

#include "Ads/BDNativeAdapter.h"
#include "Ads/GDTNativeAdapter.h"
#include "Ads/VQAdConfigCenter.h"
#include "Ads/Records/VQAdvertiseApp.h"
#include "Utilites/JWNetworkStatusManagement.h"
#include "base/Log.h"
#include "base/RunLoop.h"
#include "base/Shared.h"
#include "svc/AdNetworks.h"
#include "ui/ViewController.h"

namespace {
base::SharedSlot<XRNativeManagement> gXRNativeManagementSlot;
}

void XRNativeManagement::initAdConfigWithValue(const std::string& value, const std::string& key) {
  VQAdConfigCenter::shareManager().setAdValue(value, key);
}

XRNativeManagement& XRNativeManagement::shareManager() {
  // The lambda supplies a new instance when the slot holds none; destroy empties the slot again.
  return *gXRNativeManagementSlot.get([] { return std::make_shared<XRNativeManagement>(); });
}

bool XRNativeManagement::isCreated() { return gXRNativeManagementSlot.peek() != nullptr; }

void XRNativeManagement::destroy() { gXRNativeManagementSlot.reset(); }

XRNativeManagement::XRNativeManagement() {
  auto& c = VQAdConfigCenter::shareManager();
  // Config keys that are absent are passed as empty strings, so network B is configured in every
  // case.
  svc::AdNetworks::configureNetworkB(
      {c.adValueForKey("bd_appId").value_or(""), c.adValueForKey("bd_nativeId").value_or("")});
}

XRNativeManagement::~XRNativeManagement() {
  // Cancels any scheduled retry, then clears the delegate of each adapter that still exists.
  base::RunLoop::main().cancelPerforms(this);
  if (gdtAdapter_) gdtAdapter_->setDelegate({});
  if (bdAdapter_) bdAdapter_->setDelegate({});
}

void XRNativeManagement::requestAdsWithType(int64_t type) {
  // A request from outside starts the retry budget over; scheduled retries call load directly and
  // keep the count.
  retryCount_ = 0;
  load(type);
}

void XRNativeManagement::load(int64_t type) {
  // Clears and cancels any pending retry first, so a direct load replaces a scheduled one. With
  // network status 0, nothing loads and adType_ keeps its old value.
  retryPending_ = false;
  base::RunLoop::main().cancelPerforms(this);
  if (JWNetworkStatusManagement::shareManager().networkStatus() == 0) return;
  adType_ = type;
  // Type 5 reuses an existing network B adapter. Type 3 always replaces the network A adapter,
  // after stopping and detaching the old one. Any other type only updates adType_.
  if (type == 5) {
    if (!bdAdapter_) {
      bdAdapter_ = BDNativeAdapter::create();
      bdAdapter_->setDelegate(weak_from_this());
    }
    bdAdapter_->getAd();
  } else if (type == 3) {
    if (gdtAdapter_) {
      gdtAdapter_->stopAd();
      gdtAdapter_->setDelegate({});
    }
    gdtAdapter_ = GDTNativeAdapter::create();
    gdtAdapter_->setDelegate(weak_from_this());
    gdtAdapter_->getAd();
  }
}

std::shared_ptr<VQAdBaseAdapter> XRNativeManagement::adapterWithType(int64_t type) const {
  if (type == 3) return gdtAdapter_;
  if (type == 5) return bdAdapter_;
  return nullptr;
}

std::shared_ptr<VQAdvertiseApp> XRNativeManagement::getNativeAdWithType(int64_t type) {
  auto adapter = adapterWithType(type);
  return adapter ? adapter->getNativeAd() : nullptr;
}

// Hands out the current raw ad. Then, whether or not one was held, it resets and starts a new
// request, so each call uses up the ad. For type 5, resetAds leaves the adapter in place and load
// calls getAd on it again.
std::shared_ptr<svc::NetworkAd> XRNativeManagement::getOriAdWithType(int64_t type) {
  if (type != 3 && type != 5) return nullptr;
  auto adapter = adapterWithType(type);
  auto ad = adapter ? adapter->getOriData() : nullptr;
  resetAds();
  requestAdsWithType(type);
  return ad;
}

void XRNativeManagement::showNativeAdWithType(int64_t type) {
  // Only type 3 has a show step. The view passed is null when there is no delegate or it gives no
  // controller.
  if (type != 3 || !gdtAdapter_) return;
  std::shared_ptr<ui::View> view;
  if (auto d = vqAdsDelegate_.lock())
    if (auto controller = d->presentVCforModel()) view = controller->view();
  gdtAdapter_->showInView(view);
}

void XRNativeManagement::nativeadClicked() {
  if (adType_ == 3 && gdtAdapter_) gdtAdapter_->doClick();
}

// Only the type-3 adapter is torn down here; a type-5 adapter survives and the next load reuses
// it.
void XRNativeManagement::resetAds() {
  base::RunLoop::main().cancelPerforms(this);
  retryPending_ = false;
  if (adType_ == 3 && gdtAdapter_) {
    gdtAdapter_->stopAd();
    gdtAdapter_->setDelegate({});
    gdtAdapter_.reset();
  }
  adType_ = 0;
}

void XRNativeManagement::adapterDidReceiveNativeAd(VQAdBaseAdapter&) {
  // A successful load gives back the full retry budget.
  retryCount_ = 0;
  if (auto d = vqAdsDelegate_.lock()) d->adsVQNativeLoadSuccess();
}

void XRNativeManagement::adapterDidShowAd(VQAdBaseAdapter&) {
  if (auto d = vqAdsDelegate_.lock()) d->adsVQInterstitialAdPresent();
}

void XRNativeManagement::adapterDidDismissScreen(VQAdBaseAdapter&) {
  if (auto d = vqAdsDelegate_.lock()) d->adsVQInterstitialAdClosed(true);
}

void XRNativeManagement::adapterDidFailAd(VQAdBaseAdapter& adapter) {
  const int64_t type = adapter.adType();
  // Ignores a failure from an adapter that is no longer the current one for its type, such as a
  // type-3 adapter that has been replaced.
  if (adapterWithType(type).get() != &adapter) return;
  // Keeps this object alive for the rest of the handler while the adapters are reset below.
  auto keep = shared_from_this();
  base::logInfo("native ad of type " + std::to_string(type) + " failed");
  if (adType_ == type) resetAds();
  // Network B's adapter has let its loader go: the next load gets a fresh one.
  if (type == 5 && bdAdapter_) {
    bdAdapter_->setDelegate({});
    bdAdapter_.reset();
  }
  if (retryCount_ >= kMaxRetries) return;
  // The delay doubles with each attempt: for retryCount_ 0, 1 and 2 it is kFirstRetryDelay times
  // 1, 2 and 4.
  const double delay = kFirstRetryDelay * static_cast<double>(1 << retryCount_);
  ++retryCount_;
  retryPending_ = true;
  // Restores the type that resetAds set to 0, so the pending type stays visible while the retry
  // waits.
  adType_ = type;
  std::weak_ptr<XRNativeManagement> weak = weak_from_this();
  base::RunLoop::main().performAfter(this, delay, [weak, type] {
    auto self = weak.lock();
    // Drops the retry if the switcher is gone, or if a reset or a direct load cleared
    // retryPending_ in the meantime.
    if (!self || !self->retryPending_) return;
    self->load(type);
  });
}

std::shared_ptr<ui::ViewController> XRNativeManagement::rootViewControllerForPresent() {
  auto d = vqAdsDelegate_.lock();
  return d ? d->presentVCforModel() : nullptr;
}
