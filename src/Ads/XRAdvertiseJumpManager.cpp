#include "Ads/XRAdvertiseJumpManager.h"

#include "Ads/StoreProductViewController.h"
#include "base/Shared.h"
#include "net/HttpRequest.h"

namespace {
base::SharedSlot<XRAdvertiseJumpManager> slot;
}

XRAdvertiseJumpManager& XRAdvertiseJumpManager::shareManager() {
  return *slot.get([] { return std::make_shared<XRAdvertiseJumpManager>(); });
}

void XRAdvertiseJumpManager::jumpWithURL(const std::string& url, const std::string& appID,
                                         const std::shared_ptr<ui::ViewController>& viewController) {
  if (url.rfind("http://", 0) == 0 || url.rfind("https://", 0) == 0) {
    ping_ = net::HttpRequest::create(url);
    ping_->setTimeout(15);
    ping_->start();
  }
  if (!viewController || appID.empty()) return;
  auto sheet = std::make_shared<StoreProductViewController>();
  sheet->loadProductWithStoreId(appID, {});
  viewController->presentViewController(sheet, true);
}
