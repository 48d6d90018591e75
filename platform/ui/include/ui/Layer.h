#pragma once
// The visual state of a view: geometry (bounds, position, anchor point, transform),
// opacity, background, corner radius, border, shadow and contents, plus the animations
// that change what is shown without changing the model. Each view has exactly one layer;
// the layer lives as long as its view. Main thread only.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "gfx/Color.h"
#include "gfx/Geometry.h"
#include "gfx/Image.h"
#include "gfx/Path.h"
#include "ui/Animation.h"

namespace gfx {
class Canvas;
}

namespace ui {

class View;
struct LayerAnimationEntry;

// One snapshot of a layer's properties: the model, or the presentation at some moment.
struct LayerState {
  gfx::Rect bounds;
  gfx::Point position;
  gfx::Point anchorPoint{0.5, 0.5};
  gfx::Transform3D transform;
  gfx::Transform3D sublayerTransform;
  double opacity = 1;
  bool hidden = false;
  bool masksToBounds = false;
  bool doubleSided = true;
  gfx::Color backgroundColor = gfx::Color::clear();
  double cornerRadius = 0;
  double borderWidth = 0;
  gfx::Color borderColor = gfx::Color::black();
  gfx::Color shadowColor = gfx::Color::black();
  double shadowOpacity = 0;
  double shadowRadius = 3;
  gfx::Size shadowOffset{0, -3};
  std::optional<gfx::Path> shadowPath;  // the shadow's shape; default: the rounded bounds
  gfx::Image contents;                  // drawn scaled into the bounds

  // The rectangle in the superlayer that holds the transformed bounds.
  gfx::Rect frame() const;
  // Maps this layer's bounds coordinates to the superlayer's.
  gfx::AffineTransform toSuperlayer() const;
};

class Layer {
 public:
  // Made by the view; `owner` outlives the layer.
  explicit Layer(View& owner);
  ~Layer();
  Layer(const Layer&) = delete;
  Layer& operator=(const Layer&) = delete;

  View& view() const { return owner_; }

  // The values set (the model): the end values of any running animation.
  const LayerState& model() const { return model_; }
  // What is shown now (Clock::now()): the model with every running animation applied.
  LayerState presentation() const;
  LayerState presentationAt(double time) const;

  // Setters. Inside View::animate or an animating Transaction they start an animation
  // from the presentation value to the new model value.
  void setBounds(const gfx::Rect& r);
  void setPosition(gfx::Point p);
  void setAnchorPoint(gfx::Point p);
  void setTransform(const gfx::Transform3D& t);
  void setAffineTransform(const gfx::AffineTransform& t) { setTransform(gfx::Transform3D::fromAffine(t)); }
  void setSublayerTransform(const gfx::Transform3D& t);
  void setOpacity(double opacity);
  void setHidden(bool hidden);
  void setMasksToBounds(bool masks);
  void setDoubleSided(bool doubleSided);
  void setBackgroundColor(const gfx::Color& c);
  void setCornerRadius(double r);
  void setBorderWidth(double w);
  void setBorderColor(const gfx::Color& c);
  void setShadowColor(const gfx::Color& c);
  void setShadowOpacity(double o);
  void setShadowRadius(double r);
  void setShadowOffset(gfx::Size s);
  void setShadowPath(std::optional<gfx::Path> path);
  void setContents(gfx::Image image);

  gfx::Rect bounds() const { return model_.bounds; }
  gfx::Point position() const { return model_.position; }
  gfx::Point anchorPoint() const { return model_.anchorPoint; }
  const gfx::Transform3D& transform() const { return model_.transform; }
  gfx::AffineTransform affineTransform() const { return model_.transform.affine(); }
  double opacity() const { return model_.opacity; }
  bool isHidden() const { return model_.hidden; }
  bool masksToBounds() const { return model_.masksToBounds; }
  gfx::Color backgroundColor() const { return model_.backgroundColor; }
  double cornerRadius() const { return model_.cornerRadius; }
  double borderWidth() const { return model_.borderWidth; }
  gfx::Color borderColor() const { return model_.borderColor; }
  gfx::Color shadowColor() const { return model_.shadowColor; }
  double shadowOpacity() const { return model_.shadowOpacity; }
  double shadowRadius() const { return model_.shadowRadius; }
  gfx::Size shadowOffset() const { return model_.shadowOffset; }
  const gfx::Image& contents() const { return model_.contents; }

  // Explicit animations. addAnimation copies `animation` and starts it now (after its
  // delay); an empty key makes a unique one; an existing key is replaced (the old one stops
  // with finished = false).
  void addAnimation(const Animation& animation, const std::string& key = {});
  void removeAnimation(const std::string& key);
  // Removes every animation, explicit and implicit (their completions get finished = false).
  void removeAllAnimations();
  // The copy held under `key`, or null.
  std::shared_ptr<const Animation> animationForKey(const std::string& key) const;
  std::vector<std::string> animationKeys() const;
  // True while any animation is held (running, or kept after its end).
  bool hasAnimations() const { return !entries_.empty(); }
  // True while a view animation without "allow user interaction" runs on this layer.
  bool blocksInteraction() const;

  // Draws the view's subtree with model values into `canvas`, the layer's bounds origin
  // at the canvas's current origin (its own position and transform left out): screenshots.
  void renderInContext(gfx::Canvas& canvas);

  // Internal (animation machinery).
  void addImplicitAnimation(const std::string& keyPath, const AnimationValue& from, const AnimationValue& to);
  void entryReachedEnd(unsigned long id);
  void retimeEntry(unsigned long id, double duration, double delay, AnimationCurve curve, bool allowUserInteraction);

 private:
  template <class F>
  void change(const char* keyPath, F&& mutate);
  void removeEntryAt(size_t index, bool finished);
  void scheduleEnd(const std::shared_ptr<LayerAnimationEntry>& entry);

  View& owner_;
  LayerState model_;
  std::vector<std::shared_ptr<LayerAnimationEntry>> entries_;
  unsigned long uniqueKey_ = 0;
};

}  // namespace ui
