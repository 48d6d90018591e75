#include "Reader/XRReadingAppLink.h"

#include "Shell/AppDelegate.h"
#include "ui/Application.h"
#include "ui/Device.h"
#include "ui/Window.h"

namespace readerapp {

std::shared_ptr<ui::Window> keyWindow() {
  if (auto app = AppDelegate::shareApplicationDelegate(); app && app->window()) return app->window();
  return ui::Window::keyWindow();
}

float batteryLevel() {
  if (auto app = AppDelegate::shareApplicationDelegate()) return app->batteryLevel();
  return static_cast<float>(ui::Device::current().batteryLevel());
}

void setIdleTimerDisabled(bool disabled) { ui::Application::shared().setIdleTimerDisabled(disabled); }

void setShouldAutoRotateStatusBar(bool on) {
  if (auto app = AppDelegate::shareApplicationDelegate()) app->setShouldAutoRotateStatubar(on);
}

void setBAnimation(bool on) {
  if (auto app = AppDelegate::shareApplicationDelegate()) app->setBAnimation(on);
}

bool isScreenAdInited() {
  auto app = AppDelegate::shareApplicationDelegate();
  return app && app->isScreenAdInited();
}

void initScreenAd() {
  if (auto app = AppDelegate::shareApplicationDelegate()) app->initScreenAd();
}

void unloadScreenAd() {
  if (auto app = AppDelegate::shareApplicationDelegate()) app->unloadScreenAd();
}

}  // namespace readerapp
