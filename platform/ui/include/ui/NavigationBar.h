#pragma once
// The bar at the top of a navigation stack (or standing alone in a view): a stack of
// navigation items, the top one shown as title, left and right items and a back item.
// Its first subview (index 0) is the background view, which reaches 20 points above the
// bar (under the status bar) and shows the background image or colour; callers may put
// their own views into it at its bottom. Main thread only.
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "gfx/Color.h"
#include "gfx/Font.h"
#include "gfx/Image.h"
#include "ui/NavigationItem.h"
#include "ui/View.h"

namespace ui {

class BarLabel;

// The look of a bar's title.
struct TitleTextAttributes {
  std::optional<gfx::Font> font;
  std::optional<gfx::Color> color;
};

class NavigationBar : public View {
 public:
  static constexpr double kHeight = 44;
  // Left and right margin of the outermost items, and the gap between two items.
  static constexpr double kMargin = 16;
  static constexpr double kItemGap = 8;

  NavigationBar();
  explicit NavigationBar(const gfx::Rect& frame);

  // Defaults for every bar that sets no value of its own (the shared appearance).
  struct Appearance {
    std::optional<gfx::Image> backgroundImage;
    std::optional<gfx::Image> shadowImage;
    std::optional<gfx::Color> barTintColor;
    std::optional<gfx::Color> tintColor;
    TitleTextAttributes titleTextAttributes;
  };
  static Appearance& appearance();

  // --- items ---
  const std::vector<std::shared_ptr<NavigationItem>>& items() const { return items_; }
  void setItems(std::vector<std::shared_ptr<NavigationItem>> items, bool animated = false);
  void pushNavigationItem(std::shared_ptr<NavigationItem> item, bool animated = false);
  std::shared_ptr<NavigationItem> popNavigationItem(bool animated = false);
  std::shared_ptr<NavigationItem> topItem() const;
  std::shared_ptr<NavigationItem> backItem() const;
  // Runs when the back item is tapped (a navigation controller pops; a standalone bar pops
  // its item).
  std::function<void()> onBack;

  // --- look ---
  // The background image for the default metrics: a resizable image is stretched over the
  // background, an empty image makes the bar clear. resetBackgroundImage goes back to the
  // appearance's image or the plain bar colour.
  void setBackgroundImage(const gfx::Image& image);
  void resetBackgroundImage();
  std::optional<gfx::Image> backgroundImage() const;
  // The one-point line under the bar; an empty image removes it.
  void setShadowImage(const gfx::Image& image);
  std::optional<gfx::Image> shadowImage() const;
  void setBarTintColor(const gfx::Color& color);
  gfx::Color barTintColor() const;
  // The colour of plain items' titles.
  void setTintColor(const gfx::Color& color);
  gfx::Color tintColor() const;
  void setTitleTextAttributes(const TitleTextAttributes& attributes);
  TitleTextAttributes titleTextAttributes() const;
  bool isTranslucent() const { return translucent_; }
  void setTranslucent(bool on);

  // The background view (subview 0) and the title label shown when the top item has no
  // title view.
  const std::shared_ptr<View>& backgroundView() const { return background_; }
  const std::shared_ptr<BarLabel>& titleLabel() const { return titleLabel_; }

  void layoutSubviews() override;
  gfx::Size sizeThatFits(gfx::Size size) const override;

 private:
  void build();
  void refresh();
  void refreshBackground();

  std::vector<std::shared_ptr<NavigationItem>> items_;
  std::shared_ptr<View> background_;
  std::shared_ptr<View> shadowLine_;
  std::shared_ptr<BarLabel> titleLabel_;
  std::vector<std::shared_ptr<View>> shown_;  // the item views now in the bar
  std::shared_ptr<BarButtonItem> backItem_;
  std::optional<gfx::Image> backgroundImage_;
  std::optional<gfx::Image> shadowImage_;
  std::optional<gfx::Color> barTint_;
  std::optional<gfx::Color> tint_;
  TitleTextAttributes titleAttributes_;
  bool translucent_ = true;
};

}  // namespace ui
