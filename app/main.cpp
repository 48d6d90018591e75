// The pelmaro program: composes the system and runs it.
#include <clocale>
#include <cstdio>

#include "base/Bundle.h"
#include "base/Clock.h"
#include "base/Dispatch.h"
#include "base/Log.h"
#include "base/RunLoop.h"
#include "base/Sandbox.h"
#include "base/UserDefaults.h"

int main() {
  std::setlocale(LC_ALL, "C.UTF-8");
  base::setMainThread();

  const double start = base::Clock::now();
  auto& loop = base::RunLoop::main();
  std::printf("pelmaro %s, data in %s\n", base::Bundle::infoString("CFBundleShortVersionString").c_str(),
              base::Sandbox::home().c_str());

  auto launches = base::UserDefaults::standard().integerForKey("launchCount") + 1;
  base::UserDefaults::standard().setInteger("launchCount", launches);

  base::async(base::Queue::Default, [] {
    base::postOnMain([] { std::printf("worker finished, back on the main loop\n"); });
  });
  loop.performAfter(nullptr, 0.2, [&] {
    std::printf("launch %lld: run loop ran for %.2f s, quitting\n", static_cast<long long>(launches),
                base::Clock::now() - start);
    loop.quit();
  });
  loop.run();

  base::UserDefaults::standard().synchronize();
  base::shutdown();
  return 0;
}
