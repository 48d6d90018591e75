// pelmaro-standin: serves a fixture catalogue folder on loopback until interrupted.
//   pelmaro-standin --catalogue DIR [--port N] [--host 127.0.0.1] [--announce-version V]
// Prints "listening on http://127.0.0.1:PORT" once ready. Knobs can be set at run time with
// POST /_standin/knobs and the journal read with GET /_standin/journal. --announce-version makes
// the online parameters offer version V as an update (by default they announce the app's own).
// A bad argument, a catalogue that is no folder and a port another program holds are refused
// with one line and status 2 (1 for the port).
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>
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

constexpr const char* kStandinUsage =
    "usage: pelmaro-standin --catalogue DIR [--port N] [--host 127.0.0.1] [--announce-version V]\n";

int refuse(const std::string& why) {
  std::fprintf(stderr, "pelmaro-standin: %s\n", why.c_str());
  return 2;
}

// A port written whole: 0 to 65535.
std::optional<int> portNumber(const std::string& text) {
  if (text.empty() || text.size() > 5 || text.find_first_not_of("0123456789") != std::string::npos) return std::nullopt;
  const int port = std::atoi(text.c_str());
  if (port > 65535) return std::nullopt;
  return port;
}
}  // namespace

int main(int argc, char** argv) {
  std::optional<std::string> catalogue;
  std::string host = "127.0.0.1";
  int port = 8080;
  std::string announce;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    if (a == "-h" || a == "--help") {
      std::printf(
          "%s\n"
          "Serves the catalogue folder on loopback as the system's servers (the maker's server, the\n"
          "outside book services, the ad networks, analytics), until interrupted. Prints \"listening on\n"
          "http://HOST:PORT\" once it listens.\n\n"
          "  --catalogue DIR         the catalogue folder (tests/fixtures/standin holds the project's)\n"
          "  --port N                the port, 0 to 65535 (8080 by default; 0 picks a free one); a port\n"
          "                          another program holds is refused\n"
          "  --host 127.0.0.1        the loopback address to listen on (127.0.0.1, ::1 or localhost)\n"
          "  --announce-version V    the online parameters offer version V as an update (else they\n"
          "                          announce the app's own)\n"
          "  -h, --help              this help\n"
          "At run time POST /_standin/knobs sets a route's knobs and GET /_standin/journal reads the\n"
          "requests it served.\n",
          kStandinUsage);
      return 0;
    }
    const bool known = a == "--catalogue" || a == "--port" || a == "--host" || a == "--announce-version";
    if (!known) return refuse(a + ": no such option (--help lists the options)");
    if (i + 1 >= argc) return refuse(a + " needs a value (--help lists the options)");
    const std::string value = argv[++i];
    if (a == "--catalogue") {
      catalogue = value;
    } else if (a == "--port") {
      auto number = portNumber(value);
      if (!number) return refuse("--port " + value + ": not a port (0 to 65535)");
      port = *number;
    } else if (a == "--host") {
      if (value != "127.0.0.1" && value != "::1" && value != "localhost")
        return refuse("--host " + value + ": loopback only (127.0.0.1, ::1 or localhost)");
      host = value;
    } else {
      announce = value;
    }
  }
  if (!catalogue) return refuse("--catalogue DIR is missing (the project's is tests/fixtures/standin)");
  std::error_code ec;
  if (!std::filesystem::is_directory(*catalogue, ec)) return refuse("--catalogue " + *catalogue + ": not a folder");
  standin::StandinServer server(*catalogue);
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
  if (bound <= 0) {
    std::fprintf(stderr, "pelmaro-standin: %s\n", server.server().startError().c_str());
    return 1;
  }
  if (!announce.empty()) server.announceVersion(announce);
  std::printf("listening on %s (catalogue %s)\n", server.baseUrl().c_str(), server.catalogue().c_str());
  std::fflush(stdout);
  std::signal(SIGINT, onSignal);
  std::signal(SIGTERM, onSignal);
  while (!stopRequested) std::this_thread::sleep_for(std::chrono::milliseconds(100));
  server.stop();
  return 0;
}
