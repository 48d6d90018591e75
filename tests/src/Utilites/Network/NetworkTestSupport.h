#pragma once
// A stand-in server with the maker's routes per test, the maker's bases pointed at it, and a
// recorder of request callbacks.
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"

#include <memory>
#include <string>
#include <vector>

#include <base/RunLoop.h>
#include <base/Settings.h>
#include <base/testing/TestEnvironment.h>
#include <standin/MakerRoutes.h>
#include <standin/StandinServer.h>

#include "Utilites/Network/JWRequest.h"
#include "src/Utilites/Network/RequestRecorder.h"
#include "Utilites/Network/JWServer.h"

namespace networktest {

using requesttest::Recorder;

class NetworkTest : public base::testing::TestEnvironment {
 protected:
  void SetUp() override {
    TestEnvironment::SetUp();
    ASSERT_GT(server.start(), 0);
    standin::installMakerRoutes(server);
    base::Settings::set("maker_api_base", server.baseUrl());
    base::Settings::set("online_param_base", server.url("/params/full"));
    base::Settings::set("zs_domain_word", "zsword");
  }
  void TearDown() override {
    TestEnvironment::TearDown();
    server.stop();
  }

  standin::StandinServer server;
};

}  // namespace networktest
