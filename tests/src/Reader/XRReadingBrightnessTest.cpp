// The brightness setting dims what the reading screen shows: the black overlay lies above the
// presented screen, in every turn mode, and the stored value holds on the next opening.
#include <gtest/gtest.h>

#include "ReadCore/Config/ReadConfigManager.h"
#include "Reader/OldReadingSettingView.h"
#include "Reader/ReaderBrightView.h"
#include "src/Reader/ReaderTestSupport.h"

namespace {

using namespace readertest;

class ReaderBrightness : public ReaderTest {
 protected:
  // The window drawn with and without the overlay, at a point of the page's margin.
  void expectDimmedBy(double alpha) {
    auto overlay = reader->blView();
    ASSERT_TRUE(overlay);
    ASSERT_FALSE(ui().window()->subviews().empty());
    EXPECT_EQ(ui().window()->subviews().back(), overlay) << "the overlay is not the window's top view";
    EXPECT_NEAR(overlay->alpha(), alpha, 1e-9);
    const gfx::Image dimmed = ui().render();
    overlay->setHidden(true);
    const gfx::Image plain = ui().render();
    overlay->setHidden(false);
    for (const gfx::Point p : {gfx::Point{5, 300}, gfx::Point{370, 500}}) {
      const gfx::Color seen = dimmed.pixelColor(int(p.x * 2), int(p.y * 2));
      const gfx::Color page = plain.pixelColor(int(p.x * 2), int(p.y * 2));
      ASSERT_GT(page.r + page.g + page.b, 0.5) << "the page is too dark to show dimming";
      EXPECT_NEAR(seen.r, page.r * (1 - alpha), 3.0 / 255);
      EXPECT_NEAR(seen.g, page.g * (1 - alpha), 3.0 / 255);
      EXPECT_NEAR(seen.b, page.b * (1 - alpha), 3.0 / 255);
    }
  }
  void leave() {
    reader->doBack();
    runFor(0.2);
    EXPECT_FALSE(reader->blView()->superview());
    reader.reset();
    nav.reset();
    runFor(0.1);
  }
};

TEST_F(ReaderBrightness, FortyPercentDarkensThePageInEveryTurnMode) {
  auto book = addOnlineBook(kMakerBook);
  ReadConfigManager::sharManager().setBrightPercent(40);
  for (auto mode : {XRTurnPageAnimationScroll, XRTurnPageAnimationSlide, XRTurnPageAnimationCurl}) {
    SCOPED_TRACE(int(mode));
    ReadConfigManager::sharManager().setTurnPageAnimation(mode);
    ASSERT_TRUE(open(*book));
    settle();
    expectDimmedBy(0.42);
    leave();
  }
}

TEST_F(ReaderBrightness, TheSlidersValueDimsAtOnceAndHoldsOnTheNextOpening) {
  auto book = addOnlineBook(kMakerBook);
  ASSERT_TRUE(open(*book));
  settle();
  expectDimmedBy(0.14);  // the default, 80 %
  auto panel = OldReadingSettingView::create(gfx::Rect(0, 0, 375, OldReadingSettingView::kHeight));
  reader->oldReadingSettingViewBrightValue(*panel, 40);
  expectDimmedBy(0.42);
  leave();

  // A new start reads the settings file again.
  ReadConfigManager::destroy();
  ASSERT_TRUE(open(*book));
  settle();
  expectDimmedBy(0.42);
}

}  // namespace
