/*
 * These tests check `JWBaseDataObject`'s typed readers through a sample subclass. Each reader sets
 * its field only when the key holds a value it accepts and otherwise leaves the default.
 * `withDictionary` always builds a record, `withJsonString` builds one only from a JSON object,
 * and `jsonString` writes whatever `proxyForJson` returns.
 */
#include <gtest/gtest.h>

#include "Utilites/JWBaseDataObject.h"
#include "base/testing/TestEnvironment.h"

namespace {

// A record of the shape every subclass has: typed keys with defaults.
class SampleRecord : public JWBaseDataObject {
 public:
  std::string name = "none";
  int64_t count = -1;
  bool online = false;
  double percent = 0.5;

  // The base initialiser runs first. Each reader then overwrites only its own field, so missing or
  // mistyped keys keep the defaults above.
  void initWithDictionary(const Json& dict) override {
    JWBaseDataObject::initWithDictionary(dict);
    readString(dict, "name", name);
    readInt(dict, "count", count);
    readBool(dict, "online", online);
    readDouble(dict, "percent", percent);
  }
  std::optional<Json> proxyForJson() const override {
    // In `jsonString`'s output the keys come out sorted by name, as the expected text below shows.
    return Json{{"name", name}, {"count", count}, {"online", online}, {"percent", percent}};
  }
};

class RecordsTest : public base::testing::TestEnvironment {};

TEST_F(RecordsTest, KeysAreReadOnlyWithTheExpectedKind) {
  auto r = JWBaseDataObject::withDictionary<SampleRecord>(
      nlohmann::json{{"name", 5}, {"count", "7"}, {"online", true}, {"percent", 0.25}});
  EXPECT_EQ(r->name, "none");
  EXPECT_EQ(r->count, -1);
  EXPECT_TRUE(r->online);
  EXPECT_EQ(r->percent, 0.25);

  // The boolean reader accepts 1, and the integer reader turns true into 1.
  auto numbersAsBools = JWBaseDataObject::withDictionary<SampleRecord>(nlohmann::json{{"online", 1}, {"count", true}});
  EXPECT_TRUE(numbersAsBools->online);
  EXPECT_EQ(numbersAsBools->count, 1);
}

TEST_F(RecordsTest, NonDictionariesGiveDefaultsAndBadTextGivesNothing) {
  // Null, an array or a string still yield a record, holding only defaults.
  for (auto input : {nlohmann::json(), nlohmann::json::array({1, 2}), nlohmann::json("x")}) {
    auto r = JWBaseDataObject::withDictionary<SampleRecord>(input);
    EXPECT_EQ(r->name, "none");
  }
  // A top level that is not an object, or text that does not parse, gives nullptr. "{}" gives a
  // record of defaults.
  EXPECT_EQ(JWBaseDataObject::withJsonString<SampleRecord>("[1]"), nullptr);
  EXPECT_EQ(JWBaseDataObject::withJsonString<SampleRecord>("3"), nullptr);
  EXPECT_EQ(JWBaseDataObject::withJsonString<SampleRecord>("{bad"), nullptr);
  auto empty = JWBaseDataObject::withJsonString<SampleRecord>("{}");
  ASSERT_NE(empty, nullptr);
  EXPECT_EQ(empty->count, -1);
}

// Numbers a record cannot hold read as 0 rather than as whatever an out-of-range conversion
// gives.
TEST_F(RecordsTest, IntegerReaderTakesEveryNumberAndNeverConvertsOutOfRange) {
  struct Row {
    const char* name;
    nlohmann::json value;
    int64_t read;
  };
  // Fractions truncate toward zero, so 2.9 reads as 2 and -2.9 as -2. Values beyond the int64
  // range, about ±9.22e18, read as 0 while the reader still reports success.
  const std::vector<Row> rows = {
      {"small", 7, 7},          {"negative", -1, -1},
      {"fraction", 2.9, 2},     {"negative fraction", -2.9, -2},
      {"boolean", true, 1},     {"beyond int64", uint64_t{18000000000000000000u}, 0},
      {"huge float", 1e300, 0}, {"huge negative float", -1e300, 0},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    int64_t n = 99;
    EXPECT_TRUE(JWBaseDataObject::readInt(nlohmann::json{{"n", row.value}}, "n", n));
    EXPECT_EQ(n, row.read);
  }
  int64_t n = 99;
  // A text value or a non-object source makes the reader return false and leaves n at 99.
  EXPECT_FALSE(JWBaseDataObject::readInt(nlohmann::json{{"n", "7"}}, "n", n));
  EXPECT_FALSE(JWBaseDataObject::readInt(nlohmann::json::array(), "n", n));
  EXPECT_EQ(n, 99);
}

// Positions and ids are unsigned 64-bit: negative integers keep their bits (an offset written
// as -1 comes back as -1), a float beyond the range is no value at all.
TEST_F(RecordsTest, UnsignedReaderKeepsBitsAndReadsOutOfRangeAsAbsent) {
  struct Row {
    const char* name;
    nlohmann::json value;
    bool present;
    uint64_t read;
  };
  // -1 reads as all bits set, 2^64 - 1. The "just below" value is the largest double under 2^64.
  // Exactly 2^64, and -1e19 (under the int64 minimum), both return false and leave n at 99.
  const std::vector<Row> rows = {
      {"largest", uint64_t{18446744073709551615u}, true, 18446744073709551615u},
      {"negative keeps its bits", -1, true, 18446744073709551615u},
      {"fraction", 2.9, true, 2},
      {"negative fraction", -2.9, true, static_cast<uint64_t>(int64_t{-2})},
      {"boolean", true, true, 1},
      {"just below 2^64", 18446744073709549568.0, true, 18446744073709549568u},
      {"2^64", 18446744073709551616.0, false, 99},
      {"huge float", 1e300, false, 99},
      {"below the signed range", -1e19, false, 99},
      {"huge negative float", -1e300, false, 99},
      {"text", "7", false, 99},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    uint64_t n = 99;
    EXPECT_EQ(JWBaseDataObject::readUInt64(nlohmann::json{{"n", row.value}}, "n", n), row.present);
    EXPECT_EQ(n, row.read);
  }
}

TEST_F(RecordsTest, WritesBooleansAsBooleans) {
  SampleRecord r;
  r.online = true;
  // The boolean is written as true, not as 1.
  EXPECT_EQ(*r.jsonString(), "{\"count\":-1,\"name\":\"none\",\"online\":true,\"percent\":0.5}");
  // A bare base object has no proxy, so it gives no JSON text.
  EXPECT_FALSE(JWBaseDataObject().jsonString().has_value());
}

}  // namespace
