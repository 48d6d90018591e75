/*
 * Builds the two picker sources returned by the factories: one lists fonts from the font manager,
 * the other themes from the theme manager. Neither keeps a copy of the lists, so every call reads
 * the shared managers again. Both draw items through one helper that puts a title over a theme's
 * thumbnail or plain colour. Both hand a chosen index to the callback given at creation, and the
 * font source first turns that index into a name.
 */
#include "Reader/LookPickerSource.h"

#include <algorithm>
#include <utility>

#include "OlderPanels/Panels/XRItemPickerView.h"
#include "ReadCore/Config/JWFontManager.h"
#include "ReadCore/Config/ReadConfigManager.h"
#include "ReadCore/Config/ReadThemeManager.h"
#include "Reader/ReaderPanelLook.h"
#include "Utilites/UIImageEx.h"

namespace {

constexpr double kPickerItemSide = 44;
// A theme's item is a small page: narrow enough that four of them, with the picker's 10-point
// gaps, lie whole in the strip of the 217-point panel (201 points); the others scroll in.
constexpr double kThemeItemWidth = 37;

// The item of the picker: a title over a theme's picture or colour.
std::shared_ptr<XRPickerItem> lookPickerItem(const JWReadTheme& theme, const std::string& title,
                                             const gfx::Color& titleColor, const gfx::Font& font) {
  auto item = std::make_shared<XRPickerItem>(gfx::Rect());
  gfx::Image back;
  // A theme is drawn as a plain colour only when it asks for one and has no thumbnail name;
  // otherwise the named thumbnail is loaded.
  if (theme.useBgColor() && theme.thumbImage().empty())
    back = UIImageEx::imageWithColor(readerpanel::hexColor(theme.backGroundColor()));
  else
    back = UIImageEx::imageNamed(theme.thumbImage());
  item->setBackgroundImage(back, ui::ControlStateNormal);
  item->setTitle(title, ui::ControlStateNormal);
  item->setTitleFont(font);
  item->setTitleColor(titleColor, ui::ControlStateNormal);
  return item;
}

class FontPickerSource : public LookPickerSource {
 public:
  explicit FontPickerSource(std::function<void(std::optional<std::string>)> chosen) : chosen_(std::move(chosen)) {}

  int64_t count() const override {
    // The manager's fonts plus two: the system font at the front and the add item at the end. With
    // no user fonts the count is 2.
    return static_cast<int64_t>(JWFontManager::sharedManager().getFontArray().size()) + 2;
  }

  gfx::Size sizeAt(int64_t index) const override {
    // The width is the title's width in the 12-point system font plus 4, but never below 44. A
    // title measuring 60 points gives a 64 by 44 item; one measuring 30 gives 44 by 44.
    const double width = gfx::Font::systemFont(12).sizeOf(title(index)).width + 4;
    return {std::max(kPickerItemSide, width), kPickerItemSide};
  }

  std::shared_ptr<XRPickerItem> itemAt(int64_t index) const override {
    auto theme = ReadThemeManager::shareManager().getCurTheme();
    // With no current theme, a default-built theme supplies the picture and the title colour, so
    // font items always follow the page's present look.
    const JWReadTheme look = theme ? *theme : JWReadTheme();
    return lookPickerItem(look, title(index), readerpanel::hexColor(look.fontColor()), gfx::Font::systemFont(12));
  }

  int64_t current() const override {
    const std::string name = ReadConfigManager::sharManager().getFontName();
    if (name == JWFontManager::systemFontName()) return 0;
    // An unknown font (4294967295) wraps to 0 as a 32-bit number.
    return static_cast<int32_t>(static_cast<uint32_t>(JWFontManager::sharedManager().indexOfFont(name)) + 1u);
  }

  void choose(int64_t index) override {
    if (!chosen_) return;
    // The add item reports no name, which lets the callback tell it apart from a font.
    if (index == count() - 1) return chosen_(std::nullopt);
    if (index == 0) return chosen_(JWFontManager::systemFontName());
    // Items 1 to n map to the manager's fonts 0 to n - 1. An index the manager has no font for is
    // passed on as an empty name rather than skipped.
    chosen_(JWFontManager::sharedManager().getFontAtIndex(index - 1).value_or(""));
  }

 private:
  std::string title(int64_t index) const {
    if (index == 0) return kSystemFontItem;
    if (index == count() - 1) return kAddFontItem;
    return JWFontManager::sharedManager().getFontNameAtIndex(index - 1).value_or("");
  }

  std::function<void(std::optional<std::string>)> chosen_;
};

class ThemePickerSource : public LookPickerSource {
 public:
  explicit ThemePickerSource(std::function<void(int64_t)> chosen) : chosen_(std::move(chosen)) {}

  int64_t count() const override { return ReadThemeManager::shareManager().numberOfThemes() - 1; }

  gfx::Size sizeAt(int64_t) const override { return {kThemeItemWidth, kPickerItemSide}; }

  std::shared_ptr<XRPickerItem> itemAt(int64_t index) const override {
    auto theme = ReadThemeManager::shareManager().getThemeAtIndex(index + 1);
    // A theme index the manager cannot resolve yields no item at all.
    if (!theme) return nullptr;
    return lookPickerItem(*theme, theme->themeName(), readerpanel::hexColor(theme->fontColor()),
                          readerpanel::readerFont(12));
  }

  int64_t current() const override {
    // In night mode no item is outlined. Otherwise the theme index drops by one to give the item,
    // so theme 3 outlines item 2.
    if (ReadConfigManager::sharManager().isNeightMode()) return -1;
    return ReadThemeManager::shareManager().curThemeIndex() - 1;
  }

  void choose(int64_t index) override {
    // The item index goes out unchanged; turning it back into a theme index is left to the
    // callback.
    if (chosen_) chosen_(index);
  }

 private:
  std::function<void(int64_t)> chosen_;
};

}  // namespace

std::unique_ptr<LookPickerSource> LookPickerSource::fonts(std::function<void(std::optional<std::string>)> chosen) {
  return std::make_unique<FontPickerSource>(std::move(chosen));
}

std::unique_ptr<LookPickerSource> LookPickerSource::themes(std::function<void(int64_t)> chosen) {
  return std::make_unique<ThemePickerSource>(std::move(chosen));
}
