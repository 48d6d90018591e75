#pragma once
// What the store's tests share: the stand-in with the maker's routes and the generated store
// catalogue, network A's native ads, the store-review switch and the native-ad switch of the online configuration,
// and a navigation stack in the harness's window to show store pages in.
#include <fstream>
#include <memory>
#include <string>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <standin/AdNetworkRoutes.h>
#include <standin/MakerRoutes.h>
#include <ui/NavigationController.h>
#include <ui/TableView.h>

#include "Ads/XRInterstitialManagement.h"
#include "Utilites/JWNetworkStatusManagement.h"
#include "Utilites/Widgets/JWAnimationView.h"
#include "base/Settings.h"
#include "base/UserDefaults.h"
#include "svc/Analytics.h"
#include "src/Shell/ShellTestSupport.h"

namespace storetest {

class StoreTest : public shelltest::StandinTest {
 protected:
  void SetUp() override {
    StandinTest::SetUp();
    standin::installMakerRoutes(server);
    // The ad row's native comes from network A's stand-in.
    standin::installAdNetworkRoutes(server);
    base::Settings::set("ad_network_base", server.url("/adnet"));
    XRInterstitialManagement::initAdConfigWithValue("2097648253", "gdt_appId");
    XRInterstitialManagement::initAdConfigWithValue("7261840956372815", "gdt_ntiveId");
    JWNetworkStatusManagement::shareManager().setNetworkStatus(2);
    svc::Analytics::startWithAppkey("0123456789abcdef01234567", 1, "");
    useNativeAd(true);
  }
  void TearDown() override {
    JWAnimationView::stopAnimation();
    StandinTest::TearDown();
  }

  // The online configuration's "bBookStoreNativeAd".
  void useNativeAd(bool on) {
    server.setJson("/analytics/online_config", nlohmann::json{{"bBookStoreNativeAd", on ? "1" : "0"}}.dump());
    svc::Analytics::updateOnlineConfig();
    ASSERT_TRUE(runUntil([&] { return svc::Analytics::getConfigParams("bBookStoreNativeAd") == (on ? "1" : "0"); }));
  }

  static void setStoreReview(bool on) { base::UserDefaults::standard().setBool("vq_bOnAppStore", on); }

  // A navigation stack with a plain root in the window; `page` pushed on it when given.
  void showStack(const std::shared_ptr<ui::ViewController>& page = nullptr) {
    nav = ui::NavigationController::create(std::make_shared<shelltest::Root>());
    ui::setRootViewController(*ui().window(), nav);
    ui().window()->layoutIfNeeded();
    if (page) nav->pushViewController(page, false);
    ui().window()->layoutIfNeeded();
    ui().advance(0.1);
  }

  // Waits (real time, up to 10 s) for a condition while the main loop runs.
  bool waitFor(const std::function<bool()>& pred) {
    return runUntil([&] {
      ui().advance(0.02);
      return pred();
    });
  }

  // The search requests the stand-in saw, in order.
  std::vector<standin::JournalEntry> searches() const { return server.journalFor("/t/search/"); }

  std::shared_ptr<ui::NavigationController> nav;
};

}  // namespace storetest
