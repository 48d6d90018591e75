// The upload kill loop's driver: the Wi-Fi book transfer server over loopback, with the library
// on the main loop, while uploaders in threads of their own send books at once (some books by
// all of them together), for tests/killloop/upload_kill_loop.sh.
//
//   pelmaro-upload-writer check HOME         starts the library as a start does; prints "books: N",
//                                            or "ghost: NAME" for each local book entry whose file
//                                            is gone and fails
//   pelmaro-upload-writer loop HOME ROUND N  does what check does, then serves N uploaders without
//                                            end (book names of round ROUND); prints "ready" once
//                                            the first upload was answered
//   pelmaro-upload-writer run HOME N COUNT   N uploaders send COUNT books each; then prints the
//                                            answers and the entries without a file
#include <atomic>
#include <clocale>
#include <cstdio>
#include <filesystem>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "../src/Drawer/TransferClient.h"
#include "Drawer/MyHTTPConnection.h"
#include "Drawer/TransferServer.h"
#include "ReadCore/Library/JWBookManager.h"
#include "Shell/Registration.h"
#include "base/Bundle.h"
#include "base/Dispatch.h"
#include "base/Files.h"
#include "base/RunLoop.h"
#include "base/Sandbox.h"
#include "base/Settings.h"

namespace {
namespace fs = std::filesystem;

// The names of local book entries whose file is gone.
std::vector<std::string> ghosts() {
  std::vector<std::string> out;
  for (const auto& book : JWBookManager::manager().allBooks()) {
    if (book->isOnlineBook() || book->extType() == 0 || book->bookPath().empty()) continue;
    std::error_code ec;
    if (!fs::exists(base::Sandbox::home() / book->bookPath(), ec)) out.push_back(book->bookName());
  }
  return out;
}

// What a start does before the shelf shows: sweep the temporaries of killed writes, read the
// library and rescan the folders.
bool startAndCheck() {
  base::sweepStaleTemporaries(base::Sandbox::home());
  auto gone = ghosts();
  for (const auto& name : gone) std::printf("ghost: %s\n", name.c_str());
  std::printf("books: %lld\n", static_cast<long long>(JWBookManager::manager().bookCount()));
  std::fflush(stdout);
  return gone.empty();
}

struct Tally {
  std::mutex guard;
  std::map<int, int> answers;  // status -> count
  bool announce = false;       // "ready" after the first answer
};

// Uploader `u` sends `count` books (no end for -1): books of its own, and every fourth time the
// book all uploaders send then, as ".txt" from even ones and ".epub" from odd ones (two
// browsers given the same book, or a retry while the first upload runs).
void uploader(TransferServer& server, int u, const std::string& prefix, int count, Tally& tally) {
  const std::string ext = u % 2 ? ".epub" : ".txt";
  for (int i = 0; count < 0 || i < count; ++i) {
    const std::string book(2000 + 97 * (i % 13) + u, char('a' + u));
    const std::string name = i % 4 == 3 ? prefix + "共" + std::to_string(i) + ext
                                        : prefix + std::to_string(u) + "-" + std::to_string(i) + ".txt";
    const std::string body = transfertest::multipart({{name, book}});
    const std::string text = "POST /files?k=" + server.accessCode() +
                             " HTTP/1.1\r\nHost: 127.0.0.1:" + std::to_string(server.port()) +
                             "\r\nConnection: close\r\n" + transfertest::kMultipartHeader +
                             "Content-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body;
    const auto answer = transfertest::exchangeWith(server.port(), text);
    std::lock_guard<std::mutex> lock(tally.guard);
    ++tally.answers[answer.status];
    if (tally.announce) {
      tally.announce = false;
      std::printf("ready\n");
      std::fflush(stdout);
    }
  }
}

int usage() {
  std::fprintf(stderr, "usage: pelmaro-upload-writer check HOME | loop HOME ROUND N | run HOME N COUNT\n");
  return 2;
}
}  // namespace

int main(int argc, char** argv) {
  std::setlocale(LC_ALL, "C.UTF-8");
  if (argc < 3) return usage();
  const std::string mode = argv[1];
  base::setMainThread();
  base::Sandbox::setHome(argv[2]);
  base::Bundle::setResourcePath(fs::path(PELMARO_SOURCE_DIR) / "Resources");
  base::Settings::set("wifi_transfer_port", "0");
  fs::create_directories(base::Sandbox::documents());
  registerImplementations();

  if (mode == "check" && argc == 3) return startAndCheck() ? 0 : 1;
  const bool endless = mode == "loop" && argc == 5;
  if (!endless && !(mode == "run" && argc == 5)) return usage();
  if (!startAndCheck()) return 1;

  const int n = std::stoi(argv[endless ? 4 : 3]);
  const int count = endless ? -1 : std::stoi(argv[4]);
  const std::string prefix = endless ? "第" + std::string(argv[3]) + "轮-" : "书";
  TransferServer server(base::Sandbox::home() / "WiFiTransfer", base::Sandbox::documents());
  MyHTTPConnection::install(server);
  if (!server.start("127.0.0.1")) return 1;
  Tally tally;
  tally.announce = endless;
  std::vector<std::thread> uploaders;
  for (int u = 0; u < n; ++u) uploaders.emplace_back([&, u] { uploader(server, u, prefix, count, tally); });
  std::atomic<int> running{n};
  std::thread watcher([&] {
    for (auto& t : uploaders) t.join();
    running = 0;
  });
  // The main loop: the library takes the books each upload's rescan found.
  while (running > 0) base::RunLoop::main().runOnce(0.01);
  watcher.join();
  server.stop();
  base::RunLoop::main().runUntilIdle();

  // The figures of a whole run.
  std::set<std::string> twice;
  std::map<std::string, int> files;
  for (const auto& e : fs::directory_iterator(base::Sandbox::documents())) {
    const std::string name = e.path().filename().string();
    if (auto book = JWBookManager::bookNameFromFullName(name)) ++files[*book];
  }
  for (const auto& [book, k] : files)
    if (k > 1) twice.insert(book);
  std::printf("uploads: %d, answered 200: %d, 409: %d, other: %d\n", n * count, tally.answers[200], tally.answers[409],
              n * count - tally.answers[200] - tally.answers[409]);
  std::printf("books kept: %zu, book names with two files: %zu, entries without a file: %zu\n", files.size(),
              twice.size(), ghosts().size());
  base::shutdown();
  return 0;
}
