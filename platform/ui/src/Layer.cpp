/*
 * Keeps a layer's model state and a list of animation entries, and computes the presentation state
 * by applying the live entries to a copy of the model at a given time. Property setters pass
 * through change, which, inside an animating context, adds an implicit BasicAnimation from the
 * presented value to the new model value. addAnimation adds explicit ones. Each entry ends at most
 * once, guarded by its ended flag: through a scheduled run-loop callback, through removal, or when
 * the layer is destroyed. Ending lowers the global running count and reports to the entry's
 * CompletionTracker. Entries made in a Named context are recorded in the tracker instead of
 * scheduled, for retimeEntry to time later.
 */
#include "ui/Layer.h"

#include <algorithm>

#include "Internal.h"
#include "base/Clock.h"
#include "base/RunLoop.h"
#include "ui/Compositor.h"
#include "ui/Host.h"
#include "ui/View.h"

namespace ui {

struct LayerAnimationEntry {
  unsigned long id = 0;
  std::string key;
  std::string implicitKeyPath;  // set for animations made by property changes
  std::shared_ptr<Animation> animation;
  double begin = 0;
  double duration = 0;
  // A superseded entry no longer affects the presentation but still ends and reports on schedule.
  bool superseded = false;
  bool ended = false;
  bool blocksInteraction = false;
  std::shared_ptr<detail::CompletionTracker> tracker;
};

namespace {
// Ids are shared by all layers and start at 1, so 0 never names an entry.
unsigned long gNextEntryId = 1;
}

// Moves the anchor point to the origin, applies the transform, then moves it to position. Example:
// bounds 100x50, anchor (0.5, 0.5) and position (200, 100) map the point (50, 25) to (200, 100).
gfx::AffineTransform LayerState::toSuperlayer() const {
  const double ax = bounds.x() + anchorPoint.x * bounds.width();
  const double ay = bounds.y() + anchorPoint.y * bounds.height();
  return gfx::AffineTransform::translation(-ax, -ay)
      .concat(transform.affine())
      .concat(gfx::AffineTransform::translation(position.x, position.y));
}

gfx::Rect LayerState::frame() const {
  const double w = bounds.width(), h = bounds.height();
  // Example with an identity transform: the same layer gives the frame (150, 75, 100, 50).
  gfx::Rect local(-anchorPoint.x * w, -anchorPoint.y * h, w, h);
  gfx::AffineTransform t = transform.affine();
  gfx::Rect r = t.isIdentity() ? local : local.applying(t);
  return r.offsetBy(position.x, position.y);
}

Layer::Layer(View& owner) : owner_(owner) {}

Layer::~Layer() {
  // The list is moved out first, and each entry not yet ended reports to its tracker as not
  // finished.
  auto entries = std::move(entries_);
  for (auto& e : entries) {
    if (!e->ended) {
      e->ended = true;
      --detail::runningAnimationCount();
      if (e->tracker) e->tracker->entryEnded(false);
    }
  }
}

LayerState Layer::presentation() const { return presentationAt(base::Clock::now()); }

// Entries apply in list order, so a later entry on the same property overrides an earlier one.
LayerState Layer::presentationAt(double now) const {
  LayerState s = model_;
  for (const auto& e : entries_) {
    if (e->superseded) continue;
    double t = now - e->begin;
    const FillMode fill = e->animation->fillMode;
    // Before its begin (during a delay), an entry shows only with backwards fill, clamped to time
    // 0. After its duration it shows only with forwards fill, clamped to the end.
    if (t < 0) {
      if (fill != FillMode::Backwards && fill != FillMode::Both) continue;
      t = 0;
    } else if (t >= e->duration) {
      const bool forwards = fill == FillMode::Forwards || fill == FillMode::Both;
      if (!forwards) continue;
      t = e->duration;
    }
    e->animation->applyAt(s, t, e->duration);
  }
  return s;
}

template <class F>
void Layer::change(const char* keyPath, F&& mutate) {
  detail::checkMainThread("Layer setter");
  if (detail::animatingContext()) {
    // The start value is read from the presentation before the model changes, so a new animation
    // starts from what is on screen, even in the middle of another one. Nothing is added unless
    // both values can be read and they differ.
    auto from = detail::readKeyPath(presentation(), keyPath);
    mutate(model_);
    auto to = detail::readKeyPath(model_, keyPath);
    if (from && to && !(*from == *to)) addImplicitAnimation(keyPath, *from, *to);
  } else {
    mutate(model_);
  }
  requestRedraw();
}

void Layer::setBounds(const gfx::Rect& r) {
  change("bounds", [&](LayerState& s) { s.bounds = r; });
}
void Layer::setPosition(gfx::Point p) {
  change("position", [&](LayerState& s) { s.position = p; });
}
void Layer::setAnchorPoint(gfx::Point p) {
  change("anchorPoint", [&](LayerState& s) { s.anchorPoint = p; });
}
void Layer::setTransform(const gfx::Transform3D& t) {
  change("transform", [&](LayerState& s) { s.transform = t; });
}
void Layer::setSublayerTransform(const gfx::Transform3D& t) {
  change("sublayerTransform", [&](LayerState& s) { s.sublayerTransform = t; });
}
void Layer::setOpacity(double o) {
  change("opacity", [&](LayerState& s) { s.opacity = o; });
}
void Layer::setHidden(bool h) {
  change("hidden", [&](LayerState& s) { s.hidden = h; });
}
void Layer::setMasksToBounds(bool m) {
  change("masksToBounds", [&](LayerState& s) { s.masksToBounds = m; });
}
void Layer::setDoubleSided(bool d) {
  change("doubleSided", [&](LayerState& s) { s.doubleSided = d; });
}
void Layer::setBackgroundColor(const gfx::Color& c) {
  change("backgroundColor", [&](LayerState& s) { s.backgroundColor = c; });
}
void Layer::setCornerRadius(double r) {
  change("cornerRadius", [&](LayerState& s) { s.cornerRadius = r; });
}
void Layer::setBorderWidth(double w) {
  change("borderWidth", [&](LayerState& s) { s.borderWidth = w; });
}
void Layer::setBorderColor(const gfx::Color& c) {
  change("borderColor", [&](LayerState& s) { s.borderColor = c; });
}
void Layer::setShadowColor(const gfx::Color& c) {
  change("shadowColor", [&](LayerState& s) { s.shadowColor = c; });
}
void Layer::setShadowOpacity(double o) {
  change("shadowOpacity", [&](LayerState& s) { s.shadowOpacity = o; });
}
void Layer::setShadowRadius(double r) {
  change("shadowRadius", [&](LayerState& s) { s.shadowRadius = r; });
}
void Layer::setShadowOffset(gfx::Size o) {
  change("shadowOffset", [&](LayerState& s) { s.shadowOffset = o; });
}
void Layer::setShadowPath(std::optional<gfx::Path> path) {
  change("shadowPath", [&](LayerState& s) { s.shadowPath = std::move(path); });
}
void Layer::setContents(gfx::Image image) {
  change("contents", [&](LayerState& s) { s.contents = std::move(image); });
}

void Layer::addImplicitAnimation(const std::string& keyPath, const AnimationValue& from, const AnimationValue& to) {
  const detail::AnimationContext* ctx = detail::animatingContext();
  if (!ctx) return;
  // A view still being built (not yet held by a shared pointer) takes its values at once:
  // nobody sees it yet, and nothing could reach it to end the animation, whose block would
  // then never complete.
  if (owner_.weak_from_this().expired()) return;
  // Timing comes from the innermost animating context.
  auto anim = std::make_shared<BasicAnimation>(keyPath, from, to);
  anim->duration = ctx->duration;
  anim->delay = ctx->delay;
  anim->curve = ctx->curve;
  // Backwards fill during a delay holds the old value on screen instead of jumping to the new
  // model value.
  anim->fillMode = ctx->delay > 0 ? FillMode::Backwards : FillMode::Removed;

  // A newer change of the same property takes over from what is shown now; the older
  // animation still ends (and completes) at its own time.
  std::string key = keyPath;
  for (auto& e : entries_) {
    if (e->implicitKeyPath == keyPath) e->superseded = true;
  }
  auto taken = [&](const std::string& k) {
    return std::any_of(entries_.begin(), entries_.end(), [&](auto& e) { return e->key == k; });
  };
  // Keys stay unique per layer: "opacity", then "opacity-2", "opacity-3" and so on.
  for (int n = 2; taken(key); ++n) key = keyPath + "-" + std::to_string(n);

  auto e = std::make_shared<LayerAnimationEntry>();
  e->id = gNextEntryId++;
  e->key = key;
  e->implicitKeyPath = keyPath;
  e->animation = anim;
  e->begin = base::Clock::now() + ctx->delay;
  e->duration = ctx->duration;
  // The entry joins the context's tracker, so the block's completion waits for it.
  e->blocksInteraction = !ctx->allowUserInteraction;
  e->tracker = ctx->tracker;
  if (e->tracker) ++e->tracker->pending;
  entries_.push_back(e);
  ++detail::runningAnimationCount();
  // In a Named block the entry is only recorded; its end is not scheduled here.
  if (ctx->kind == detail::AnimationContext::Kind::Named && e->tracker) {
    e->tracker->deferred.emplace_back(owner_.weak_from_this(), e->id);
  } else {
    scheduleEnd(e);
  }
}

// An unknown id does nothing. A duration of 0 or less ends the entry at once as finished.
void Layer::retimeEntry(unsigned long id, double duration, double delay, AnimationCurve curve, bool allowUI) {
  auto it = std::find_if(entries_.begin(), entries_.end(), [id](auto& e) { return e->id == id; });
  if (it == entries_.end()) return;
  auto e = *it;
  if (duration <= 0) {
    entryReachedEnd(id);
    return;
  }
  // The cast relies on the entry holding a BasicAnimation, as implicit entries do.
  auto anim = std::static_pointer_cast<BasicAnimation>(e->animation);
  anim->duration = duration;
  anim->delay = delay;
  anim->curve = curve;
  anim->fillMode = delay > 0 ? FillMode::Backwards : FillMode::Removed;
  e->duration = duration;
  e->begin = base::Clock::now() + delay;
  e->blocksInteraction = !allowUI;
  scheduleEnd(e);
}

void Layer::addAnimation(const Animation& animation, const std::string& requestedKey) {
  detail::checkMainThread("Layer::addAnimation");
  auto copy = animation.clone();
  // The copy resolves its values against both the presented and the model state, so later changes
  // to the caller's animation have no effect on it.
  copy->resolve(presentation(), model_);
  std::string key = requestedKey;
  if (key.empty()) key = "animation-" + std::to_string(++uniqueKey_);
  for (size_t i = 0; i < entries_.size(); ++i) {
    // An animation under the same key is replaced, and the old one ends as not finished.
    if (entries_[i]->key == key) {
      removeEntryAt(i, false);
      break;
    }
  }
  auto e = std::make_shared<LayerAnimationEntry>();
  e->id = gNextEntryId++;
  e->key = key;
  e->animation = copy;
  e->begin = base::Clock::now() + copy->delay;
  // Only the entry's timing falls back to 0.25 s; the copy keeps its own duration.
  e->duration = copy->duration > 0 ? copy->duration : 0.25;
  e->tracker = std::make_shared<detail::CompletionTracker>();
  // A tracker of its own, already committed with one pending entry, so it fires when this entry
  // ends.
  e->tracker->pending = 1;
  e->tracker->committed = true;
  std::weak_ptr<AnimationDelegate> delegate = copy->delegate;
  if (!delegate.expired()) {
    std::shared_ptr<Animation> held = copy;
    e->tracker->done = [delegate, held](bool finished) {
      if (auto d = delegate.lock()) d->animationDidStopFinished(*held, finished);
    };
    // The start callback is posted to a later turn, not called from inside addAnimation.
    base::RunLoop::main().post([delegate, held] {
      if (auto d = delegate.lock()) d->animationDidStart(*held);
    });
  }
  entries_.push_back(e);
  ++detail::runningAnimationCount();
  scheduleEnd(e);
  requestRedraw();
}

void Layer::scheduleEnd(const std::shared_ptr<LayerAnimationEntry>& e) {
  std::weak_ptr<Responder> weakOwner = owner_.weak_from_this();
  const unsigned long id = e->id;
  // The delay is clamped at 0. The callback holds the owner weakly and finds the entry by id, so
  // it does nothing once the view is gone or the entry was removed.
  const double due = std::max(0.0, e->begin + e->duration - base::Clock::now());
  base::RunLoop::main().performAfter(nullptr, due, [weakOwner, id] {
    if (auto owner = weakOwner.lock()) static_cast<View&>(*owner).layer().entryReachedEnd(id);
  });
}

void Layer::entryReachedEnd(unsigned long id) {
  auto it = std::find_if(entries_.begin(), entries_.end(), [id](auto& e) { return e->id == id; });
  if (it == entries_.end()) return;
  auto e = *it;
  // An entry kept after completion stays listed but shows only with forwards fill; its ended flag
  // stops it from being counted again.
  if (e->animation->removedOnCompletion) entries_.erase(it);
  if (!e->ended) {
    e->ended = true;
    --detail::runningAnimationCount();
    if (e->tracker) e->tracker->entryEnded(true);
  }
  requestRedraw();
}

// Removal always reports the given finished flag, unless the entry had already ended.
void Layer::removeEntryAt(size_t index, bool finished) {
  auto e = entries_[index];
  entries_.erase(entries_.begin() + static_cast<std::ptrdiff_t>(index));
  if (!e->ended) {
    e->ended = true;
    --detail::runningAnimationCount();
    if (e->tracker) e->tracker->entryEnded(finished);
  }
  requestRedraw();
}

void Layer::removeAnimation(const std::string& key) {
  detail::checkMainThread("Layer::removeAnimation");
  for (size_t i = 0; i < entries_.size(); ++i) {
    if (entries_[i]->key == key) {
      removeEntryAt(i, false);
      return;
    }
  }
}

void Layer::removeAllAnimations() {
  detail::checkMainThread("Layer::removeAllAnimations");
  while (!entries_.empty()) removeEntryAt(entries_.size() - 1, false);
}

std::shared_ptr<const Animation> Layer::animationForKey(const std::string& key) const {
  for (auto& e : entries_)
    if (e->key == key) return e->animation;
  return nullptr;
}

std::vector<std::string> Layer::animationKeys() const {
  std::vector<std::string> keys;
  for (auto& e : entries_) keys.push_back(e->key);
  return keys;
}

bool Layer::blocksInteraction() const {
  // Ended entries kept after completion no longer block interaction.
  return std::any_of(entries_.begin(), entries_.end(), [](auto& e) { return e->blocksInteraction && !e->ended; });
}

void Layer::renderInContext(gfx::Canvas& canvas) { renderViewContents(owner_, canvas, RenderValues::Model); }

}  // namespace ui
