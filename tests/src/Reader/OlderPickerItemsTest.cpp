// The item pickers of the older font and brightness panels as one sees them: each theme's
// picture is light artwork its title reads on, and the theme strip shows its first four items
// whole inside the panel while the others scroll in.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "OlderPanels/Panels/ASBaseSettingView.h"
#include "ReadCore/Config/ReadThemeManager.h"
#include "Reader/ReaderPanelLook.h"
#include "Utilites/UIImageEx.h"
#include "base/testing/TestEnvironment.h"
#include "ui/Device.h"
#include "src/Reader/ReaderTestSupport.h"

namespace {

using namespace readertest;

double luminance(const gfx::Color& c) {
  auto lin = [](double v) { return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); };
  return 0.2126 * lin(c.r) + 0.7152 * lin(c.g) + 0.0722 * lin(c.b);
}

double contrast(const gfx::Color& a, const gfx::Color& b) {
  const double la = luminance(a), lb = luminance(b);
  return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// Where an item's title is drawn (the middle of the picture, which the item stretches to its
// size), every pixel of a theme's picture stands well apart from the theme's text colour.
class OlderPickerArtwork : public base::testing::TestEnvironment {};

TEST_F(OlderPickerArtwork, ThemePicturesLeaveTheirTitlesReadable) {
  ui::useScreenProfile(ui::ScreenProfile::Phone375x667);
  int pictures = 0;
  for (const auto& theme : ReadThemeManager::builtInThemes()) {
    if (theme.thumbImage().empty()) continue;
    ++pictures;
    const gfx::Image image = UIImageEx::imageNamed(theme.thumbImage());
    ASSERT_FALSE(image.isEmpty()) << theme.thumbImage();
    const gfx::Color text = readerpanel::hexColor(theme.fontColor());
    const int w = image.pixelWidth(), h = image.pixelHeight();
    double worst = 21;
    for (int y = h * 3 / 10; y < h * 7 / 10; ++y)
      for (int x = w / 10; x < w * 9 / 10; ++x) worst = std::min(worst, contrast(image.pixelColor(x, y), text));
    EXPECT_GE(worst, 3.0) << theme.thumbImage() << " under its title in #" << theme.fontColor();
  }
  EXPECT_EQ(pictures, 5);
}

class OlderPickerItems : public ReaderTest, public testing::WithParamInterface<gfx::Size> {};

TEST_P(OlderPickerItems, ThemeStripShowsFourWholeItemsAndScrollsTheRest) {
  useScreen(GetParam().width, GetParam().height);
  auto book = addOnlineBook(kMakerBook);
  ASSERT_TRUE(open(*book));
  reader->installOlderToolBar();
  ui().window()->layoutIfNeeded();
  auto button = reader->olderToolBar()->brightButton();
  const gfx::Rect b = button->convertRectTo(button->bounds(), ui().window().get());
  ui().tap({b.midX(), b.midY()});
  runFor(0.4);
  auto panel = reader->popupView() ? std::dynamic_pointer_cast<ASBrightSettingView>(reader->popupView()->contentView())
                                   : nullptr;
  ASSERT_TRUE(panel);
  panel->layoutIfNeeded();
  auto picker = panel->themePicker();
  std::vector<gfx::Rect> items;
  for (const auto& v : picker->subviews())
    if (std::dynamic_pointer_cast<XRPickerItem>(v)) items.push_back(v->frame());
  ASSERT_EQ(items.size(), size_t(ReadThemeManager::shareManager().numberOfThemes() - 1));
  const double shown = picker->bounds().width();
  for (size_t i = 0; i < 4; ++i) {
    EXPECT_GE(items[i].x(), 0) << "item " << i;
    EXPECT_LE(items[i].maxX(), shown) << "item " << i << " is cut at the strip's edge";
  }
  EXPECT_GT(picker->contentSize().width, shown) << "the strip still scrolls to the other themes";
  EXPECT_LE(picker->frame().maxX(), panel->bounds().width()) << "the strip lies inside its panel";
}

INSTANTIATE_TEST_SUITE_P(Screens, OlderPickerItems,
                         testing::Values(gfx::Size{320, 480}, gfx::Size{375, 667}, gfx::Size{768, 1024}),
                         [](const testing::TestParamInfo<gfx::Size>& info) {
                           return std::to_string(int(info.param.width)) + "x" + std::to_string(int(info.param.height));
                         });

}  // namespace
