#include "Ads/XRAdShowManage.h"

#include <memory>

#include "Utilites/ToolUtility.h"
#include "base/Shared.h"
#include "base/UserDefaults.h"

namespace {
base::SharedSlot<XRAdShowManage> slot;
}

XRAdShowManage& XRAdShowManage::shareManage() {
  return *slot.get([] { return std::make_shared<XRAdShowManage>(); });
}

bool XRAdShowManage::isAdRemove() const {
  if (!ToolUtility::bAppstoreOnline()) return false;
  return base::UserDefaults::standard().boolForKey("adRemvoeKey");
}
