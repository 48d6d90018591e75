#pragma once
// Layer animations: descriptions of how a layer property moves over time, added to a layer
// (Layer::addAnimation copies them). They change only what the compositor shows (the
// presentation), never the model. Time is base::Clock's. Main thread only.
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "gfx/Color.h"
#include "gfx/Geometry.h"

namespace ui {

struct LayerState;

// A value of an animatable property.
using AnimationValue = std::variant<double, gfx::Point, gfx::Size, gfx::Rect, gfx::Color, gfx::Transform3D>;

// Pacing of an animation's progress.
enum class AnimationCurve { EaseInOut, EaseIn, EaseOut, Linear };
// Eased progress (0..1) for linear progress `t` (0..1).
double evaluateCurve(AnimationCurve curve, double t);

// What an animation shows outside its active time: Removed shows the model, Forwards
// keeps the end value after the end, Backwards shows the start value during the delay.
enum class FillMode { Removed, Forwards, Backwards, Both };

class Animation;

// Told when an animation added to a layer starts and stops; held weakly, called on later
// turns. `finished` is false when the animation was removed (or replaced) before its end.
class AnimationDelegate {
 public:
  virtual ~AnimationDelegate() = default;
  virtual void animationDidStart(Animation& /*animation*/) {}
  virtual void animationDidStopFinished(Animation& /*animation*/, bool /*finished*/) {}
};

class Animation {
 public:
  virtual ~Animation() = default;
  virtual std::shared_ptr<Animation> clone() const = 0;

  // Seconds; 0 means 0.25 s, or the group's duration for a member of a group.
  double duration = 0;
  // Seconds after being added (for a group member: after the group starts).
  double delay = 0;
  AnimationCurve curve = AnimationCurve::Linear;
  FillMode fillMode = FillMode::Removed;
  // When false the animation stays on the layer after its end (with FillMode::Forwards
  // it keeps showing its end value) until it is removed by key.
  bool removedOnCompletion = true;
  std::weak_ptr<AnimationDelegate> delegate;

  // Internal: writes the value at `time` seconds into the active period of `duration`
  // seconds (clamped to it) into `state`. `base` is the state without this animation.
  virtual void applyAt(LayerState& state, double time, double duration) const = 0;
  // Internal: fills missing start and end values from the layer when added.
  virtual void resolve(const LayerState& presentation, const LayerState& model) {
    (void)presentation;
    (void)model;
  }
};

// A property from one value to another. A missing `from` starts at the value shown when
// the animation is added; a missing `to` ends at the model value.
class BasicAnimation : public Animation {
 public:
  BasicAnimation() = default;
  BasicAnimation(std::string keyPath, std::optional<AnimationValue> from, std::optional<AnimationValue> to)
      : keyPath(std::move(keyPath)), from(std::move(from)), to(std::move(to)) {}
  std::shared_ptr<Animation> clone() const override { return std::make_shared<BasicAnimation>(*this); }

  // "opacity", "position", "position.x", "position.y", "bounds", "bounds.size",
  // "bounds.origin", "anchorPoint", "transform", "transform.scale", "transform.scale.x",
  // "transform.scale.y", "transform.rotation" (= ".z"), "transform.rotation.x",
  // "transform.rotation.y", "transform.translation.x", "transform.translation.y",
  // "sublayerTransform", "backgroundColor", "cornerRadius", "borderWidth", "borderColor",
  // "shadowColor", "shadowOpacity", "shadowRadius", "shadowOffset". The "transform."
  // sub-paths take numbers and apply on top of the rest of the transform.
  std::string keyPath;
  std::optional<AnimationValue> from;
  std::optional<AnimationValue> to;

  void applyAt(LayerState& state, double time, double duration) const override;
  void resolve(const LayerState& presentation, const LayerState& model) override;
};

// A property through a list of values at key times (fractions 0..1 of the duration,
// ascending; empty: evenly spaced). `curves`, when given, paces each segment (one fewer
// than values); otherwise `curve` paces the whole animation.
class KeyframeAnimation : public Animation {
 public:
  KeyframeAnimation() = default;
  KeyframeAnimation(std::string keyPath, std::vector<AnimationValue> values, std::vector<double> keyTimes = {})
      : keyPath(std::move(keyPath)), values(std::move(values)), keyTimes(std::move(keyTimes)) {}
  std::shared_ptr<Animation> clone() const override { return std::make_shared<KeyframeAnimation>(*this); }

  std::string keyPath;
  std::vector<AnimationValue> values;
  std::vector<double> keyTimes;
  std::vector<AnimationCurve> curves;

  void applyAt(LayerState& state, double time, double duration) const override;
};

// Animations run together; each member's time is relative to the group's start and is
// cut off at the group's end.
class AnimationGroup : public Animation {
 public:
  std::shared_ptr<Animation> clone() const override;
  std::vector<std::shared_ptr<Animation>> animations;

  void applyAt(LayerState& state, double time, double duration) const override;
  void resolve(const LayerState& presentation, const LayerState& model) override;
};

// Implicit animation of layer property changes: between begin() and commit(), with a
// duration above 0, changes made through Layer setters animate from what was shown to the
// new value (the model changes at once). Transactions nest; the completion runs once, on
// a later turn, after every animation made inside has ended.
class Transaction {
 public:
  static void begin();
  static void commit();
  static void setAnimationDuration(double seconds);
  static void setAnimationCurve(AnimationCurve curve);
  static void setDisableActions(bool disable);
  static void setCompletion(std::function<void()> completion);
};

}  // namespace ui
