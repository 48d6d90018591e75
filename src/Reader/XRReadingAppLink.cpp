/*
 * Forwards the reading screen's needs to the current AppServices object. When there is none, each
 * call does nothing or falls back: the screen's key window, the device's battery level, or false
 * for the screen-ad state. The idle timer goes straight to the shared application.
 */
#include "Reader/XRReadingAppLink.h"

#include "Utilites/AppServices.h"
#include "ui/Application.h"
#include "ui/Device.h"
#include "ui/Window.h"

namespace readerapp {

std::shared_ptr<ui::Window> keyWindow() {
  // An application that has no window also falls back to the screen's key window.
  if (auto app = AppServices::current(); app && app->window()) return app->window();
  return ui::Window::keyWindow();
}

float batteryLevel() {
  if (auto app = AppServices::current()) return app->batteryLevel();
  return static_cast<float>(ui::Device::current().batteryLevel());
}

void setIdleTimerDisabled(bool disabled) { ui::Application::shared().setIdleTimerDisabled(disabled); }

void setShouldAutoRotateStatusBar(bool on) {
  if (auto app = AppServices::current()) app->setShouldAutoRotateStatubar(on);
}

void setBAnimation(bool on) {
  if (auto app = AppServices::current()) app->setBAnimation(on);
}

bool isScreenAdInited() {
  auto app = AppServices::current();
  return app && app->isScreenAdInited();
}

void initScreenAd() {
  if (auto app = AppServices::current()) app->initScreenAd();
}

void unloadScreenAd() {
  if (auto app = AppServices::current()) app->unloadScreenAd();
}

}  // namespace readerapp
