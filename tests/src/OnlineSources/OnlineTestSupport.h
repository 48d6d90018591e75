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
#include "Utilites/JWNetworkStatusManagement.h"
#include "Utilites/Network/JWRequest.h"

namespace onlinetest {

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
    JWOnlineBookParser::registerParsers([] { return VQOnlineParser::onlineParser(); },
                                        [] { return ZSOnlineParser::onlineParser(); });
  }
  void TearDown() override {
    JWOnlineBookParser::resetRegistrations();
    TestEnvironment::TearDown();
    server.stop();
  }

  standin::StandinServer server;
};

// Records every callback with the request it named.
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
};

}  // namespace onlinetest
