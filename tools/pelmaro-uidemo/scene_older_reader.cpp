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

constexpr double kStripTop = 24;
constexpr double kStripHeight = 30;

// The scene's own openers: panels that the system builds but no control opens.
void addSceneButtons(const std::shared_ptr<XRReadingViewController>& reader) {
  auto v = reader->view();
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
  const double bw = 72, gap = 8;
  double x = 10;
  for (const auto& b : buttons) {
    auto button = ui::Button::create(ui::ButtonType::Custom);
    button->setFrame(gfx::Rect(x, kStripTop, bw, kStripHeight));
    button->setTitle(b.title);
    button->setTitleFont(gfx::Font::systemFont(14));
    button->setTitleColor(gfx::Color::white());
    button->setBackgroundColor(gfx::Color::fromRGBA8(35, 39, 46, 220));
    button->layer().setCornerRadius(6);
    auto open = b.open;
    button->addAction(ui::ControlEventTouchUpInside, [weak, open](ui::Control&, const ui::Event*) {
      if (auto r = weak.lock()) open(*r);
    });
    v->addSubview(button);
    x += bw + gap;
  }
}

void finishWhenOpen(std::weak_ptr<XRReadingViewController> weak) {
  base::RunLoop::main().performAfter(nullptr, 0.1, [weak] {
    auto reader = weak.lock();
    if (!reader) return;
    if (!reader->textReader() || reader->isWorking()) return finishWhenOpen(weak);
    reader->installOlderToolBar();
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
