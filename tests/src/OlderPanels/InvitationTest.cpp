// The invitation scheme: the invited-installation record and the three requests, the invitation
// page (own code, a friend's code, the numbers, its retry alert) and the list page with its
// claims, against the stand-in's invitation routes.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <base/Clock.h>
#include <ui/Pasteboard.h>

#include "Ads/AdShowObject.h"
#include "Ads/XRAdShowManage.h"
#include "OlderPanels/Records/VQInviteObj.h"
#include "OlderPanels/Rewards/MyInviteListViewController.h"
#include "OlderPanels/Rewards/RemoveAdViewController.h"
#include "OlderPanels/Rewards/VQInviteRequests.h"
#include "src/OlderPanels/OlderPanelsTestSupport.h"

namespace {

using nlohmann::json;
// A fixed virtual wall time, set in SetUp, makes the start times and remaining-day counts
// deterministic.
constexpr double kNow = 1772452800;  // 2026-03-02 12:00 UTC

TEST(VQInviteObj, ReadsOnlyValuesOfTheirKind) {
  struct Case {
    const char* json;
    bool claimable;
    const char* uuid;
  } cases[] = {
      {R"({"uuid": "u1", "cur_get": 1, "parent_get": 0})", true, "u1"},
      {R"({"uuid": "u2", "cur_get": true, "parent_get": false})", true, "u2"},
      {R"({"uuid": "u3", "cur_get": "1", "parent_get": 0})", false, "u3"},  // a string is no number
      {R"({"cur_get": 1, "parent_get": 1})", false, ""},
      {R"({"uuid": 7, "cur_get": 0})", false, ""},
  };
  for (const auto& c : cases) {
    auto obj = JWBaseDataObject::withJsonString<VQInviteObj>(c.json);
    ASSERT_TRUE(obj) << c.json;
    EXPECT_EQ(obj->claimable(), c.claimable) << c.json;
    EXPECT_EQ(obj->UUID(), c.uuid) << c.json;
  }
}

TEST(MaskedInviteId, ShowsTheEndsOfTheIdAndNothingOutsideAShortOne) {
  // The mask is "id_" + first six characters + six stars + last five. At six characters the ends
  // overlap ("abcdef" → abcdef + bcdef). A four-character or empty id shows only the stars.
  EXPECT_EQ(maskedInviteId("0123456789abcdefghij"), "id_012345******fghij");
  EXPECT_EQ(maskedInviteId("abcdef"), "id_abcdef******bcdef");
  EXPECT_EQ(maskedInviteId("ab12"), "id_******");
  EXPECT_EQ(maskedInviteId(""), "id_******");
  // Counting is by characters, not bytes: ten Chinese characters give six plus five of them.
  EXPECT_EQ(maskedInviteId("邀请码一二三四五六七"), "id_邀请码一二三******三四五六七");
}

class InvitationTest : public olderpanels::PagesTest {
 protected:
  void SetUp() override {
    PagesTest::SetUp();
    // Set after the base SetUp so the fixture's own setup does not override it.
    base::Clock::setVirtualWallTime(kNow);
  }
  std::shared_ptr<RemoveAdViewController> openInvitations() {
    page = present(std::make_shared<RemoveAdViewController>());
    return page;
  }
  std::shared_ptr<MyInviteListViewController> openList() {
    openInvitations();
    ui().tap(*page->removeAdView()->getInvitedBtn());
    settle(1.0);
    // EXPECT rather than ASSERT, so a wrong top controller fails the test but still returns null.
    auto list =
        std::dynamic_pointer_cast<MyInviteListViewController>(page->navigationController()->topViewController());
    EXPECT_TRUE(list);
    return list;
  }
  void typeFriendCode(const std::string& code) {
    // Tapping the friend-code field first gives it focus, so the typed text goes into it.
    ui().tap(*page->removeAdView()->codeField1());
    ui().type(code);
    settle(0.1);
  }
  static int64_t daysLeft() {
    auto record = XRAdShowManage::shareManage().adShowForKey(XRAdShowManage::kReadingKey);
    // −1 means no reading record exists, which keeps it distinct from a real count of 0 days.
    return record ? record->remainDays() : -1;
  }
  static void storeRecord(double start, double duration) {
    AdShowObject record;
    record.setStartTime(start);
    record.setDurationTime(duration);
    XRAdShowManage::shareManage().setAdShow(record, XRAdShowManage::kReadingKey);
  }
  // One claimable entry "new-one" first, then `claimed` entries with both rewards had.
  void serveInvites(int claimed) {
    // The claimable entry comes first with cur_get 1 and parent_get 0. Each claimed entry has both
    // set to 1, so `claimed` is the number of rewards already had.
    json list =
        json::array({{{"uuid", "new-one-0000000000"}, {"parent_uuid", "p"}, {"cur_get", 1}, {"parent_get", 0}}});
    for (int i = 0; i < claimed; ++i)
      list.push_back({{"uuid", "done-" + std::to_string(i) + "-xxxxxxxx"},
                      {"parent_uuid", "p"},
                      {"cur_get", 1},
                      {"parent_get", 1}});
    invites->setInvites(json{{"own_code", "100001"}, {"codes", {"200002"}}, {"invites", list}}.dump());
  }
  std::shared_ptr<InviteItemTableViewCell> cellFor(const std::string& masked) {
    // Only cells in a window count, so reused cells lying off screen are not matched.
    for (const auto& c : ui().findAll<InviteItemTableViewCell>())
      if (c->window() && c->uuidLabel()->text() == masked) return c;
    return nullptr;
  }
  std::shared_ptr<RemoveAdViewController> page;
};

TEST_F(InvitationTest, UsingAFriendsCodePostsItAndAddsFourDays) {
  // The request is started on its own first to check its POST body before the page is involved.
  auto request = VQInviteUseRequest::create("20002");
  request->start();
  runUntil([&] { return server.hits("/api/invite_use/") == 1; });
  auto sent = server.journalFor("/api/invite_use/").at(0);
  EXPECT_EQ(sent.method, "POST");
  EXPECT_EQ(sent.param("inviteCode"), std::optional<std::string>("20002"));
  EXPECT_TRUE(sent.param("uuid"));  // the common arguments go along

  openInvitations();
  auto view = page->removeAdView();
  EXPECT_EQ(view->codeField2()->text(), "100001");
  // The default invitation data gives 3 invited, 1 used and no days left.
  EXPECT_EQ(view->inviteCoutLabel()->text(), "3");
  EXPECT_EQ(view->useCountLabel()->text(), "1");
  EXPECT_EQ(view->remainLabel()->text(), "0");
  EXPECT_TRUE(view->getInvitedBtn()->isEnabled());
  EXPECT_TRUE(view->copyBtn()->isEnabled());
  ui().screenshot("invitations");

  typeFriendCode("2");
  // After one character the button stays disabled; after the full "200002" it is enabled.
  EXPECT_FALSE(view->removeBtn()->isEnabled());
  ui().type("00002");
  settle(0.1);
  EXPECT_TRUE(view->removeBtn()->isEnabled());
  ui().tap(*view->removeBtn());
  settle(0.3);
  // With no prior record a friend's code grants 4 days.
  EXPECT_EQ(daysLeft(), 4);
  EXPECT_EQ(view->remainLabel()->text(), "4");
  EXPECT_EQ(toastText(), "使用成功，已经去广告4天");

  // A second use is refused by the server: its text in an alert, nothing granted.
  runFor(2.5);
  ui().tap(*view->removeBtn());
  settle(0.3);
  auto alert = ui::AlertView::front();
  ASSERT_TRUE(alert);
  EXPECT_EQ(alert->title(), "Pelmaro");
  EXPECT_EQ(alert->message(), "已经使用过邀请码");
  EXPECT_EQ(daysLeft(), 4);
}

TEST_F(InvitationTest, AFriendsCodeLengthensARunningPeriodFromItsStart) {
  // A running 7-day period starting now. The friend's code keeps the start and lengthens the
  // duration to 7 + 4 = 11 days.
  storeRecord(kNow, 7 * 86400);
  openInvitations();
  EXPECT_EQ(page->removeAdView()->remainLabel()->text(), "7");
  typeFriendCode("300003");
  ui().tap(*page->removeAdView()->removeBtn());
  settle(0.3);
  auto record = XRAdShowManage::shareManage().adShowForKey(XRAdShowManage::kReadingKey);
  ASSERT_TRUE(record);
  EXPECT_DOUBLE_EQ(record->startTime(), kNow);
  EXPECT_DOUBLE_EQ(record->durationTime(), 11 * 86400);
  EXPECT_EQ(page->removeAdView()->remainLabel()->text(), "11");
}

TEST_F(InvitationTest, CopyPutsTheOwnCodeOnThePasteboard) {
  openInvitations();
  ui().tap(*page->removeAdView()->copyBtn());
  runFor(0.1);
  EXPECT_EQ(ui::Pasteboard::general().string(), "100001");
  EXPECT_EQ(toastText(), "邀请码已经拷贝到剪贴板。");
}

TEST_F(InvitationTest, TenClaimedRewardsWithoutARecordMakeTheDaysPermanent) {
  // Ten claimed rewards make the days permanent even with no stored record; the label shows 9999.
  serveInvites(10);
  openInvitations();
  EXPECT_EQ(page->removeAdView()->useCountLabel()->text(), "10");
  EXPECT_EQ(page->removeAdView()->remainLabel()->text(), "9999");
  EXPECT_EQ(daysLeft(), AdShowObject::kPermanentDays);
}

TEST_F(InvitationTest, AFailedAnswerShowsTheRetryAlertWhicheverArrivesFirst) {
  struct Case {
    const char* failing;
    const char* slow;
  } cases[] = {{"/api/invite_code/", "/api/my_invite_list/"}, {"/api/my_invite_list/", "/api/invite_code/"}};
  for (const auto& c : cases) {
    server.clearKnobs();
    server.setKnobs(c.failing, olderpanels::statusKnob(500));
    server.setKnobs(c.slow, olderpanels::delayKnob(0.3));
    // The page is opened on the first case and refreshed on the second.
    if (!page)
      openInvitations();
    else
      page->refresh();
    // Waits until the slow route has been hit and the loading animation is gone, so the alert is
    // checked after both answers.
    runUntil([&] { return server.hits(c.slow) > 0 && !JWAnimationView::current(); });
    settle(0.5);
    auto alert = ui::AlertView::front();
    ASSERT_TRUE(alert) << c.failing;
    EXPECT_EQ(alert->message(), "数据获取失败，或没有完全获取，是否重新获取") << c.failing;
    // "OK" loads again.
    server.clearKnobs();
    const int before = server.hits("/api/invite_code/");
    // Button 1 reloads, which is seen as exactly one more hit on the code route.
    alert->dismissWithClickedButtonIndex(1, false);
    settle(0.5);
    EXPECT_EQ(server.hits("/api/invite_code/"), before + 1) << c.failing;
    EXPECT_FALSE(ui::AlertView::front()) << c.failing;
    EXPECT_EQ(page->removeAdView()->codeField2()->text(), "100001") << c.failing;
  }
}

TEST_F(InvitationTest, TheListShowsMaskedIdsAndAClaimAddsSevenDays) {
  auto list = openList();
  ASSERT_EQ(list->inviteList().size(), 3u);
  // The default list has three entries. Only the claimable one has an enabled button; an entry
  // with cur_get 0 stays disabled.
  auto claimable = cellFor("id_6f1c2a******e8d0f");
  ASSERT_TRUE(claimable);
  EXPECT_EQ(claimable->getBtn()->titleForState(ui::ControlStateNormal), "去广告");
  EXPECT_TRUE(claimable->getBtn()->isEnabled());
  auto shortId = cellFor("id_******");
  ASSERT_TRUE(shortId);
  EXPECT_FALSE(shortId->getBtn()->isEnabled());  // "cur_get" 0: used, whatever its claim
  ASSERT_TRUE(cellFor("id_a8b2c4******7e9f1"));
  ui().screenshot("invitations-list");

  ui().tap(*claimable->getBtn());
  settle(0.3);
  EXPECT_EQ(daysLeft(), 7);
  EXPECT_EQ(toastText(), "使用成功，已经去广告7天");
  // After a claim, 7 days are granted, the pending-row marker is reset to −1, and the row shows as
  // used and disabled.
  EXPECT_EQ(list->curIndexFlag(), -1);
  auto claimed = cellFor("id_6f1c2a******e8d0f");
  ASSERT_TRUE(claimed);
  EXPECT_EQ(claimed->getBtn()->titleForState(ui::ControlStateNormal), "已使用");
  EXPECT_FALSE(claimed->getBtn()->isEnabled());
}

TEST_F(InvitationTest, AClaimAfterNineClaimedRewardsAddsSevenDays) {
  // Nine earlier rewards plus this claim still grant 7 days. The next test shows ten earlier
  // rewards make it permanent.
  serveInvites(9);
  present(std::make_shared<MyInviteListViewController>());
  auto cell = cellFor("id_new-on******00000");
  ASSERT_TRUE(cell);
  ui().tap(*cell->getBtn());
  settle(0.3);
  EXPECT_EQ(daysLeft(), 7);
  EXPECT_EQ(toastText(), "使用成功，已经去广告7天");
}

TEST_F(InvitationTest, AClaimAfterTenClaimedRewardsIsPermanent) {
  serveInvites(10);
  present(std::make_shared<MyInviteListViewController>());
  auto cell = cellFor("id_new-on******00000");
  ASSERT_TRUE(cell);
  ui().tap(*cell->getBtn());
  settle(0.3);
  EXPECT_EQ(daysLeft(), AdShowObject::kPermanentDays);
  EXPECT_EQ(toastText(), "使用成功，已经永久去广告");
}

TEST_F(InvitationTest, AClaimAnsweredAfterTheListLostItsEntryGrantsAndMarksNothing) {
  serveInvites(0);
  auto list = openList();
  auto cell = cellFor("id_new-on******00000");
  ASSERT_TRUE(cell);
  // The claim's answer is delayed 0.5 s, so the list can be reloaded without the entry before the
  // answer arrives.
  server.setKnobs("/api/get_invite_points/", olderpanels::delayKnob(0.5));
  ui().tap(*cell->getBtn());
  runFor(0.05);
  // The list is reloaded without the entry while the claim is under way.
  invites->setInvites(
      json{{"invites", json::array({{{"uuid", "other-000000000"}, {"cur_get", 1}, {"parent_get", 0}}})}}.dump());
  server.clearKnobs();
  list->requestInviteList();
  runUntil([&] {
    return server.hits("/api/get_invite_points/") == 1 && list->inviteList().size() == 1 &&
           list->inviteList()[0]->UUID() == "other-000000000";
  });
  settle(1.0);
  // The grant still applies, but the entry now at index 0 is not marked, and the pending marker is
  // cleared.
  EXPECT_EQ(daysLeft(), 7);  // the server accepted the claim
  EXPECT_FALSE(list->inviteList()[0]->parentGet());
  EXPECT_EQ(list->curIndexFlag(), -1);
}

TEST_F(InvitationTest, AnEmptyListDisablesTheListButtonAndTheListPageSaysSo) {
  // With no invites, the list button is disabled, and the list page hides its table and shows the
  // empty label.
  invites->setInvites(R"({"own_code": "100001", "invites": []})");
  openInvitations();
  EXPECT_FALSE(page->removeAdView()->getInvitedBtn()->isEnabled());
  auto list = std::make_shared<MyInviteListViewController>();
  page->navigationController()->pushViewController(list, false);
  settle();
  EXPECT_TRUE(list->tableView()->isHidden());
  EXPECT_FALSE(list->noLabel()->isHidden());
  EXPECT_EQ(list->noLabel()->text(), "没有邀请的用户");
}

}  // namespace
