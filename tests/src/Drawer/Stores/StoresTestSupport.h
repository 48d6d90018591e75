#pragma once
// What the tests of the drawer edition's stores share: the store fixture (stand-in with the
// maker's routes, the catalogue, network A's ads, a navigation stack) plus the older stores'
// routes, the ZS service's and the YS service's routes, every base pointed at the stand-in,
// and a recorder that runs one request to its callback.
#include <standin/DrawerStoreRoutes.h>
#include <standin/YsRoutes.h>
#include <standin/ZsRoutes.h>

#include "src/Store/StoreTestSupport.h"
#include "src/Utilites/Network/RequestRecorder.h"

namespace storestest {

class DrawerStoreTest : public storetest::StoreTest {
 protected:
  void SetUp() override {
    StoreTest::SetUp();
    // Before the ZS routes: the ZS book pages of the catalogue's books.
    standin::installDrawerStoreRoutes(server);
    standin::installZsRoutes(server);
    standin::installYsRoutes(server);
    base::Settings::set("zs_domain_word", "zsvcbook");
    base::Settings::set("zs_api_base", server.url("/zsvcbook/api"));
    base::Settings::set("zs_chapter_base", server.url("/zsvcbook/chapter/"));
    base::Settings::set("zs_image_base", server.url("/zsvcbook/img"));
    base::Settings::set("ys_host_base", server.url("/ysvc/"));
  }

  // The analytics service's online configuration: the native-ad switch on plus `values`.
  void useConfig(nlohmann::json values) {
    values["bBookStoreNativeAd"] = "1";
    server.setJson("/analytics/online_config", values.dump());
    svc::Analytics::updateOnlineConfig();
    ASSERT_TRUE(runUntil([&] {
      for (const auto& [key, value] : values.items())
        if (svc::Analytics::getConfigParams(key) != std::optional<std::string>(value.get<std::string>())) return false;
      return true;
    }));
  }

  // Starts the request and runs the main loop until its callback arrived (kept in `last`).
  bool run(const std::shared_ptr<JWRequest>& r) {
    auto rec = std::make_shared<requesttest::Recorder>();
    r->setDelegate(rec);
    r->start();
    bool done = waitFor([&] { return !rec->calls.empty(); });
    last = rec->calls.empty() ? requesttest::Recorder::Call{} : rec->calls.back();
    return done;
  }

  // The one request the stand-in saw on `path` (fails the test otherwise).
  standin::JournalEntry only(const std::string& path) const {
    auto hits = server.journalFor(path);
    EXPECT_EQ(hits.size(), 1u) << path;
    return hits.empty() ? standin::JournalEntry{} : hits.back();
  }

  requesttest::Recorder::Call last;
};

}  // namespace storestest
