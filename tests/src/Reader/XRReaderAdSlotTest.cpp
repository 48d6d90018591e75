// The chapter-change slot with the chapter clock behind it: which users and books have
// chapter changes reported through it, and how the ad-free state and the network move it.
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"

#include <gtest/gtest.h>

#include <base/Notifications.h>
#include <base/Settings.h>
#include <base/UserDefaults.h>
#include <base/testing/TestEnvironment.h>
#include <standin/MakerRoutes.h>
#include <standin/StandinServer.h>

#include "Ads/XRAdShowManage.h"
#include "Reader/XRReaderAdSlot.h"
#include "Utilites/JWNetworkStatusManagement.h"
#include "Utilites/NotificationNames.h"

namespace {

class AdSlot : public base::testing::TestEnvironment {
 protected:
  void SetUp() override {
    TestEnvironment::SetUp();
    // The store-review switch reads the online parameters: they come from the stand-in.
    ASSERT_GT(server.start(), 0);
    standin::installMakerRoutes(server);
    base::Settings::set("maker_api_base", server.baseUrl());
    base::Settings::set("online_param_base", server.url("/params/full"));
    XRAdShowManage::destroy();
    JWNetworkStatusManagement::shareManager().setNetworkStatus(2);
  }
  void TearDown() override {
    XRAdShowManage::destroy();
    TestEnvironment::TearDown();
    server.stop();
  }
  static void setAdFree(bool on) {
    base::UserDefaults::standard().setBool("vq_bOnAppStore", true);
    base::UserDefaults::standard().setBool("adRemvoeKey", on);
  }
  // The reading session enters the next chapter: every slot made here hears it.
  void nextChapter() {
    for (const auto& weak : slots)
      if (auto slot = weak.lock()) slot->chapterEntered();
  }
  std::shared_ptr<XRReaderAdSlot> makeSlot(int64_t bookType) {
    auto slot = std::make_shared<XRReaderAdSlot>(bookType, [this](bool adMayShow) {
      ++changes;
      lastAdMayShow = adMayShow;
    });
    slots.push_back(slot);
    return slot;
  }
  std::vector<std::weak_ptr<XRReaderAdSlot>> slots;
  standin::StandinServer server;
  int changes = 0;
  bool lastAdMayShow = false;
};

TEST_F(AdSlot, OnlyAnOnlineBookOfAUserWithAdsAndANetworkIsFollowed) {
  struct Case {
    const char* what;
    int64_t bookType;
    bool adFree;
    int64_t adShowType;
    uint32_t network;
    bool followed;
  };
  const Case cases[] = {
      {"online book, ads, Wi-Fi", 2, false, 0, 2, true},
      {"cellular network", 2, false, 0, 1, true},
      {"ad-free user", 2, true, 0, 2, false},
      {"TXT book", 0, false, 0, 2, false},
      {"ad-show type 10", 2, false, 10, 2, false},
      {"no network at opening", 2, false, 0, 0, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    XRAdShowManage::destroy();
    setAdFree(c.adFree);
    base::UserDefaults::standard().setInteger("adRemoveType", c.adShowType);
    JWNetworkStatusManagement::shareManager().setNetworkStatus(c.network);
    changes = 0;
    auto slot = makeSlot(c.bookType);
    slot->prepare();
    EXPECT_EQ(slot->isPrepared(), c.followed);
    nextChapter();
    EXPECT_EQ(changes, c.followed ? 1 : 0);
    if (c.followed) {
      EXPECT_TRUE(lastAdMayShow);
    }
  }
}

TEST_F(AdSlot, NetworkComingBackPreparesAndLosingItUnloads) {
  JWNetworkStatusManagement::shareManager().setNetworkStatus(0);
  auto slot = makeSlot(2);
  slot->prepare();
  EXPECT_FALSE(slot->isPrepared());
  JWNetworkStatusManagement::shareManager().setNetworkStatus(2);
  slot->prepare();
  slot->prepare();  // twice: still one report per chapter change
  nextChapter();
  EXPECT_EQ(changes, 1);
  JWNetworkStatusManagement::shareManager().setNetworkStatus(0);
  slot->unload();
  nextChapter();
  EXPECT_EQ(changes, 1);
  EXPECT_FALSE(slot->isPrepared());
}

TEST_F(AdSlot, TheAdFreeStateMovesTheSlotOnlyWhenItChanges) {
  setAdFree(false);
  auto slot = makeSlot(2);
  slot->prepare();
  ASSERT_TRUE(slot->isPrepared());
  slot->setScreenAdWaited(true);
  // The same state again: nothing, not even the waiting screen ad is forgotten.
  slot->adRemoveUpdateFinished();
  EXPECT_TRUE(slot->isPrepared());
  EXPECT_TRUE(slot->screenAdWaited());
  // The user became ad-free: the slot lets go.
  setAdFree(true);
  slot->adRemoveUpdateFinished();
  EXPECT_FALSE(slot->isPrepared());
  EXPECT_FALSE(slot->screenAdWaited());
  EXPECT_TRUE(slot->adRemoveFlag());
  nextChapter();
  EXPECT_EQ(changes, 0);
  // And back.
  setAdFree(false);
  slot->adRemoveUpdateFinished();
  EXPECT_TRUE(slot->isPrepared());
  nextChapter();
  EXPECT_EQ(changes, 1);
}

}  // namespace
