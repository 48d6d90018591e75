#pragma once
// The bar of a tab bar controller: one button per item, 49 points high at the bottom.
// Items fill the width evenly, or sit centred with a given spacing. Main thread only.
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "gfx/Color.h"
#include "gfx/Font.h"
#include "gfx/Image.h"
#include "ui/Control.h"
#include "ui/View.h"

namespace ui {

class BarLabel;

// How an image is drawn: Automatic tints a tab's image with the bar's tint colour (drawn
// as-is here: tinting is not done), AlwaysOriginal keeps its own colours.
enum class ImageRenderingMode { Automatic, AlwaysOriginal };

struct TabTitleAttributes {
  std::optional<gfx::Font> font;
  std::optional<gfx::Color> color;
};

class TabBarItem : public std::enable_shared_from_this<TabBarItem> {
 public:
  TabBarItem() = default;
  TabBarItem(std::string title, gfx::Image image, gfx::Image selectedImage, int tag = 0);

  const std::string& title() const { return title_; }
  void setTitle(const std::string& title);
  const gfx::Image& image() const { return image_; }
  void setImage(const gfx::Image& image);
  const gfx::Image& selectedImage() const { return selectedImage_; }
  void setSelectedImage(const gfx::Image& image);
  ImageRenderingMode renderingMode() const { return renderingMode_; }
  void setRenderingMode(ImageRenderingMode mode);
  int tag() const { return tag_; }
  void setTag(int tag) { tag_ = tag; }
  // Moves the title (points; y negative is up).
  gfx::Size titlePositionAdjustment() const { return titleOffset_; }
  void setTitlePositionAdjustment(gfx::Size offset);
  // Title font and colour per state; unset values come from the shared appearance, then
  // the defaults (system font 10, grey / the bar's tint).
  void setTitleTextAttributes(ControlStateFlags state, const TabTitleAttributes& attributes);
  TabTitleAttributes titleTextAttributes(ControlStateFlags state) const;
  // Keyed by ControlStateNormal and ControlStateSelected.
  static std::map<ControlStateFlags, TabTitleAttributes>& appearance();

  // Internal: the bar showing the item listens here.
  std::function<void()> changed;

 private:
  void notify();
  std::string title_;
  gfx::Image image_;
  gfx::Image selectedImage_;
  ImageRenderingMode renderingMode_ = ImageRenderingMode::Automatic;
  gfx::Size titleOffset_;
  std::map<ControlStateFlags, TabTitleAttributes> attributes_;
  int tag_ = 0;
};

// One item's button in the bar: the image on top, the title label under it.
class TabBarButton : public View {
 public:
  explicit TabBarButton(std::shared_ptr<TabBarItem> item);
  const std::shared_ptr<TabBarItem>& item() const { return item_; }
  bool isSelected() const { return selected_; }
  void setSelected(bool selected);
  const std::shared_ptr<BarLabel>& titleLabel() const { return title_; }
  const std::shared_ptr<View>& imageView() const { return image_; }
  // The width the content needs (the wider of image and title).
  double contentWidth() const;
  void refresh();
  void layoutSubviews() override;
  void touchesEnded(const TouchSet& touches, const Event& event) override;
  void touchesBegan(const TouchSet&, const Event&) override {}
  void touchesMoved(const TouchSet&, const Event&) override {}
  std::function<void(TabBarButton&)> onTap;

 private:
  std::shared_ptr<TabBarItem> item_;
  std::shared_ptr<View> image_;
  std::shared_ptr<BarLabel> title_;
  bool selected_ = false;
};

enum class TabBarItemPositioning { Automatic, Fill, Centered };

class TabBar : public View {
 public:
  static constexpr double kHeight = 49;

  TabBar();
  explicit TabBar(const gfx::Rect& frame);

  const std::vector<std::shared_ptr<TabBarItem>>& items() const { return items_; }
  void setItems(std::vector<std::shared_ptr<TabBarItem>> items);
  std::shared_ptr<TabBarItem> selectedItem() const;
  void setSelectedItem(const std::shared_ptr<TabBarItem>& item);

  TabBarItemPositioning itemPositioning() const { return positioning_; }
  void setItemPositioning(TabBarItemPositioning positioning);
  // Centered: the gap between two buttons, and each button's width (0: as wide as its
  // content needs).
  double itemSpacing() const { return itemSpacing_; }
  void setItemSpacing(double spacing);
  double itemWidth() const { return itemWidth_; }
  void setItemWidth(double width);
  gfx::Color tintColor() const { return tint_; }
  void setTintColor(const gfx::Color& color);
  void setBackgroundImage(const gfx::Image& image);
  void setShadowImage(const gfx::Image& image);

  // The buttons in item order, and their title labels (how callers reach the titles).
  const std::vector<std::shared_ptr<TabBarButton>>& buttons() const { return buttons_; }
  std::vector<std::shared_ptr<BarLabel>> titleLabels() const;

  // A tap on an item's button (the controller decides whether it selects).
  std::function<void(const std::shared_ptr<TabBarItem>&)> onItemTapped;

  // Where a tap reaches the button, in the bar's coordinates: the item's whole share of the
  // bar, not only its drawn content. Centred items share the bar at the middles of the gaps
  // between them; the first and the last reach the bar's ends.
  gfx::Rect hitAreaOf(const TabBarButton& button) const;

  void layoutSubviews() override;
  std::shared_ptr<View> hitTest(gfx::Point point, const Event* event) override;

 private:
  void build();
  std::vector<std::shared_ptr<TabBarItem>> items_;
  std::vector<std::shared_ptr<TabBarButton>> buttons_;
  std::shared_ptr<View> background_;
  std::shared_ptr<View> shadowLine_;
  std::weak_ptr<TabBarItem> selected_;
  TabBarItemPositioning positioning_ = TabBarItemPositioning::Automatic;
  double itemSpacing_ = 0;
  double itemWidth_ = 0;
  gfx::Color tint_ = gfx::Color::fromRGBA8(0, 122, 255);
};

}  // namespace ui
