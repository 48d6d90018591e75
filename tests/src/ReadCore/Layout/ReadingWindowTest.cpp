/*
 * Checks that ReadingWindow::forBook picks a window class by book kind and that each window holds
 * the shared parser its parser class hands out, then that endParsers replaces those shared
 * parsers. Order matters for online books: before JWOnlineBookParser::setParsers registers
 * factories they get an EmptyWindow and an error log; afterwards each online record gets the
 * parser its flag selects.
 */
#include <gtest/gtest.h>

#include "ReadCore/Layout/BlockWindow.h"
#include "ReadCore/Layout/ReadingWindow.h"
#include "ReadCore/Layout/SectionWindow.h"
#include "ReadCore/Parsers/JWEpubParser.h"
#include "ReadCore/Parsers/JWTxtParser.h"
#include "base/testing/TestEnvironment.h"
#include "src/ReadCore/Parsers/ParsersTestSupport.h"

namespace {

using parserstest::FakeOnlineParser;
using parserstest::onlineBook;

class ReadingWindowTest : public base::testing::TestEnvironment {};

TEST_F(ReadingWindowTest, EachKindGetsItsWindowHoldingItsSharedParser) {
  // Without registered online parsers an online book has nothing to read.
  expectErrorLog("reader: no parser for online books");
  EXPECT_NE(dynamic_cast<EmptyWindow*>(ReadingWindow::forBook(JWBookKind::Online, onlineBook(true)).get()), nullptr);

  auto vq = std::make_shared<FakeOnlineParser>(true);
  auto zs = std::make_shared<FakeOnlineParser>(false);
  // The first factory serves records made by onlineBook(true) and the second those made by
  // onlineBook(false), as the loop below checks against vq and zs.
  JWOnlineBookParser::setParsers([vq] { return vq; }, [zs] { return zs; });
  auto local = std::make_shared<XRBook>();

  auto text = ReadingWindow::forBook(JWBookKind::Text, local);
  ASSERT_NE(dynamic_cast<BlockWindow*>(text.get()), nullptr);
  EXPECT_EQ(dynamic_cast<BlockWindow&>(*text).blockParser(), JWTxtParser::txtParser());

  auto epub = ReadingWindow::forBook(JWBookKind::Epub, local);
  ASSERT_NE(dynamic_cast<EpubWindow*>(epub.get()), nullptr);
  EXPECT_EQ(dynamic_cast<EpubWindow&>(*epub).epubParser(), JWEpubParser::epubParser());

  // A UMD book gets an EmptyWindow even with a local book record.
  EXPECT_NE(dynamic_cast<EmptyWindow*>(ReadingWindow::forBook(JWBookKind::Umd, local).get()), nullptr);

  for (bool isVQ : {true, false}) {
    SCOPED_TRACE(isVQ);
    auto online = ReadingWindow::forBook(JWBookKind::Online, onlineBook(isVQ));
    ASSERT_NE(dynamic_cast<OnlineWindow*>(online.get()), nullptr);
    EXPECT_EQ(dynamic_cast<OnlineWindow&>(*online).onlineParser(), isVQ ? vq : zs);
  }
}

TEST_F(ReadingWindowTest, ClosingEndsTheParsersThatBindAFile) {
  const auto txt = JWTxtParser::txtParser();
  const auto epub = JWEpubParser::epubParser();
  int ysEnded = 0;
  JWOnlineBookParser::setYSDestroy([&] { ++ysEnded; });
  // After endParsers the accessors hand out new parser instances, and the hook given to
  // setYSDestroy runs exactly once.
  ReadingWindow::endParsers();
  EXPECT_NE(JWTxtParser::txtParser(), txt);
  EXPECT_NE(JWEpubParser::epubParser(), epub);
  EXPECT_EQ(ysEnded, 1);
}

}  // namespace
