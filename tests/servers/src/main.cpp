// pelmaro-standin: serves a fixture catalogue folder on loopback until interrupted.
//   pelmaro-standin [--catalogue DIR] [--port N] [--host 127.0.0.1] [--announce-version V]
// Prints "listening on http://127.0.0.1:PORT" once ready. Knobs can be set at run time with
// POST /_standin/knobs and the journal read with GET /_standin/journal. --announce-version makes
// the online parameters offer version V as an update (by default they announce the app's own).
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>

#include <standin/DownloadRoutes.h>
#include <standin/DrawerStoreRoutes.h>
#include <standin/AdNetworkRoutes.h>
#include <standin/AnalyticsRoutes.h>
#include <standin/MakerRoutes.h>
#include <standin/RewardRoutes.h>
#include <standin/StandinServer.h>
#include <standin/YsRoutes.h>
#include <standin/ZsRoutes.h>

namespace {
volatile std::sig_atomic_t stopRequested = 0;
void onSignal(int) { stopRequested = 1; }
}  // namespace

int main(int argc, char** argv) {
  std::string catalogue;
  std::string host = "127.0.0.1";
  int port = 8080;
  std::string announce;
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    auto next = [&]() -> std::string { return i + 1 < argc ? argv[++i] : std::string(); };
    if (a == "--catalogue")
      catalogue = next();
    else if (a == "--port")
      port = std::atoi(next().c_str());
    else if (a == "--host")
      host = next();
    else if (a == "--announce-version")
      announce = next();
    else {
      std::fprintf(stderr,
                   "usage: pelmaro-standin [--catalogue DIR] [--port N] [--host 127.0.0.1] [--announce-version V]\n");
      return 2;
    }
  }
  standin::StandinServer server(catalogue);
  standin::installMakerRoutes(server);
  standin::installDrawerStoreRoutes(server);  // before the ZS routes: its ZS book pages
  standin::installZsRoutes(server);
  standin::installYsRoutes(server);
  standin::installDownloadRoutes(server);
  standin::installAdNetworkRoutes(server);
  standin::installAnalyticsRoutes(server);
  standin::installRewardRoutes(server);
  // The analytics install ping: answered, never stored.
  server.route("GET", "/analytics/ping/.*", [](const net::ServerRequest&, net::ServerResponse& res) {
    res.contentType = "application/json";
    res.body = "{}";
  });
  int bound = server.start(port, host);
  if (bound <= 0) return 1;
  if (!announce.empty()) server.announceVersion(announce);
  std::printf("listening on %s (catalogue %s)\n", server.baseUrl().c_str(), server.catalogue().c_str());
  std::fflush(stdout);
  std::signal(SIGINT, onSignal);
  std::signal(SIGTERM, onSignal);
  while (!stopRequested) std::this_thread::sleep_for(std::chrono::milliseconds(100));
  server.stop();
  return 0;
}
