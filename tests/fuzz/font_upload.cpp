// The Wi-Fi font upload's server on any bytes of one connection ("{code}" in the input stands
// for the server's access code): its routes and the multipart uploads they stream. Whatever
// arrives, files appear only in the uploaded-fonts folder, only under font names, and no
// temporary upload is left behind.
#include <filesystem>
#include <set>
#include <string>

#include "Drawer/TransferServer.h"
#include "FuzzSupport.h"
#include "OlderPanels/Fonts/XRFontWifiView.h"
#include "ReadCore/Config/JWFontManager.h"
#include "base/Clock.h"
#include "base/Settings.h"

namespace {
namespace fs = std::filesystem;

std::set<fs::path> filesUnder(const fs::path& root) {
  std::set<fs::path> files;
  std::error_code ec;
  for (auto it = fs::recursive_directory_iterator(root, ec); !ec && it != fs::recursive_directory_iterator();
       it.increment(ec)) {
    if (it->is_regular_file(ec)) files.insert(it->path());
  }
  return files;
}

struct Fixture {
  fs::path folder;
  fs::path record;
  std::unique_ptr<TransferServer> server;
  std::set<fs::path> before;

  Fixture() {
    base::Settings::set("wifi_transfer_port", "0");
    auto& fonts = JWFontManager::sharedManager();
    folder = fonts.localTtfDirectory();
    record = JWFontManager::fontRecordPath();
    server = std::make_unique<TransferServer>(fuzz::home() / "no-page", folder);
    XRResHTTPConnection::install(*server);
    if (!server->start("127.0.0.1")) fuzz::fail("the server did not start", __FILE__, __LINE__);
    before = filesUnder(fuzz::home());
  }
};

Fixture& theFixture() {
  static Fixture fixture;
  return fixture;
}
}  // namespace

// The server and the font system start before the first input.
void fuzz::setUp() { theFixture(); }

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Fixture& fixture = theFixture();
  // Each input comes long after the one before: no wrong code of an earlier one keeps this one's
  // code from being looked at.
  base::Clock::advanceVirtual(TransferServer::kPeerLooksAtOnce * TransferServer::kPeerSecondsPerLook);
  std::string input(fuzz::text(data, size));
  for (size_t at; (at = input.find("{code}")) != std::string::npos;) input.replace(at, 6, fixture.server->accessCode());
  fixture.server->server().serveBytes(input);

  for (const auto& file : filesUnder(fuzz::home())) {
    if (fixture.before.count(file) || file == fixture.record) continue;
    const std::string relative = file.lexically_relative(fuzz::home()).string();
    if (relative.rfind("inputs", 0) == 0) continue;
    FUZZ_CHECK(file.parent_path() == fixture.folder);
    const std::string name = file.filename().string();
    FUZZ_CHECK(XRResHTTPConnection::isFontName(name));
    FUZZ_CHECK(name.rfind(".upload-", 0) != 0);
  }
  fuzz::emptyFolder(fixture.folder);
  return 0;
}
