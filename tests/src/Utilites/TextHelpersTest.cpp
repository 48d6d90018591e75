/*
 * Checks the text helpers: suffix tests with and without ASCII-only case folding, reading a
 * leading integer from strings and JSON values, and percent formatting to two decimals.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "Utilites/TextHelpers.h"

namespace {

// Book kinds are told by their endings whatever the case; Chinese names (UTF-8 bytes) must
// pass through the case folding untouched.
TEST(TextHelpers, EndingsAndCaseFoldOnlyAsciiLetters) {
  EXPECT_TRUE(textutil::endsWithNoCase("小说.TXT", ".txt"));
  EXPECT_TRUE(textutil::endsWithNoCase("a.Rar", ".rar"));
  EXPECT_FALSE(textutil::endsWithNoCase("rar", ".rar"));
  EXPECT_FALSE(textutil::endsWithNoCase("a.rar.txt", ".rar"));
  EXPECT_TRUE(textutil::endsWith("a.epub", ".epub"));
  EXPECT_FALSE(textutil::endsWith("a.EPUB", ".epub"));
  // Only ASCII letters are lowered; Chinese bytes and the non-ASCII letter are left unchanged.
  EXPECT_EQ(textutil::lower("GB2312 文本 ÄB"), "gb2312 文本 Äb");
}

TEST(TextHelpers, IntegerValueReadsTheLeadingNumberAndNothingBeyondRange) {
  struct Row {
    const char* text;
    int64_t value;
  };
  // Leading whitespace and one sign are accepted, but a blank between the sign and the digits
  // gives 0. A number longer than 18 digits reads as eighteen nines instead of wrapping.
  const Row rows[] = {{"42", 42},
                      {"  -7abc", -7},
                      {"+3", 3},
                      {"\t\n12", 12},
                      {"abc", 0},
                      {"", 0},
                      {"- 5", 0},
                      {"123456789012345678", 123456789012345678},
                      {"99999999999999999999999", 999999999999999999}};
  for (const auto& row : rows) EXPECT_EQ(textutil::integerValue(row.text), row.value) << row.text;

  using nlohmann::json;
  EXPECT_EQ(textutil::integerValueOfJson(json(5)), 5);
  // Doubles are truncated, so 2.9 gives 2; a value beyond int64 such as 1e300, a bool and an array
  // all give 0.
  EXPECT_EQ(textutil::integerValueOfJson(json(2.9)), 2);
  EXPECT_EQ(textutil::integerValueOfJson(json(" 17")), 17);
  EXPECT_EQ(textutil::integerValueOfJson(json(1e300)), 0);
  EXPECT_EQ(textutil::integerValueOfJson(json(true)), 0);
  EXPECT_EQ(textutil::integerValueOfJson(json::array()), 0);
}

TEST(TextHelpers, PercentTextsKeepTwoDecimals) {
  EXPECT_EQ(textutil::percentText(12.345), "12.35%");
  EXPECT_EQ(textutil::percentText(0), "0.00%");
  // The spaced form puts a blank before the percent sign.
  EXPECT_EQ(textutil::spacedPercentText(100), "100.00 %");
}

}  // namespace
