// Controls and simple views: target-action and states, button layout with edge insets,
// label wrapping, truncation and shrinking, image view content modes.
#include "gfx/FontRegistry.h"
#include "ui/Button.h"
#include "ui/ImageView.h"
#include "ui/Label.h"
#include "ui/ScrollView.h"
#include "ui/testing/Harness.h"
#include "support/IsolatedFontSet.h"

using gfx::Point;
using gfx::Rect;
using gfx::Size;

namespace {

class ControlsTest : public ui::testing::UITest {
 protected:
  // Records the control events a control sends, by name.
  std::vector<std::string> events;
  // One closure is added for each event kind. events therefore follows the order in which the
  // control sends them, not the order of this table.
  void record(ui::Control& c) {
    const std::vector<std::pair<unsigned, const char*>> names{{ui::ControlEventTouchDown, "down"},
                                                              {ui::ControlEventTouchUpInside, "up-inside"},
                                                              {ui::ControlEventTouchUpOutside, "up-outside"},
                                                              {ui::ControlEventTouchCancel, "cancel"},
                                                              {ui::ControlEventValueChanged, "value"},
                                                              {ui::ControlEventEditingChanged, "editing"},
                                                              {ui::ControlEventEditingDidBegin, "begin"},
                                                              {ui::ControlEventEditingDidEnd, "end"}};
    for (auto& [event, name] : names) {
      std::string n = name;
      // The name is copied into a std::string that the closure captures by value. The closure also
      // captures the fixture through this.
      c.addAction(event, [this, n](ui::Control&, const ui::Event*) { events.push_back(n); });
    }
  }
};

TEST_F(ControlsTest, ButtonSendsTouchEventsAndHighlightsWhileTheFingerIsOn) {
  auto b = std::make_shared<ui::Button>(Rect(100, 100, 100, 44));
  ui().window()->addSubview(b);
  record(*b);
  std::vector<bool> highlights;
  b->setHighlightChangeHandler([&](ui::Control&, bool on) { highlights.push_back(on); });

  // The tap lands inside the 100..200 by 100..144 frame.
  ui().tap(Point(150, 120));
  EXPECT_EQ(events, (std::vector<std::string>{"down", "up-inside"}));
  EXPECT_EQ(highlights, (std::vector<bool>{true, false}));

  events.clear();
  // The drag ends at y 400, below the button's bottom at 144, so the release is sent as
  // up-outside.
  ui().drag({150, 120}, {150, 400}, 0.3, 10);
  EXPECT_EQ(events, (std::vector<std::string>{"down", "up-outside"}));

  events.clear();
  b->setEnabled(false);
  ui().tap(Point(150, 120));
  EXPECT_TRUE(events.empty()) << "a disabled control takes no touches";
  // The state holds the disabled bit and no other.
  EXPECT_EQ(b->state(), unsigned(ui::ControlStateDisabled));
}

TEST_F(ControlsTest, ButtonInAScrollViewIsCancelledWhenTheContentScrolls) {
  auto s = std::make_shared<ui::ScrollView>(Rect(0, 0, 375, 667));
  s->setContentSize({375, 2000});
  ui().window()->addSubview(s);
  auto b = std::make_shared<ui::Button>(Rect(0, 100, 375, 100));
  s->addSubview(b);
  record(*b);
  // The content scrolls during this drag, so the button's touch ends with cancel instead of an up
  // event, and the highlight is cleared.
  ui().drag({150, 150}, {150, 50}, 0.3, 10);
  EXPECT_EQ(events, (std::vector<std::string>{"down", "cancel"}));
  EXPECT_FALSE(b->isHighlighted());
}

TEST_F(ControlsTest, ButtonFallsBackToNormalStateValues) {
  auto b = std::make_shared<ui::Button>(Rect(0, 0, 100, 44));
  b->setTitle("Normal");
  b->setTitle("Chosen", ui::ControlStateSelected);
  b->setTitleColor(gfx::Color::red(), ui::ControlStateHighlighted);
  EXPECT_EQ(b->currentTitle(), "Normal");
  b->setSelected(true);
  EXPECT_EQ(b->currentTitle(), "Chosen");
  EXPECT_EQ(b->titleLabel()->text(), "Chosen");
  b->setSelected(false);
  b->setHighlighted(true);
  // Highlighted has no title of its own, so the Normal title shows, but the colour set for
  // Highlighted is used.
  EXPECT_EQ(b->currentTitle(), "Normal");
  EXPECT_EQ(b->titleLabel()->textColor(), gfx::Color::red());
  EXPECT_EQ(b->titleColorForState(ui::ControlStateNormal), gfx::Color::white());
}

TEST_F(ControlsTest, EdgeInsetsPlaceImageAboveTitle) {
  auto b = std::make_shared<ui::Button>(Rect(0, 0, 80, 80));
  ui().window()->addSubview(b);
  b->setImage(gfx::Image::withColor(gfx::Color::blue(), {30, 30}, 2));
  b->setTitle("Shelf");
  b->titleLabel()->setFont(gfx::Font::systemFont(12));
  b->layoutIfNeeded();
  const Size is = b->imageView()->frame().size, ts = b->titleLabel()->frame().size;
  // Side by side and centred without insets.
  EXPECT_DOUBLE_EQ(b->imageView()->frame().x(), (80 - is.width - ts.width) / 2);
  EXPECT_DOUBLE_EQ(b->titleLabel()->frame().x(), b->imageView()->frame().maxX());
  EXPECT_DOUBLE_EQ(b->imageView()->frame().midY(), 40);

  // The usual vertical arrangement: image up by half the title, title down by half the image.
  const double spacing = 6;
  // The image is moved up by the title's height plus the spacing and widened to the right by the
  // title's width. The title is moved left by the image's width and down by the image's height
  // plus the spacing. Both end up centred at x 40, 6 points apart.
  b->setImageEdgeInsets({-(ts.height + spacing), 0, 0, -ts.width});
  b->setTitleEdgeInsets({0, -is.width, -(is.height + spacing), 0});
  b->layoutIfNeeded();
  const Rect image = b->imageView()->frame(), title = b->titleLabel()->frame();
  EXPECT_NEAR(image.midX(), 40, 0.01);
  EXPECT_NEAR(title.midX(), 40, 0.01);
  EXPECT_NEAR(title.y() - image.maxY(), spacing, 0.01);
  EXPECT_NEAR((image.y() + title.maxY()) / 2, 40, 0.01);

  // Content insets shift both.
  b->setContentEdgeInsets({0, 20, 0, 0});
  b->layoutIfNeeded();
  // A left content inset of 20 leaves a content area from 20 to 80, whose centre is 50.
  EXPECT_NEAR(b->imageView()->frame().midX(), 50, 0.01);
}

TEST_F(ControlsTest, TargetHeldWeaklyAndRemovable) {
  struct Target {
    int hits = 0;
    void tapped(ui::Control&) { ++hits; }
  };
  auto b = std::make_shared<ui::Button>(Rect(0, 0, 100, 44));
  auto target = std::make_shared<Target>();
  b->addTarget(target, &Target::tapped, ui::ControlEventTouchUpInside);
  b->sendActionsForControlEvents(ui::ControlEventTouchUpInside);
  EXPECT_EQ(target->hits, 1);
  // The target is removed by raw pointer, so a shared_ptr is not needed to remove it.
  b->removeTarget(target.get(), ui::ControlEventTouchUpInside);
  b->sendActionsForControlEvents(ui::ControlEventTouchUpInside);
  EXPECT_EQ(target->hits, 1);
  b->addTarget(target, &Target::tapped, ui::ControlEventTouchUpInside);
  target.reset();
  b->sendActionsForControlEvents(ui::ControlEventTouchUpInside);  // the target is gone: nothing runs
}

TEST_F(ControlsTest, LabelTruncatesTheTailOfALineThatDoesNotFit) {
  auto l = std::make_shared<ui::Label>(Rect(0, 0, 120, 30));
  l->setText("A rather long chapter title that cannot fit");
  auto lines = l->displayedLines();
  ASSERT_EQ(lines.size(), 1u);
  // The tail is replaced by the ellipsis, and the shown line still fits the 120 points.
  EXPECT_TRUE(lines[0].ends_with("\xE2\x80\xA6")) << lines[0];
  EXPECT_LE(l->font().advance(lines[0]), 120);
  EXPECT_TRUE(l->isTruncated());

  struct Row {
    const char* name;
    gfx::LineBreakMode mode;
    bool startsWithEllipsis, endsWithEllipsis;
  };
  for (const Row& row : std::vector<Row>{{"head", gfx::LineBreakMode::TruncateHead, true, false},
                                         {"middle", gfx::LineBreakMode::TruncateMiddle, false, false},
                                         {"clip", gfx::LineBreakMode::Clip, false, false}}) {
    SCOPED_TRACE(row.name);
    // The same label and text are reused across rows. Head truncation starts with the ellipsis,
    // middle truncation has it inside the line, and clip shows none.
    l->setLineBreakMode(row.mode);
    auto shown = l->displayedLines().at(0);
    EXPECT_EQ(shown.starts_with("\xE2\x80\xA6"), row.startsWithEllipsis) << shown;
    EXPECT_EQ(shown.ends_with("\xE2\x80\xA6"), row.endsWithEllipsis) << shown;
    EXPECT_LE(l->font().advance(shown), 120);
    if (row.mode == gfx::LineBreakMode::TruncateMiddle) {
      EXPECT_NE(shown.find("\xE2\x80\xA6"), std::string::npos);
    }
  }
  l->setText("Short");
  EXPECT_FALSE(l->isTruncated());
}

TEST_F(ControlsTest, LabelWrapsWordsOverItsLinesAndCutsTheLast) {
  auto l = std::make_shared<ui::Label>(Rect(0, 0, 150, 100));
  l->setNumberOfLines(2);
  l->setText("one two three four five six seven eight nine ten eleven twelve");
  auto lines = l->displayedLines();
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_TRUE(lines[0].starts_with("one two"));
  // A line that breaks at a space does not keep that space.
  EXPECT_FALSE(lines[0].ends_with(" "));
  EXPECT_TRUE(lines[1].ends_with("\xE2\x80\xA6"));
  // Unlimited lines: everything shows, and sizeThatFits counts the lines.
  l->setNumberOfLines(0);
  l->setFrame({0, 0, 150, 1000});
  lines = l->displayedLines();
  EXPECT_GE(lines.size(), 3u);
  EXPECT_FALSE(l->isTruncated());
  const Size fit = l->sizeThatFits({150, 0});
  // The height is the number of lines times the line height, rounded up, within 1 point.
  EXPECT_NEAR(fit.height, std::ceil(lines.size() * l->font().lineHeight()), 1);
  EXPECT_LE(fit.width, 150);
  // Chinese text breaks between characters.
  l->setText(
      "\xE4\xB8\x80\xE4\xBA\x8C\xE4\xB8\x89\xE5\x9B\x9B\xE4\xBA\x94\xE5\x85\xAD\xE4\xB8\x83\xE5\x85\xAB"
      "\xE4\xB9\x9D\xE5\x8D\x81\xE4\xB8\x80\xE4\xBA\x8C");
  for (auto& line : l->displayedLines()) EXPECT_LE(l->font().advance(line), 150);
}

// Wrapping as a reader expects it: every character on exactly one line, in order; the spaces
// at a break and the line feeds are the only things left out. Bytes that are not UTF-8 stay
// where they were (shown as replacement marks), bound to the word around them.
TEST_F(ControlsTest, LabelWrapsEveryCharacterOntoExactlyOneLineInOrder) {
  struct Row {
    const char* name;
    std::string text;
    std::string widest;  // the label is just wider than this text
    std::vector<std::string> lines;
  };
  // Widths hold the spaces that end a line, so a line ends after its last space.
  const std::vector<Row> rows{
      {"valid words", "one two three", "one two ", {"one two", "three"}},
      {"line feeds", "one\n\none one", "one ", {"one", "", "one", "one"}},
      {"broken head", "\x80\xBFone two three", "\x80\xBFone two ", {"\x80\xBFone two", "three"}},
      {"broken middle", "one tw\xFFo three", "one tw\xFFo ", {"one tw\xFFo", "three"}},
      {"cut sequence in the middle", "one \xE4\xB8 two", "one \xE4\xB8 ", {"one \xE4\xB8", "two"}},
      {"broken tail", "one two three thr\xE4\xB8", "one two three ", {"one two three", "thr\xE4\xB8"}},
      {"stray bytes before a space", "ab\x80\x80 cd", "ab\x80\x80 ", {"ab\x80\x80", "cd"}},
      {"long unbreakable word", "mmmmmmmmmm", "mmmm", {"mmmm", "mmmm", "mm"}},
      {"runs of spaces", "  one   two    three", "  one   two    ", {"  one   two", "three"}},
      {"spaces at a break", "one     one", "one ", {"one", "one"}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    auto l = std::make_shared<ui::Label>(Rect(0, 0, 0, 1000));
    // The frame can only be sized once the label exists, because its font measures the text. The
    // extra 0.5 makes the label just wider than widest.
    l->setFrame({0, 0, l->font().advance(row.widest) + 0.5, 1000});
    l->setNumberOfLines(0);
    l->setText(row.text);
    // In the long-word row, a word wider than the label is broken inside itself: 10 m's become 4,
    // 4 and 2.
    EXPECT_EQ(l->displayedLines(), row.lines);
  }
}

TEST_F(ControlsTest, LabelShrinksToFitByScaleOrMinimumSize) {
  auto l = std::make_shared<ui::Label>(Rect(0, 0, 100, 30));
  l->setText("A title much too wide for this label");
  l->setAdjustsFontSizeToFitWidth(true);
  l->setMinimumScaleFactor(0.3);
  const double natural = l->font().advance(l->text());
  ASSERT_GT(natural, 100);
  gfx::Font f = l->effectiveFont();
  // The default size is 17. With a 0.3 scale the font may shrink to 5.1, as far as the text needs
  // in order to fit 100 points.
  EXPECT_LT(f.pointSize(), 17);
  EXPECT_GE(f.pointSize(), 17 * 0.3);
  EXPECT_LE(f.advance(l->text()), 100);
  // A minimum that is reached first: the text stays too wide and is truncated at that size.
  l->setMinimumScaleFactor(0.9);
  // At a 0.9 scale the minimum of 15.3 is reached before the text fits, so it stays at 15.3 and is
  // truncated.
  EXPECT_DOUBLE_EQ(l->effectiveFont().pointSize(), 17 * 0.9);
  EXPECT_TRUE(l->isTruncated());
  l->setMinimumScaleFactor(0);
  l->setMinimumFontSize(14);
  // With the scale at 0, the minimum font size of 14 is the floor.
  EXPECT_DOUBLE_EQ(l->effectiveFont().pointSize(), 14);
  // Text that fits keeps its font.
  l->setText("Hi");
  EXPECT_DOUBLE_EQ(l->effectiveFont().pointSize(), 17);
}

TEST_F(ControlsTest, LabelDrawTextInRectOverrideSeesTheCentredTextRect) {
  struct Outlined : ui::Label {
    std::vector<Rect> rects;
    void drawTextInRect(gfx::Canvas& c, const Rect& r) override {
      rects.push_back(r);
      Label::drawTextInRect(c, r);
    }
  };
  auto l = std::make_shared<Outlined>();
  l->setFrame({0, 0, 200, 100});
  l->setText("Hello");
  l->setShadowColor(gfx::Color::white());
  l->setShadowOffset({0, 1});
  ui().window()->addSubview(l);
  ui().render();
  // The shadow pass runs first, one point lower than the text because of the {0, 1} offset.
  ASSERT_EQ(l->rects.size(), 2u) << "shadow pass, then text";
  // The text rect is centred vertically: (100 - lineHeight) / 2.
  EXPECT_DOUBLE_EQ(l->rects[1].y(), (100 - l->font().lineHeight()) / 2);
  EXPECT_DOUBLE_EQ(l->rects[0].y(), l->rects[1].y() + 1);
}

// Rows of a picture with ink (anything not white) between x0 and x1.
int inkRows(const gfx::Image& image, double x0, double x1, double y0, double y1) {
  int rows = 0;
  // Point coordinates are doubled into the render's pixel rows and columns.
  for (int py = int(y0 * 2); py < int(y1 * 2); ++py) {
    for (int px = int(x0 * 2); px < int(x1 * 2); ++px) {
      const gfx::Color c = image.pixelColor(px, py);
      // White sums to 3, so any pixel below 2.7 counts as ink. The break counts each row at most
      // once.
      if (c.r + c.g + c.b < 2.7) {
        ++rows;
        break;
      }
    }
  }
  return rows;
}

TEST_F(ControlsTest, LabelTextIsNotClippedToItsFrameUnlessAsked) {
  ui().window()->setBackgroundColor(gfx::Color::white());
  // Descenders of a 15-point line in a 15-point-high label, a 12-point text in a 10-point label.
  struct Case {
    double size, height;
  };
  for (Case c : std::vector<Case>{{15, 15}, {12, 10}}) {
    SCOPED_TRACE(c.size);
    auto l = std::make_shared<ui::Label>(Rect(20, 100, 200, c.height));
    l->setFont(gfx::Font::systemFont(c.size));
    l->setText("Jgypq jumpy");
    ui().window()->addSubview(l);
    // The strip checked lies in the 6 points under the frame. The descenders reach into it while
    // clipping is off.
    EXPECT_GT(inkRows(ui().render(), 20, 220, 100 + c.height, 100 + c.height + 6), 0) << "ink below the frame";
    EXPECT_FALSE(l->isTruncated());
    l->setClipsToBounds(true);
    EXPECT_EQ(inkRows(ui().render(), 20, 220, 100 + c.height, 100 + c.height + 6), 0) << "clipped when asked";
    l->removeFromSuperview();
  }
}

TEST_F(ControlsTest, DisabledButtonDimsItsImagesUnlessItHasDisabledOnes) {
  ui().window()->setBackgroundColor(gfx::Color::white());
  const gfx::Image black = gfx::Image::withColor(gfx::Color::black(), {32, 32}, 2);
  auto withBackground = std::make_shared<ui::Button>(Rect(10, 100, 32, 32));
  withBackground->setBackgroundImage(black);
  auto withImage = std::make_shared<ui::Button>(Rect(60, 100, 32, 32));
  withImage->setImage(black);
  auto ownDisabled = std::make_shared<ui::Button>(Rect(110, 100, 32, 32));
  ownDisabled->setBackgroundImage(black);
  ownDisabled->setBackgroundImage(black, ui::ControlStateDisabled);
  for (auto& b : {withBackground, withImage, ownDisabled}) ui().window()->addSubview(b);
  ui().window()->layoutIfNeeded();
  // The red channel is read at y 116, the middle of the buttons' 100..132 rows, and at each
  // button's centre column.
  auto grey = [&](const gfx::Image& shot, double x) { return shot.pixelColor(int(x * 2), int(116 * 2)).r; };
  const gfx::Image enabled = ui().render();
  for (double x : {26.0, 76.0, 126.0}) EXPECT_NEAR(grey(enabled, x), 0, 0.02) << x;
  for (auto& b : {withBackground, withImage, ownDisabled}) b->setEnabled(false);
  const gfx::Image disabled = ui().render();
  // On the white window, a dimmed black image reads as mid grey, about 0.5.
  EXPECT_NEAR(grey(disabled, 26), 0.5, 0.03) << "background image dimmed";
  EXPECT_NEAR(grey(disabled, 76), 0.5, 0.03) << "image dimmed";
  // A button with its own disabled image draws that image unchanged.
  EXPECT_NEAR(grey(disabled, 126), 0, 0.02) << "its own disabled image, as drawn";
  withBackground->setAdjustsImageWhenDisabled(false);
  EXPECT_NEAR(grey(ui().render(), 26), 0, 0.02);
}

TEST_F(ControlsTest, AttributedTextSetsFontColourAndSpacing) {
  auto l = std::make_shared<ui::Label>(Rect(0, 0, 300, 200));
  ui::AttributedText t;
  t.text = "one two three four five six seven eight nine ten eleven twelve thirteen";
  t.font = gfx::Font::systemFont(14);
  t.color = gfx::Color::red();
  t.lineSpacing = 6;
  l->setNumberOfLines(0);
  l->setAttributedText(t);
  EXPECT_EQ(l->text(), t.text);
  EXPECT_DOUBLE_EQ(l->effectiveFont().pointSize(), 14);
  const auto lines = l->displayedLines();
  ASSERT_GE(lines.size(), 2u);
  const double n = double(lines.size());
  // n lines take n line heights plus 6 points between each pair of lines.
  EXPECT_NEAR(l->sizeThatFits({300, 0}).height, std::ceil(n * t.font->lineHeight() + (n - 1) * 6), 1);
  l->setText("plain");
  // Setting plain text clears the attributed text.
  EXPECT_FALSE(l->attributedText());
}

TEST_F(ControlsTest, ImageViewPlacesItsImageByContentMode) {
  auto v = std::make_shared<ui::ImageView>(Rect(0, 0, 100, 50));
  v->setImage(gfx::Image::withColor(gfx::Color::red(), {20, 40}, 1));
  struct Row {
    ui::ContentMode mode;
    Rect expected;
  };
  // Worked numbers for the 20 by 40 image in 100 by 50. Aspect fit scales by 1.25 to 25 by 50 at x
  // 37.5. Aspect fill scales by 5 to 100 by 200 at y -75. Center puts it at ((100-20)/2,
  // (50-40)/2) = (40, 5).
  for (const Row& row : std::vector<Row>{{ui::ContentMode::ScaleToFill, {0, 0, 100, 50}},
                                         {ui::ContentMode::ScaleAspectFit, {37.5, 0, 25, 50}},
                                         {ui::ContentMode::ScaleAspectFill, {0, -75, 100, 200}},
                                         {ui::ContentMode::Center, {40, 5, 20, 40}},
                                         {ui::ContentMode::Top, {40, 0, 20, 40}}}) {
    SCOPED_TRACE(int(row.mode));
    v->setContentMode(row.mode);
    EXPECT_EQ(v->imageRect(), row.expected);
  }
  // Aspect fill with clipping shows nothing outside the bounds.
  v->setContentMode(ui::ContentMode::ScaleAspectFill);
  v->setClipsToBounds(true);
  v->setFrame({10, 100, 100, 50});
  ui().window()->setBackgroundColor(gfx::Color::white());
  ui().window()->addSubview(v);
  auto img = ui().render();
  // Point (50, 98) lies above the frame at y 100, where the clipped fill draws nothing. Point (50,
  // 120) lies inside the frame.
  EXPECT_TRUE(img.pixelColor(2 * 50, 2 * 98).nearlyEquals(gfx::Color::white(), 0.02));
  EXPECT_TRUE(img.pixelColor(2 * 50, 2 * 120).nearlyEquals(gfx::Color::red(), 0.02));
}

}  // namespace
