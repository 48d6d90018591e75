#include "scene_older_reader.h"

#include "Reader/XRReadingViewController.h"
#include "base/Notifications.h"
#include "base/RunLoop.h"
#include "gfx/Font.h"
#include "ui/Button.h"
#include "ui/NavigationController.h"
#include "ui/ViewController.h"
#include "ui/Window.h"
#include "Utilites/NotificationNames.h"

#include <cstdio>

namespace uidemo {

namespace {

constexpr double kSceneButtonWidth = 58;
constexpr double kSceneButtonHeight = 30;
constexpr double kSceneButtonGap = 6;
// Under the bar's own picture (nearly opaque), so that nothing of the menu's bar shows through.
constexpr gfx::Color kMenuBarBacking = gfx::Color::fromRGBA8(0x23, 0x27, 0x2e);

// The scene's own openers, for panels that the system builds but no control opens: a strip in
// the navigation bar's title place, so they come and go with the reading menu and never lie
// over the page (its chapter title above all).
void addSceneButtons(const std::shared_ptr<XRReadingViewController>& reader) {
  std::weak_ptr<XRReadingViewController> weak = reader;
  const struct {
    const char* title;
    std::function<void(XRReadingViewController&)> open;
  } buttons[] = {
      {"书签", [](XRReadingViewController& r) { r.markAction(); }},
      {"旧字体",
       [](XRReadingViewController& r) {
         const gfx::Rect b = r.view()->bounds();
         auto panel = JWFontSettingView::create(gfx::Rect((b.width() - 300) / 2, b.height() - 47 - 270, 300, 270));
         panel->setSettingViewType(2);
         panel->setDelegate(std::static_pointer_cast<XRReadingViewController>(r.sharedController()));
         r.popContentView(panel, r.view());
       }},
      {"皮肤",
       [](XRReadingViewController& r) {
         const gfx::Rect b = r.view()->bounds();
         auto panel = JWSkinSettingView::create(gfx::Rect((b.width() - 260) / 2, b.height() - 47 - 95, 260, 95));
         panel->setSettingViewType(3);
         panel->setDelegate(std::static_pointer_cast<XRReadingViewController>(r.sharedController()));
         r.popContentView(panel, r.view());
       }},
  };
  const double bw = kSceneButtonWidth, gap = kSceneButtonGap;
  auto strip = std::make_shared<ui::View>(gfx::Rect(0, 0, 3 * bw + 2 * gap, kSceneButtonHeight));
  strip->setBackgroundColor(gfx::Color::clear());
  double x = 0;
  for (const auto& b : buttons) {
    auto button = ui::Button::create(ui::ButtonType::Custom);
    button->setFrame(gfx::Rect(x, 0, bw, kSceneButtonHeight));
    button->setTitle(b.title);
    button->setTitleFont(gfx::Font::systemFont(14));
    button->setTitleColor(gfx::Color::white());
    button->setBackgroundColor(gfx::Color::fromRGBA8(0x3b, 0x41, 0x4b));
    button->layer().setCornerRadius(6);
    auto open = b.open;
    button->addAction(ui::ControlEventTouchUpInside, [weak, open](ui::Control&, const ui::Event*) {
      if (auto r = weak.lock()) open(*r);
    });
    strip->addSubview(button);
    x += bw + gap;
  }
  reader->navigationItem().setTitleView(strip);
}

// The older tool bar takes the place of the reading menu's own bottom bar: it lies in that bar,
// covering it whole and opaque, and so comes in and goes with the menu. The page's last line and
// its footer stay free while one reads.
void placeOlderToolBar(XRReadingViewController& reader) {
  auto bar = reader.olderToolBar();
  auto menuBar = reader.oldToolBar();
  if (!bar || !menuBar) return;
  bar->removeFromSuperview();
  bar->setFrame(menuBar->bounds());
  bar->setAutoresizingMask(ui::AutoresizingFlexibleWidth | ui::AutoresizingFlexibleHeight);
  bar->setBackgroundColor(kMenuBarBacking);
  // The menu bar's own items stay out of sight (and out of reach) while the older bar stands in.
  for (const auto& item : menuBar->subviews()) item->setHidden(true);
  menuBar->addSubview(bar);
}

void finishWhenOpen(std::weak_ptr<XRReadingViewController> weak) {
  base::RunLoop::main().performAfter(nullptr, 0.1, [weak] {
    auto reader = weak.lock();
    if (!reader) return;
    if (!reader->textReader() || reader->isWorking()) return finishWhenOpen(weak);
    reader->installOlderToolBar();
    placeOlderToolBar(*reader);
    addSceneButtons(reader);
  });
}

}  // namespace

bool startOlderReader(ui::Window& window) {
  // The shelf stays: a book opened from it (through its source picker, as pelmaro does) gets
  // the older tool bar and the scene's buttons once it is open.
  std::weak_ptr<ui::Window> weakWindow = std::static_pointer_cast<ui::Window>(window.shared());
  static base::Observation entered;
  entered = base::NotificationCenter::defaultCenter().addObserver(
      notify::kEnterReading, nullptr, [weakWindow](const base::Notification&) {
        auto w = weakWindow.lock();
        auto presented = w ? ui::rootViewController(*w) : nullptr;
        while (presented && presented->presentedViewController()) {
          presented = presented->presentedViewController();
          auto nav = std::dynamic_pointer_cast<ui::NavigationController>(presented);
          if (!nav || nav->viewControllers().empty()) continue;
          if (auto reader = std::dynamic_pointer_cast<XRReadingViewController>(nav->viewControllers().front())) {
            finishWhenOpen(reader);
            return;
          }
        }
      });
  return true;
}

}  // namespace uidemo
