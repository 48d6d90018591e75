#include <gtest/gtest.h>

#include "ReadCore/Library/XRBook.h"
#include "ReadCore/Parsers/JWEpubParser.h"
#include "ReadCore/Parsers/JWOnlineBookParser.h"
#include "ReadCore/Parsers/JWTxtParser.h"
#include "base/testing/TestEnvironment.h"

namespace {

// A stand-in for the online parsers: a fixed table of contents, chapters from memory.
class FakeChapter : public JWOnlineChapter {
 public:
  FakeChapter(std::string title, std::string link) : title_(std::move(title)), link_(std::move(link)) {}
  std::string chapterTitle() const override { return title_; }
  std::string chapterLink() const override { return link_; }

 private:
  std::string title_, link_;
};

class FakeOnlineParser : public JWOnlineBookParser {
 public:
  explicit FakeOnlineParser(bool vq) : vq_(vq) {}

  bool startParseFileWithBook(const std::shared_ptr<XRBook>& book) override {
    if (!book || !book->isOnlineBook()) return false;
    chapters_.clear();
    for (int i = 0; i < 4; ++i) {
      chapters_.push_back(std::make_shared<FakeChapter>("第" + std::to_string(i + 1) + "章", "http://127.0.0.1/c" + std::to_string(i)));
    }
    return true;
  }
  int64_t sectionNum() override { return static_cast<int64_t>(chapters_.size()); }
  std::optional<std::u16string> readSectionDataBySectionNum(int64_t n, std::u16string* title) override {
    if (n < 0 || n >= sectionNum()) return std::nullopt;
    const std::string name = chapters_[static_cast<std::size_t>(n)]->chapterTitle();
    if (title) *title = base::utf8ToUtf16(name);
    return base::utf8ToUtf16(name + "\n正文");
  }
  double getPercent(int64_t n) override { return static_cast<double>(n) * 100.0 / static_cast<double>(sectionNum()); }
  double getSubPercent() override { return 100.0f / static_cast<float>(sectionNum()); }
  std::shared_ptr<const JWOnlineChapter> chapterAtIndex(int64_t n) override {
    if (n < 0 || n >= sectionNum()) return nullptr;
    return chapters_[static_cast<std::size_t>(n)];
  }
  std::optional<std::vector<std::shared_ptr<const JWOnlineChapter>>> makeVQContents() override {
    if (!vq_) return std::nullopt;
    return chapters_;
  }
  std::optional<std::vector<std::shared_ptr<const JWOnlineChapter>>> makeZSContents() override {
    if (vq_) return std::nullopt;
    return chapters_;
  }

 private:
  bool vq_;
  std::vector<std::shared_ptr<const JWOnlineChapter>> chapters_;
};

class BookParserTest : public base::testing::TestEnvironment {
 protected:
  void TearDown() override {
    JWOnlineBookParser::resetRegistrations();
    TestEnvironment::TearDown();
  }
};

TEST_F(BookParserTest, KindComesFromTheOnlineFlagThenThePathEnding) {
  struct Row {
    const char* path;
    bool online;
    JWBookKind kind;
  };
  const std::vector<Row> rows = {
      {"Documents/a.txt", false, JWBookKind::Text},   {"Documents/a.TXT", false, JWBookKind::Text},
      {"Documents/a.epub", false, JWBookKind::Epub},  {"Documents/a.EPUB", false, JWBookKind::Epub},
      {"Documents/a.umd", false, JWBookKind::Umd},    {"Documents/a.pdf", false, JWBookKind::Text},
      {"Documents/noending", false, JWBookKind::Text}, {"ZSOnlineReadData/x.txt", true, JWBookKind::Online},
      {"a.epub", true, JWBookKind::Online},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.path);
    EXPECT_EQ(JWBookParser::bookKindForPath(row.path, row.online), row.kind);
  }
}

TEST_F(BookParserTest, EachKindReachesItsParser) {
  auto vq = std::make_shared<FakeOnlineParser>(true);
  auto zs = std::make_shared<FakeOnlineParser>(false);
  EXPECT_EQ(JWBookParser::parserForKind(JWBookKind::Online, true), nullptr);
  JWOnlineBookParser::setParsers([vq] { return vq; }, [zs] { return zs; });

  EXPECT_EQ(JWBookParser::parserForKind(JWBookKind::Text, false), JWTxtParser::txtParser());
  EXPECT_EQ(JWBookParser::parserForKind(JWBookKind::Epub, false), JWEpubParser::epubParser());
  EXPECT_EQ(JWBookParser::parserForKind(JWBookKind::Umd, false), nullptr);
  EXPECT_EQ(JWBookParser::parserForKind(JWBookKind::Online, true), vq);
  EXPECT_EQ(JWBookParser::parserForKind(JWBookKind::Online, false), zs);

  int ysEnded = 0;
  JWOnlineBookParser::setYSDestroy([&] { ++ysEnded; });
  JWOnlineBookParser::destroyYSParser();
  EXPECT_EQ(ysEnded, 1);
}

TEST_F(BookParserTest, SectionOperationsThroughTheInterface) {
  auto zs = std::make_shared<FakeOnlineParser>(false);
  JWOnlineBookParser::setParsers(nullptr, [zs] { return zs; });
  std::shared_ptr<JWBookParser> parser = JWBookParser::parserForKind(JWBookKind::Online, false);
  ASSERT_NE(parser, nullptr);

  auto local = std::make_shared<XRBook>();
  EXPECT_FALSE(parser->startParseFileWithBook(local));
  auto online = std::make_shared<XRBook>();
  online->setIsOnlineBook(true);
  ASSERT_TRUE(parser->startParseFileWithBook(online));
  EXPECT_EQ(parser->sectionNum(), 4);
  EXPECT_FALSE(parser->readSectionDataBySectionNum(-1).has_value());
  EXPECT_FALSE(parser->readSectionDataBySectionNum(4).has_value());
  EXPECT_EQ(parser->readSectionDataBySectionNum(2), u"第3章\n正文");
  EXPECT_DOUBLE_EQ(parser->getPercent(int64_t{3}), 75.0);
  EXPECT_EQ(parser->getSubPercent(), 25.0);
  // The block operations have nothing to give for a section book.
  EXPECT_FALSE(parser->readNextSectionData().has_value());
  EXPECT_FALSE(parser->makeTxtContents().has_value());

  auto contents = JWOnlineBookParser::onlineParserFor(false)->makeZSContents();
  ASSERT_TRUE(contents.has_value());
  EXPECT_EQ((*contents)[1]->chapterTitle(), "第2章");
  EXPECT_FALSE(zs->makeVQContents().has_value());
  EXPECT_EQ(zs->chapterAtIndex(4), nullptr);
}

}  // namespace
