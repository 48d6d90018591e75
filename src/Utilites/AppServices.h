#pragma once
// What the subsystems below the shell need of the application object, without including the
// shell: the background task that keeps the caching queue alive, the battery level of the page
// footer, the rotation switch of the reading screen, the screen-ad state and the window.
// The application object implements it and registers itself when it is created; current()
// answers null while none is registered (tools, most tests). Main thread.
#include <memory>

#include "ui/Application.h"

namespace ui {
class DrawerController;
class ViewController;
class Window;
}  // namespace ui

class AppServices {
 public:
  virtual ~AppServices() = default;

  // The background task held, or ui::kInvalidBackgroundTask.
  virtual ui::BackgroundTaskIdentifier backgroundTask() const = 0;
  // Ends the held background task and forgets it.
  virtual void endBackgroundTask() = 0;
  // The last battery level, 0 to 1.
  virtual float batteryLevel() const = 0;
  // The switch that lets a tablet rotate while the reading screen is in front.
  virtual bool shouldAutoRotateStatubar() const = 0;
  virtual void setShouldAutoRotateStatubar(bool on) = 0;
  // The screen-ad state that the reading screen follows.
  virtual bool isScreenAdInited() const = 0;
  virtual void initScreenAd() = 0;
  virtual void unloadScreenAd() = 0;
  // Whether a book-open animation is running (the reading screen turns it off when it shows).
  virtual void setBAnimation(bool on) = 0;
  // The application's window, or null before launch.
  virtual std::shared_ptr<ui::Window> window() const = 0;

  // The drawer edition's container (null until the drawer edition is installed); its pages
  // are presented over it.
  virtual std::shared_ptr<ui::DrawerController> mmController() const { return nullptr; }
  // Sets the container's open-drawer gesture to none, whatever the argument (nothing opens
  // the drawer in this system).
  virtual void setCanOpenDrawer(bool /*on*/) {}
  // True on the first launch of this version.
  virtual bool bFirstInstall() const { return false; }
  // The reading screen in front (the drawer shelf opens its own), and its release.
  virtual void setReadingVC(std::shared_ptr<ui::ViewController> /*vc*/) {}
  virtual void releaseReadingVC() {}

  // True when a background task is held by the registered application object.
  static bool holdsBackgroundTask();

  static void set(std::weak_ptr<AppServices> services);
  static std::shared_ptr<AppServices> current();
};

// The drawer edition's pages as they show and hide: passes the switch to the registered
// application object's setCanOpenDrawer (nothing while none is registered).
void setDrawerGesture(bool on);
