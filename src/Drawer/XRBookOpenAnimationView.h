#pragma once
// The three-dimensional transition of a book opening between the drawer shelf and the reader,
// and back. Opening: the tapped cover grows from its place on the shelf to the full screen
// while it swings open about its left edge (to -84 degrees, 0.8 s, ease-out), and the page
// behind it (the reader's view, or a given back image) grows from the cover's rectangle to the
// full screen. Closing plays the mirror movement (0.6 s, through key frames from -90 degrees)
// back into the cover's rectangle. Both holders draw their layers with the perspective
// m34 = -1/1500.
//
// The overlay is one-shot: a class method lays it over a context view and starts it; when the
// page movement ends it tells its delegate and removes itself. Main thread only.
#include <memory>
#include <optional>

#include "gfx/Image.h"
#include "ui/Animation.h"
#include "ui/View.h"
#include "ui/ViewController.h"

class BookAnimationDelegate {
 public:
  virtual ~BookAnimationDelegate() = default;
  // The animation has ended; the overlay goes right after.
  virtual void bookAnimationDidStop() = 0;
};

class XRBookOpenAnimationView : public ui::View, public ui::AnimationDelegate {
 public:
  static constexpr double kPerspective = -1.0 / 1500;
  static constexpr double kOpenDuration = 0.8;
  static constexpr double kCloseDuration = 0.6;
  static constexpr float kOpenAngle = -1.4660766f;  // -84 degrees
  static constexpr const char* kRotateStateKey = "ReadContentViewRotateState";

  // The form the grid shelf uses. `context` answers BookAnimationDelegate (held weakly); a
  // null `contextView` means the context's view. Returns the overlay (the context view holds it).
  static std::shared_ptr<XRBookOpenAnimationView> showBookAnimationInContext(
      const std::shared_ptr<ui::ViewController>& context, std::shared_ptr<ui::View> contextView,
      const std::shared_ptr<ui::View>& coverView, const gfx::Image& contentImage,
      const std::optional<gfx::Color>& backColor, const std::shared_ptr<ui::View>& contentView, bool isOpen,
      const gfx::Image& coverImage);
  // The same without a back image or colour, and without reading the stored orientation.
  static std::shared_ptr<XRBookOpenAnimationView> showBookAnimationInContext(
      const std::shared_ptr<ui::ViewController>& context, std::shared_ptr<ui::View> contextView,
      const std::shared_ptr<ui::View>& coverView, const std::shared_ptr<ui::View>& contentView, bool isOpen,
      const gfx::Image& coverImage);

  explicit XRBookOpenAnimationView(const gfx::Rect& frame);

  // Builds the holders and layers and starts the movement (true opens, false closes).
  void animationWithType(bool open);
  void animationDidStopFinished(ui::Animation& animation, bool finished) override;
  // A picture of the view's layer at its bounds size, not opaque, at the screen's scale.
  static gfx::Image imageFromView(ui::View& view, const gfx::Rect& rect);

  bool isNeedRotateContent() const { return isNeedRotateContent_; }
  void setIsNeedRotateContent(bool on) { isNeedRotateContent_ = on; }
  void setDelegate(std::weak_ptr<BookAnimationDelegate> d) { delegate_ = std::move(d); }
  const gfx::Image& bookBackImage() const { return bookBackImage_; }
  void setBookBackImage(gfx::Image image) { bookBackImage_ = std::move(image); }
  void setBookBackColor(std::optional<gfx::Color> c) { bookBackColor_ = c; }
  void setCoverView(std::shared_ptr<ui::View> v) { coverView_ = std::move(v); }
  void setContextView(std::shared_ptr<ui::View> v) { contextView_ = std::move(v); }
  void setCoverImage(gfx::Image image) { coverImage_ = std::move(image); }
  void setContentView(std::shared_ptr<ui::View> v) { contentView_ = std::move(v); }

  // The running parts (tests): the page behind the cover and the cover.
  std::shared_ptr<ui::View> pageView() const { return layerInnerRight_.lock(); }
  const std::shared_ptr<ui::View>& coverLayerView() const { return coverLayer_; }
  // The cover's rectangle in the overlay.
  const gfx::Rect& coverRect() const { return coverRect_; }

 private:
  std::weak_ptr<ui::View> layerInnerRight_;
  bool isNeedRotateContent_ = false;
  std::weak_ptr<BookAnimationDelegate> delegate_;
  gfx::Image bookBackImage_;
  std::optional<gfx::Color> bookBackColor_;
  std::shared_ptr<ui::View> coverView_;
  std::shared_ptr<ui::View> contextView_;
  gfx::Image coverImage_;
  std::shared_ptr<ui::View> contentView_;
  std::shared_ptr<ui::View> backHolder_, frontHolder_, pageHolder_, coverLayer_;
  gfx::Rect coverRect_;
  bool stopped_ = false;
};
