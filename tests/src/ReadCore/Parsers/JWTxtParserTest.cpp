/*
 * Tests JWTxtParser, which reads a text file as a series of blocks on a grid of kBlockSize bytes
 * (6144 here), detects its encoding, pages forward, backward and to random positions, and builds a
 * table of contents from chapter title lines. The TxtParserTest fixture writes each book under
 * home() and opens it through txtParser(). Tests that open several files in turn call destroy()
 * between them, and destroy() makes the next txtParser() return a different parser. Free helpers
 * build mixed texts and synthetic books, report where two long texts first differ, and compute
 * reference contents block by block, against which makeTxtContents() is checked.
 */
#include <gtest/gtest.h>
#include <unicode/regex.h>
#include <unicode/unistr.h>

#include <atomic>
#include <thread>

#include "ReadCore/Library/JWBookTitle.h"
#include "ReadCore/Parsers/JWTxtParser.h"
#include "base/Files.h"
#include "base/TextCodec.h"
#include "base/testing/TestEnvironment.h"

namespace {

using Kind = JWTxtParser;

// Fixture for the parser tests; home() gives the directory books are written into, and fixture()
// resolves the stored sample texts.
class TxtParserTest : public base::testing::TestEnvironment {
 protected:
  // Writes the bytes unchanged and returns the path as a string; a failed write is only a
  // non-fatal expectation, so the test goes on and fails later at open or read.
  std::string writeBook(const std::string& name, const std::string& bytes) {
    const auto path = home() / name;
    EXPECT_TRUE(base::writeFile(path, bytes));
    return path.string();
  }

  // Gets a parser from txtParser() and starts it on the file; a failed start is recorded but the
  // parser is still returned, so later calls report what they see.
  std::shared_ptr<JWTxtParser> open(const std::string& path) {
    auto parser = JWTxtParser::txtParser();
    EXPECT_TRUE(parser->startParseFile(path));
    return parser;
  }

  // Every block forward from the current window, concatenated; checks the block sizes.
  static std::u16string readAllForward(JWTxtParser& p) {
    std::u16string all;
    // The loop ends when readNextSectionData() returns an empty optional, which happens at the end
    // of the file.
    while (auto block = p.readNextSectionData()) {
      // visiblePositions() holds the byte offsets of the block boundaries in the window; its last
      // two entries bracket the block just read.
      const auto pos = p.visiblePositions();
      EXPECT_LE(pos.size(), 4u);
      // Allows a block up to three bytes over kBlockSize, enough to finish a four-byte character
      // that starts on the block's last grid byte.
      EXPECT_LE(pos[pos.size() - 1] - pos[pos.size() - 2], JWTxtParser::kBlockSize + 3);
      if (!block->empty()) {
        // A high surrogate (D800 to DBFF) at the end of a block would mean a supplementary
        // character was split between two blocks.
        EXPECT_FALSE(block->back() >= 0xD800 && block->back() <= 0xDBFF) << "split surrogate";
      }
      all += *block;
    }
    return all;
  }
};

// A text whose characters take 1, 2, 3 and 4 bytes in UTF-8 and 1, 2 and 4 bytes in GB 18030,
// so that the 6144-byte grid falls inside characters of every width.
std::u16string mixedText(std::size_t approxUnits) {
  // Nine pieces of different byte widths, including two supplementary characters that each take
  // two UTF-16 units.
  const std::u16string pieces[] = {u"a", u"é", u"第", u"\U00020000", u"😀", u"章", u"\n", u"€", u"Z"};
  std::u16string out;
  // The index (i*7 + i/5) % 9 walks the pieces in a shifting order: i = 0 gives "a", i = 1 gives 7
  // ("€"), i = 2 gives 5 ("章"), and i = 5 gives 36 % 9 = 0 again. The i/5 term shifts the cycle
  // every five steps, so the sequence does not repeat with period 9. A two-unit piece can
  // overshoot approxUnits by one unit.
  for (std::size_t i = 0; out.size() < approxUnits; ++i) out += pieces[(i * 7 + i / 5) % 9];
  return out;
}

// Compares long texts by their first difference, not by dumping them whole.
::testing::AssertionResult sameText(const std::u16string& actual, const std::u16string& expected) {
  // The four-iterator std::mismatch stops at the end of the shorter range, so when one text is a
  // prefix of the other, the difference is reported at the shorter length.
  const auto diff = std::mismatch(actual.begin(), actual.end(), expected.begin(), expected.end());
  if (diff.first == actual.end() && diff.second == expected.end()) return ::testing::AssertionSuccess();
  // Both texts are at least `at` units long here, so both substr calls are in range. They show 24
  // units starting 8 before the difference.
  const auto at = static_cast<std::size_t>(diff.first - actual.begin());
  return ::testing::AssertionFailure() << "lengths " << actual.size() << " and " << expected.size()
                                       << ", first difference at " << at << ": \""
                                       << base::utf16ToUtf8(actual.substr(at > 8 ? at - 8 : 0, 24)) << "\" vs \""
                                       << base::utf16ToUtf8(expected.substr(at > 8 ? at - 8 : 0, 24)) << "\"";
}

std::string encode(const std::u16string& text, base::TextEncoding e) {
  // encodeFromUtf16 returns an optional; a failed conversion is recorded and yields an empty
  // string so the test can go on.
  auto bytes = base::encodeFromUtf16(text, e);
  EXPECT_TRUE(bytes.has_value());
  return bytes.value_or("");
}

// A position saved for a longer version of the file: the window lands at the end of the
// text, never past it, and the text before it reads back.
TEST_F(TxtParserTest, JumpPastTheEndOfAShorterFileLandsAtItsEnd) {
  const std::string bytes = "第一章 开始\n" + std::string(800, 'a') + "\n结尾";
  auto p = open(writeBook("shrunk.txt", bytes));
  // Jumps seven bytes past the end of the file, as a saved position from a longer file would.
  p->readRandomSectionDataFromPos(bytes.size() + 7);
  for (uint64_t pos : p->visiblePositions()) EXPECT_LE(pos, bytes.size());
  EXPECT_LE(p->getPercent(), 100.f);
  // Reading back from the clamped window must give the block that ends with the file's last two
  // characters.
  auto before = p->readPrevSectionData();
  ASSERT_TRUE(before.has_value());
  EXPECT_EQ(before->substr(before->size() - 2), u"结尾");
  // Resets the shared parser so later tests start from a fresh one.
  JWTxtParser::destroy();
}

TEST_F(TxtParserTest, DetectsTheEncodingFromMarksNulsAndTheFirstNonAsciiBytes) {
  const std::string gbk = encode(u"第一章 风起云涌，天下大乱。", base::TextEncoding::Gbk);
  const std::string utf8Chinese = "第一章 风起云涌";
  // `whole` tells whether the sample is the entire file or only its first bytes; `sevenBit` is the
  // expected seven-bit Chinese encoding, empty for the others.
  struct Row {
    const char* label;
    std::string sample;
    bool whole;
    int kind;
    int bom;
    std::optional<base::TextEncoding> sevenBit;
  };
  // Marks decide first. Without a mark, UTF-16 is told from which byte parity holds the NULs
  // ("a\0b\0" gives LE, "\0a\0b" gives BE). Otherwise the first non-ASCII bytes decide, even after
  // 3000 ASCII bytes, and pure ASCII counts as UTF-8. A character cut at the sample's end does not
  // count against UTF-8, and a tilde with a brace in ordinary ASCII is not taken for HZ.
  const std::vector<Row> rows = {
      {"UTF-8 mark",
       "\xEF\xBB\xBF"
       "abc",
       true,
       Kind::kEncodeUtf8Bom,
       3,
       {}},
      {"UTF-16 LE mark",
       std::string("\xFF\xFE"
                   "a\0",
                   4),
       true,
       Kind::kEncodeUtf16LE,
       2,
       {}},
      {"UTF-16 BE mark", std::string("\xFE\xFF\0a", 4), true, Kind::kEncodeUtf16BE, 2, {}},
      {"UTF-16 LE without mark", std::string("a\0b\0\x2c\x7b", 6), true, Kind::kEncodeUtf16LE, 0, {}},
      {"UTF-16 BE without mark", std::string("\0a\0b\x7b\x2c", 6), true, Kind::kEncodeUtf16BE, 0, {}},
      {"UTF-8 starting with a blank", " " + utf8Chinese, true, Kind::kEncodeUtf8, 0, {}},
      {"UTF-8 starting with digits", "12. " + utf8Chinese, true, Kind::kEncodeUtf8, 0, {}},
      {"UTF-8 after a long ASCII preface", std::string(3000, 'x') + utf8Chinese, true, Kind::kEncodeUtf8, 0, {}},
      {"all ASCII", "hello world\n", true, Kind::kEncodeUtf8, 0, {}},
      {"ASCII starting with I D", "IDENTITY and more", true, Kind::kEncodeUtf8, 0, {}},
      {"five bytes", "abcde", true, Kind::kEncodeUtf8, 0, {}},
      {"GBK", gbk, true, Kind::kEncodeGB, 0, {}},
      {"GBK after an ASCII preface", "Preface: 2024\n" + gbk, true, Kind::kEncodeGB, 0, {}},
      {"UTF-8 cut at the sample's end", utf8Chinese.substr(0, utf8Chinese.size() - 1), false, Kind::kEncodeUtf8, 0, {}},
      {"the same bytes as a whole file (its cut character is dropped)",
       utf8Chinese.substr(0, utf8Chinese.size() - 1),
       true,
       Kind::kEncodeUtf8,
       0,
       {}},
      {"HZ", "~{J<<F5ZR;~}\n", true, Kind::kEncodeGB, 0, base::TextEncoding::HzGb2312},
      {"ASCII with a tilde and a brace", "if (x) ~{ y; }\n", true, Kind::kEncodeUtf8, 0, {}},
      {"ISO-2022-CN", "\x1B$)A\x0E\x35\x5A\x0F\n", true, Kind::kEncodeGB, 0, base::TextEncoding::Iso2022Cn},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.label);
    // checkFileEncodeType works on the raw sample bytes and returns the encoding kind, the mark
    // length and any seven-bit encoding.
    const auto d = JWTxtParser::checkFileEncodeType(row.sample, row.whole);
    EXPECT_EQ(d.encodeType, row.kind);
    EXPECT_EQ(d.bomLength, row.bom);
    EXPECT_EQ(d.sevenBit, row.sevenBit);
  }
}

TEST_F(TxtParserTest, TextStartsAfterTheMark) {
  struct Row {
    const char* label;
    std::string bytes;
    int bom;
  };
  const std::u16string text = u"第一章 开始\n正文";
  const std::vector<Row> rows = {
      {"UTF-8", "\xEF\xBB\xBF" + encode(text, base::TextEncoding::Utf8), 3},
      {"UTF-16 LE", "\xFF\xFE" + encode(text, base::TextEncoding::Utf16LE), 2},
      {"UTF-16 BE", "\xFE\xFF" + encode(text, base::TextEncoding::Utf16BE), 2},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.label);
    auto p = open(writeBook("marked.txt", row.bytes));
    // fileBomPos() is the mark's length: 3 for UTF-8 and 2 for either UTF-16 order.
    EXPECT_EQ(p->fileBomPos(), row.bom);
    // The first block is the whole text with the mark left out.
    EXPECT_EQ(p->readNextSectionData(), text);
    // The window starts just after the mark, not at byte 0.
    EXPECT_EQ(p->getVisibleFirstPos(), static_cast<uint64_t>(row.bom));
    EXPECT_FALSE(p->readPrevSectionData().has_value());
    // isFileBegin() is true at the mark's end even though the window does not start at byte 0.
    EXPECT_TRUE(p->isFileBegin());
    JWTxtParser::destroy();
  }
}

TEST_F(TxtParserTest, BlocksEndBetweenCharactersInEveryEncodingForwardAndBackward) {
  const std::u16string text = mixedText(20000);
  struct Row {
    const char* label;
    std::string bytes;
    base::TextEncoding encoding;
  };
  const std::vector<Row> rows = {
      {"UTF-8", encode(text, base::TextEncoding::Utf8), base::TextEncoding::Utf8},
      {"UTF-16 LE", "\xFF\xFE" + encode(text, base::TextEncoding::Utf16LE), base::TextEncoding::Utf16LE},
      {"UTF-16 BE", "\xFE\xFF" + encode(text, base::TextEncoding::Utf16BE), base::TextEncoding::Utf16BE},
      {"GB 18030", "GB18030 preface\n" + encode(u"第" + text, base::TextEncoding::Gb18030),
       base::TextEncoding::Gb18030},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.label);
    auto p = open(writeBook("mixed.txt", row.bytes));
    // The expected text is the decoding of everything after the mark; for UTF-8 and GB 18030,
    // fileBomPos() is 0 and the whole file is decoded.
    const std::u16string expected = *base::decodeToUtf16(row.bytes.substr(p->fileBomPos()), row.encoding);
    EXPECT_TRUE(sameText(readAllForward(*p), expected));

    // From a place in the middle: backward to the start, then forward to the end.
    for (uint64_t from : {uint64_t{6144 * 2 + 1}, uint64_t{9001}, uint64_t{6144 * 3 - 1}}) {
      SCOPED_TRACE(from);
      auto first = p->readRandomSectionDataFromPos(from);
      ASSERT_TRUE(first.has_value());
      // `after` holds the block at the jump plus everything forward from it.
      const std::u16string after = *first + readAllForward(*p);
      // Jumps again so the backward reads start from the same window.
      ASSERT_TRUE(p->readRandomSectionDataFromPos(from).has_value());
      std::u16string before;
      while (auto block = p->readPrevSectionData()) {
        // A low surrogate (DC00 to DFFF) at the start of a block would mean the pair's first half
        // ended the previous block.
        EXPECT_FALSE(!block->empty() && block->front() >= 0xDC00 && block->front() <= 0xDFFF) << "split surrogate";
        before.insert(0, *block);
      }
      // Joining the backward and forward reads must give the whole text, with no gap or overlap at
      // the jump point.
      EXPECT_TRUE(sameText(before + after, expected));
    }
    JWTxtParser::destroy();
  }
}

TEST_F(TxtParserTest, GbFourByteCharactersAtEveryBlockBoundaryReadBackWhole) {
  // Four-byte characters (after a short ASCII line), so each 6144-byte boundary of the grid
  // falls inside one unless the alignment moves it; once in short lines, once in one line of
  // 400 KB with no byte that marks a character start by itself.
  for (bool lines : {true, false}) {
    SCOPED_TRACE(lines ? "short lines" : "one long line");
    // The two-byte ASCII lead puts the GB characters two bytes off the grid.
    std::u16string text = u"x\n";
    for (int i = 0; i < (lines ? 6000 : 100000); ++i) {
      // i % 3 == 0 gives "章" (two bytes in GB 18030), and other i give U+20001 (four bytes). With
      // lines on, every 97th character is a line break instead.
      text += (lines && i % 97 == 96) ? u"\n" : (i % 3 ? u"\U00020001" : u"章");
    }
    const std::string bytes = encode(text, base::TextEncoding::Gb18030);
    auto p = open(writeBook("gb18030.txt", bytes));
    EXPECT_EQ(p->encodeType(), Kind::kEncodeGB);
    EXPECT_TRUE(sameText(readAllForward(*p), text));
    const uint64_t middle = bytes.size() / 2 + 1;
    // value_or keeps a missing block from aborting, so it shows up as a text mismatch.
    std::u16string after = p->readRandomSectionDataFromPos(middle).value_or(u"");
    after += readAllForward(*p);
    ASSERT_TRUE(p->readRandomSectionDataFromPos(middle).has_value());
    std::u16string before;
    while (auto block = p->readPrevSectionData()) before.insert(0, *block);
    EXPECT_TRUE(sameText(before + after, text));
    JWTxtParser::destroy();
  }
}

TEST_F(TxtParserTest, SevenBitGbTextsCarryTheirShiftStateAcrossBlocks) {
  // Lines far longer than a block: every block boundary falls inside shifted text.
  std::u16string text;
  for (int line = 0; line < 4; ++line) {
    // Each line opens with a chapter heading numbered 1 to 4.
    text += u"第" + base::utf8ToUtf16(std::to_string(line + 1)) + u"章 ";
    // 4900 runs of eight characters plus 100 commas, about 39,300 characters per line, so each
    // line covers many blocks.
    for (int i = 0; i < 5000; ++i) text += (i % 50 == 49) ? u"，" : u"风起云涌天下大乱";
    text += u"\n";
  }
  for (base::TextEncoding e : {base::TextEncoding::HzGb2312, base::TextEncoding::Iso2022Cn}) {
    SCOPED_TRACE(base::encodingName(e));
    auto p = open(writeBook("seven-bit.txt", encode(text, e)));
    EXPECT_EQ(p->encodeType(), Kind::kEncodeGB);
    EXPECT_TRUE(sameText(readAllForward(*p), text));
    // One byte past the middle of the file, so the jump rarely lands on a shift sequence.
    const uint64_t middle = static_cast<uint64_t>(p->fileSize()) / 2 + 1;
    std::u16string after = p->readRandomSectionDataFromPos(middle).value_or(u"");
    after += readAllForward(*p);
    ASSERT_TRUE(p->readRandomSectionDataFromPos(middle).has_value());
    std::u16string before;
    while (auto block = p->readPrevSectionData()) before.insert(0, *block);
    EXPECT_TRUE(sameText(before + after, text));
    JWTxtParser::destroy();
  }
}

TEST_F(TxtParserTest, RealGbkAndHzTextsReadBackAsTheirUtf8Twins) {
  struct Row {
    const char* file;
    const char* twin;
  };
  const std::vector<Row> rows = {
      {"text/sunzi-bingfa-simplified-gbk.txt", "text/sunzi-bingfa-simplified-utf-8.txt"},
      {"text/sunzi-bingfa-gb-levels-1-and-2-hz-gb2312.txt", "text/sunzi-bingfa-gb-levels-1-and-2-utf-8.txt"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.file);
    // readFile returns an optional; the UTF-8 twin holds the text the encoded file must decode to.
    const auto twin = base::readFile(fixture(row.twin));
    ASSERT_TRUE(twin.has_value());
    const std::u16string expected = base::utf8ToUtf16(*twin);
    auto p = open(fixture(row.file).string());
    EXPECT_EQ(p->encodeType(), Kind::kEncodeGB);
    EXPECT_TRUE(sameText(readAllForward(*p), expected));

    // Backward from the last block gives the same text.
    const uint64_t size = static_cast<uint64_t>(p->fileSize());
    // A jump 100 bytes before the end lands in the last block.
    std::u16string tail = *p->readRandomSectionDataFromPos(size - 100);
    tail += readAllForward(*p);
    std::u16string before;
    ASSERT_TRUE(p->readRandomSectionDataFromPos(size - 100).has_value());
    while (auto block = p->readPrevSectionData()) before.insert(0, *block);
    EXPECT_TRUE(sameText(before + tail, expected));
    JWTxtParser::destroy();
  }
}

TEST_F(TxtParserTest, JumpsKeepFourHundredBytesBeforeTheEnd) {
  std::string big(50000, 'a');
  // A line break at every 81st byte starting at 80, giving lines of 80 'a' plus a newline.
  for (std::size_t i = 80; i < big.size(); i += 81) big[i] = '\n';
  auto p = open(writeBook("big.txt", big));
  // At 100 percent the window does not start at the end but keeps 400 bytes: 50000 - 400 = 49600.
  ASSERT_TRUE(p->readRandomSectionData(100).has_value());
  EXPECT_EQ(p->getVisibleFirstPos(), big.size() - 400);
  EXPECT_FALSE(p->isFileBegin());
  ASSERT_TRUE(p->readRandomSectionData(50).has_value());
  // For ASCII text, 50 percent is exactly byte 25000, with no character alignment needed.
  EXPECT_EQ(p->getVisibleFirstPos(), 25000u);
  EXPECT_NEAR(p->getPercent(), 50.0f, 0.01f);
  // The sub-percent is one block's share of the file: 6144 * 100 / 50000 = 12.288.
  EXPECT_NEAR(p->getSubPercent(), 6144 * 100.0 / 50000, 0.01);

  // A 303-byte file, shorter than the 400 bytes a jump keeps before the end. Every percent, 100
  // included, clamps to byte 3, just after the mark.
  auto small = open(writeBook("small.txt", "\xEF\xBB\xBF" + std::string(300, 'b')));
  for (float percent : {0.0f, 40.0f, 100.0f}) {
    SCOPED_TRACE(percent);
    ASSERT_TRUE(small->readRandomSectionData(percent).has_value());
    EXPECT_EQ(small->getVisibleFirstPos(), 3u);
    EXPECT_TRUE(small->isFileBegin());
  }
}

TEST_F(TxtParserTest, EmptyFileOpensAtZeroPercent) {
  // Opening an empty file succeeds, since open() expects true; only the reads come back empty.
  auto p = open(writeBook("empty.txt", ""));
  EXPECT_FALSE(p->readNextSectionData().has_value());
  EXPECT_FALSE(p->readPrevSectionData().has_value());
  EXPECT_FALSE(p->readRandomSectionData(50).has_value());
  EXPECT_EQ(p->getPercent(), 0.0f);
  EXPECT_EQ(p->getSubPercent(), 0.0);
  // With no text there is no contents list at all, not even the front entry.
  EXPECT_FALSE(p->makeTxtContents().has_value());
}

TEST_F(TxtParserTest, MissingFileDoesNotOpen) {
  // Announces the error log line that the failed open is expected to write.
  expectErrorLog("cannot open for reading");
  auto p = JWTxtParser::txtParser();
  EXPECT_FALSE(p->startParseFile((home() / "nope.txt").string()));
  // After a failed start, reads give nothing.
  EXPECT_FALSE(p->readNextSectionData().has_value());
}

TEST_F(TxtParserTest, BackwardReadFromAnEarlyJumpReturnsTheTextBeforeIt) {
  const std::string text = std::string(3000, 'x') + "\n" + std::string(20000, 'y');
  auto p = open(writeBook("early.txt", "\xEF\xBB\xBF" + text));
  // Byte 2003 is the 3-byte mark plus 2000 'x'.
  ASSERT_TRUE(p->readRandomSectionDataFromPos(2003).has_value());
  // The backward read returns exactly the 2000 bytes between the mark and the jump, shorter than a
  // full block.
  EXPECT_EQ(p->readPrevSectionData(), base::utf8ToUtf16(text.substr(0, 2000)));
  EXPECT_EQ(p->getVisibleFirstPos(), 3u);
  EXPECT_FALSE(p->readPrevSectionData().has_value());
}

TEST_F(TxtParserTest, PositionListHoldsAtMostFourEntries) {
  auto p = open(writeBook("long.txt", std::string(100000, 'z')));
  std::vector<uint64_t> starts;
  for (int i = 0; i < 10; ++i) {
    ASSERT_TRUE(p->readNextSectionData().has_value());
    EXPECT_LE(p->visiblePositions().size(), 4u);
  }
  // Ten forward reads pass boundaries 0 to 10 * 6144; only the last four stay, so the window ends
  // at the tenth block.
  EXPECT_EQ(p->visiblePositions(), (std::vector<uint64_t>{6144 * 7, 6144 * 8, 6144 * 9, 6144 * 10}));
  for (int i = 0; i < 4; ++i) {
    ASSERT_TRUE(p->readPrevSectionData().has_value());
    EXPECT_LE(p->visiblePositions().size(), 4u);
  }
  // Four backward reads shift the list four blocks back, from 7..10 to 3..6 times 6144.
  EXPECT_EQ(p->visiblePositions(), (std::vector<uint64_t>{6144 * 3, 6144 * 4, 6144 * 5, 6144 * 6}));
}

TEST_F(TxtParserTest, UndecodableBlockReadsAsFailureAndPagingGoesOn) {
  expectErrorLog("cannot be decoded");
  // Valid UTF-8 for the whole detection sample, then bytes that are not UTF-8 further on.
  std::string bytes;
  while (bytes.size() < 70000) bytes += "第一段文字。\n";
  bytes += std::string(3000, 'a');
  // 3685 lines make 70015 bytes, so the 0xFF run sits at bytes 73015 to 73214, inside the block
  // from 67584 to 73728.
  bytes += std::string(200, '\xFF');
  bytes += std::string(10000, 'b') + "tail\n";
  auto p = open(writeBook("bad.txt", bytes));
  // Encoding detection sees only the valid UTF-8 at the start.
  EXPECT_EQ(p->encodeType(), Kind::kEncodeUtf8);
  int failed = 0;
  std::u16string after;
  while (auto block = p->readNextSectionData()) {
    // A block that cannot be decoded comes back as failedBlockText(); clearing `after` keeps only
    // the text that follows the failure.
    if (*block == JWTxtParser::failedBlockText()) {
      ++failed;
      after.clear();
    } else {
      after += *block;
    }
  }
  EXPECT_EQ(failed, 1);
  // About 9500 characters follow the failed block, which shows that paging went on past it.
  EXPECT_GT(after.size(), 4000u);
  EXPECT_EQ(after.substr(after.size() - 5), u"tail\n");
}

TEST_F(TxtParserTest, DamagedTextKeepsItsEncodingAndReadsAroundTheDamage) {
  std::u16string chinese;
  while (chinese.size() < 30000) chinese += u"第一段文字，天下大乱。\n";
  const std::string utf8 = encode(chinese, base::TextEncoding::Utf8);
  const std::u16string tail = u"第二章 结尾\n完";
  struct Row {
    const char* label;
    std::string bytes;
    int kind;
    std::u16string text;  // what reading forward gives
  };
  const std::string gb = encode(chinese + tail, base::TextEncoding::Gb18030);
  std::u16string han;
  for (int i = 0; i < 1200; ++i) han += u"一天第章";
  std::u16string hanText = han + u"\r\n" + han;
  // In the stray-bytes row, 0xFF goes in after three lines (byte 102, unit 36), and a cut two-byte
  // lead goes in after 2370 lines (byte 80580, unit 28440). The later index is inserted first so
  // the earlier insert does not shift it. The UTF-16 cut keeps only the emoji's high surrogate,
  // which is dropped.
  const std::vector<Row> rows = {
      // One stray byte early on and one further on: UTF-8 still, each byte read as U+FFFD.
      // (A line is 34 bytes, 12 characters; the second stray is a character cut short.)
      {"stray bytes",
       utf8.substr(0, 102) + "\xFF" + utf8.substr(102, 80580 - 102) + "\xE4\xB8" + utf8.substr(80580) +
           encode(tail, base::TextEncoding::Utf8),
       Kind::kEncodeUtf8, std::u16string(chinese).insert(28440, u"\uFFFD").insert(36, u"\uFFFD") + tail},
      // A file cut inside its last character.
      {"UTF-8 cut",
       utf8 + encode(tail, base::TextEncoding::Utf8).substr(0, encode(tail, base::TextEncoding::Utf8).size() - 1),
       Kind::kEncodeUtf8, chinese + tail.substr(0, tail.size() - 1)},
      {"GB 18030 cut", gb.substr(0, gb.size() - 1), Kind::kEncodeGB, chinese + tail.substr(0, tail.size() - 1)},
      {"UTF-16 cut", "\xFF\xFE" + encode(chinese + u"😀", base::TextEncoding::Utf16LE).substr(0, chinese.size() * 2 + 2),
       Kind::kEncodeUtf16LE, chinese},
      // Chinese UTF-16 without a mark: "一" has a NUL low byte, so NULs stand at both parities.
      {"UTF-16 LE Chinese", encode(hanText, base::TextEncoding::Utf16LE), Kind::kEncodeUtf16LE, hanText},
      {"UTF-16 BE Chinese", encode(hanText, base::TextEncoding::Utf16BE), Kind::kEncodeUtf16BE, hanText},
      // NUL padding is no UTF-16.
      {"NUL padding", std::string(5000, '\0') + "abc\n", Kind::kEncodeUtf8, std::u16string(5000, u'\0') + u"abc\n"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.label);
    auto p = open(writeBook("damaged.txt", row.bytes));
    // The damage must not change the detected encoding.
    EXPECT_EQ(p->encodeType(), row.kind);
    EXPECT_TRUE(sameText(readAllForward(*p), row.text));
    JWTxtParser::destroy();
  }
}

// `head`, then n times `c`, then `tail`.
std::u16string line(std::u16string_view head, std::size_t n, char16_t c, std::u16string_view tail = {}) {
  std::u16string out(head);
  out.append(n, c);
  out.append(tail);
  return out;
}

TEST_F(TxtParserTest, ChapterTitleLines) {
  struct Row {
    std::u16string line;
    bool title;
    std::string name;
  };
  // Leading blanks and a trailing CR are trimmed from the name, and a short prefix before the
  // heading is allowed. A bare three-character heading, a heading buried in a sentence, an unknown
  // unit, a lead of 21 characters and a line of 128 characters are rejected. Built by line(),
  // "第1章" plus 124 'x' is 127 characters and still a title.
  const std::vector<Row> rows = {
      {u"第十二章 风起\r", true, "第十二章 风起"},
      {u"  第 12 章  少年", true, "第 12 章  少年"},
      {u"第１２３节：夜雨", true, "第１２３节：夜雨"},
      {u"卷一 第三百零五回 大战", true, "卷一 第三百零五回 大战"},
      {u"第　十　篇　终", true, "第　十　篇　终"},
      {u"第一章", false, ""},  // 3 characters
      {u"他是第一个到的人", false, ""},
      {u"第12话 开始", false, ""},
      {line(u"", 21, u'x', u"第1章 名"), false, ""},
      {line(u"第1章", 125, u'x'), false, ""},  // 128 characters
      {line(u"第1章", 124, u'x'), true, "第1章" + std::string(124, 'x')},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(base::utf16ToUtf8(row.line));
    std::string name;
    // isChapterTitleLine reports whether the line is a title and writes the trimmed name, in
    // UTF-8, into `name`.
    EXPECT_EQ(JWTxtParser::isChapterTitleLine(row.line, &name), row.title);
    if (row.title) {
      EXPECT_EQ(name, row.name);
    }
  }
}

// The hand-written chapter matcher against ICU's regular expression of the same pattern, as a
// search from the start (the contents) and as a whole-text match (the layout), on lines built
// from the characters the pattern cares about: spaces and line terminators of every kind,
// numerals, units, surrogates paired and lone, and lengths around the 20-character lead.
TEST(ChapterTitleMatcher, AgreesWithTheRegularExpression) {
  UErrorCode status = U_ZERO_ERROR;
  UParseError parseError{};
  // The pattern is kept as UTF-8 and compiled by ICU; a compile failure stops the test.
  std::unique_ptr<icu::RegexPattern> pattern(icu::RegexPattern::compile(
      icu::UnicodeString::fromUTF8(JWTxtParser::kChapterTitlePattern), 0, parseError, status));
  ASSERT_TRUE(U_SUCCESS(status)) << u_errorName(status);
  // Every code point the "\s" of the pattern takes, as the matcher reads it: checked through
  // whole-text matches of "第" + c + "1章".
  const std::u16string alphabet[] = {u"第",     u"第",     u"一",     u"1",          u"９",     u"Ｏ",     u"两",
                                     u"章",     u"回",     u"篇",     u"x",          u" ",      u"\u3000", u"\t",
                                     u"\r",     u"\n",     u"\r\n",   u"\u000B",     u"\u000C", u"\u0085", u"\u2028",
                                     u"\u2029", u"\u00A0", u"\u200B", u"\U0001F600", u"\xD800", u"\xDC00"};
  // Wraps the text in a read-only aliasing UnicodeString, without copying. Returns the match end
  // in UTF-16 units, or nullopt on no match or error; `whole` selects matches() over find().
  const auto viaRegex = [&](const std::u16string& text, bool whole) -> std::optional<std::size_t> {
    const icu::UnicodeString u(false, reinterpret_cast<const UChar*>(text.data()), static_cast<int32_t>(text.size()));
    UErrorCode st = U_ZERO_ERROR;
    std::unique_ptr<icu::RegexMatcher> m(pattern->matcher(u, st));
    const bool found = whole ? m->matches(st) : m->find(0, st);
    if (U_FAILURE(st) || !found) return std::nullopt;
    return static_cast<std::size_t>(m->end(st));
  };
  // Compares the regex and the matcher in both modes and stops at the first disagreement, so a
  // failing matcher reports one line instead of thousands.
  const auto check = [&](const std::u16string& text) {
    for (bool whole : {false, true}) {
      const auto expected = viaRegex(text, whole);
      const auto actual = JWTxtParser::matchChapterTitle(text, whole);
      if (expected != actual) {
        ADD_FAILURE() << (whole ? "whole " : "search ") << base::utf16ToUtf8(text) << ": regex "
                      << (expected ? std::to_string(*expected) : "none") << ", matcher "
                      << (actual ? std::to_string(*actual) : "none");
        return false;
      }
    }
    return true;
  };
  // Puts every non-surrogate code point between "第" and "1章" and checks both modes.
  for (char32_t c = 0; c <= 0x10FFFF; ++c) {
    if (c >= 0xD800 && c <= 0xDFFF) continue;
    std::u16string text = u"第";
    if (c > 0xFFFF) {
      // Standard UTF-16 surrogate split: U+1F600 minus 0x10000 is 0xF600; 0xF600 >> 10 gives D83D,
      // and 0xF600 & 0x3FF gives DE00.
      text += static_cast<char16_t>(0xD800 + ((c - 0x10000) >> 10));
      text += static_cast<char16_t>(0xDC00 + ((c - 0x10000) & 0x3FF));
    } else {
      text += static_cast<char16_t>(c);
    }
    text += u"1章";
    if (!check(text)) break;
  }
  // Lines of random pieces (a fixed seed: the same lines every run).
  uint64_t seed = 44;
  const auto next = [&](uint64_t n) {
    // A 64-bit linear congruential step; the result takes the upper bits, which vary more than the
    // low ones.
    seed = seed * 6364136223846793005ULL + 1442695040888963407ULL;
    return (seed >> 33) % n;
  };
  for (int i = 0; i < 200000; ++i) {
    std::u16string text;
    // One line in four gets a lead of 18 to 22 pieces, around the 20-character limit; the others
    // get 0 to 2. An emoji counts as one character but two units.
    const std::size_t lead = next(4) == 0 ? 18 + next(5) : next(3);
    for (std::size_t k = 0; k < lead; ++k) text += next(2) ? u"x" : u"\U0001F600";
    const std::size_t pieces = next(12);
    for (std::size_t k = 0; k < pieces; ++k) text += alphabet[next(std::size(alphabet))];
    if (!check(text)) break;
  }
}

TEST_F(TxtParserTest, ContentsPointAtEachTitleOnceAcrossBlocks) {
  // A title line that straddles the first block boundary, one inside a later block.
  std::string text = "序言\n";
  // "序言\n" is 7 bytes, so 6131 'p' and a newline bring the title to byte 6139, five bytes before
  // the first boundary, inside its second character.
  text += std::string(6144 - text.size() - 6, 'p') + "\n";  // the title starts 5 bytes before 6144
  text += "第一章 开端\r\n";
  text += std::string(9000, 'q') + "\n";
  text += "第二章 转折\n" + std::string(100, 'r') + "\n";
  auto p = open(writeBook("titles.txt", text));
  ASSERT_TRUE(p->readNextSectionData().has_value());
  const auto windowBefore = p->visiblePositions();

  auto contents = p->makeTxtContents();
  ASSERT_TRUE(contents.has_value());
  ASSERT_EQ(contents->size(), 3u);
  // A non-empty list always opens with a fixed front entry at 0 percent.
  EXPECT_EQ((*contents)[0]->name(), "首页");
  EXPECT_EQ((*contents)[0]->percent(), 0.0f);
  EXPECT_EQ((*contents)[1]->name(), "第一章 开端");
  EXPECT_EQ((*contents)[2]->name(), "第二章 转折");
  for (std::size_t i = 1; i < contents->size(); ++i) {
    const auto& entry = (*contents)[i];
    SCOPED_TRACE(entry->name());
    // Jumps to the entry's block and appends the next block, because a title can run past its
    // block's end.
    auto block = p->readRandomSectionDataFromPos(entry->pos());
    ASSERT_TRUE(block.has_value());
    *block += p->readNextSectionData().value_or(u"");
    ASSERT_GE(entry->offset(), 0);
    const std::u16string name = base::utf8ToUtf16(entry->name());
    // offset() is the UTF-16 index of the title within the block read at pos().
    EXPECT_EQ(block->substr(static_cast<std::size_t>(entry->offset()), name.size()), name);
    EXPECT_GT(entry->percent(), 0.0f);
    EXPECT_LT(entry->percent(), 100.0f);
  }
  // A title straddling a boundary belongs to the block that holds its first byte.
  EXPECT_EQ((*contents)[1]->pos(), 0u);
  EXPECT_EQ((*contents)[1]->offset(), 3 + 6131 + 1);  // in characters: 序言, newline, the p's, newline

  // The scan leaves the reader's window as it was.
  JWTxtParser::destroy();
  // A second parser on the same file gives the window before the scan; it must equal the first
  // parser's window and stay unchanged after makeTxtContents().
  auto q = open(writeBook("titles.txt", text));
  ASSERT_TRUE(q->readNextSectionData().has_value());
  const auto window = q->visiblePositions();
  ASSERT_TRUE(q->makeTxtContents().has_value());
  EXPECT_EQ(q->visiblePositions(), window);
  EXPECT_EQ(window, windowBefore);

  // In a book shorter than a block, each entry's percent is its place in the file.
  const std::string small = "序\n第一章 开始\n正文正文\n第二章 继续\n正文\n";
  auto short_ = open(writeBook("short.txt", small));
  auto shortContents = short_->makeTxtContents();
  ASSERT_TRUE(shortContents.has_value());
  ASSERT_EQ(shortContents->size(), 3u);
  const double size = static_cast<double>(small.size());
  // Positions are byte offsets, and the estimate may be off by up to 2 percentage points.
  EXPECT_NEAR((*shortContents)[1]->percent(), small.find("第一章") * 100.0 / size, 2.0);
  EXPECT_NEAR((*shortContents)[2]->percent(), small.find("第二章") * 100.0 / size, 2.0);

  auto none = open(writeBook("plain.txt", "no titles here\njust lines\n"));
  // Without any title, the result is nullopt rather than a list holding only the front entry.
  EXPECT_FALSE(none->makeTxtContents().has_value());
}

// A contents entry as the tests compare them.
struct Title {
  std::string name;
  uint64_t pos;
  int64_t offset;
  float percent;
  // The defaulted equality lets EXPECT_EQ compare whole lists, and operator<< prints the entries
  // on failure.
  bool operator==(const Title&) const = default;
};

std::ostream& operator<<(std::ostream& os, const Title& t) {
  return os << t.name << " @" << t.pos << "+" << t.offset << " " << t.percent << "%";
}

// A missing list becomes an empty vector, so nullopt and no titles compare the same.
std::vector<Title> titlesOf(const std::optional<std::vector<std::shared_ptr<JWBookTitle>>>& list) {
  std::vector<Title> out;
  if (list) {
    for (const auto& t : *list) out.push_back({t->name(), t->pos(), t->offset(), t->percent()});
  }
  return out;
}

// The contents found the plain way: every block read forward from the mark in turn, the text
// after a block's last line break carried into the next block, each line tested whole.
std::vector<Title> blockByBlockContents(const std::string& path) {
  // A local parser, so the reference reading does not touch the shared parser's window.
  JWTxtParser p;
  EXPECT_TRUE(p.startParseFile(path));
  std::vector<Title> out;
  const double size = static_cast<double>(p.fileSize());
  std::u16string remainder;
  uint64_t prevStart = 0;
  int64_t remainderOffset = 0;
  // Estimates a byte position as the block start plus the line's share of the block's characters
  // times the block's bytes. With start 6144, i 3072 of 6144 characters, 6144 bytes and a
  // 61440-byte file, this gives 15 percent. A negative i places a carried line before the block
  // start.
  const auto percentAt = [&](uint64_t start, int64_t i, std::size_t blockChars, uint64_t blockBytes) {
    const double share = blockChars ? static_cast<double>(i) / static_cast<double>(blockChars) : 0.0;
    return (static_cast<double>(start) + share * static_cast<double>(blockBytes)) * 100.0 / size;
  };
  const auto test = [&](std::u16string_view line, uint64_t pos, int64_t offset, double percent) {
    std::string name;
    if (JWTxtParser::isChapterTitleLine(line, &name)) {
      out.push_back({name, pos, offset, static_cast<float>(std::clamp(percent, 0.0, 100.0))});
    }
  };
  // Reading starts at the mark, so the mark's bytes never enter the text.
  std::optional<std::u16string> block = p.readRandomSectionDataFromPos(static_cast<uint64_t>(p.fileBomPos()));
  for (; block; block = p.readNextSectionData()) {
    const auto positions = p.visiblePositions();
    const uint64_t start = positions[positions.size() - 2];
    // The block's byte length comes from the last two boundaries, so alignment beyond the grid is
    // counted.
    const uint64_t blockBytes = positions.back() - start;
    const std::size_t blockChars = block->size();
    const auto remLen = static_cast<int64_t>(remainder.size());
    // Indexes in `text` minus remLen are offsets relative to this block; the carried part has
    // negative offsets.
    std::u16string text = remainder + *block;
    std::size_t lineStart = 0;
    if (remLen > 0) {
      // The carried text holds no line break, so the first break found closes the line that began
      // in an earlier block. That line is credited to the block where it started, prevStart, at
      // remainderOffset.
      const std::size_t nl = text.find(u'\n');
      if (nl != std::u16string::npos) {
        test(std::u16string_view(text).substr(0, nl), prevStart, remainderOffset,
             percentAt(start, -remLen, blockChars, blockBytes));
        lineStart = nl + 1;
      }
    }
    // When a block has no line break at all, the remainder keeps growing and prevStart stays at
    // the block where the long line began.
    if (remLen == 0 || lineStart > 0) {
      for (std::size_t nl = text.find(u'\n', lineStart); nl != std::u16string::npos; nl = text.find(u'\n', lineStart)) {
        const int64_t i = static_cast<int64_t>(lineStart) - remLen;
        test(std::u16string_view(text).substr(lineStart, nl - lineStart), start, i,
             percentAt(start, i, blockChars, blockBytes));
        lineStart = nl + 1;
      }
      // The text after the last break starts the next line, which is carried from this block.
      remainderOffset = static_cast<int64_t>(lineStart) - remLen;
      prevStart = start;
    }
    remainder = text.substr(lineStart);
  }
  // A final line with no line break after it is never tested, so the scan must skip it too. The
  // front entry is added only when some title was found.
  if (!out.empty()) out.insert(out.begin(), Title{"首页", 0, 0, 0});
  return out;
}

// A book whose title lines cross the block boundaries at every place: title k starts k - 24
// bytes from the k-th multiple of the block size (ASCII filler before it), so the boundary
// falls before, inside and after the titles in turn; line ends alternate between LF and CRLF.
std::string titlesAcrossEveryBoundary(base::TextEncoding e, std::size_t boundaries) {
  std::string bytes;
  for (std::size_t k = 1; k <= boundaries; ++k) {
    // k = 1 puts the title 23 bytes before its boundary (6121), k = 24 puts it exactly on a
    // boundary, and k = 48 puts it 24 bytes after one.
    const uint64_t target = k * JWTxtParser::kBlockSize + k - 24;
    const std::string title =
        encode(u"第" + base::utf8ToUtf16(std::to_string(k)) + u"章 风起云涌", e) + (k % 2 ? "\n" : "\r\n");
    // ASCII filler ends in a newline just before the target, so each title starts a line at the
    // target byte.
    if (bytes.size() + 1 < target) bytes += std::string(target - bytes.size() - 1, 'x') + "\n";
    bytes += title;
  }
  return bytes + "end\n";
}

// A mixed book: short and long lines (some over several blocks), titles, near titles, empty
// lines and characters of every width; `seed` varies it.
std::u16string mixedBook(uint32_t seed, std::size_t units) {
  uint32_t state = seed;
  const auto next = [&] {
    state = state * 1664525u + 1013904223u;
    // Drops the low bits of the 32-bit state, whose periods are short.
    return state >> 8;
  };
  const std::vector<std::u16string> han = {u"天", u"地", u"玄", u"黄",         u"宇", u"宙", u"洪", u"荒",
                                           u"，", u"。", u"a",  u"\U00020000", u"😀",  u"é",  u"€"};
  std::u16string out;
  int chapter = 0;
  while (out.size() < units) {
    // Cases 6 and 7 fall to the default, so three draws in eight add a random line of 0 to 299
    // characters.
    switch (next() % 8) {
      case 0:
        out += u"第" + base::utf8ToUtf16(std::to_string(++chapter)) + u"章 名字" + (next() % 2 ? u"\r\n" : u"\n");
        break;
      case 1:
        out += u"  第十二回  风雪\n";
        break;
      case 2:
        out += line(u"第1章", next() % 2 ? 123 : 124, u'x', u"\n");  // 127 or 128 characters
        break;
      case 3:
        // "第2章 " followed by 3000 to 14999 characters, far over the 128-character limit, so it is
        // never a title, and it crosses blocks.
        out += line(u"第2章 ", 3000 + next() % 12000, u'长', u"\n");  // spans blocks
        break;
      case 4:
        out += u"\n";
        break;
      case 5:
        out += u"他是第一个到的人。\n";
        break;
      default: {
        const std::size_t n = next() % 300;
        for (std::size_t i = 0; i < n; ++i) out += han[next() % han.size()];
        out += u"\n";
      }
    }
  }
  return out;
}

TEST_F(TxtParserTest, ContentsScanFindsWhatTheBlockByBlockReadingFinds) {
  struct Row {
    std::string label;
    std::string bytes;
  };
  std::vector<Row> rows;
  for (const char* name : {"sunzi-bingfa-gb-levels-1-and-2-hz-gb2312.txt", "sunzi-bingfa-gb-levels-1-and-2-utf-8.txt",
                           "sunzi-bingfa-simplified-gbk.txt", "sunzi-bingfa-simplified-utf-8.txt"}) {
    // A missing sample file leaves the bytes empty, which the loop rejects.
    rows.push_back({name, base::readFile(fixture(std::string("text/") + name)).value_or("")});
  }
  for (const auto e : {base::TextEncoding::Utf8, base::TextEncoding::Gb18030}) {
    rows.push_back({std::string("boundaries in ") + base::encodingName(e), titlesAcrossEveryBoundary(e, 48)});
  }
  const std::u16string mixed = mixedBook(7, 150000);
  rows.push_back({"mixed UTF-8", encode(mixed, base::TextEncoding::Utf8)});
  rows.push_back({"mixed UTF-8 with a mark", "\xEF\xBB\xBF" + encode(mixed, base::TextEncoding::Utf8)});
  rows.push_back({"mixed GB 18030", encode(mixed, base::TextEncoding::Gb18030)});
  // GB 18030 of one- and two-byte characters alone (most Chinese books), read from the bytes;
  // then the same with a stray byte in some blocks, which are decoded whole (with U+FFFD).
  std::u16string pairsOnly = mixedBook(13, 150000);
  std::erase_if(pairsOnly, [](char16_t c) { return c >= 0xD800 && c <= 0xDFFF; });
  const std::string pairBytes = encode(pairsOnly, base::TextEncoding::Gb18030);
  rows.push_back({"GB 18030 of two-byte characters", pairBytes});
  std::string stray = pairBytes;
  // From byte 5000, every 23456 bytes, the byte after the next line end is set to 0x80.
  for (std::size_t at = 5000; at < stray.size(); at += 23456) {
    while (at < stray.size() && stray[at] != '\n') ++at;  // after a line end: no character is cut
    if (at + 1 < stray.size()) stray[at + 1] = '\x80';
  }
  rows.push_back({"GB 18030 with stray bytes", stray});
  rows.push_back({"mixed UTF-16 LE", "\xFF\xFE" + encode(mixed, base::TextEncoding::Utf16LE)});
  rows.push_back({"mixed UTF-16 BE", "\xFE\xFF" + encode(mixed, base::TextEncoding::Utf16BE)});
  std::u16string gbkMixed = mixedBook(11, 120000);
  std::erase_if(gbkMixed,
                [](char16_t c) { return (c >= 0xD800 && c <= 0xDFFF) || c == u'é' || c == u'€'; });  // not in GB 2312
  rows.push_back({"mixed HZ", encode(gbkMixed, base::TextEncoding::HzGb2312)});
  // Titles after a 100000-byte line, and a title on a line that never ends.
  rows.push_back({"one long line", std::string(100000, 'y') + "\n第一章 开端\n"});
  rows.push_back({"no line break at all", "第一章 开端" + std::string(20000, 'z')});
  for (const Row& row : rows) {
    SCOPED_TRACE(row.label);
    ASSERT_FALSE(row.bytes.empty());
    const std::string path = writeBook("book.txt", row.bytes);
    // The reference contents come from plain forward reading; the scan under test must give the
    // same names, positions, offsets and percents.
    const auto expected = blockByBlockContents(path);
    auto p = open(path);
    EXPECT_EQ(titlesOf(p->makeTxtContents()), expected);
    JWTxtParser::destroy();
  }
}

TEST_F(TxtParserTest, ContentsOfBooksWithoutLineBreaksComeInOnePass) {
  // Tens of megabytes in one line: NUL padding before the text, old Mac line ends (which are no
  // line breaks here, so their titles are not found), one long line of Chinese text.
  const std::size_t big = 24u << 20;
  const std::string title = "第一章 开端";
  struct Row {
    const char* label;
    std::string bytes;
    std::optional<uint64_t> titleAt;  // byte position of the one title found
  };
  std::string macLines;
  while (macLines.size() < big)
    macLines += "第" + std::to_string(macLines.size()) + "章 名\r" + std::string(200, 'm') + "\r";
  std::string chinese;
  while (chinese.size() < big) chinese += "风起云涌天下大乱";
  const std::vector<Row> rows = {
      {"NUL padding", std::string(big, '\0') + "\n" + title + "\n正文\n", big + 1},
      {"old Mac line ends", macLines, std::nullopt},
      {"one long line", chinese + "\n" + title + "\n正文\n", chinese.size() + 1},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.label);
    auto p = open(writeBook("long.txt", row.bytes));
    const auto titles = titlesOf(p->makeTxtContents());
    if (!row.titleAt) {
      EXPECT_TRUE(titles.empty());
    } else {
      ASSERT_EQ(titles.size(), 2u);
      const uint64_t at = *row.titleAt;
      EXPECT_EQ(titles[1].name, title);
      // Full blocks of 6144 bytes: the title starts in the block holding its first byte.
      auto block = p->readRandomSectionDataFromPos(titles[1].pos);
      ASSERT_TRUE(block.has_value());
      EXPECT_LE(titles[1].pos, at);
      EXPECT_LT(at - titles[1].pos, JWTxtParser::kBlockSize);
      // The title is six UTF-16 units long.
      EXPECT_EQ(block->substr(static_cast<std::size_t>(titles[1].offset), 6), base::utf8ToUtf16(title));
      EXPECT_NEAR(titles[1].percent, at * 100.0 / static_cast<double>(row.bytes.size()), 0.01);
    }
    JWTxtParser::destroy();
  }
}

TEST_F(TxtParserTest, ContentsScanAndPageReadsRunTogether) {
  std::string text;
  // 400 chapters, so a complete scan gives 401 entries with the front one.
  for (int i = 1; i <= 400; ++i) text += "第" + std::to_string(i) + "章 标题\n" + std::string(500, 'w') + "\n";
  const std::string path = writeBook("concurrent.txt", text);
  auto p = open(path);
  // A second parser serves as the reference for the blocks the shared one must return at each
  // position.
  JWTxtParser reference;  // a second parser, used by this thread alone
  ASSERT_TRUE(reference.startParseFile(path));
  std::atomic<bool> done{false};
  // The scanner thread runs five full scans on the same parser that the main thread is paging.
  std::thread scanner([&] {
    for (int i = 0; i < 5; ++i) {
      auto contents = p->makeTxtContents();
      EXPECT_TRUE(contents && contents->size() == 401);
    }
    done = true;
  });
  int reads = 0;
  // Paging goes on until the scanner is done and at least 50 reads were made.
  while (!done || reads < 50) {
    // Multiplying by 7919 spreads the positions over the file, staying 100 bytes short of the end.
    const uint64_t pos = (static_cast<uint64_t>(reads) * 7919) % (text.size() - 100);
    auto block = p->readRandomSectionDataFromPos(pos);
    ASSERT_TRUE(block.has_value());
    EXPECT_TRUE(*block == reference.readRandomSectionDataFromPos(pos)) << "at " << pos;
    // Both the block and the window must match the reference while the scan runs.
    EXPECT_EQ(p->visiblePositions(), reference.visiblePositions());
    ++reads;
  }
  scanner.join();
}

TEST_F(TxtParserTest, DestroyGivesAFreshParser) {
  auto p = open(writeBook("a.txt", std::string(20000, 'a')));
  ASSERT_TRUE(p->readNextSectionData().has_value());
  JWTxtParser::destroy();
  auto fresh = JWTxtParser::txtParser();
  // The old parser stays alive through `p`, and the new one is a different object.
  EXPECT_NE(fresh.get(), p.get());
  // A parser that has not started has an empty window and an unknown encoding.
  EXPECT_TRUE(fresh->visiblePositions().empty());
  EXPECT_EQ(fresh->encodeType(), Kind::kEncodeUnknown);
}

}  // namespace
