// The upload kill loop's driver: the Wi-Fi book transfer server over loopback, with the library
// on the main loop, while uploaders in threads of their own send books at once (some books by
// all of them together) and deleters delete books they list, for
// tests/killloop/upload_kill_loop.sh. Each deletion answered "YES" is appended to the file
// HOME.deleted (beside the home) as it is answered; the deleters leave the books all uploaders
// send alone, so a name deleted there is never uploaded again.
//
//   pelmaro-upload-writer check HOME         starts the library as a start does and prints
//                                            "books: N"; fails, saying why, when the stored
//                                            library holds a book whose deletion was answered
//                                            ("back: NAME") or after the start a local book entry
//                                            has no file ("ghost: NAME") or a deleted book is back.
//                                            Each local entry the start found without its file
//                                            is named ("left without its file: FILE")
//   pelmaro-upload-writer loop HOME ROUND N  does what check does, uploads the books named
//                                            "left without its file" again ("uploaded again:
//                                            FILE", else fails), then serves N uploaders and two
//                                            deleters without end (book names of round ROUND);
//                                            prints "ready" once the first upload was answered
//   pelmaro-upload-writer cut-delete HOME    does what check does, uploads one book and deletes
//                                            it, and is killed (SIGKILL) by the deletion once the
//                                            book's file is gone, before the library is saved
//   pelmaro-upload-writer run HOME N COUNT   N uploaders send COUNT books each while two
//                                            deleters delete; then prints the answers and the
//                                            entries without a file
#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <clocale>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <map>
#include <mutex>
#include <random>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

#include "../src/Drawer/TransferClient.h"
#include "Drawer/MyHTTPConnection.h"
#include "Drawer/TransferServer.h"
#include "ReadCore/Library/JWBookManager.h"
#include "Shell/Registration.h"
#include "base/Bundle.h"
#include "base/Dispatch.h"
#include "base/Files.h"
#include "base/Json.h"
#include "base/RunLoop.h"
#include "base/Sandbox.h"
#include "base/Settings.h"
#include "base/UrlCoding.h"

namespace {
namespace fs = std::filesystem;

// The book every cut-delete run uploads and deletes.
const std::string kCutName = "删到一半.txt";

// Where the deletions answered "YES" are written, one name a line.
std::string gDeletedLog;

// The names of the book files whose deletion was answered, as far as they were written.
std::set<std::string> deletedNames() {
  std::set<std::string> names;
  const std::string text = base::readFile(gDeletedLog).value_or("");
  size_t at = 0;
  for (size_t end; (end = text.find('\n', at)) != std::string::npos; at = end + 1)
    names.insert(text.substr(at, end - at));
  return names;
}

// Whether a library entry is a local book whose file is gone.
bool isGhost(const XRBook& book) {
  if (book.isOnlineBook() || book.extType() == 0 || book.bookPath().empty()) return false;
  std::error_code ec;
  return !fs::exists(base::Sandbox::home() / book.bookPath(), ec);
}

bool wasDeleted(const XRBook& book, const std::set<std::string>& deleted) {
  return deleted.count(fs::path(book.bookPath()).filename().string()) > 0;
}

// What a start does before the shelf shows: sweep the temporaries of killed writes, read the
// library (which drops the entries whose file is gone) and rescan the folders. Before it the
// stored library is looked at as the kill left it. The files of the local entries found
// without their file are added to `freed`.
bool startAndCheck(std::vector<std::string>* freed = nullptr) {
  JWBookManager::sweepInterruptedWork();
  const auto deleted = deletedNames();
  bool ok = true;
  const std::string stored = base::readFile(JWBookManager::libraryFilePath()).value_or("[]");
  if (auto list = base::parseJsonLenient(stored); list && list->is_array()) {
    for (const auto& entry : *list) {
      if (!entry.is_object()) continue;
      auto book = JWBaseDataObject::withDictionary<XRBook>(entry);
      if (wasDeleted(*book, deleted)) {
        std::printf("back: %s\n", book->bookPath().c_str());
        ok = false;
      } else if (isGhost(*book)) {
        const std::string file = fs::path(book->bookPath()).filename().string();
        std::printf("left without its file: %s\n", file.c_str());
        if (freed) freed->push_back(file);
      }
    }
  }
  for (const auto& book : JWBookManager::manager().allBooks()) {
    if (isGhost(*book)) {
      std::printf("ghost: %s\n", book->bookName().c_str());
      ok = false;
    } else if (wasDeleted(*book, deleted)) {
      std::printf("back after the start: %s\n", book->bookPath().c_str());
      ok = false;
    }
  }
  std::printf("books: %lld\n", static_cast<long long>(JWBookManager::manager().bookCount()));
  std::fflush(stdout);
  return ok;
}

std::string requestText(const TransferServer& server, const std::string& method, const std::string& target,
                        const std::string& extraHeaders, const std::string& body) {
  return method + " " + target + (target.find('?') == std::string::npos ? "?" : "&") + "k=" + server.accessCode() +
         " HTTP/1.1\r\nHost: 127.0.0.1:" + std::to_string(server.port()) + "\r\nConnection: close\r\n" + extraHeaders +
         "Content-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body;
}

transfertest::Answer uploadBook(TransferServer& server, const std::string& name, const std::string& book) {
  return transfertest::exchangeWith(server.port(), requestText(server, "POST", "/files", transfertest::kMultipartHeader,
                                                               transfertest::multipart({{name, book}})));
}

struct Tally {
  std::mutex guard;
  std::map<int, int> answers;  // status -> count
  int deletions = 0;           // answered "YES"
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
    const auto answer = uploadBook(server, name, book);
    std::lock_guard<std::mutex> lock(tally.guard);
    ++tally.answers[answer.status];
    if (tally.announce) {
      tally.announce = false;
      std::printf("ready\n");
      std::fflush(stdout);
    }
  }
}

// Deleter `d` lists the folder and deletes one of the books only one uploader sends, chosen at
// random (two deleters now and then choose the same), until `running` ends. A "YES" is written
// down at once.
void deleter(TransferServer& server, int d, const std::atomic<int>& running, int logFile, Tally& tally) {
  std::minstd_rand random(static_cast<unsigned>(d * 7919 + ::getpid()));
  while (running > 0) {
    const auto listing = transfertest::exchangeWith(server.port(), requestText(server, "GET", "/files", "", ""));
    std::vector<std::string> names;
    if (auto list = base::parseJsonStrict(listing.body); list && list->is_array())
      for (const auto& entry : *list)
        if (auto name = entry.value("name", std::string()); name.find("共") == std::string::npos) names.push_back(name);
    if (names.empty()) {
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
      continue;
    }
    const std::string name = names[random() % names.size()];
    const auto answer = transfertest::exchangeWith(
        server.port(), requestText(server, "POST", "/files/" + base::urlEncode(name), "", ""));
    if (answer.status != 200 || answer.body != "YES") continue;
    const std::string line = name + "\n";
    if (::write(logFile, line.data(), line.size()) != ssize_t(line.size())) std::fprintf(stderr, "log not written\n");
    std::lock_guard<std::mutex> lock(tally.guard);
    ++tally.deletions;
  }
}

// The main loop turns until `done` holds (false after 30 s).
bool turnUntil(const std::function<bool()>& done) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (!done()) {
    base::RunLoop::main().runOnce(0.01);
    if (std::chrono::steady_clock::now() > end) return false;
  }
  return true;
}

// Uploads kCutName and deletes it, dying in the deletion; returns only when it did not die.
int cutDelete(TransferServer& server) {
  if (uploadBook(server, kCutName, std::string(3000, 'c')).status != 200) return 1;
  XRBook probe;
  probe.setBookName(*JWBookManager::bookNameFromFullName(kCutName));
  if (!turnUntil([&] { return JWBookManager::manager().isBookExist(probe); })) return 1;
  std::thread client([&] {
    transfertest::exchangeWith(server.port(),
                               requestText(server, "POST", "/files/" + base::urlEncode(kCutName), "", ""));
  });
  client.detach();
  turnUntil([] { return false; });
  std::printf("the deletion did not stop the program\n");
  return 1;
}

int usage() {
  std::fprintf(stderr,
               "usage: pelmaro-upload-writer check HOME | loop HOME ROUND N | cut-delete HOME | run HOME N COUNT\n");
  return 2;
}
}  // namespace

int main(int argc, char** argv) {
  std::setlocale(LC_ALL, "C.UTF-8");
  if (argc < 3) return usage();
  const std::string mode = argv[1];
  std::string home = argv[2];
  while (home.size() > 1 && home.back() == '/') home.pop_back();
  gDeletedLog = home + ".deleted";
  base::setMainThread();
  base::Sandbox::setHome(home);
  base::Bundle::setResourcePath(fs::path(PELMARO_SOURCE_DIR) / "Resources");
  base::Settings::set("wifi_transfer_port", "0");
  fs::create_directories(base::Sandbox::documents());
  registerImplementations();

  if (mode == "check" && argc == 3) return startAndCheck() ? 0 : 1;
  const bool endless = mode == "loop" && argc == 5;
  const bool cut = mode == "cut-delete" && argc == 3;
  if (!endless && !cut && !(mode == "run" && argc == 5)) return usage();
  std::vector<std::string> freed;
  if (!startAndCheck(&freed)) return 1;

  TransferServer server(base::Sandbox::home() / "WiFiTransfer", base::Sandbox::documents());
  MyHTTPConnection::install(server, [cut](const std::string& step, const std::string&) {
    if (cut && step == "removed") ::raise(SIGKILL);
  });
  if (!server.start("127.0.0.1")) return 1;
  if (cut) return cutDelete(server);

  // A name the start freed can be taken again (the library no longer has a book of that name).
  // Served off the main thread, which the answer does not wait for.
  for (const auto& name : freed) {
    const auto answer = uploadBook(server, name, std::string(2500, 'r'));
    std::printf("%s: %s\n", answer.status == 200 ? "uploaded again" : "refused again", name.c_str());
    std::fflush(stdout);
    if (answer.status != 200) return 1;
  }

  const int n = std::stoi(argv[endless ? 4 : 3]);
  const int count = endless ? -1 : std::stoi(argv[4]);
  const std::string prefix = endless ? "第" + std::string(argv[3]) + "轮-" : "书";
  const int logFile = ::open(gDeletedLog.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
  if (logFile < 0) return 1;
  Tally tally;
  tally.announce = endless;
  std::atomic<int> running{n};
  std::vector<std::thread> uploaders, deleters;
  for (int u = 0; u < n; ++u) uploaders.emplace_back([&, u] { uploader(server, u, prefix, count, tally); });
  for (int d = 0; d < 2; ++d) deleters.emplace_back([&, d] { deleter(server, d, running, logFile, tally); });
  std::thread watcher([&] {
    for (auto& t : uploaders) t.join();
    running = 0;
  });
  // The main loop: the library takes the books each upload's rescan found and deletes books.
  while (running > 0) base::RunLoop::main().runOnce(0.01);
  watcher.join();
  // The deleters' last requests are served while the loop still turns.
  std::atomic<int> deleting{2};
  std::thread deletersEnd([&] {
    for (auto& t : deleters) t.join();
    deleting = 0;
  });
  while (deleting > 0) base::RunLoop::main().runOnce(0.01);
  deletersEnd.join();
  server.stop();
  base::RunLoop::main().runUntilIdle();
  ::close(logFile);

  // The figures of a whole run.
  std::set<std::string> twice;
  std::map<std::string, int> files;
  for (const auto& e : fs::directory_iterator(base::Sandbox::documents())) {
    const std::string name = e.path().filename().string();
    if (auto book = JWBookManager::bookNameFromFullName(name)) ++files[*book];
  }
  for (const auto& [book, k] : files)
    if (k > 1) twice.insert(book);
  size_t ghosts = 0;
  for (const auto& book : JWBookManager::manager().allBooks()) ghosts += isGhost(*book);
  std::printf("uploads: %d, answered 200: %d, 409: %d, other: %d; deletions answered YES: %d\n", n * count,
              tally.answers[200], tally.answers[409], n * count - tally.answers[200] - tally.answers[409],
              tally.deletions);
  std::printf("books kept: %zu, book names with two files: %zu, entries without a file: %zu\n", files.size(),
              twice.size(), ghosts);
  base::shutdown();
  return 0;
}
