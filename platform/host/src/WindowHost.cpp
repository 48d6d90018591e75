#include "host/WindowHost.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "base/Clock.h"
#include "base/LoadedLibrary.h"
#include "base/Log.h"
#include "base/RunLoop.h"
#include "gfx/Image.h"
#include "host/Battery.h"
#include "host/ScreenSaverHold.h"
#include "ui/Application.h"
#include "ui/Responder.h"
#include "ui/Screen.h"
#include "ui/Window.h"

namespace host {

namespace {

// SDL's functions, from the library opened when the first window host starts: a headless run
// never maps SDL and the audio, Wayland and X11 libraries it brings.
#define HOST_SDL_FUNCTIONS(X) \
  X(CreateRenderer)           \
  X(CreateTexture)            \
  X(CreateWindow)             \
  X(DestroyRenderer)          \
  X(DestroyTexture)           \
  X(DestroyWindow)            \
  X(GetClipboardText)         \
  X(GetCurrentVideoDriver)    \
  X(GetError)                 \
  X(GetMouseState)            \
  X(InitSubSystem)            \
  X(OpenURL)                  \
  X(PollEvent)                \
  X(QuitSubSystem)            \
  X(RenderClear)              \
  X(RenderCopy)               \
  X(RenderPresent)            \
  X(SetClipboardText)         \
  X(SetHint)                  \
  X(StartTextInput)           \
  X(UpdateTexture)            \
  X(WaitEventTimeout)         \
  X(free)

struct SdlFunctions {
#define HOST_SDL_MEMBER(name) decltype(&::SDL_##name) name = nullptr;
  HOST_SDL_FUNCTIONS(HOST_SDL_MEMBER)
#undef HOST_SDL_MEMBER
};

constexpr const char* kSdlSoname = "libSDL2-2.0.so.0";

// Null (after a log line) when the library or one of its functions is missing.
const SdlFunctions* loadSdl() {
  static const SdlFunctions* const loaded = []() -> const SdlFunctions* {
    static const base::detail::LoadedLibrary library(kSdlSoname, "host");
    if (!library.isOpen()) return nullptr;
    static SdlFunctions functions;
    bool ok = true;
#define HOST_SDL_BIND(name) ok = library.bind("SDL_" #name, functions.name) && ok;
    HOST_SDL_FUNCTIONS(HOST_SDL_BIND)
#undef HOST_SDL_BIND
    return ok ? &functions : nullptr;
  }();
  return loaded;
}

// Only a host that create() made calls SDL, and create() loaded it.
const SdlFunctions& sdl() { return *loadSdl(); }

std::string environment(const char* name) {
  const char* value = std::getenv(name);
  return value ? value : "";
}

constexpr int kMouseFinger = 1;
constexpr int kWheelFinger = 2;
// Points a wheel notch scrolls, and the moves a wheel drag is made of.
constexpr double kWheelStep = 40;
constexpr int kWheelMoves = 4;
}  // namespace

struct WindowHost::Impl {
  SDL_Window* window = nullptr;
  SDL_Renderer* renderer = nullptr;
  SDL_Texture* texture = nullptr;
  int textureWidth = 0;
  int textureHeight = 0;
  double windowScale = 1;
  bool mouseDown = false;
  bool quit = false;
  bool minimized = false;
  int renders = 0;
  double lastWheelTime = 0;
  // The machine's battery, for the device's level (the reading pages' gauge).
  std::unique_ptr<BatteryWatch> battery;
  // The hold on the desktop's screen saver (on X11 and Wayland; none on the drivers that show
  // nothing), and whether the application asks for it.
  std::unique_ptr<ScreenSaverHold> screenSaver;
  bool screenSaverHeldOff = false;

  ~Impl() {
    // Given back while the display is still open.
    screenSaver.reset();
    if (texture) sdl().DestroyTexture(texture);
    if (renderer) sdl().DestroyRenderer(renderer);
    if (window) sdl().DestroyWindow(window);
    sdl().QuitSubSystem(SDL_INIT_VIDEO);
  }
};

WindowHost::WindowHost() : impl_(std::make_unique<Impl>()) {}

WindowHost::~WindowHost() = default;

std::shared_ptr<WindowHost> WindowHost::create(const WindowHostOptions& options) {
  if (!loadSdl()) {
    base::logError(std::string("host: SDL could not be loaded (") + kSdlSoname + ")");
    return nullptr;
  }
  // SDL holds the screen saver off for as long as its video runs unless told otherwise. The host
  // holds it off itself, only while the application keeps the screen awake
  // (setScreenSaverHeldOff): SDL 2's own hold is not given back where the session bus has no
  // screen saver's service (its X11 release is skipped, and each hold adds to the server's count).
  sdl().SetHint(SDL_HINT_VIDEO_ALLOW_SCREENSAVER, "1");
  if (sdl().InitSubSystem(SDL_INIT_VIDEO) != 0) {
    base::logError(std::string("host: SDL video could not start: ") + sdl().GetError());
    return nullptr;
  }
  // Without a display SDL falls back on a driver that shows nothing: a window nobody sees,
  // running until it is killed. Only taken when asked for by name.
  const std::string driver = sdl().GetCurrentVideoDriver() ? sdl().GetCurrentVideoDriver() : "";
  if ((driver == "offscreen" || driver == "dummy") && driver != environment("SDL_VIDEODRIVER")) {
    sdl().QuitSubSystem(SDL_INIT_VIDEO);
    return nullptr;
  }
  std::shared_ptr<WindowHost> host(new WindowHost());
  auto& d = *host->impl_;
  d.windowScale = options.windowScale > 0 ? options.windowScale : 1;
  gfx::Size points = ui::Screen::main().size();
  int w = int(std::lround(points.width * d.windowScale));
  int h = int(std::lround(points.height * d.windowScale));
  d.window =
      sdl().CreateWindow(options.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, w, h, SDL_WINDOW_SHOWN);
  if (!d.window) {
    base::logError(std::string("host: SDL window could not open: ") + sdl().GetError());
    return nullptr;
  }
  sdl().SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "linear");
  d.renderer = sdl().CreateRenderer(d.window, -1, 0);
  if (!d.renderer) d.renderer = sdl().CreateRenderer(d.window, -1, SDL_RENDERER_SOFTWARE);
  if (!d.renderer) {
    base::logError(std::string("host: SDL renderer could not start: ") + sdl().GetError());
    return nullptr;
  }
  sdl().StartTextInput();
  if (driver == "x11" || driver == "wayland")
    d.screenSaver = std::make_unique<ScreenSaverHold>(options.title, driver == "x11");
  ui::setHost(host);
  host->setScreenSaverHeldOff(ui::Application::shared().keepsScreenAwake());
  d.battery = std::make_unique<BatteryWatch>();
  ui::Application::shared().setURLOpener([](const std::string& url) { return sdl().OpenURL(url.c_str()) == 0; });
  ui::requestRedraw();
  return host;
}

bool WindowHost::displayNamed() {
  return !environment("DISPLAY").empty() || !environment("WAYLAND_DISPLAY").empty() ||
         !environment("SDL_VIDEODRIVER").empty();
}

std::string WindowHost::videoDriver() const {
  const char* name = sdl().GetCurrentVideoDriver();
  return name ? name : "";
}

void WindowHost::setNeedsRedraw() {}

void WindowHost::keyboardVisibilityChanged(bool shown) {
  if (shown) sdl().StartTextInput();
}

std::string WindowHost::clipboardText() {
  char* text = sdl().GetClipboardText();
  std::string out = text ? text : "";
  sdl().free(text);
  return out;
}

void WindowHost::setClipboardText(const std::string& text) { sdl().SetClipboardText(text.c_str()); }

void WindowHost::setScreenSaverHeldOff(bool heldOff) {
  impl_->screenSaverHeldOff = heldOff;
  if (impl_->screenSaver) impl_->screenSaver->set(heldOff);
}

bool WindowHost::screenSaverHeldOff() const { return impl_->screenSaverHeldOff; }

int WindowHost::renderCount() const { return impl_->renders; }

void WindowHost::quit() { impl_->quit = true; }

// --- input ---

void WindowHost::handleMouse(Mouse what, gfx::Point px, bool leftButtonHeld) {
  auto window = ui::Window::keyWindow();
  if (!window) return;
  auto& d = *impl_;
  gfx::Point p{px.x / d.windowScale, px.y / d.windowScale};
  ui::Application::UserActionScope action;
  const double now = base::Clock::now();
  switch (what) {
    case Mouse::Down:
      d.mouseDown = true;
      window->handleTouch(kMouseFinger, ui::TouchPhase::Began, p, now);
      break;
    case Mouse::Move:
      if (!d.mouseDown) return;
      if (!leftButtonHeld) {
        // The button went up outside the window.
        d.mouseDown = false;
        window->handleTouch(kMouseFinger, ui::TouchPhase::Ended, p, now);
        return;
      }
      window->handleTouch(kMouseFinger, ui::TouchPhase::Moved, p, now);
      break;
    case Mouse::Up:
      if (!d.mouseDown) return;
      d.mouseDown = false;
      window->handleTouch(kMouseFinger, ui::TouchPhase::Ended, p, now);
      break;
  }
}

void WindowHost::handleWheel(double dx, double dy, gfx::Point px) {
  auto window = ui::Window::keyWindow();
  if (!window || impl_->mouseDown || (dx == 0 && dy == 0)) return;
  auto& d = *impl_;
  gfx::Point from{px.x / d.windowScale, px.y / d.windowScale};
  // Wheel up shows what is above: the content moves down, as a finger dragging down does.
  gfx::Point by{dx * kWheelStep, dy * kWheelStep};
  // Timestamps a little apart (never before the previous wheel drag) so velocities stay finite.
  double t = std::max(base::Clock::now(), d.lastWheelTime + 0.001);
  window->handleTouch(kWheelFinger, ui::TouchPhase::Began, from, t);
  for (int i = 1; i <= kWheelMoves; ++i) {
    double f = double(i) / kWheelMoves;
    window->handleTouch(kWheelFinger, ui::TouchPhase::Moved, {from.x + by.x * f, from.y + by.y * f}, t + 0.008 * i);
  }
  window->handleTouch(kWheelFinger, ui::TouchPhase::Ended, {from.x + by.x, from.y + by.y}, t + 0.008 * kWheelMoves);
  d.lastWheelTime = t + 0.008 * kWheelMoves;
}

void WindowHost::handleText(const std::string& text) {
  ui::Application::UserActionScope action;
  if (auto r = ui::Responder::firstResponder()) r->insertText(text);
}

void WindowHost::handleBackspace() {
  ui::Application::UserActionScope action;
  if (auto r = ui::Responder::firstResponder()) r->deleteBackward();
}

// --- loop ---

bool WindowHost::render() {
  auto window = ui::Window::keyWindow();
  auto& d = *impl_;
  if (!window) {
    ui::redrawDone();
    return false;
  }
  gfx::Image image = window->renderImage();
  if (image.isEmpty()) return false;
  if (!d.texture || d.textureWidth != image.pixelWidth() || d.textureHeight != image.pixelHeight()) {
    if (d.texture) sdl().DestroyTexture(d.texture);
    d.texture = sdl().CreateTexture(d.renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING,
                                    image.pixelWidth(), image.pixelHeight());
    if (!d.texture) {
      base::logError(std::string("host: SDL texture could not be made: ") + sdl().GetError());
      return false;
    }
    d.textureWidth = image.pixelWidth();
    d.textureHeight = image.pixelHeight();
  }
  // The image's pixels are borrowed for the upload only.
  sdl().UpdateTexture(d.texture, nullptr, image.pixels(), image.strideBytes());
  sdl().RenderClear(d.renderer);
  sdl().RenderCopy(d.renderer, d.texture, nullptr, nullptr);
  sdl().RenderPresent(d.renderer);
  ++d.renders;
  return true;
}

bool WindowHost::step(double maxWait) {
  auto& d = *impl_;
  auto& loop = base::RunLoop::main();
  const double wait = stepWait(
      {maxWait, d.minimized, ui::redrawPending(), ui::animationsRunning(), loop.hasReadyTasks(), loop.nextDueIn()});

  auto handle = [&](const SDL_Event& e) {
    switch (e.type) {
      case SDL_QUIT:
        // The run ends; the program then ends the application as a phone does (host/Exit.h).
        d.quit = true;
        break;
      case SDL_MOUSEBUTTONDOWN:
        if (e.button.button == SDL_BUTTON_LEFT)
          handleMouse(Mouse::Down, {double(e.button.x), double(e.button.y)}, true);
        break;
      case SDL_MOUSEMOTION:
        handleMouse(Mouse::Move, {double(e.motion.x), double(e.motion.y)}, (e.motion.state & SDL_BUTTON_LMASK) != 0);
        break;
      case SDL_MOUSEBUTTONUP:
        if (e.button.button == SDL_BUTTON_LEFT) handleMouse(Mouse::Up, {double(e.button.x), double(e.button.y)}, false);
        break;
      case SDL_MOUSEWHEEL: {
        int mx = 0, my = 0;
        sdl().GetMouseState(&mx, &my);
        handleWheel(double(e.wheel.x), double(e.wheel.y), {double(mx), double(my)});
        break;
      }
      case SDL_TEXTINPUT:
        handleText(e.text.text);
        break;
      case SDL_KEYDOWN:
        if (e.key.keysym.sym == SDLK_BACKSPACE) handleBackspace();
        if (e.key.keysym.sym == SDLK_RETURN || e.key.keysym.sym == SDLK_KP_ENTER) handleText("\n");
        break;
      case SDL_WINDOWEVENT:
        switch (e.window.event) {
          case SDL_WINDOWEVENT_MINIMIZED:
            d.minimized = true;
            ui::Application::shared().enterBackground();
            break;
          case SDL_WINDOWEVENT_RESTORED:
          case SDL_WINDOWEVENT_SHOWN:
            if (d.minimized) {
              d.minimized = false;
              ui::Application::shared().enterForeground();
            }
            ui::requestRedraw();
            break;
          case SDL_WINDOWEVENT_EXPOSED:
          case SDL_WINDOWEVENT_SIZE_CHANGED:
            ui::requestRedraw();
            break;
          default:
            break;
        }
        break;
      default:
        break;
    }
  };

  SDL_Event e;
  if (sdl().WaitEventTimeout(&e, int(std::ceil(wait * 1000)))) {
    handle(e);
    while (sdl().PollEvent(&e)) handle(e);
  }
  loop.runOnce(0);
  if (!d.minimized && (ui::redrawPending() || ui::animationsRunning())) render();
  return !d.quit && !loop.endRequested();
}

double WindowHost::stepWait(const StepState& s) {
  // Tasks a turn of the loop left (it ends early under a steady feed, so that events and the end
  // are looked at) run at once, after the events. A minimised window is drawn only once it is
  // restored: a redraw pending or an animation running there would keep the loop from ever
  // waiting, and the animations end on their timers all the same.
  const bool drawing = !s.minimized && (s.redrawPending || s.animationsRunning);
  double wait = drawing || s.tasksReady ? 0 : s.maxWait;
  if (s.nextDueIn >= 0) wait = std::min(wait, s.nextDueIn);
  return wait;
}

int WindowHost::run() {
  while (step()) {
  }
  return 0;
}

}  // namespace host
