#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "ReadCore/Config/ReadConfigManager.h"
#include "ReadCore/Layout/TextReader.h"
#include "ReadCore/Library/JWBookMark.h"
#include "ReadCore/Library/JWBookTitle.h"
#include "ReadCore/Library/ReadBehaveManager.h"
#include "ReadCore/Library/XRBook.h"
#include "base/Files.h"
#include "base/testing/TestEnvironment.h"

namespace {

const gfx::Rect kFrame(0, 0, 375, 667);

std::string utf8Of(const std::u16string& s) {
  std::string out;
  for (char16_t c : s) {
    if (c < 0x80) {
      out += static_cast<char>(c);
    } else if (c < 0x800) {
      out += static_cast<char>(0xC0 | (c >> 6));
      out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
      out += static_cast<char>(0xE0 | (c >> 12));
      out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (c & 0x3F));
    }
  }
  return out;
}

// The lines of the page shown.
std::vector<LineInfoPtr> shownPage(const TextReader& r) {
  const auto& all = r.textLayout().lines();
  const int64_t i = r.firstLineIndex();
  int64_t n = r.pageLineCountFromIndex(i, true);
  if (n == 0) n = static_cast<int64_t>(all.size()) - i;
  if (r.nextPageFirstLineIndex() > i) n = r.nextPageFirstLineIndex() - i;
  return {all.begin() + i, all.begin() + std::min<int64_t>(static_cast<int64_t>(all.size()), i + n)};
}

std::u16string pageText(const TextReader& r) {
  std::u16string s;
  for (const auto& l : shownPage(r)) s += l->lineText + u"|";
  return s;
}

class TextReaderTest : public base::testing::TestEnvironment {
 protected:
  // A plain-text book under "Documents" (so its contents can be saved): chapters of short
  // paragraphs, each paragraph one line.
  std::string writeNovel(int chapters, int paragraphs, const std::string& name = "novel.txt") {
    std::u16string text;
    for (int c = 1; c <= chapters; ++c) {
      text += u"第" + std::u16string(1, static_cast<char16_t>(u'0' + c % 10)) + u"章 题目\n";
      for (int p = 0; p < paragraphs; ++p) text += u"　　他说一段话。\n";
    }
    const auto folder = home() / "Documents";
    base::createDirectories(folder);
    const auto path = folder / name;
    EXPECT_TRUE(base::writeFile(path, utf8Of(text)));
    return path.string();
  }

  std::unique_ptr<TextReader> open(const std::string& path, bool firstOpen = true) {
    return std::make_unique<TextReader>(path, kFrame, firstOpen, std::make_shared<XRBook>());
  }

  static std::string epubPath() { return fixture("epub/debmake-doc.zh-cn.epub").string(); }
};

TEST_F(TextReaderTest, PlainTextWindowGrowsWhenSixtyOrFewerLinesFollowTheNextPage) {
  auto reader = open(writeNovel(3, 900));
  int grewAt60OrFewer = 0;
  for (int turn = 0; turn < 200; ++turn) {
    const int64_t remaining = static_cast<int64_t>(reader->textLayout().lines().size()) - reader->nextPageFirstLineIndex();
    const auto before = reader->textLayout().textSb();
    ASSERT_EQ(reader->chackNeedToLoadString(true), remaining <= 60) << remaining;
    if (!reader->getNextPageFirstLineIndex()) break;
    const bool grew = reader->textLayout().textSb() != before;
    // 61 lines left never grow the window; 60 or fewer do until the file's end is held.
    if (grew) {
      EXPECT_LE(remaining, 60) << "turn " << turn;
    }
    if (remaining <= 60 && !grew) {
      EXPECT_TRUE(reader->isRealTail() || reader->textLayout().textSb().ends_with(u"话。\n"));
    }
    if (grew) ++grewAt60OrFewer;
  }
  EXPECT_GT(grewAt60OrFewer, 0);
}

TEST_F(TextReaderTest, ForwardThenBackReturnsToTheSameLine) {
  for (const std::string& path : {writeNovel(4, 400), epubPath()}) {
    SCOPED_TRACE(path);
    auto reader = open(path);
    for (int turn = 0; turn < 120; ++turn) {
      const auto here = pageText(*reader);
      if (!reader->getNextPageFirstLineIndex()) break;
      const auto there = pageText(*reader);
      ASSERT_TRUE(reader->getPrePageFirstLineIndex()) << "turn " << turn << " first " << reader->firstLineIndex() << " prev " << reader->prevPageFirstLineIndex();
      ASSERT_EQ(pageText(*reader), here) << "turn " << turn;
      ASSERT_TRUE(reader->getNextPageFirstLineIndex());
      ASSERT_EQ(pageText(*reader), there);
    }
  }
}

TEST_F(TextReaderTest, PagesTileTheBookBothWaysAndNeverJoinAChapterEndToTheNextTitle) {
  const std::string path = writeNovel(6, 150);
  auto reader = open(path);
  std::vector<std::u16string> forward;
  do {
    const auto page = shownPage(*reader);
    for (std::size_t i = 1; i < page.size(); ++i) {
      if (page[i]->lineType == LineTypeTitle) {
        EXPECT_EQ(page[i - 1]->lineType, LineTypeTitle);
      }
    }
    forward.push_back(pageText(*reader));
  } while (reader->getNextPageFirstLineIndex());
  // At the true end a forward turn answers no and leaves the page alone.
  const auto last = pageText(*reader);
  EXPECT_FALSE(reader->getNextPageFirstLineIndex());
  EXPECT_EQ(pageText(*reader), last);

  std::vector<std::u16string> backward{pageText(*reader)};
  while (reader->getPrePageFirstLineIndex()) backward.insert(backward.begin(), pageText(*reader));
  EXPECT_FALSE(reader->getPrePageFirstLineIndex());

  // Both ways the pages hold the book's text once, in order (a paragraph cut by a block boundary
  // makes two lines).
  std::u16string all;
  for (const auto& p : forward) all += p;
  std::erase(all, u'|');
  std::u16string back;
  for (const auto& p : backward) back += p;
  std::erase(back, u'|');
  EXPECT_TRUE(back == all);
  std::u16string expected;
  for (int c = 1; c <= 6; ++c) {
    expected += u"第" + std::u16string(1, static_cast<char16_t>(u'0' + c)) + u"章 题目";
    for (int p = 0; p < 150; ++p) expected += u"他说一段话。";
  }
  EXPECT_TRUE(all == expected);
}

TEST_F(TextReaderTest, TitleAfterBodyEndsThePageAndReportsTheFreeSpace) {
  auto reader = open(writeNovel(3, 2));
  int64_t tail = -1;
  const int64_t count = reader->pageLineCountFromIndex(0, true, &tail);
  EXPECT_EQ(count, 3);  // title and two paragraphs; the next title opens the next page
  EXPECT_GT(tail, 100);
}

TEST_F(TextReaderTest, PercentJumpsAreClamped) {
  struct Row {
    float asked;
    float same;
  };
  for (const std::string& path : {writeNovel(5, 300), epubPath()}) {
    for (const Row& row : std::vector<Row>{{150, 100}, {-5, 0}}) {
      SCOPED_TRACE(path + " " + std::to_string(row.asked));
      auto a = open(path, false);
      ASSERT_TRUE(a->updateWithPercent(row.asked));
      auto b = open(path, false);
      ASSERT_TRUE(b->updateWithPercent(row.same));
      EXPECT_EQ(pageText(*a), pageText(*b));
      EXPECT_FALSE(pageText(*a).empty());
    }
  }
}

TEST_F(TextReaderTest, ContentsLookUpFindsTheLastEntryAtOrBeforeAPercent) {
  const std::string path = writeNovel(1, 3);
  ReadBehaveManager::TitleArray titles;
  for (int i = 0; i < 5; ++i) {
    auto t = std::make_shared<JWBookTitle>();
    t->setName("章" + std::to_string(i));
    t->setPercent(static_cast<float>(i * 10));
    titles.push_back(t);
  }
  ReadBehaveManager::shareManager().saveBookTitleFilePathIsOnline(titles, path, false);
  auto reader = open(path);
  struct Row {
    double percent;
    int64_t index;
  };
  for (const Row& row : std::vector<Row>{{25, 2}, {45, 4}, {-1, 0}, {10, 1}}) {
    SCOPED_TRACE(row.percent);
    EXPECT_EQ(reader->getSectionNum(row.percent), row.index);
    EXPECT_EQ(reader->getSectionName(row.percent), "章" + std::to_string(row.index));
  }
  EXPECT_EQ(open(writeNovel(1, 3, "bare.txt"))->getSectionName(50), "bare.txt");
}

TEST_F(TextReaderTest, BookmarkAndContentsJumpsLandOnTheSavedLine) {
  for (const std::string& path : {writeNovel(8, 300), epubPath()}) {
    SCOPED_TRACE(path);
    auto reader = open(path);
    for (int turn = 0; turn < 90; ++turn) ASSERT_TRUE(reader->getNextPageFirstLineIndex());
    const auto shown = pageText(*reader);
    const auto mark = reader->saveBookMark();
    EXPECT_GT(mark->percent(), 0);
    EXPECT_FALSE(mark->time().empty());

    auto again = open(path, false);
    ASSERT_TRUE(again->updateWithBookMark(mark));
    EXPECT_EQ(pageText(*again), shown);

    auto title = std::make_shared<JWBookTitle>();
    title->setPos(mark->pos());
    title->setOffset(mark->offset());
    bool ran = false;
    ASSERT_TRUE(again->updateWithBookTitle(title, [&] { ran = true; }));
    EXPECT_TRUE(ran);
    EXPECT_EQ(pageText(*again), shown);
  }
}

TEST_F(TextReaderTest, JumpToATargetWithoutTextFailsAndChangesNothing) {
  for (const std::string& path : {writeNovel(3, 300), epubPath()}) {
    SCOPED_TRACE(path);
    auto reader = open(path);
    for (int turn = 0; turn < 5; ++turn) reader->getNextPageFirstLineIndex();
    const auto text = reader->textLayout().textSb();
    const auto page = pageText(*reader);
    const int64_t counter = reader->getVisiableSectionNum();
    auto title = std::make_shared<JWBookTitle>();
    title->setPos(path.ends_with(".txt") ? 50'000'000 : 99'999);
    expectErrorLog("reader: no");
    bool ran = false;
    EXPECT_FALSE(reader->updateWithBookTitle(title, [&] { ran = true; }));
    EXPECT_TRUE(ran);
    EXPECT_EQ(reader->textLayout().textSb(), text);
    EXPECT_EQ(pageText(*reader), page);
    EXPECT_EQ(reader->getVisiableSectionNum(), counter);
    // Paging still follows the book from there.
    ASSERT_TRUE(reader->getNextPageFirstLineIndex());
    ASSERT_TRUE(reader->getPrePageFirstLineIndex());
    EXPECT_EQ(pageText(*reader), page);
  }
}

TEST_F(TextReaderTest, RelayoutKeepsTheFirstCharacterWithoutCreep) {
  for (const std::string& path : {writeNovel(4, 300), epubPath()}) {
    SCOPED_TRACE(path);
    // Long paragraphs, so that lines break at other characters at other sizes.
    auto reader = open(path);
    for (int turn = 0; turn < 7; ++turn) ASSERT_TRUE(reader->getNextPageFirstLineIndex());
    auto& config = ReadConfigManager::sharManager();
    const int64_t start = reader->textLayout().lines()[static_cast<std::size_t>(reader->firstLineIndex())]->startPos;
    const auto original = pageText(*reader);
    for (int round = 0; round < 4; ++round) {
      for (int size : {27, 15, 23}) {
        config.setFontSizeTo(size);
        reader->resetPageInfo(kFrame);
        const auto& line = *reader->textLayout().lines()[static_cast<std::size_t>(reader->firstLineIndex())];
        const int64_t shift = static_cast<int64_t>(reader->textLayout().getTextLength()) - 0;  // window unchanged here
        (void)shift;
        EXPECT_LE(line.startPos, start) << size;
        EXPECT_LT(start, line.startPos + std::max<int64_t>(1, line.charCount)) << size;
      }
      config.setFontSizeTo(19);
      reader->resetPageInfo(kFrame);
      EXPECT_EQ(pageText(*reader), original) << "round " << round;
    }
  }
}

}  // namespace
