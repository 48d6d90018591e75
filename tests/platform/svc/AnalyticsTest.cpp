#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#include <base/Files.h>
#include <base/Notifications.h>
#include <base/Sandbox.h>
#include <base/Settings.h>
#include <base/Shared.h>
#include <base/testing/TestEnvironment.h>
#include <standin/StandinServer.h>
#include <svc/Analytics.h>

using svc::Analytics;

namespace {

class Analytics_ : public base::testing::TestEnvironment {
 protected:
  void SetUp() override {
    TestEnvironment::SetUp();
    ASSERT_GT(server.start(), 0);
    observation = base::NotificationCenter::defaultCenter().addObserver(
        svc::kOnlineConfigDidFinishedNotification, nullptr, [this](const base::Notification&) { ++posts; });
  }
  void TearDown() override {
    // The observer is dropped first so that nothing posted during teardown reaches posts.
    observation.reset();
    TestEnvironment::TearDown();
    server.stop();
  }
  standin::StandinServer server;
  base::Observation observation;
  int posts = 0;
};

TEST_F(Analytics_, ValuesByKeyFromTheStandinWithTheFinishNotificationOnALaterTurn) {
  base::Settings::set("analytics_config_url", server.url("/analytics/online_config"));
  Analytics::startWithAppkey("a10b60298dc051a2f8c5dde6", 1, "");
  Analytics::updateOnlineConfig();
  // Nothing is posted inside the call: the finish notification comes only on a later turn of the
  // loop.
  EXPECT_EQ(posts, 0);
  ASSERT_TRUE(runUntil([&] { return posts > 0; }));
  // Draining the loop after the first post shows that one refresh posts exactly once.
  runUntilIdle();
  EXPECT_EQ(posts, 1);
  EXPECT_EQ(Analytics::getConfigParams("bBookStoreNativeAd"), "1");
  EXPECT_EQ(Analytics::getConfigParams("nativeBannerPercent"), "{\"vaquel\": 100, \"baidu\": 0}");
  // A key present with an empty value gives an empty string, unlike an unknown key, which gives no
  // value at all.
  EXPECT_EQ(Analytics::getConfigParams("Host_new"), "");
  EXPECT_FALSE(Analytics::getConfigParams("no such key"));
  // The fetch asks for the whole document, with no Range header.
  EXPECT_FALSE(server.journalFor("/analytics/online_config").at(0).header("Range"));
}

TEST_F(Analytics_, FailedRefreshKeepsTheValuesHeldAndPostsNothing) {
  base::Settings::set("analytics_config_url", server.url("/analytics/online_config"));
  // No startWithAppkey here: a refresh still runs and posts without the client being started.
  Analytics::updateOnlineConfig();
  ASSERT_TRUE(runUntil([&] { return posts == 1; }));
  server.setKnobs("/analytics/online_config", {.status = 500});
  Analytics::updateOnlineConfig();
  runUntilIdle();
  // The failed refresh posts nothing, and the value from the first fetch is still there.
  EXPECT_EQ(posts, 1);
  EXPECT_EQ(Analytics::getConfigParams("bBookStoreNativeAd"), "1");
  // Kept for the next start of the program.
  base::resetSharedInstances();
  EXPECT_EQ(Analytics::getConfigParams("bBookStoreNativeAd"), "1");
}

TEST_F(Analytics_, FileSourceGivesEveryValueAsText) {
  auto file = home() / "config.json";
  ASSERT_TRUE(base::writeFile(file, R"({"s": "x", "n": 3, "b": true, "o": {"a": 1}, "a": ["t"], "z": null})"));
  base::Settings::set("analytics_config_file", file.string());
  Analytics::updateOnlineConfig();
  // A file source also posts only on a later turn, never inside the call.
  EXPECT_EQ(posts, 0);
  runUntilIdle();
  EXPECT_EQ(posts, 1);
  struct Row {
    const char* key;
    std::optional<std::string> value;
  };
  // Values that are not strings come back as compact JSON text, e.g. {"a": 1} as {"a":1}, and a
  // JSON null reads as no value.
  for (const Row& row : {Row{"s", "x"}, Row{"n", "3"}, Row{"b", "true"}, Row{"o", "{\"a\":1}"}, Row{"a", "[\"t\"]"},
                         Row{"z", std::nullopt}}) {
    SCOPED_TRACE(row.key);
    EXPECT_EQ(Analytics::getConfigParams(row.key), row.value);
  }
}

TEST_F(Analytics_, NamedEventsGoToTheLogInTheDataFolder) {
  // An event sent before startWithAppkey is dropped and never reaches the log.
  Analytics::event("dropped");  // not started yet
  Analytics::startWithAppkey("a10b60298dc051a2f8c5dde6", 1, "");
  Analytics::event("reading");
  Analytics::event("bookDownload", "a\tlabel\nwith breaks");
  // loggedEvents lists names only, in order; the label, with its tab and line break, adds no
  // entry.
  EXPECT_EQ(Analytics::loggedEvents(), (std::vector<std::string>{"reading", "bookDownload"}));
  EXPECT_EQ(Analytics::eventLogPath().parent_path().parent_path(), base::Sandbox::applicationSupport());
}

}  // namespace
