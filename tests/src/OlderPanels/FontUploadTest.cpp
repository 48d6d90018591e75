// The Wi-Fi font upload: its server over loopback with a plain socket client (the client runs
// on a thread of its own while the main loop turns, since the font register answers there),
// and the panel that runs it.
#include <gtest/gtest.h>

#include <atomic>
#include <future>
#include <set>
#include <tuple>

#include <nlohmann/json.hpp>

#include "OlderPanels/Fonts/ResManagerViewController.h"
#include "OlderPanels/Fonts/XRFontWifiView.h"
#include "OlderPanelsTestSupport.h"
#include "ReadCore/Config/JWFontManager.h"
#include "ReadCore/Config/ReadConfigManager.h"
#include "base/Dispatch.h"
#include "base/Files.h"
#include "base/Json.h"
#include "base/Notifications.h"
#include "base/Settings.h"
#include "gfx/FontRegistry.h"
#include "src/Drawer/TransferClient.h"
#include "support/FontCollection.h"
#include "Utilites/NotificationNames.h"
#include "Utilites/ToolUtility.h"

namespace fs = std::filesystem;

namespace {

using namespace transfertest;

class FontUpload : public olderpanels::PagesTest, protected TransferClient {
 protected:
  void SetUp() override {
    PagesTest::SetUp();
    beforeTheRegister();
    webRoot = home() / "WifiTransferForFonts";
    base::Settings::set("wifi_transfer_port", "0");
    base::Settings::set("wifi_interface", "lo");
    folder = JWFontManager::sharedManager().localTtfDirectory();
    fs::create_directories(webRoot);
    std::ofstream(webRoot / "index.html") << "<html>font upload page</html>";
    transfer = std::make_unique<TransferServer>(webRoot, folder);
    XRResHTTPConnection::install(*transfer);
    ASSERT_TRUE(transfer->start("127.0.0.1"));
    code = transfer->accessCode();
    observation = base::NotificationCenter::defaultCenter().addObserver(notify::kFontUpload, nullptr,
                                                                        [this](const base::Notification&) {
                                                                          ++posts;
                                                                          onMain = base::isMainThread();
                                                                        });
  }
  // What the data folder holds before the register first reads it (the start of a run).
  virtual void beforeTheRegister() {}
  void TearDown() override {
    transfer->stop();
    ReadConfigManager::destroy();
    PagesTest::TearDown();
  }
  // Each exchange on a client thread while the main loop turns.
  Answer exchange(const std::string& text, bool cutOff) override {
    auto pending = std::async(std::launch::async,
                              [port = transfer->port(), text, cutOff] { return exchangeWith(port, text, cutOff); });
    while (pending.wait_for(std::chrono::milliseconds(5)) != std::future_status::ready) runFor(0.01);
    runUntilIdle();
    return pending.get();
  }
  std::vector<std::string> folderNames() const { return namesIn(folder); }
  static std::string smiley() { return bytesOf(fixture("fonts/SmileySans-Oblique.ttf")); }
  // The whole text of a request with the code, for a client thread of its own.
  std::string uploadText(const std::string& name, const std::string& bytes) const {
    const std::string body = multipart({{name, bytes}});
    return "POST " + withCode("/files") + " HTTP/1.1\r\n" + hostLines() + kMultipartHeader +
           "Content-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body;
  }
  std::string deletionText(const std::string& name) const {
    return "POST " + withCode("/files/" + name) + " HTTP/1.1\r\n" + hostLines() + "Content-Length: 0\r\n\r\n";
  }
  std::string hostLines() const { return "Host: 127.0.0.1\r\nConnection: close\r\n"; }
  // The families of the stored register (any thread).
  static std::set<std::string> storedFamilies() {
    std::set<std::string> families;
    auto text = base::readFile(JWFontManager::fontRecordPath());
    if (auto json = text ? base::parseJsonStrict(*text) : std::nullopt; json && json->is_object())
      for (auto it = json->begin(); it != json->end(); ++it) families.insert(it.key());
    return families;
  }

  fs::path folder;
  fs::path webRoot;           // in the test's home, which SetUp makes
  std::atomic<int> posts{0};  // read by a client thread as its answer comes
  bool onMain = false;
  base::Observation observation;
};

TEST_F(FontUpload, AFontUploadedWithTheCodeIsRecordedListedAndAnnouncedOnTheMainThread) {
  auto a = upload({{"SmileySans-Oblique.ttf", smiley()}}, withCode("/files"));
  EXPECT_EQ(a.status, 200);
  EXPECT_EQ(a.body, "YES");
  EXPECT_EQ(posts, 1);
  EXPECT_TRUE(onMain);
  EXPECT_TRUE(JWFontManager::sharedManager().bTTFFont("Smiley Sans"));
  EXPECT_EQ(folderNames(), std::vector<std::string>{"SmileySans-Oblique.ttf"});

  auto list = request("GET", withCode("/files?t=1"));
  ASSERT_EQ(list.status, 200);
  auto json = nlohmann::json::parse(list.body);
  ASSERT_EQ(json.size(), 1u);
  EXPECT_EQ(json[0]["name"], "SmileySans-Oblique.ttf");
  EXPECT_EQ(json[0]["size"], "2.0MB");
  auto file = request("GET", withCode("/files/SmileySans-Oblique.ttf"));
  EXPECT_EQ(file.status, 200);
  EXPECT_EQ(file.body.size(), smiley().size());

  // The font in use cannot be deleted; once another is chosen it can.
  ASSERT_TRUE(JWFontManager::sharedManager().setFont("Smiley Sans"));
  auto inUse = request("POST", withCode("/files/SmileySans-Oblique.ttf"));
  EXPECT_EQ(inUse.status, 409);
  EXPECT_EQ(folderNames().size(), 1u);
  JWFontManager::sharedManager().setFont(JWFontManager::systemFontName());
  auto removed = request("POST", withCode("/files/SmileySans-Oblique.ttf"));
  EXPECT_EQ(removed.status, 200);
  EXPECT_TRUE(folderNames().empty());
  EXPECT_FALSE(JWFontManager::sharedManager().bTTFFont("Smiley Sans"));
}

TEST_F(FontUpload, RefusedRequestsReadWriteAndDeleteNothing) {
  std::ofstream(folder / "kept.ttf") << smiley();
  ASSERT_TRUE(JWFontManager::sharedManager().addFontWithFile((folder / "kept.ttf").string()));
  const std::string systemFont = bytesOf(gfx::FontRegistry::systemFontFile());
  ASSERT_FALSE(systemFont.empty());
  struct Row {
    const char* what;
    std::string method, target;
    std::vector<std::pair<std::string, std::string>> files;
    int status;
  } rows[] = {
      {"upload without the code", "POST", "/files", {{"a.ttf", smiley()}}, 403},
      {"upload with a wrong code", "POST", "/files?k=000000x", {{"a.ttf", smiley()}}, 403},
      {"a program", "POST", withCode("/files"), {{"setup.exe", std::string(5000, 'e')}}, 409},
      {"a name leaving the folder", "POST", withCode("/files"), {{"../x.ttf", smiley()}}, 409},
      {"a name taken", "POST", withCode("/files"), {{"kept.ttf", smiley()}}, 409},
      {"a .ttf that is no font", "POST", withCode("/files"), {{"junk.ttf", std::string(5000, 'j')}}, 409},
      {"a font of a family the system has", "POST", withCode("/files"), {{"system.ttc", systemFont}}, 409},
      {"a font of a family the register has", "POST", withCode("/files"), {{"again.ttf", smiley()}}, 409},
      {"a collection whose first new family the register has",
       "POST",
       withCode("/files"),
       {{"pair.ttc", fonttest::collectionWithSecondFamily(smiley(), "Twin Smiley")}},
       409},
      {"listing without the code", "GET", "/files?", {}, 403},
      {"reading without the code", "GET", "/files/kept.ttf", {}, 403},
      {"reading outside the folder", "GET", withCode("/files/..%2Fttf"), {}, 404},
      {"reading a dotted name", "GET", withCode("/files/%2e%2e"), {}, 404},
      {"deleting without the code", "POST", "/files/kept.ttf", {}, 403},
      {"deleting an empty name", "POST", withCode("/files/"), {}, 404},
      {"deleting outside the folder", "POST", withCode("/files/..%2F..%2Fttf"), {}, 404},
  };
  for (const auto& row : rows) {
    Answer a = row.files.empty() ? request(row.method, row.target) : upload(row.files, row.target);
    EXPECT_EQ(a.status, row.status) << row.what;
    EXPECT_EQ(folderNames(), std::vector<std::string>{"kept.ttf"}) << row.what;
    EXPECT_EQ(bytesOf(folder / "kept.ttf"), smiley()) << row.what;
  }
  runUntilIdle();
  EXPECT_EQ(posts, 0);
  EXPECT_EQ(JWFontManager::sharedManager().getFontArray(), std::vector<std::string>{"Smiley Sans"});
  EXPECT_FALSE(fs::exists(folder.parent_path() / "x.ttf"));
}

TEST_F(FontUpload, ACutOffOrOversizedUploadLeavesNoFont) {
  upload({{"SmileySans-Oblique.ttf", smiley()}}, withCode("/files"), true);
  // Stopping joins the server's threads, so the cut-off request has been handled whole by then
  // (until then the folder may look empty only because its handler has not begun).
  transfer->stop();
  runUntilIdle();
  EXPECT_TRUE(folderNames().empty());
  EXPECT_EQ(posts, 0);
  EXPECT_FALSE(JWFontManager::sharedManager().bTTFFont("Smiley Sans"));

  base::Settings::set("wifi_upload_max_mb", "1");
  ASSERT_TRUE(transfer->start("127.0.0.1"));
  code = transfer->accessCode();
  auto a = upload({{"SmileySans-Oblique.ttf", smiley()}}, withCode("/files"));
  EXPECT_EQ(a.status, 413);
  EXPECT_TRUE(folderNames().empty());
}

// The register's file cannot be written (here a folder holds its name; tests/commandline/
// full_disk.sh fills a disk): the font is not answered YES, not in the register and not in the
// folder, and the page is not told; once the register can be written the same upload is taken.
TEST_F(FontUpload, AFontWhoseRecordCannotBeSavedIsRefusedAndLeavesNothing) {
  const fs::path record = JWFontManager::fontRecordPath();
  fs::create_directories(record / "held");
  expectErrorLog("ttfFont.json: ");
  expectErrorLog("Cannot write");
  auto refused = upload({{"SmileySans-Oblique.ttf", smiley()}}, withCode("/files"));
  EXPECT_EQ(refused.status, 409);
  EXPECT_EQ(refused.body, "refused:\nSmileySans-Oblique.ttf");
  EXPECT_TRUE(folderNames().empty());
  EXPECT_FALSE(JWFontManager::sharedManager().bTTFFont("Smiley Sans"));
  EXPECT_EQ(posts, 0);

  fs::remove_all(record);

  auto taken = upload({{"SmileySans-Oblique.ttf", smiley()}}, withCode("/files"));
  EXPECT_EQ(taken.body, "YES");
  EXPECT_EQ(storedFamilies(), std::set<std::string>{"Smiley Sans"});
  EXPECT_EQ(folderNames(), std::vector<std::string>{"SmileySans-Oblique.ttf"});
  EXPECT_EQ(posts, 1);
}

// A deletion whose record cannot be saved (a folder in its place, as above) removes nothing: it is
// not answered YES, and the font stays recorded, listed and in the folder, so that a deletion once
// the register can be written takes it.
TEST_F(FontUpload, ADeletionWhoseRecordCannotBeSavedKeepsTheFontForALaterDeletion) {
  ASSERT_EQ(upload({{"SmileySans-Oblique.ttf", smiley()}}, withCode("/files")).body, "YES");
  const fs::path record = JWFontManager::fontRecordPath();
  fs::remove(record);
  fs::create_directories(record / "held");
  expectErrorLog("ttfFont.json: ");
  expectErrorLog("Cannot write");
  expectErrorLog("cannot delete SmileySans-Oblique.ttf");
  auto kept = request("POST", withCode("/files/SmileySans-Oblique.ttf"));
  EXPECT_EQ(kept.status, 500);
  EXPECT_NE(kept.body, "YES");
  EXPECT_EQ(folderNames(), std::vector<std::string>{"SmileySans-Oblique.ttf"});
  EXPECT_TRUE(bytesOf(folder / "SmileySans-Oblique.ttf") == smiley()) << "the font's file changed";
  EXPECT_TRUE(JWFontManager::sharedManager().bTTFFont("Smiley Sans"));
  EXPECT_EQ(JWFontManager::sharedManager().getLocalFontArray().size(), 1u);
  auto list = request("GET", withCode("/files?t=1"));
  ASSERT_EQ(list.status, 200);
  EXPECT_EQ(nlohmann::json::parse(list.body).size(), 1u);

  fs::remove_all(record);

  auto removed = request("POST", withCode("/files/SmileySans-Oblique.ttf"));
  EXPECT_EQ(removed.body, "YES");
  EXPECT_TRUE(folderNames().empty());
  EXPECT_FALSE(JWFontManager::sharedManager().bTTFFont("Smiley Sans"));
  EXPECT_TRUE(fs::is_regular_file(record));
  EXPECT_TRUE(storedFamilies().empty());
}

// A start over a register that records a font whose file is gone (a deletion that a kill cut, or
// an older run that deleted the file before saving): that record is dropped, with a line naming
// it, and the same font uploaded again is taken; a record whose file is there stays.
class FontUploadAfterAFontFileWentWithoutItsRecord : public FontUpload {
 protected:
  void beforeTheRegister() override {
    const fs::path local = fs::path(ToolUtility::libraryDirectory()) / "ReadCore/TTFFont/localFont";
    fs::create_directories(local);
    base::writeFile(local / "kept.ttf", smiley());
    const std::string gone = "ReadCore/TTFFont/localFont/SmileySans-Oblique.ttf";
    base::writeFile(JWFontManager::fontRecordPath(),
                    nlohmann::json{{"Smiley Sans",
                                    {{"ext_info", "Smiley Sans"},
                                     {"res_name", "SmileySans-Oblique"},
                                     {"ext", "ttf"},
                                     {"resourcePath", gone},
                                     {"bLocal", true}}},
                                   {"Kept Family",
                                    {{"ext_info", "Kept Family"},
                                     {"res_name", "kept"},
                                     {"ext", "ttf"},
                                     {"resourcePath", "ReadCore/TTFFont/localFont/kept.ttf"},
                                     {"bLocal", true}}}}
                        .dump());
  }
};

TEST_F(FontUploadAfterAFontFileWentWithoutItsRecord, TheSameFontUploadedAgainIsRecorded) {
  EXPECT_EQ(JWFontManager::sharedManager().getFontArray(), std::vector<std::string>{"Kept Family"});
  int lines = 0;
  for (const auto& line : loggedLines())
    if (line.find("Smiley Sans") != std::string::npos) ++lines;
  EXPECT_EQ(lines, 1);

  auto again = upload({{"SmileySans-Oblique.ttf", smiley()}}, withCode("/files"));
  EXPECT_EQ(again.status, 200);
  EXPECT_EQ(again.body, "YES");
  EXPECT_EQ(posts, 1);
  EXPECT_EQ(storedFamilies(), (std::set<std::string>{"Kept Family", "Smiley Sans"}));
  EXPECT_EQ(JWFontManager::sharedManager().getFontRealPathFromFontName("Smiley Sans"),
            "ReadCore/TTFFont/localFont/SmileySans-Oblique.ttf");
  EXPECT_EQ(folderNames(), (std::vector<std::string>{"SmileySans-Oblique.ttf", "kept.ttf"}));
}

// A file of the folder that no record names (an upload whose answer a kill cut, after its file took
// the name and before its record): an upload of that name asks the register to record the file
// there, which stays as it is (the upload's bytes are dropped). A file there that adds no font
// stays unrecorded, and the upload is refused; a name recorded meanwhile is taken, as ever.
TEST_F(FontUpload, AnUploadOfANameWhoseFileHasNoRecordRecordsTheFileThere) {
  std::ofstream(folder / "SmileySans-Oblique.ttf") << smiley();
  std::ofstream(folder / "plain.ttf") << std::string(5000, 'p');
  const std::string mono = bytesOf(fixture("fonts/DejaVuSansMono.ttf"));
  struct Row {
    const char* what;
    std::string name;
    int status;
    int told;  // uploads the page was told of by then
  } rows[] = {
      {"the file of a font", "SmileySans-Oblique.ttf", 200, 1},
      {"a file that adds no font", "plain.ttf", 409, 1},
      {"the file of a font recorded now", "SmileySans-Oblique.ttf", 409, 1},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.what);
    auto a = upload({{row.name, mono}}, withCode("/files"));
    EXPECT_EQ(a.status, row.status) << a.body;
    EXPECT_EQ(posts, row.told);
    EXPECT_EQ(storedFamilies(), std::set<std::string>{"Smiley Sans"});
    EXPECT_EQ(folderNames(), (std::vector<std::string>{"SmileySans-Oblique.ttf", "plain.ttf"}));
    EXPECT_EQ(bytesOf(folder / "SmileySans-Oblique.ttf"), smiley());
    EXPECT_EQ(bytesOf(folder / "plain.ttf"), std::string(5000, 'p'));
  }
  EXPECT_EQ(JWFontManager::sharedManager().getFontRealPathFromFontName("Smiley Sans"),
            "ReadCore/TTFFont/localFont/SmileySans-Oblique.ttf");
}

// "YES" says that the font is recorded (in the stored register too) and the page told, or
// removed: the register changes on the main thread, and the answer waits for it.
TEST_F(FontUpload, AnUploadOrADeletionIsAnsweredOnlyOnceTheMainThreadHasDoneIt) {
  std::ofstream(folder / "plain.ttf") << std::string(5000, 'p');  // a file no record names
  struct Row {
    const char* what;
    std::string text;
    bool recorded;  // Smiley Sans in the stored register as the answer comes
    int told;       // uploads the page was told of by then
  } rows[] = {
      {"an upload", uploadText("SmileySans-Oblique.ttf", smiley()), true, 1},
      {"a deletion of a plain file", deletionText("plain.ttf"), true, 1},
      {"a deletion of the font", deletionText("SmileySans-Oblique.ttf"), false, 1},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.what);
    runUntilIdle();
    // What the stored register holds, and what the page was told, as the browser has its answer.
    auto pending = std::async(std::launch::async, [this, port = transfer->port(), text = row.text] {
      auto answer = exchangeWith(port, text);
      return std::make_tuple(answer, storedFamilies(), posts.load());
    });
    EXPECT_TRUE(mainLoopHasWork());
    EXPECT_EQ(pending.wait_for(std::chrono::milliseconds(50)), std::future_status::timeout)
        << "answered before the main thread did it";
    while (pending.wait_for(std::chrono::milliseconds(5)) != std::future_status::ready) runFor(0.01);
    const auto [answer, stored, told] = pending.get();
    EXPECT_EQ(answer.body, "YES");
    EXPECT_EQ(stored.count("Smiley Sans"), row.recorded ? 1u : 0u);
    EXPECT_EQ(told, row.told);
    EXPECT_TRUE(onMain);
  }
  EXPECT_TRUE(folderNames().empty());
}

// The panel closes its server, or the program ends, while an upload or a deletion waits for the
// main thread, which is the one ending it: the wait ends, nothing is recorded or removed, no
// uploaded file stays, and the work left behind never runs.
TEST_F(FontUpload, AWaitForTheMainThreadEndsWhenTheServerStopsOrTheProgramEnds) {
  std::ofstream(folder / "kept.ttf") << smiley();
  ASSERT_TRUE(JWFontManager::sharedManager().addFontWithFile((folder / "kept.ttf").string()));
  const std::string mono = bytesOf(fixture("fonts/DejaVuSansMono.ttf"));
  for (const auto& row : kWaitEnds) {
    for (const bool isUpload : {true, false}) {
      SCOPED_TRACE(std::string(row.what) + (isUpload ? ": an upload" : ": a deletion"));
      transfer = std::make_unique<TransferServer>(webRoot, folder);
      XRResHTTPConnection::install(*transfer);
      ASSERT_TRUE(transfer->start("127.0.0.1"));
      code = transfer->accessCode();
      runUntilIdle();
      const std::string text = isUpload ? uploadText("mono.ttf", mono) : deletionText("kept.ttf");
      auto pending =
          std::async(std::launch::async, [port = transfer->port(), text] { return exchangeWith(port, text); });
      EXPECT_TRUE(mainLoopHasWork());
      row.end(*transfer);  // on the main thread, which has not run the route's work
      ASSERT_EQ(pending.wait_for(std::chrono::seconds(30)), std::future_status::ready);
      EXPECT_NE(pending.get().body, "YES");
      runUntilIdle();
      transfer->stop();
      EXPECT_EQ(folderNames(), std::vector<std::string>{"kept.ttf"});
      EXPECT_EQ(JWFontManager::sharedManager().getFontArray(), std::vector<std::string>{"Smiley Sans"});
      EXPECT_EQ(storedFamilies(), std::set<std::string>{"Smiley Sans"});
    }
  }
  EXPECT_EQ(posts, 0);
}

TEST_F(FontUpload, NamesThatAreNotUtf8AreRefused) {
  std::ofstream(folder / "bad\xff.ttf") << std::string(5000, 'b');
  EXPECT_EQ(upload({{"up\xfe.ttf", smiley()}}, withCode("/files")).status, 400);
  EXPECT_EQ(request("GET", withCode("/files/bad%FF.ttf")).status, 400);
  EXPECT_EQ(request("POST", withCode("/files/bad%FF.ttf")).status, 400);
  auto list = request("GET", withCode("/files?t=1"));
  ASSERT_EQ(list.status, 200);
  EXPECT_TRUE(nlohmann::json::parse(list.body).empty());
  EXPECT_EQ(folderNames(), std::vector<std::string>{"bad\xff.ttf"});
  EXPECT_EQ(posts, 0);
}

TEST_F(FontUpload, TheListingSkipsSmallFilesAndGoesOn) {
  const std::pair<const char*, size_t> files[] = {
      {"a.ttf", 5000}, {"b.otf", 800}, {"c.TTC", 9000}, {"d.woff", 9000}, {"e.ttf", 1024}};
  for (auto& [name, size] : files) std::ofstream(folder / name) << std::string(size, 'x');
  auto list = XRResHTTPConnection::getFontsAtPath(folder);
  std::set<std::string> names;
  for (auto& entry : list) names.insert(entry["name"].get<std::string>());
  EXPECT_EQ(names, (std::set<std::string>{"a.ttf", "c.TTC"}));
  std::set<int64_t> ids;
  for (auto& entry : list) ids.insert(entry["id"].get<int64_t>());
  EXPECT_EQ(ids, (std::set<int64_t>{0, 1}));
}

class FontUploadPanel : public olderpanels::PagesTest {
 protected:
  void SetUp() override {
    PagesTest::SetUp();
    base::Settings::set("wifi_transfer_port", "0");
  }
  std::shared_ptr<XRFontWifiView> openPanel() {
    auto host = ui().window();
    auto panel = XRFontWifiView::create(host->bounds());
    panel->show(true, host);
    EXPECT_EQ(panel->wifiViewFrame(false).minY(), host->bounds().height());  // it slides in from below the edge
    EXPECT_EQ(panel->server(), nullptr);                                     // the server starts once the panel is in
    settle(XRFontWifiView::kSlideSeconds + 0.2);
    return panel;
  }
};

TEST_F(FontUploadPanel, OpensWithAFreshCodeShowsItsAddressAndClosingStopsTheServer) {
  base::Settings::set("wifi_interface", "lo");
  auto panel = openPanel();
  const gfx::Rect frame = panel->wifiDetailView()->frame();
  EXPECT_EQ(frame, gfx::Rect(0, 667 - 284, 375, 284));
  ASSERT_TRUE(panel->server() && panel->server()->isRunning());
  const std::string first = panel->server()->accessCode();
  const std::string shown = panel->wifiDetailView()->ipLabel()->text();
  EXPECT_EQ(shown, "http://127.0.0.1:" + std::to_string(panel->server()->port()) + "/?k=" + first);
  EXPECT_NE(panel->wifiDetailView()->detailLabel()->text().find(first), std::string::npos);
  ui().screenshot("font-upload-panel");

  const int port = panel->server()->port();
  ui().tap(*panel->wifiDetailView()->cancelBtn());
  settle(XRFontWifiView::kSlideSeconds + 0.2);
  EXPECT_FALSE(panel->superview());
  EXPECT_EQ(panel->server(), nullptr);
  EXPECT_FALSE(listening(port)) << "nothing listens any more";

  auto again = openPanel();
  ASSERT_TRUE(again->server());
  EXPECT_EQ(again->server()->accessCode().size(), 6u);
}

class FontUploadPanelSmall : public FontUploadPanel {
 public:
  FontUploadPanelSmall() { screenSize_ = {320, 480}; }
};

// On the narrowest screen each line shrinks to fit: the address and the line with the access
// code show whole.
TEST_F(FontUploadPanelSmall, ItsLinesShrinkToFitTheNarrowestScreen) {
  base::Settings::set("wifi_interface", "lo");
  auto panel = openPanel();
  auto detail = panel->wifiDetailView();
  ASSERT_TRUE(panel->server());
  EXPECT_EQ(detail->frame(), gfx::Rect(0, 480 - 284, 320, 284));
  detail->layoutIfNeeded();
  for (const auto& label : {detail->titleLabel(), detail->messageLabel(), detail->detailLabel(), detail->ipLabel()}) {
    SCOPED_TRACE(label->text());
    EXPECT_FALSE(label->isTruncated());
  }
  EXPECT_NE(detail->detailLabel()->text().find(panel->server()->accessCode()), std::string::npos);
  ui().screenshot("font-upload-panel-320x480");
}

// While someone spends the budget of codes from many addresses, the code's line says that codes
// are not taken for now (whole on the narrowest screen); after the guessing it is as before.
TEST_F(FontUploadPanelSmall, TheCodeLineSaysWhileGuessingRefusesCodes) {
  base::Settings::set("wifi_interface", "lo");
  auto panel = openPanel();
  ASSERT_TRUE(panel->server());
  TransferServer& server = *panel->server();
  const std::string code = server.accessCode();
  auto line = [&] { return panel->wifiDetailView()->detailLabel(); };
  const std::string plain = line()->text();
  int tries = 0;
  auto guess = [&](int times) {
    for (int i = 0; i < times; ++i, ++tries) tryCode(server, madeUpPeer(tries), wrongCode(code, tries));
  };
  guess(40);
  settle(0.1);
  EXPECT_EQ(line()->text(), std::string(XRFontWifiDetailView::kCodesRefused) + "（访问码 " + code + "）");
  EXPECT_FALSE(line()->isTruncated());
  ui().screenshot("font-upload-panel-guessed-320x480");
  for (int second = 0; second < 30; ++second) {
    guess(10);
    settle(1);
    EXPECT_NE(line()->text(), plain) << second;
  }
  settle(TransferServer::kCalmSeconds + 60 / TransferServer::kLooksPerMinute + 1);
  EXPECT_EQ(line()->text(), plain);
  EXPECT_EQ(tryCode(server, "10.9.9.9", code), 200);
}

TEST_F(FontUploadPanel, WithoutWifiOrWhenTheServerCannotStartItSaysSo) {
  base::Settings::set("wifi_interface", "pelmaro-none0");
  auto panel = openPanel();
  EXPECT_EQ(panel->server(), nullptr);
  EXPECT_EQ(panel->wifiDetailView()->ipLabel()->text(), "请链接Wi-Fi");

  // A port another program holds: the panel says the server did not start, no address.
  HeldPort holder;
  ASSERT_NE(holder.port(), 0);
  base::Settings::set("wifi_transfer_port", std::to_string(holder.port()));
  base::Settings::set("wifi_interface", "lo");
  expectErrorLog("cannot listen");
  auto failed = openPanel();
  EXPECT_EQ(failed->server(), nullptr);
  EXPECT_EQ(failed->wifiDetailView()->titleLabel()->text(), XRFontWifiDetailView::kFailedTitle);
  EXPECT_EQ(failed->wifiDetailView()->ipLabel()->text().find("http://"), std::string::npos);
}

TEST_F(FontUploadPanel, ThePagesUploadPanelStopsItsServerWhenThePageCloses) {
  base::Settings::set("wifi_interface", "lo");
  auto page = present(std::make_shared<ResManagerViewController>());
  runUntil([&] { return !page->resArray().empty(); });
  ui().tap(*ui().findByText(ResManagerViewController::kWifiTitle));
  settle(XRFontWifiView::kSlideSeconds + 0.2);
  auto panel = page->wifiView();
  ASSERT_TRUE(panel && panel->server() && panel->server()->isRunning());
  EXPECT_TRUE(ui().findByText(XRFontWifiDetailView::kTitle));
  const int port = panel->server()->port();
  page->dismiss();
  settle(1.0);
  EXPECT_EQ(panel->server(), nullptr);
  EXPECT_FALSE(panel->superview());
  EXPECT_FALSE(listening(port));
}

}  // namespace
