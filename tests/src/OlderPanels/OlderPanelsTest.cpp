// The older reader panels on their own, each with a recording delegate: the tool bar, the
// popover font and skin panels with their segment control, the AS font, brightness and more
// panels with the item picker, and the bookmark panel.
#include <gtest/gtest.h>

#include <base/Settings.h>
#include <base/testing/TestEnvironment.h>
#include <gfx/FontRegistry.h>
#include <ui/testing/Harness.h>

#include "OlderPanels/Bookmarks/JWMarkSettingView.h"
#include "OlderPanels/Panels/ASMoreSettingView.h"
#include "OlderPanels/Panels/JWBaseSettingView.h"
#include "OlderPanels/Panels/JWToolBarView.h"
#include "ReadCore/Config/ReadConfigManager.h"
#include "Utilites/ToolUtility.h"
#include "ui/Label.h"
#include "support/IsolatedFontSet.h"

namespace {

using gfx::Rect;

// Every report of every panel, as text.
struct Recorder : JWToolBarViewDelegate,
                  JWFontSettingViewDelegate,
                  ASFontSettingViewDelegate,
                  ASBrightSettingViewDelegate,
                  ASMoreSettingDelegate,
                  JWMarkSettingViewDelegate {
  // Every delegate method below appends exactly one string here, so a test that compares the whole
  // vector checks both which reports came and their order; taps on disabled or already-selected
  // controls show up as missing entries.
  std::vector<std::string> calls;
  void note(const std::string& s) { calls.push_back(s); }
  void doBack() override { note("back"); }
  void fontAction(ui::Button&) override { note("font"); }
  void brightAction(ui::Button&) override { note("bright"); }
  void themeAction(ui::Button&) override { note("theme"); }
  void moreAction(ui::Button&) override { note("more"); }
  // Prefixing the control's tag tells the segment controls of one panel apart: the font panel's
  // paragraph control (tag 2) tapped on its right segment records "segment 2:3".
  void segmentControlClickedAtIndex(JWSegmentControl& c, int64_t i) override {
    note("segment " + std::to_string(c.tag()) + ":" + std::to_string(i));
  }
  // The slider value is truncated to an int, so a slider pinned at 40.0 records "brightness 40".
  void brightnessChanged(ui::Slider& s) override { note("brightness " + std::to_string(int(s.value()))); }
  void asFontSettingViewFontSizeClicked(ASFontSettingView&, int64_t size) override {
    note("size " + std::to_string(size));
  }
  void asFontSettingViewFontIncreased(ASFontSettingView&, bool up) override { note(up ? "up" : "down"); }
  void asBrightSettingViewBrightValue(ASBrightSettingView&, double v) override {
    note("bright " + std::to_string(int(v)));
  }
  void settingViewPageAnimationSelected(ASMoreSettingView&, XRTurnPageAnimation m) override {
    note("turn " + std::to_string(m));
  }
  void settingViewLayoutStyleSelected(ASMoreSettingView&, int64_t s) override { note("layout " + std::to_string(s)); }
  void settingViewFontSizeType(ASMoreSettingView&, int64_t t) override { note("type " + std::to_string(t)); }
  void changeSource() override { note("source"); }
  void doSwapChapter() override { note("swap"); }
  void showRight() override { note("right"); }
  // Picker: three items 60, 44 and 80 wide.
  std::vector<double> widths{60, 44, 80};
  // The index the picker is told is current; 1 outlines the 44-wide item, and the tests set -1 for
  // a picker with no current item.
  int64_t current = 1;
  // Every item is 40 high; the width comes from widths, so clearing that vector leaves
  // numberOfItem at zero and the picker empty.
  gfx::Size sizeOfItemAtIndex(int64_t i) override { return {widths[size_t(i)], 40}; }
  std::shared_ptr<XRPickerItem> itemAtIndex(int64_t) override { return std::make_shared<XRPickerItem>(Rect()); }
  int64_t numberOfItem() override { return int64_t(widths.size()); }
  void itemPickerItemClickedAtIndex(XRItemPickerView&, int64_t i) override { note("item " + std::to_string(i)); }
  int64_t curItemIndex() override { return current; }
  // Bookmarks.
  std::optional<bool> page, book;
  // The first tap turns an unset or false page flag into true and marks the book as having
  // bookmarks, which is what lets the panel switch its add row to the remove title and enable the
  // manage row.
  void makeMarkButtonClicked() override {
    note("mark");
    page = !page.value_or(false);
    book = true;
  }
  void manageBookMark() override { note("manage"); }
  // An empty optional means no answer; the Silent delegate below never overrides these, and the
  // panel then keeps its creation values.
  std::optional<bool> markPanelCurPageHaveBookMark() override { return page; }
  std::optional<bool> markPanelCurBookHaveBookMark() override { return book; }
};

class OlderPanels : public ui::testing::UITest {
 protected:
  void SetUp() override {
    UITest::SetUp();
    // A fresh recorder per test, so calls starts empty and the picker widths and current index
    // start at their defaults.
    recorder = std::make_shared<Recorder>();
  }
  void TearDown() override {
    // The tests change the shared reading config (font size, size type, night mode, spacing,
    // underline); destroying it here keeps one test's settings out of the next.
    ReadConfigManager::destroy();
    UITest::TearDown();
  }
  // Adds the view to the window and runs one layout pass, so frames can be checked straight after
  // creation.
  template <class V>
  std::shared_ptr<V> show(std::shared_ptr<V> v) {
    ui().window()->addSubview(v);
    ui().window()->layoutIfNeeded();
    return v;
  }
  // The window point at the middle of a view.
  gfx::Point middle(const ui::View& v) {
    // Taps take window points, so the view's bounds are converted first: the tool bar's back
    // button at (8, 3, 40, 40) in a bar at y 600 is tapped at (28, 623).
    const Rect r = v.convertRectTo(v.bounds(), ui().window().get());
    return {r.midX(), r.midY()};
  }
  std::shared_ptr<Recorder> recorder;
};

TEST_F(OlderPanels, ToolBarPlacesItsButtonsAndHandsEveryTapToItsDelegate) {
  auto bar = show(JWToolBarView::create(Rect(0, 600, 375, 47)));
  // No delegate yet: no button has an action.
  for (const auto& b : {bar->backButton(), bar->fontButton(), bar->moreButton()}) EXPECT_EQ(b->actionCount(), 0u);
  bar->setDelegate(recorder);
  // The gap shared by the bar's buttons: (375 - 56 - 120) / 5 = 39.8 on this 375-wide bar.
  const double g = (375.0 - 56 - 120) / 5;
  EXPECT_EQ(bar->backButton()->frame(), Rect(8, 3, 40, 40));
  EXPECT_EQ(bar->didView()->frame().x(), 55);
  // The buttons follow the divider's right edge (a hairline on this screen class).
  const double edge = bar->didView()->frame().maxX();
  // With g = 39.8 the buttons sit at edge + 39.8, + 119.6 and + 199.4, and the more button at edge
  // + 249.35; EXPECT_NEAR absorbs the fractional sums.
  EXPECT_NEAR(bar->fontButton()->frame().x(), edge + g, 1e-9);
  EXPECT_NEAR(bar->brightButton()->frame().x(), edge + 2 * g + 40, 1e-9);
  EXPECT_NEAR(bar->themeButton()->frame().x(), edge + 3 * g + 80, 1e-9);
  EXPECT_NEAR(bar->moreButton()->frame().x(), edge + 3 * g + 120 + g / 4, 1e-9) << "a phone: a quarter gap";
  for (const auto& b :
       {bar->backButton(), bar->fontButton(), bar->brightButton(), bar->themeButton(), bar->moreButton()})
    ui().tap(middle(*b));
  EXPECT_EQ(recorder->calls, (std::vector<std::string>{"back", "font", "bright", "theme", "more"}));
}

TEST_F(OlderPanels, ToolButtonShowsItsHighlightOnlyWhilePressedAndItsIconByType) {
  auto button = show(JWToolButtonView::create(Rect(10, 10, 40, 46)));
  // Types 1 and 3 give the icon fixed frames inside the 40x46 button, and type 4 leaves it an
  // empty rect.
  for (auto [type, frame] :
       {std::pair{1, Rect(5.5, 13.5, 29, 19)}, std::pair{3, Rect(9, 12, 22, 22)}, std::pair{4, Rect()}}) {
    button->setBtnType(type);
    button->setNeedsLayout();
    button->layoutIfNeeded();
    EXPECT_EQ(button->imageVew()->frame(), frame) << type;
  }
  // The touch starts inside the button at (10, 10, 40, 46) and ends far outside it, so the
  // highlight must hide on release wherever the touch ends.
  ui().touchDown({30, 30});
  button->layoutIfNeeded();
  EXPECT_FALSE(button->pressedView()->isHidden());
  ui().touchUp({30, 300});
  button->layoutIfNeeded();
  EXPECT_TRUE(button->pressedView()->isHidden());
}

TEST_F(OlderPanels, SegmentControlReportsOnlyChangesAndTheRightOfTwoIsThree) {
  auto control = show(JWSegmentControl::create(Rect(20, 100, 300, 33)));
  control->setDelegate(recorder);
  control->setTag(2);
  control->setSegmentButtonMode(JWSegmentControl::kTwoSegments);
  control->layoutIfNeeded();
  // In two-segment mode the right button takes the second half of the 300 width, the centre button
  // collapses to an empty rect and its divider hides.
  EXPECT_EQ(control->rightButton()->frame(), Rect(150, 0, 150, 33));
  EXPECT_EQ(control->centerButton()->frame(), Rect());
  EXPECT_TRUE(control->divider2()->isHidden());
  ui().tap(middle(*control->leftButton()));  // selected at creation: nothing
  ui().tap(middle(*control->rightButton()));
  ui().tap(middle(*control->rightButton()));
  ui().tap(middle(*control->leftButton()));
  // Indices are reported one-based with the centre skipped in two-segment mode: left is 1, right
  // is 3; the repeated right tap and the first left tap report nothing.
  EXPECT_EQ(recorder->calls, (std::vector<std::string>{"segment 2:3", "segment 2:1"}));
  EXPECT_EQ(control->selectIndex(), 1u);
}

TEST_F(OlderPanels, FontPanelSelectsFromTheSettingsAndTheSkinPanelSelectsNothing) {
  auto& config = ReadConfigManager::sharManager();
  struct Case {
    int size;
    uint64_t index;
  };
  // Only 16, 19 and 22 map to their own indices 1, 2 and 3; 21, 23 and 14 all fall back to index
  // 1.
  for (auto c : {Case{16, 1}, Case{19, 2}, Case{22, 3}, Case{21, 1}, Case{23, 1}, Case{14, 1}}) {
    config.setFontSizeTo(c.size);
    EXPECT_EQ(JWFontSettingView::getFontIndexAtFontType(), c.index) << c.size;
  }
  config.setCustomParagraphSpacing(0);
  config.openUnderLine();
  auto panel = show(JWFontSettingView::create(Rect(0, 300, 320, 260)));
  panel->setDelegate(recorder);
  // Spacing 0 selects index 1, the left segment of the paragraph control.
  EXPECT_EQ(panel->paragraphControl()->selectIndex(), 1u) << "no paragraph spacing selects \"- 段间距\"";
  EXPECT_EQ(panel->lineSegmentControl()->selectIndex(), 3u);
  EXPECT_EQ(panel->brightControl()->frame(), Rect(20, 189, 280, 43));
  EXPECT_GE(panel->brightControl()->brightSlider()->minimumValue(), 40);
  // The labels are the day colour by day and the night colour at night, at each layout.
  auto label = std::dynamic_pointer_cast<ui::Label>(ui().findByText("+ 段间距"));
  ASSERT_TRUE(label);
  EXPECT_EQ(label->textColor(), gfx::Color::fromRGBA8(0x59, 0x49, 0x3f));
  // Night mode changes the label colour only at the next layout, hence setNeedsLayout and
  // layoutIfNeeded before the check.
  config.openNeightMode();
  panel->setNeedsLayout();
  panel->layoutIfNeeded();
  EXPECT_EQ(label->textColor(), gfx::Color::fromRGBA8(0xd8, 0xd8, 0xd8));
  // The label sits on the paragraph control's right segment, so tapping it records "segment 2:3";
  // the font control carries tag 1.
  ui().tap(middle(*label));
  ui().tap(middle(*panel->fontSegmentControl()->centerButton()));
  EXPECT_EQ(recorder->calls, (std::vector<std::string>{"segment 2:3", "segment 1:2"}));

  auto skin = show(JWSkinSettingView::create(Rect(0, 100, 300, 80)));
  EXPECT_EQ(skin->nightThemeSegmentControl()->selectIndex(), 0u) << "neither 夜间模式 nor 白天模式";
  EXPECT_TRUE(ui().findByText("夜间模式"));
}

TEST_F(OlderPanels, ASFontPanelPresetsAndStepsReportTheirChoices) {
  auto& config = ReadConfigManager::sharManager();
  // Size type 0 is the preset mode; 21 matches no preset, so the medium button is shown selected.
  config.setChangeFontSizeType(0);
  config.setFontSizeTo(21);
  auto panel = show(ASFontSettingView::create(Rect(0, 400, 217, 139)));
  panel->setDelegate(recorder);
  EXPECT_TRUE(panel->mediumFontButton()->isSelected()) << "a size outside the presets shows the medium one";
  EXPECT_TRUE(panel->increaseBtn()->isHidden()) << "preset mode hides the steps";
  ui().tap(middle(*panel->mediumFontButton()));
  ui().tap(middle(*panel->largeFontButton()));
  ui().tap(middle(*panel->smallFontButton()));
  // The tap on the already-selected medium button reports nothing; large reports 22 and small 16.
  EXPECT_EQ(recorder->calls, (std::vector<std::string>{"size 22", "size 16"}));
  // Waits for the focus bar's move to finish before checking that it sits under the small button.
  runFor(0.4);
  EXPECT_EQ(panel->focView()->frame(), Rect(panel->smallFontButton()->frame().x(), 52, 40, 3));

  // Step mode at the phone's upper limit: the increase button is off, the presets hidden.
  recorder->calls.clear();
  config.setChangeFontSizeType(1);
  // Size type 1 is the step mode, and 30 is the phone's upper limit, so only the decrease step is
  // enabled and the tap on increase reports nothing.
  config.setFontSizeTo(30);
  auto steps = show(ASFontSettingView::create(Rect(0, 100, 217, 139)));
  steps->setDelegate(recorder);
  EXPECT_FALSE(steps->increaseBtn()->isEnabled());
  EXPECT_TRUE(steps->decreaseBtn()->isEnabled());
  EXPECT_TRUE(steps->smallFontButton()->isHidden());
  EXPECT_TRUE(steps->focView()->isHidden());
  ui().tap(middle(*steps->increaseBtn()));
  ui().tap(middle(*steps->decreaseBtn()));
  EXPECT_EQ(recorder->calls, (std::vector<std::string>{"down"}));
  steps->setDecreaseBtnEnable(true);
  EXPECT_TRUE(steps->increaseBtn()->isEnabled()) << "a step down re-enables the increase button";
}

TEST_F(OlderPanels, ItemPickerLaysOutItemsOnceAndReportsTapsOnOtherItems) {
  // The delegate is set before show so that the layout run by show already has the recorder to ask
  // for items.
  auto panel = ASBrightSettingView::create(Rect(0, 300, 217, 139));
  panel->setDelegate(recorder);
  show(panel);
  auto picker = panel->themePicker();
  picker->layoutIfNeeded();
  auto items = picker->items();
  ASSERT_EQ(items.size(), 3u);
  // Items are spaced 10 apart from a 10 margin: 10, 10 + 60 + 10 = 80, 80 + 44 + 10 = 134, and the
  // content width is 134 + 80 + 10 = 224.
  EXPECT_EQ(items[0]->frame().x(), 10);
  EXPECT_EQ(items[1]->frame().x(), 80);
  EXPECT_EQ(items[2]->frame().x(), 134);
  EXPECT_GT(items[1]->layer().borderWidth(), 0) << "the current item is outlined";
  EXPECT_EQ(picker->contentSize().width, 224);
  ui().tap(middle(*items[1]));  // the outlined one
  // A 2x2 point 3 past item 0's right edge lies in the gap before item 1, so a tap there must
  // reach no item.
  const Rect gap = picker->convertRectTo(Rect(items[0]->frame().maxX() + 3, 10, 2, 2), ui().window().get());
  ui().tap({gap.midX(), gap.midY()});
  ui().tap(middle(*items[2]));
  ui().tap(middle(*items[0]));
  // The taps on the outlined item and on the gap report nothing; curIndex then follows the last
  // reported tap, item 0.
  EXPECT_EQ(recorder->calls, (std::vector<std::string>{"item 2", "item 0"}));
  EXPECT_EQ(picker->curIndex(), 0);

  // No current item (night mode's theme picker): the first tap on any item reports it.
  recorder->calls.clear();
  // With -1 no item is outlined, so even the tap on item 1 reports.
  recorder->current = -1;
  picker->reloadData();
  picker->layoutIfNeeded();
  for (const auto& item : picker->items()) EXPECT_EQ(item->layer().borderWidth(), 0);
  ui().tap(middle(*picker->items()[1]));
  EXPECT_EQ(recorder->calls, (std::vector<std::string>{"item 1"}));

  recorder->widths.clear();
  picker->reloadData();
  picker->layoutIfNeeded();
  // With no items the content keeps the picker's width and has zero height.
  EXPECT_EQ(picker->contentSize(), gfx::Size(picker->bounds().width(), 0));
}

TEST_F(OlderPanels, BrightnessPanelReportsTheSliderWithinItsRange) {
  auto panel = show(ASBrightSettingView::create(Rect(0, 300, 217, 139)));
  panel->setDelegate(recorder);
  auto slider = panel->brightSlider();
  // Dragging to x -200 goes far past the slider's left end, pinning it at its minimum 40, the
  // value of the last report.
  ui().drag(middle(*slider), {-200, middle(*slider).y});
  ASSERT_FALSE(recorder->calls.empty());
  EXPECT_EQ(recorder->calls.back(), "bright 40");
  EXPECT_EQ(slider->value(), 40);
}

TEST_F(OlderPanels, MorePanelPreselectsTheSettingsAndReportsEachRow) {
  auto& config = ReadConfigManager::sharManager();
  config.setTurnPageAnimation(XRTurnPageAnimation(1));
  // 15 matches neither line-spacing preset, which the panel shows as index 3.
  config.setCustomLineSpacing(15);  // neither preset: "Loose"
  config.setChangeFontSizeType(1);
  auto panel = ASMoreSettingView::create(Rect(100, 300, 230, 239));
  panel->setIsOnline(true);
  show(panel)->setDelegate(recorder);
  EXPECT_EQ(panel->pageAnimationSegment()->selectedIndex(), 0) << "slide preselects \"Classic\"";
  EXPECT_EQ(panel->layoutStyleSegment()->selectedIndex(), 3);
  EXPECT_EQ(panel->fontSizeTypeSegment()->selectedIndex(), 1);
  EXPECT_TRUE(recorder->calls.empty()) << "preselection reports nothing";

  auto tap = [&](const std::shared_ptr<ui::SegmentedControl>& c, int i) { ui().tap(middle(*c->segmentAtIndex(i))); };
  tap(panel->pageAnimationSegment(), 0);
  tap(panel->pageAnimationSegment(), 1);
  tap(panel->pageAnimationSegment(), 2);
  tap(panel->layoutStyleSegment(), 1);
  tap(panel->fontSizeTypeSegment(), 0);
  // The three taps on the animation row give only two reports, and a layout tap at index 1 reports
  // style 2, so the expected strings pin down the mapping from segment index to reported value.
  EXPECT_EQ(recorder->calls, (std::vector<std::string>{"turn 0", "turn 2", "layout 2", "type 0"}));

  // The button row of an online book; outside store-live mode two buttons, evenly spaced.
  recorder->calls.clear();
  const bool live = ToolUtility::bAppstoreOnline();
  EXPECT_EQ(panel->rightBtn()->isHidden(), !live);
  // Store-live mode spaces three buttons with four gaps, (230 - 141) / 4 = 22.25; otherwise two
  // buttons with three gaps, (230 - 94) / 3 ≈ 45.33; the row sits at y 69 + 98 = 167.
  const double g = live ? (230.0 - 141) / 4 : (230.0 - 94) / 3;
  EXPECT_NEAR(panel->changeSourceBtn()->frame().x(), g, 1e-9);
  EXPECT_EQ(panel->changeSourceBtn()->frame().y(), 69 + 98);
  ui().tap(middle(*panel->changeSourceBtn()));
  ui().tap(middle(*panel->swapBtn()));
  EXPECT_EQ(recorder->calls, (std::vector<std::string>{"source", "swap"}));

  // A local book shows no button row.
  auto local = ASMoreSettingView::create(Rect(0, 0, 230, 189));
  local->setIsOnline(false);
  show(local);
  // For a local book the button row is laid out as empty rects rather than hidden.
  EXPECT_EQ(local->changeSourceBtn()->frame(), Rect());
  EXPECT_EQ(local->rightBtn()->frame(), Rect());
}

TEST_F(OlderPanels, BookmarkPanelFollowsItsDelegateAndFlipsItsAddRow) {
  // A delegate that answers nothing leaves the creation values: the book has marks, the page none.
  struct Silent : JWMarkSettingViewDelegate {};
  auto silent = std::make_shared<Silent>();
  auto quiet = show(JWMarkSettingView::create(Rect(65, 400, 200, 105)));
  quiet->setDelegate(silent);
  EXPECT_TRUE(quiet->isHaveMark());
  EXPECT_FALSE(quiet->isCurPageHaveMark());

  // Both answers false: the manage row is disabled with the no-mark hint and the add row offers
  // adding.
  recorder->page = false;
  recorder->book = false;
  auto panel = show(JWMarkSettingView::create(Rect(65, 200, 200, 105)));
  panel->setSettingViewType(2);
  panel->setDelegate(recorder);
  panel->layoutIfNeeded();
  // Type 2 places the pointer at (80, 87, 30, 15) in the 200x105 panel.
  EXPECT_EQ(panel->pointerView()->frame(), Rect(80, 87, 30, 15));
  EXPECT_FALSE(panel->manageMarkButton()->isEnabled());
  EXPECT_EQ(panel->manageMarkButton()->rowTitleLabel()->text(), JWMarkSettingView::kNoMarkHint);
  EXPECT_EQ(panel->addMarkButton()->rowTitleLabel()->text(), JWMarkSettingView::kAddTitle);
  ui().tap(middle(*panel->addMarkButton()));
  // The tap flips the recorder's page flag to true and sets book to true; this layout pass reads
  // them back and retitles and enables the rows.
  panel->layoutIfNeeded();
  EXPECT_EQ(panel->addMarkButton()->rowTitleLabel()->text(), JWMarkSettingView::kRemoveTitle);
  EXPECT_TRUE(panel->manageMarkButton()->isEnabled()) << "the first bookmark turns on the manage row at once";
  EXPECT_EQ(panel->manageMarkButton()->rowTitleLabel()->text(), JWMarkSettingView::kManageTitle);
  ui().tap(middle(*panel->manageMarkButton()));
  EXPECT_EQ(recorder->calls, (std::vector<std::string>{"mark", "manage"}));
}

}  // namespace
