/*
 * Tests XROnlineParmManager, a shared manager from shareManager() that fetches a parameter file (a
 * JSON array of key and value objects) from the online_param_base setting plus nokaru_rd1 and
 * answers typed getters from it. Each test uses the full file of the routes or its own from
 * serve(), then waits in loaded() until bLoadConfig turns true. destroy() drops the shared
 * manager, so the next shareManager() fetches anew with fresh retry attempts, while values that
 * outlast a manager live in UserDefaults. A second fixture checks ToolUtility switches read from
 * analytics values through an installed reader.
 */
#include <fstream>

#include <nlohmann/json.hpp>

#include <base/Notifications.h>
#include <base/UserDefaults.h>
#include <svc/Analytics.h>

#include "Ads/Records/VQURLType.h"
#include "Ads/Records/XRAdPercent.h"
#include "src/Utilites/Network/NetworkTestSupport.h"
#include "Utilites/Network/XROnlineParmManager.h"
#include "Utilites/ToolUtility.h"

using networktest::NetworkTest;

namespace {

class XROnlineParmManager_ : public NetworkTest {
 protected:
  // Serves `entries` (key, value) as the parameter file under /params/t.
  void serve(const std::vector<std::pair<std::string, std::string>>& entries) {
    // Each pair becomes one {"key", "value"} object, the shape the manager reads from the array.
    nlohmann::json file = nlohmann::json::array();
    for (const auto& [k, v] : entries) file.push_back({{"key", k}, {"value", v}});
    server.setJson("/params/t/nokaru_rd1", file.dump());
    // The base is read when the manager fetches, so tests call serve before the manager exists or
    // after destroy.
    base::Settings::set("online_param_base", server.url("/params/t"));
  }
  XROnlineParmManager& loaded() {
    auto& m = XROnlineParmManager::shareManager();
    // EXPECT rather than ASSERT, so the reference comes back even after the 10 s run out and the
    // getter checks fail on their own.
    EXPECT_TRUE(runUntil([&] { return m.bLoadConfig(); }, 10));
    return m;
  }
  // The store switch key carries the displayed app version, so a file only affects the version
  // named in its key.
  static std::string storeKey() { return "vq_bOnAppStore_" + ToolUtility::appVersionNumberDisplayString(); }
};

TEST_F(XROnlineParmManager_, LoadsTheFullFileAndAnswersEveryGetter) {
  int posted = 0;
  // The notification must come once, with no object and null userInfo.
  auto obs = base::NotificationCenter::defaultCenter().addObserver("onlineConfigFinishedNoti", nullptr,
                                                                   [&](const base::Notification& n) {
                                                                     ++posted;
                                                                     EXPECT_EQ(n.object, nullptr);
                                                                     EXPECT_TRUE(n.userInfo().is_null());
                                                                   });
  auto& m = loaded();
  EXPECT_EQ(posted, 1);
  auto hits = server.journalFor("/params/full/nokaru_rd1");
  ASSERT_EQ(hits.size(), 1u);
  EXPECT_EQ(hits[0].param("appid"), std::optional<std::string>("nokaru_rd1"));  // the common arguments

  auto key = m.getRandomMogoKey();
  ASSERT_TRUE(key);
  // Any of the file's three keys may be picked at random.
  EXPECT_TRUE(*key == "mogo-key-a" || *key == "mogo-key-b" || *key == "mogo-key-c") << *key;
  EXPECT_TRUE(m.bRandomMogoMode());
  ASSERT_TRUE(m.getURLType());
  EXPECT_TRUE(m.getURLType()->bAppstore());
  EXPECT_EQ(m.getURLType()->appID(), "1088923577");
  EXPECT_EQ(m.getAdName(), std::optional<std::string>("Comic edition"));
  EXPECT_EQ(m.getAdURL(), std::optional<std::string>("http://127.0.0.1/comic"));
  EXPECT_EQ(m.getAdId(), std::optional<std::string>("comic_app_01"));
  EXPECT_EQ(m.getLatestVersion(), std::optional<std::string>("2.3.1"));
  EXPECT_EQ(m.getUpdateMessage(), std::optional<std::string>("A newer version is ready."));
  EXPECT_EQ(m.getUpdateURL(), std::optional<std::string>("http://127.0.0.1/update"));
  EXPECT_TRUE(m.bTailAdView());
  EXPECT_TRUE(m.bSecondClick());  // rate 100
  auto percent = m.getAdPercent();
  ASSERT_TRUE(percent);
  EXPECT_EQ(percent->screenAdPercent(), 30);
  EXPECT_EQ(percent->gdtNativePercent(), 20);
  EXPECT_EQ(percent->vqNativePercent(), 50);
  EXPECT_NE(m.getAdPercent(), percent);  // a new record at every call
  EXPECT_EQ(m.getGDTAppId(), "1105500001");
  EXPECT_EQ(m.getGDTNativeId(), "5000000000000001");
  EXPECT_EQ(m.getGDTScreenId(), "6000000000000002");
  EXPECT_EQ(m.getBDAppId(), "e1f2a3b4");
  EXPECT_EQ(m.getBDNativeId(), "7777001");
  EXPECT_EQ(m.getAppCenterIconURL(), std::optional<std::string>("http://127.0.0.1/images/appcenter.png"));
  // Loading also stores the app id in UserDefaults, which a later manager falls back to.
  EXPECT_EQ(base::UserDefaults::standard().stringForKey("gdtAppid"), std::optional<std::string>("1105500001"));
  m.getOnlineParm();  // a loaded manager never fetches again
  runUntilIdle();
  EXPECT_EQ(server.hits("/params/full/nokaru_rd1"), 1);
  // The store switch key depends on the displayed version, so this check is limited to version
  // 1.0.0.
  if (ToolUtility::appVersionNumberDisplayString() == "1.0.0") {
    EXPECT_TRUE(ToolUtility::bAppstoreOnline());
  }
}

TEST_F(XROnlineParmManager_, GettersWithoutUsableValues) {
  // Each value is present but unusable: an empty array, text with leading spaces, JSON that does
  // not parse, an empty id, a rate of 0, an array where an object is read, a one-character id and
  // a store switch of 0.
  serve({{"mogo_keys", "[       ]"},
         {"bmogoRandom", "  0yes"},
         {"ad_ext", "{\"a\"}"},
         {"ad_url", "abc"},
         {"ad_id", ""},
         {"bTailAdView", "yes"},
         {"second_click_rate", "0"},
         {"ad_percent", "[1, 2]"},
         {"gdtAppid", "7"},
         {storeKey(), "0"}});
  auto& m = loaded();
  EXPECT_EQ(m.getRandomMogoKey(), std::nullopt);
  EXPECT_FALSE(m.bRandomMogoMode());
  EXPECT_EQ(m.getURLType(), nullptr);
  EXPECT_EQ(m.getAdURL(), std::nullopt);
  EXPECT_EQ(m.getAdId(), std::nullopt);
  EXPECT_EQ(m.getAdName(), std::nullopt);
  EXPECT_EQ(m.getLatestVersion(), std::nullopt);
  EXPECT_FALSE(m.bTailAdView());
  EXPECT_FALSE(m.bSecondClick());
  EXPECT_EQ(m.getAdPercent(), nullptr);
  EXPECT_FALSE(m.bOnAppStore());
  EXPECT_EQ(m.getGDTAppId(), "2097648253");  // one character is not a value
  EXPECT_EQ(m.getGDTNativeId(), "7261840956372815");
  EXPECT_EQ(m.getGDTScreenId(), "4917352806183647");
  EXPECT_EQ(m.getBDAppId(), "9158304");
  EXPECT_EQ(m.getBDNativeId(), "9d4a2c61");
}

TEST_F(XROnlineParmManager_, MogoKeysNeverReachAModuloByZero) {
  struct Row {
    std::string value;
    std::optional<std::string> picked;
  };
  // Empty arrays, text that is not JSON, an object, a bare number and a one-character key give no
  // key; numbers in the array come back as text, so 17 gives "17".
  std::vector<Row> rows = {
      {"[       ]", std::nullopt},  {"not json at all", std::nullopt}, {"{\"a\": 1, \"b\": 2}", std::nullopt},
      {"1234567890", std::nullopt}, {"[\"x\"]", std::nullopt},         {"[\"only-key\"]", "only-key"},
      {"[  17, 17  ]", "17"}};
  for (const auto& row : rows) {
    SCOPED_TRACE(row.value);
    // Each row needs a new manager, as a loaded one never fetches again.
    XROnlineParmManager::destroy();
    serve({{"mogo_keys", row.value}});
    EXPECT_EQ(loaded().getRandomMogoKey(), row.picked);
  }
  // randomFromCount answers 0 for a count of 0, a negative count or 1, so picking a key never
  // divides by zero.
  EXPECT_EQ(XROnlineParmManager::randomFromCount(0), 0);
  EXPECT_EQ(XROnlineParmManager::randomFromCount(-3), 0);
  EXPECT_EQ(XROnlineParmManager::randomFromCount(1), 0);
}

TEST_F(XROnlineParmManager_, UnusableAnswersAndFailuresUseSevenAttemptsInAll) {
  struct Row {
    const char* name;
    std::function<void()> arrange;
  };
  // An answer that is a JSON object and not an array counts as unusable, just as a 500 does.
  std::vector<Row> rows = {
      {"object answer", [&] { server.setJson("/params/bad/nokaru_rd1", R"({"key": "a", "value": "b"})"); }},
      {"server error", [&] { server.setKnobs("/params/bad/nokaru_rd1", {.status = 500}); }},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    XROnlineParmManager::destroy();
    server.clearJournal();
    row.arrange();
    base::Settings::set("online_param_base", server.url("/params/bad"));
    auto& m = XROnlineParmManager::shareManager();
    // One second after creation only the first try has hit the server.
    runUntilIdle();
    runFor(1);
    runUntilIdle();
    EXPECT_EQ(server.hits("/params/bad/nokaru_rd1"), 1) << "the tries are not made back to back";
    // 2 + 4 + 8 + 16 + 32 + 60 s of pauses bring the six retries.
    runFor(125);
    runUntilIdle();
    EXPECT_EQ(server.hits("/params/bad/nokaru_rd1"), 7);
    // Ten more minutes bring no eighth try: all seven attempts are spent.
    runFor(600);
    runUntilIdle();
    EXPECT_EQ(server.hits("/params/bad/nokaru_rd1"), 7) << "and no more";
    // After spending every attempt the manager stays unloaded and its getters stay empty.
    EXPECT_FALSE(m.bLoadConfig());
    EXPECT_EQ(m.getLatestVersion(), std::nullopt);
  }
  // A fresh manager fetches again with fresh attempts; failures then a good file load.
  server.clearKnobs();
  server.clearJournal();
  XROnlineParmManager::destroy();
  // The first three answers fail and the fourth gets the full file, hence four hits in all.
  server.setKnobs("/params/full/nokaru_rd1", {.failFirst = 3});
  base::Settings::set("online_param_base", server.url("/params/full"));
  auto& m = XROnlineParmManager::shareManager();
  runFor(20);  // pauses of 2, 4 and 8 s
  EXPECT_TRUE(runUntil([&] { return m.bLoadConfig(); }, 10));
  EXPECT_EQ(server.hits("/params/full/nokaru_rd1"), 4);
  EXPECT_EQ(m.getLatestVersion(), std::optional<std::string>("2.3.1"));
}

TEST_F(XROnlineParmManager_, ScrambledFileLoads) {
  // The server scrambles the full file; the manager must still read it.
  server.setKnobs("/params/full/nokaru_rd1", {.scramble = true});
  auto& m = loaded();
  EXPECT_EQ(m.getUpdateURL(), std::optional<std::string>("http://127.0.0.1/update"));
}

TEST_F(XROnlineParmManager_, ObserversSeeValuesBeforeTheTargetAndTheFlag) {
  // Each flag starts opposite to what is expected, so an observer that never runs fails the test.
  bool sawValue = false, sawType = true, sawFlag = true;
  auto obs = base::NotificationCenter::defaultCenter().addObserver("onlineConfigFinishedNoti", nullptr,
                                                                   [&](const base::Notification&) {
                                                                     auto& m = XROnlineParmManager::shareManager();
                                                                     sawValue = m.getAdName().has_value();
                                                                     sawType = m.getURLType() != nullptr;
                                                                     sawFlag = m.bLoadConfig();
                                                                   });
  // Inside the notification the values are readable, but getURLType is still null and bLoadConfig
  // false: both are set after posting.
  auto& m = loaded();
  EXPECT_TRUE(sawValue);
  EXPECT_FALSE(sawType);
  EXPECT_FALSE(sawFlag);
  EXPECT_TRUE(m.getURLType());
}

TEST_F(XROnlineParmManager_, StoreReviewSwitchLatchesForGood) {
  // A switch of 1 turns bOnAppStore on and stores vq_bOnAppStore in UserDefaults.
  serve({{storeKey(), "1"}});
  EXPECT_TRUE(loaded().bOnAppStore());
  EXPECT_TRUE(base::UserDefaults::standard().boolForKey("vq_bOnAppStore"));
  // A later file with 0 does not turn the switch off again.
  XROnlineParmManager::destroy();
  serve({{storeKey(), "0"}});
  EXPECT_TRUE(loaded().bOnAppStore());
  EXPECT_TRUE(ToolUtility::bAppstoreOnline());
}

TEST_F(XROnlineParmManager_, AdIdsRememberTheLastOnlineValue) {
  // A value of one character is not used, so the remembered value wins.
  base::UserDefaults::standard().setString("gdtAppid", "remembered");
  serve({{"gdtAppid", "x"}});
  EXPECT_EQ(loaded().getGDTAppId(), "remembered");
  XROnlineParmManager::destroy();
  // A usable value replaces the remembered one, and a file without the key keeps it.
  serve({{"gdtAppid", "newer"}});
  EXPECT_EQ(loaded().getGDTAppId(), "newer");
  XROnlineParmManager::destroy();
  serve({});
  EXPECT_EQ(loaded().getGDTAppId(), "newer");
  // Before any file the remembered value, else the built-in default (a setting may replace it).
  base::UserDefaults::standard().remove("baiduAppid");
  // Without a remembered value, a setting replaces the built-in default of the getter.
  base::Settings::set("ad_default_baiduAppid", "cfg-default");
  EXPECT_EQ(XROnlineParmManager::shareManager().getBDAppId(), "cfg-default");
}

TEST_F(XROnlineParmManager_, DestroyCancelsTheFetch) {
  // The 0.5 s delay keeps the fetch in flight when destroy runs right after creation.
  server.setKnobs("/params/full/nokaru_rd1", {.delay = 0.5});
  XROnlineParmManager::shareManager();
  XROnlineParmManager::destroy();
  runFor(1.5);
  runUntilIdle();
  // The first try may already have reached the server, but destroy stops any retry.
  EXPECT_LE(server.hits("/params/full/nokaru_rd1"), 1);
  auto& m = loaded();  // a new manager fetches anew
  EXPECT_TRUE(m.bLoadConfig());
}

class ToolUtilitySwitches_ : public NetworkTest {
 protected:
  // Writes the values to a file in the test's home and points the analytics setting at it before
  // the update reads it.
  void useAnalyticsValues(const nlohmann::json& values) {
    auto file = home() / "online_config.json";
    std::ofstream(file) << values.dump();
    base::Settings::set("analytics_config_file", file.string());
    svc::Analytics::updateOnlineConfig();
    // As the program's start-up does: the maker's host is read from the analytics values.
    ToolUtility::setOnlineParameterReader([](const std::string& key) { return svc::Analytics::getConfigParams(key); });
    runUntilIdle();
  }
};

TEST_F(ToolUtilitySwitches_, ReadTheAnalyticsValues) {
  // "x" is not taken as a host, so the maker API base is used, and "0" and "2" turn their switches
  // off.
  useAnalyticsValues({{"Host_new", "x"}, {"bShouldReview", "0"}, {"bUseNativeScreenAd", "2"}});
  EXPECT_EQ(ToolUtility::vaquelHostURL(), ToolUtility::makerApiBase());
  EXPECT_FALSE(ToolUtility::bShouldReview());
  EXPECT_FALSE(ToolUtility::bReadingNativeScreenAd());
  // A real URL is used as the host; "yes" and "1" turn the switches on.
  useAnalyticsValues({{"Host_new", "http://t.example"}, {"bShouldReview", "yes"}, {"bUseNativeScreenAd", "1"}});
  EXPECT_EQ(ToolUtility::vaquelHostURL(), "http://t.example");
  EXPECT_TRUE(ToolUtility::bShouldReview());
  EXPECT_TRUE(ToolUtility::bReadingNativeScreenAd());
}

}  // namespace
