#pragma once
// A stand-in server per test, and a small recorder of a request's events.
// Tests set stand-in knobs with designated initializers; the rest keep their defaults.
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"

#include <fstream>
#include <sstream>

#include <base/testing/TestEnvironment.h>
#include <net/HttpClient.h>
#include <net/HttpRequest.h>
#include <standin/StandinServer.h>

namespace nettest {

class NetTest : public base::testing::TestEnvironment {
 protected:
  void SetUp() override {
    TestEnvironment::SetUp();
    ASSERT_GT(server.start(), 0);
  }
  void TearDown() override {
    TestEnvironment::TearDown();
    server.stop();
  }

  // Runs the main loop until the request has delivered its final event.
  bool waitFor(const std::shared_ptr<net::HttpRequest>& r, double seconds = 30) {
    return runUntil([&] { return !r->isInFlight(); }, seconds);
  }

  static std::string readAll(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream ss;
    ss << in.rdbuf();
    return ss.str();
  }
  static void writeAll(const std::filesystem::path& p, const std::string& data) {
    std::filesystem::create_directories(p.parent_path());
    std::ofstream out(p, std::ios::binary);
    out << data;
  }

  standin::StandinServer server;
};

struct Events {
  int started = 0;
  int finished = 0;
  int failed = 0;
  int redirects = 0;
  std::vector<std::pair<uint64_t, uint64_t>> progress;

  void attach(const std::shared_ptr<net::HttpRequest>& r) {
    r->onStarted([this](net::HttpRequest&) { ++started; });
    r->onFinished([this](net::HttpRequest&) { ++finished; });
    r->onFailed([this](net::HttpRequest&) { ++failed; });
    r->onProgress([this](net::HttpRequest&, uint64_t a, uint64_t b) { progress.emplace_back(a, b); });
  }
  int ends() const { return finished + failed; }
};

}  // namespace nettest
