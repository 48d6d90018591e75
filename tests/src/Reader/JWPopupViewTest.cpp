// The modal pop-up: fade in, a touch outside closes it, a touch inside reaches the content,
// and each delegate call arrives once per closing.
#include <gtest/gtest.h>
#include <ui/Button.h>
#include <ui/testing/Harness.h>

#include "Reader/JWPopupView.h"

namespace {

// Counts each callback, so a test can check that every closing delivers exactly one
// `popupViewWillDismiss` and one `popupViewDismissed`.
struct Recorder : JWPopupViewDelegate {
  int willDismiss = 0, dismissed = 0;
  void popupViewWillDismiss() override { ++willDismiss; }
  void popupViewDismissed() override { ++dismissed; }
};

class PopupView : public ui::testing::UITest {
 protected:
  void SetUp() override {
    UITest::SetUp();
    host = std::make_shared<ui::View>(gfx::Rect(0, 0, 375, 667));
    ui().window()->addSubview(host);
    // The content starts at y 300 in window terms. The popup is expected to take that frame over
    // and move the content to (0, 0) inside itself.
    content = std::make_shared<ui::View>(gfx::Rect(0, 300, 375, 200));
    button = ui::Button::create(ui::ButtonType::Custom);
    button->setFrame(gfx::Rect(10, 10, 100, 40));
    button->addAction(ui::ControlEventTouchUpInside, [this](ui::Control&, const ui::Event*) { ++buttonTaps; });
    content->addSubview(button);
    recorder = std::make_shared<Recorder>();
    popup = JWPopupView::initWithContentView(content);
    popup->setDelegate(recorder);
  }
  void TearDown() override {
    popup.reset();
    host.reset();
    UITest::TearDown();
  }
  std::shared_ptr<ui::View> host, content;
  std::shared_ptr<ui::Button> button;
  std::shared_ptr<Recorder> recorder;
  std::shared_ptr<JWPopupView> popup;
  int buttonTaps = 0;
};

TEST_F(PopupView, ContentFillsThePopupWhichFadesInAboveItsCatcher) {
  EXPECT_EQ(popup->frame(), gfx::Rect(0, 300, 375, 200));
  EXPECT_EQ(content->frame(), gfx::Rect(0, 0, 375, 200));
  popup->presentModalInView(host);
  ASSERT_TRUE(popup->peekView());
  EXPECT_EQ(popup->peekView()->frame(), host->bounds());
  // The catcher (`peekView`) is added first, so it lies below the popup and gets the touches that
  // miss the content.
  const auto& subs = host->subviews();
  ASSERT_EQ(subs.size(), 2u);
  EXPECT_EQ(subs[0], popup->peekView());
  EXPECT_EQ(subs[1], popup);
  EXPECT_EQ(content->superview().get(), popup.get());
  EXPECT_NEAR(popup->layer().presentation().opacity, 0, 0.05);
  ui().advance(0.35);
  EXPECT_NEAR(popup->layer().presentation().opacity, 1, 1e-6);
}

TEST_F(PopupView, TouchInsideReachesTheContentAndKeepsItOpen) {
  popup->presentModalInView(host);
  ui().advance(0.35);
  // The content spans y 300–500, so the button at (10, 10, 100, 40) covers window x 10–110 and y
  // 310–350. The point (60, 330) lands on the button.
  ui().tap({60, 330});
  ui().advance(0.5);
  EXPECT_EQ(buttonTaps, 1);
  EXPECT_EQ(popup->superview(), host);
  EXPECT_EQ(recorder->willDismiss, 0);
  ui().tap({300, 450});  // inside the content, off the button
  ui().advance(0.5);
  EXPECT_EQ(popup->superview(), host);
  EXPECT_EQ(recorder->willDismiss, 0);
}

TEST_F(PopupView, TouchOutsideClosesWithEachDelegateCallOnce) {
  // The weak pointer lets the test see the popup freed once the host, which holds the only
  // remaining strong reference, drops it.
  std::weak_ptr<JWPopupView> weak = popup;
  popup->presentModalInView(host);
  ui().advance(0.35);
  auto peek = popup->peekView();
  popup.reset();  // the host keeps it while shown
  // The point (100, 100) lies above the content (y < 300). Touching down there starts closing at
  // once: `willDismiss` fires and the catcher is removed before the finger lifts.
  ui().touchDown({100, 100});
  EXPECT_EQ(recorder->willDismiss, 1);
  EXPECT_EQ(recorder->dismissed, 0);
  EXPECT_EQ(peek->superview(), nullptr);
  // A second close request during the closing changes nothing.
  weak.lock()->dismissModal();
  EXPECT_EQ(recorder->willDismiss, 1);
  ui().advance(0.1);
  ui().touchUp({100, 100});
  ui().advance(0.1);
  // Shrinking and fading towards its centre during the 0.2 s animation.
  EXPECT_LT(weak.lock()->layer().presentation().opacity, 1);
  // The 0.35 s of advances since the touch outlast the 0.2 s animation, so `dismissed` has now
  // arrived.
  ui().advance(0.15);
  EXPECT_EQ(recorder->dismissed, 1);
  EXPECT_EQ(recorder->willDismiss, 1);
  EXPECT_TRUE(host->subviews().empty());
  // Another second passes to show that `dismissed` is not repeated and the popup has been freed.
  ui().advance(1);
  EXPECT_EQ(recorder->dismissed, 1);
  EXPECT_TRUE(weak.expired());
}

TEST_F(PopupView, ClosesWithoutADelegate) {
  // An empty weak pointer leaves the popup with no delegate to call while closing.
  popup->setDelegate(std::weak_ptr<JWPopupViewDelegate>());
  popup->presentModalInView(host);
  ui().advance(0.35);
  ui().tap({100, 100});
  ui().advance(0.4);
  EXPECT_EQ(popup->superview(), nullptr);
}

}  // namespace
