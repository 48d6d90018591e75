#pragma once
// The TB lists' pastel rows: five named colour themes, the user's current theme (the user
// default "curColorThemeKey") and the switch that turns colouring on ("MutiColorMode").
// TBMutiColorCell is a row that can take a theme colour different from the row built before
// it; a list keeps the colour of the row it built last and hands it to the next row.
//
// A stored theme name that is not one of the five counts as the first theme, so a row always
// has colours to pick from. Main thread for the cells; the table itself is read-only once made.
#include <cstdint>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "ui/TableViewCell.h"

class TBMutiColorManage {
 public:
  static constexpr const char* kModeKey = "MutiColorMode";
  static constexpr const char* kCurThemeKey = "curColorThemeKey";
  static constexpr int64_t kNotFound = std::numeric_limits<int64_t>::max();

  static TBMutiColorManage& shareManage();
  // Whether rows are coloured now (the user default; absent is off).
  static bool mutiColorMode();

  int64_t colorThemeCount() const { return static_cast<int64_t>(themes_.size()); }
  // The colours of a theme, or nullopt for an unknown name.
  std::optional<std::vector<std::string>> colorThemeForKey(const std::string& name) const;
  // The index of the current theme; with nothing stored it stores the first theme and answers 0;
  // an unknown stored name answers 0 (the theme the rows fall back to).
  int64_t corColorThemeIndex() const;
  std::string curColorKey() const;
  const std::vector<std::string>& curColorTheme() const;
  // The name at an index; nullopt outside 0..count-1.
  std::optional<std::string> colorKeyAtIndex(int64_t index) const;
  // Stores the name at an index; an index out of range changes nothing.
  void setColorThemeAtIndex(int64_t index);

 private:
  TBMutiColorManage();
  void setColors();
  int64_t indexOf(const std::string& name) const;
  std::vector<std::pair<std::string, std::vector<std::string>>> themes_;
};

class TBMutiColorCell : public ui::TableViewCell {
 public:
  using TableViewCell::TableViewCell;

  // A colour of the current theme other than `last` (any colour when there is none).
  static std::string randomColorHex(const std::optional<std::string>& last);
  bool bMutiColor() const { return bMutiColor_; }
  void setBMutiColor(bool on) { bMutiColor_ = on; }

  // The colour chain of a list for a plain row: reads the switch, paints the row (a theme
  // colour other than `lastColor`, or white) and moves `lastColor` on when it painted.
  void paintInChain(std::optional<std::string>& lastColor);

 private:
  bool bMutiColor_ = false;
};
