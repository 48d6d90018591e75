#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "ReadCore/Config/ReadConfigManager.h"
#include "ReadCore/Layout/CustomTextView.h"
#include "ReadCore/Layout/TextReader.h"
#include "ReadCore/Library/XRBook.h"
#include "base/Files.h"
#include "base/testing/TestEnvironment.h"
#include "gfx/ImageContext.h"

namespace {

const gfx::Rect kFrame(0, 0, 375, 667);

// Records where each line and underline is drawn.
class RecordingView : public CustomTextView {
 public:
  using CustomTextView::CustomTextView;
  struct Drawn {
    std::u16string text;
    gfx::Point at;
    double pointSize;
  };
  void drawLine(const LineInfo& line, const gfx::Font& font, gfx::Point point, gfx::Canvas& canvas) override {
    drawn.push_back({std::u16string(line.lineText), point, font.pointSize()});
    CustomTextView::drawLine(line, font, point, canvas);
  }
  void drawUnderLineAtPont(gfx::Point point, gfx::Canvas& canvas) override {
    underlines.push_back(point);
    CustomTextView::drawUnderLineAtPont(point, canvas);
  }
  gfx::Image render() {
    drawn.clear();
    underlines.clear();
    return gfx::ImageContext::render(kFrame.size, true, 1, [&](gfx::Canvas& c) {
      c.setFillColor(gfx::Color::white());
      c.fillRect(kFrame);
      draw(c, kFrame);
    });
  }
  std::vector<Drawn> drawn;
  std::vector<gfx::Point> underlines;
};

class CustomTextViewTest : public base::testing::TestEnvironment {
 protected:
  std::shared_ptr<TextReader> openText(const std::string& utf8) {
    const auto path = home() / "book.txt";
    EXPECT_TRUE(base::writeFile(path, utf8));
    return std::make_shared<TextReader>(path.string(), kFrame, true, std::make_shared<XRBook>());
  }
  std::shared_ptr<RecordingView> viewFor(const std::shared_ptr<TextReader>& reader) {
    auto view = std::make_shared<RecordingView>(kFrame);
    view->setType(PageType::Current);
    view->setTextReader(reader);
    return view;
  }
};

TEST_F(CustomTextViewTest, TitleIsCentredAndAWrappedTitleStartsAtTheMargin) {
  const double X = ReadConfigManager::sharManager().getFrameInsetX();
  auto reader = openText(
      "第1章 一二三四五六七八九十一二三四五六七八九十\n正文一段。\n正文二段。\n正文三段。\n正文四段。\n第2章 短\n");
  auto view = viewFor(reader);
  view->render();
  ASSERT_GE(view->drawn.size(), 3u);
  EXPECT_DOUBLE_EQ(view->drawn[0].at.x, X);  // the first line of a wrapped title
  EXPECT_GT(view->drawn[1].at.x, X);         // its last line, centred
  const auto& font = reader->textLayout().getTitleFont();
  const auto& line = *view->lines()[1];
  const double w = std::trunc(font.advance(std::u16string_view(line.lineText)) + line.glyphCount() * line.adjustOffset);
  EXPECT_DOUBLE_EQ(view->drawn[1].at.x, X + (kFrame.size.width - 2 * X - w) / 2);
  // A paragraph's first line starts two cells in.
  EXPECT_DOUBLE_EQ(view->drawn[2].at.x, X + 2 * reader->textLayout().mainTextBeginSpace());

  // A page of one title line draws it at the margin.
  ASSERT_TRUE(reader->getNextPageFirstLineIndex());
  view->setTextReader(reader);
  view->render();
  ASSERT_EQ(view->drawn.size(), 1u);
  EXPECT_EQ(view->drawn[0].text, u"第2章 短");
  EXPECT_DOUBLE_EQ(view->drawn[0].at.x, X);
}

TEST_F(CustomTextViewTest, UnderlineRunsFourPointsBelowTheBodySizeToTheRightMargin) {
  auto& config = ReadConfigManager::sharManager();
  config.openUnderLine();
  auto reader = openText("正文一段。\n正文二段。\n");
  auto view = viewFor(reader);
  const gfx::Image image = view->render();
  ASSERT_EQ(view->underlines.size(), view->drawn.size());
  const double size = config.getFontSize();
  for (std::size_t i = 0; i < view->drawn.size(); ++i) {
    EXPECT_DOUBLE_EQ(view->underlines[i].y, view->drawn[i].at.y + size);
  }
  // Dashes of 2 points on, 2 off, near the right margin where no text is.
  const int y = static_cast<int>(view->underlines[0].y + 4);
  const int right = static_cast<int>(kFrame.size.width - config.getFrameInsetX()) - 1;
  int dark = 0;
  for (int x = right - 8; x <= right; ++x) {
    if (image.pixelColor(x, y).r < 0.8 || image.pixelColor(x, y + 1).r < 0.8) ++dark;
  }
  EXPECT_GE(dark, 3);
  EXPECT_LE(dark, 7);
}

TEST_F(CustomTextViewTest, TailFlagFollowsEveryPage) {
  std::string text = "第1章 开始\n正文。\n第2章 长\n";
  for (int i = 0; i < 60; ++i) text += "正文一段话。\n";
  auto reader = openText(text);
  auto view = viewFor(reader);
  EXPECT_TRUE(view->bCanShowTailAd());  // the short first chapter leaves room at the foot
  ASSERT_TRUE(reader->getNextPageFirstLineIndex());
  view->setTextReader(reader);
  EXPECT_FALSE(view->bCanShowTailAd());  // a full page clears it
}

// A change of size and spacing reaches a page only through a new layout: until then the page
// handed out draws as it was laid out (same lines, fonts, steps and pixels).
TEST_F(CustomTextViewTest, APageDrawsAsLaidOutUntilTheNewLayoutArrives) {
  auto& config = ReadConfigManager::sharManager();
  std::string text;
  for (int i = 0; i < 40; ++i) text += "正文一段话，写得长一些，好让它折成两行还多出几个字来。\n";
  auto reader = openText(text);
  auto view = viewFor(reader);
  const gfx::Image before = view->render();
  const auto drawnBefore = view->drawn;
  ASSERT_GE(drawnBefore.size(), 4u);
  const int size = config.getFontSize();
  const int spacing = config.getLineSpacing();

  config.setFontSizeTo(size + 6);
  config.setCustomLineSpacing(spacing + 5);
  ASSERT_EQ(config.getFontSize(), size + 6);
  view->setNeedsDisplay();
  const gfx::Image stale = view->render();
  ASSERT_EQ(view->drawn.size(), drawnBefore.size());
  for (std::size_t i = 0; i < drawnBefore.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(view->drawn[i].text, drawnBefore[i].text);
    EXPECT_DOUBLE_EQ(view->drawn[i].at.x, drawnBefore[i].at.x);
    EXPECT_DOUBLE_EQ(view->drawn[i].at.y, drawnBefore[i].at.y);
    EXPECT_DOUBLE_EQ(view->drawn[i].pointSize, size);
  }
  EXPECT_TRUE(stale.pngData() == before.pngData()) << "the page's pixels changed before its new layout";

  // The new layout hands a new page: the new size, a line's step the new size and spacing.
  reader->resetPageInfo(kFrame);
  view->setTextReader(reader);
  view->render();
  ASSERT_GE(view->drawn.size(), 3u);
  EXPECT_DOUBLE_EQ(view->drawn[0].pointSize, size + 6);
  ASSERT_EQ(view->lines()[1]->lineType, LineTypeBody);  // a paragraph's second line
  EXPECT_DOUBLE_EQ(view->drawn[1].at.y - view->drawn[0].at.y, size + 6 + config.getLineSpacing());
  EXPECT_LT(view->drawn.size(), drawnBefore.size());
}

TEST_F(CustomTextViewTest, PageWithoutLinesDrawsNothing) {
  auto reader = std::make_shared<TextReader>((home() / "book.umd").string(), kFrame, true, std::make_shared<XRBook>());
  auto view = viewFor(reader);
  view->render();
  EXPECT_TRUE(view->lines().empty());
  EXPECT_TRUE(view->drawn.empty());
}

}  // namespace
