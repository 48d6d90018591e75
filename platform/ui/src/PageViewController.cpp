/*
 * Shows one page controller at a time and turns pages with a curl. A sideways drag or a tap near a
 * side edge asks the data source for the neighbouring page, and setViewControllers can turn to a
 * given page. Setting up a turn draws the current, next and optional back pages into the shared
 * curl::Renderer's pictures, hides the real views and covers them with a CurlView. moveTo sets the
 * fold from the grabbed point: the finger drives it while tracking, otherwise animate starts a
 * frame timer whose tick eases the point and calls endTurn on the last frame. endTurn keeps one
 * page as the child and reports to the delegate or to the completion.
 */
#include "ui/PageViewController.h"

#include <algorithm>
#include <cmath>

#include "Internal.h"
#include "PageCurl.h"
#include "base/Clock.h"
#include "base/Log.h"
#include "base/RunLoop.h"
#include "gfx/Canvas.h"
#include "ui/Compositor.h"
#include "ui/PanGestureRecognizer.h"
#include "ui/Screen.h"
#include "ui/StatusBar.h"
#include "ui/TapGestureRecognizer.h"
#include "ui/Window.h"

namespace ui {

namespace {

// The animation runs at the display's frame rate.
// A release faster than this (points per second) in the turn's direction completes it; one
// as fast against it springs back.
constexpr double kFlickVelocity = 250;
// The fold leans at most this much (radians) from upright.
constexpr double kMaxTilt = 0.5;

constexpr double kPi = 3.14159265358979323846;

// The cylinder's radius for a page of `width` points.
double curlRadius(double width) { return std::clamp(width * 0.11, 16.0, 64.0); }

// Fails unless its controller can turn (a data source and a page): a page view controller
// used as a plain container leaves the touches to the views around it.
struct TurnGate {
  // When set and returning false, the recognizer fails at its first touch.
  std::function<bool()> mayTurn;
  // Without mayTurn nothing is refused.
  bool refuses() const { return mayTurn && !mayTurn(); }
};

// Fails unless it starts within the outer strip of either side of its view.
class EdgeTapRecognizer : public TapGestureRecognizer, public TurnGate {
 public:
  void touchesBegan(const TouchSet& touches, const Event& event) override {
    auto v = view();
    if (state() == GestureState::Possible && refuses()) {
      setState(GestureState::Failed);
      return;
    }
    if (v && state() == GestureState::Possible) {
      const double x = touches.front()->locationInView(v.get()).x;
      const double w = v->bounds().width();
      // A tap counts only within `edge` of the left or right side; a touch strictly between the
      // two strips fails.
      const double edge = w * PageViewController::kEdgeTapFraction;
      if (x > edge && x < w - edge) {
        setState(GestureState::Failed);
        return;
      }
    }
    TapGestureRecognizer::touchesBegan(touches, event);
  }
};

// Fails when the finger first moves more up or down than sideways.
class SidewaysPanRecognizer : public PanGestureRecognizer, public TurnGate {
 public:
  void touchesBegan(const TouchSet& touches, const Event& event) override {
    if (state() == GestureState::Possible && refuses()) {
      setState(GestureState::Failed);
      return;
    }
    // Remembers where the finger went down, so touchesMoved and handlePan can measure from it.
    if (state() == GestureState::Possible) start_ = touches.front()->locationInWindow();
    PanGestureRecognizer::touchesBegan(touches, event);
  }
  void touchesMoved(const TouchSet& touches, const Event& event) override {
    if (state() == GestureState::Possible) {
      const gfx::Point d = touches.front()->locationInWindow() - start_;
      // Decided once the finger has moved kHysteresis: a move of (3, 10) fails, while (10, 3) goes
      // on as a pan.
      if (std::hypot(d.x, d.y) >= kHysteresis && std::abs(d.y) > std::abs(d.x)) {
        setState(GestureState::Failed);
        return;
      }
    }
    PanGestureRecognizer::touchesMoved(touches, event);
  }
  // Where the finger went down (window coordinates).
  gfx::Point start() const { return start_; }

 private:
  gfx::Point start_;
};

// The page view controller's own view: tells its controller when it leaves the window.
class PageRootView : public View {
 public:
  using View::View;
  std::function<void()> leftWindow;
  void didMoveToWindow() override {
    // Only leaving a window counts; moving to another window does not call it.
    if (!window() && leftWindow) leftWindow();
  }
};

// What draws the folded pages, kept from turn to turn with its buffers.
struct CurlCanvas {
  curl::Renderer renderer;
  // Kept beside the renderer so its memory is reused from frame to frame.
  std::vector<uint32_t> pixels;  // the folded pages, redrawn every frame
};

// Covers the pages while one turns and draws them folded.
class CurlView : public View {
 public:
  CurlView(const gfx::Rect& frame, std::shared_ptr<CurlCanvas> canvas) : View(frame), canvas_(std::move(canvas)) {}
  curl::Fold fold;  // in points

  bool drawsContent() const override { return true; }
  void draw(gfx::Canvas& canvas, const gfx::Rect&) override {
    auto& r = canvas_->renderer;
    const int w = r.pixelWidth(), h = r.pixelHeight();
    if (w <= 0 || h <= 0) return;
    canvas_->pixels.resize(static_cast<size_t>(w) * h);
    // Pixels per point. For example, a 640-pixel renderer over 320-point bounds gives 2, so the
    // fold's origin and radius are doubled.
    const double scale = w / std::max(1.0, bounds().width());
    r.render(fold.scaled(scale), canvas_->pixels.data(), w * 4);
    canvas.drawPixels(canvas_->pixels.data(), w, h, w * 4, bounds(), true);
  }

 private:
  std::shared_ptr<CurlCanvas> canvas_;
};

// Draws a page controller's view as it is now, on white paper, into one of the renderer's
// pictures.
void drawPage(ViewController& controller, const gfx::Rect& bounds, curl::Renderer& renderer,
              curl::Renderer::Picture picture) {
  auto v = controller.view();
  if (!v) return;
  // The view is laid out at the page's size first, so the picture matches how the page looks after
  // the turn.
  if (v->bounds().size != bounds.size) v->setFrame(bounds);
  const int w = renderer.pixelWidth(), h = renderer.pixelHeight();
  auto canvas = gfx::Canvas::forPixels(renderer.pixels(picture), w, h, w * 4, Screen::main().scale());
  if (!canvas) return;
  // White under the view, so transparent parts show as paper.
  canvas->fill(gfx::Color::white());
  renderViewContents(*v, *canvas, RenderValues::Presentation);
}

}  // namespace

// One turn of a page: the turning page, its back, the page below, and where the finger or
// the animation has brought the turning page's grabbed edge point.
struct PageViewController::Turn {
  PageViewNavigationDirection direction = PageViewNavigationDirection::Forward;
  std::shared_ptr<ViewController> previous;  // the page shown before the turn
  std::shared_ptr<ViewController> next;      // the page shown once the turn completes
  std::shared_ptr<ViewController> back;      // the turning page's back (may be null)
  std::shared_ptr<CurlView> curl;
  // Set for turns started by a pan or tap; endTurn then reports to the delegate instead of calling
  // `completion`.
  bool byGesture = false;
  bool tracking = false;  // the finger drives it
  // Whether the beginning appearance calls went out, so endTurn sends the matching ends.
  bool appearance = false;
  std::function<void(bool)> completion;

  gfx::Point grab;   // the turning page's grabbed point (on its right edge)
  gfx::Point gone;   // where the grabbed point is once the page has turned over and left
  gfx::Point point;  // where the grabbed point is now
  // From curlRadius: a 320-point page gives 35.2, while a 100-point page is clamped up to 16.
  double radius = 0;
  gfx::Size page;

  // The running animation: from `from` to `to` over `duration` from `startTime`.
  gfx::Point from, to;
  double startTime = 0;
  double duration = 0;
  AnimationCurve curve = AnimationCurve::EaseOut;
  // Whether the running animation ends on the next page rather than back on the previous one.
  bool completes = false;
};

struct PageViewController::Impl {
  std::shared_ptr<SidewaysPanRecognizer> pan;
  std::shared_ptr<EdgeTapRecognizer> tap;
  std::unique_ptr<Turn> turn;
  std::shared_ptr<base::Timer> timer;
  std::shared_ptr<CurlCanvas> curlCanvas = std::make_shared<CurlCanvas>();
  bool ignoringPan = false;  // this drag started nothing

  static void handlePan(PageViewController& self, PanGestureRecognizer& pan);
  static void handleTap(PageViewController& self, TapGestureRecognizer& tap);
  // Asks the data source and sets up a turn; false when refused.
  static bool beginTurn(PageViewController& self, PageViewNavigationDirection direction, double grabY);
  static bool setUpTurn(PageViewController& self, PageViewNavigationDirection direction,
                        std::shared_ptr<ViewController> next, std::shared_ptr<ViewController> back, double grabY);
  static void moveTo(PageViewController& self, gfx::Point point);
  static void animate(PageViewController& self, bool complete, double duration, AnimationCurve curve);
  static void tick(PageViewController& self);
  static void endTurn(PageViewController& self, bool completed, bool finished);
  static void showPage(PageViewController& self, const std::shared_ptr<ViewController>& page);
};

std::shared_ptr<PageViewController> PageViewController::create(PageViewSpineLocation spine) {
  auto c = std::make_shared<PageViewController>();
  // The stored spine is always Min; any other request is logged.
  c->spine_ = spine == PageViewSpineLocation::Min ? spine : PageViewSpineLocation::Min;
  if (spine != PageViewSpineLocation::Min) base::logError("PageViewController: only a spine at the left edge is drawn");
  return c;
}

PageViewController::PageViewController() : impl_(std::make_unique<Impl>()) {
  impl_->pan = std::make_shared<SidewaysPanRecognizer>();
  impl_->pan->setMaximumNumberOfTouches(1);
  impl_->tap = std::make_shared<EdgeTapRecognizer>();
}

PageViewController::~PageViewController() {
  if (impl_->timer) impl_->timer->invalidate();
}

void PageViewController::loadView() {
  auto root = std::make_shared<PageRootView>(Screen::main().bounds());
  root->setAutoresizingMask(AutoresizingFlexibleWidth | AutoresizingFlexibleHeight);
  root->setClipsToBounds(true);
  std::weak_ptr<PageViewController> weak = std::static_pointer_cast<PageViewController>(sharedController());
  // Leaving the window mid-turn cancels it: the previous page stays, and the end is reported as
  // not finished.
  root->leftWindow = [weak] {
    auto self = weak.lock();
    if (self && self->impl_->turn) Impl::endTurn(*self, false, false);
  };
  impl_->pan->addAction([weak](GestureRecognizer& r) {
    if (auto self = weak.lock()) Impl::handlePan(*self, static_cast<PanGestureRecognizer&>(r));
  });
  impl_->tap->addAction([weak](GestureRecognizer& r) {
    if (auto self = weak.lock()) Impl::handleTap(*self, static_cast<TapGestureRecognizer&>(r));
  });
  auto mayTurn = [weak] {
    auto self = weak.lock();
    // The gestures start only with a data source and a page shown.
    return self && self->dataSource() && !self->shown_.empty();
  };
  impl_->pan->mayTurn = mayTurn;
  impl_->tap->mayTurn = mayTurn;
  root->addGestureRecognizer(impl_->pan);
  root->addGestureRecognizer(impl_->tap);
  setView(root);
  if (auto d = delegate()) {
    const PageViewSpineLocation spine =
        d->pageViewControllerSpineLocationForInterfaceOrientation(*this, StatusBar::shared().orientation());
    if (spine != PageViewSpineLocation::Min)
      base::logError("PageViewController: only a spine at the left edge is drawn");
  }
  // A page set before the view loaded is placed now.
  if (!shown_.empty()) Impl::showPage(*this, shown_.front());
}

std::vector<std::shared_ptr<GestureRecognizer>> PageViewController::gestureRecognizers() {
  return {impl_->pan, impl_->tap};
}

bool PageViewController::isTurning() const { return impl_->turn != nullptr; }

void PageViewController::didReceiveMemoryWarning() {
  ViewController::didReceiveMemoryWarning();
  // The buffers of a running turn are kept.
  if (impl_->turn) return;
  impl_->curlCanvas->renderer.release();
  impl_->curlCanvas->pixels.clear();
  impl_->curlCanvas->pixels.shrink_to_fit();
}

void PageViewController::setViewControllers(std::vector<std::shared_ptr<ViewController>> controllers,
                                            PageViewNavigationDirection direction, bool animated,
                                            std::function<void(bool)> completion) {
  detail::checkMainThread("PageViewController::setViewControllers");
  controllers.erase(std::remove(controllers.begin(), controllers.end(), nullptr), controllers.end());
  // Posts the completion to the main run loop, so it never runs inside this call.
  auto later = [](std::function<void(bool)> done, bool finished) {
    if (done) base::RunLoop::main().post([done = std::move(done), finished] { done(finished); });
  };
  if (controllers.empty()) {
    base::logError("PageViewController: setViewControllers without a page");
    later(std::move(completion), false);
    return;
  }
  auto keep = sharedController();
  // A running turn is cancelled first, leaving its previous page shown.
  if (impl_->turn) Impl::endTurn(*this, false, false);
  auto page = controllers[0];
  auto back = controllers.size() > 1 ? controllers[1] : nullptr;
  const bool onScreen = isViewLoaded() && view()->window() != nullptr;
  // Already showing this page: nothing turns, and the completion gets true.
  if (!shown_.empty() && shown_.front() == page) {
    later(std::move(completion), true);
    return;
  }
  if (animated && onScreen && !shown_.empty()) {
    // Grabs the page at half height; if setUpTurn refuses, the code falls through to a plain swap.
    if (Impl::setUpTurn(*this, direction, page, back, view()->bounds().height() / 2)) {
      impl_->turn->completion = std::move(completion);
      Impl::animate(*this, true, kTurnDuration, AnimationCurve::EaseInOut);
      return;
    }
  }
  auto old = shown_.empty() ? nullptr : shown_.front();
  shown_ = {page};
  addChildViewController(page);
  if (isViewLoaded()) {
    // The old view is removed only if it sits in this controller's view.
    if (old && old->isViewLoaded() && old->view()->superview() == view()) old->view()->removeFromSuperview();
    Impl::showPage(*this, page);
  }
  if (old && old != page) old->removeFromParentViewController();
  later(std::move(completion), true);
}

// --- turning ---

void PageViewController::Impl::showPage(PageViewController& self, const std::shared_ptr<ViewController>& page) {
  auto root = self.view();
  auto v = page->view();
  v->setFrame(root->bounds());
  v->setAutoresizingMask(AutoresizingFlexibleWidth | AutoresizingFlexibleHeight);
  v->setHidden(false);
  // Index 0 puts the page below the curl view and any other subviews.
  if (v->superview() != root) root->insertSubview(v, 0);
}

bool PageViewController::Impl::beginTurn(PageViewController& self, PageViewNavigationDirection direction,
                                         double grabY) {
  if (self.impl_->turn || self.shown_.empty() || !self.isViewLoaded() || !self.view()->window()) return false;
  auto source = self.dataSource();
  if (!source) return false;
  auto keep = self.sharedController();
  auto front = self.shown_.front();
  const bool forward = direction == PageViewNavigationDirection::Forward;
  auto ask = [&](ViewController& c) {
    return forward ? source->pageViewControllerViewControllerAfterViewController(self, c)
                   : source->pageViewControllerViewControllerBeforeViewController(self, c);
  };
  std::shared_ptr<ViewController> back;
  // Double-sided, the back is the neighbour of the front and the next page is the neighbour after
  // that: forward from the second page shows the third on the back and lands on the fourth.
  if (self.doubleSided_) {
    back = ask(*front);
    if (!back) return false;
  }
  auto next = ask(back ? *back : *front);
  if (!next) return false;
  // The answers may have changed what is shown (or started a turn); then nothing turns.
  if (self.impl_->turn || self.shown_.empty() || self.shown_.front() != front) return false;
  return setUpTurn(self, direction, std::move(next), std::move(back), grabY);
}

bool PageViewController::Impl::setUpTurn(PageViewController& self, PageViewNavigationDirection direction,
                                         std::shared_ptr<ViewController> next, std::shared_ptr<ViewController> back,
                                         double grabY) {
  auto root = self.view();
  const gfx::Rect bounds = root->bounds();
  // Refused for an empty view, no next page, nothing shown, or a next page that is already shown.
  if (bounds.size.isEmpty() || !next || self.shown_.empty() || next == self.shown_.front()) return false;
  auto& impl = *self.impl_;
  auto t = std::make_unique<Turn>();
  t->direction = direction;
  t->previous = self.shown_.front();
  t->next = next;
  t->back = back;
  t->page = bounds.size;
  t->radius = curlRadius(bounds.width());
  // The grabbed point is on the right edge at the touch's height, clamped into the page.
  t->grab = {bounds.width(), std::clamp(grabY, 0.0, bounds.height())};
  // A full width plus half a radius left of the left edge: for a 320-point page with radius 35.2,
  // x is -337.6.
  t->gone = {-bounds.width() - 0.5 * t->radius, t->grab.y};
  const bool forward = direction == PageViewNavigationDirection::Forward;

  self.addChildViewController(next);
  auto nextView = next->view();
  nextView->setFrame(bounds);
  nextView->setAutoresizingMask(AutoresizingFlexibleWidth | AutoresizingFlexibleHeight);
  auto prevView = t->previous->view();
  // Pictures first, while the views show as they are.
  using Picture = curl::Renderer::Picture;
  auto& renderer = impl.curlCanvas->renderer;
  const double scale = Screen::main().scale();
  renderer.setSize(static_cast<int>(std::ceil(bounds.width() * scale)),
                   static_cast<int>(std::ceil(bounds.height() * scale)));
  // Forward, the current page turns over and the next lies below; in reverse, the next page comes
  // back over the current one, so the roles swap.
  drawPage(*t->previous, bounds, renderer, forward ? Picture::Front : Picture::Under);
  drawPage(*next, bounds, renderer, forward ? Picture::Under : Picture::Front);
  if (back) drawPage(*back, bounds, renderer, Picture::Back);
  renderer.prepare(back != nullptr);

  t->appearance = root->window() != nullptr;
  if (t->appearance) {
    t->previous->beginAppearanceTransition(false, true);
    next->beginAppearanceTransition(true, true);
  }
  // Both real views are hidden under the CurlView, which draws them from the pictures until
  // endTurn.
  if (nextView->superview() != root) root->insertSubview(nextView, 0);
  nextView->setHidden(true);
  prevView->setHidden(true);

  t->curl = std::make_shared<CurlView>(bounds, impl.curlCanvas);
  t->curl->setAutoresizingMask(AutoresizingFlexibleWidth | AutoresizingFlexibleHeight);
  root->addSubview(t->curl);
  // A forward turn starts flat, with the point at grab; a reverse turn starts fully turned over,
  // at gone.
  t->point = forward ? t->grab : t->gone;
  impl.turn = std::move(t);
  moveTo(self, impl.turn->point);
  return true;
}

// Brings the grabbed point towards `point`, leaning the fold no more than kMaxTilt and never
// so far that the spine's corners lift sooner than they would with an upright fold.
void PageViewController::Impl::moveTo(PageViewController& self, gfx::Point point) {
  Turn& t = *self.impl_->turn;
  // The grabbed point never goes right of its resting place.
  point.x = std::min(point.x, t.grab.x);
  const double dx = t.grab.x - point.x;
  // Tilt is limited to dx * tan(kMaxTilt): for dx 100, |dy| is at most about 54.6.
  double dy = std::clamp(point.y - t.grab.y, -dx * std::tan(kMaxTilt), dx * std::tan(kMaxTilt));
  const gfx::Point corners[2] = {{0, 0}, {0, t.page.height}};
  auto depth = [](const curl::Fold& f, gfx::Point p) {
    return (p.x - f.origin.x) * f.normal.x + (p.y - f.origin.y) * f.normal.y;
  };
  // Untilted fold for the same x; fits rejects a tilted fold that lifts either spine corner deeper
  // than this one does.
  const curl::Fold upright = curl::foldBringing(t.grab, {point.x, t.grab.y}, t.radius);
  auto fits = [&](const curl::Fold& f) {
    if (!f.curled) return true;
    for (const auto& c : corners)
      if (depth(f, c) > std::max(0.0, upright.curled ? depth(upright, c) : 0.0) + 1e-6) return false;
    return true;
  };
  curl::Fold fold = curl::foldBringing(t.grab, {point.x, t.grab.y + dy}, t.radius);
  if (!fits(fold)) {
    // Halving over the share of dy in 12 steps keeps the largest share found to fit, to within
    // 1/4096.
    double lo = 0, hi = 1;
    for (int i = 0; i < 12; ++i) {
      const double mid = (lo + hi) / 2;
      (fits(curl::foldBringing(t.grab, {point.x, t.grab.y + dy * mid}, t.radius)) ? lo : hi) = mid;
    }
    dy *= lo;
    fold = curl::foldBringing(t.grab, {point.x, t.grab.y + dy}, t.radius);
  }
  // Stores the limited point, so a later animation starts from where the page really is.
  t.point = {point.x, t.grab.y + dy};
  t.curl->fold = fold;
  t.curl->setNeedsDisplay();
}

void PageViewController::Impl::handlePan(PageViewController& self, PanGestureRecognizer& pan) {
  auto& impl = *self.impl_;
  auto root = self.view();
  switch (pan.state()) {
    case GestureState::Began: {
      // Set first, so if no turn begins, Changed and Ended ignore the rest of this drag.
      impl.ignoringPan = true;
      if (impl.turn) return;  // a turn runs: this drag starts nothing
      const gfx::Point t = pan.translationInView(root.get());
      const gfx::Point start = root->convertPointFrom(impl.pan->start(), nullptr);
      // A leftward drag turns forward, a rightward one in reverse.
      const auto direction = t.x < 0 ? PageViewNavigationDirection::Forward : PageViewNavigationDirection::Reverse;
      if (!beginTurn(self, direction, start.y)) return;
      impl.ignoringPan = false;
      impl.turn->byGesture = true;
      impl.turn->tracking = true;
      // Falls through so the first position is applied at once.
      [[fallthrough]];
    }
    case GestureState::Changed: {
      if (impl.ignoringPan || !impl.turn || !impl.turn->tracking) return;
      Turn& turn = *impl.turn;
      const gfx::Point t = pan.translationInView(root.get());
      gfx::Point p;
      if (turn.direction == PageViewNavigationDirection::Forward) {
        // The grabbed edge follows the finger.
        p = turn.grab + t;
      } else {
        // The page comes back from the left with the top of its roll under the finger (for a
        // drag that began further in: a quarter of the page in, then with the finger). With
        // the roll's top at c the axis is at c - r, and the grabbed point at 2c - w + (pi - 2) r.
        const double w = turn.page.width;
        const double startX = root->convertPointFrom(impl.pan->start(), nullptr).x;
        const double rollTop = std::min(startX, w / 4) + t.x;
        // For example, w 320, r 35.2, a drag from x 200 and t.x 40 gives a roll top of 120 and a
        // point of about -39.8, never left of gone.
        p = {std::max(turn.gone.x, 2 * rollTop - w + (kPi - 2) * turn.radius), turn.grab.y + t.y};
      }
      moveTo(self, p);
      return;
    }
    case GestureState::Ended:
    case GestureState::Cancelled: {
      if (impl.ignoringPan || !impl.turn || !impl.turn->tracking) {
        impl.ignoringPan = false;
        return;
      }
      Turn& turn = *impl.turn;
      turn.tracking = false;
      // A cancel counts as no velocity and always springs back.
      const double v = pan.state() == GestureState::Cancelled ? 0 : pan.velocityInView(root.get()).x;
      const double w = turn.page.width;
      bool complete;
      if (pan.state() == GestureState::Cancelled) {
        complete = false;
      } else if (turn.direction == PageViewNavigationDirection::Forward) {
        // On a 320-point page, a release at x 150 with velocity 0 completes; the same release with
        // velocity +300 springs back.
        complete = v < -kFlickVelocity || (v <= kFlickVelocity && turn.point.x < w / 2);
      } else {
        // In reverse, any point right of 0 completes unless the page is flicked left.
        complete = v > kFlickVelocity || (v >= -kFlickVelocity && turn.point.x > 0);
      }
      const gfx::Point target =
          (turn.direction == PageViewNavigationDirection::Forward) == complete ? turn.gone : turn.grab;
      const double span = turn.grab.x - turn.gone.x;
      // Duration scales with the distance left against the whole span, at least 30%: with a span
      // of 657.6, 329 points left gives half of kTurnDuration.
      const double share = std::clamp(std::hypot(target.x - turn.point.x, target.y - turn.point.y) / span, 0.3, 1.0);
      animate(self, complete, kTurnDuration * share, AnimationCurve::EaseOut);
      return;
    }
    default:
      return;
  }
}

void PageViewController::Impl::handleTap(PageViewController& self, TapGestureRecognizer& tap) {
  if (self.impl_->turn) return;
  auto root = self.view();
  const gfx::Point p = tap.locationInView(root.get());
  const auto direction =
      p.x < root->bounds().width() / 2 ? PageViewNavigationDirection::Reverse : PageViewNavigationDirection::Forward;
  if (!beginTurn(self, direction, p.y)) return;
  self.impl_->turn->byGesture = true;
  animate(self, true, kTurnDuration, AnimationCurve::EaseInOut);
}

void PageViewController::Impl::animate(PageViewController& self, bool complete, double duration, AnimationCurve curve) {
  auto& impl = *self.impl_;
  Turn& t = *impl.turn;
  const bool forward = t.direction == PageViewNavigationDirection::Forward;
  t.completes = complete;
  t.from = t.point;
  // Forward completing or reverse springing back ends at gone; the other two cases end at grab.
  t.to = forward == complete ? t.gone : t.grab;
  t.startTime = base::Clock::now();
  // At least one frame tick, so tick never divides by zero.
  t.duration = std::max(duration, detail::kFrameTick);
  t.curve = curve;
  // One timer at a time: a new animation replaces the running one.
  if (impl.timer) impl.timer->invalidate();
  std::weak_ptr<PageViewController> weak = std::static_pointer_cast<PageViewController>(self.sharedController());
  impl.timer = base::Timer::scheduled(detail::kFrameTick, true, [weak](base::Timer&) {
    if (auto s = weak.lock()) tick(*s);
  });
}

void PageViewController::Impl::tick(PageViewController& self) {
  auto& impl = *self.impl_;
  // While the finger drives the turn, ticks do nothing.
  if (!impl.turn || impl.turn->tracking) return;
  Turn& t = *impl.turn;
  const double f = std::clamp((base::Clock::now() - t.startTime) / t.duration, 0.0, 1.0);
  const double e = evaluateCurve(t.curve, f);
  moveTo(self, t.from + (t.to - t.from) * e);
  // The tick that reaches f = 1 puts the point on the target, then ends the turn.
  if (f >= 1) endTurn(self, t.completes, true);
}

void PageViewController::Impl::endTurn(PageViewController& self, bool completed, bool finished) {
  auto& impl = *self.impl_;
  if (impl.timer) {
    impl.timer->invalidate();
    impl.timer.reset();
  }
  // Taken out first, so a second call, or one made from the callbacks below, finds no turn.
  auto turn = std::move(impl.turn);
  if (!turn) return;
  auto keep = self.sharedController();
  turn->curl->removeFromSuperview();
  auto shownPage = completed ? turn->next : turn->previous;
  auto gonePage = completed ? turn->previous : turn->next;
  // The page that leaves is detached and unhidden, ready to be shown normally if used again.
  if (gonePage->isViewLoaded()) {
    gonePage->view()->removeFromSuperview();
    gonePage->view()->setHidden(false);
  }
  gonePage->removeFromParentViewController();
  self.shown_ = {shownPage};
  showPage(self, shownPage);
  if (turn->appearance) {
    turn->previous->endAppearanceTransition();
    turn->next->endAppearanceTransition();
  }
  if (turn->byGesture) {
    // The delegate gets `finished` and `completed` separately: a cancel from leftWindow reports
    // finished false.
    if (auto d = self.delegate())
      d->pageViewControllerDidFinishAnimatingPreviousViewControllersTransitionCompleted(self, finished,
                                                                                        {turn->previous}, completed);
  } else if (turn->completion) {
    auto done = std::move(turn->completion);
    // Posted, so the completion runs after endTurn returns.
    base::RunLoop::main().post([done, finished] { done(finished); });
  }
}

}  // namespace ui
