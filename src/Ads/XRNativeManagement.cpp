#include "Ads/XRNativeManagement.h"

#include <memory>

#include "Ads/VQAdConfigCenter.h"
#include "base/Shared.h"
#include "svc/AdNetworks.h"

namespace {
base::SharedSlot<XRNativeManagement> slot;
}

void XRNativeManagement::initAdConfigWithValue(const std::string& value, const std::string& key) {
  VQAdConfigCenter::shareManager().setAdValue(value, key);
}

XRNativeManagement& XRNativeManagement::shareManager() {
  return *slot.get([] { return std::make_shared<XRNativeManagement>(); });
}

bool XRNativeManagement::isCreated() { return slot.peek() != nullptr; }

XRNativeManagement::XRNativeManagement() {
  auto& c = VQAdConfigCenter::shareManager();
  svc::AdNetworks::configureNetworkB(
      {c.adValueForKey("bd_appId").value_or(""), c.adValueForKey("bd_nativeId").value_or("")});
}
