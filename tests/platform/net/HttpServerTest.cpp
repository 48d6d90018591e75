#include <chrono>
#include <thread>

#include <nlohmann/json.hpp>

#include <base/Settings.h>
#include <net/HttpServer.h>
#include <net/Reachability.h>

#include "platform/net/NetTestSupport.h"

using namespace net;
using nettest::Events;
using nlohmann::json;

namespace {

class HttpServer_ : public nettest::NetTest {};

TEST_F(HttpServer_, MultipartUploadIsStreamedToFilesInTheUploadFolder) {
  auto folder = home() / "uploads";
  server.setUploadFolder(folder);
  std::string big(300000, 'x');
  for (size_t i = 0; i < big.size(); i += 97) big[i] = static_cast<char>('a' + i % 26);
  const std::string boundary = "----pelmaro-boundary-7f3a";
  std::string body;
  body += "--" + boundary + "\r\nContent-Disposition: form-data; name=\"note\"\r\n\r\nhello note\r\n";
  body += "--" + boundary +
          "\r\nContent-Disposition: form-data; name=\"file\"; filename=\"../../escape/book one.txt\"\r\n"
          "Content-Type: text/plain\r\n\r\n" +
          big + "\r\n";
  body += "--" + boundary + "--\r\n";
  auto r = HttpRequest::create(server.url("/upload"));
  r->setMethod("POST");
  r->setHeader("Content-Type", "multipart/form-data; boundary=" + boundary);
  r->setBody(body);
  r->start();
  ASSERT_TRUE(waitFor(r));
  ASSERT_EQ(r->status(), 200) << r->responseBody();
  auto parts = json::parse(r->responseBody())["parts"];
  ASSERT_EQ(parts.size(), 2u);
  EXPECT_EQ(parts[0]["name"], "note");
  EXPECT_EQ(parts[0]["value"], "hello note");
  EXPECT_EQ(parts[1]["filename"], "../../escape/book one.txt");
  std::filesystem::path stored = parts[1]["file"].get<std::string>();
  EXPECT_EQ(stored.parent_path(), folder);  // the client's name never becomes a path
  EXPECT_EQ(readAll(stored), big);
  EXPECT_EQ(parts[1]["size"], big.size());
}

TEST_F(HttpServer_, ServesTheBytesOfOneConnectionWithoutASocket) {
  HttpServer bare;
  bare.get("/books/([0-9]+)", [](const ServerRequest& req, ServerResponse& res) {
    res.body = "book " + req.matches[1] + " " + req.param("q").value_or("-");
  });
  bare.post("/form", [](const ServerRequest& req, ServerResponse& res) { res.body = req.param("a").value_or("-"); });
  // Two requests on one connection, the second with a form body; then a torn request.
  std::string answer = bare.serveBytes(
      "GET /books/12?q=%E5%85%B5 HTTP/1.1\r\nHost: x\r\n\r\n"
      "POST /form HTTP/1.1\r\nHost: x\r\nContent-Type: application/x-www-form-urlencoded\r\n"
      "Content-Length: 5\r\n\r\na=b+c"
      "GET /books/1");
  EXPECT_FALSE(bare.isRunning());
  auto first = answer.find("HTTP/1.1 200");
  ASSERT_NE(first, std::string::npos) << answer;
  EXPECT_NE(answer.find("book 12 兵", first), std::string::npos) << answer;
  auto second = answer.find("HTTP/1.1 200", first + 1);
  ASSERT_NE(second, std::string::npos) << answer;
  EXPECT_NE(answer.find("b c", second), std::string::npos) << answer;
  EXPECT_EQ(answer.find("HTTP/1.1 200", second + 1), std::string::npos) << answer;
  EXPECT_EQ(bare.serveBytes("\x01\x02 not http\r\n\r\n").find("200"), std::string::npos);
}

TEST_F(HttpServer_, RangedContentFollowsTheRangeHeader) {
  struct Row {
    std::optional<std::string> range;
    int status;
    std::string body;
    std::string contentRange;
  };
  std::string data = "0123456789";
  std::vector<Row> rows = {
      {std::nullopt, 200, data, ""},
      {"bytes=0-", 206, data, "bytes 0-9/10"},
      {"bytes=3-5", 206, "345", "bytes 3-5/10"},
      {"bytes=7-", 206, "789", "bytes 7-9/10"},
      {"bytes=-4", 206, "6789", "bytes 6-9/10"},
      {"bytes=10-", 416, "", "bytes */10"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.range.value_or("none"));
    ServerRequest req;
    if (row.range) req.headers.emplace_back("Range", *row.range);
    ServerResponse res;
    res.setRangedContent(req, data, "text/plain");
    EXPECT_EQ(res.status, row.status);
    EXPECT_EQ(res.body, row.body);
    EXPECT_EQ(headerValue(res.headers, "Content-Range").value_or(""), row.contentRange);
    EXPECT_EQ(headerValue(res.headers, "Accept-Ranges"), "bytes");
  }
}

TEST_F(HttpServer_, LargeFileIsStreamedWithRangesAndResumedByTheClient) {
  std::string data(3 * 1024 * 1024 + 17, '\0');
  for (size_t i = 0; i < data.size(); ++i) data[i] = static_cast<char>((i * 131) % 251);
  auto source = home() / "big.bin";
  writeAll(source, data);
  HttpServer own;
  own.get("/big.bin", [&](const ServerRequest& req, ServerResponse& res) { res.setFile(req, source); });
  ASSERT_GT(own.start("127.0.0.1", 0), 0);
  auto temp = home() / "Downloading/big.bin.download";
  writeAll(temp, data.substr(0, 1000000));
  auto r = HttpRequest::create(own.baseUrl() + "/big.bin");
  r->setDownloadDestination(home() / "Downloads/big.bin");
  r->setTemporaryFile(temp);
  r->setAllowsResume(true);
  r->start();
  ASSERT_TRUE(waitFor(r, 30));
  EXPECT_EQ(r->status(), 206);
  EXPECT_EQ(r->responseHeader("Content-Range"),
            "bytes 1000000-" + std::to_string(data.size() - 1) + "/" + std::to_string(data.size()));
  EXPECT_TRUE(readAll(home() / "Downloads/big.bin") == data);
  own.stop();
}

TEST_F(HttpServer_, RangedAnswerIsNeverCompressed) {
  auto r = HttpRequest::create(server.url("/text/50000"));
  r->setAddRange(false);
  r->setHeader("Range", "bytes=100-");
  r->setHeader("Accept-Encoding", "gzip");  // asked for anyway
  r->start();
  ASSERT_TRUE(waitFor(r));
  EXPECT_EQ(r->status(), 206);
  EXPECT_FALSE(r->responseHeader("Content-Encoding"));
  EXPECT_EQ(r->responseBody().size(), 49900u);
  EXPECT_EQ(r->responseHeader("Content-Range"), "bytes 100-49999/50000");
}

TEST_F(HttpServer_, StopsWithoutWaitingForASlowHandler) {
  HttpServer own;
  std::atomic<bool> entered{false}, woke{false};
  own.get("/slow", [&](const ServerRequest&, ServerResponse& res) {
    entered = true;
    woke = !own.sleepFor(60);
    res.body = "late";
  });
  ASSERT_GT(own.start("127.0.0.1", 0), 0);
  auto r = HttpRequest::create(own.baseUrl() + "/slow");
  r->start();
  ASSERT_TRUE(runUntil([&] { return entered.load(); }, 10));
  auto before = std::chrono::steady_clock::now();
  own.stop();
  double took = std::chrono::duration<double>(std::chrono::steady_clock::now() - before).count();
  EXPECT_TRUE(woke);
  EXPECT_LT(took, 10.0);  // far from the handler's 60 s
  EXPECT_FALSE(own.isRunning());
  ASSERT_TRUE(waitFor(r));
}

TEST_F(HttpServer_, StandinBindsLoopbackOnly) {
  standin::StandinServer other;
  expectErrorLog("loopback only");
  EXPECT_EQ(other.start(0, "0.0.0.0"), -1);
}

TEST_F(HttpServer_, StandinFailsTheFirstAttemptsThenAnswers) {
  server.setKnobs("/api/hello", {.failFirst = 2, .failStatus = 503});
  std::vector<int> statuses;
  for (int i = 0; i < 3; ++i) {
    auto r = HttpRequest::create(server.url("/api/hello"));
    r->start();
    ASSERT_TRUE(waitFor(r));
    statuses.push_back(r->status());
  }
  EXPECT_EQ(statuses, (std::vector<int>{503, 503, 200}));
  EXPECT_EQ(server.hits("/api/hello"), 3);
}

TEST_F(HttpServer_, StandinDropsConnectionsAndScramblesOnlySuccessfulAnswers) {
  server.setKnobs("/plain/hello.txt", {.failFirst = 1, .failStatus = 0, .scramble = true});
  server.setScrambler([](const std::string& text) { return std::string(text.rbegin(), text.rend()); });
  std::vector<std::pair<int, int>> outcomes;  // error code, status
  std::vector<std::string> bodies;
  for (int i = 0; i < 2; ++i) {
    auto r = HttpRequest::create(server.url("/plain/hello.txt"));
    r->start();
    ASSERT_TRUE(waitFor(r));
    outcomes.emplace_back(r->errorCode(), r->status());
    bodies.push_back(r->responseBody());
  }
  EXPECT_EQ(outcomes, (std::vector<std::pair<int, int>>{{kErrorConnectionFailed, 200}, {0, 200}}));
  EXPECT_EQ(bodies[1], "olleh");
  server.setKnobs("/api/broken", {.scramble = true});
  auto broken = HttpRequest::create(server.url("/api/broken"));
  broken->start();
  ASSERT_TRUE(waitFor(broken));
  EXPECT_EQ(json::parse(broken->responseBody())["detail"], "server trouble");
}

TEST_F(HttpServer_, StandinServesTheParameterFileAndAcceptsKnobsOverHttp) {
  auto params = HttpRequest::create(server.url("/nokaru_rd1"));
  params->start();
  ASSERT_TRUE(waitFor(params));
  auto list = json::parse(params->responseBody());
  ASSERT_TRUE(list.is_array());
  EXPECT_EQ(list[0]["key"], "latest_version");

  auto knob = HttpRequest::create(server.url("/_standin/knobs"));
  knob->setMethod("POST");
  knob->setBody(R"({"path": "/api/hello", "status": 500})");
  knob->start();
  ASSERT_TRUE(waitFor(knob));
  auto hello = HttpRequest::create(server.url("/api/hello"));
  hello->start();
  ASSERT_TRUE(waitFor(hello));
  EXPECT_EQ(hello->status(), 500);
}

TEST_F(HttpServer_, StandinRoutesOfOneselfSeeTheirPatternsGroups) {
  server.route("GET", "/books/([0-9]+)/chapters/(.+)", [](const ServerRequest& req, ServerResponse& res) {
    res.contentType = "application/json";
    res.body = json(req.matches).dump();
  });
  auto r = HttpRequest::create(server.url("/books/42/chapters/a%2Fb"));
  r->start();
  ASSERT_TRUE(waitFor(r));
  EXPECT_EQ(json::parse(r->responseBody()), json({"/books/42/chapters/a/b", "42", "a/b"}));
}

class Reachability_ : public base::testing::TestEnvironment {};

TEST_F(Reachability_, SettingForcesTheStatus) {
  struct Row {
    const char* value;
    NetworkStatus status;
  };
  for (Row row : {Row{"0", kNotReachable}, Row{"none", kNotReachable}, Row{"1", kReachableViaWWAN},
                  Row{"wwan", kReachableViaWWAN}, Row{"2", kReachableViaWiFi}, Row{"wifi", kReachableViaWiFi}}) {
    SCOPED_TRACE(row.value);
    ASSERT_TRUE(base::Settings::set("network_status", row.value));
    EXPECT_EQ(Reachability::forInternet()->currentStatus(), row.status);
  }
  base::Settings::remove("network_status");
  EXPECT_EQ(Reachability::forInternet()->currentStatus(), Reachability::interfaceStatus());
}

TEST_F(Reachability_, NotifierPostsOnlyChanges) {
  base::Settings::set("network_status", "0");
  auto reach = Reachability::forHost("maker.example");
  std::vector<NetworkStatus> seen;
  int posts = 0;
  auto token = base::NotificationCenter::defaultCenter().addObserver(kReachabilityChangedNotification, reach.get(),
                                                                     [&](const base::Notification&) { ++posts; });
  reach->onChange([&](Reachability&, NetworkStatus s) { seen.push_back(s); });
  reach->startNotifier(1.0);
  runFor(2.5);
  base::Settings::set("network_status", "2");
  runFor(1.5);
  base::Settings::set("network_status", "1");
  runFor(1.0);
  runFor(3.0);
  reach->stopNotifier();
  EXPECT_EQ(seen, (std::vector<NetworkStatus>{kReachableViaWiFi, kReachableViaWWAN}));
  EXPECT_EQ(posts, 2);
}

TEST(Interfaces, LoopbackAddressAndMissingInterface) {
  EXPECT_EQ(ipv4AddressOfInterface("lo"), "127.0.0.1");
  EXPECT_EQ(ipv4AddressOfInterface("no-such-if0"), "error");
  EXPECT_FALSE(hardwareAddressOfInterface("../etc"));
}

}  // namespace
