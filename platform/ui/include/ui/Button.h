#pragma once
// A custom-type button: per-state title, title colour, image and background image (a state
// without its own value shows the normal one), a title font, content/image/title edge
// insets. Image and title sit side by side, centred in the content rectangle (bounds less
// contentEdgeInsets); each then moves by half the difference of its own insets
// ((left - right) / 2, (top - bottom) / 2), which is how a title is put below its image.
// imageView() and titleLabel() frames are valid after layoutIfNeeded(). Main thread only.
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "gfx/Image.h"
#include "ui/Control.h"
#include "ui/ImageView.h"
#include "ui/Label.h"

namespace ui {

enum class ButtonType { Custom, System };

class Button : public Control {
 public:
  Button();
  explicit Button(const gfx::Rect& frame);
  static std::shared_ptr<Button> create(ButtonType type = ButtonType::Custom);

  void setTitle(const std::string& title, unsigned state = ControlStateNormal);
  std::string titleForState(unsigned state) const;
  void setTitleColor(const gfx::Color& color, unsigned state = ControlStateNormal);
  gfx::Color titleColorForState(unsigned state) const;
  void setImage(const gfx::Image& image, unsigned state = ControlStateNormal);
  gfx::Image imageForState(unsigned state) const;
  void setBackgroundImage(const gfx::Image& image, unsigned state = ControlStateNormal);
  gfx::Image backgroundImageForState(unsigned state) const;

  std::string currentTitle() const { return titleForState(state()); }
  gfx::Image currentImage() const { return imageForState(state()); }
  gfx::Image currentBackgroundImage() const { return backgroundImageForState(state()); }

  // Made on first use; the label's font is the title font.
  std::shared_ptr<Label> titleLabel();
  std::shared_ptr<ImageView> imageView();
  void setTitleFont(const gfx::Font& font);

  gfx::EdgeInsets contentEdgeInsets() const { return contentInsets_; }
  void setContentEdgeInsets(const gfx::EdgeInsets& e);
  gfx::EdgeInsets imageEdgeInsets() const { return imageInsets_; }
  void setImageEdgeInsets(const gfx::EdgeInsets& e);
  gfx::EdgeInsets titleEdgeInsets() const { return titleInsets_; }
  void setTitleEdgeInsets(const gfx::EdgeInsets& e);
  // Highlighted state draws the image darker when no highlighted image is set (default on).
  bool adjustsImageWhenHighlighted() const { return adjustsImage_; }
  void setAdjustsImageWhenHighlighted(bool on) { adjustsImage_ = on; }
  // Disabled state draws the image and the background image dimmed when the disabled state
  // has no image of its own (default on).
  bool adjustsImageWhenDisabled() const { return adjustsDisabled_; }
  void setAdjustsImageWhenDisabled(bool on);

  gfx::Rect contentRectForBounds(const gfx::Rect& bounds) const;
  gfx::Rect imageRectForContentRect(const gfx::Rect& content) const;
  gfx::Rect titleRectForContentRect(const gfx::Rect& content) const;

  void layoutSubviews() override;
  void didMoveToSuperview() override;
  gfx::Size sizeThatFits(gfx::Size size) const override;
  void draw(gfx::Canvas& canvas, const gfx::Rect& rect) override;
  bool drawsContent() const override { return true; }
  std::string accessibilityText() const override { return currentTitle(); }

 protected:
  void stateDidChange() override;

 private:
  void ensureSubviews();
  void refreshContent();
  template <class T>
  static std::optional<T> lookup(const std::map<unsigned, T>& m, unsigned state);
  gfx::Size titleSize() const;
  std::map<unsigned, std::string> titles_;
  std::map<unsigned, gfx::Color> titleColors_;
  std::map<unsigned, gfx::Image> images_;
  std::map<unsigned, gfx::Image> backgrounds_;
  std::shared_ptr<Label> titleLabel_;
  std::shared_ptr<ImageView> imageView_;
  gfx::EdgeInsets contentInsets_, imageInsets_, titleInsets_;
  ButtonType type_ = ButtonType::Custom;
  bool adjustsImage_ = true;
  bool adjustsDisabled_ = true;
};

}  // namespace ui
