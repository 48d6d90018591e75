/*
 * Evaluates layer animations and the transactions that start them. Easing curves map progress
 * through cubic Béziers. Basic and keyframe animations interpolate typed values and write them
 * into a LayerState through named key paths; a group times each child by its own delay, duration
 * and fill mode. Transactions push timing contexts onto one process-wide stack, used on the main
 * thread only. Each transaction owns a CompletionTracker whose handler is posted to the main run
 * loop once the transaction is committed and every tracked entry has ended.
 */
#include "ui/Animation.h"

#include <cxxabi.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <typeinfo>

#include "Internal.h"
#include "base/Dispatch.h"
#include "base/Log.h"
#include "base/RunLoop.h"
#include "ui/Layer.h"

namespace ui {

namespace {

// The cubic Bezier from (0,0) to (1,1) with control points (x1,y1), (x2,y2): y for x.
double bezier(double x1, double y1, double x2, double y2, double x) {
  // One coordinate of the curve at parameter t, with the endpoints fixed at 0 and 1.
  auto coord = [](double a1, double a2, double t) {
    double u = 1 - t;
    return 3 * u * u * t * a1 + 3 * u * t * t * a2 + t * t * t;
  };
  // Bisects t in [0,1], starting from t = x, until the curve's x is within 1e-9 of the target.
  // This relies on x(t) rising with t, which holds when x1 and x2 lie in [0,1] as in
  // evaluateCurve. Sixty halvings are enough to reach double precision. For EaseInOut at x = 0.5,
  // coord(0.42, 0.58, 0.5) is exactly 0.5, so the loop stops at once and y is 0.5.
  double lo = 0, hi = 1, t = x;
  for (int i = 0; i < 60; ++i) {
    double cx = coord(x1, x2, t);
    if (std::fabs(cx - x) < 1e-9) break;
    if (cx < x)
      lo = t;
    else
      hi = t;
    t = (lo + hi) / 2;
  }
  return coord(y1, y2, t);
}

double lerp(double a, double b, double t) { return a + (b - a) * t; }

// A 2D affine matrix split into scales, a rotation in radians and a translation.
struct Decomposed {
  double sx, sy, angle, tx, ty;
};

// sx is the length of the first column (a, b) and angle is its direction. sy is the second column
// projected onto the rotated y axis; any shear is dropped. A 90° rotation (a=0, b=1, c=-1, d=0)
// gives sx=1, angle=π/2, sy=0·0−(−1)·1=1.
Decomposed decompose(const gfx::AffineTransform& m) {
  Decomposed d{};
  d.sx = std::hypot(m.a, m.b);
  d.angle = std::atan2(m.b, m.a);
  double c = std::cos(d.angle), s = std::sin(d.angle);
  d.sy = m.d * c - m.c * s;
  d.tx = m.tx;
  d.ty = m.ty;
  return d;
}

// Rebuilds the matrix from scale concatenated with rotation, then sets the translation directly.
gfx::AffineTransform recompose(const Decomposed& d) {
  gfx::AffineTransform m = gfx::AffineTransform::scale(d.sx, d.sy).concat(gfx::AffineTransform::rotation(d.angle));
  m.tx = d.tx;
  m.ty = d.ty;
  return m;
}

// Two affine transforms are interpolated part by part, so a rotation turns through its angle
// instead of the matrix entries being blended. Any other pair blends all 16 entries linearly.
gfx::Transform3D interpolateTransform(const gfx::Transform3D& a, const gfx::Transform3D& b, double t) {
  if (a.isAffine() && b.isAffine()) {
    Decomposed da = decompose(a.affine()), db = decompose(b.affine());
    // Turn the short way round.
    double delta = db.angle - da.angle;
    // From 170° to −170°, delta is −340°, so db.angle gains 360° to become 190°. The turn is then
    // 20° rather than 340°.
    if (delta > M_PI + 1e-9) db.angle -= 2 * M_PI;
    if (delta < -M_PI - 1e-9) db.angle += 2 * M_PI;
    Decomposed r{lerp(da.sx, db.sx, t), lerp(da.sy, db.sy, t), lerp(da.angle, db.angle, t), lerp(da.tx, db.tx, t),
                 lerp(da.ty, db.ty, t)};
    return gfx::Transform3D::fromAffine(recompose(r));
  }
  gfx::Transform3D r;
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 4; ++j) r.m[i][j] = lerp(a.m[i][j], b.m[i][j], t);
  return r;
}

// A child with zero or negative duration takes the group's duration.
double effectiveDuration(const Animation& a, double inherited) { return a.duration > 0 ? a.duration : inherited; }

bool fillsBackwards(FillMode f) { return f == FillMode::Backwards || f == FillMode::Both; }
bool fillsForwards(FillMode f) { return f == FillMode::Forwards || f == FillMode::Both; }

}  // namespace

// Clamps t to [0,1]. The eased curves are Béziers with the control points shown; a value outside
// the listed cases is treated as linear.
double evaluateCurve(AnimationCurve curve, double t) {
  t = std::clamp(t, 0.0, 1.0);
  switch (curve) {
    case AnimationCurve::Linear:
      return t;
    case AnimationCurve::EaseIn:
      return bezier(0.42, 0, 1, 1, t);
    case AnimationCurve::EaseOut:
      return bezier(0, 0, 0.58, 1, t);
    case AnimationCurve::EaseInOut:
      return bezier(0.42, 0, 0.58, 1, t);
  }
  return t;
}

// --- BasicAnimation ---

void BasicAnimation::resolve(const LayerState& presentation, const LayerState& model) {
  // Missing endpoints are filled in: from comes from the presentation (on-screen) state and to
  // from the model state. Both stay empty for an unknown key path, and applyAt then writes
  // nothing.
  if (!from) from = detail::readKeyPath(presentation, keyPath);
  if (!to) to = detail::readKeyPath(model, keyPath);
}

void BasicAnimation::applyAt(LayerState& state, double time, double dur) const {
  if (!from || !to) return;
  // Zero duration jumps straight to the end (p = 1).
  double p = dur > 0 ? std::clamp(time / dur, 0.0, 1.0) : 1.0;
  detail::writeKeyPath(state, keyPath, detail::interpolate(*from, *to, evaluateCurve(curve, p)));
}

// --- KeyframeAnimation ---

void KeyframeAnimation::applyAt(LayerState& state, double time, double dur) const {
  // No values means nothing is written; a single value is written as a constant.
  if (values.empty()) return;
  if (values.size() == 1) {
    detail::writeKeyPath(state, keyPath, values.front());
    return;
  }
  double p = dur > 0 ? std::clamp(time / dur, 0.0, 1.0) : 1.0;
  // The single curve eases the whole run only when there are no per-segment curves; otherwise each
  // segment is eased at its own step below.
  if (curves.empty()) p = evaluateCurve(curve, p);
  const size_t n = values.size();
  // keyTimes are used only when there is one per value; otherwise the times are spaced evenly, so
  // three values give 0, 0.5 and 1.
  auto keyTime = [&](size_t i) {
    if (keyTimes.size() == n) return keyTimes[i];
    return double(i) / double(n - 1);
  };
  // Advances seg while the next key time has been reached, stopping at segment n−2 so seg+1 stays
  // in range. With three even values and p=0.7: keyTime(1)=0.5 ≤ 0.7, so seg=1. Then t0=0.5, t1=1
  // and local=0.4.
  size_t seg = 0;
  while (seg + 2 < n && p >= keyTime(seg + 1)) ++seg;
  double t0 = keyTime(seg), t1 = keyTime(seg + 1);
  // Equal key times would divide by zero, so such a segment counts as complete.
  double local = t1 > t0 ? std::clamp((p - t0) / (t1 - t0), 0.0, 1.0) : 1.0;
  // When there are fewer curves than segments, the last curve is reused.
  if (!curves.empty()) local = evaluateCurve(curves[std::min(seg, curves.size() - 1)], local);
  detail::writeKeyPath(state, keyPath, detail::interpolate(values[seg], values[seg + 1], local));
}

// --- AnimationGroup ---

std::shared_ptr<Animation> AnimationGroup::clone() const {
  // The copy gets cloned children, so resolving the copy fills in its own children's endpoints and
  // leaves the original's untouched.
  auto g = std::make_shared<AnimationGroup>(*this);
  for (auto& a : g->animations)
    if (a) a = a->clone();
  return g;
}

void AnimationGroup::resolve(const LayerState& presentation, const LayerState& model) {
  for (auto& a : animations)
    if (a) a->resolve(presentation, model);
}

void AnimationGroup::applyAt(LayerState& state, double time, double dur) const {
  for (auto& a : animations) {
    if (!a) continue;
    double d = effectiveDuration(*a, dur);
    double t = time - a->delay;
    if (t < 0) {
      if (!fillsBackwards(a->fillMode)) continue;
      t = 0;
    } else if (t > d) {
      if (!fillsForwards(a->fillMode)) continue;
      t = d;
    }
    a->applyAt(state, t, d);
  }
}

// --- Transaction ---

void Transaction::begin() {
  // A new transaction inherits timing from the context beneath it and gets a tracker of its own.
  detail::checkMainThread("Transaction::begin");
  auto& stack = detail::contextStack();
  detail::AnimationContext ctx;
  if (!stack.empty()) {
    // Inherit the enclosing block's timing.
    const auto& outer = stack.back();
    ctx.duration = outer.duration;
    ctx.delay = outer.delay;
    ctx.curve = outer.curve;
    ctx.allowUserInteraction = outer.allowUserInteraction;
    // An enclosing Disabled-kind block also turns actions off for everything nested inside it.
    ctx.disableActions = outer.disableActions || outer.kind == detail::AnimationContext::Kind::Disabled;
  }
  ctx.kind = detail::AnimationContext::Kind::Transaction;
  ctx.allowUserInteraction = true;
  ctx.tracker = std::make_shared<detail::CompletionTracker>();
  stack.push_back(std::move(ctx));
}

namespace {
// Returns the top context only if it is a transaction. With another kind on top, or an empty
// stack, callers log and do nothing.
detail::AnimationContext* topTransaction(const char* what) {
  auto& stack = detail::contextStack();
  if (stack.empty() || stack.back().kind != detail::AnimationContext::Kind::Transaction) {
    base::logError(std::string("ui: ") + what + " outside a transaction");
    return nullptr;
  }
  return &stack.back();
}
}  // namespace

void Transaction::commit() {
  detail::checkMainThread("Transaction::commit");
  auto* ctx = topTransaction("Transaction::commit");
  if (!ctx) return;
  // The tracker is held before the pop destroys the context; commit fires at once if no entry is
  // pending.
  auto tracker = ctx->tracker;
  detail::contextStack().pop_back();
  tracker->commit();
}

void Transaction::setAnimationDuration(double seconds) {
  // Negative durations become 0, which animatingContext treats as not animating.
  if (auto* ctx = topTransaction("Transaction::setAnimationDuration")) ctx->duration = std::max(0.0, seconds);
}
void Transaction::setAnimationCurve(AnimationCurve curve) {
  if (auto* ctx = topTransaction("Transaction::setAnimationCurve")) ctx->curve = curve;
}
void Transaction::setDisableActions(bool disable) {
  if (auto* ctx = topTransaction("Transaction::setDisableActions")) ctx->disableActions = disable;
}
void Transaction::setCompletion(std::function<void()> completion) {
  if (auto* ctx = topTransaction("Transaction::setCompletion")) {
    // Wraps a no-argument completion to fit the tracker's bool signature, dropping the finished
    // flag; an empty function clears it.
    ctx->tracker->done = completion ? [completion](bool) { completion(); } : std::function<void(bool)>();
  }
}

namespace detail {

// Aborts the process rather than returning to the caller.
void checkMainThread(const char* where) {
  if (!base::isMainThread()) {
    std::fprintf(stderr, "ui: %s called off the main thread\n", where);
    std::abort();
  }
}

// One unfinished entry makes the whole tracker report false. The pending count never drops below
// zero, and the tracker fires only after commit.
void CompletionTracker::entryEnded(bool entryFinished) {
  if (!entryFinished) finished = false;
  if (pending > 0) --pending;
  if (pending == 0 && committed) fire();
}

void CompletionTracker::commit() {
  committed = true;
  if (pending == 0) fire();
}

// Fires at most once. The handler is moved out and posted, so it runs later on the main run loop
// and not inside the caller, receiving the combined finished flag.
void CompletionTracker::fire() {
  if (fired) return;
  fired = true;
  if (!done) return;
  auto fn = std::move(done);
  done = nullptr;
  bool f = finished;
  base::RunLoop::main().post([fn = std::move(fn), f] { fn(f); });
}

// Lives for the process: a view that animates while the program exits still finds it.
std::vector<AnimationContext>& contextStack() {
  static auto* stack = new std::vector<AnimationContext>();
  return *stack;
}

namespace {
bool gAnimationsEnabled = true;
}

bool animationsEnabled() { return gAnimationsEnabled; }
void setAnimationsEnabledFlag(bool on) { gAnimationsEnabled = on; }

// Only the top context is consulted. A nested Disabled block, disabled actions, or a duration of
// zero or less turns animation off even inside an animating block.
const AnimationContext* animatingContext() {
  auto& stack = contextStack();
  if (stack.empty() || !gAnimationsEnabled) return nullptr;
  const auto& top = stack.back();
  if (top.kind == AnimationContext::Kind::Disabled || top.disableActions || top.duration <= 0) return nullptr;
  return &top;
}

// Returned by reference so callers can change the shared count in place.
int& runningAnimationCount() {
  static int count = 0;
  return count;
}

// --- key paths ---

namespace {

const double* asNumber(const AnimationValue& v) { return std::get_if<double>(&v); }

// Builds the transform a single sub-path names, scaled by v; an unrecognised sub-path gives
// identity.
gfx::Transform3D subTransform(std::string_view sub, double v) {
  if (sub == "scale") return gfx::Transform3D::scale(v, v, 1);
  if (sub == "scale.x") return gfx::Transform3D::scale(v, 1, 1);
  if (sub == "scale.y") return gfx::Transform3D::scale(1, v, 1);
  if (sub == "rotation" || sub == "rotation.z") return gfx::Transform3D::rotation(v, 0, 0, 1);
  if (sub == "rotation.x") return gfx::Transform3D::rotation(v, 1, 0, 0);
  if (sub == "rotation.y") return gfx::Transform3D::rotation(v, 0, 1, 0);
  if (sub == "translation.x") return gfx::Transform3D::translation(v, 0, 0);
  if (sub == "translation.y") return gfx::Transform3D::translation(0, v, 0);
  return gfx::Transform3D::identity();
}

bool isTransformSub(std::string_view sub) {
  return sub == "scale" || sub == "scale.x" || sub == "scale.y" || sub == "rotation" || sub == "rotation.z" ||
         sub == "rotation.x" || sub == "rotation.y" || sub == "translation.x" || sub == "translation.y";
}

}  // namespace

// Returns the current value for a key path, or nullopt if the path is unknown.
std::optional<AnimationValue> readKeyPath(const LayerState& s, std::string_view k) {
  if (k == "opacity") return s.opacity;
  if (k == "position") return s.position;
  if (k == "position.x") return s.position.x;
  if (k == "position.y") return s.position.y;
  if (k == "bounds") return s.bounds;
  if (k == "bounds.size") return s.bounds.size;
  if (k == "bounds.origin") return s.bounds.origin;
  if (k == "anchorPoint") return s.anchorPoint;
  if (k == "transform") return s.transform;
  if (k == "sublayerTransform") return s.sublayerTransform;
  if (k == "backgroundColor") return s.backgroundColor;
  if (k == "cornerRadius") return s.cornerRadius;
  if (k == "borderWidth") return s.borderWidth;
  if (k == "borderColor") return s.borderColor;
  if (k == "shadowColor") return s.shadowColor;
  if (k == "shadowOpacity") return s.shadowOpacity;
  if (k == "shadowRadius") return s.shadowRadius;
  if (k == "shadowOffset") return s.shadowOffset;
  // substr(10) drops the "transform." prefix. Sub-paths read as the neutral value, not as a part
  // of the current transform.
  if (k.starts_with("transform.") && isTransformSub(k.substr(10))) {
    auto sub = k.substr(10);
    return sub.starts_with("scale") ? 1.0 : 0.0;  // the neutral value: sub-paths apply on top
  }
  return std::nullopt;
}

// Dispatches on the value's type first, then the key. A key paired with a value of the wrong type
// returns false and writes nothing.
bool writeKeyPath(LayerState& s, std::string_view k, const AnimationValue& v) {
  // Transform sub-paths are concatenated in front of the current transform, so they add to what is
  // there instead of replacing it.
  if (const double* n = asNumber(v)) {
    if (k == "opacity")
      s.opacity = *n;
    else if (k == "position.x")
      s.position.x = *n;
    else if (k == "position.y")
      s.position.y = *n;
    else if (k == "cornerRadius")
      s.cornerRadius = *n;
    else if (k == "borderWidth")
      s.borderWidth = *n;
    else if (k == "shadowOpacity")
      s.shadowOpacity = *n;
    else if (k == "shadowRadius")
      s.shadowRadius = *n;
    else if (k.starts_with("transform.") && isTransformSub(k.substr(10)))
      s.transform = subTransform(k.substr(10), *n).concat(s.transform);
    else
      return false;
    return true;
  }
  if (auto* p = std::get_if<gfx::Point>(&v)) {
    if (k == "position")
      s.position = *p;
    else if (k == "bounds.origin")
      s.bounds.origin = *p;
    else if (k == "anchorPoint")
      s.anchorPoint = *p;
    else
      return false;
    return true;
  }
  if (auto* z = std::get_if<gfx::Size>(&v)) {
    if (k == "bounds.size")
      s.bounds.size = *z;
    else if (k == "shadowOffset")
      s.shadowOffset = *z;
    else
      return false;
    return true;
  }
  if (auto* r = std::get_if<gfx::Rect>(&v)) {
    if (k != "bounds") return false;
    s.bounds = *r;
    return true;
  }
  if (auto* c = std::get_if<gfx::Color>(&v)) {
    if (k == "backgroundColor")
      s.backgroundColor = *c;
    else if (k == "borderColor")
      s.borderColor = *c;
    else if (k == "shadowColor")
      s.shadowColor = *c;
    else
      return false;
    return true;
  }
  if (auto* t = std::get_if<gfx::Transform3D>(&v)) {
    if (k == "transform")
      s.transform = *t;
    else if (k == "sublayerTransform")
      s.sublayerTransform = *t;
    else
      return false;
    return true;
  }
  return false;
}

// Values of different types do not blend: a is returned until t reaches 1, then b. A double and a
// Point at t=0.5 give the double.
AnimationValue interpolate(const AnimationValue& a, const AnimationValue& b, double t) {
  if (a.index() != b.index()) return t < 1 ? a : b;
  if (auto* x = std::get_if<double>(&a)) return lerp(*x, std::get<double>(b), t);
  if (auto* p = std::get_if<gfx::Point>(&a)) {
    auto& q = std::get<gfx::Point>(b);
    return gfx::Point(lerp(p->x, q.x, t), lerp(p->y, q.y, t));
  }
  if (auto* z = std::get_if<gfx::Size>(&a)) {
    auto& w = std::get<gfx::Size>(b);
    return gfx::Size(lerp(z->width, w.width, t), lerp(z->height, w.height, t));
  }
  if (auto* r = std::get_if<gfx::Rect>(&a)) {
    auto& q = std::get<gfx::Rect>(b);
    return gfx::Rect(lerp(r->x(), q.x(), t), lerp(r->y(), q.y(), t), lerp(r->width(), q.width(), t),
                     lerp(r->height(), q.height(), t));
  }
  if (auto* c = std::get_if<gfx::Color>(&a)) {
    auto& d = std::get<gfx::Color>(b);
    return gfx::Color(lerp(c->r, d.r, t), lerp(c->g, d.g, t), lerp(c->b, d.b, t), lerp(c->a, d.a, t));
  }
  // A pair that matches none of the types above is read as two Transform3D values.
  return interpolateTransform(std::get<gfx::Transform3D>(a), std::get<gfx::Transform3D>(b), t);
}

// Demangles through the C++ ABI and falls back to the mangled name on failure, then keeps only the
// part after the last "::". So "ui::detail::Foo" becomes "Foo".
std::string demangledClassName(const std::type_info& type) {
  int status = 0;
  char* raw = abi::__cxa_demangle(type.name(), nullptr, nullptr, &status);
  std::string name = (status == 0 && raw) ? raw : type.name();
  // The demangler returns a malloc'd buffer; free(nullptr) does nothing when it failed.
  std::free(raw);
  auto pos = name.rfind("::");
  return pos == std::string::npos ? name : name.substr(pos + 2);
}

}  // namespace detail
}  // namespace ui
