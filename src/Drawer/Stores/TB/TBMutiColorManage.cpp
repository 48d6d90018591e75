/*
 * Keeps the fixed list of named colour themes in one process-wide instance. The current theme is
 * stored by name in user defaults and looked up again on every read, so a stored name that is not
 * in the list falls back to index 0. The cell half draws random colours from the current theme. It
 * chains them so that each coloured row differs from the colour handed in by the row before.
 */
#include "Drawer/Stores/TB/TBMutiColorManage.h"

#include <mutex>
#include <random>

#include "Store/StoreLook.h"
#include "base/UserDefaults.h"

TBMutiColorManage& TBMutiColorManage::shareManage() {
  static std::once_flag once;
  static TBMutiColorManage* instance = nullptr;
  // Made once under call_once and never deleted.
  std::call_once(once, [] { instance = new TBMutiColorManage(); });
  return *instance;
}

bool TBMutiColorManage::mutiColorMode() { return base::UserDefaults::standard().boolForKey(kModeKey); }

TBMutiColorManage::TBMutiColorManage() { setColors(); }

void TBMutiColorManage::setColors() {
  // Clearing first means the list always holds exactly these five themes.
  themes_.clear();
  themes_.push_back(
      {"小糖果",
       {"a9e4e3", "feddc6", "ffefa7", "d4f2c5", "cbf0f2", "fee6d6", "fef7d6", "f6d7bc", "d4f2c5", "cbd7f1", "fcc5bc"}});
  themes_.push_back({"简洁色", {"eff0f4", "dcdee8"}});
  themes_.push_back({"梦幻色", {"8795d7", "688dce", "6799ca", "5da3c8", "5bb4c5", "59c8c5", "64b8b9"}});
  themes_.push_back(
      {"小灰灰", {"f8f6f4", "f5ece9", "f0d3d3", "dcb9b9", "ebe8df", "cdcdd6", "ddccd2", "e6e4e4", "d6ced1"}});
  themes_.push_back(
      {"小小灰", {"96ccd9", "9ed1d6", "ace0d8", "c8d9d6", "eae3df", "ebeae4", "aec2c2", "dae9eb", "b5dddb", "91c9c6"}});
}

int64_t TBMutiColorManage::indexOf(const std::string& name) const {
  // Linear search by name; the first match wins.
  for (size_t i = 0; i < themes_.size(); ++i)
    if (themes_[i].first == name) return static_cast<int64_t>(i);
  return kNotFound;
}

std::optional<std::vector<std::string>> TBMutiColorManage::colorThemeForKey(const std::string& name) const {
  const int64_t i = indexOf(name);
  if (i == kNotFound) return std::nullopt;
  return themes_[static_cast<size_t>(i)].second;
}

int64_t TBMutiColorManage::corColorThemeIndex() const {
  auto& defaults = base::UserDefaults::standard();
  auto stored = defaults.stringForKey(kCurThemeKey);
  // The first read with nothing stored also writes the first theme's name, as a side effect.
  if (!stored) {
    defaults.setString(kCurThemeKey, themes_.front().first);
    return 0;
  }
  const int64_t i = indexOf(*stored);
  return i == kNotFound ? 0 : i;
}

// Safe to index, since corColorThemeIndex answers either 0 or a found index.
std::string TBMutiColorManage::curColorKey() const { return themes_[static_cast<size_t>(corColorThemeIndex())].first; }

const std::vector<std::string>& TBMutiColorManage::curColorTheme() const {
  return themes_[static_cast<size_t>(corColorThemeIndex())].second;
}

std::optional<std::string> TBMutiColorManage::colorKeyAtIndex(int64_t index) const {
  // Both ends are checked, so negative indexes and kNotFound both give nullopt.
  if (index < 0 || index >= colorThemeCount()) return std::nullopt;
  return themes_[static_cast<size_t>(index)].first;
}

void TBMutiColorManage::setColorThemeAtIndex(int64_t index) {
  if (auto name = colorKeyAtIndex(index)) base::UserDefaults::standard().setString(kCurThemeKey, *name);
}

// ------------------------------------------------------------------------ cell

std::string TBMutiColorCell::randomColorHex(const std::optional<std::string>& last) {
  // Seeded once and shared by every cell's draws.
  static std::mt19937 generator{std::random_device{}()};
  const auto& colours = TBMutiColorManage::shareManage().curColorTheme();
  // Modulo the theme size, e.g. a raw draw of 23 on the two-colour theme gives index 1.
  auto pick = [&] { return colours[generator() % colours.size()]; };
  std::string colour = pick();
  // Every theme holds two different colours, so this ends.
  while (last && colour == *last) colour = pick();
  return colour;
}

void TBMutiColorCell::paintInChain(std::optional<std::string>& lastColor) {
  setBMutiColor(TBMutiColorManage::mutiColorMode());
  if (!bMutiColor()) {
    setBackgroundColor(gfx::Color::white());
    contentView()->setBackgroundColor(gfx::Color::white());
    return;
  }
  // The chain moves on only when the row is coloured; white rows keep the previous colour.
  lastColor = randomColorHex(lastColor);
  setBackgroundColor(storeHex(*lastColor));
  contentView()->setBackgroundColor(storeHex(*lastColor));
}
