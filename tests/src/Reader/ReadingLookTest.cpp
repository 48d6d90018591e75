// The look commands are one whichever panel issues them: each command through the old settings
// panel or tool bar (the AS font panel for a preset size) and through the AS or popover panel
// leaves the same settings and the same text on the page shown.
#include <gtest/gtest.h>

#include <functional>

#include "OlderPanels/Panels/ASBaseSettingView.h"
#include "OlderPanels/Panels/ASMoreSettingView.h"
#include "OlderPanels/Panels/JWBaseSettingView.h"
#include "ReadCore/Config/ReadConfigManager.h"
#include "ReadCore/Config/ReadThemeManager.h"
#include "Reader/OldReadingSettingView.h"
#include "base/Files.h"
#include "src/Reader/ReaderTestSupport.h"

namespace {

using namespace readertest;
using gfx::Rect;

// Both paths of every row run on this fixture, and each run starts again from the same saved
// settings, book and page, so the two outcomes differ only by the command's path.
class ReaderLookParity : public ReaderTest {
 protected:
  // What a path leaves behind. The settings and theme files are kept as raw text, so the
  // comparison also covers fields that no getter exposes.
  struct Outcome {
    std::string settings;
    std::string themes;
    std::u16string page;
  };

  // Opens the book on its third page with the settings of the start.
  void openAtStart() {
    // The start settings are written back before either manager is dropped, so the file on disk no
    // longer holds what the previous path saved.
    base::writeFile(ReadConfigManager::configFilePath(), startSettings_);
    ReadConfigManager::destroy();
    ReadThemeManager::destory();
    savePosition(*book_, 0);
    ASSERT_TRUE(open(*book_));
    // The theme rows reach the bright and theme buttons through the older tool bar, so it is
    // installed on every open.
    reader->installOlderToolBar();
    ui().window()->layoutIfNeeded();
    tapNext();
    tapNext();
    ASSERT_FALSE(pageText().empty());
  }
  // After settling, a further 0.3 s run lets late writes reach the files before they are read. A
  // missing file reads as an empty string, not as a failure.
  Outcome outcome() {
    EXPECT_TRUE(settle());
    runFor(0.3);
    return {base::readFile(ReadConfigManager::configFilePath()).value_or(""),
            base::readFile(ReadThemeManager::themeFilePath()).value_or(""), pageText()};
  }
  // The reader and the navigation are released with short runs between the steps, so the next
  // openAtStart finds no screen left over from this path.
  void leave() {
    reader->doBack();
    runFor(0.2);
    reader.reset();
    nav.reset();
    runFor(0.1);
  }

  std::shared_ptr<XRBook> book_;
  // The settings file as it stood after the three start changes; it is written back before every
  // path.
  std::string startSettings_;
};

TEST_F(ReaderLookParity, EachCommandThroughTheOldPanelAndTheNewerPanelsEndsAlike) {
  useScreen(375, 667);
  book_ = addOnlineBook(kMakerBook);
  auto& start = ReadConfigManager::sharManager();
  start.setTurnPageAnimation(XRTurnPageAnimationSlide);
  start.setFontSizeTo(19);
  start.setBrightPercent(90);
  // An empty read here would make each path start from an empty settings file, hence the assert.
  startSettings_ = base::readFile(ReadConfigManager::configFilePath()).value_or("");
  ASSERT_FALSE(startSettings_.empty());

  // Each factory builds a new panel on every call, so no command finds a panel that an earlier
  // command or path has touched.
  const auto oldPanel = [] { return OldReadingSettingView::create(Rect(0, 300, 375, OldReadingSettingView::kHeight)); };
  const auto fontPanel = [] { return ASFontSettingView::create(Rect(6, 480, 217, 139)); };
  const auto morePanel = [] { return ASMoreSettingView::create(Rect(123, 380, 230, 239)); };
  // The popover's segment control reports through its delegate, so the reader is set as the
  // delegate first.
  const auto popover = [this] {
    auto panel = JWFontSettingView::create(Rect(0, 200, 375, 260));
    panel->setDelegate(reader);
    return panel;
  };
  using Issue = std::function<void()>;
  struct Row {
    const char* command;
    Issue prepare;  // before the command, on either path
    Issue throughOld;
    Issue throughNewer;
  };
  // Each row names one command twice. For "size 22", the AS font panel's preset size is expected
  // to end exactly as index 3 of the popover's font segments does.
  const std::vector<Row> rows = {
      {"bigger", nullptr, [&] { reader->oldReadingSettingViewFontIncreased(*oldPanel(), true); },
       [&] { reader->asFontSettingViewFontIncreased(*fontPanel(), true); }},
      {"smaller", nullptr, [&] { reader->oldReadingSettingViewFontIncreased(*oldPanel(), false); },
       [&] { reader->asFontSettingViewFontIncreased(*fontPanel(), false); }},
      {"size 22", nullptr, [&] { reader->asFontSettingViewFontSizeClicked(*fontPanel(), 22); },
       [&] { reader->segmentControlClickedAtIndex(*popover()->fontSegmentControl(), 3); }},
      {"brightness", nullptr, [&] { reader->oldReadingSettingViewBrightValue(*oldPanel(), 57.9); },
       [&] {
         // The value is set before the handler runs, because the handler is given only the slider.
         auto slider = popover()->brightControl()->brightSlider();
         slider->setValue(57.9);
         reader->brightnessChanged(*slider);
       }},
      {"night", nullptr, [&] { reader->oldReadingLightModeClicked(); },
       [&] {
         auto skin = JWSkinSettingView::create(Rect(0, 200, 300, 80));
         skin->setDelegate(reader);
         reader->segmentControlClickedAtIndex(*skin->nightThemeSegmentControl(), 1);
       }},
      {"theme", nullptr, [&] { reader->oldReadingSettingViewItemClickedAtIndex(*oldPanel(), 2); },
       [&] {
         reader->brightAction(*reader->olderToolBar()->brightButton());
         // The bright action is expected to put an ASBrightSettingView in the popup; its theme
         // picker is the newer path.
         auto panel = std::dynamic_pointer_cast<ASBrightSettingView>(reader->popupView()->contentView());
         reader->itemPickerItemClickedAtIndex(*panel->themePicker(), 2);
       }},
      {"theme at night", [&] { reader->themeAction(*reader->olderToolBar()->themeButton()); },
       [&] { reader->oldReadingSettingViewItemClickedAtIndex(*oldPanel(), 1); },
       [&] {
         reader->brightAction(*reader->olderToolBar()->brightButton());
         auto panel = std::dynamic_pointer_cast<ASBrightSettingView>(reader->popupView()->contentView());
         reader->itemPickerItemClickedAtIndex(*panel->themePicker(), 1);
       }},
      {"layout style", nullptr, [&] { reader->oldReadingSettingViewLayoutStyleSelected(*oldPanel(), 3); },
       [&] { reader->settingViewLayoutStyleSelected(*morePanel(), 3); }},
      {"turn mode", nullptr,
       [&] { reader->oldReadingSettingViewPageAnimationSelected(*oldPanel(), XRTurnPageAnimationCurl); },
       [&] { reader->settingViewPageAnimationSelected(*morePanel(), XRTurnPageAnimationCurl); }},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.command);
    Outcome ends[2];
    for (int path = 0; path < 2; ++path) {
      openAtStart();
      // A failed ASSERT inside openAtStart returns only from openAtStart, so the test checks for
      // it here and stops.
      if (HasFatalFailure()) return;
      if (row.prepare) row.prepare();
      ASSERT_TRUE(settle());
      (path == 0 ? row.throughOld : row.throughNewer)();
      ends[path] = outcome();
      // A path that changed nothing would trivially match the other, so each path must alter the
      // settings file.
      EXPECT_NE(ends[path].settings, startSettings_) << "path " << path << " changed nothing";
      ASSERT_FALSE(ends[path].page.empty()) << "path " << path;
      leave();
    }
    EXPECT_EQ(ends[0].settings, ends[1].settings);
    EXPECT_EQ(ends[0].themes, ends[1].themes);
    EXPECT_EQ(ends[0].page, ends[1].page);
  }
}

}  // namespace
