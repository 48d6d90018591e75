/*
 * Checks NotificationCenter delivery. An observer added with a null object hears a name from any
 * sender, and one added with an object hears only that sender. The token returned by addObserver
 * ends delivery when it is reset or destroyed, even while a post is delivering.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "base/Notifications.h"
#include "base/testing/TestEnvironment.h"

namespace {

class NotificationsTest : public base::testing::TestEnvironment {};

TEST_F(NotificationsTest, DeliversByNameAndObjectWithUserInfo) {
  auto& nc = base::NotificationCenter::defaultCenter();
  int sender = 0, other = 0;
  std::vector<std::string> seen;
  auto any = nc.addObserver("percentChanged", nullptr, [&](const base::Notification& n) {
    seen.push_back("any:" + (n.userInfo().is_object() ? n.userInfo().value("p", std::string()) : std::string("-")));
  });
  auto fromSender =
      nc.addObserver("percentChanged", &sender, [&](const base::Notification&) { seen.push_back("sender"); });
  nc.post("percentChanged", &other, nlohmann::json{{"p", "42"}});
  // Posted without userInfo, userInfo() is not an object, so the any-sender observer records
  // "any:-"; observers then run in the order they were added.
  nc.post("percentChanged", &sender);
  nc.post("somethingElse");
  EXPECT_EQ(seen, (std::vector<std::string>{"any:42", "any:-", "sender"}));
}

TEST_F(NotificationsTest, ObserverRemovedDuringDeliveryIsNotCalledAfterwards) {
  auto& nc = base::NotificationCenter::defaultCenter();
  base::Observation second;
  int firstCalls = 0, secondCalls = 0;
  auto first = nc.addObserver("n", nullptr, [&](const base::Notification&) {
    ++firstCalls;
    // Resetting the second token during the first post stops that observer before its turn in that
    // same post.
    second.reset();
  });
  second = nc.addObserver("n", nullptr, [&](const base::Notification&) { ++secondCalls; });
  nc.post("n");
  nc.post("n");
  EXPECT_EQ(firstCalls, 2);
  EXPECT_EQ(secondCalls, 0);
}

TEST_F(NotificationsTest, ObserverMayRemoveItselfWhileRunning) {
  auto& nc = base::NotificationCenter::defaultCenter();
  int calls = 0;
  auto holder = std::make_shared<base::Observation>();
  *holder = nc.addObserver("n", nullptr, [&, holder](const base::Notification&) {
    ++calls;
    holder->reset();
  });
  nc.post("n");
  nc.post("n");
  EXPECT_EQ(calls, 1);
}

TEST_F(NotificationsTest, TokenGoingOutOfScopeStopsDelivery) {
  auto& nc = base::NotificationCenter::defaultCenter();
  int calls = 0;
  {
    auto token = nc.addObserver("n", nullptr, [&](const base::Notification&) { ++calls; });
    nc.post("n");
  }
  nc.post("n");
  EXPECT_EQ(calls, 1);
}

}  // namespace
