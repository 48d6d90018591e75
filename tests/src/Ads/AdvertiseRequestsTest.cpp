#include <set>

#include <nlohmann/json.hpp>

#include <base/Hash.h>
#include <base/UserDefaults.h>

#include "Ads/AdShowObject.h"
#include "Ads/Records/VQAdvertiseApp.h"
#include "Ads/VQAdvertiseAppRequest.h"
#include "Ads/VQAdvertiseShowStatisticsRequest.h"
#include "Ads/VQAdvertiseStatisticsRequest.h"
#include "Ads/Records/VQURLType.h"
#include "Ads/Records/XRAdPercent.h"
#include "src/Utilites/Network/NetworkTestSupport.h"

using networktest::NetworkTest;
using networktest::Recorder;
using nlohmann::json;

namespace {

// Builds a record from any JSON value, object or not.
std::shared_ptr<VQAdvertiseApp> ad(const json& dict) { return JWBaseDataObject::withDictionary<VQAdvertiseApp>(dict); }

TEST(VQAdvertiseApp, ReadsKeysOfTheRightKindOnly) {
  auto full = ad(json::parse(R"({"id": 12, "name": "N", "cover": "http://c/1.png", "points": 30, "link": "http://l",
    "app_id": "a1", "gen_type": 60, "weight": 4, "gmt_create": "2015-06-01T10:20:30", "ext_info_1": "e1",
    "ext_info_2": "e2", "ext_info_3": "{\"appstore\": true, \"shortlink\": 1, \"appid\": \"99\"}", "clicked": 1})"));
  EXPECT_EQ(full->aId(), 12u);
  EXPECT_EQ(full->name(), "N");
  EXPECT_EQ(full->coverURL(), "http://c/1.png");
  EXPECT_EQ(full->point(), 30);
  EXPECT_EQ(full->appURL(), "http://l");
  EXPECT_EQ(full->appId(), "a1");
  EXPECT_EQ(full->adType(), 60);
  EXPECT_EQ(full->weight(), 4);
  EXPECT_TRUE(full->clicked());
  // The key joins gen_type and id with an underscore: 60 and 12 give "60_12".
  EXPECT_EQ(full->strKey(), "60_12");
  // Only the date part of a "date T time" value is kept; a bare date gives none (see the later
  // test).
  EXPECT_EQ(full->getDate(), std::optional<std::string>("2015-06-01"));
  // The image cache name is the hash of the cover URL.
  EXPECT_EQ(full->getImgCacheName(), base::hashString("http://c/1.png"));
  // ext_info_3 is parsed as JSON into the link target; "shortlink": 1 counts as true.
  auto target = full->getURLType();
  ASSERT_TRUE(target);
  EXPECT_TRUE(target->bAppstore());
  EXPECT_TRUE(target->bShortLink());
  EXPECT_EQ(target->appID(), "99");

  // Every key has the wrong JSON kind, so each getter falls back: id 0, empty name, "0_0", not
  // clicked, no ext_info_3.
  auto wrong = ad(json::parse(R"({"id": "12", "name": 5, "gen_type": "60", "clicked": "yes", "ext_info_3": 7})"));
  EXPECT_EQ(wrong->aId(), 0u);
  EXPECT_EQ(wrong->name(), "");
  EXPECT_EQ(wrong->strKey(), "0_0");
  EXPECT_FALSE(wrong->clicked());
  EXPECT_EQ(wrong->extInfo3(), std::nullopt);
  // A dictionary that is an array yields the same defaults.
  EXPECT_EQ(ad(json::array())->strKey(), "0_0");
}

TEST(VQAdvertiseApp, EdgeCasesOfItsDerivedValues) {
  // No "gmt_create": ext_info_3 is still read.
  auto noDate = ad({{"ext_info_3", R"({"appstore": 1, "appid": "5"})"}, {"gen_type", 20}});
  EXPECT_TRUE(noDate->getURLType());
  EXPECT_EQ(noDate->getDate(), std::nullopt);
  EXPECT_EQ(noDate->strKey(), "20_0");
  EXPECT_EQ(ad({{"gmt_create", "2015-06-01"}})->getDate(), std::nullopt);

  struct Row {
    const char* ext3;
    bool target;
  };
  // Only a JSON object with content gives a target: an empty object, an array and unparsable text
  // give none.
  for (Row row : {Row{"{}", false}, Row{"[1, 2, 3]", false}, Row{"not json", false}, Row{"{\"appid\": \"1\"}", true}}) {
    SCOPED_TRACE(row.ext3);
    EXPECT_EQ(ad({{"ext_info_3", row.ext3}})->getURLType() != nullptr, row.target);
  }

  // Image URLs come only from gen_type 80 with a non-empty list; a list under gen_type 10 is not
  // read.
  auto slot10 = ad({{"gen_type", 10}, {"ext_info_1", R"(["http://a"])"}});
  EXPECT_EQ(slot10->getImgURLs(), std::nullopt);
  auto slot80 = ad({{"gen_type", 80}, {"ext_info_1", R"(["http://a", "http://b"])"}});
  EXPECT_EQ(slot80->getImgURLs(), (std::optional<std::vector<std::string>>{{"http://a", "http://b"}}));
  EXPECT_EQ(ad({{"gen_type", 80}, {"ext_info_1", "[]"}})->getImgURLs(), std::nullopt);

  // A record made directly: "12" leaves ext_info_3 unset, while "123" builds an App Store target
  // that is not a short link.
  VQAdvertiseApp app;
  app.setiTunesID("12");
  EXPECT_EQ(app.extInfo3(), std::nullopt);
  app.setiTunesID("123");
  ASSERT_TRUE(app.getURLType());
  EXPECT_TRUE(app.getURLType()->bAppstore());
  EXPECT_FALSE(app.getURLType()->bShortLink());
  EXPECT_EQ(app.getURLType()->appID(), "123");
}

TEST(VQAdvertiseApp, WritesBackWhatItRead) {
  auto original = ad({{"id", 7},
                      {"name", "n"},
                      {"gen_type", 50},
                      {"points", 3},
                      {"weight", 2},
                      {"clicked", true},
                      {"ext_info_1", "{\"width\": 1}"},
                      {"ext_info_3", "x"}});
  // ext_info_2 is written as "" though it was never given, and clicked stays a bool. Reading the
  // proxy back writes the same JSON.
  auto proxy = original->proxyForJson();
  ASSERT_TRUE(proxy);
  EXPECT_EQ((*proxy)["ext_info_2"], "");
  EXPECT_EQ((*proxy)["clicked"], true);
  auto copy = ad(*proxy);
  EXPECT_EQ(copy->proxyForJson(), proxy);
  // ext_info_1 and ext_info_3 are left out when unset, unlike ext_info_2.
  auto bare = ad({{"id", 1}})->proxyForJson();
  EXPECT_FALSE(bare->contains("ext_info_1"));
  EXPECT_FALSE(bare->contains("ext_info_3"));

  // A numeric appid is of the wrong kind and reads as "".
  EXPECT_EQ(JWBaseDataObject::withDictionary<VQURLType>(json{{"appid", 3}})->appID(), "");
  // A string "vaquel" and a missing "gdt_native" both read as 0.
  auto percent = JWBaseDataObject::withDictionary<XRAdPercent>(json{{"gdt_interstitial", 40}, {"vaquel", "50"}});
  EXPECT_EQ(percent->screenAdPercent(), 40);
  EXPECT_EQ(percent->vqNativePercent(), 0);
  EXPECT_EQ(percent->gdtNativePercent(), 0);
}

TEST(VQInviteCode, ACodeIsAWholeNumberThatAnIntegerHoldsOrNone) {
  struct Case {
    nlohmann::json value;
    std::string code;
  };
  // Out-of-range numbers, a numeric string and a fraction all give no code; 123456.0 is whole and
  // gives "123456".
  for (const auto& c : std::vector<Case>{
           {1e300, ""}, {-1e300, ""}, {"1e300", ""}, {123456.0, "123456"}, {12.5, ""}, {987654321, "987654321"}})
    EXPECT_EQ(JWBaseDataObject::withDictionary<VQInviteCode>(nlohmann::json{{"invite_code", c.value}})->inviteCode(),
              c.code)
        << c.value;
}

class VQAdvertiseAppInstalled : public base::testing::TestEnvironment {};

TEST_F(VQAdvertiseAppInstalled, FlagIsKeyedByTheNameHash) {
  auto app = ad({{"name", "Some app"}});
  EXPECT_FALSE(app->bInstalled());
  // The flag is stored under the hash of the app's name, so records with the same name share it.
  app->setInstalled();
  EXPECT_TRUE(app->bInstalled());
  EXPECT_TRUE(base::UserDefaults::standard().boolForKey(base::hashString("Some app")));
}

class VQAdvertiseAppRequest_ : public NetworkTest {};

TEST_F(VQAdvertiseAppRequest_, ListsHouseAdsOfTheAskedSlots) {
  auto rec = std::make_shared<Recorder>();
  // Arguments are page, page size and a slot type, or a list of types.
  auto single = VQAdvertiseAppRequest::create(1, 100, 0);
  single->setDelegate(rec);
  single->start();
  // A list is sent comma-joined in the order given, duplicates and 0 included.
  auto many = VQAdvertiseAppRequest::create(1, 100, std::vector<int64_t>{20, 30, 40, 0, 60, 10, 80});
  many->setDelegate(rec);
  many->start();
  ASSERT_TRUE(runUntil([&] { return rec->calls.size() == 2; }));
  for (const auto& c : rec->calls) EXPECT_TRUE(c.completed);

  auto ads = single->advertiseApps();
  ASSERT_EQ(ads.size(), 2u);
  EXPECT_EQ(ads[0]->name(), "Recommended reader");
  EXPECT_EQ(ads[0]->coverURL(), server.url("/images/cover.png"));
  EXPECT_EQ(ads[1]->appId(), "nokaru_rd1");
  EXPECT_EQ(many->advertiseApps().size(), 5u);  // every slot of the fixture but 50

  auto hits = server.journalFor("/api/generalize");
  ASSERT_EQ(hits.size(), 2u);
  std::set<std::string> types;
  for (const auto& h : hits) {
    EXPECT_EQ(h.param("page"), std::optional<std::string>("1"));
    EXPECT_EQ(h.param("psize"), std::optional<std::string>("100"));
    EXPECT_EQ(h.param("appid"), std::optional<std::string>("nokaru_rd1"));
    types.insert(h.param("type").value_or("?"));
  }
  EXPECT_EQ(types, (std::set<std::string>{"0", "20,30,40,0,60,10,80"}));
  // A one-element list is sent as just that type.
  EXPECT_EQ(VQAdvertiseAppRequest::create(1, 100, std::vector<int64_t>{50})->getArguments().at("type"), "50");
}

TEST_F(VQAdvertiseAppRequest_, StatisticsPostTheIdsOrNoGid) {
  struct Row {
    std::shared_ptr<JWRequest> request;
    const char* path;
    const char* key;
    const char* value;
  };
  // A missing id and an empty one both post "no_gid".
  std::vector<Row> rows = {
      {VQAdvertiseStatisticsRequest::create("app_7"), "/api/advertise_statistics", "gid", "app_7"},
      {VQAdvertiseStatisticsRequest::create(std::nullopt), "/api/advertise_statistics", "gid", "no_gid"},
      {VQAdvertiseStatisticsRequest::create(""), "/api/advertise_statistics", "gid", "no_gid"},
      {VQAdvertiseShowStatisticsRequest::create("a,b"), "/api/ad_show_statistics", "gids", "a,b"},
      {VQAdvertiseShowStatisticsRequest::create(std::nullopt), "/api/ad_show_statistics", "gids", "no_gid"},
  };
  for (auto& row : rows) {
    SCOPED_TRACE(std::string(row.path) + " " + row.value);
    server.clearJournal();
    std::weak_ptr<JWRequest> watch = row.request;
    row.request->start();
    row.request.reset();  // fire and forget: the sender keeps it until it ends
    // Waits for the one POST and for the request itself to be released once it ends.
    ASSERT_TRUE(runUntil([&] { return server.hits(row.path) == 1 && watch.expired(); }));
    auto hit = server.journalFor(row.path).at(0);
    EXPECT_EQ(hit.method, "POST");
    EXPECT_EQ(hit.param(row.key), std::optional<std::string>(row.value));
    // Every statistics POST also carries format=json.
    EXPECT_EQ(hit.param("format"), std::optional<std::string>("json"));
  }
}

}  // namespace
