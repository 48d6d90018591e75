/*
 * Tests the percent coding of UrlCoding.h in both directions. urlEncode and urlDecode escape a
 * single component as UTF-8. percentEscapeUrl and percentUnescape escape a whole URL in a given
 * text encoding and leave its punctuation as it is.
 */
#include <gtest/gtest.h>

#include "base/UrlCoding.h"
#include "base/testing/TestEnvironment.h"

namespace {

class UrlCodingTest : public base::testing::TestEnvironment {};

// Only A–Z, a–z, 0–9 and - _ . ~ pass through; every other byte, including each byte of a
// multibyte character, becomes %XX in upper-case hex.
TEST_F(UrlCodingTest, EncodesEverythingButLettersDigitsAndFourMarks) {
  struct Row {
    std::string text;
    std::string encoded;
  };
  const std::vector<Row> rows = {
      {"", ""},
      {"abcXYZ019-_.~", "abcXYZ019-_.~"},
      {"a b", "a%20b"},
      {"a/b", "a%2Fb"},
      {"100%", "100%25"},
      {"a%20b", "a%2520b"},  // already encoded: encoded again
      {"!*'();:@&=+$,/?%#[]", "%21%2A%27%28%29%3B%3A%40%26%3D%2B%24%2C%2F%3F%25%23%5B%5D"},
      {"\"<>\\^`{|}", "%22%3C%3E%5C%5E%60%7B%7C%7D"},
      {"第一章", "%E7%AC%AC%E4%B8%80%E7%AB%A0"},
      {"http://x.cn/a?b=1&c=2", "http%3A%2F%2Fx.cn%2Fa%3Fb%3D1%26c%3D2"},
      {"\xF0\xA0\x80\x80", "%F0%A0%80%80"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.text);
    EXPECT_EQ(base::urlEncode(row.text), row.encoded);
    EXPECT_EQ(base::urlDecode(row.encoded), row.text);
  }
}

TEST_F(UrlCodingTest, DecodingKeepsPlusAndRefusesBadEscapes) {
  // '+' decodes to itself, not to a space, and lower-case hex is accepted.
  EXPECT_EQ(base::urlDecode("a+b%2Bc"), "a+b+c");
  EXPECT_EQ(base::urlDecode("%e7%ac%ac"), "第");
  // Refused: a cut or non-hex escape, and escapes whose bytes are not valid UTF-8, such as a lone
  // 0xFF or an overlong pair.
  for (const char* bad : {"%", "%4", "a%zz", "%E7%AC", "%FF", "%C0%AF"}) {
    SCOPED_TRACE(bad);
    EXPECT_FALSE(base::urlDecode(bad));
  }
}

TEST_F(UrlCodingTest, EscapesWholeUrlsInGb18030KeepingTheirPunctuation) {
  struct Row {
    std::string url;
    std::string escaped;
  };
  const std::vector<Row> rows = {
      {"http://h.cn/下载/书.txt?name=孙子&x=1#top", "http://h.cn/%CF%C2%D4%D8/%CA%E9.txt?name=%CB%EF%D7%D3&x=1#top"},
      {"http://h.cn/a b.txt", "http://h.cn/a%20b.txt"},
      {"http://h.cn/100%.txt", "http://h.cn/100%25.txt"},
      {"http://h.cn/€", "http://h.cn/%A2%E3"},
      {"http://h.cn/[x]{y}|^`\"<>\\", "http://h.cn/%5Bx%5D%7By%7D%7C%5E%60%22%3C%3E%5C"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.url);
    EXPECT_EQ(base::percentEscapeUrl(row.url, base::TextEncoding::Gb18030), row.escaped);
    EXPECT_EQ(base::percentUnescape(row.escaped, base::TextEncoding::Gb18030), row.url);
  }
  // Without an encoding argument, the escapes are UTF-8.
  EXPECT_EQ(base::percentEscapeUrl("http://h.cn/第"), "http://h.cn/%E7%AC%AC");
  // GBK cannot write U+20000: no silent '?'.
  EXPECT_FALSE(base::percentEscapeUrl("http://h.cn/\xF0\xA0\x80\x80", base::TextEncoding::Gbk));
}

}  // namespace
