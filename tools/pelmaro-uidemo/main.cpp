// pelmaro-uidemo: shows screens that start-up never installs, and the toolkit at work.
//
//   pelmaro-uidemo --scene NAME [pelmaro's options: --home DIR --size WxH@SCALE --screenshot FILE
//                  --run-seconds N --input FILE --push FILE]
//   pelmaro-uidemo --list
//   pelmaro-uidemo --help
//
// The system's scenes (scenes.h) run the system's own start-up, exactly as pelmaro does (the
// application object, its settings and services, the same servers), and once it has settled
// hand the window to the screen they show. The options mean what they mean for pelmaro: with
// --screenshot or --input the run is headless on the virtual clock, else a window opens until
// it is closed.
//
// The toolkit's scenes (core, controls, grid) run without the system: "core" is a navigation
// stack with its bar, a button that pushes a second screen, a label with Chinese text, an image
// with rounded corners and a shadow, and a tile a finger (the mouse) can drag; "controls" the
// shared controls; "grid" the grid engine with a folder opened above it. With --screenshot they
// play their own script headless and write the window as PNG.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "base/Clock.h"
#include "base/RunLoop.h"
#include "gfx/Canvas.h"
#include "gfx/Font.h"
#include "gfx/ImageContext.h"
#include "host/HeadlessHost.h"
#include "host/WindowHost.h"
#include "scene_controls.h"
#include "Drawer/CustomGridView.h"
#include "scene_grid.h"
#include "scenes.h"
#include "Launch.h"
#include "ui/Application.h"
#include "ui/BarLabel.h"
#include "ui/NavigationController.h"
#include "ui/Screen.h"
#include "ui/Touch.h"
#include "ui/ViewController.h"
#include "ui/Window.h"

namespace {

// Wrapped text.
class TextView : public ui::View {
 public:
  // Clears the background and marks the view not opaque, so the text is drawn over whatever lies
  // beneath it.
  TextView(const gfx::Rect& frame, std::string text, gfx::Font font, gfx::Color color)
      : View(frame), text_(std::move(text)), font_(std::move(font)), color_(color) {
    setBackgroundColor(gfx::Color::clear());
    setOpaque(false);
  }
  // The dirty rectangle is ignored: each draw lays the whole text out again in the full bounds,
  // with 6 points between lines, in the color given to the constructor.
  void draw(gfx::Canvas& canvas, const gfx::Rect&) override {
    gfx::TextStyle style;
    style.lineSpacing = 6;
    canvas.setFillColor(color_);
    canvas.drawText(text_, bounds(), font_, style);
  }
  bool drawsContent() const override { return true; }
  std::string accessibilityText() const override { return text_; }

 private:
  std::string text_;
  gfx::Font font_;
  gfx::Color color_;
};

// A rounded button: highlighted while pressed, runs its action when released inside.
class DemoButton : public ui::View {
 public:
  // The title label is made here with the button's bounds and flexible width and height, so it
  // follows later size changes, but it is only added as a subview once the button has a superview.
  DemoButton(const gfx::Rect& frame, const std::string& title, std::function<void()> action)
      : View(frame), action_(std::move(action)) {
    setBackgroundColor(kNormal);
    layer().setCornerRadius(8);
    label_ = std::make_shared<ui::BarLabel>(bounds());
    label_->setText(title);
    label_->setFont(gfx::Font::boldSystemFont(17));
    label_->setTextColor(gfx::Color::white());
    label_->setTextAlignment(gfx::TextAlignment::Center);
    label_->setAutoresizingMask(ui::AutoresizingFlexibleWidth | ui::AutoresizingFlexibleHeight);
  }
  // The check keeps a second move to a superview from adding the label twice.
  void didMoveToSuperview() override {
    if (!label_->superview()) addSubview(label_);
  }
  void touchesBegan(const ui::TouchSet&, const ui::Event&) override { setBackgroundColor(kPressed); }
  // Moves change nothing, so the button stays highlighted even when the finger leaves it, until
  // the touch ends or is cancelled.
  void touchesMoved(const ui::TouchSet&, const ui::Event&) override {}
  void touchesCancelled(const ui::TouchSet&, const ui::Event&) override { setBackgroundColor(kNormal); }
  // The action runs only when the touch ends inside the bounds. For a 44-point-high button, a
  // release at y 50 in its own coordinates only restores the color.
  void touchesEnded(const ui::TouchSet& touches, const ui::Event&) override {
    setBackgroundColor(kNormal);
    auto t = ui::anyTouch(touches);
    if (t && bounds().contains(t->locationInView(this)) && action_) action_();
  }
  std::string accessibilityText() const override { return label_->text(); }

 private:
  static constexpr gfx::Color kNormal = gfx::Color::fromRGBA8(0x3b, 0xb0, 0xfa);
  static constexpr gfx::Color kPressed = gfx::Color::fromRGBA8(0x24, 0x7e, 0xb8);
  std::shared_ptr<ui::BarLabel> label_;
  std::function<void()> action_;
};

// A tile that follows the finger.
class DragTile : public ui::View {
 public:
  using View::View;
  void touchesBegan(const ui::TouchSet&, const ui::Event&) override {}
  void touchesEnded(const ui::TouchSet&, const ui::Event&) override {}
  // The step is measured in the superview's coordinates, so the tile's own movement does not skew
  // it. A finger going from (100, 300) to (115, 305) moves the center 15 right and 5 down. Nothing
  // happens without a touch or a superview.
  void touchesMoved(const ui::TouchSet& touches, const ui::Event&) override {
    auto t = ui::anyTouch(touches);
    auto sup = superview();
    if (!t || !sup) return;
    gfx::Point now = t->locationInView(sup.get());
    gfx::Point before = t->previousLocationInView(sup.get());
    setCenter({center().x + now.x - before.x, center().y + now.y - before.y});
  }
};

// Paints twelve horizontal gradient bands, then a translucent circle, then a closed hill outline
// along the bottom edge, all scaled to `size`. The rendering uses the given scale.
gfx::Image makePicture(gfx::Size size, double scale) {
  return gfx::ImageContext::render(size, true, scale, [size](gfx::Canvas& c) {
    const int bands = 12;
    for (int i = 0; i < bands; ++i) {
      // For band 0, t is 0, and for band 11 it is 1, so the ends of the gradient are reached
      // exactly. Band 6, for example, gets 6/11, about 0.545.
      double t = double(i) / (bands - 1);
      c.setFillColor({0.23 + 0.6 * t, 0.69 - 0.3 * t, 0.98 - 0.5 * t, 1});
      // Each band is one point taller than its share, so neighbouring bands overlap and fractional
      // heights leave no gap between them.
      c.fillRect({0, size.height * i / bands, size.width, size.height / bands + 1});
    }
    c.setFillColor(gfx::Color::white(1, 0.85));
    // The circle's width and height both come from size.width, so it stays round whatever the
    // picture's proportions.
    c.fillEllipse({size.width * 0.62, size.height * 0.15, size.width * 0.25, size.width * 0.25});
    c.setFillColor(gfx::Color::fromRGBA8(0x2b, 0x5d, 0x34));
    gfx::Path hills;
    hills.moveTo({0, size.height});
    hills.lineTo({0, size.height * 0.7});
    hills.lineTo({size.width * 0.3, size.height * 0.45});
    hills.lineTo({size.width * 0.55, size.height * 0.72});
    hills.lineTo({size.width * 0.8, size.height * 0.55});
    hills.lineTo({size.width, size.height * 0.75});
    hills.lineTo({size.width, size.height});
    hills.close();
    c.fillPath(hills);
  });
}

// The screen that both the button's action and the headless script push onto the navigation stack.
class DetailController : public ui::ViewController {
 public:
  void viewDidLoad() override {
    setTitle("第二页");
    view()->setBackgroundColor(gfx::Color::fromRGBA8(0xf4, 0xf1, 0xe8));
    // The text spans the view's width less 20 points on each side, starting at the same y as the
    // button on the first screen.
    auto text = std::make_shared<TextView>(gfx::Rect(20, 84, view()->bounds().width() - 40, 200),
                                           "这是推入的第二个页面。点左上角返回。", gfx::Font::systemFont(18),
                                           gfx::Color::darkGray());
    view()->addSubview(text);
  }
};

// The tile is public so that the headless script can find it, drag it and check where it ended up.
class CoreController : public ui::ViewController {
 public:
  std::shared_ptr<DragTile> tile;

  void viewDidLoad() override {
    setTitle("Pelmaro 演示");
    auto v = view();
    const double w = v->bounds().width();
    v->setBackgroundColor(gfx::Color::fromRGBA8(0xfa, 0xfa, 0xf7));
    // The button owns its action, and the button lives in this controller's view. A strong pointer
    // here would form a cycle from the controller to the view, the button, the action and back.
    std::weak_ptr<CoreController> weak = std::static_pointer_cast<CoreController>(sharedController());

    auto button = std::make_shared<DemoButton>(gfx::Rect(20, 84, w - 40, 44), "打开第二页", [weak] {
      auto self = weak.lock();
      if (!self) return;
      // The push happens only when the controller is still alive and inside a navigation
      // controller at the time of the tap.
      if (auto nav = self->navigationController()) nav->pushViewController(std::make_shared<DetailController>(), true);
    });
    v->addSubview(button);

    auto label = std::make_shared<TextView>(
        gfx::Rect(20, 144, w - 40, 90),
        "天下事有难易乎？为之，则难者亦易矣；不为，则易者亦难矣。Reading, one page at a time.",
        gfx::Font::systemFont(17), gfx::Color::fromRGBA8(0x33, 0x33, 0x33));
    v->addSubview(label);

    // Shadow on an outer view, rounded clipping on the inner one; the picture leaves room
    // below it for the tile and the tile's scripted drag on the shortest screens.
    const double h = v->bounds().height();
    // Takes the smaller of 0.6 of the width less 80 and the height less 380. On 375 x 667 that is
    // min(177, 287) = 177, with a width of 295. On 320 x 480 it is min(144, 100) = 100, with a
    // width of about 167.
    const double pictureHeight = std::min((w - 80) * 0.6, h - 250 - 130);
    // Dividing by the same 0.6 keeps the picture at five by three whichever limit won.
    const double pictureWidth = pictureHeight / 0.6;
    gfx::Rect picture((w - pictureWidth) / 2, 250, pictureWidth, pictureHeight);
    auto shadow = std::make_shared<ui::View>(picture);
    shadow->setBackgroundColor(gfx::Color::clear());
    shadow->setOpaque(false);
    shadow->layer().setShadowColor(gfx::Color::black());
    shadow->layer().setShadowOpacity(0.45);
    shadow->layer().setShadowRadius(8);
    shadow->layer().setShadowOffset({0, 4});
    auto image = std::make_shared<ui::View>(gfx::Rect(0, 0, picture.width(), picture.height()));
    // The picture is rendered at the main screen's scale, so it matches that screen's pixels.
    image->layer().setContents(makePicture(picture.size, ui::Screen::main().scale()));
    image->layer().setCornerRadius(14);
    image->setClipsToBounds(true);
    shadow->addSubview(image);
    v->addSubview(shadow);

    // The tile starts at x 20, 20 points under the picture. The script's 120-point drag should
    // therefore bring its frame x to 140.
    tile = std::make_shared<DragTile>(gfx::Rect(20, picture.maxY() + 20, 90, 60));
    tile->setBackgroundColor(gfx::Color::fromRGBA8(0xf2, 0x8c, 0x28));
    tile->layer().setCornerRadius(10);
    auto tileLabel = std::make_shared<ui::BarLabel>(tile->bounds());
    tileLabel->setText("拖我");
    tileLabel->setTextColor(gfx::Color::white());
    tileLabel->setTextAlignment(gfx::TextAlignment::Center);
    tile->addSubview(tileLabel);
    v->addSubview(tile);
  }
};

// Holds the scene's window, navigation controller and first controller together. The caller keeps
// it for as long as the scene runs.
struct Scene {
  std::shared_ptr<ui::Window> window;
  std::shared_ptr<ui::NavigationController> nav;
  std::shared_ptr<CoreController> core;
};

// The window is made key and visible before the navigation controller becomes its root. The bar
// takes the button's blue with white title and items, and an empty shadow image.
Scene buildCore() {
  Scene s;
  s.window = std::make_shared<ui::Window>();
  s.window->setBackgroundColor(gfx::Color::white());
  s.window->makeKeyAndVisible();
  s.core = std::make_shared<CoreController>();
  s.nav = ui::NavigationController::create(s.core);
  auto& bar = *s.nav->navigationBar();
  bar.setBarTintColor(gfx::Color::fromRGBA8(0x3b, 0xb0, 0xfa));
  bar.setTintColor(gfx::Color::white());
  bar.setTitleTextAttributes({gfx::Font::boldSystemFont(16), gfx::Color::white()});
  bar.setShadowImage(gfx::Image());
  ui::setRootViewController(*s.window, s.nav);
  return s;
}

constexpr const char* kUidemoUsage =
    "usage: pelmaro-uidemo [--scene NAME] [--home DIR] [--size WxH@SCALE] [--screenshot FILE] [--run-seconds N]\n"
    "                      [--input FILE] [--push FILE] [FILE]\n"
    "       pelmaro-uidemo --list\n";

// Status 2, as for every other bad argument.
int refuse(const std::string& why) {
  std::fprintf(stderr, "pelmaro-uidemo: %s\n", why.c_str());
  return 2;
}

// Without --size, the 375 x 667 phone profile is used. Otherwise the text before '@' names the
// profile and the scale is dropped, so "414x896@3" looks up "414x896". Returns nullopt when no
// profile has that name.
std::optional<ui::ScreenProfile> toolkitProfile(const std::optional<std::string>& size) {
  if (!size) return ui::ScreenProfile::Phone375x667;
  std::string name = *size;
  if (auto at = name.find('@'); at != std::string::npos) name.resize(at);
  return ui::screenProfileNamed(name);
}

// Checks the options, then the size, then a display unless there is a screenshot; each failure
// returns before anything is built. Headless, it runs the scene's script, writes the PNG and
// prints its path. Otherwise it opens a window until the host's run returns.
int runToolkitScene(const std::string& scene, const launch::Options& o) {
  if (auto fault = launch::checkOptions(o)) {
    std::fprintf(stderr, "pelmaro-uidemo: %s\n", fault->c_str());
    return 2;
  }
  auto profile = toolkitProfile(o.size);
  if (!profile) {
    std::fprintf(stderr, "pelmaro-uidemo: --size %s: the toolkit's scenes have no screen of that size\n",
                 o.size->c_str());
    return 2;
  }
  // A display is needed only without --screenshot, and its absence is reported before any scene is
  // built.
  if (!o.screenshot && !host::WindowHost::displayNamed()) {
    std::fprintf(stderr, "pelmaro-uidemo: no display; use --screenshot FILE to run headless\n");
    return 1;
  }
  if (o.screenshot) {
    const std::string screenshot = *o.screenshot;
    // Headless, on a virtual clock: every animation runs its whole course.
    base::Clock::useVirtual(true);
    // The headless host is installed after the clock switch and before the application launches,
    // so the launch already sees both.
    auto host = host::HeadlessHost::install(*profile);
    ui::Application::shared().launch();
    if (scene == "controls") {
      auto window = std::make_shared<ui::Window>();
      window->makeKeyAndVisible();
      auto controls = uidemo::buildControlsScene(window);
      // A failed script returns 1 without writing any picture.
      if (!uidemo::runControlsScript(*controls, uidemo::driverFor(*host))) return 1;
      if (!host->writePng(screenshot)) return 1;
      std::printf("%s\n", screenshot.c_str());
      return 0;
    }
    if (scene == "grid") {
      auto window = std::make_shared<ui::Window>();
      window->makeKeyAndVisible();
      auto grid = uidemo::buildGridScene(window);
      // The grid script moves time forward itself through this callback, which advances the host
      // by `s` seconds.
      if (!uidemo::runGridScript(*grid, [&host](double s) { host->advance(s); })) return 1;
      if (!host->writePng(screenshot)) return 1;
      std::printf("%s\n", screenshot.c_str());
      return 0;
    }
    Scene s = buildCore();
    host->advance(0.1);
    // The push is given 0.45 seconds over two steps, and the pop 0.4 seconds, before the drag
    // starts, with every animation running its whole course on the virtual clock.
    s.nav->pushViewController(std::make_shared<DetailController>(), true);
    host->advance(0.15);
    host->advance(0.3);
    s.nav->popViewControllerAnimated(true);
    host->advance(0.4);
    // Drag the tile 120 points right and 40 down.
    s.window->layoutIfNeeded();
    // The tile's center is converted with a null target, into the same coordinates that are passed
    // to host->touch.
    gfx::Point from = s.core->tile->convertPointTo(s.core->tile->bounds().center(), nullptr);
    host->touch(1, ui::TouchPhase::Began, from);
    // Eight moves of 15 right and 5 down, 0.02 seconds apart, add up to 120 and 40. The end of the
    // touch lands on the same point as the last move.
    for (int i = 1; i <= 8; ++i) {
      host->advance(0.02);
      host->touch(1, ui::TouchPhase::Moved, {from.x + 15 * i, from.y + 5 * i});
    }
    host->touch(1, ui::TouchPhase::Ended, {from.x + 120, from.y + 40});
    host->advance(0.1);
    // After the pop, only the first controller should remain. The tile's x should be 20 + 120 =
    // 140.
    if (s.nav->viewControllers().size() != 1 || s.core->tile->frame().x() != 140) {
      std::fprintf(stderr, "pelmaro-uidemo: the scripted push, pop or drag did not happen\n");
      return 1;
    }
    // The tile's rectangle in window coordinates must lie inside the window. The cap on the
    // picture's height in CoreController is what leaves room for this on short screens.
    if (!s.window->bounds().contains(s.core->tile->convertRectTo(s.core->tile->bounds(), nullptr))) {
      std::fprintf(stderr, "pelmaro-uidemo: the tile does not fit the window\n");
      return 1;
    }
    if (!host->writePng(screenshot)) return 1;
    std::printf("%s\n", screenshot.c_str());
    return 0;
  }

  // The screen profile is applied before the window host is made, so the window opens at that
  // size.
  ui::useScreenProfile(*profile);
  auto host = host::WindowHost::create({"Pelmaro demo", 1});
  if (!host) {
    std::fprintf(stderr, "pelmaro-uidemo: no display; use --screenshot FILE to run headless\n");
    return 1;
  }
  ui::Application::shared().launch();
  if (scene == "controls") {
    auto window = std::make_shared<ui::Window>();
    window->makeKeyAndVisible();
    auto controls = uidemo::buildControlsScene(window);
    // `controls` keeps the scene alive until the host's run returns.
    return host->run();
  }
  if (scene == "grid") {
    auto window = std::make_shared<ui::Window>();
    window->makeKeyAndVisible();
    auto grid = uidemo::buildGridScene(window);
    // Only the windowed grid turns on long press and dragging; the headless script leaves them as
    // the scene builds them.
    grid->grid->setCanResponseLongPressGesture(true);
    grid->grid->setCanDrag(true);
    return host->run();
  }
  // `s` holds the scene for the whole run, though nothing reads it.
  Scene s = buildCore();
  return host->run();
}

}  // namespace

// The scene is "core" unless --scene names another. The callback returns true for each argument it
// takes, --list and --scene.
int main(int argc, char** argv) {
  std::string scene = "core";
  bool list = false;
  launch::Options o;
  const auto fault = launch::parseOptions(argc, argv, o, [&](int& i) {
    std::string a = argv[i];
    if (a == "--list") return list = true;
    if (a != "--scene") return false;
    // A --scene at the end of the line, with no value, is taken without complaint and leaves the
    // scene as "core".
    if (++i < argc) scene = argv[i];
    return true;
  });
  if (fault) return refuse(*fault);
  // Help is checked before --list, so giving both prints the help.
  if (o.help) {
    std::printf(
        "%s\nShows a scene: the system's scenes run pelmaro's own start-up against the same servers and then\n"
        "take the window; the toolkit's scenes (core, controls, grid) run without the system and play a\n"
        "script of their own with --screenshot (they use only --size and --screenshot).\n\n"
        "  --scene NAME         the scene (core by default; --list names them)\n"
        "  --list               the scenes, one a line, and exit\n"
        "%s"
        "Exit status: 0 when the scene has shown and its script held; 1, with a line on stderr saying\n"
        "why, when it could not show, its script failed, or it showed but could not do what it is for\n"
        "(the Wi-Fi scenes' server did not start: their screen says so and is shown, headless its\n"
        "script played and its picture written) or when a record could not be saved (the last line\n"
        "names it); 2 for a bad argument.\n",
        kUidemoUsage, launch::kOptionsHelp);
    return 0;
  }
  if (list) {
    // The three toolkit scenes are listed by bare name, then the system scenes as name, TAB,
    // summary.
    std::printf("core\ncontrols\ngrid\n");
    for (const auto& s : uidemo::systemScenes()) std::printf("%s\t%s\n", s.name, s.summary);
    return 0;
  }
  // The toolkit scenes never go through the system's start-up.
  if (scene == "core" || scene == "controls" || scene == "grid") return runToolkitScene(scene, o);
  const uidemo::SystemScene* found = nullptr;
  // The loop does not stop at a match, so when two entries share a name, the later one is used.
  for (const auto& s : uidemo::systemScenes())
    if (scene == s.name) found = &s;
  if (!found) {
    std::fprintf(stderr, "pelmaro-uidemo: --scene %s: no such scene (--list names them)\n", scene.c_str());
    return 2;
  }
  // After the system's start-up, the scene is handed the key window. It reports false when
  // start-up made no window.
  const int status = launch::run(o, "pelmaro-uidemo", [found] {
    auto window = ui::Window::keyWindow();
    if (!window) {
      std::fprintf(stderr, "pelmaro-uidemo: start-up made no window\n");
      return false;
    }
    return found->start(*window);
  });
  // A scene whose screen showed but could not do what it is for (its server did not start).
  return status == 0 && uidemo::sceneFailed() ? 1 : status;
}
