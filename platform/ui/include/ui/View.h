#pragma once
// A rectangle of the screen: geometry, appearance (through its layer), subviews, layout,
// drawing, touches and gesture recognizers. Views live in std::shared_ptr: a view holds
// its subviews strongly and its superview weakly. Main thread only (checked).
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "gfx/Color.h"
#include "gfx/Geometry.h"
#include "ui/Animation.h"
#include "ui/Layer.h"
#include "ui/Responder.h"

namespace gfx {
class Canvas;
}

namespace ui {

class Window;
class GestureRecognizer;
class View;

// How a view's frame follows its superview's size change.
enum AutoresizingMask : unsigned {
  AutoresizingNone = 0,
  AutoresizingFlexibleLeftMargin = 1 << 0,
  AutoresizingFlexibleWidth = 1 << 1,
  AutoresizingFlexibleRightMargin = 1 << 2,
  AutoresizingFlexibleTopMargin = 1 << 3,
  AutoresizingFlexibleHeight = 1 << 4,
  AutoresizingFlexibleBottomMargin = 1 << 5,
};

// Options of View::animate (a curve plus flags).
struct AnimationOptions {
  AnimationCurve curve = AnimationCurve::EaseInOut;
  // Animating views take touches (otherwise they and their subviews are skipped by hit testing).
  bool allowUserInteraction = false;
  // Accepted for completeness: a new animation always starts from what is shown.
  bool beginFromCurrentState = false;
};

// What a controller is to its root view: the view's next responder, told when the view
// enters or leaves a window. Installed with View::setOwner (held weakly).
class ViewOwner : public Responder {
 public:
  virtual void ownedViewWillMoveToWindow(View& /*view*/, Window* /*newWindow*/) {}
  virtual void ownedViewDidMoveToWindow(View& /*view*/) {}
  // The superview of the owned view: the responder after a controller.
  Responder* nextResponder() const override;
  // The view whose owner this is (set by View::setOwner), or null.
  std::shared_ptr<View> ownedView() const { return ownedView_.lock(); }

 private:
  friend class View;
  std::weak_ptr<View> ownedView_;
};

class View : public Responder {
 public:
  View();
  explicit View(const gfx::Rect& frame);
  ~View() override;

  // This view as a shared_ptr (null for a view not made with std::make_shared).
  std::shared_ptr<View> shared() { return std::static_pointer_cast<View>(weak_from_this().lock()); }

  // --- geometry (model values) ---
  // The frame in the superview: the bounding box of the transformed bounds. Setting it with
  // a non-identity transform keeps the transform and sets size and position as if it were
  // the identity.
  gfx::Rect frame() const;
  virtual void setFrame(const gfx::Rect& frame);
  gfx::Rect bounds() const { return layer_->bounds(); }
  virtual void setBounds(const gfx::Rect& bounds);
  gfx::Point center() const { return layer_->position(); }
  void setCenter(gfx::Point center);
  gfx::AffineTransform transform() const { return layer_->affineTransform(); }
  void setTransform(const gfx::AffineTransform& t);

  // --- appearance ---
  double alpha() const { return layer_->opacity(); }
  void setAlpha(double alpha);
  bool isHidden() const { return layer_->isHidden(); }
  void setHidden(bool hidden);
  bool clipsToBounds() const { return layer_->masksToBounds(); }
  void setClipsToBounds(bool clips);
  gfx::Color backgroundColor() const { return layer_->backgroundColor(); }
  virtual void setBackgroundColor(const gfx::Color& color);
  bool isOpaque() const { return opaque_; }
  void setOpaque(bool opaque) { opaque_ = opaque; }
  int tag() const { return tag_; }
  void setTag(int tag) { tag_ = tag; }
  Layer& layer() { return *layer_; }
  const Layer& layer() const { return *layer_; }

  // --- interaction ---
  bool isUserInteractionEnabled() const { return userInteractionEnabled_; }
  void setUserInteractionEnabled(bool on) { userInteractionEnabled_ = on; }
  bool isMultipleTouchEnabled() const { return multipleTouchEnabled_; }
  void setMultipleTouchEnabled(bool on) { multipleTouchEnabled_ = on; }

  // --- tree ---
  std::shared_ptr<View> superview() const { return superview_.lock(); }
  const std::vector<std::shared_ptr<View>>& subviews() const { return subviews_; }
  // The window the view is in (walking up the superviews), or null.
  virtual std::shared_ptr<Window> window() const;
  // Adding a view takes it out of its old superview first. Adding the view itself or one
  // of its ancestors is refused (logged).
  void addSubview(const std::shared_ptr<View>& view);
  void insertSubview(const std::shared_ptr<View>& view, size_t index);
  void insertSubviewBelow(const std::shared_ptr<View>& view, const View* sibling);
  void insertSubviewAbove(const std::shared_ptr<View>& view, const View* sibling);
  void bringSubviewToFront(const View* view);
  void sendSubviewToBack(const View* view);
  void removeFromSuperview();
  bool isDescendantOf(const View* view) const;
  // This view or the first descendant (depth first) with the tag.
  std::shared_ptr<View> viewWithTag(int tag);

  // Hooks (empty by default).
  virtual void willMoveToSuperview(View* /*newSuperview*/) {}
  virtual void didMoveToSuperview() {}
  virtual void willMoveToWindow(Window* /*newWindow*/) {}
  virtual void didMoveToWindow() {}
  virtual void didAddSubview(View& /*subview*/) {}
  virtual void willRemoveSubview(View& /*subview*/) {}

  // --- coordinates (model values) ---
  // `other` null: the window's coordinates (or the root view's when not in a window).
  gfx::Point convertPointTo(gfx::Point p, const View* other) const;
  gfx::Point convertPointFrom(gfx::Point p, const View* other) const;
  gfx::Rect convertRectTo(const gfx::Rect& r, const View* other) const;
  gfx::Rect convertRectFrom(const gfx::Rect& r, const View* other) const;
  // Maps this view's bounds coordinates to its root's (window) coordinates.
  gfx::AffineTransform transformToRoot() const;

  // --- layout and display ---
  void setNeedsLayout();
  bool needsLayout() const { return needsLayout_; }
  // Lays out this view (when asked for) and then its subviews, top down.
  void layoutIfNeeded();
  // Lays out this view alone (when asked for); its subviews keep what they were asked for.
  // Drawing lays out only what it may show this way (see renderTree).
  void layoutOwnIfNeeded();
  // Override to place subviews; the default does nothing (autoresizing runs on size changes).
  virtual void layoutSubviews() {}
  bool autoresizesSubviews() const { return autoresizesSubviews_; }
  void setAutoresizesSubviews(bool on) { autoresizesSubviews_ = on; }
  unsigned autoresizingMask() const { return autoresizingMask_; }
  void setAutoresizingMask(unsigned mask) { autoresizingMask_ = mask; }
  // The size the view would like within `size`; the default is its current size.
  virtual gfx::Size sizeThatFits(gfx::Size size) const;
  void sizeToFit();
  void setNeedsDisplay();
  void setNeedsDisplayInRect(const gfx::Rect& rect);
  // Draws the view's own content in bounds coordinates (over its background, under its
  // subviews), clipped to its bounds unless drawingOverflowsBounds(). `rect` is the part to
  // draw. The default draws nothing.
  virtual void draw(gfx::Canvas& canvas, const gfx::Rect& rect);
  // True when draw() paints something: a shadow then follows what it paints rather than
  // the bounds. (draw() is called either way.)
  virtual bool drawsContent() const { return false; }
  // True when draw() may paint past the bounds (labels: descenders and text taller than the
  // label show); clipsToBounds still clips.
  virtual bool drawingOverflowsBounds() const { return false; }

  // --- hit testing (model values) ---
  // The deepest view under `point` (this view's coordinates) that takes touches: hidden
  // views, views with alpha below 0.01, views with user interaction off and views in a
  // blocking animation are skipped with their subviews.
  virtual std::shared_ptr<View> hitTest(gfx::Point point, const Event* event);
  virtual bool pointInside(gfx::Point point, const Event* event) const;

  // --- gesture recognizers ---
  void addGestureRecognizer(const std::shared_ptr<GestureRecognizer>& recognizer);
  void removeGestureRecognizer(const GestureRecognizer* recognizer);
  const std::vector<std::shared_ptr<GestureRecognizer>>& gestureRecognizers() const { return recognizers_; }

  // --- responder chain ---
  Responder* nextResponder() const override;
  // The controller whose root view this is (held weakly); it becomes the next responder.
  void setOwner(std::weak_ptr<ViewOwner> owner);
  std::shared_ptr<ViewOwner> owner() const { return owner_.lock(); }

  // --- finding views (tests, accessibility) ---
  // The text a person would read on the view ("" by default); labels and buttons override.
  virtual std::string accessibilityText() const { return accessibilityLabel_; }
  void setAccessibilityLabel(std::string label) { accessibilityLabel_ = std::move(label); }
  // The class name without namespace ("View", "Window").
  std::string className() const;

  // --- animation ---
  // Property changes made inside `animations` change the model at once and animate what is
  // shown over `duration` seconds after `delay`. `completion` runs exactly once, on a later
  // turn (never inside this call, also for duration 0): finished is false when an
  // animation it made was removed before its end or its view left the window.
  static void animate(double duration, double delay, AnimationOptions options, const std::function<void()>& animations,
                      std::function<void(bool finished)> completion = {});
  static void animate(double duration, const std::function<void()>& animations,
                      std::function<void(bool finished)> completion = {});
  // Named begin/commit animations; the did-stop callback runs like a completion.
  static void beginAnimations(const std::string& name);
  static void setAnimationDuration(double seconds);
  static void setAnimationDelay(double seconds);
  static void setAnimationCurve(AnimationCurve curve);
  static void setAnimationAllowsUserInteraction(bool allow);
  static void setAnimationDidStop(std::function<void(const std::string& name, bool finished)> didStop);
  static void commitAnimations();
  // Runs `changes` with animations off (also inside an animation block).
  static void performWithoutAnimation(const std::function<void()>& changes);
  static bool areAnimationsEnabled();
  static void setAnimationsEnabled(bool enabled);

 protected:
  // Called when the bounds size changed (after autoresizing of the subviews).
  virtual void boundsSizeDidChange(gfx::Size /*oldSize*/) {}

 private:
  friend class Window;
  void insertSubviewAt(const std::shared_ptr<View>& view, size_t index);
  void resizeSubviews(gfx::Size oldSize);
  void notifyWindowChange(Window* oldWindow, Window* newWindow, bool will);

  std::unique_ptr<Layer> layer_;
  std::weak_ptr<View> superview_;
  std::vector<std::shared_ptr<View>> subviews_;
  std::vector<std::shared_ptr<GestureRecognizer>> recognizers_;
  std::weak_ptr<ViewOwner> owner_;
  std::string accessibilityLabel_;
  int tag_ = 0;
  unsigned autoresizingMask_ = AutoresizingNone;
  bool autoresizesSubviews_ = true;
  bool userInteractionEnabled_ = true;
  bool multipleTouchEnabled_ = false;
  bool opaque_ = true;
  bool needsLayout_ = true;
};

}  // namespace ui
