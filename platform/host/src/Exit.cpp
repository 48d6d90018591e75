#include "host/Exit.h"

#include "base/Dispatch.h"
#include "base/Notifications.h"
#include "base/RunLoop.h"
#include "base/Shared.h"
#include "base/UserDefaults.h"
#include "ui/Application.h"

namespace host {

void endProgram() {
  ui::Application::shared().tearDown();
  base::UserDefaults::standard().synchronize();
  // Worker blocks may still hold screens; they end here, and what they posted back is dropped.
  base::shutdown();
  base::RunLoop::main().clear();
  base::NotificationCenter::defaultCenter().removeAll();
  base::resetSharedInstances();
}

}  // namespace host
