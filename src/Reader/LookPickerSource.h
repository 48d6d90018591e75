#pragma once
// What the older font and brightness panels' item picker lists: the fonts (the system font, the
// user fonts and "添加字体" to add one) or the day themes. The reading screen chooses the source
// when it opens the panel and answers the picker from it; a choice goes to the callback the
// screen gave.
//
// Threads: the main thread.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "gfx/Geometry.h"

class XRPickerItem;

class LookPickerSource {
 public:
  static constexpr const char* kSystemFontItem = "系统字体";
  static constexpr const char* kAddFontItem = "添加字体";

  // The fonts: item 0 the system font, items 1 to n the user fonts, item n + 1 "添加字体".
  // `chosen` gets the font's name, or nothing for "添加字体".
  static std::unique_ptr<LookPickerSource> fonts(std::function<void(std::optional<std::string>)> chosen);
  // Every theme but the night theme: item i is theme i + 1; `chosen` gets the item.
  static std::unique_ptr<LookPickerSource> themes(std::function<void(int64_t)> chosen);

  virtual ~LookPickerSource() = default;
  virtual int64_t count() const = 0;
  virtual gfx::Size sizeAt(int64_t index) const = 0;
  // A new item, or null when the index has none.
  virtual std::shared_ptr<XRPickerItem> itemAt(int64_t index) const = 0;
  // The item to outline (-1 for none).
  virtual int64_t current() const = 0;
  virtual void choose(int64_t index) = 0;
};
