/*
 * Turns each look command into a write to the shared reader settings or theme manager, plus a
 * LookChange that names the follow-up for the screen. The commands are independent. The only state
 * kept is the line spacing from before the first paragraph switch. `chooseFont` alone goes through
 * the session, both to run the store on its worker and to reach its reader afterwards.
 */
#include "Reader/ReadingLook.h"

#include <utility>

#include "ReadCore/Config/JWFontManager.h"
#include "ReadCore/Config/ReadConfigManager.h"
#include "ReadCore/Config/ReadThemeManager.h"
#include "ReadCore/Layout/TextReader.h"
#include "Reader/ReadingSession.h"

namespace {

// Every command reads and writes this one shared settings object.
ReadConfigManager& lookSettings() { return ReadConfigManager::sharManager(); }

}  // namespace

ReadingLook::ReadingLook(std::shared_ptr<ReadingSession> session) : session_(std::move(session)) {}

// ---- Font size.

LookChange ReadingLook::bigger() {
  lookSettings().increaseFontSize();
  // The relayout is answered whether or not the size changed.
  return {LookThen::kRelayout};
}

LookChange ReadingLook::smaller() {
  lookSettings().decreaseFontSize();
  return {LookThen::kRelayout};
}

bool ReadingLook::canBeBigger() const { return lookSettings().canIncreaseFontSize(); }

bool ReadingLook::canBeSmaller() const { return lookSettings().canDecreaseFontSize(); }

LookChange ReadingLook::fontSize(int64_t size) {
  // Any other size is ignored: 18, for example, leaves the stored size and still answers a
  // relayout.
  if (size == 16 || size == 19 || size == 22) lookSettings().setFontSizeTo(static_cast<int>(size));
  return {LookThen::kRelayout};
}

LookChange ReadingLook::fontSizeRow(int64_t index) {
  // Index 1 gives 16, index 2 gives 19 and index 3 gives 22.
  if (index >= 1 && index <= 3) lookSettings().setFontSizeTo(index == 1 ? 16 : index == 2 ? 19 : 22);
  return {LookThen::kRelayoutNow};
}

LookChange ReadingLook::fontSizeType(int64_t type) {
  lookSettings().setChangeFontSizeType(type);
  // Type 0 asks for a relayout and type 1 asks for nothing.
  return {type == 0 ? LookThen::kRelayout : LookThen::kNothing};
}

// ---- Spacing and underline.

LookChange ReadingLook::paragraphRow(int64_t index) {
  // Example: a stored spacing of 12 gives line spacing 9 with paragraph spacing 1 for index 3, and
  // 12 with 0 for index 1. The captured base lasts as long as this object.
  if (index == 1 || index == 3) {
    auto& config = lookSettings();
    // The getter doubles the spacing on a tablet: the stored value is the one to go back to.
    if (!lineSpacingBeforeParagraphSwitch_) lineSpacingBeforeParagraphSwitch_ = config.config().lineSpacing;
    const int base = *lineSpacingBeforeParagraphSwitch_;
    config.setCustomLineSpacing(index == 3 ? base - 3 : base);
    config.setCustomParagraphSpacing(index == 3 ? 1 : 0);
  }
  return {LookThen::kRelayoutNow};
}

LookChange ReadingLook::underlineRow(int64_t index) {
  if (index == 1) lookSettings().shutUnderLine();
  if (index == 3) lookSettings().openUnderLine();
  return {LookThen::kRepaint};
}

// Nothing is stored here; the style travels in `value` for the screen to store.
LookChange ReadingLook::layoutStyle(int64_t style) { return {LookThen::kRelayoutStyle, style}; }

// ---- Brightness.

LookChange ReadingLook::brightness(double value) {
  // Truncation, not rounding: 55.9 becomes 55, which goes both to the settings and to the dimmer.
  const int percent = static_cast<int>(value);
  lookSettings().setBrightPercent(percent);
  return {LookThen::kDim, percent};
}

// ---- Day and night, and the day themes.

bool ReadingLook::isNight() const { return lookSettings().isNeightMode(); }

LookChange ReadingLook::night() {
  auto& config = lookSettings();
  // Night mode flips to the other state.
  if (config.isNeightMode())
    config.shutNeightMode();
  else
    config.openNeightMode();
  return {LookThen::kRedraw};
}

LookChange ReadingLook::theme(int64_t item) {
  auto& themes = ReadThemeManager::shareManager();
  // Index 0 is skipped (the night theme), so item 0 means theme 1. The index is stored even when
  // no theme exists there.
  auto theme = themes.getThemeAtIndex(item + 1);
  themes.setCurThemeIndex(item + 1);
  // A missing theme answers kNothing.
  if (!theme) return {};
  auto& config = lookSettings();
  LookChange change{LookThen::kRedraw};
  // Choosing a day theme while night mode is on ends night mode, and the change says so.
  if (config.isNeightMode()) {
    config.shutNeightMode();
    change.nightEnded = true;
  }
  config.setCurTheme(*theme);
  return change;
}

// ---- Turn mode.

LookChange ReadingLook::turnMode(XRTurnPageAnimation mode) {
  // Values outside scroll to curl change nothing and answer kNothing.
  if (mode < XRTurnPageAnimationScroll || mode > XRTurnPageAnimationCurl) return {};
  lookSettings().setTurnPageAnimation(mode);
  return {LookThen::kRebuildTurn, mode};
}

// ---- Font face.

void ReadingLook::chooseFont(const std::string& name, std::function<void(LookChange)> done) {
  // The completion holds its own copy of the session, which keeps the session alive until the
  // answer.
  auto session = session_;
  session->runOnWorker(
      [name] {
        ReadConfigManager::sharManager().setFontName(name);
        JWFontManager::sharedManager().setFont(name);
      },
      [session, done = std::move(done)] {
        // The pages show the new face at once, on the lines they have.
        if (auto reader = session->reader()) reader->useSettingsFaceWithoutLayout();
        if (done) done({LookThen::kRedraw});
      });
}
