#pragma once
// A stand-in server with the maker's and the ZS service's routes per test, every base pointed
// at it, the network on (Wi-Fi), both online parsers registered, and a recorder of request
// callbacks.
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"

#include <memory>
#include <string>
#include <vector>

#include <base/RunLoop.h>
#include <base/Settings.h>
#include <base/testing/TestEnvironment.h>
#include <standin/MakerRoutes.h>
#include <standin/StandinServer.h>
#include <standin/ZsRoutes.h>

#include "OnlineSources/VQOnlineParser.h"
#include "OnlineSources/ZSOnlineParser.h"
#include "Shell/Registration.h"
#include "Utilites/JWNetworkStatusManagement.h"
#include "Utilites/Network/JWRequest.h"
#include "src/Utilites/Network/RequestRecorder.h"

namespace onlinetest {

using requesttest::Recorder;

class OnlineTest : public base::testing::TestEnvironment {
 protected:
  void SetUp() override {
    TestEnvironment::SetUp();
    ASSERT_GT(server.start(), 0);
    standin::installMakerRoutes(server);
    standin::installZsRoutes(server, "/zsvcbook");
    base::Settings::set("maker_api_base", server.baseUrl());
    base::Settings::set("zs_domain_word", "zsvcbook");
    base::Settings::set("zs_api_base", server.url("/zsvcbook/api"));
    base::Settings::set("zs_chapter_base", server.url("/zsvcbook/chapter/"));
    base::Settings::set("zs_image_base", server.url("/zsvcbook/img"));
    JWNetworkStatusManagement::shareManager().setNetworkStatus(2);
    registerImplementations();
  }
  void TearDown() override {
    TestEnvironment::TearDown();
    server.stop();
  }

  // Starts the request and runs the main loop until its one callback arrived (kept in `last`).
  bool run(const std::shared_ptr<JWRequest>& r) {
    auto rec = std::make_shared<Recorder>();
    r->setDelegate(rec);
    r->start();
    bool done = runUntil([&] { return !rec->calls.empty(); }, 30);
    last = rec->calls.empty() ? Recorder::Call{} : rec->calls.back();
    return done;
  }

  standin::StandinServer server;
  Recorder::Call last;
};

}  // namespace onlinetest
