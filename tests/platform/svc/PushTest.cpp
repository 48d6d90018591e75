// The push, store-product and ad-network stand-ins.
#include <base/Files.h>
#include <base/testing/TestEnvironment.h>
#include <nlohmann/json.hpp>
#include <svc/AdNetworks.h>
#include <svc/Push.h>
#include <svc/StoreProducts.h>

namespace {

using PushStandin = base::testing::TestEnvironment;

// Registration answers through the callback on a later turn, never inside the call; runFor(0.1)
// gives it that turn.
TEST_F(PushStandin, RegistrationHandsOutOneKeptTokenOnALaterTurn) {
  std::string token;
  svc::Push::registerForRemoteNotificationTypes(7, [&](const std::string& t) { token = t; });
  EXPECT_TRUE(token.empty());
  runFor(0.1);
  // The token is 64 lowercase hexadecimal characters, and the type mask 7 is kept as it was
  // passed.
  ASSERT_EQ(token.size(), 64u);
  EXPECT_EQ(token.find_first_not_of("0123456789abcdef"), std::string::npos);
  EXPECT_EQ(svc::Push::registeredTypes(), 7u);
  // The same device keeps its token.
  EXPECT_EQ(svc::Push::deviceToken(), token);
  // Handing the same token back marks the device as holding a token.
  svc::Push::registerDeviceToken(token);
  EXPECT_TRUE(svc::Push::hasDeviceToken());
}

TEST_F(PushStandin, AliasesAreKeptOnlyWhenUsable) {
  struct Row {
    std::string alias;
    int result;
  };
  // Each row is an alias and the expected result code: the 32-character alias is accepted with 0,
  // while the empty alias and one of 41 characters are refused with 6002.
  for (const auto& row :
       std::vector<Row>{{"86FEFD28F9044D43B8F435AD6661EFEE", 0}, {"", 6002}, {std::string(41, 'a'), 6002}}) {
    SCOPED_TRACE(row.alias);
    int result = -1;
    svc::Push::setAlias(row.alias, [&](int r, const std::string&) { result = r; });
    // The result arrives on a later turn, so each row runs the loop before checking it.
    runFor(0.1);
    EXPECT_EQ(result, row.result);
    if (row.result == 0) {
      EXPECT_EQ(svc::Push::alias(), row.alias);
    }
  }
  // Refused aliases leave the last accepted one in place.
  EXPECT_EQ(svc::Push::alias(), "86FEFD28F9044D43B8F435AD6661EFEE");
}

TEST_F(PushStandin, PayloadFilesMustHoldAnObject) {
  auto good = home() / "push.json";
  auto bad = home() / "list.json";
  ASSERT_TRUE(base::writeFile(good, R"({"aps": {"alert": "hi"}, "params": {"pushtype": 0, "bookid": 3}})"));
  ASSERT_TRUE(base::writeFile(bad, "[1, 2]"));
  auto payload = svc::Push::readPayloadFile(good);
  ASSERT_TRUE(payload);
  EXPECT_EQ((*payload)["params"]["bookid"], 3);
  // expectErrorLog is armed before the call that should log the message.
  expectErrorLog("holds no JSON object");
  EXPECT_FALSE(svc::Push::readPayloadFile(bad));
  expectErrorLog("cannot read the payload file");
  // A missing file fails with the read error, not with the object error.
  EXPECT_FALSE(svc::Push::readPayloadFile(home() / "missing.json"));
  // A payload nested far too deeply is refused like any other that holds no object.
  const auto deep = home() / "deep.json";
  // 100000 opening brackets nested inside the object: the reader refuses it and logs the same
  // message as for the list.
  ASSERT_TRUE(base::writeFile(deep, "{\"aps\": " + std::string(100000, '[') + std::string(100000, ']') + "}"));
  expectErrorLog("holds no JSON object");
  EXPECT_FALSE(svc::Push::readPayloadFile(deep));
  EXPECT_EQ(svc::Push::deliveryNamed("background"), svc::Push::Delivery::Background);
  // An unknown delivery name gives no value.
  EXPECT_FALSE(svc::Push::deliveryNamed("later"));
}

TEST_F(PushStandin, StoreProductsLoadOnlyNumericIds) {
  std::vector<std::pair<std::string, bool>> answers;
  // Only the all-digit id loads; the callbacks arrive on a later turn, in request order, and every
  // id is recorded as requested, refused ones included.
  for (const char* id : {"1088923577", "abc", ""})
    svc::StoreProducts::loadProductWithIdentifier(id, [&](bool loaded, const svc::StoreProduct& p, const std::string&) {
      answers.emplace_back(p.identifier, loaded);
    });
  EXPECT_TRUE(answers.empty());
  runFor(0.1);
  EXPECT_EQ(answers, (std::vector<std::pair<std::string, bool>>{{"1088923577", true}, {"abc", false}, {"", false}}));
  EXPECT_EQ(svc::StoreProducts::requestedIdentifiers().size(), 3u);
}

TEST_F(PushStandin, AdNetworksKeepTheirConfiguration) {
  // Nothing is configured before configureNetworkA; afterwards each network gives back the fields
  // it was configured with.
  EXPECT_FALSE(svc::AdNetworks::isNetworkAConfigured());
  svc::AdNetworks::configureNetworkA({"a", "n", "i"});
  svc::AdNetworks::configureNetworkB({"b", "bn"});
  EXPECT_EQ(svc::AdNetworks::networkA().interstitialId, "i");
  EXPECT_EQ(svc::AdNetworks::networkB().nativeId, "bn");
}

}  // namespace
