/*
 * Tests TextLayout, which breaks UTF-16 text into LineInfo lines for a frame width and book kind,
 * and its window of up to three sections that setText, appendText, insertText and the extend calls
 * change. Layout runs as: set the format type, set the text, call requestLayout, then read
 * lines(). Filler lines pad short sections and are skipped wherever only drawn lines matter. The
 * fixture fixes size, inset and spacing in the shared ReadConfigManager, so cell counts are
 * predictable. The later tests compare a multi-section window, pass after pass, against each
 * section laid out alone and shifted to its window position.
 */
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "ReadCore/Config/ReadConfigManager.h"
#include "ReadCore/Layout/TextLayout.h"
#include "base/testing/TestEnvironment.h"
#include "gfx/Font.h"

namespace {

// Font size 20, no margin and no letter spacing: a CJK cell is 20 points, so a 200-point frame
// holds 10 cells and a paragraph's first line 8.
class TextLayoutTest : public base::testing::TestEnvironment {
 protected:
  // Base SetUp runs first; then the shared ReadConfigManager gets the values that the cell counts
  // below are computed from.
  void SetUp() override {
    TestEnvironment::SetUp();
    auto& config = ReadConfigManager::sharManager();
    config.setframeInsetX(0);
    config.setFontSizeTo(20);
    config.setFontSpacing(0);
  }

  // Lays the text out alone in a fresh layout of the given width and keeps only drawn lines. Lines
  // are taken with share(i), so callers keep using them after the local layout is destroyed.
  std::vector<LineInfoPtr> layOut(const std::u16string& text, JWBookKind kind = JWBookKind::Text, int32_t width = 200) {
    TextLayout layout(width);
    layout.setFileFormatType(kind);
    layout.setText(text);
    layout.requestLayout();
    std::vector<LineInfoPtr> lines;
    for (std::size_t i = 0; i < layout.lines().size(); ++i) {
      if (!layout.lines()[i]->isFiller()) lines.push_back(layout.lines().share(i));
    }
    return lines;
  }

  static std::vector<std::u16string> texts(const std::vector<LineInfoPtr>& lines) {
    std::vector<std::u16string> out;
    for (const auto& l : lines) out.emplace_back(l->lineText);
    return out;
  }
};

std::string utf8(std::u16string_view s) {
  std::string out;
  for (char16_t c : s) {
    if (c < 0x80) {
      out += static_cast<char>(c);
    } else {
      out += "\\u" + std::to_string(static_cast<int>(c));
    }
  }
  return out;
}

TEST_F(TextLayoutTest, TitlePatternMatchesChapterLinesOnly) {
  struct Row {
    std::u16string text;
    bool title;
  };
  // Numbers may be Chinese numerals, ASCII digits or full-width digits, with or without spaces
  // around them, and 第 may follow a prefix such as 正文.
  const std::vector<Row> rows = {
      {u"第一百二十章 风起", true},
      {u"第12节", true},
      {u"正文 第 3 卷 开始", true},
      {u"第１２３回：夜雨", true},
      {u"一二三四五六七八九十一二三四五六七八九十第1章", true},     // 20 characters before 第
      {u"一二三四五六七八九十一二三四五六七八九十一第1章", false},  // 21 characters before 第
      {u"第一个到的人是他", false},                                 // no 章节卷集回篇 after the number
      {u"他是第一个到的人", false},
      {u"第12话", false},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(utf8(row.text));
    EXPECT_EQ(TextLayout::isTitleParagraph(row.text), row.title);
  }
}

TEST_F(TextLayoutTest, PlainTextTitlesAreFoundByPatternAndSectionTitlesByPlace) {
  auto plain = layOut(u"第一章 开始\n正文第一段。\n第二章 再来\n");
  ASSERT_EQ(plain.size(), 3u);
  EXPECT_EQ(plain[0]->lineType, LineTypeTitle);
  EXPECT_EQ(plain[1]->lineType, LineTypeParagraph);
  EXPECT_EQ(plain[2]->lineType, LineTypeTitle);

  // In an EPUB or online section only the first paragraph is a title, whatever it says; a UMD
  // book has no titles.
  struct Row {
    JWBookKind kind;
    std::vector<LineType> types;
  };
  for (const Row& row : std::vector<Row>{
           {JWBookKind::Epub, {LineTypeTitle, LineTypeParagraph, LineTypeParagraph}},
           {JWBookKind::Online, {LineTypeTitle, LineTypeParagraph, LineTypeParagraph}},
           {JWBookKind::Umd, {LineTypeParagraph, LineTypeParagraph, LineTypeParagraph}},
       }) {
    SCOPED_TRACE(static_cast<int>(row.kind));
    std::vector<LineType> types;
    // Here 序言 matches no pattern yet is the EPUB and online title, while 第二章 再来, which does match,
    // stays a paragraph in second place.
    for (const auto& line : layOut(u"序言\n第二章 再来\n正文。\n", row.kind)) types.push_back(line->lineType);
    EXPECT_EQ(types, row.types);
  }
}

TEST_F(TextLayoutTest, BodyFirstLineIsTwoCellsNarrowerButATitlesIsNot) {
  const std::u16string thirty = u"一二三四五六七八九十一二三四五六七八九十一二三四五六七八九十";
  // Thirty cells break as 8, 10, 10 and 2: the paragraph's first line loses two cells to the
  // indent, and later lines are body lines of the full 10.
  auto body = layOut(thirty + u"\n");
  ASSERT_GE(body.size(), 3u);
  EXPECT_EQ(body[0]->charCount, 8);
  EXPECT_EQ(body[0]->lineType, LineTypeParagraph);
  EXPECT_EQ(body[1]->charCount, 10);
  EXPECT_EQ(body[1]->lineType, LineTypeBody);
  EXPECT_DOUBLE_EQ(body[0]->adjustOffset, 0);

  auto title = layOut(thirty + u"\n正文", JWBookKind::Epub);
  ASSERT_GE(title.size(), 3u);
  EXPECT_EQ(title[0]->lineType, LineTypeTitle);
  // The title cell width comes from a fresh layout reading the same shared settings; if it were 25
  // points the title line would hold 8 characters.
  const double titleCell = TextLayout(200).chsTitleCharWidth();
  EXPECT_EQ(title[0]->charCount, static_cast<int64_t>(200 / titleCell));  // the full width in title cells
}

TEST_F(TextLayoutTest, LineEndRules) {
  struct Row {
    const char* name;
    std::u16string text;
    std::u16string firstLine;
    std::u16string secondLineStart;
    int adjustSign;  // sign of the first line's adjustOffset
  };
  // Each text reaches past the first line's 8 cells. A first line left shorter than 8 has a
  // positive adjustOffset, one longer than 8 (a hanging mark) has a negative one, and one of
  // exactly 8 has none.
  const std::vector<Row> rows = {
      {"an opening quote at the end moves down with the next character", u"一二三四五六七\u201C八九", u"一二三四五六七",
       u"\u201C八", 1},
      {"an opening quote that does not fit opens the next line", u"一二三四五六七八\u201C九", u"一二三四五六七八",
       u"\u201C九", 0},
      {"a closing quote that does not fit hangs", u"一二三四五六七八\u201D九", u"一二三四五六七八\u201D", u"九", -1},
      {"a full stop after a closing quote hangs", u"一二三四五六七\u201D\u3002九", u"一二三四五六七\u201D\u3002", u"九",
       -1},
      {"a full stop after another character takes it down", u"一二三四五六七八\u3002九", u"一二三四五六七", u"八\u3002",
       1},
      {"a comma never opens a line", u"一二三四五六七八\uFF0C九", u"一二三四五六七", u"八\uFF0C", 1},
      {"a plain character starts the next line", u"一二三四五六七八九十", u"一二三四五六七八", u"九十", 0},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    auto lines = layOut(row.text + u"\n");
    ASSERT_GE(lines.size(), 2u);
    EXPECT_EQ(lines[0]->lineText, row.firstLine);
    // Only the start of the second line is compared, since where it ends depends on the characters
    // after it.
    EXPECT_EQ(lines[1]->lineText.substr(0, row.secondLineStart.size()), row.secondLineStart);
    if (row.adjustSign > 0) {
      EXPECT_GT(lines[0]->adjustOffset, 0);
    }
    if (row.adjustSign < 0) {
      EXPECT_LT(lines[0]->adjustOffset, 0);
    }
    if (row.adjustSign == 0) {
      EXPECT_NEAR(lines[0]->adjustOffset, 0, 1e-9);
    }
  }
}

TEST_F(TextLayoutTest, AsciiWordsMoveWholeUnlessLongerThanALine) {
  // Six cells, the space and six letters do not fit the 8-cell first line, so the whole word moves
  // to the second line rather than being split.
  auto shortWord = layOut(u"一二三四五六 abcdef\n");
  ASSERT_EQ(shortWord.size(), 2u);
  EXPECT_EQ(shortWord[1]->lineText, u"abcdef");

  const std::u16string longWord(40, u'a');
  auto longLines = layOut(longWord + u"\n");
  ASSERT_GE(longLines.size(), 2u);
  // A long word is cut at the first letter that overflows the first line's 160 points (200 less
  // the two-cell indent); with an advance of 11 that is floor(160 / 11) = 14 letters.
  const double a = gfx::Font::systemFont(20).advance(U'a');
  EXPECT_EQ(longLines[0]->charCount, static_cast<int64_t>(160 / a));  // cut at the overflowing letter
  std::u16string joined;
  // Joining all lines back must give the word, so no letter is lost or repeated at the cuts.
  for (const auto& l : longLines) joined += l->lineText;
  EXPECT_EQ(joined, longWord);
}

TEST_F(TextLayoutTest, TrimmedSpacesAreNotDrawnAndPositionsPointAtTheFirstCharacter) {
  const std::u16string text = u"首段。\r\n\u3000\u3000一二三四五六七八九十一二三\r\n    \r\n末段。";
  TextLayout layout(200);
  layout.setFileFormatType(JWBookKind::Text);
  layout.setText(text);
  layout.requestLayout();
  std::vector<const LineInfo*> lines;
  for (const LineInfo* l : layout.lines()) {
    if (!l->isFiller()) lines.push_back(l);
  }
  ASSERT_EQ(lines.size(), 4u);  // the paragraph of spaces yields no line; "\r" is not kept
  EXPECT_EQ(lines[0]->lineText, u"首段。");
  EXPECT_EQ(lines[1]->lineText, u"一二三四五六七八");
  EXPECT_EQ(lines[3]->lineText, u"末段。");
  for (const auto& l : lines) {
    SCOPED_TRACE(utf8(l->lineText));
    // Each line's startPos and charCount select exactly its text in the source, so positions skip
    // trimmed characters: for the second paragraph startPos is 7, the index of 一 after 首段。, \r\n
    // and the two U+3000.
    EXPECT_EQ(text.substr(static_cast<std::size_t>(l->startPos), static_cast<std::size_t>(l->charCount)), l->lineText);
  }
}

TEST_F(TextLayoutTest, ShortSectionsEndWithOneFillerLine) {
  struct Row {
    int paragraphs;
    std::size_t lines;
  };
  // The text starts with an empty paragraph that yields no line. Zero paragraphs give the filler
  // alone, 5 give 5 lines and a filler, and 6 give 6 lines and none, so only sections of at most 5
  // lines are padded.
  const std::vector<Row> rows = {{0, 1}, {5, 6}, {6, 6}};
  for (const auto& row : rows) {
    SCOPED_TRACE(row.paragraphs);
    std::u16string text = u"\n";
    for (int i = 0; i < row.paragraphs; ++i) text += u"一段。\n";
    TextLayout layout(200);
    layout.setFileFormatType(JWBookKind::Text);
    layout.setText(text);
    layout.requestLayout();
    ASSERT_EQ(layout.lines().size(), row.lines);
    EXPECT_EQ(layout.lines().back()->isFiller(), row.paragraphs <= 5);
  }
}

TEST_F(TextLayoutTest, SurrogatePairIsOneCellNeverSplit) {
  // Seven cells, then a pair in the eighth: it fits as one cell.
  auto lines = layOut(u"一二三四五六七\U00020000八九\n");
  ASSERT_GE(lines.size(), 2u);
  EXPECT_EQ(lines[0]->lineText, u"一二三四五六七\U00020000");
  // lineText holds 9 UTF-16 units, but glyphCount counts the pair once, giving 8.
  EXPECT_EQ(lines[0]->glyphCount(), 8);

  // A line of pairs only: no line ends between the halves of one.
  std::u16string pairs;
  for (int i = 0; i < 25; ++i) pairs += u"\U0001F600";
  // The widths put the breaks at different points, 30 being narrower than two 20-point cells.
  for (int width : {200, 190, 30}) {
    SCOPED_TRACE(width);
    for (const auto& l : layOut(pairs + u"\n", JWBookKind::Text, width)) {
      EXPECT_EQ(l->charCount % 2, 0);
      // An odd unit count or a last unit in the high-surrogate range D800 to DBFF would mean a
      // pair split across lines.
      EXPECT_FALSE(l->lineText.back() >= 0xD800 && l->lineText.back() <= 0xDBFF);
    }
  }
}

TEST_F(TextLayoutTest, LineNarrowerThanTwoCellsStillAdvances) {
  const std::u16string text = u"“一”，二。“三”\U00020000四abc，";
  // Every width is below the two-cell indent of 40 points, 0 included. Each line must still take
  // at least one unit, and the joined lines must give back the text with nothing dropped.
  for (int width : {0, 5, 25, 35}) {
    SCOPED_TRACE(width);
    auto lines = layOut(text + u"\n", JWBookKind::Text, width);
    std::u16string joined;
    for (const auto& l : lines) {
      EXPECT_GT(l->charCount, 0);
      joined += l->lineText;
    }
    EXPECT_EQ(joined, text);
  }
}

TEST_F(TextLayoutTest, ChangeOfFaceAtTheSameSizeRebuildsTheWidthTables) {
  TextLayout layout(200);
  const double before = layout.getCharWidth(u'a', LineTypeBody);
  // Smiley Sans Oblique is the fixture face added to the isolated font set for suites named
  // TextLayout, so it is found here.
  auto smiley = gfx::Font::named("Smiley Sans Oblique", 20);
  ASSERT_TRUE(smiley.has_value());
  // Guards the check below: if both faces had the same advance for a, a stale table would pass.
  ASSERT_NE(smiley->advance(U'a'), before);
  layout.setFont(*smiley);
  EXPECT_EQ(layout.getFontSize(), 20);
  // The expected advance is narrowed to float first, so the check holds when the width table
  // stores float values.
  EXPECT_DOUBLE_EQ(layout.getCharWidth(u'a', LineTypeBody), static_cast<float>(smiley->advance(U'a')));
}

TEST_F(TextLayoutTest, AppendAndInsertKeepAtMostThreeSections) {
  TextLayout layout(200);
  layout.setText(u"aaaa");
  // Appending after the text leaves position 5 where it is.
  EXPECT_EQ(layout.appendText(u"bbb", 5), 5);
  EXPECT_EQ(layout.appendText(u"cc", 5), 5);
  EXPECT_EQ(layout.getSwapSectionNum(), 3);
  // A fourth at the end drops the first; the position moves with the text.
  EXPECT_EQ(layout.appendText(u"d", 5), 1);
  EXPECT_EQ(layout.textSb(), u"bbbccd");
  EXPECT_EQ(layout.firstSectionLength(), 3u);
  EXPECT_EQ(layout.thirdSectionLength(), 1u);
  // One at the front drops the third.
  EXPECT_EQ(layout.insertText(u"zz", 1), 3);
  EXPECT_EQ(layout.textSb(), u"zzbbbcc");
  EXPECT_EQ(layout.getSwapSectionNum(), 3);
  // Empty text changes nothing.
  EXPECT_EQ(layout.appendText(u"", 7), 7);
  layout.setText(u"");
  EXPECT_EQ(layout.textSb(), u"zzbbbcc");
}

// Text joined to the window's last or first section (a plain-text window's growth that keeps its
// sections) breaks as a section of its own would, and the section's earlier text keeps its lines:
// a paragraph cut where the texts meet is not broken anew, so no page in use changes.
TEST_F(TextLayoutTest, TextJoinedToASectionBreaksAsASectionOfItsOwn) {
  // earlier ends inside a paragraph that later finishes, so a paragraph is cut where they meet.
  // The expected lines are each text laid out alone, with later's positions shifted by
  // earlier.size().
  const std::u16string earlier = u"\n　　天地玄黄，宇宙洪荒。日月盈昃，辰宿列张。寒来暑往";
  const std::u16string later = u"秋收冬藏。闰余成岁，律吕调阳。\n云腾致雨，露结为霜。\n";
  std::vector<std::pair<std::u16string, int64_t>> expected;
  for (const auto& line : layOut(earlier)) expected.emplace_back(line->lineText, line->startPos);
  for (const auto& line : layOut(later)) {
    expected.emplace_back(line->lineText, line->startPos + static_cast<int64_t>(earlier.size()));
  }
  for (const bool atFront : {false, true}) {
    SCOPED_TRACE(atFront ? "at the front" : "at the end");
    TextLayout layout(200);
    layout.setFileFormatType(JWBookKind::Text);
    // At the front the window becomes later, middle, last, and earlier is prepended to its first
    // section. At the end it becomes first, middle, earlier, and later is appended to its third.
    layout.setText(atFront ? later : u"前一节。\n");
    layout.appendText(u"中间一节。\n", 0);
    if (atFront) {
      layout.appendText(u"后一节。\n", 0);
      // Prepending moves position 7 right by earlier's length, while the appending branch leaves
      // it at 7.
      EXPECT_EQ(layout.extendFirstSection(earlier, 7), 7 + static_cast<int64_t>(earlier.size()));
    } else {
      layout.appendText(earlier, 0);
      EXPECT_EQ(layout.extendLastSection(later, 7), 7);
    }
    layout.requestLayout();
    // No section comes or goes.
    EXPECT_EQ(layout.getSwapSectionNum(), 3);
    const int k = atFront ? 0 : 2;
    // k is the joined section's zero-based index, while lineIndexTypeAtIndex numbers sections from
    // 1; start is where that section begins in the window text.
    const int64_t start =
        atFront ? 0 : static_cast<int64_t>(layout.firstSectionLength() + layout.secondSectionLength());
    std::vector<std::pair<std::u16string, int64_t>> got;
    for (std::size_t i = 0; i < layout.lines().size(); ++i) {
      if (layout.lineIndexTypeAtIndex(static_cast<int64_t>(i)) != k + 1) continue;
      const LineInfo& line = *layout.lines()[i];
      if (!line.isFiller()) got.emplace_back(line.lineText, line.startPos - start);
    }
    EXPECT_EQ(got, expected);
    EXPECT_EQ(layout.textSb().substr(static_cast<std::size_t>(start), earlier.size() + later.size()), earlier + later);
  }
}

TEST_F(TextLayoutTest, SectionsAreLaidOutInOrderWithWindowPositions) {
  TextLayout layout(200);
  layout.setFileFormatType(JWBookKind::Epub);
  layout.setText(u"一\n甲乙。\n");
  layout.appendText(u"二\n丙丁。\n", 0);
  layout.appendText(u"三\n戊己。\n", 0);
  layout.requestLayout();
  // As EPUB, each section's first paragraph is its title: 一 and 甲乙。 make 2 lines plus a filler, so
  // index 3 opens the second section and index 6 the third.
  ASSERT_EQ(layout.firstSectionLineNum(), 3u);  // title, body, filler
  EXPECT_EQ(layout.lineIndexTypeAtIndex(3), 2);
  EXPECT_TRUE(layout.isLineIndexInNewChapter(3));
  EXPECT_TRUE(layout.isLineIndexInNewChapter(6));
  EXPECT_FALSE(layout.isLineIndexInNewChapter(4));
  EXPECT_EQ(layout.lines()[3]->lineText, u"二");
  EXPECT_EQ(layout.lines()[3]->startPos, static_cast<int64_t>(layout.firstSectionLength()));
  // The line at index 4 is 丙丁。, which starts 2 units into its own section, after 二 and its line
  // end.
  EXPECT_EQ(layout.startPosAtSelfSection(4), 2);
  for (const auto& l : layout.lines()) {
    if (l->isFiller()) continue;
    // Every drawn line's startPos is a window position, selecting its own text from the joined
    // text.
    EXPECT_EQ(layout.textSb().substr(static_cast<std::size_t>(l->startPos), l->lineText.size()), l->lineText);
  }
}

// Every pass over a changing window (sections kept from earlier passes, sections equal to one
// already in the window or to the one that just left it, sections equal to each other) gives
// the lines each section gets when laid out alone, at its window position: whether equal
// sections come as copies or as one shared text (chapters that are parts of one file). Lines
// handed out on the way (as a page holds them) keep what they showed while the window moves on.
TEST_F(TextLayoutTest, WindowPassesMatchSectionsLaidOutAlone) {
  std::u16string longText = u"第一章 开头\n";
  for (int i = 0; i < 12; ++i) longText += u"　　他说：“天地玄黄，宇宙洪荒。”日月盈昃，辰宿列张abc defg。\n";
  const std::u16string shortText = u"\n  短节。\n";
  const std::u16string otherText = u"第二章 再来\n寒来暑往，秋收冬藏。闰余成岁，律吕调阳。\n云腾致雨，露结为霜。\n";
  enum Op { Set, Append, Insert };
  struct Step {
    Op op;
    const std::u16string* text;
  };
  const std::vector<Step> steps = {
      {Set, &longText},     {Append, &longText},  {Append, &shortText}, {Append, &longText},  {Append, &longText},
      {Insert, &otherText}, {Insert, &longText},  {Append, &shortText}, {Set, &otherText},    {Append, &otherText},
      {Append, &longText},  {Append, &shortText}, {Insert, &longText},  {Insert, &shortText}, {Insert, &shortText},
      {Insert, &otherText}, {Insert, &longText},  {Append, &shortText},
  };
  // One shared text per string, so in the shared mode equal sections are the same object, not only
  // equal copies.
  std::map<const std::u16string*, TextLayout::Text> sharedTexts;
  for (const std::u16string* text : std::vector<const std::u16string*>{&longText, &shortText, &otherText}) {
    sharedTexts[text] = std::make_shared<const std::u16string>(*text);
  }
  struct Held {
    LineInfoPtr line;
    std::u16string text;
    int64_t type;
  };
  for (const bool shared : {false, true})
    for (JWBookKind kind : {JWBookKind::Text, JWBookKind::Epub}) {
      TextLayout window(200);
      window.setFileFormatType(kind);
      std::vector<std::u16string> sections;
      std::vector<Held> held;
      for (std::size_t s = 0; s < steps.size(); ++s) {
        SCOPED_TRACE("kind " + std::to_string(static_cast<int>(kind)) + (shared ? " shared" : "") + " step " +
                     std::to_string(s));
        const std::u16string& text = *steps[s].text;
        if (steps[s].op == Set) {
          window.setText(text);
          sections = {text};
        } else if (steps[s].op == Append) {
          if (shared) {
            window.appendText(sharedTexts.at(&text), 0);
          } else {
            window.appendText(text, 0);
          }
          // sections mirrors the window: appending drops the first section past three, and
          // inserting drops the last.
          sections.push_back(text);
          if (sections.size() > 3) sections.erase(sections.begin());
        } else {
          if (shared) {
            window.insertText(sharedTexts.at(&text), 0);
          } else {
            window.insertText(text, 0);
          }
          sections.insert(sections.begin(), text);
          if (sections.size() > 3) sections.pop_back();
        }
        std::u16string joined;
        for (const auto& section : sections) joined += section;
        // getTextLength is checked on every step, textSb only on steps 3, 7, 11 and 15.
        ASSERT_EQ(window.getTextLength(), static_cast<int64_t>(joined.size()));
        if (s % 4 == 3) {
          EXPECT_EQ(window.textSb(), joined);
        }
        // Two sections changed at once on some steps: lay out after every other change only.
        if (s % 3 == 1) continue;
        window.requestLayout();

        std::vector<LineInfo> expected;
        std::vector<uint64_t> counts;
        std::vector<std::unique_ptr<TextLayout>> alones;  // their lines view their texts
        int64_t start = 0;
        for (const auto& section : sections) {
          TextLayout& alone = *alones.emplace_back(std::make_unique<TextLayout>(200));
          alone.setFileFormatType(kind);
          alone.setText(section);
          alone.requestLayout();
          for (const LineInfo* l : alone.lines()) {
            expected.push_back(*l);
            // Each alone line is moved to its section's window start, the sum of the earlier
            // sections' lengths.
            expected.back().startPos += start;
          }
          counts.push_back(alone.lines().size());
          start += static_cast<int64_t>(section.size());
        }
        const auto& got = window.lines();
        ASSERT_EQ(got.size(), expected.size());
        for (std::size_t i = 0; i < got.size(); ++i) {
          SCOPED_TRACE(i);
          EXPECT_EQ(got[i]->lineText, expected[i].lineText);
          EXPECT_EQ(got[i]->startPos, expected[i].startPos);
          EXPECT_EQ(got[i]->charCount, expected[i].charCount);
          EXPECT_EQ(got[i]->lineType, expected[i].lineType);
          // adjustOffset is compared exactly, so the window must compute it just as a layout alone
          // does.
          EXPECT_EQ(got[i]->adjustOffset, expected[i].adjustOffset);
        }
        const uint64_t lineNums[3] = {window.firstSectionLineNum(), window.secondSectionLineNum(),
                                      window.thirdSectionLineNum()};
        for (std::size_t k = 0; k < 3; ++k) EXPECT_EQ(lineNums[k], k < counts.size() ? counts[k] : 0u);
        for (std::size_t i = 0; i < got.size(); ++i) {
          // Every line of every pass is kept with a copy of its text and type at that moment.
          held.push_back({got.share(i), std::u16string(got[i]->lineText), got[i]->lineType});
        }
      }
      // After all passes the kept lines must still show what they held when taken, though later
      // passes rebuilt the window.
      for (const Held& h : held) {
        EXPECT_EQ(h.line->lineText, h.text);
        EXPECT_EQ(h.line->lineType, h.type);
      }
    }
}

}  // namespace
