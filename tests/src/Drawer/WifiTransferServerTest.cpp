// The Wi-Fi book transfer server over loopback with a plain socket client: the listing and
// its sizes, download, upload and delete with the access code; without it, with a wrong
// code or Host, and with names that would leave the book folder nothing is read, written
// or deleted; a cut-off upload leaves nothing; the library hears an upload once, at its end.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <fstream>

#include <nlohmann/json.hpp>

#include "Drawer/MyHTTPConnection.h"
#include "Drawer/TransferServer.h"
#include "ReadCore/Library/JWBookManager.h"
#include "base/Notifications.h"
#include "base/Sandbox.h"
#include "base/Settings.h"
#include "base/testing/TestEnvironment.h"
#include "Utilites/NotificationNames.h"

namespace fs = std::filesystem;

namespace {

struct Answer {
  int status = 0;
  std::string headers;
  std::string body;
};

int connectTo(int port) {
  int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_port = htons(uint16_t(port));
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
    ::close(fd);
    return -1;
  }
  return fd;
}

void sendAll(int fd, const std::string& data) {
  size_t sent = 0;
  while (sent < data.size()) {
    ssize_t n = ::send(fd, data.data() + sent, data.size() - sent, MSG_NOSIGNAL);
    if (n <= 0) return;
    sent += size_t(n);
  }
}

Answer readAnswer(int fd) {
  std::string all;
  char buffer[65536];
  ssize_t n;
  while ((n = ::recv(fd, buffer, sizeof buffer, 0)) > 0) all.append(buffer, size_t(n));
  ::close(fd);
  Answer a;
  size_t end = all.find("\r\n\r\n");
  if (all.rfind("HTTP/1.1 ", 0) != 0 || end == std::string::npos) return a;
  a.status = std::stoi(all.substr(9, 3));
  a.headers = all.substr(0, end);
  a.body = all.substr(end + 4);
  return a;
}

class WifiTransferServer : public base::testing::TestEnvironment {
 protected:
  void SetUp() override {
    TestEnvironment::SetUp();
    base::Settings::set("wifi_transfer_port", "0");
    docs = base::Sandbox::documents();
    fs::create_directories(docs);
    fs::create_directories(webRoot);
    std::ofstream(webRoot / "index.html") << "<html>transfer page</html>";
    server = std::make_unique<TransferServer>(webRoot, docs);
    MyHTTPConnection::install(*server);
    ASSERT_TRUE(server->start("127.0.0.1"));
    code = server->accessCode();
    uploads = base::NotificationCenter::defaultCenter().addObserver(notify::kBookUpload, nullptr,
                                                                    [this](const base::Notification&) { ++posts; });
  }
  void TearDown() override {
    server->stop();
    TestEnvironment::TearDown();
  }

  Answer request(const std::string& method, const std::string& target, const std::string& body = {},
                 const std::string& extraHeaders = {}, const std::string& host = "127.0.0.1") {
    int fd = connectTo(server->port());
    if (fd < 0) return {};
    std::string text = method + " " + target + " HTTP/1.1\r\nHost: " + host + ":" + std::to_string(server->port()) +
                       "\r\nConnection: close\r\n" + extraHeaders;
    if (method == "POST") text += "Content-Length: " + std::to_string(body.size()) + "\r\n";
    text += "\r\n" + body;
    sendAll(fd, text);
    return readAnswer(fd);
  }
  std::string withCode(const std::string& path) const {
    return path + (path.find('?') == std::string::npos ? "?" : "&") + "k=" + code;
  }
  static std::string multipart(const std::vector<std::pair<std::string, std::string>>& files) {
    std::string body;
    for (auto& [name, data] : files) {
      body += "--B0undary\r\nContent-Disposition: form-data; name=\"file\"; filename=\"" + name +
              "\"\r\nContent-Type: application/octet-stream\r\n\r\n" + data + "\r\n";
    }
    return body + "--B0undary--\r\n";
  }
  Answer upload(const std::vector<std::pair<std::string, std::string>>& files, const std::string& target) {
    return request("POST", target, multipart(files), "Content-Type: multipart/form-data; boundary=B0undary\r\n");
  }
  void put(const std::string& name, size_t bytes) { std::ofstream(docs / name) << std::string(bytes, 'x'); }
  static std::string read(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  std::vector<std::string> folderNames() const {
    std::vector<std::string> names;
    for (auto& e : fs::directory_iterator(docs)) names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
  }

  fs::path docs;
  fs::path webRoot = home() / "WiFiTransfer";
  std::unique_ptr<TransferServer> server;
  std::string code;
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
                    "Content-Type: multipart/form-data; boundary=B0undary\r\nX-Access-Code: " + code + "\r\n");
  EXPECT_EQ(up.status, 409);
  EXPECT_NE(up.body.find("new.txt"), std::string::npos);
  EXPECT_EQ(read(docs / "new.txt"), first);
  // Over an existing name: refused, the stored file untouched.
  EXPECT_EQ(upload({{"a.txt", "other"}}, withCode("/files")).status, 409);
  EXPECT_EQ(read(docs / "a.txt"), std::string(2048, 'x'));
  EXPECT_EQ(upload({{"fresh.epub", std::string(4000, 'e')}}, withCode("/files")).body, "YES");

  // The library and the shelf hear it on the main thread, once per upload.
  EXPECT_EQ(posts, 0);
  runFor(0.1);
  EXPECT_EQ(posts, 2);
  int found = 0;
  for (auto& b : JWBookManager::manager().allBooks()) found += b->bookName() == "fresh";
  EXPECT_EQ(found, 1);

  auto del = request("POST", withCode("/files/fresh.epub"));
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
  EXPECT_EQ(request("GET", "/", "", "", "evil.example").status, 403);
  EXPECT_EQ(request("GET", "/%2e%2e/Documents/a.txt").status, 404);
}

TEST_F(WifiTransferServer, ACutOffOrOversizedUploadLeavesNothing) {
  const std::string body = multipart({{"half.txt", std::string(200000, 'h')}});
  int fd = connectTo(server->port());
  ASSERT_GE(fd, 0);
  sendAll(fd, "POST /files?k=" + code +
                  " HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Length: " + std::to_string(body.size()) +
                  "\r\nContent-Type: multipart/form-data; boundary=B0undary\r\n\r\n" + body.substr(0, body.size() / 2));
  ::shutdown(fd, SHUT_WR);
  ::close(fd);
  // The server notices the end of the connection; nothing is left under any name. Stopping
  // joins the server's threads, so the cut-off request has been handled whole by then (the
  // folder may still look empty before its handler has even begun).
  server->stop();
  runFor(0.1);
  EXPECT_TRUE(folderNames().empty());
  EXPECT_EQ(posts, 0);
  for (auto& b : JWBookManager::manager().allBooks()) EXPECT_NE(b->bookName(), "half");

  // Over the size cap ("wifi_upload_max_mb"): 413, nothing stored.
  base::Settings::set("wifi_upload_max_mb", "0.001");
  ASSERT_TRUE(server->start("127.0.0.1"));
  code = server->accessCode();
  auto a = upload({{"big.txt", std::string(5000, 'b')}}, withCode("/files"));
  EXPECT_EQ(a.status, 413);
  EXPECT_TRUE(folderNames().empty());
}

TEST_F(WifiTransferServer, EachStartMakesAFreshCode) {
  EXPECT_EQ(code.size(), 6u);
  EXPECT_EQ(code.find_first_not_of("0123456789"), std::string::npos);
  EXPECT_EQ(server->shownAddress(), "127.0.0.1:" + std::to_string(server->port()) + "/?k=" + code);
  std::set<std::string> codes{code};
  for (int i = 0; i < 4; ++i) {
    server->stop();
    ASSERT_TRUE(server->start("127.0.0.1"));
    codes.insert(server->accessCode());
  }
  EXPECT_GE(codes.size(), 4u);  // a repeat among five random codes is one in thousands
  EXPECT_EQ(request("GET", "/files?k=" + server->accessCode()).status, 200);
}

}  // namespace
