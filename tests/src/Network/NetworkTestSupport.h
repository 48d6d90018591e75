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
#include "Utilites/Network/JWServer.h"

namespace networktest {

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

// Records every callback with the request it named, and whether it ran on the main thread.
struct Recorder : JWRequestDelegate {
  struct Call {
    bool completed;
    std::shared_ptr<JWRequest> request;
    std::string body;
    int64_t errCode;
  };
  std::vector<Call> calls;
  void requestCompleted(const std::shared_ptr<JWRequest>& r) override {
    calls.push_back({true, r, r->receiveData(), r->errCode()});
  }
  void requestFailed(const std::shared_ptr<JWRequest>& r) override {
    calls.push_back({false, r, r->receiveData(), r->errCode()});
  }
  size_t completedCount() const {
    size_t n = 0;
    for (const auto& c : calls) n += c.completed ? 1 : 0;
    return n;
  }
};

}  // namespace networktest
