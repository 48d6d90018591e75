#include "Ads/XRPointsManager.h"

#include <memory>

#include "base/Shared.h"
#include "base/UserDefaults.h"

namespace {
base::SharedSlot<XRPointsManager> slot;
}

XRPointsManager& XRPointsManager::shareManager() {
  return *slot.get([] { return std::make_shared<XRPointsManager>(); });
}

void XRPointsManager::initShowMobAd() {
  auto& d = base::UserDefaults::standard();
  if (d.objectExists("bShouldShow")) d.setBool("bShouldShow", true);
}
