#include "Ads/XRInterstitialManagement.h"

#include "Ads/VQAdConfigCenter.h"
#include "Ads/XRAdPercent.h"
#include "base/Shared.h"
#include "svc/AdNetworks.h"

namespace {
base::SharedSlot<XRInterstitialManagement> slot;
}

void XRInterstitialManagement::initAdConfigWithValue(const std::string& value, const std::string& key) {
  VQAdConfigCenter::shareManager().setAdValue(value, key);
}

XRInterstitialManagement& XRInterstitialManagement::shareManager() {
  return *slot.get([] { return std::make_shared<XRInterstitialManagement>(); });
}

bool XRInterstitialManagement::isCreated() { return slot.peek() != nullptr; }

XRInterstitialManagement::XRInterstitialManagement() {
  auto& c = VQAdConfigCenter::shareManager();
  svc::AdNetworks::configureNetworkA({c.adValueForKey("gdt_appId").value_or(""),
                                      c.adValueForKey("gdt_ntiveId").value_or(""),
                                      c.adValueForKey("gdt_interstitialId").value_or("")});
}

void XRInterstitialManagement::setAdPercent(std::shared_ptr<XRAdPercent> percent) {
  if (percent) adPercent_ = std::move(percent);
}
