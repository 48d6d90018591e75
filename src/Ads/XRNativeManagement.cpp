#include "Ads/XRNativeManagement.h"

#include <memory>

#include "Ads/VQAdConfigCenter.h"
#include "Ads/VQAdDelegate.h"
#include "Ads/VQAdvertiseApp.h"
#include "Ads/VQAdvertiseStatisticsRequest.h"
#include "Ads/VQURLType.h"
#include "Ads/XRAdvertiseAppManage.h"
#include "Ads/XRAdvertiseJumpManager.h"
#include "Utilites/JWNetworkStatusManagement.h"
#include "base/Log.h"
#include "base/RunLoop.h"
#include "base/Shared.h"
#include "svc/AdNetworks.h"
#include "ui/Application.h"
#include "ui/ViewController.h"

namespace {
base::SharedSlot<XRNativeManagement> slot;

// The house's own native entry, handed out while the house-ad list holds no native.
std::shared_ptr<VQAdvertiseApp> houseNative() {
  for (const auto& ad : XRAdvertiseAppManage::shareManager().getVQNativeAds())
    if (ad) return ad;
  auto ad = std::make_shared<VQAdvertiseApp>();
  ad->setAdType(60);
  ad->setName("Pelmaro 书城精选");
  ad->setExtInfo1(std::string("每天更新的好书推荐，都在书城。"));
  return ad;
}
}  // namespace

void XRNativeManagement::initAdConfigWithValue(const std::string& value, const std::string& key) {
  VQAdConfigCenter::shareManager().setAdValue(value, key);
}

XRNativeManagement& XRNativeManagement::shareManager() {
  return *slot.get([] { return std::make_shared<XRNativeManagement>(); });
}

bool XRNativeManagement::isCreated() { return slot.peek() != nullptr; }

void XRNativeManagement::destroy() { slot.reset(); }

XRNativeManagement::XRNativeManagement() {
  auto& c = VQAdConfigCenter::shareManager();
  svc::AdNetworks::configureNetworkB(
      {c.adValueForKey("bd_appId").value_or(""), c.adValueForKey("bd_nativeId").value_or("")});
}

XRNativeManagement::~XRNativeManagement() { *alive_ = false; }

void XRNativeManagement::requestAdsWithType(int64_t type) {
  if (!JWNetworkStatusManagement::shareManager().isNetworkConnect()) return;
  type_ = type;
  if (type != 3 && type != 5) return;
  nativeAd_.reset();
  std::weak_ptr<bool> alive = alive_;
  base::RunLoop::main().post([this, alive] {
    if (alive.expired() || (type_ != 3 && type_ != 5)) return;
    nativeAd_ = houseNative();
    if (auto d = delegate_.lock()) d->adsVQNativeLoadSuccess();
  });
}

std::shared_ptr<VQAdvertiseApp> XRNativeManagement::getNativeAdWithType(int64_t type) const {
  if (type != 3 && type != 5) return nullptr;
  return nativeAd_;
}

void XRNativeManagement::showNativeAdWithType(int64_t type) {
  if (type != 3 || !nativeAd_) return;
  base::logInfo("native ad shown: " + nativeAd_->name());
}

void XRNativeManagement::nativeadClicked() {
  if (type_ != 3 || !nativeAd_) return;
  auto ad = nativeAd_;
  if (!ad->appURL().empty()) {
    auto target = ad->getURLType();
    auto d = delegate_.lock();
    if (target && target->bAppstore() && !target->appID().empty()) {
      XRAdvertiseJumpManager::shareManager().jumpWithURL(ad->appURL(), target->appID(),
                                                         d ? d->presentVCforModel() : nullptr);
    } else {
      ui::Application::shared().openURL(ad->appURL());
    }
  }
  if (!ad->appId().empty()) VQAdvertiseStatisticsRequest::create(ad->appId())->start();
}

void XRNativeManagement::resetAds() {
  if (type_ == 3) nativeAd_.reset();
  type_ = 0;
}
