/*
 * Keeps one shared store of ad ids, filled by setAdValue and read by the adapters through
 * adValueForKey.
 */
#include "Ads/VQAdConfigCenter.h"

#include <memory>

#include "base/Shared.h"

namespace {
base::SharedSlot<VQAdConfigCenter> gVQAdConfigCenterSlot;
}

VQAdConfigCenter& VQAdConfigCenter::shareManager() {
  // The lambda supplies a new, empty center for the file-level slot.
  return *gVQAdConfigCenterSlot.get([] { return std::make_shared<VQAdConfigCenter>(); });
}

// A repeated key overwrites the earlier value.
void VQAdConfigCenter::setAdValue(const std::string& value, const std::string& key) { values_[key] = value; }

std::optional<std::string> VQAdConfigCenter::adValueForKey(const std::string& key) const {
  auto it = values_.find(key);
  if (it == values_.end()) return std::nullopt;
  // An empty stored value comes back as is; the adapters treat it like a missing one.
  return it->second;
}
