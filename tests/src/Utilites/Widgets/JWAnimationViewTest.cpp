// The shared busy indicator and toast: one panel at a time, timed panels that stay
// registered, and touches swallowed while shown.
#include <gtest/gtest.h>

#include "Utilites/Widgets/JWAnimationView.h"
#include "gfx/FontRegistry.h"
#include "ui/Button.h"
#include "ui/testing/Harness.h"
#include "support/IsolatedFontSet.h"

namespace {

// A grey view fills the window and holds one button whose taps are counted, so each test can tell
// whether the panel lets touches through.
class AnimationViewTest : public ui::testing::UITest {
 protected:
  void SetUp() override {
    UITest::SetUp();
    screen = std::make_shared<ui::View>(ui().window()->bounds());
    screen->setBackgroundColor(gfx::Color::fromRGBA8(240, 240, 240));
    ui().window()->addSubview(screen);
    button = ui::Button::create();
    button->setFrame({100, 300, 175, 60});
    button->setTitle("Tap me");
    button->setTitleColor(gfx::Color::black());
    button->setBackgroundColor(gfx::Color::fromRGBA8(59, 176, 250));
    button->addAction(ui::ControlEventTouchUpInside, [this](ui::Control&, const ui::Event*) { ++taps; });
    screen->addSubview(button);
    // Layout is forced here so the button's frame is final before any tap is aimed at it.
    ui().window()->layoutIfNeeded();
  }
  // Counts every panel found anywhere under the screen view, not just the current one.
  size_t panelsInScreen() { return ui().findAll<JWAnimationView>(screen.get()).size(); }

  std::shared_ptr<ui::View> screen;
  std::shared_ptr<ui::Button> button;
  int taps = 0;
};

TEST_F(AnimationViewTest, SecondShowIsIgnoredUntilStop) {
  // Judging by the checks below, the third argument turns on dimming and a zero duration keeps the
  // panel up until it is stopped.
  JWAnimationView::animationWithMessage("正在加载", *screen, true, false, 0);
  // A panel is already current, so this call is dropped; the checks still see the first message
  // and the Indeterminate mode.
  JWAnimationView::animationWithMessage("second", *screen, false, true, 1.0);
  auto first = JWAnimationView::current();
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first->labelText(), "正在加载");
  EXPECT_EQ(first->mode(), ProgressHudView::Mode::Indeterminate);
  EXPECT_TRUE(first->dimBackground());
  EXPECT_EQ(panelsInScreen(), 1u);
  // Half a second lets the fade-in finish before the screenshot.
  ui().advance(0.5);
  ui().screenshot("widgets-busy-indicator");
  ui().advance(5);
  EXPECT_EQ(first->alpha(), 1);  // no duration: it never hides by itself

  // Stopping clears the current panel and takes it out of the screen view.
  JWAnimationView::stopAnimation();
  EXPECT_EQ(JWAnimationView::current(), nullptr);
  EXPECT_EQ(panelsInScreen(), 0u);
  JWAnimationView::stopAnimation();  // twice is harmless

  // Only after the stop does a new call take effect; with its fourth argument true the panel is in
  // Text mode.
  JWAnimationView::animationWithMessage("second", *screen, false, true, 1.0);
  ASSERT_NE(JWAnimationView::current(), nullptr);
  EXPECT_EQ(JWAnimationView::current()->labelText(), "second");
  EXPECT_EQ(JWAnimationView::current()->mode(), ProgressHudView::Mode::Text);
}

TEST_F(AnimationViewTest, TimedToastStaysRegisteredAfterItFades) {
  JWAnimationView::animationWithMessage("已加入书架", *screen, false, true, 2.0);
  auto toast = JWAnimationView::current();
  ui().advance(0.5);
  ui().screenshot("widgets-toast");
  // After 0.5 plus 2.5 seconds the 2-second toast has faded to alpha 0, yet it is still current
  // and still in the screen view.
  ui().advance(2.5);
  EXPECT_EQ(toast->alpha(), 0);
  EXPECT_EQ(JWAnimationView::current(), toast);
  EXPECT_EQ(toast->superview(), screen);
  // Because the faded toast still counts as current, this spinner call is ignored: the same panel
  // stays current and only one is present.
  JWAnimationView::animationWithMessage(std::nullopt, *screen, false, false, 0);
  EXPECT_EQ(JWAnimationView::current(), toast);
  EXPECT_EQ(panelsInScreen(), 1u);
  // A faded panel takes no touches.
  ui().tap(*button);
  // The count goes from 0 to 1, so the tap reached the button.
  EXPECT_EQ(taps, 1);
}

TEST_F(AnimationViewTest, SpinnerWithoutTextShowsIndicatorAlone) {
  // With no message and both flags off, the panel shows only the spinner, centred in the screen
  // view.
  JWAnimationView::animationWithMessage(std::nullopt, *screen, false, false, 0);
  auto panel = JWAnimationView::current();
  ui().advance(0.5);
  EXPECT_FALSE(panel->indicator()->isHidden());
  EXPECT_TRUE(panel->label()->isHidden());
  EXPECT_EQ(panel->panel()->frame().center(), screen->bounds().center());
}

TEST_F(AnimationViewTest, SwallowsTouchesWhileShownEvenWithoutDimming) {
  ui().tap(*button);
  ASSERT_EQ(taps, 1);
  JWAnimationView::animationWithMessage(std::nullopt, *screen, false, false, 0);
  // Both this tap and the one after the fade-in are swallowed, so the count stays at 1 although
  // there is no dimming.
  ui().tap(*button);  // during the fade-in
  ui().advance(0.5);
  ui().tap(*button);
  EXPECT_EQ(taps, 1);
  JWAnimationView::stopAnimation();
  // Half a second after the stop, the button takes taps again.
  ui().advance(0.5);
  ui().tap(*button);
  EXPECT_EQ(taps, 2);
}

}  // namespace
