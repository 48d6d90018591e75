#include <gtest/gtest.h>

#include <functional>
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
#include "base/TextCodec.h"
#include "ReadCore/Parsers/JWEpubParser.h"
#include "base/testing/TestEnvironment.h"
#include "src/ReadCore/Parsers/ParsersTestSupport.h"

namespace {

const gfx::Rect kReaderFrame(0, 0, 375, 667);

std::string utf8Of(std::u16string_view s) {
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
std::vector<LineInfoPtr> shownPage(const TextReader& r) { return r.pageLines(); }

std::u16string pageText(const TextReader& r) {
  std::u16string s;
  for (const auto& l : shownPage(r)) (s += l->lineText) += u"|";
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
    return std::make_unique<TextReader>(path, kReaderFrame, firstOpen, std::make_shared<XRBook>());
  }

  static std::string epubPath() { return fixture("epub/debmake-doc.zh-cn.epub").string(); }

  // An online book whose chapters the registered stand-in parsers give: `chapters` chapters
  // of `paragraphs` paragraphs each, for the maker's server (vq) and the ZS service alike.
  std::unique_ptr<TextReader> openOnline(int chapters, int paragraphs, bool vq = false) {
    vq_ = std::make_shared<parserstest::FakeOnlineParser>(true, chapters + 2, paragraphs);
    zs_ = std::make_shared<parserstest::FakeOnlineParser>(false, chapters, paragraphs);
    auto maker = vq_;
    auto service = zs_;
    JWOnlineBookParser::setParsers([maker] { return maker; }, [service] { return service; });
    return std::make_unique<TextReader>(onlinePath(), kReaderFrame, true, parserstest::onlineBook(vq));
  }
  // A path with a record name, so that the book's contents can be saved.
  std::string onlinePath() const { return (home() / "ZSOnlineReadData" / "book").string(); }

  std::shared_ptr<parserstest::FakeOnlineParser> vq_, zs_;
};

TEST_F(TextReaderTest, PlainTextWindowGrowsWhenSixtyOrFewerLinesFollowTheNextPage) {
  auto reader = open(writeNovel(3, 900));
  int grewAt60OrFewer = 0;
  for (int turn = 0; turn < 200; ++turn) {
    const int64_t remaining =
        static_cast<int64_t>(reader->textLayout().lines().size()) - reader->nextPageFirstLineIndex();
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

// Every window position finds the line that holds it (filler lines hold none; a position
// between lines, as a trimmed space, finds none), in windows of one, two and three sections,
// sections that are parts of one file among them.
TEST_F(TextReaderTest, EveryWindowPositionFindsTheLineThatHoldsIt) {
  for (const std::string& path : {writeNovel(6, 300), epubPath()}) {
    SCOPED_TRACE(path);
    auto reader = open(path);
    for (int turn = 0; turn < 1200; ++turn) {
      if (turn % 150 == 0) {
        const LineList& lines = reader->textLayout().lines();
        const int64_t length = reader->textLayout().getTextLength();
        std::vector<int64_t> holder(static_cast<std::size_t>(length) + 1, 0);
        for (std::size_t i = lines.size(); i-- > 0;) {
          const LineInfo& line = *lines[i];
          for (int64_t p = line.startPos; p < line.startPos + line.charCount; ++p) {
            holder[static_cast<std::size_t>(p)] = static_cast<int64_t>(i);
          }
        }
        int mismatches = 0;
        for (int64_t p = 0; p <= length; ++p) {
          if (reader->getLineIndexByCharPos(p) != holder[static_cast<std::size_t>(p)] && ++mismatches <= 3) {
            ADD_FAILURE() << "turn " << turn << " position " << p;
          }
        }
        EXPECT_EQ(reader->getLineIndexByCharPos(-1), 0);
      }
      if (!reader->getNextPageFirstLineIndex()) break;
    }
  }
}

TEST_F(TextReaderTest, ForwardThenBackReturnsToTheSameLine) {
  for (const std::string& path : {writeNovel(4, 400), epubPath()}) {
    SCOPED_TRACE(path);
    auto reader = open(path);
    for (int turn = 0; turn < 120; ++turn) {
      const auto here = pageText(*reader);
      if (!reader->getNextPageFirstLineIndex()) break;
      const auto there = pageText(*reader);
      ASSERT_TRUE(reader->getPrePageFirstLineIndex())
          << "turn " << turn << " first " << reader->firstLineIndex() << " prev " << reader->prevPageFirstLineIndex();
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
  // The page's lines, as the page view and the tools take them, end there too.
  int64_t pageTail = -1;
  const auto page = reader->pageLines(PageType::Current, &pageTail);
  ASSERT_EQ(page.size(), 3u);
  EXPECT_EQ(page[0]->lineText, u"第1章 题目");
  EXPECT_EQ(pageTail, tail);
  // The next page opens with the next title.
  const auto next = reader->pageLines(PageType::Next);
  ASSERT_FALSE(next.empty());
  EXPECT_EQ(next[0]->lineText, u"第2章 题目");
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

// Contents saved while the book is open (a first scan, another source's chapter list) name the
// pages from then on; the reader does not keep the contents it read first.
TEST_F(TextReaderTest, PagesNameTheContentsSavedWhileTheBookIsOpen) {
  const std::string path = writeNovel(1, 3);
  auto reader = open(path);
  EXPECT_EQ(reader->page().sectionName, "novel.txt");
  auto& records = ReadBehaveManager::shareManager();
  for (const std::string name : {"甲", "乙"}) {
    auto title = std::make_shared<JWBookTitle>();
    title->setName(name);
    records.saveBookTitleFilePathIsOnline({title}, path, false);
    EXPECT_EQ(reader->page().sectionName, name);
    EXPECT_EQ(reader->getSectionName(0), name);
  }
  records.deleteTitle(path, false);
  EXPECT_EQ(reader->page().sectionName, "novel.txt");
}

// Walking a book page by page: every page names the chapter its first line is in, on both sides
// of each chapter's edge (the page before a title, the title's page, and the next page as the
// page before the edge hands it).
TEST_F(TextReaderTest, PagesNameTheirChapterOnBothSidesOfEveryChapterEdge) {
  struct Book {
    const char* kind;
    std::function<std::unique_ptr<TextReader>()> open;
  };
  const std::vector<Book> books = {
      {"text", [this] { return open(writeNovel(4, 40)); }},
      {"online", [this] { return openOnline(4, 30); }},
  };
  for (const Book& book : books) {
    SCOPED_TRACE(book.kind);
    auto reader = book.open();
    ASSERT_TRUE(reader->makeTitles().has_value());
    std::string chapter;  // "第N章" of the last title seen
    std::string chapterBefore;
    int edges = 0;
    TextPage next;  // the next page as the page before handed it
    do {
      const TextPage page = reader->page();
      ASSERT_FALSE(page.lines.empty());
      const LineInfo& first = *page.lines.front();
      const std::string firstText = utf8Of(first.lineText);
      SCOPED_TRACE(firstText);
      if (first.lineType == LineTypeTitle) {
        chapterBefore = chapter;
        chapter = firstText.substr(0, firstText.find("章") + std::string("章").size());
        ++edges;
        if (edges > 1) {
          EXPECT_EQ(reader->page(PageType::Prev).sectionName.rfind(chapterBefore, 0), 0u);
          ASSERT_FALSE(next.lines.empty());
          EXPECT_EQ(next.lines.front()->lineText, first.lineText);
          EXPECT_EQ(next.sectionName.rfind(chapter, 0), 0u) << next.sectionName;
          EXPECT_FLOAT_EQ(next.percent, page.percent);
        }
      }
      EXPECT_EQ(page.sectionName.rfind(chapter, 0), 0u) << page.sectionName << " at " << page.percent;
      next = reader->page(PageType::Next);
    } while (reader->getNextPageFirstLineIndex());
    EXPECT_EQ(edges, 4);
  }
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
        reader->resetPageInfo(kReaderFrame);
        const auto& line = *reader->textLayout().lines()[static_cast<std::size_t>(reader->firstLineIndex())];
        const int64_t shift = static_cast<int64_t>(reader->textLayout().getTextLength()) - 0;  // window unchanged here
        (void)shift;
        EXPECT_LE(line.startPos, start) << size;
        EXPECT_LT(start, line.startPos + std::max<int64_t>(1, line.charCount)) << size;
      }
      config.setFontSizeTo(19);
      reader->resetPageInfo(kReaderFrame);
      EXPECT_EQ(pageText(*reader), original) << "round " << round;
    }
  }
}

TEST_F(TextReaderTest, AnOnlineBookPagesThroughItsChaptersAndEndsAtTheLast) {
  auto reader = openOnline(4, 30);
  // Opening holds chapters 0 and 1, the counter on the last one held.
  EXPECT_EQ(reader->fileFormatType(), JWBookKind::Online);
  EXPECT_EQ(reader->getVisiableSectionNum(), 1);
  EXPECT_EQ(reader->sectionCount(), 4);
  ASSERT_TRUE(reader->makeTitles().has_value());
  std::u16string all;
  do {
    all += pageText(*reader);
  } while (reader->getNextPageFirstLineIndex());
  EXPECT_EQ(reader->getVisiableSectionNum(), 3);
  EXPECT_EQ(reader->getVisiableSection(), 3);
  // Every chapter once, in order.
  std::size_t at = 0;
  for (int c = 1; c <= 4; ++c) {
    const auto found = all.find(u"第" + std::u16string(1, static_cast<char16_t>(u'0' + c)) + u"章|", at);
    ASSERT_NE(found, std::u16string::npos) << c;
    at = found + 1;
  }
  bool noMoreChapter = false;
  EXPECT_TRUE(reader->isRealTail(&noMoreChapter));
  EXPECT_TRUE(noMoreChapter);
  EXPECT_FALSE(reader->getNextPageFirstLineIndex());
  EXPECT_NEAR(reader->getPercent(), 100, 25);
  // And back to the first page of the book.
  while (reader->getPrePageFirstLineIndex()) {
  }
  EXPECT_TRUE(reader->isHead());
  EXPECT_EQ(shownPage(*reader).front()->lineText, u"第1章");
}

TEST_F(TextReaderTest, AnOnlineBooksContentsJumpsAndSourceAreItsChapters) {
  auto reader = openOnline(4, 30);
  const auto titles = reader->makeTitles();
  ASSERT_TRUE(titles.has_value());
  ASSERT_EQ(titles->size(), 4u);
  EXPECT_EQ((*titles)[2]->name(), "第3章");
  EXPECT_EQ((*titles)[2]->pos(), 2u);
  EXPECT_FLOAT_EQ((*titles)[2]->percent(), 50);
  // Saved as the book's contents.
  EXPECT_EQ(reader->getSectionName(60), "第3章");
  EXPECT_EQ(reader->getCurChapterSourceURLWithPercent(60), "http://127.0.0.1/c2");
  EXPECT_DOUBLE_EQ(reader->getPercentWithSection(3), 75);

  // A bookmark in chapter 2 reopens with chapters 1 to 3, the counter at 3.
  auto title = std::make_shared<JWBookTitle>();
  title->setPos(2);
  ASSERT_TRUE(reader->updateWithBookTitle(title));
  EXPECT_EQ(reader->getVisiableSectionNum(), 3);
  EXPECT_EQ(reader->getVisiableSection(), 2);
  EXPECT_EQ(shownPage(*reader).front()->lineText, u"第3章");
  const auto mark = reader->saveBookMark();
  EXPECT_EQ(mark->pos(), 2u);
  EXPECT_EQ(mark->offset(), 0);
  EXPECT_FLOAT_EQ(mark->percent(), 50);

  // A percent jump keeps the window and goes back to its first line.
  const auto text = reader->textLayout().textSb();
  bool ran = false;
  EXPECT_TRUE(reader->updateWithPercent(90, [&] { ran = true; }));
  EXPECT_TRUE(ran);
  EXPECT_EQ(reader->textLayout().textSb(), text);
  EXPECT_EQ(reader->firstLineIndex(), 0);
  EXPECT_EQ(reader->nextPageFirstLineIndex(), 0);
  EXPECT_FALSE(reader->getBookTitle().has_value());
  EXPECT_FALSE(reader->getCoverPath().has_value());

  // Another source: the parser of the new record's server takes the book.
  auto moved = parserstest::onlineBook(true);
  reader->onlineBookDidChangeSource(moved);
  EXPECT_EQ(reader->book(), moved);
  EXPECT_EQ(vq_->boundBook(), moved);
  EXPECT_EQ(reader->sectionCount(), 6);
}

// ---- Runs of blank lines in a text book (a careless conversion leaves thousands of them).

// What the pages show of a text: all but the blanks the layout trims and the line ends.
std::u16string blankRunVisible(std::u16string_view text) {
  std::u16string out;
  for (char16_t c : text) {
    if (c > 0x20 && c != 0x3000 && (c < 0x7F || c > 0xA0)) out += c;
  }
  return out;
}

// What the page shown shows.
std::u16string blankRunPageText(const TextReader& r) {
  std::u16string s;
  for (const auto& line : r.pageLines()) s += line->lineText;
  return blankRunVisible(s);
}

// A book of text, a run of blank lines, and text.
struct BlankRunBook {
  const char* name;
  std::u16string before, run, after;
  base::TextEncoding encoding;
};

// Each row, every way a reader meets the run: paging through it both ways shows every character
// once, in order, with the first page (and its "已经是第一页了") and the last page only at the
// book's ends, and every place saved on the way reopens; a saved place inside the run and a
// percent jump into it show the first page after the run, which keeps its first character
// through a change of size and whose saved place reopens it; and paging back from there crosses
// the run to the book's start.
TEST_F(TextReaderTest, ARunOfBlankLinesLosesNoTextAndNoPlace) {
  const auto fixtureText = base::utf8ToUtf16(*base::readFile(fixture("text/sunzi-bingfa-simplified-utf-8.txt")));
  const std::u16string han = blankRunVisible(fixtureText.substr(fixtureText.find(u"始计")));
  auto lines = [](int count, std::u16string_view line) {
    std::u16string run;
    for (int i = 0; i < count; ++i) run += line;
    return run;
  };
  const BlankRunBook books[] = {
      {"9,001 line ends", han.substr(0, 2500), lines(9001, u"\n"), han.substr(2500, 2500), base::TextEncoding::Utf8},
      {"10,001 line ends", han.substr(0, 2500), lines(10001, u"\n"), han.substr(2500, 2500), base::TextEncoding::Utf8},
      {"lines of four spaces", fixtureText.substr(0, 3000), lines(3000, u"    \n"), fixtureText.substr(3000, 3000),
       base::TextEncoding::Utf8},
      // More than two blocks of blanks, placed on the 6,144-byte grid where today's reader lost
      // text both ways.
      {"lines of two U+3000, GB 18030", han.substr(0, 1500) + u"\n", lines(3000, u"\u3000\u3000\n"),
       han.substr(1500, 3000), base::TextEncoding::Gb18030},
      {"8,001 line ends (the control)", han.substr(0, 2500), lines(8001, u"\n"), han.substr(2500, 2500),
       base::TextEncoding::Utf8},
  };
  auto& config = ReadConfigManager::sharManager();
  const int size = config.getFontSize();
  for (const BlankRunBook& book : books) {
    SCOPED_TRACE(book.name);
    const std::string before = *base::encodeFromUtf16(book.before, book.encoding);
    const std::string run = *base::encodeFromUtf16(book.run, book.encoding);
    const std::string bytes = before + run + *base::encodeFromUtf16(book.after, book.encoding);
    const auto path = home() / "Documents" / "blank-run.txt";
    base::createDirectories(path.parent_path());
    ASSERT_TRUE(base::writeFile(path, bytes));
    const std::u16string whole = blankRunVisible(book.before + book.after);
    const std::u16string after = blankRunVisible(book.after);

    // Forward from the start.
    auto reader = open(path.string());
    std::u16string shown;
    std::vector<std::shared_ptr<JWBookMark>> places;
    for (int guard = 0; guard < 1000; ++guard) {
      const std::u16string page = blankRunPageText(*reader);
      EXPECT_FALSE(page.empty()) << "an empty page after " << shown.size() << " characters";
      shown += page;
      places.push_back(reader->saveBookMark());
      const bool tail = reader->isRealTail();
      if (!reader->getNextPageFirstLineIndex()) {
        EXPECT_TRUE(tail);
        break;
      }
      EXPECT_FALSE(tail) << "the last page after " << shown.size() << " characters";
    }
    EXPECT_EQ(shown.size(), whole.size());
    EXPECT_TRUE(shown == whole);

    // Backward from the end.
    ASSERT_TRUE(reader->updateWithPercent(100));
    while (reader->getNextPageFirstLineIndex()) {
    }
    shown.clear();
    for (int guard = 0; guard < 1000; ++guard) {
      const std::u16string page = blankRunPageText(*reader);
      EXPECT_FALSE(page.empty()) << "an empty page before the last " << shown.size() << " characters";
      shown.insert(0, page);
      places.push_back(reader->saveBookMark());
      const bool head = reader->isHead();
      if (!reader->getPrePageFirstLineIndex()) {
        EXPECT_TRUE(head);
        break;
      }
      EXPECT_FALSE(head) << "the first page before the last " << shown.size() << " characters";
    }
    EXPECT_EQ(shown.size(), whole.size());
    EXPECT_TRUE(shown == whole);

    // Every place saved on the way reopens on a page with text. (One reader at a time: they
    // share the parser.)
    for (const auto& place : places) {
      reader = nullptr;
      reader = open(path.string(), false);
      EXPECT_TRUE(reader->updateWithBookMark(place)) << place->pos() << " " << place->offset();
      EXPECT_FALSE(blankRunPageText(*reader).empty()) << place->pos() << " " << place->offset();
    }

    // A place inside the run (a record whose byte lies there) and a jump into it.
    reader.reset();
    const uint64_t middle = before.size() + run.size() / 2;
    auto mark = std::make_shared<JWBookMark>();
    mark->setPos(middle);
    reader = open(path.string(), false);
    ASSERT_TRUE(reader->updateWithBookMark(mark));
    EXPECT_TRUE(blankRunPageText(*reader).starts_with(after.substr(0, 20))) << utf8Of(blankRunPageText(*reader));
    reader = nullptr;
    reader = open(path.string(), false);
    ASSERT_TRUE(reader->updateWithPercent(static_cast<float>(middle * 100.0 / static_cast<double>(bytes.size()))));
    EXPECT_TRUE(blankRunPageText(*reader).starts_with(after.substr(0, 20))) << utf8Of(blankRunPageText(*reader));

    // Another size and back keep the first character.
    for (int other : {size + 6, size}) {
      config.setFontSizeTo(other);
      reader->resetPageInfo(kReaderFrame);
      EXPECT_TRUE(blankRunPageText(*reader).starts_with(after.substr(0, 20))) << other;
    }
    const auto firstAfter = reader->firstLineString();
    mark = reader->saveBookMark();

    // Back across the run to the first page.
    shown.clear();
    for (int guard = 0; guard < 1000; ++guard) {
      const bool head = reader->isHead();
      const bool moved = reader->getPrePageFirstLineIndex();
      EXPECT_NE(head, moved) << "before the last " << shown.size() << " characters";
      if (!moved) break;
      shown.insert(0, blankRunPageText(*reader));
    }
    EXPECT_TRUE(shown == blankRunVisible(book.before));

    // The place saved on the first page after the run reopens it.
    reader = nullptr;
    reader = open(path.string(), false);
    ASSERT_TRUE(reader->updateWithBookMark(mark));
    EXPECT_EQ(utf8Of(reader->firstLineString()), utf8Of(firstAfter));
  }
}

TEST_F(TextReaderTest, AUmdBookOpensEmptyAndNothingLoads) {
  const auto folder = home() / "Documents";
  base::createDirectories(folder);
  ASSERT_TRUE(base::writeFile(folder / "book.umd", "not read"));
  auto reader = open((folder / "book.umd").string());
  EXPECT_EQ(reader->fileFormatType(), JWBookKind::Umd);
  EXPECT_TRUE(reader->textLayout().lines().empty());
  EXPECT_TRUE(reader->pageLines().empty());
  EXPECT_EQ(reader->sectionCount(), 0);
  EXPECT_FALSE(reader->makeTitles().has_value());
  EXPECT_FALSE(reader->chackNeedToLoadString(true));
  EXPECT_FALSE(reader->getNextPageFirstLineIndex());
  EXPECT_TRUE(reader->isHead());
  EXPECT_TRUE(reader->isRealTail());
  EXPECT_EQ(reader->getPercent(), 0);
  const auto mark = reader->saveBookMark();
  EXPECT_EQ(mark->pos(), 0u);
  EXPECT_EQ(mark->offset(), 0);
  bool ran = false;
  EXPECT_TRUE(reader->updateWithPercent(50, [&] { ran = true; }));
  EXPECT_TRUE(ran);
  EXPECT_TRUE(reader->updateWithBookMark(mark));
  EXPECT_TRUE(reader->textLayout().lines().empty());
}

TEST_F(TextReaderTest, BookContentsAreTheReadersContentsWithoutALayout) {
  const std::string novel = writeNovel(3, 2);
  auto titles = TextReader::bookContents(novel, std::make_shared<XRBook>());
  ASSERT_TRUE(titles.has_value());
  auto reader = open(novel, false);
  const auto made = reader->makeTitles();
  ASSERT_TRUE(made.has_value());
  ASSERT_EQ(titles->size(), made->size());
  for (std::size_t i = 0; i < titles->size(); ++i) {
    EXPECT_EQ((*titles)[i]->name(), (*made)[i]->name());
    EXPECT_EQ((*titles)[i]->pos(), (*made)[i]->pos());
    EXPECT_EQ((*titles)[i]->offset(), (*made)[i]->offset());
  }
  EXPECT_EQ((*titles)[1]->name(), "第1章 题目");
  reader.reset();

  // EPUB: one entry per navigation point, its play order as the section.
  auto epub = TextReader::bookContents(epubPath(), std::make_shared<XRBook>());
  ASSERT_TRUE(epub.has_value());
  ASSERT_GT(epub->size(), 3u);
  EXPECT_EQ((*epub)[3]->pos(), 3u);
  EXPECT_FLOAT_EQ((*epub)[3]->percent(), static_cast<float>(300.0 / static_cast<double>(epub->size())));
  EXPECT_EQ(open(epubPath())->sectionCount(), static_cast<int64_t>(epub->size()));
  EXPECT_EQ(open(novel)->sectionCount(), 0);

  // A book without chapter titles has no entries; one that cannot be opened has no contents.
  ASSERT_TRUE(base::writeFile(home() / "Documents" / "plain.txt", "no titles here\n"));
  const auto plain =
      TextReader::bookContents((home() / "Documents" / "plain.txt").string(), std::make_shared<XRBook>());
  ASSERT_TRUE(plain.has_value());
  EXPECT_TRUE(plain->empty());
  expectErrorLog("cannot open for reading");
  expectErrorLog("reader: cannot open");
  EXPECT_FALSE(TextReader::bookContents((home() / "none.txt").string(), std::make_shared<XRBook>()).has_value());
}

}  // namespace
