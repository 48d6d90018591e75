#pragma once
// What the download tests share: a loopback stand-in with the maker's and the download routes,
// the maker's base pointed at it, the network up, the download folders prepared, and a
// recorder of "DownloadStateChangedNotification".
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"

#include <memory>
#include <string>
#include <vector>

#include <base/Files.h>
#include <base/Json.h>
#include <base/Notifications.h>
#include <base/Settings.h>
#include <gfx/FontRegistry.h>
#include <gtest/gtest.h>
#include <standin/DownloadRoutes.h>
#include <standin/MakerRoutes.h>
#include <standin/StandinServer.h>
#include <ui/testing/Harness.h>

#include "ReadCore/Library/JWBookManager.h"
#include "Shell/Registration.h"
#include "Store/JWDownloader.h"
#include "Store/JWResourceDownloadManagement.h"
#include "Store/Records/VQBookDetail.h"
#include "Utilites/JWNetworkStatusManagement.h"
#include "Utilites/ToolUtility.h"
#include "Utilites/NotificationNames.h"

namespace downloadtest {

inline const bool kIsolatedFonts = [] {
  base::testing::addSetUpHook([] { gfx::FontRegistry::useIsolatedFontSet(); });
  return true;
}();

// One post of the download notification: whether it carried the failure object, and its
// user info.
struct StatePost {
  bool failed = false;
  base::Json userInfo;
};

class DownloadTest : public ui::testing::UITest {
 protected:
  void SetUp() override {
    UITest::SetUp();
    ASSERT_GT(server.start(), 0);
    standin::installMakerRoutes(server);
    standin::installDownloadRoutes(server);
    server.setJson("/p/nokaru_rd1", "[]");
    base::Settings::set("online_param_base", server.url("/p"));
    base::Settings::set("maker_api_base", server.baseUrl());
    base::Settings::set("network_status", "wifi");
    registerImplementations();
    JWNetworkStatusManagement::setStatusReader([] { return 2u; });
    JWDownloader::prepareDownloadDirectory();
    JWResourceDownloadManagement::prepareDownloadDirectory();
    observation = base::NotificationCenter::defaultCenter().addObserver(
        notify::kDownloadStateChanged, nullptr, [this](const base::Notification& n) {
          posts.push_back({n.object == &JWDownloader::failedStatusObject(), n.userInfo()});
        });
  }
  void TearDown() override {
    observation.reset();
    UITest::TearDown();
    server.stop();
  }

  // The record the maker's server gives for a book of the download catalogue.
  std::shared_ptr<VQBookDetail> detail(int64_t id) {
    auto text = base::readFile(server.catalogue() / "maker" / "download_books.json");
    auto all = base::parseJsonLenient(*text);
    for (const auto& b : (*all)["books"]) {
      if (b["id"].get<int64_t>() == id) {
        auto d = std::make_shared<VQBookDetail>();
        d->initWithDictionary(b);
        return d;
      }
    }
    ADD_FAILURE() << "no book " << id << " in the catalogue";
    return std::make_shared<VQBookDetail>();
  }
  std::string catalogueFile(const std::string& relative) { return *base::readFile(server.catalogue() / relative); }

  static std::string downloads() { return JWDownloader::downloadsDirectory(); }
  static std::string downloading() { return JWDownloader::downloadingDirectory(); }
  // Runs until the manager holds no request (real network, virtual clock).
  bool runUntilIdleManager(JWDownloader& m, double seconds = 20) {
    return runUntil([&] { return m.numberOfRequests() == 0; }, seconds);
  }
  bool failedPosted() const {
    for (const auto& p : posts)
      if (p.failed) return true;
    return false;
  }
  const StatePost* lastFailure() const {
    for (auto it = posts.rbegin(); it != posts.rend(); ++it)
      if (it->failed) return &*it;
    return nullptr;
  }
  bool shelfHas(const std::string& name) const {
    for (const auto& b : JWBookManager::manager().allBooks())
      if (b->bookName() == name) return true;
    return false;
  }

  standin::StandinServer server;
  base::Observation observation;
  std::vector<StatePost> posts;
};

}  // namespace downloadtest
