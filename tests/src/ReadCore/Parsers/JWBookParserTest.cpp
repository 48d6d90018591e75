/*
 * Tests the common parser surface: the kind chosen from the online flag and the path's ending, and
 * section reads through JWSectionBookParser on an online parser installed by
 * JWOnlineBookParser::setParsers. The expected answers for the fake parser come from parserstest.
 */
#include <gtest/gtest.h>

#include "ReadCore/Library/XRBook.h"
#include "ReadCore/Parsers/JWEpubParser.h"
#include "ReadCore/Parsers/JWOnlineBookParser.h"
#include "ReadCore/Parsers/JWTxtParser.h"
#include "base/testing/TestEnvironment.h"
#include "src/ReadCore/Parsers/ParsersTestSupport.h"

namespace {

using parserstest::FakeOnlineParser;

class BookParserTest : public base::testing::TestEnvironment {};

TEST_F(BookParserTest, KindComesFromTheOnlineFlagThenThePathEnding) {
  struct Row {
    const char* path;
    bool online;
    JWBookKind kind;
  };
  const std::vector<Row> rows = {
      {"Documents/a.txt", false, JWBookKind::Text},
      {"Documents/a.TXT", false, JWBookKind::Text},
      {"Documents/a.epub", false, JWBookKind::Epub},
      {"Documents/a.EPUB", false, JWBookKind::Epub},
      {"Documents/a.umd", false, JWBookKind::Umd},
      {"Documents/a.pdf", false, JWBookKind::Text},
      {"Documents/noending", false, JWBookKind::Text},
      {"ZSOnlineReadData/x.txt", true, JWBookKind::Online},
      {"a.epub", true, JWBookKind::Online},
  };
  // The online flag wins over any ending. Otherwise the ending is matched without regard to case,
  // and an unknown or missing ending means Text.
  for (const Row& row : rows) {
    SCOPED_TRACE(row.path);
    EXPECT_EQ(JWBookParser::bookKindForPath(row.path, row.online), row.kind);
  }
}

TEST_F(BookParserTest, SectionOperationsThroughTheInterface) {
  auto zs = std::make_shared<FakeOnlineParser>(false);
  // onlineParserFor(false) uses the second factory, and this lambda hands back the same fake every
  // time.
  JWOnlineBookParser::setParsers(nullptr, [zs] { return zs; });
  std::shared_ptr<JWOnlineBookParser> online = JWOnlineBookParser::onlineParserFor(false);
  ASSERT_EQ(online, zs);

  // A default-constructed book is rejected.
  EXPECT_FALSE(online->startParseFileWithBook(std::make_shared<XRBook>()));
  ASSERT_TRUE(online->startParseFileWithBook(parserstest::onlineBook(false)));
  JWSectionBookParser& parser = *online;
  EXPECT_EQ(parser.sectionNum(), 4);
  // Sections run from 0 to 3, so -1 and 4 have no data.
  EXPECT_FALSE(parser.readSectionDataBySectionNum(-1).has_value());
  EXPECT_FALSE(parser.readSectionDataBySectionNum(4).has_value());
  EXPECT_EQ(parser.readSectionDataBySectionNum(2), u"第3章\n正文");
  // The shared form of a section is the same text; none outside the book.
  ASSERT_NE(parser.readSectionText(2), nullptr);
  EXPECT_EQ(*parser.readSectionText(2), u"第3章\n正文");
  EXPECT_EQ(parser.readSectionText(4), nullptr);
  // Section 3 of 4 is 3/4 × 100 = 75 percent, and one section's share is 100/4 = 25.
  EXPECT_DOUBLE_EQ(parser.getPercent(int64_t{3}), 75.0);
  EXPECT_EQ(parser.getSubPercent(), 25.0);

  auto contents = JWOnlineBookParser::onlineParserFor(false)->makeZSContents();
  ASSERT_TRUE(contents.has_value());
  EXPECT_EQ((*contents)[1]->chapterTitle(), "第2章");
  // This parser has no VQ contents, and chapterAtIndex(4) lies past the last chapter.
  EXPECT_FALSE(zs->makeVQContents().has_value());
  EXPECT_EQ(zs->chapterAtIndex(4), nullptr);
}

}  // namespace
