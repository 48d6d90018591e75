// Runs the system's start-up and the "wifi" scene in a window (SDL_VIDEODRIVER=dummy runs it
// without a display) until it is terminated, for the browser test of the transfer page.
//   transfer_page_host --home DIR
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <string>

#include "Shell/AppDelegate.h"
#include "Shell/Registration.h"
#include "base/Dispatch.h"
#include "base/Sandbox.h"
#include "base/Settings.h"
#include "base/UserDefaults.h"
#include "host/WindowHost.h"
#include "scene_drawer.h"
#include "ui/Application.h"

namespace {
volatile std::sig_atomic_t stopping = 0;
void onSignal(int) { stopping = 1; }
}  // namespace

int main(int argc, char** argv) {
  if (argc != 3 || std::string(argv[1]) != "--home") {
    std::fprintf(stderr, "usage: transfer_page_host --home DIR\n");
    return 2;
  }
  std::filesystem::create_directories(argv[2]);
  base::Sandbox::setHome(std::filesystem::absolute(argv[2]));
  base::Settings::reload();
  base::UserDefaults::reload();
  std::signal(SIGTERM, onSignal);
  std::signal(SIGINT, onSignal);

  registerImplementations();
  auto& app = ui::Application::shared();
  auto delegate = AppDelegate::create();
  app.setDelegate(delegate);
  auto host = host::WindowHost::create({"Pelmaro transfer", 1});
  if (!host) {
    std::fprintf(stderr, "transfer_page_host: no window (set SDL_VIDEODRIVER=dummy)\n");
    return 1;
  }
  app.launch({});
  if (!uidemo::installWifiScene(*delegate)) return 1;
  while (!stopping && host->step(0.05)) {
  }
  app.terminate();
  base::shutdown();
  return 0;
}
