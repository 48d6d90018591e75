/*
 * Makes a view the root of touch handling and drawing. A process-wide weak slot records which
 * window is key. Touches first pass a status-bar check and otherwise go to the window's
 * TouchRouter. Rendering draws the view tree with presentation values. makeKeyAndVisible fills the
 * key slot, unhides the window and prepares a buffer of its size; renderImage builds an image
 * context around render, which also clears the pending redraw.
 */
#include "ui/Window.h"

#include "Internal.h"
#include "TouchRouter.h"
#include "gfx/ImageContext.h"
#include "ui/Compositor.h"
#include "ui/Host.h"
#include "ui/Screen.h"
#include "ui/ScrollView.h"
#include "ui/StatusBar.h"

namespace ui {

namespace {
// The slot is a function-local static, so it exists on first use. It is weak, so the key window's
// lifetime stays with its owners and keyWindow() returns null once it is gone.
std::weak_ptr<Window>& keyWindowSlot() {
  static std::weak_ptr<Window> slot;
  return slot;
}
}  // namespace

namespace detail {
void resetKeyWindow() { keyWindowSlot().reset(); }
}  // namespace detail

Window::Window() : Window(Screen::main().bounds()) {}

Window::Window(const gfx::Rect& frame) : View(frame), router_(std::make_unique<TouchRouter>(*this)) {
  setBackgroundColor(gfx::Color::clear());
}

Window::~Window() = default;

std::shared_ptr<Window> Window::window() const {
  // A window is its own window. The casts turn the Responder-typed weak self into a Window
  // pointer, which is null when no shared_ptr owns this.
  return std::static_pointer_cast<Window>(std::const_pointer_cast<Responder>(weak_from_this().lock()));
}

void Window::makeKeyWindow() {
  detail::checkMainThread("Window::makeKeyWindow");
  // On a window not held by a shared_ptr the lock yields null, and the slot is emptied.
  keyWindowSlot() = std::static_pointer_cast<Window>(weak_from_this().lock());
  requestRedraw();
}

void Window::makeKeyAndVisible() {
  makeKeyWindow();
  setHidden(false);
  // Its frames are drawn into buffers of its size: the first is made ready beside the work that
  // builds what it shows.
  gfx::ImageContext::prepareBuffer(frame().size, Screen::main().scale());
}

// Compares raw pointers, so this is false when there is no key window.
bool Window::isKeyWindow() const { return keyWindowSlot().lock().get() == this; }

std::shared_ptr<Window> Window::keyWindow() { return keyWindowSlot().lock(); }

void Window::handleTouch(int touchId, TouchPhase phase, gfx::Point point, double timestamp) {
  detail::checkMainThread("Window::handleTouch");
  // Holds a strong reference so the window outlives this call even if a handler drops its last
  // owner.
  auto keep = weak_from_this().lock();
  // A touch that began on the status bar stays claimed until it ends. Its moves are swallowed, and
  // only Ended, not Cancelled, counts as a status-bar tap for the scroll views.
  if (statusBarTouches_.count(touchId)) {
    if (phase == TouchPhase::Ended || phase == TouchPhase::Cancelled) {
      statusBarTouches_.erase(touchId);
      if (phase == TouchPhase::Ended) ScrollView::handleStatusBarTap(this);
    }
    return;
  }
  const auto& bar = StatusBar::shared();
  // Only a new touch the router is not already tracking, over a visible status bar, is claimed;
  // every other touch goes to the router.
  if (phase == TouchPhase::Began && !router_->active.count(touchId) && !bar.isHidden() && bar.frame().contains(point)) {
    statusBarTouches_.insert(touchId);
    return;
  }
  router_->handle(touchId, phase, point, timestamp);
}

void Window::cancelAllTouches() {
  auto keep = weak_from_this().lock();
  statusBarTouches_.clear();
  router_->cancelAll();
}

int Window::touchesInFlight() const { return int(router_->active.size()); }

void Window::render(gfx::Canvas& canvas) {
  detail::checkMainThread("Window::render");
  // Draws with presentation values, then marks the pending redraw done.
  renderTree(*this, canvas, RenderValues::Presentation);
  redrawDone();
}

gfx::Image Window::renderImage() {
  gfx::Rect f = frame();
  // A window whose views paint it whole (an opaque background, or a screen over all of it)
  // needs no black start first.
  const bool paintedWhole = rendersOpaque(*this, f, RenderValues::Presentation);
  gfx::ImageContext ctx(f.size, true, Screen::main().scale(), paintedWhole);
  ctx.canvas().translate(-f.x(), -f.y());
  render(ctx.canvas());
  return ctx.takeImage();
}

Responder* Window::nextResponder() const { return next_.lock().get(); }

bool animationsRunning() { return detail::runningAnimationCount() > 0; }

}  // namespace ui
