// The points counter: the enciphered balance and check-in files, the daily streak and the rules
// from the maker's server.
#include <base/Clock.h>
#include <base/Files.h>
#include <gtest/gtest.h>

#include "Ads/XRPointsManager.h"
#include "Utilites/NSDataEncryption.h"
#include "src/Shell/ShellTestSupport.h"

namespace {

// Before each test the rules endpoint answers with an empty list and the wall clock is pinned, so
// every test starts from the same day and the same default rules.
class PointsTest : public shelltest::StandinTest {
 protected:
  void SetUp() override {
    StandinTest::SetUp();
    server.setJson("/api/point_rule", "[]");
    base::Clock::setVirtualWallTime(now);  // a Tuesday, mid-November
  }
  // Moves the wall clock on by some days (nothing else runs).
  void daysLater(double days) {
    // Only the virtual wall time moves, so day-based checks see the new date but no timer fires.
    now += days * kDay;
    base::Clock::setVirtualWallTime(now);
  }
  // Seconds since the epoch; kDay is one day in seconds.
  double now = 1700000000;
  static constexpr double kDay = 86400;
};

TEST_F(PointsTest, BalanceStartsAtTwentyIsKeptEncipheredAndAShortFileHoldsNone) {
  auto& points = XRPointsManager::shareManager();
  // Trace: 20 to start, +5 makes 25; spending 26 is refused and leaves 25, and spending 10 leaves
  // 15.
  EXPECT_EQ(points.pointsRemained(), XRPointsManager::kStartingPoints);
  points.rewardPoints(5);
  EXPECT_FALSE(points.spendPoints(26));
  EXPECT_TRUE(points.spendPoints(10));
  auto file = base::readFile(XRPointsManager::pointsFilePath());
  ASSERT_TRUE(file);
  // The saved file must not contain the JSON key in plain text; only decrypting with the file key
  // gives back the balance record.
  EXPECT_EQ(file->find("localPoint"), std::string::npos);
  EXPECT_EQ(NSDataEncryption::AES256DecryptWithKey(*file, XRPointsManager::fileKey()),
            std::optional<std::string>(R"({"localPoint":15})"));

  XRPointsManager::declear();
  EXPECT_EQ(XRPointsManager::shareManager().pointsRemained(), 15u);

  XRPointsManager::declear();
  // A ten-byte file that is not a valid encrypted record reads as 0 points, not as the starting
  // balance.
  ASSERT_TRUE(base::writeFileAtomically(XRPointsManager::pointsFilePath(), "0123456789"));
  EXPECT_EQ(XRPointsManager::shareManager().pointsRemained(), 0u);
}

TEST_F(PointsTest, CheckInsOnFollowingDaysCountUpAndASkippedDayStartsAgain) {
  auto& points = XRPointsManager::shareManager();
  std::vector<int64_t> counts;
  auto checkIn = [&](double days) {
    daysLater(days);
    points.doArrived();
    counts.push_back(points.arrivedCount());
  };
  checkIn(0);
  checkIn(1);
  checkIn(1);
  checkIn(2);  // a day skipped
  // Check-ins one day apart count 1, 2, 3; a two-day gap starts the streak again at 1.
  EXPECT_EQ(counts, (std::vector<int64_t>{1, 2, 3, 1}));
  EXPECT_TRUE(points.bArrivededToday());
  // A second check-in on the same day does not add to the streak; it starts again at 1.
  points.doArrived();  // twice on one day starts again
  EXPECT_EQ(points.arrivedCount(), 1);

  // The record survives; two days later the count is 0 and saved as such.
  XRPointsManager::declear();
  // Two days after the last check-in the count reads 0, and reading again after a reload still
  // gives 0, so the zero was written back to the file.
  daysLater(2);
  EXPECT_EQ(XRPointsManager::shareManager().arrivedCount(), 0);
  XRPointsManager::declear();
  EXPECT_EQ(XRPointsManager::shareManager().arrivedCount(), 0);
  EXPECT_FALSE(XRPointsManager::shareManager().bArrivededToday());
}

TEST_F(PointsTest, ABrokenCheckInRecordIsSetAsideAndCheckInsStillCount) {
  ASSERT_TRUE(base::createDirectories(std::filesystem::path(XRPointsManager::rewardFilePath()).parent_path()));
  ASSERT_TRUE(base::writeFileAtomically(XRPointsManager::rewardFilePath(), "not an enciphered record at all"));
  // The expected error logs are registered before the manager first loads and reads the broken
  // file.
  expectErrorLog("AES-128 decryption failed");
  expectErrorLog("unreadable file set aside");
  expectErrorLog("check-in record could not be read");
  auto& points = XRPointsManager::shareManager();
  points.doArrived();
  XRPointsManager::declear();
  // The check-in is written over the record that was set aside, so the reload sees a count of 1.
  EXPECT_EQ(XRPointsManager::shareManager().arrivedCount(), 1);
}

TEST_F(PointsTest, RulesFromTheServerReplaceOnlyTheirOwnValues) {
  // Rule type 1 sets the check-in points and type 3 sets the rating points. The unknown type 9 and
  // the bare number 7 are skipped, so the seven-day value stays at its default of 20.
  server.setJson("/api/point_rule", R"({"results": [{"name": "签到", "points": 15, "rule_type": 1},
                                                    {"name": "评分", "points": 50, "rule_type": 3},
                                                    {"name": "?", "points": 99, "rule_type": 9}, 7]})");
  auto& points = XRPointsManager::shareManager();
  runFor(1.0);
  EXPECT_EQ(points.arrivedPoint(), 15);
  EXPECT_EQ(points.arrived7Point(), 20);
  EXPECT_EQ(points.evaluatePoint(), 50);
  auto journal = server.journalFor("/api/point_rule");
  ASSERT_EQ(journal.size(), 1u);
  // The rules are requested once, with a page size of 10.
  EXPECT_EQ(journal[0].param("psize"), std::optional<std::string>("10"));
}

TEST_F(PointsTest, NumbersNoIntegerHoldsReadAsNoneInRulesAndTheCheckInRecord) {
  struct Case {
    nlohmann::json value;
    int64_t read;
  };
  // Values too large for an integer, of either sign, and numeric strings read as 0; a whole-valued
  // float such as 3.0 reads as 3.
  const std::vector<Case> cases{{1e300, 0}, {-1e300, 0}, {"9", 0}, {3.0, 3}};
  for (const auto& c : cases) {
    auto rule = JWBaseDataObject::withDictionary<VQPointReward>(nlohmann::json{{"points", c.value}, {"rule_type", 1}});
    EXPECT_EQ(rule->point(), static_cast<uint64_t>(c.read)) << c.value;
  }
  ASSERT_TRUE(base::createDirectories(std::filesystem::path(XRPointsManager::rewardFilePath()).parent_path()));
  for (const auto& c : cases) {
    XRPointsManager::declear();
    // The record is dated now, so the date check keeps the stored count and the value under test
    // is what gets read.
    const nlohmann::json record{{"arrivedDate", now}, {"arrivedDateNum", c.value}};
    auto sealed = NSDataEncryption::AES256EncryptWithKey(record.dump(), XRPointsManager::fileKey());
    ASSERT_TRUE(sealed);
    ASSERT_TRUE(base::writeFileAtomically(XRPointsManager::rewardFilePath(), *sealed));
    EXPECT_EQ(XRPointsManager::shareManager().arrivedCount(), c.read) << c.value;
  }
}

}  // namespace
