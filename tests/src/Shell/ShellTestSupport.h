#pragma once
// What the shell's tests share: the isolated font set for every test of the binary, a plain
// screen to push pages onto, and a fixture with a loopback stand-in server that the maker's
// requests, the online parameters and the analytics stand-in are pointed at, with the
// program's registrations in place.
#include <base/Settings.h>
#include <base/testing/TestEnvironment.h>
#include <gfx/FontRegistry.h>
#include <gtest/gtest.h>
#include <standin/DownloadRoutes.h>
#include <standin/StandinServer.h>
#include <ui/ViewController.h>
#include <ui/testing/Harness.h>

#include "Shell/AppDelegate.h"
#include "Shell/Registration.h"
#include "Utilites/JWNetworkStatusManagement.h"

namespace shelltest {

inline const bool kIsolatedFonts = [] {
  base::testing::addSetUpHook([] { gfx::FontRegistry::useIsolatedFontSet(); });
  return true;
}();

// The screen under the pages: the root of the navigation stack they are pushed onto.
class Root : public ui::ViewController {
 public:
  void viewDidLoad() override { view()->setBackgroundColor(gfx::Color::white()); }
};

class StandinTest : public ui::testing::UITest {
 protected:
  void SetUp() override {
    UITest::SetUp();
    ASSERT_GT(server.start(), 0);
    standin::installDownloadRoutes(server);
    server.setJson("/p/nokaru_rd1", "[]");
    base::Settings::set("online_param_base", server.url("/p"));
    base::Settings::set("maker_api_base", server.baseUrl());
    base::Settings::set("analytics_config_url", server.url("/analytics/online_config"));
    base::Settings::set("analytics_ping_base", server.url("/analytics"));
    server.setJson("/analytics/ping/" + AppDelegate::analyticsAppKey() + "/", "{}");
    base::Settings::set("network_status", "wifi");
    registerImplementations();
    // The one substitute: the network is up whatever the machine's interfaces say.
    JWNetworkStatusManagement::setStatusReader([] { return 2u; });
  }
  void TearDown() override {
    UITest::TearDown();
    server.stop();
  }

  standin::StandinServer server;
};

}  // namespace shelltest
