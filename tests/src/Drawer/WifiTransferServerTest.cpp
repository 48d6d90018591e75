// The Wi-Fi book transfer server over loopback with a plain socket client: the listing and
// its sizes, download, upload and delete with the access code; without it, with a wrong
// code or Host, and with names that would leave the book folder nothing is read, written
// or deleted; a cut-off upload leaves nothing; the library hears an upload once, at its end;
// a deletion is answered once the main thread has run it, and never waits past the server's
// stop or the program's end; once the end is asked for, nothing new is taken.
#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <map>
#include <mutex>
#include <set>
#include <thread>

#include <nlohmann/json.hpp>

#include "Drawer/MyHTTPConnection.h"
#include "ReadCore/Library/JWBookManager.h"
#include "ReadCore/Library/ReadBehaveManager.h"
#include "base/Dispatch.h"
#include "base/Files.h"
#include "base/Json.h"
#include "base/Notifications.h"
#include "base/RunLoop.h"
#include "base/Sandbox.h"
#include "base/Settings.h"
#include "base/UrlCoding.h"
#include "base/testing/TestEnvironment.h"
#include "src/Drawer/TransferClient.h"
#include "Utilites/NotificationNames.h"

namespace fs = std::filesystem;

namespace {

using namespace transfertest;

class WifiTransferServer : public base::testing::TestEnvironment, protected TransferClient {
 protected:
  void SetUp() override {
    TestEnvironment::SetUp();
    webRoot = home() / "WiFiTransfer";
    base::Settings::set("wifi_transfer_port", "0");
    docs = base::Sandbox::documents();
    fs::create_directories(docs);
    fs::create_directories(webRoot);
    std::ofstream(webRoot / "index.html") << "<html>transfer page</html>";
    transfer = std::make_unique<TransferServer>(webRoot, docs);
    MyHTTPConnection::install(*transfer);
    ASSERT_TRUE(transfer->start("127.0.0.1"));
    code = transfer->accessCode();
    uploads = base::NotificationCenter::defaultCenter().addObserver(notify::kBookUpload, nullptr,
                                                                    [this](const base::Notification&) { ++posts; });
  }
  void TearDown() override {
    transfer->stop();
    TestEnvironment::TearDown();
  }

  void put(const std::string& name, size_t bytes) { std::ofstream(docs / name) << std::string(bytes, 'x'); }
  std::vector<std::string> folderNames() const { return namesIn(docs); }
  // A fresh server of the book routes in place of the running one.
  void restartTransfer() {
    transfer = std::make_unique<TransferServer>(webRoot, docs);
    MyHTTPConnection::install(*transfer);
    ASSERT_TRUE(transfer->start("127.0.0.1"));
    code = transfer->accessCode();
  }
  // What `send` answers on a client thread while the main loop turns (a deletion waits for it).
  template <class Send>
  auto whileMainTurns(Send send) {
    auto pending = std::async(std::launch::async, std::move(send));
    while (pending.wait_for(std::chrono::milliseconds(5)) != std::future_status::ready) runFor(0.01);
    return pending.get();
  }
  Answer deleteBook(const std::string& name, const std::string& cookie = {}) {
    const std::string target = "/files/" + base::urlEncode(name);
    return whileMainTurns(
        [=, this] { return request("POST", cookie.empty() ? withCode(target) : target, "", cookie); });
  }
  // The book names of the stored library.
  static std::set<std::string> storedBookNames() {
    std::set<std::string> names;
    const auto text = base::readFile(JWBookManager::libraryFilePath());
    if (auto list = text ? base::parseJsonStrict(*text) : std::nullopt; list && list->is_array())
      for (const auto& entry : *list) names.insert(entry.value("bookName", std::string()));
    return names;
  }

  fs::path docs;
  fs::path webRoot;  // in the test's home, which SetUp makes
  int posts = 0;
  base::Observation uploads;
};

TEST_F(WifiTransferServer, ListsBooksWithTheirSizesAndSkipsSmallOrOtherFiles) {
  put("a.txt", 2048);
  put("b.epub", 3 * 1024 * 1024);
  put("c.rar", 5000);
  put("tiny.txt", 1024);  // too small: skipped, the listing goes on
  put("edge.TXT", 1025);  // listed, any case
  fs::create_directory(docs / "folder.txt");
  auto a = request("GET", withCode("/files?t=1"));
  ASSERT_EQ(a.status, 200) << a.body;
  auto list = nlohmann::json::parse(a.body);
  std::map<std::string, std::string> sizes;
  for (size_t i = 0; i < list.size(); ++i) {
    EXPECT_EQ(list[i]["id"], i);
    sizes[list[i]["name"]] = list[i]["size"];
  }
  EXPECT_EQ(sizes,
            (std::map<std::string, std::string>{{"a.txt", "2.0KB"}, {"b.epub", "3.0MB"}, {"edge.TXT", "1.0KB"}}));
  struct Row {
    uint64_t bytes;
    const char* text;
  };
  for (auto row : {Row{1024000, "1.0MB"}, Row{1023898, "999.9KB"}, Row{1000ull * 1024 * 1024, "0.98GB"}})
    EXPECT_EQ(MyHTTPConnection::strSizeWithSize(row.bytes), row.text) << row.bytes;
}

TEST_F(WifiTransferServer, DownloadsUploadsAndDeletesWithTheCode) {
  put("a.txt", 2048);
  auto got = request("GET", withCode("/files/a.txt"));
  EXPECT_EQ(got.status, 200);
  EXPECT_EQ(got.body, std::string(2048, 'x'));
  EXPECT_NE(got.headers.find("attachment"), std::string::npos);
  // Escaped names are decoded first.
  put("my book.txt", 3000);
  EXPECT_EQ(request("GET", withCode("/files/my%20book.txt")).body.size(), 3000u);

  // Two parts of one name: the first is stored, the second refused with 409 naming it.
  const std::string first(5000, 'f');
  auto up = request("POST", "/files", multipart({{"new.txt", first}, {"new.txt", std::string(6000, 's')}}),
                    std::string(kMultipartHeader) + "X-Access-Code: " + code + "\r\n");
  EXPECT_EQ(up.status, 409);
  EXPECT_NE(up.body.find("new.txt"), std::string::npos);
  EXPECT_EQ(bytesOf(docs / "new.txt"), first);
  // Over an existing name: refused, the stored file untouched.
  EXPECT_EQ(upload({{"a.txt", "other"}}, withCode("/files")).status, 409);
  EXPECT_EQ(bytesOf(docs / "a.txt"), std::string(2048, 'x'));
  EXPECT_EQ(upload({{"fresh.epub", std::string(4000, 'e')}}, withCode("/files")).body, "YES");

  // The library and the shelf hear it on the main thread, once per upload.
  EXPECT_EQ(posts, 0);
  runFor(0.1);
  EXPECT_EQ(posts, 2);
  int found = 0;
  for (auto& b : JWBookManager::manager().allBooks()) found += b->bookName() == "fresh";
  EXPECT_EQ(found, 1);

  auto del = deleteBook("fresh.epub");
  EXPECT_EQ(del.body, "YES");
  EXPECT_FALSE(fs::exists(docs / "fresh.epub"));
  runFor(0.1);
  EXPECT_EQ(posts, 3);
  for (auto& b : JWBookManager::manager().allBooks()) EXPECT_NE(b->bookName(), "fresh");
  // Only books are deleted.
  put("keep.rar", 2000);
  EXPECT_EQ(request("POST", withCode("/files/keep.rar")).status, 404);
  EXPECT_TRUE(fs::exists(docs / "keep.rar"));
}

TEST_F(WifiTransferServer, RefusesRequestsWithoutTheCodeOrWithBadNames) {
  put("a.txt", 2048);
  fs::create_directories(home() / "outside");
  std::ofstream(home() / "outside" / "secret.txt") << std::string(2000, 's');
  const auto before = folderNames();
  struct Row {
    std::string method, target, extra, host;
    int status;
  };
  const std::string c = "k=" + code;
  std::vector<Row> rows = {
      {"GET", "/files?t=1", "", "127.0.0.1", 403},
      {"GET", "/files?k=000000x", "", "127.0.0.1", 403},
      {"GET", "/files/a.txt", "", "127.0.0.1", 403},
      {"GET", "/files/a.txt?k=123", "", "127.0.0.1", 403},
      {"GET", "/files/a.txt?" + c, "", "evil.example", 403},  // a rebound page
      {"POST", "/files/a.txt", "", "127.0.0.1", 403},
      {"POST", "/files/a.txt?" + c, "", "attacker.test", 403},
      {"GET", "/files/..%2Foutside%2Fsecret.txt?" + c, "", "127.0.0.1", 404},
      {"GET", "/files/%2e%2e?" + c, "", "127.0.0.1", 404},
      {"GET", "/files/?" + c, "", "127.0.0.1", 404},
      {"POST", "/files/?" + c, "", "127.0.0.1", 404},  // never the folder itself
      {"POST", "/files/%2e%2e?" + c, "", "127.0.0.1", 404},
      {"POST", "/files/.?" + c, "", "127.0.0.1", 404},
      {"POST", "/files/..%2Foutside%2Fsecret.txt?" + c, "", "127.0.0.1", 404},
      {"POST", "/files/sub%5Ca.txt?" + c, "", "127.0.0.1", 404},
      {"POST", "/files/missing.txt?" + c, "", "127.0.0.1", 404},
  };
  for (auto& row : rows) {
    auto a = request(row.method, row.target, "", row.extra, row.host);
    EXPECT_EQ(a.status, row.status) << row.method << " " << row.target << " " << row.host;
    EXPECT_EQ(a.body.find(std::string(2000, 's')), std::string::npos);
    EXPECT_EQ(a.body.find(std::string(2048, 'x')), std::string::npos);
  }
  // Uploads without the code, or under names that are no single component.
  EXPECT_EQ(upload({{"up.txt", "data"}}, "/files").status, 403);
  EXPECT_EQ(upload({{"up.txt", "data"}}, "/files?k=999999x").status, 403);
  for (std::string bad : {"../escape.txt", "..", "a/b.txt", "a\\\\b.txt", ""}) {
    auto a = upload({{bad, "data"}}, withCode("/files"));
    EXPECT_NE(a.body, "YES") << bad;
  }
  runFor(0.1);
  EXPECT_EQ(folderNames(), before);
  EXPECT_TRUE(fs::exists(home() / "outside" / "secret.txt"));
  EXPECT_FALSE(fs::exists(home() / "escape.txt"));
  EXPECT_EQ(posts, 0);
  // The page itself loads without the code, but not for another host.
  EXPECT_EQ(request("GET", "/").body, "<html>transfer page</html>");
  // The script and style the transfer pages share come from their own folder.
  auto script = request("GET", "/transfer.js");
  EXPECT_EQ(script.status, 200);
  EXPECT_EQ(script.body, bytesOf(TransferServer::sharedPageRoot() / "transfer.js"));
  EXPECT_EQ(request("GET", "/", "", "", "evil.example").status, 403);
  EXPECT_EQ(request("GET", "/%2e%2e/Documents/a.txt").status, 404);
}

TEST_F(WifiTransferServer, ACutOffOrOversizedUploadLeavesNothing) {
  upload({{"half.txt", std::string(200000, 'h')}}, withCode("/files"), true);
  // The server notices the end of the connection; nothing is left under any name. Stopping
  // joins the server's threads, so the cut-off request has been handled whole by then (the
  // folder may still look empty before its handler has even begun).
  transfer->stop();
  runFor(0.1);
  EXPECT_TRUE(folderNames().empty());
  EXPECT_EQ(posts, 0);
  for (auto& b : JWBookManager::manager().allBooks()) EXPECT_NE(b->bookName(), "half");

  // Over the size cap ("wifi_upload_max_mb"): 413, nothing stored.
  base::Settings::set("wifi_upload_max_mb", "0.001");
  ASSERT_TRUE(transfer->start("127.0.0.1"));
  code = transfer->accessCode();
  auto a = upload({{"big.txt", std::string(5000, 'b')}}, withCode("/files"));
  EXPECT_EQ(a.status, 413);
  EXPECT_TRUE(folderNames().empty());
}

// A guesser with a thousand addresses, trying codes in order as fast as it likes for an hour:
// at most the shared budget of codes is looked at, the table of peers stays small, the code
// never changes, and the browser that showed the code is let in every second of it.
TEST_F(WifiTransferServer, GuessingFromAThousandAddressesStaysWithinTheBudgetForAnHour) {
  transfer->stop();
  int told = 0;
  transfer->onGuessing([&] { ++told; });
  ASSERT_TRUE(transfer->start("127.0.0.1"));
  code = transfer->accessCode();
  net::ServerResponse shown;
  ASSERT_EQ(tryCode(*transfer, "10.9.9.9", code, {}, &shown), 200);
  const std::string cookie = cookieIn(net::headerValue(shown.headers, "Set-Cookie").value_or(""));
  ASSERT_FALSE(cookie.empty());

  constexpr int kTriesPerSecond = 40;
  int tries = 0, total = 0;
  std::vector<int> looksPerMinute(60, 0);
  size_t mostPeers = 0;
  for (int second = 0; second < 3600; ++second) {
    for (int i = 0; i < kTriesPerSecond; ++i, ++tries) {
      const int status = tryCode(*transfer, madeUpPeer(tries), wrongCode(code, total));
      ASSERT_TRUE(status == 403 || status == 429) << status;
      if (status == 403) ++looksPerMinute[second / 60], ++total;
    }
    mostPeers = std::max(mostPeers, transfer->peerCount());
    ASSERT_EQ(tryCode(*transfer, "10.9.9.9", "", cookie), 200) << "second " << second;
    ASSERT_EQ(tryCode(*transfer, "10.8.8.8", code), 429) << "the right code without the cookie, second " << second;
    runFor(1);
  }
  EXPECT_LE(looksPerMinute[0], int(TransferServer::kLooksAtOnce + TransferServer::kLooksPerMinute));
  for (int minute = 1; minute < 60; ++minute)
    EXPECT_LE(looksPerMinute[minute], int(TransferServer::kLooksPerMinute)) << "minute " << minute;
  // 1,000,000 codes: the chance to have met the code in the hour is total / 1,000,000.
  EXPECT_LT(total, 1000);
  EXPECT_GT(mostPeers, 0u);
  EXPECT_LE(mostPeers, TransferServer::kMostPeers);
  EXPECT_EQ(transfer->accessCode(), code);
  EXPECT_EQ(told, 1) << "the page is told once, when the refusal begins";
  EXPECT_TRUE(transfer->codesRefused());

  // The refusal lasts while the guessing does: a little after it ends the right code is taken.
  runFor(TransferServer::kCalmSeconds + 60 / TransferServer::kLooksPerMinute);
  EXPECT_FALSE(transfer->codesRefused());
  EXPECT_EQ(tryCode(*transfer, "10.8.8.8", code), 200);
  // Peers are forgotten once their share is whole again.
  runFor(TransferServer::kPeerLooksAtOnce * TransferServer::kPeerSecondsPerLook);
  EXPECT_EQ(tryCode(*transfer, "10.7.7.7", wrongCode(code, 1)), 403);
  EXPECT_EQ(transfer->peerCount(), 1u);
}

// One address alone cannot spend the shared budget: past its own share it waits, while the
// user's right code from another computer is taken throughout and nobody else is refused.
TEST_F(WifiTransferServer, OneAddressGuessingOnlySpendsItsOwnShare) {
  const std::string guesser = "10.5.5.5";
  int looks = 0;
  for (int i = 0; i < TransferServer::kPeerLooksAtOnce; ++i)
    EXPECT_EQ(tryCode(*transfer, guesser, wrongCode(code, i)), 403);
  net::ServerResponse paused;
  EXPECT_EQ(tryCode(*transfer, guesser, code, {}, &paused), 429) << "not even the right code is looked at";
  EXPECT_EQ(net::headerValue(paused.headers, "Retry-After"), std::to_string(int(TransferServer::kPeerSecondsPerLook)));
  EXPECT_EQ(paused.body.find("guessing"), std::string::npos) << "only this peer waits";
  for (int second = 0; second < 600; ++second) {
    for (int i = 0; i < 20; ++i) looks += tryCode(*transfer, guesser, wrongCode(code, 100 + i)) == 403;
    if (second % 30 == 0) {
      EXPECT_EQ(tryCode(*transfer, "10.6.6." + std::to_string(second / 30), code), 200) << second;
    }
    EXPECT_FALSE(transfer->codesRefused()) << second;
    runFor(1);
  }
  EXPECT_LE(looks, int(600 / TransferServer::kPeerSecondsPerLook) + 1);
}

// The browser's answer while codes are refused, over the socket: 429 saying why, also for the
// right code; the browser with the cookie lists, uploads and deletes throughout.
TEST_F(WifiTransferServer, WhileCodesAreRefusedTheAnswerSaysSoAndTheCookieStillWorks) {
  auto first = request("GET", withCode("/files?t=1"));
  ASSERT_EQ(first.status, 200);
  const std::string cookie = "Cookie: " + cookieIn(first.headers) + "\r\n";
  for (int i = 0; !transfer->codesRefused() && i < 100; ++i) tryCode(*transfer, madeUpPeer(i), wrongCode(code, i));
  ASSERT_TRUE(transfer->codesRefused());

  auto refused = request("GET", withCode("/files?t=2"));
  EXPECT_EQ(refused.status, 429);
  EXPECT_NE(refused.headers.find("Retry-After: "), std::string::npos);
  EXPECT_NE(refused.body.find("someone is guessing the access code"), std::string::npos) << refused.body;
  EXPECT_EQ(request("GET", "/files?t=3", "", cookie).status, 200);
  EXPECT_EQ(
      request("POST", "/files", multipart({{"kept.txt", std::string(3000, 'k')}}), kMultipartHeader + cookie).status,
      200);
  EXPECT_EQ(deleteBook("kept.txt", cookie).status, 200);
  EXPECT_FALSE(fs::exists(docs / "kept.txt"));

  runFor(TransferServer::kCalmSeconds + 60 / TransferServer::kLooksPerMinute);
  auto later = request("GET", withCode("/files?t=4"));
  EXPECT_EQ(later.status, 200) << later.body;
}

// What the server asks of every request before its route (so that one without the code or the
// cookie never holds it, and one with them is never cut to make room): exactly what the code
// check lets in, judged without spending a look, and no code while codes are refused.
TEST_F(WifiTransferServer, TheServersAccessCheckPassesWhatTheCodeCheckLetsInAndSpendsNothing) {
  net::ServerResponse shown;
  ASSERT_EQ(tryCode(*transfer, "10.9.9.9", code, {}, &shown), 200);
  const std::string cookie = cookieIn(net::headerValue(shown.headers, "Set-Cookie").value_or(""));
  ASSERT_FALSE(cookie.empty());
  struct Row {
    std::string header, query, cookie, host;
    bool carries;
  };
  auto check = [&](const Row& row) {
    net::ServerRequest r;
    r.method = "GET";
    r.path = "/files";
    r.headers = {{"Host", row.host}};
    if (!row.header.empty()) r.headers.emplace_back("X-Access-Code", row.header);
    if (!row.cookie.empty()) r.headers.emplace_back("Cookie", row.cookie);
    if (!row.query.empty()) r.params.emplace_back("k", row.query);
    r.remoteAddress = "10.4.4.4";
    return transfer->carriesAccess(r);
  };
  const std::vector<Row> rows = {
      {code, "", "", "127.0.0.1", true},     {"", code, "", "127.0.0.1", true},
      {"", "", cookie, "127.0.0.1", true},   {wrongCode(code, 7), "", "", "127.0.0.1", false},
      {"", "", "", "127.0.0.1", false},      {"", "", "pelmaro_transfer=0", "127.0.0.1", false},
      {code, "", "", "evil.example", false}, {"", "", cookie, "evil.example", false},
  };
  for (const auto& row : rows) EXPECT_EQ(check(row), row.carries) << row.header << row.query << row.cookie << row.host;
  for (int i = 0; i < 100; ++i) check({wrongCode(code, i), "", "", "127.0.0.1", false});
  EXPECT_EQ(transfer->peerCount(), 0u) << "no look was spent";
  EXPECT_FALSE(transfer->codesRefused());

  for (int i = 0; !transfer->codesRefused() && i < 100; ++i) tryCode(*transfer, madeUpPeer(i), wrongCode(code, i));
  ASSERT_TRUE(transfer->codesRefused());
  EXPECT_FALSE(check({code, "", "", "127.0.0.1", false})) << "a code that would not be looked at";
  EXPECT_TRUE(check({"", "", cookie, "127.0.0.1", true}));
}

TEST_F(WifiTransferServer, OnlyBooksTheLibraryWillShowAreTaken) {
  put("同名.txt", 3000);
  runFor(0.01);
  JWBookManager::manager().updateBookfile();
  auto online = std::make_shared<XRBook>();
  online->setBookName("在线的书");
  JWBookManager::manager().addBook(online);
  const std::string book(3000, 'b');
  struct Row {
    const char* what;
    Files files;
    int status;
    std::vector<std::string> refused;
  } rows[] = {
      {"a script", {{"run.sh", book}}, 409, {"run.sh"}},
      {"a name without extension", {{"README", book}}, 409, {"README"}},
      {"an archive", {{"b.rar", book}}, 409, {"b.rar"}},
      {"a book too small to be listed", {{"small.txt", std::string(500, 's')}}, 409, {"small.txt"}},
      {"a second book of a name on the shelf", {{"同名.epub", book}}, 409, {"同名.epub"}},
      {"an online book's name", {{"在线的书.txt", book}}, 409, {"在线的书.txt"}},
      {"two of one name in one upload", {{"双.txt", book}, {"双.epub", book}}, 409, {"双.epub"}},
      {"a book", {{"新书.EPUB", book}}, 200, {}},
  };
  for (const auto& row : rows) {
    auto a = upload(row.files, withCode("/files"));
    EXPECT_EQ(a.status, row.status) << row.what;
    for (const auto& name : row.refused) {
      EXPECT_NE(a.body.find(name), std::string::npos) << row.what;
      EXPECT_FALSE(fs::exists(docs / name)) << row.what;
    }
  }
  EXPECT_EQ(folderNames(), (std::vector<std::string>{"双.txt", "同名.txt", "新书.EPUB"}));
  runFor(0.1);
  std::set<std::string> shelf;
  for (auto& b : JWBookManager::manager().allBooks()) shelf.insert(b->bookName());
  EXPECT_EQ(shelf, (std::set<std::string>{"同名", "在线的书", "双", "新书"}));
}

// Another upload's rescan may land at any moment of an upload: wherever it does, the library
// takes in only books that stay, and a good book is answered 200.
TEST_F(WifiTransferServer, ARescanAtAnyStepOfAnUploadFindsOnlyBooksThatStay) {
  transfer->stop();
  std::mutex seenGuard;
  std::vector<std::string> ghosts;
  std::set<std::string> steps;
  transfer->onUploadStep([&](const std::string& step, const std::string& name) {
    auto& library = JWBookManager::manager();
    library.updateBookfile();
    std::lock_guard<std::mutex> lock(seenGuard);
    steps.insert(step);
    for (const auto& book : library.allBooks())
      if (!book->isOnlineBook() && !fs::exists(home() / book->bookPath()))
        ghosts.push_back(book->bookName() + " after " + step + " " + name);
  });
  ASSERT_TRUE(transfer->start("127.0.0.1"));
  code = transfer->accessCode();
  const std::string book(3000, 'b');
  struct Row {
    const char* what;
    Files files;
    int status;
  } rows[] = {
      {"a book", {{"一.txt", book}}, 200},
      {"two books", {{"二.txt", book}, {"三.epub", book}}, 200},
      {"a book and its second file", {{"四.txt", book}, {"四.epub", book}}, 409},
      {"a book the shelf has", {{"一.epub", book}}, 409},
      {"a book too small", {{"五.txt", std::string(900, 's')}}, 409},
  };
  for (const auto& row : rows) EXPECT_EQ(upload(row.files, withCode("/files")).status, row.status) << row.what;
  runFor(0.1);
  EXPECT_EQ(ghosts, std::vector<std::string>{});
  EXPECT_EQ(steps, (std::set<std::string>{"written", "judged", "linked", "completed"}));
  EXPECT_EQ(folderNames(), (std::vector<std::string>{"一.txt", "三.epub", "二.txt", "四.txt"}));
  std::set<std::string> shelf;
  for (auto& b : JWBookManager::manager().allBooks()) shelf.insert(b->bookName());
  EXPECT_EQ(shelf, (std::set<std::string>{"一", "二", "三", "四"}));
}

// "YES" says that the book's file, its library entry (in the stored library too) and its
// reading records are gone: the answer waits for the main thread, where the library lives. A
// file the library does not know goes too; a second deletion of a name finds nothing.
TEST_F(WifiTransferServer, ADeletionIsAnsweredOnlyOnceTheBookHasLeftTheStoredLibrary) {
  put("读过.txt", 3000);
  ASSERT_TRUE(JWBookManager::manager().addBookItemAtPath((docs / "读过.txt").string()));
  ReadBehaveManager::shareManager().saveReadEnv(std::make_shared<JWBookMark>(), "Documents/读过.txt", false);
  put("散.txt", 3000);  // put there by other means: the library does not know it
  runUntilIdle();
  ASSERT_EQ(storedBookNames().count("读过"), 1u);

  // The stored library as the browser has its answer.
  auto pending = std::async(std::launch::async, [this] {
    auto answer = request("POST", withCode("/files/" + base::urlEncode("读过.txt")));
    return std::make_pair(answer, storedBookNames());
  });
  EXPECT_TRUE(mainLoopHasWork());
  EXPECT_EQ(pending.wait_for(std::chrono::milliseconds(50)), std::future_status::timeout)
      << "answered before the main thread ran the deletion";
  while (pending.wait_for(std::chrono::milliseconds(5)) != std::future_status::ready) runFor(0.01);
  const auto [answer, stored] = pending.get();
  EXPECT_EQ(answer.body, "YES");
  EXPECT_EQ(stored.count("读过"), 0u);
  EXPECT_FALSE(fs::exists(docs / "读过.txt"));
  EXPECT_EQ(ReadBehaveManager::shareManager().getReadEnv("Documents/读过.txt", false), nullptr);
  EXPECT_EQ(posts, 1);

  EXPECT_EQ(deleteBook("散.txt").body, "YES");
  EXPECT_FALSE(fs::exists(docs / "散.txt"));
  EXPECT_EQ(deleteBook("读过.txt").status, 404);
  EXPECT_EQ(posts, 2);
}

// The page closes its server, or the program ends, while a deletion waits for the main thread,
// which is the one ending it: the wait ends, nothing is deleted, and the deletion left behind
// never runs.
TEST_F(WifiTransferServer, ADeletionWaitingForTheMainThreadEndsWhenTheServerStopsOrTheProgramEnds) {
  put("留着.txt", 3000);
  ASSERT_TRUE(JWBookManager::manager().addBookItemAtPath((docs / "留着.txt").string()));
  for (const auto& row : kWaitEnds) {
    SCOPED_TRACE(row.what);
    restartTransfer();
    runUntilIdle();
    auto pending = std::async(std::launch::async, [this] { return request("POST", withCode("/files/留着.txt")); });
    EXPECT_TRUE(mainLoopHasWork());
    row.end(*transfer);  // on the main thread, which has not run the deletion
    ASSERT_EQ(pending.wait_for(std::chrono::seconds(30)), std::future_status::ready);
    EXPECT_NE(pending.get().body, "YES");
    runUntilIdle();
    EXPECT_TRUE(fs::exists(docs / "留着.txt"));
    EXPECT_EQ(storedBookNames().count("留着"), 1u);
    transfer->stop();
  }
  EXPECT_EQ(posts, 0);
}

// Once the program is asked to end (a signal, the window's close) the server takes nothing new,
// whatever a peer with the code sends, and a deletion that waits for the main thread is answered
// 503 when the main thread comes to it, undone: the book stays in the folder and the library.
TEST_F(WifiTransferServer, OnceTheEndIsAskedForNothingNewIsTakenAndAWaitingDeletionIsNotDone) {
  put("留着.txt", 3000);
  ASSERT_TRUE(JWBookManager::manager().addBookItemAtPath((docs / "留着.txt").string()));
  runUntilIdle();
  const std::string cookie = "Cookie: " + cookieIn(request("GET", withCode("/files?t=1")).headers) + "\r\n";
  auto pending = std::async(std::launch::async, [this] { return request("POST", withCode("/files/留着.txt")); });
  EXPECT_TRUE(mainLoopHasWork());
  auto& loop = base::RunLoop::main();
  loop.requestEnd();

  struct Row {
    const char* what;
    std::function<Answer()> send;
  } rows[] = {
      {"the listing", [&] { return request("GET", "/files?t=2", "", cookie); }},
      {"a download", [&] { return request("GET", "/files/留着.txt", "", cookie); }},
      {"a deletion", [&] { return request("POST", "/files/留着.txt", "", cookie); }},
      {"an upload",
       [&] {
         return request("POST", "/files", multipart({{"新.txt", std::string(3000, 'n')}}),
                        std::string(kMultipartHeader) + cookie);
       }},
      {"the page", [&] { return request("GET", "/"); }},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.what);
    const Answer answer = row.send();
    EXPECT_EQ(answer.status, 503);
    EXPECT_EQ(answer.body, "the transfer is ending");
  }
  // The main thread comes to the waiting deletion (leaving runs the loop's tasks in order).
  while (loop.hasReadyTasks()) loop.runOnce(0);
  ASSERT_EQ(pending.wait_for(std::chrono::seconds(30)), std::future_status::ready);
  EXPECT_EQ(pending.get().status, 503);
  EXPECT_EQ(folderNames(), std::vector<std::string>{"留着.txt"});
  EXPECT_EQ(storedBookNames().count("留着"), 1u);
  EXPECT_EQ(posts, 0);
}

TEST_F(WifiTransferServer, NamesThatAreNotUtf8AreRefusedAndNeverBreakTheListing) {
  put("a.txt", 2048);
  put("bad\xff\xfe.txt", 2048);  // put there by other means
  auto list = request("GET", withCode("/files?t=1"));
  ASSERT_EQ(list.status, 200);
  EXPECT_EQ(nlohmann::json::parse(list.body).size(), 1u);
  EXPECT_EQ(
      upload({{"up\xff.txt", std::string(3000, 'u')}, {"ok.txt", std::string(3000, 'o')}}, withCode("/files")).status,
      400);
  EXPECT_EQ(request("GET", withCode("/files/bad%FF%FE.txt")).status, 400);
  EXPECT_EQ(request("POST", withCode("/files/bad%FF%FE.txt")).status, 400);
  EXPECT_EQ(folderNames(), (std::vector<std::string>{"a.txt", "bad\xff\xfe.txt"}));
}

TEST_F(WifiTransferServer, LargeBodiesAndHeadersAreRefusedBeforeTheCode) {
  // No code: the size is judged first.
  EXPECT_EQ(request("POST", "/files/a.txt", std::string(100 * 1024, 'x')).status, 413);
  EXPECT_EQ(request("POST", "/elsewhere", std::string(100 * 1024, 'x')).status, 413);
  std::string headers;
  for (int i = 0; i < 150; ++i) headers += "X-" + std::to_string(i) + ": v\r\n";
  EXPECT_EQ(request("GET", "/files", "", headers).status, 431);
  EXPECT_EQ(request("POST", "/files", "abcd", "Content-Encoding: gzip\r\n").status, 415);
  EXPECT_EQ(request("GET", "/files").status, 403);
}

TEST_F(WifiTransferServer, EachStartMakesAFreshCode) {
  EXPECT_EQ(code.size(), 6u);
  EXPECT_EQ(code.find_first_not_of("0123456789"), std::string::npos);
  EXPECT_EQ(transfer->shownAddress(), "127.0.0.1:" + std::to_string(transfer->port()) + "/?k=" + code);
  std::set<std::string> codes{code};
  for (int i = 0; i < 4; ++i) {
    transfer->stop();
    ASSERT_TRUE(transfer->start("127.0.0.1"));
    codes.insert(transfer->accessCode());
  }
  EXPECT_GE(codes.size(), 4u);  // a repeat among five random codes is one in thousands
  EXPECT_EQ(request("GET", "/files?k=" + transfer->accessCode()).status, 200);
}

}  // namespace
