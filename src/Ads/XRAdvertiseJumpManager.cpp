/*
 * Opens house ads that point to store apps. jumpWithURL keeps the presenting controller weakly,
 * shows the store sheet over it, and sends the ad link as a ping held in ping_. The sheet's finish
 * callback goes back through the shared manager, which dismisses the sheet, forgets the presenter
 * and stops the loading animation. Links not aimed at a store app are opened by the system
 * instead.
 */
#include "Ads/XRAdvertiseJumpManager.h"

#include "Ads/StoreProductViewController.h"
#include "Ads/Records/VQAdvertiseApp.h"
#include "Utilites/Network/JWRequest.h"
#include "Utilites/Widgets/JWAnimationView.h"
#include "base/Log.h"
#include "base/Shared.h"
#include "ui/Application.h"
#include "ui/ViewController.h"

namespace {
base::SharedSlot<XRAdvertiseJumpManager> gXRAdvertiseJumpManagerSlot;
}

XRAdvertiseJumpManager& XRAdvertiseJumpManager::shareManager() {
  return *gXRAdvertiseJumpManagerSlot.get([] { return std::make_shared<XRAdvertiseJumpManager>(); });
}

void XRAdvertiseJumpManager::destroy() { gXRAdvertiseJumpManagerSlot.reset(); }

void XRAdvertiseJumpManager::jumpWithURL(const std::string& url, const std::string& appID,
                                         const std::shared_ptr<ui::ViewController>& viewController) {
  // This must be set before showAppstoreWithID, which reads only presenter_. It is weak, so the
  // manager does not keep the controller alive.
  presenter_ = viewController;
  showAppstoreWithID(appID);
  // The click ping: a plain GET of the link.
  ping_ = JWRequest::create(url);
  // ping_ holds the request until the next jump replaces it.
  ping_->start();
}

void XRAdvertiseJumpManager::showAppstoreWithID(const std::string& appID) {
  auto presenter = presenter_.lock();
  // With a presenter that is gone, or an id shorter than 3 characters, no sheet is shown;
  // jumpWithURL still sends the ping.
  if (!presenter || appID.size() < 3) return;
  auto sheet = std::make_shared<StoreProductViewController>();
  sheet->setDidFinish(
      [](StoreProductViewController& s) { XRAdvertiseJumpManager::shareManager().productViewControllerDidFinish(s); });
  // The completion captures the sheet weakly, so it does not keep the sheet alive after dismissal.
  std::weak_ptr<StoreProductViewController> weak = sheet;
  presenter->presentViewController(sheet, true, [weak, appID] {
    auto s = weak.lock();
    if (!s) return;
    // The animation covers the sheet until the product load reports back, whether it loaded or
    // not.
    JWAnimationView::animationWithMessage(std::nullopt, *s->view(), false, false, 2.0);
    s->loadProductWithStoreId(appID, [](bool loaded) {
      if (!loaded) base::logInfo("错误: the store could not load the product");
      JWAnimationView::stopAnimation();
    });
  });
}

void XRAdvertiseJumpManager::productViewControllerDidFinish(StoreProductViewController& sheet) {
  sheet.dismissViewController(true);
  presenter_.reset();
  // The animation is also stopped here, in case the user closes the sheet before the load answers.
  JWAnimationView::stopAnimation();
}

std::optional<std::string> XRAdvertiseJumpManager::getAppIDFromURL(const std::string& url) {
  const auto at = url.find("id");
  if (at == std::string::npos) return std::nullopt;
  // Example: a link ending in "/id12345?mt=8" gives "12345". Without a "?", the rest of the text
  // is taken.
  const auto from = at + 2;
  const auto to = url.find('?', from);
  std::string id = url.substr(from, to == std::string::npos ? std::string::npos : to - from);
  // A link ending in "id" or "id7" yields nothing.
  if (id.size() < 2) return std::nullopt;
  return id;
}

void XRAdvertiseJumpManager::openAdvertiseApp(const VQAdvertiseApp& app,
                                              const std::shared_ptr<ui::ViewController>& viewController) {
  if (app.appURL().empty()) return;
  auto target = app.getURLType();
  if (target && target->bAppstore() && !target->appID().empty())
    shareManager().jumpWithURL(app.appURL(), target->appID(), viewController);
  else
    ui::Application::shared().openURL(app.appURL());
}
