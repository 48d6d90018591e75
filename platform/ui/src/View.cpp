/*
 * Keeps each view's geometry in its layer and maintains an ordered tree of subviews with their
 * superview, window and owner links. Frame and bounds changes shift subviews by their autoresizing
 * masks and then flag layout. Tree changes send the will/did superview and window hooks in a fixed
 * order. Points and rects are converted through the root view's coordinate space, and hit testing
 * walks the tree from the front. Animation settings live on a shared context stack: each change
 * made while a context is on top reads its timing from it.
 */
#include "ui/View.h"

#include <algorithm>
#include <typeinfo>

#include "Internal.h"
#include "base/Log.h"
#include "ui/GestureRecognizer.h"
#include "ui/Host.h"
#include "ui/Window.h"

namespace ui {

View::View() : layer_(std::make_unique<Layer>(*this)) { detail::checkMainThread("View::View"); }

// The initial frame is set inside performWithoutAnimation, so a view built inside an animation
// block does not animate from an empty frame.
View::View(const gfx::Rect& frame) : View() {
  performWithoutAnimation([&] { View::setFrame(frame); });
}

View::~View() {
  // Clears each recognizer's back link so none keeps pointing at this destroyed view.
  for (auto& r : recognizers_) r->view_.reset();
}

// --- geometry ---

gfx::Rect View::frame() const { return layer_->model().frame(); }

// The layer stores its size as bounds and its place as the anchor point's position in the
// superview. For anchor (0.5, 0.5) and frame (10, 20, 100, 50) the position becomes (60, 45).
// Subviews are resized and layout is flagged only when the size really changes, not when only the
// origin moves.
void View::setFrame(const gfx::Rect& f) {
  const gfx::Size oldSize = bounds().size;
  const gfx::Point a = layer_->anchorPoint();
  // Keeps the bounds origin, so this view's own scroll offset survives a frame change.
  if (f.size != oldSize) layer_->setBounds({bounds().origin, f.size});
  layer_->setPosition({f.x() + a.x * f.width(), f.y() + a.y * f.height()});
  if (f.size != oldSize) {
    resizeSubviews(oldSize);
    setNeedsLayout();
    boundsSizeDidChange(oldSize);
  }
}

// Unlike setFrame, this can move the bounds origin without touching the position in the superview.
void View::setBounds(const gfx::Rect& b) {
  const gfx::Size oldSize = bounds().size;
  layer_->setBounds(b);
  if (b.size != oldSize) {
    resizeSubviews(oldSize);
    setNeedsLayout();
    boundsSizeDidChange(oldSize);
  }
}

void View::setCenter(gfx::Point c) { layer_->setPosition(c); }
void View::setTransform(const gfx::AffineTransform& t) { layer_->setAffineTransform(t); }
void View::setAlpha(double a) { layer_->setOpacity(a); }
void View::setHidden(bool h) { layer_->setHidden(h); }
void View::setClipsToBounds(bool c) { layer_->setMasksToBounds(c); }
void View::setBackgroundColor(const gfx::Color& c) { layer_->setBackgroundColor(c); }

namespace {
// Shares a size change among the flexible parts of one axis, in proportion to their sizes
// (equally when they are all zero).
void resizeAxis(double& start, double& length, double oldTotal, double newTotal, bool flexStart, bool flexLength,
                bool flexEnd) {
  // The end margin follows from the total, so only start and length are written back. Example:
  // total 100 to 200, start 10, length 80 (end 10), with flexible start and end. The sum is 20, so
  // start gains 100*10/20 = 50 and becomes 60, the length stays 80, and the end becomes 60.
  const double delta = newTotal - oldTotal;
  if (delta == 0 || !(flexStart || flexLength || flexEnd)) return;
  const double end = oldTotal - start - length;
  double sum = (flexStart ? start : 0) + (flexLength ? length : 0) + (flexEnd ? end : 0);
  const int count = int(flexStart) + int(flexLength) + int(flexEnd);
  auto share = [&](bool flex, double part) {
    if (!flex) return 0.0;
    // If every flexible part is zero, as with a zero-length flexible width alone, the change is
    // split equally among the flexible parts.
    return sum > 0 ? delta * part / sum : delta / count;
  };
  const double dStart = share(flexStart, start);
  const double dLength = share(flexLength, length);
  start += dStart;
  length += dLength;
}
}  // namespace

void View::resizeSubviews(gfx::Size oldSize) {
  if (!autoresizesSubviews_) return;
  const gfx::Size newSize = bounds().size;
  // Iterates over a copy, so a child's setFrame that changes this view's subviews cannot
  // invalidate the loop.
  for (auto& sub : std::vector<std::shared_ptr<View>>(subviews_)) {
    const unsigned m = sub->autoresizingMask_;
    if (m == AutoresizingNone) continue;
    gfx::Rect f = sub->frame();
    double x = f.x(), w = f.width(), y = f.y(), h = f.height();
    resizeAxis(x, w, oldSize.width, newSize.width, m & AutoresizingFlexibleLeftMargin, m & AutoresizingFlexibleWidth,
               m & AutoresizingFlexibleRightMargin);
    resizeAxis(y, h, oldSize.height, newSize.height, m & AutoresizingFlexibleTopMargin, m & AutoresizingFlexibleHeight,
               m & AutoresizingFlexibleBottomMargin);
    // Shrinking can drive a length below zero. It is clamped to 0 here, while the adjusted origin
    // is kept.
    sub->setFrame({x, y, std::max(0.0, w), std::max(0.0, h)});
  }
}

// --- tree ---

std::shared_ptr<Window> View::window() const {
  // The answer comes from the top of the superview chain. In this base version a view with no
  // superview reports no window.
  if (auto s = superview()) return s->window();
  return nullptr;
}

bool View::isDescendantOf(const View* view) const {
  if (!view) return false;
  // The view itself counts as its own descendant, so adding a view to itself is caught by the same
  // test.
  for (const View* v = this; v;) {
    if (v == view) return true;
    auto s = v->superview_.lock();
    v = s.get();
  }
  return false;
}

// The will pass runs before the tree changes and the did pass after. Each pass reaches this view
// and its owner before its subviews, depth first, over a snapshot of the subviews.
void View::notifyWindowChange(Window* oldWindow, Window* newWindow, bool will) {
  (void)oldWindow;
  if (will) {
    willMoveToWindow(newWindow);
    if (auto o = owner()) o->ownedViewWillMoveToWindow(*this, newWindow);
  } else {
    // Leaving every window stops what runs on the layer (completions get finished = false).
    if (!newWindow) layer_->removeAllAnimations();
    didMoveToWindow();
    if (auto o = owner()) o->ownedViewDidMoveToWindow(*this);
  }
  for (auto& sub : std::vector<std::shared_ptr<View>>(subviews_)) sub->notifyWindowChange(oldWindow, newWindow, will);
}

void View::insertSubviewAt(const std::shared_ptr<View>& view, size_t index) {
  detail::checkMainThread("View::addSubview");
  // Rejects null, self and any ancestor of this view, since any of these would form a cycle.
  if (!view || view.get() == this || isDescendantOf(view.get())) {
    base::logError("ui: refused to add a view to itself or to one of its descendants");
    return;
  }
  // The superview link is a weak_ptr taken from the shared_ptr that owns this view, so a view not
  // owned by a shared_ptr cannot become a superview.
  auto self = weak_from_this().lock();
  if (!self) {
    base::logError("ui: addSubview on a view that is not held by a shared_ptr");
    return;
  }
  auto oldSuper = view->superview();
  if (oldSuper.get() == this) {
    // A move among the siblings: no superview or window change.
    auto it = std::find(subviews_.begin(), subviews_.end(), view);
    subviews_.erase(it);
    // The index is clamped after the erase, so any index past the end puts the view at the front.
    subviews_.insert(subviews_.begin() + static_cast<std::ptrdiff_t>(std::min(index, subviews_.size())), view);
    requestRedraw();
    return;
  }
  auto keep = view;
  auto oldWindow = view->window();
  auto newWindow = window();
  const bool windowChanges = oldWindow != newWindow;
  // The order matters: will hooks run while the old tree is still in place, then the view is
  // unlinked from the old superview and linked here, then the did hooks run. The window
  // notifications are sent only when the old and new windows differ.
  view->willMoveToSuperview(this);
  if (windowChanges) view->notifyWindowChange(oldWindow.get(), newWindow.get(), true);
  if (oldSuper) {
    oldSuper->willRemoveSubview(*view);
    auto& siblings = oldSuper->subviews_;
    siblings.erase(std::remove(siblings.begin(), siblings.end(), view), siblings.end());
  }
  // The last subview is drawn and hit-tested in front, so a larger index places the view nearer
  // the front.
  subviews_.insert(subviews_.begin() + static_cast<std::ptrdiff_t>(std::min(index, subviews_.size())), view);
  view->superview_ = std::static_pointer_cast<View>(self);
  if (windowChanges) view->notifyWindowChange(oldWindow.get(), newWindow.get(), false);
  view->didMoveToSuperview();
  didAddSubview(*view);
  view->setNeedsLayout();
  setNeedsLayout();
}

void View::addSubview(const std::shared_ptr<View>& view) { insertSubviewAt(view, subviews_.size()); }

void View::insertSubview(const std::shared_ptr<View>& view, size_t index) { insertSubviewAt(view, index); }

// If the view is already a child, it is only reordered. When sibling is not found it goes to the
// back (index 0). For a new child with no matching sibling, it goes to the front instead.
void View::insertSubviewBelow(const std::shared_ptr<View>& view, const View* sibling) {
  if (view && view->superview().get() == this) {
    auto it = std::find(subviews_.begin(), subviews_.end(), view);
    subviews_.erase(it);
    auto s = std::find_if(subviews_.begin(), subviews_.end(), [&](auto& v) { return v.get() == sibling; });
    subviews_.insert(s == subviews_.end() ? subviews_.begin() : s, view);
    requestRedraw();
    return;
  }
  auto s = std::find_if(subviews_.begin(), subviews_.end(), [&](auto& v) { return v.get() == sibling; });
  insertSubviewAt(view, s == subviews_.end() ? subviews_.size() : size_t(s - subviews_.begin()));
}

// When sibling is not found, the view goes to the front whether it is a new child or an existing
// one being reordered.
void View::insertSubviewAbove(const std::shared_ptr<View>& view, const View* sibling) {
  if (view && view->superview().get() == this) {
    auto it = std::find(subviews_.begin(), subviews_.end(), view);
    subviews_.erase(it);
    auto s = std::find_if(subviews_.begin(), subviews_.end(), [&](auto& v) { return v.get() == sibling; });
    subviews_.insert(s == subviews_.end() ? subviews_.end() : s + 1, view);
    requestRedraw();
    return;
  }
  auto s = std::find_if(subviews_.begin(), subviews_.end(), [&](auto& v) { return v.get() == sibling; });
  insertSubviewAt(view, s == subviews_.end() ? subviews_.size() : size_t(s - subviews_.begin()) + 1);
}

// The end of subviews_ is the front, and hitTest checks it first.
void View::bringSubviewToFront(const View* view) {
  auto it = std::find_if(subviews_.begin(), subviews_.end(), [&](auto& v) { return v.get() == view; });
  if (it == subviews_.end()) return;
  auto v = *it;
  subviews_.erase(it);
  subviews_.push_back(v);
  requestRedraw();
}

void View::sendSubviewToBack(const View* view) {
  auto it = std::find_if(subviews_.begin(), subviews_.end(), [&](auto& v) { return v.get() == view; });
  if (it == subviews_.end()) return;
  auto v = *it;
  subviews_.erase(it);
  subviews_.insert(subviews_.begin(), v);
  requestRedraw();
}

// keep holds this view alive once the superview's vector drops its reference. The hooks run in the
// same order as in insertSubviewAt.
void View::removeFromSuperview() {
  detail::checkMainThread("View::removeFromSuperview");
  auto sup = superview();
  if (!sup) return;
  auto keep = shared();
  auto oldWindow = window();
  willMoveToSuperview(nullptr);
  if (oldWindow) notifyWindowChange(oldWindow.get(), nullptr, true);
  sup->willRemoveSubview(*this);
  auto& siblings = sup->subviews_;
  siblings.erase(std::remove(siblings.begin(), siblings.end(), keep), siblings.end());
  superview_.reset();
  if (oldWindow) notifyWindowChange(oldWindow.get(), nullptr, false);
  didMoveToSuperview();
  sup->setNeedsLayout();
}

// Searches depth first, checking this view before its subviews, and returns the first match in
// subview order.
std::shared_ptr<View> View::viewWithTag(int tag) {
  if (tag_ == tag) return shared();
  for (auto& s : subviews_)
    if (auto v = s->viewWithTag(tag)) return v;
  return nullptr;
}

// --- coordinates ---

gfx::AffineTransform View::transformToRoot() const {
  // Composes each view's transform to its superview, stopping below the root, so the result maps
  // this view's coordinates to the root view's. The root's own transform is not included.
  gfx::AffineTransform t;
  for (const View* v = this;;) {
    auto s = v->superview_.lock();
    if (!s) break;
    t = t.concat(v->layer_->model().toSuperlayer());
    v = s.get();
  }
  return t;
}

// Maps through root coordinates. With no other view, or when the other's transform cannot be
// inverted (for example, a zero scale), the point is returned in root coordinates.
gfx::Point View::convertPointTo(gfx::Point p, const View* other) const {
  gfx::Point q = transformToRoot().apply(p);
  if (!other) return q;
  auto inv = other->transformToRoot().inverted();
  return inv ? inv->apply(q) : q;
}

gfx::Point View::convertPointFrom(gfx::Point p, const View* other) const {
  gfx::Point q = other ? other->transformToRoot().apply(p) : p;
  auto inv = transformToRoot().inverted();
  return inv ? inv->apply(q) : q;
}

gfx::Rect View::convertRectTo(const gfx::Rect& r, const View* other) const {
  gfx::AffineTransform t = transformToRoot();
  if (other) {
    if (auto inv = other->transformToRoot().inverted()) t = t.concat(*inv);
  }
  return r.applying(t);
}

// When this view's transform cannot be inverted, the rect stays in root coordinates.
gfx::Rect View::convertRectFrom(const gfx::Rect& r, const View* other) const {
  gfx::AffineTransform t = other ? other->transformToRoot() : gfx::AffineTransform();
  if (auto inv = transformToRoot().inverted()) t = t.concat(*inv);
  return r.applying(t);
}

// --- layout and display ---

void View::setNeedsLayout() {
  needsLayout_ = true;
  requestRedraw();
}

// Runs top down: a parent's layoutSubviews sets child frames before the children lay themselves
// out.
void View::layoutIfNeeded() {
  layoutOwnIfNeeded();
  for (auto& sub : std::vector<std::shared_ptr<View>>(subviews_)) sub->layoutIfNeeded();
}

void View::layoutOwnIfNeeded() {
  detail::checkMainThread("View::layoutIfNeeded");
  if (needsLayout_) {
    // The flag is cleared before layoutSubviews runs, so a setNeedsLayout made during layout stays
    // set for the next pass.
    needsLayout_ = false;
    layoutSubviews();
  }
}

// The base version keeps the current size, so sizeToFit on a plain view changes nothing.
gfx::Size View::sizeThatFits(gfx::Size) const { return bounds().size; }

void View::sizeToFit() {
  gfx::Size s = sizeThatFits(bounds().size);
  gfx::Rect f = frame();
  setFrame({f.origin, s});
}

void View::setNeedsDisplay() { requestRedraw(); }
// The rect is ignored and the whole view is redrawn.
void View::setNeedsDisplayInRect(const gfx::Rect&) { requestRedraw(); }
void View::draw(gfx::Canvas&, const gfx::Rect&) {}

// --- hit testing ---

bool View::pointInside(gfx::Point p, const Event*) const { return bounds().contains(p); }

std::shared_ptr<View> View::hitTest(gfx::Point p, const Event* event) {
  // Hidden, nearly transparent (alpha under 0.01), non-interactive or layer-blocked views take no
  // touches, and neither do their subviews.
  if (!userInteractionEnabled_ || isHidden() || alpha() < 0.01 || layer_->blocksInteraction()) return nullptr;
  if (!pointInside(p, event)) return nullptr;
  auto subs = subviews_;
  // Goes front to back over a copy. Each child gets the point in its own coordinates, and a child
  // whose transform cannot be inverted is skipped.
  for (auto it = subs.rbegin(); it != subs.rend(); ++it) {
    auto inv = (*it)->layer_->model().toSuperlayer().inverted();
    if (!inv) continue;
    if (auto hit = (*it)->hitTest(inv->apply(p), event)) return hit;
  }
  return shared();
}

// --- gesture recognizers ---

void View::addGestureRecognizer(const std::shared_ptr<GestureRecognizer>& r) {
  detail::checkMainThread("View::addGestureRecognizer");
  if (!r) return;
  // A recognizer belongs to one view at a time: adding it elsewhere takes it off its old view, and
  // adding it again to the same view does nothing.
  if (auto old = r->view()) {
    if (old.get() == this) return;
    old->removeGestureRecognizer(r.get());
  }
  r->view_ = shared();
  recognizers_.push_back(r);
}

void View::removeGestureRecognizer(const GestureRecognizer* r) {
  detail::checkMainThread("View::removeGestureRecognizer");
  auto it = std::find_if(recognizers_.begin(), recognizers_.end(), [&](auto& x) { return x.get() == r; });
  if (it == recognizers_.end()) return;
  // keep holds the recognizer alive past the erase, so its link can be cleared and its state
  // reset.
  auto keep = *it;
  recognizers_.erase(it);
  keep->view_.reset();
  keep->reset();
}

// --- responder chain ---

void View::setOwner(std::weak_ptr<ViewOwner> owner) {
  // Clears the old owner's back link only if it still points here, so another view it now owns is
  // left alone.
  if (auto old = owner_.lock()) {
    if (old->ownedView_.lock().get() == this) old->ownedView_.reset();
  }
  owner_ = std::move(owner);
  if (auto now = owner_.lock()) now->ownedView_ = shared();
}

// An owner passes events to its view's superview, so the chain runs view, owner, superview.
Responder* ViewOwner::nextResponder() const {
  auto v = ownedView_.lock();
  return v ? v->superview().get() : nullptr;
}

Responder* View::nextResponder() const {
  if (auto o = owner_.lock()) return o.get();
  return superview_.lock().get();
}

std::string View::className() const { return detail::demangledClassName(typeid(*this)); }

// --- animation ---

void View::animate(double duration, double delay, AnimationOptions options, const std::function<void()>& animations,
                   std::function<void(bool)> completion) {
  detail::checkMainThread("View::animate");
  // Changes made inside animations read this context from the top of the stack. Negative duration
  // and delay are clamped to 0.
  detail::AnimationContext ctx;
  ctx.kind = detail::AnimationContext::Kind::Block;
  ctx.duration = std::max(0.0, duration);
  ctx.delay = std::max(0.0, delay);
  ctx.curve = options.curve;
  ctx.allowUserInteraction = options.allowUserInteraction;
  ctx.tracker = std::make_shared<detail::CompletionTracker>();
  ctx.tracker->done = std::move(completion);
  auto tracker = ctx.tracker;
  detail::contextStack().push_back(std::move(ctx));
  if (animations) animations();
  detail::contextStack().pop_back();
  // The context is popped before the tracker is committed, so code run from the commit is not
  // inside this block.
  tracker->commit();
}

void View::animate(double duration, const std::function<void()>& animations, std::function<void(bool)> completion) {
  animate(duration, 0, AnimationOptions{}, animations, std::move(completion));
}

namespace {
// Only the top context counts. Inside an animate or performWithoutAnimation nested in a named
// block, these setters log and do nothing.
detail::AnimationContext* topNamed(const char* what) {
  auto& stack = detail::contextStack();
  if (stack.empty() || stack.back().kind != detail::AnimationContext::Kind::Named) {
    base::logError(std::string("ui: ") + what + " outside beginAnimations/commitAnimations");
    return nullptr;
  }
  return &stack.back();
}
}  // namespace

void View::beginAnimations(const std::string& name) {
  detail::checkMainThread("View::beginAnimations");
  detail::AnimationContext ctx;
  ctx.kind = detail::AnimationContext::Kind::Named;
  // The default duration of a named block is 0.2 seconds.
  ctx.duration = 0.2;
  ctx.name = name;
  ctx.tracker = std::make_shared<detail::CompletionTracker>();
  detail::contextStack().push_back(std::move(ctx));
}

void View::setAnimationDuration(double s) {
  if (auto* c = topNamed("setAnimationDuration")) c->duration = std::max(0.0, s);
}
void View::setAnimationDelay(double s) {
  if (auto* c = topNamed("setAnimationDelay")) c->delay = std::max(0.0, s);
}
void View::setAnimationCurve(AnimationCurve curve) {
  if (auto* c = topNamed("setAnimationCurve")) c->curve = curve;
}
void View::setAnimationAllowsUserInteraction(bool allow) {
  if (auto* c = topNamed("setAnimationAllowsUserInteraction")) c->allowUserInteraction = allow;
}
void View::setAnimationDidStop(std::function<void(const std::string&, bool)> didStop) {
  if (auto* c = topNamed("setAnimationDidStop")) {
    std::string name = c->name;
    // The block's name is captured now, and the callback receives it with the finished flag.
    c->tracker->done = didStop ? [didStop, name](bool f) { didStop(name, f); } : std::function<void(bool)>();
  }
}

void View::commitAnimations() {
  detail::checkMainThread("View::commitAnimations");
  auto* c = topNamed("commitAnimations");
  if (!c) return;
  auto tracker = c->tracker;
  // The values are copied because pop_back destroys the context that c points into.
  const double duration = c->duration, delay = c->delay;
  const AnimationCurve curve = c->curve;
  const bool allowUI = c->allowUserInteraction;
  detail::contextStack().pop_back();
  // The block's timing applies to every change made inside it, whenever it was set.
  auto deferred = std::move(tracker->deferred);
  for (auto& [weakOwner, id] : deferred) {
    // Entries whose owner has gone are skipped. Each owner is treated as a View.
    if (auto owner = weakOwner.lock())
      static_cast<View&>(*owner).layer().retimeEntry(id, duration, delay, curve, allowUI);
  }
  tracker->commit();
}

void View::performWithoutAnimation(const std::function<void()>& changes) {
  detail::AnimationContext ctx;
  // A Disabled context on top makes changes inside it apply at once, even within an outer
  // animation block.
  ctx.kind = detail::AnimationContext::Kind::Disabled;
  detail::contextStack().push_back(std::move(ctx));
  if (changes) changes();
  detail::contextStack().pop_back();
}

bool View::areAnimationsEnabled() { return detail::animationsEnabled(); }
void View::setAnimationsEnabled(bool enabled) { detail::setAnimationsEnabledFlag(enabled); }

}  // namespace ui
