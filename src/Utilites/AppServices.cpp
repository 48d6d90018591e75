#include "Utilites/AppServices.h"

namespace {
std::weak_ptr<AppServices>& slot() {
  static std::weak_ptr<AppServices> s;
  return s;
}
}  // namespace

void AppServices::set(std::weak_ptr<AppServices> services) { slot() = std::move(services); }

std::shared_ptr<AppServices> AppServices::current() { return slot().lock(); }

bool AppServices::holdsBackgroundTask() {
  auto app = current();
  return app && app->backgroundTask() != ui::kInvalidBackgroundTask;
}
