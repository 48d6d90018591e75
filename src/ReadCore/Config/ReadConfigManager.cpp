/*
 * Keeps the one shared reader settings record in memory and in "quillonconfig.json". Getters copy
 * what they need under mutex_, and changes go through update, which edits the record under that
 * lock and then saves the whole record outside it. Spacing and margin getters double the stored
 * phone values when the pad-idiom reader reports a tablet; that reader, the font manager and the
 * theme manager are called with mutex_ released. The constructor loads the file, falls back to
 * defaults when it is missing or unreadable, and gives the theme manager a way to ask for night
 * mode and the day theme.
 */
#include "ReadCore/Config/ReadConfigManager.h"

#include <atomic>
#include <filesystem>

#include "ReadCore/Config/JWFontManager.h"
#include "ReadCore/Config/ReadThemeManager.h"
#include "Utilites/ToolUtility.h"
#include "base/Files.h"
#include "base/Json.h"
#include "base/Log.h"
#include "base/Shared.h"

namespace {

base::SharedSlot<ReadConfigManager> gReadConfigManagerSlot;

std::mutex gPadMutex;
// Set by setPadIdiomReader; isPad copies it under gPadMutex and then calls the copy with the mutex
// released, so the reader may itself call setPadIdiomReader without deadlocking.
std::function<bool()> gPadReader;
// Whether a reader is set: without one (the tools) every page's metrics skip the lock.
std::atomic<bool> gHasPadReader{false};

struct Limits {
  int low;
  int high;
};
// Font size bounds in points: 16 to 50 on a tablet, 12 to 32 otherwise; increaseFontSize and
// decreaseFontSize keep the size inside them.
Limits fontSizeLimits() { return ReadConfigManager::isPad() ? Limits{16, 50} : Limits{12, 32}; }

}  // namespace

ReadConfigManager& ReadConfigManager::sharManager() {
  return *gReadConfigManagerSlot.get([] { return std::make_shared<ReadConfigManager>(); });
}

void ReadConfigManager::destroy() { gReadConfigManagerSlot.reset(); }

std::string ReadConfigManager::configFilePath() {
  return ToolUtility::libraryDirectory() + "/ReadCore/quillonconfig.json";
}

void ReadConfigManager::removeConfigFile() {
  std::error_code ec;
  std::filesystem::remove(configFilePath(), ec);
}

void ReadConfigManager::setPadIdiomReader(std::function<bool()> reader) {
  std::lock_guard<std::mutex> lock(gPadMutex);
  gHasPadReader.store(static_cast<bool>(reader), std::memory_order_release);
  gPadReader = std::move(reader);
}

bool ReadConfigManager::isPad() {
  if (!gHasPadReader.load(std::memory_order_acquire)) return false;
  std::function<bool()> reader;
  {
    std::lock_guard<std::mutex> lock(gPadMutex);
    reader = gPadReader;
  }
  return reader ? reader() : false;
}

ReadConfigManager::ReadConfigManager() {
  // The themes answer which of them the settings show through this reader (they do not include
  // the settings); it asks the shared settings of the moment.
  ReadThemeManager::setShownLookReader([] {
    // Runs later, when the theme manager calls it. It takes mutex_ twice, once in isNeightMode and
    // once in dayTheme, so the two values may come from different moments, and it must not run
    // from inside an update change.
    auto& config = ReadConfigManager::sharManager();
    return ReadThemeManager::ShownLook{config.isNeightMode(), config.dayTheme()};
  });
  const std::string file = configFilePath();
  base::createDirectories(std::filesystem::path(file).parent_path());
  if (!base::fileExists(file)) {
    // With no file yet, the default record is written right away.
    save();
    return;
  }
  auto text = base::readFile(file);
  auto json = text ? base::parseJsonLenient(*text) : std::nullopt;
  if (!json || !json->is_object()) {
    // Kept aside for inspection (setAsideBrokenFile logs it); this run uses the defaults.
    base::setAsideBrokenFile(file);
    return;
  }
  config_.initWithDictionary(*json);
  // Saving straight after the load rewrites the file in full: keys missing from it gain their
  // defaults, and an out-of-range turnPageAnimation is stored as 1.
  save();
}

void ReadConfigManager::save() {
  // saveMutex_ covers both the snapshot and the write, so saves reach the disk in the order their
  // snapshots were taken and the last write holds the latest record. mutex_ covers only the
  // snapshot, so getters never wait on the disk.
  std::lock_guard<std::mutex> saving(saveMutex_);
  std::string text;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    text = *config_.jsonString();
  }
  // A failed write is only logged; the in-memory record keeps the change.
  if (!base::writeFileAtomically(configFilePath(), text)) base::logError("Cannot write " + configFilePath());
}

void ReadConfigManager::update(const std::function<bool(JWReadConfig&)>& change) {
  bool changed;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    // change runs under mutex_ and returns whether the record changed. It must not call back into
    // this manager, since std::mutex is not recursive, so callers such as increaseFontSize and
    // openNeightMode gather outside values before calling update.
    changed = change(config_);
  }
  if (changed) save();
}

// Called without the lock held: the idiom reader is outside code.
int ReadConfigManager::scaled(int phonePoints) const { return isPad() ? phonePoints * 2 : phonePoints; }

JWReadConfig ReadConfigManager::config() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return config_;
}

JWReadTheme ReadConfigManager::dayTheme() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return config_.curTheme;
}

// ---------------------------------------------------------------- fonts and colour

std::string ReadConfigManager::getFontName() const {
  std::string name;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    name = config_.fontName;
  }
  // Only a recorded user font name passes through. Any other stored name, even another system
  // font, reads back as the system font's name, and the font manager is asked only after mutex_ is
  // released.
  if (JWFontManager::sharedManager().bTTFFont(name)) return name;
  return JWFontManager::systemFontName();
}

void ReadConfigManager::setFontName(const std::string& name) {
  update([&](JWReadConfig& c) {
    if (c.fontName == name) return false;
    // Choosing a font by name turns the user font off, but setting the same name again changes
    // nothing, useTTF included.
    c.useTTF = false;
    c.fontName = name;
    return true;
  });
}

gfx::Font ReadConfigManager::getFont() const {
  std::string name;
  int size;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    name = config_.fontName;
    size = config_.fontSize;
  }
  // Unlike getFontName, this uses the stored name as it is, user font or not; a name the font
  // system cannot find falls back to the system font at the stored size.
  if (auto font = gfx::Font::named(name, size)) return *font;
  return gfx::Font::systemFont(size);
}

gfx::Font readerFont(double size) {
  // Goes through getFontName, so only a recorded user font or the system font comes out, at the
  // size asked for.
  if (auto font = gfx::Font::named(ReadConfigManager::sharManager().getFontName(), size)) return *font;
  return gfx::Font::systemFont(size);
}

void ReadConfigManager::setNewFont(const gfx::Font& font) {
  const std::string name = font.fontName();
  // The point size is cut to an int, so 18.7 is stored as 18; useTTF is left as it was.
  const int size = static_cast<int>(font.pointSize());
  update([&](JWReadConfig& c) {
    if (c.fontName == name && c.fontSize == size) return false;
    c.fontName = name;
    c.fontSize = size;
    return true;
  });
}

std::string ReadConfigManager::getTTF() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return config_.ttf;
}

void ReadConfigManager::setTTF(const std::string& name) {
  update([&](JWReadConfig& c) {
    // Always saves, even when the name is unchanged, and turns the user font on.
    c.ttf = name;
    c.useTTF = true;
    return true;
  });
}

bool ReadConfigManager::isUseTTF() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return config_.useTTF;
}

void ReadConfigManager::setUseTTF(bool use) {
  update([&](JWReadConfig& c) {
    c.useTTF = use;
    return true;
  });
}

std::string ReadConfigManager::getFontColor() const {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    if (!config_.isNeightMode) return config_.fontColor;
  }
  // In night mode the colour comes from the theme manager's night theme, not from the neightTheme
  // stored in this record, and it is fetched after mutex_ is released.
  return ReadThemeManager::shareManager().getNeightTheme()->fontColor();
}

void ReadConfigManager::setFontColor(const std::string& hex) {
  update([&](JWReadConfig& c) {
    c.fontColor = hex;
    return true;
  });
}

// ---------------------------------------------------------------- sizes

int ReadConfigManager::getFontSize() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return config_.fontSize;
}

namespace {
// Maps the stored line spacing to a layout style: 8 gives 2; 9, 11 and 13 give 1; 12 gives 3; 10
// and any other value give 4. The presets in setLayoutStyle store 11, 8, 12 and 14, which map back
// to styles 1 to 4.
int layoutStyleOf(int lineSpacing) {
  switch (lineSpacing) {
    case 8:
      return 2;
    case 9:
    case 11:
    case 13:
      return 1;
    case 10:
      return 4;
    case 12:
      return 3;
    default:
      return 4;
  }
}
}  // namespace

void ReadConfigManager::setFontSizeTo(int size) {
  update([&](JWReadConfig& c) {
    if (c.fontSize == size) return false;
    c.fontSize = size;
    // In style 1 the line spacing follows three sizes: 16 gives 9, 19 gives 11 and 22 gives 13,
    // all of which stay style 1. Any other size keeps the spacing, and no size bounds apply here.
    if (layoutStyleOf(c.lineSpacing) == 1) {
      if (size == 16)
        c.lineSpacing = 9;
      else if (size == 19)
        c.lineSpacing = 11;
      else if (size == 22)
        c.lineSpacing = 13;
    }
    return true;
  });
}

bool ReadConfigManager::increaseFontSize() {
  // The bounds are fetched before update because isPad calls outside code. Example on a phone: 30
  // steps to 32, and then 32 is refused because 34 is above 32.
  const Limits limits = fontSizeLimits();
  bool stepped = false;
  update([&](JWReadConfig& c) {
    if (c.fontSize + 2 > limits.high) return false;
    c.fontSize += 2;
    return stepped = true;
  });
  return stepped;
}

bool ReadConfigManager::decreaseFontSize() {
  const Limits limits = fontSizeLimits();
  bool stepped = false;
  update([&](JWReadConfig& c) {
    // Example on a tablet: 18 steps to 16, and then 16 is refused because 14 is below 16.
    if (c.fontSize - 2 < limits.low) return false;
    c.fontSize -= 2;
    return stepped = true;
  });
  return stepped;
}

bool ReadConfigManager::canIncreaseFontSize() const { return getFontSize() + 2 < fontSizeLimits().high; }

bool ReadConfigManager::canDecreaseFontSize() const { return getFontSize() - 2 > fontSizeLimits().low; }

int ReadConfigManager::getTitleFontSize() const { return getFontSize() + 3; }

std::string ReadConfigManager::getTitleFontName() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return config_.titleFontName;
}

int ReadConfigManager::getFontSpacing() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return config_.fontSpacing;
}

void ReadConfigManager::setFontSpacing(int spacing) {
  update([&](JWReadConfig& c) { return c.fontSpacing != spacing ? (c.fontSpacing = spacing, true) : false; });
}

int ReadConfigManager::getLineSpacing() const {
  int value;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    value = config_.lineSpacing;
  }
  // The value is stored in phone points and doubled on a tablet by scaled, so 11 reads as 22.
  return scaled(value);
}

void ReadConfigManager::setCustomLineSpacing(int spacing) {
  update([&](JWReadConfig& c) { return c.lineSpacing != spacing ? (c.lineSpacing = spacing, true) : false; });
}

int ReadConfigManager::getParagraphSpacing() const {
  int value;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    value = config_.paragraphSpacing;
  }
  return scaled(value);
}

void ReadConfigManager::setCustomParagraphSpacing(int spacing) {
  update([&](JWReadConfig& c) { return c.paragraphSpacing != spacing ? (c.paragraphSpacing = spacing, true) : false; });
}

int ReadConfigManager::getSectionSpacing() const {
  std::lock_guard<std::mutex> lock(mutex_);
  // Three times the stored line spacing, not doubled on a tablet: 11 gives 33 on either device.
  return config_.lineSpacing * 3;
}

void ReadConfigManager::setSectionSpaceing(int) {}

int ReadConfigManager::getFrameInsetX() const {
  int value;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    value = config_.frameInsetX;
  }
  return scaled(value);
}

int ReadConfigManager::getFrameInsetY() const {
  int value;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    value = config_.frameInsetY;
  }
  return scaled(value);
}

void ReadConfigManager::setframeInsetX(int inset) {
  update([&](JWReadConfig& c) { return c.frameInsetX != inset ? (c.frameInsetX = inset, true) : false; });
}

void ReadConfigManager::setframeInsetY(int inset) {
  update([&](JWReadConfig& c) { return c.frameInsetY != inset ? (c.frameInsetY = inset, true) : false; });
}

ReadConfigManager::PageMetrics ReadConfigManager::pageMetrics() const {
  PageMetrics m;
  int lineSpacing = 0;
  int paragraphSpacing = 0;
  int frameInsetX = 0;
  int frameInsetY = 0;
  {
    // All five values come from one lock, so a page never mixes two records' settings; isPad is
    // then asked once, outside the lock.
    std::lock_guard<std::mutex> lock(mutex_);
    m.fontSize = config_.fontSize;
    lineSpacing = config_.lineSpacing;
    paragraphSpacing = config_.paragraphSpacing;
    frameInsetX = config_.frameInsetX;
    frameInsetY = config_.frameInsetY;
  }
  const bool pad = isPad();
  m.titleFontSize = m.fontSize + 3;
  m.lineSpacing = pad ? lineSpacing * 2 : lineSpacing;
  m.paragraphSpacing = pad ? paragraphSpacing * 2 : paragraphSpacing;
  // Uses the undoubled line spacing, as getSectionSpacing does, so a stored 11 on a tablet gives
  // lineSpacing 22 but sectionSpacing 33.
  m.sectionSpacing = lineSpacing * 3;
  m.frameInsetX = pad ? frameInsetX * 2 : frameInsetX;
  m.frameInsetY = pad ? frameInsetY * 2 : frameInsetY;
  return m;
}

int ReadConfigManager::getBrightPercent() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return config_.brightPercent;
}

void ReadConfigManager::setBrightPercent(int percent) {
  update([&](JWReadConfig& c) { return c.brightPercent != percent ? (c.brightPercent = percent, true) : false; });
}

// ---------------------------------------------------------------- themes

std::shared_ptr<JWReadTheme> ReadConfigManager::getCurTheme() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return std::make_shared<JWReadTheme>(config_.isNeightMode ? config_.neightTheme : config_.curTheme);
}

void ReadConfigManager::setCurTheme(const JWReadTheme& theme) {
  update([&](JWReadConfig& c) {
    // Sets the day theme and takes its text colour as fontColor; when night mode is on,
    // getCurTheme still returns the night theme.
    c.curTheme = theme;
    c.fontColor = theme.fontColor();
    return true;
  });
}

void ReadConfigManager::openNeightMode() {
  // Copied before update, outside mutex_, so the stored neightTheme is refreshed from the theme
  // manager each time night mode opens.
  JWReadTheme night = *ReadThemeManager::shareManager().getNeightTheme();
  update([&](JWReadConfig& c) {
    c.neightTheme = night;
    c.isNeightMode = true;
    return true;
  });
}

void ReadConfigManager::shutNeightMode() {
  update([](JWReadConfig& c) {
    c.isNeightMode = false;
    return true;
  });
}

bool ReadConfigManager::isNeightMode() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return config_.isNeightMode;
}

// ---------------------------------------------------------------- switches

#define READ_FIELD(field)                   \
  std::lock_guard<std::mutex> lock(mutex_); \
  return config_.field

// A value the field holds already is no change: nothing is written.
#define SET_FIELD(field, value)         \
  update([&](JWReadConfig& c) {         \
    if (c.field == value) return false; \
    c.field = value;                    \
    return true;                        \
  })

bool ReadConfigManager::isUnderLine() const { READ_FIELD(isUnderLine); }
void ReadConfigManager::openUnderLine() { SET_FIELD(isUnderLine, true); }
void ReadConfigManager::shutUnderLine() { SET_FIELD(isUnderLine, false); }
int ReadConfigManager::underLineType() const { READ_FIELD(underLineType); }
void ReadConfigManager::setUnderLineType(int type) { SET_FIELD(underLineType, type); }
bool ReadConfigManager::getAllowOrientation() const { READ_FIELD(isAllowOrientation); }
void ReadConfigManager::setAllowOrientation(bool allow) { SET_FIELD(isAllowOrientation, allow); }
bool ReadConfigManager::getAllowPortrait() const { READ_FIELD(allowPortrait); }
void ReadConfigManager::setAllowPortrait(bool allow) { SET_FIELD(allowPortrait, allow); }
bool ReadConfigManager::getAllowFullScreen() const { READ_FIELD(allowFullScreen); }
void ReadConfigManager::setAllowFullScreen(bool allow) { SET_FIELD(allowFullScreen, allow); }
bool ReadConfigManager::getScreenNoFade() const { READ_FIELD(screenNoFade); }
void ReadConfigManager::setScreenNoFade(bool noFade) { SET_FIELD(screenNoFade, noFade); }
bool ReadConfigManager::getOneLineWhenTurnPage() const { READ_FIELD(oneLineWhenTurnPage); }
void ReadConfigManager::setOneLineWhenTurnPage(bool oneLine) { SET_FIELD(oneLineWhenTurnPage, oneLine); }
bool ReadConfigManager::getAllowItalicFont() const { READ_FIELD(allowItalicFont); }
void ReadConfigManager::setAllowItalicFont(bool allow) { SET_FIELD(allowItalicFont, allow); }
XRTurnPageAnimation ReadConfigManager::getTurnPageAnimation() const { READ_FIELD(turnPageAnimation); }
void ReadConfigManager::setTurnPageAnimation(XRTurnPageAnimation animation) { SET_FIELD(turnPageAnimation, animation); }
int64_t ReadConfigManager::getChangeFontSizeType() const { READ_FIELD(changeFontSizeType); }
int64_t ReadConfigManager::getTurnPageLocationType() const { READ_FIELD(turnPageLocationType); }

#undef READ_FIELD
#undef SET_FIELD

void ReadConfigManager::setChangeFontSizeType(int64_t type) {
  // Values other than 0 and 1 are ignored without saving. Choosing 0 also resets the size to 19.
  if (type != 0 && type != 1) return;
  update([&](JWReadConfig& c) {
    c.changeFontSizeType = type;
    if (type == 0) c.fontSize = 19;
    return true;
  });
}

void ReadConfigManager::setTurnPageLocationType(int64_t type) {
  if (type != 0 && type != 1) return;
  update([&](JWReadConfig& c) {
    c.turnPageLocationType = type;
    return true;
  });
}

// ---------------------------------------------------------------- layout styles

int ReadConfigManager::getLayoutStyle() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return layoutStyleOf(config_.lineSpacing);
}

void ReadConfigManager::setLayoutStyle(int style) {
  struct Preset {
    int line, paragraph, x, y;
  };
  // Styles 1 to 4 in order, each as line spacing, paragraph spacing, horizontal inset and vertical
  // inset, in phone points. Example: style 2 stores 8, 12, 20 and 26, which read on a tablet as
  // 16, 24, 40 and 52.
  static const Preset kPresets[] = {{11, 20, 25, 30}, {8, 12, 20, 26}, {12, 20, 25, 36}, {14, 22, 30, 32}};
  update([&](JWReadConfig& c) {
    if (style >= 1 && style <= 4) {
      const Preset& p = kPresets[style - 1];
      c.lineSpacing = p.line;
      c.paragraphSpacing = p.paragraph;
      c.frameInsetX = p.x;
      c.frameInsetY = p.y;
    }
    return true;
  });
}

// ---------------------------------------------------------------- images

std::string ImgManager::getImageNameWithName(const std::string& name) {
  // Example: "bg" becomes "bg_neight" in night mode and stays "bg" by day.
  return ReadConfigManager::sharManager().isNeightMode() ? name + "_neight" : name;
}
