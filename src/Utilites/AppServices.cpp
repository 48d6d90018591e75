/*
 * Holds the registration weakly, so current() answers null before the application object registers
 * and after it is gone.
 */
#include "Utilites/AppServices.h"

namespace {
std::weak_ptr<AppServices>& registeredServices() {
  // A function-local static is built on first use, whatever order other statics start in.
  static std::weak_ptr<AppServices> s;
  return s;
}
}  // namespace

void AppServices::set(std::weak_ptr<AppServices> services) { registeredServices() = std::move(services); }

std::shared_ptr<AppServices> AppServices::current() { return registeredServices().lock(); }

bool AppServices::holdsBackgroundTask() {
  auto app = current();
  return app && app->backgroundTask() != ui::kInvalidBackgroundTask;
}

void setDrawerGesture(bool on) {
  if (auto services = AppServices::current()) services->setCanOpenDrawer(on);
}
