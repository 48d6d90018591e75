// The book-file download manager against the stand-in: redirects to the real file, format
// changes, pause and resume with Range, five transfers at a time, failures that leave no file,
// the finished record and the shelf.
#include <filesystem>
#include <optional>
#include <thread>

#include <base/TextCodec.h>
#include <ui/AlertView.h>

#include "src/Store/DownloadTestSupport.h"

namespace {

namespace fs = std::filesystem;
using downloadtest::DownloadTest;

// Drives the book download manager singleton against a local HTTP server fixture. Each test starts
// downloads with downloadFileWithBook, pumps them with runUntil or runUntilIdleManager, then
// checks the Downloads folder, the downloading folder, the finished record, the shelf and the
// posted notifications. Server knobs shape the answers: chunk size and delay, status, an ignored
// Range, a dishonest resume. The server journal shows the headers that were sent. From these
// tests, stateForRequest gives 0 for waiting, 1 for running, 2 for paused and -1 for a request the
// manager no longer holds. finishedRecord returns an empty Json when the record is missing or does
// not parse.
base::Json finishedRecord() {
  auto text = base::readFile(JWDownloader::finishedRecordPath());
  return text ? base::parseJsonStrict(*text).value_or(base::Json()) : base::Json();
}

// Waits until no descriptor of this process is open on a file of the downloading folder: a
// paused transfer's thread closes its file in its own time, and the bytes it still had
// buffered land only then.
void settle() {
  // Descriptor links under /proc resolve to full canonical paths, so the folder is made canonical
  // to compare equal. Only files directly in the folder count, not files in its subfolders.
  const fs::path folder = fs::weakly_canonical(JWDownloader::downloadingDirectory());
  auto held = [&] {
    std::error_code ec;
    // If /proc cannot be listed, ec is set and held reports false, so settle returns at once.
    for (auto it = fs::directory_iterator("/proc/self/fd", ec); !ec && it != fs::directory_iterator();
         it.increment(ec)) {
      std::error_code linkError;
      // A descriptor that closes between listing and reading gives linkError and an empty path,
      // whose parent never matches the folder; the error needs no check.
      if (fs::read_symlink(it->path(), linkError).parent_path() == folder) return true;
    }
    return false;
  };
  // 3000 rounds of 10 ms cap the wait at about 30 seconds before the expectation reports the file
  // still held.
  for (int i = 0; i < 3000 && held(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  EXPECT_FALSE(held()) << "a paused transfer still holds its file";
}

size_t filesIn(const std::string& folder) {
  size_t n = 0;
  std::error_code ec;
  // Every entry counts, folders included; a missing or unreadable folder counts as 0.
  for (auto it = fs::directory_iterator(folder, ec); !ec && it != fs::directory_iterator(); ++it) ++n;
  return n;
}

TEST(JWDownloaderNames, FormatsAndFileNames) {
  struct FormatCase {
    const char* text;
    std::optional<std::string> format;
  };
  // The cases show the format comes from the last extension, lowercased, and only the book formats
  // listed here are accepted. A Content-Disposition value is read through its filename.
  // "a.txt.exe" is refused because only its final ".exe" counts.
  for (const FormatCase& c : std::initializer_list<FormatCase>{
           {"http://h/download/file/1/book.ZIP", "zip"},
           {"/x/y.txt", "txt"},
           {"a.epub", "epub"},
           {"a.rar", "rar"},
           {"attachment; filename=\"book.epub\"", "epub"},
           {"/get.html", std::nullopt},
           {"/fetch", std::nullopt},
           {"a.exe", std::nullopt},
           {"a.txt.exe", std::nullopt},
       }) {
    EXPECT_EQ(JWDownloader::formatInString(c.text), c.format) << c.text;
  }
  struct NameCase {
    std::string name;
    std::optional<std::string> safe;
  };
  // From the cases: separators and tabs become "_", leading dots and trailing spaces go, and names
  // that are empty, only dots and spaces, or invalid UTF-8 give nullopt. Trace "../../逃逸": both
  // slashes become "_" giving ".._.._逃逸", then the leading dots are stripped to "_.._逃逸".
  for (const NameCase& c : std::initializer_list<NameCase>{
           {"山海杂记", "山海杂记"},
           {"../../逃逸", "_.._逃逸"},
           {"a/b\\c", "a_b_c"},
           {"..", std::nullopt},
           {" . ", std::nullopt},
           {"", std::nullopt},
           {".hidden", "hidden"},
           {"tab\there ", "tab_here"},
           {std::string("bad\xff"), std::nullopt},
       }) {
    EXPECT_EQ(JWDownloader::safeFileComponent(c.name), c.safe) << c.name;
  }
  // A long name is cut at a character boundary.
  std::string longName;
  // Each "书" is 3 bytes in UTF-8, so 100 of them make 300 bytes. A plain cut at 200 bytes would
  // split a character, since 200 is not a multiple of 3, so the valid-UTF-8 check proves the cut
  // backs off to a boundary.
  for (int i = 0; i < 100; ++i) longName += "书";
  auto cut = JWDownloader::safeFileComponent(longName);
  ASSERT_TRUE(cut);
  EXPECT_LE(cut->size(), 200u);
  EXPECT_TRUE(base::isValidUtf8(*cut));
}

TEST_F(DownloadTest, DownloadFollowsTheRedirectAndPutsTheBookOnTheShelf) {
  auto& m = JWDownloader::donwloader();
  auto book = detail(42);
  ASSERT_TRUE(m.downloadFileWithBook(book, book->bookName(), book->format()));
  // The partial file exists at once, so a second press sees the download.
  EXPECT_TRUE(m.isFileDowloading("山海杂记.txt"));
  // One request right after the start, and it is already running (state 1) because fewer than five
  // run.
  ASSERT_EQ(m.numberOfRequests(), 1u);
  EXPECT_EQ(m.stateForRequest(m.requestAtIndex(0)), 1);
  // Runs the redirect from /download/book/42 to the file URL and the whole transfer.
  ASSERT_TRUE(runUntilIdleManager(m));

  EXPECT_EQ(*base::readFile(downloads() + "/山海杂记.txt"), catalogueFile("files/book.txt"));
  EXPECT_FALSE(m.isFileDowloading("山海杂记.txt"));
  // The partial file has moved into Downloads, leaving the downloading folder empty.
  EXPECT_EQ(filesIn(downloading()), 0u);
  auto record = finishedRecord();
  ASSERT_TRUE(record.is_array());
  ASSERT_EQ(record.size(), 1u);
  EXPECT_EQ(record[0]["id"], 42);
  EXPECT_EQ(record[0]["name"], "山海杂记");
  EXPECT_EQ(record[0]["format"], "txt");
  // The size in the record is the byte count of the landed file.
  EXPECT_EQ(record[0]["filesize"], 20000);
  ASSERT_EQ(m.numberOfFinishedBooks(), 1u);
  EXPECT_EQ(m.finishedBookAtIndex(0)->bookAuthor(), "石见川");
  EXPECT_TRUE(shelfHas("山海杂记"));
  EXPECT_TRUE(m.isFileDownloaded("山海杂记.txt"));
  EXPECT_FALSE(failedPosted());

  // The book request and the file request carry the download headers and a Range from 0.
  auto first = server.journalFor("/download/book/42");
  ASSERT_EQ(first.size(), 1u);
  EXPECT_EQ(first[0].header("User-Agent"), "Mozilla/5.0 (compatible; MSIE 9.0; Windows NT 6.1;)");
  EXPECT_EQ(first[0].header("Accept-Language"), "en-us,zh-cn,en;q=0.7,*;q=0.3");
  EXPECT_EQ(first[0].header("Accept-Charset"), "utf-8,ISO-8859-1;q=0.7,*;q=0.7");
  EXPECT_TRUE(first[0].header("Referer").has_value());
  EXPECT_EQ(first[0].header("Range"), "bytes=0-");
  auto file = server.journalFor("/download/file/42/山海杂记.txt");
  // The server may receive the file name either as UTF-8 or escaped in GB 18030, so both journal
  // keys are read; exactly one request must exist across the two.
  auto fileGb =
      server.journalFor("/download/file/42/" + *base::encodeFromUtf8("山海杂记.txt", base::TextEncoding::Gb18030));
  ASSERT_EQ(file.size() + fileGb.size(), 1u);
  const auto& fileEntry = file.empty() ? fileGb[0] : file[0];
  EXPECT_EQ(fileEntry.header("Range"), "bytes=0-");
  // The file request repeats the Referer of the book request it was redirected from.
  EXPECT_EQ(fileEntry.header("Referer"), first[0].header("Referer"));
}

TEST_F(DownloadTest, RedirectsDecideTheFormat) {
  struct Case {
    int64_t id;
    std::string finishedAs;  // the file in "Downloads"
    std::string format;
    std::string gone;  // the file of the old format, which must not exist
  };
  auto& m = JWDownloader::donwloader();
  // All four cases run on the same manager, so the record grows by one each round and
  // record.back() is the latest book. The "gone" file shows that no copy under the old extension
  // survives, either finished or partial.
  for (const Case& c : std::initializer_list<Case>{
           {43, "江湖夜雨.zip", "zip", "江湖夜雨.txt"},  // Location ends in ".zip"
           {44, "夜航船.txt", "txt", ""},                // GB 2312 Location
           {45, "旧书.txt", "txt", ""},                  // ".html" tells nothing: the format stays
           {46, "远山.epub", "epub", "远山.txt"},        // only Content-Disposition names it
       }) {
    auto book = detail(c.id);
    ASSERT_TRUE(m.downloadFileWithBook(book, book->bookName(), book->format())) << c.id;
    ASSERT_TRUE(runUntilIdleManager(m)) << c.id;
    EXPECT_EQ(*base::readFile(downloads() + "/" + c.finishedAs), catalogueFile("files/book.txt")) << c.id;
    if (!c.gone.empty()) {
      EXPECT_FALSE(base::fileExists(downloads() + "/" + c.gone)) << c.id;
      EXPECT_FALSE(base::fileExists(downloading() + "/" + c.gone + ".download")) << c.id;
    }
    auto record = finishedRecord();
    EXPECT_EQ(record.back()["id"], c.id);
    EXPECT_EQ(record.back()["format"], c.format) << c.id;
  }
  EXPECT_EQ(filesIn(downloading()), 0u);
  EXPECT_FALSE(failedPosted());
  // The GB 2312 Location was read as GB text and asked for again escaped in GB 18030.
  bool sawGbEscape = false;
  // Only the last matching request decides the flag, so the final request for book 44 must carry
  // the GB escape.
  for (const auto& e : server.journal()) {
    if (e.rawPath.rfind("/download/file/44/", 0) == 0) sawGbEscape = e.rawPath.find("%D2%B9") != std::string::npos;
  }
  EXPECT_TRUE(sawGbEscape);
}

TEST_F(DownloadTest, ServerNamesBecomeOneFileNameInDownloads) {
  auto& m = JWDownloader::donwloader();
  // The server answers this book with a name holding "../", which must not leave Downloads.
  auto book = detail(47);  // "../../逃逸", format "TXT"
  ASSERT_TRUE(m.downloadFileWithBook(book, book->bookName(), book->format()));
  ASSERT_TRUE(runUntilIdleManager(m));
  EXPECT_TRUE(base::isRegularFile(downloads() + "/_.._逃逸.txt"));
  // Neither the library folder nor its parent may receive the file that "../../" would reach
  // without sanitising.
  EXPECT_FALSE(base::fileExists(ToolUtility::libraryDirectory() + "/逃逸.txt"));
  EXPECT_FALSE(base::fileExists(fs::path(ToolUtility::libraryDirectory()).parent_path() / "逃逸.txt"));
  EXPECT_TRUE(shelfHas("_.._逃逸"));
  // isFileDownloaded takes the raw name and maps it the same way, so "../../逃逸.txt" finds
  // "_.._逃逸.txt".
  EXPECT_TRUE(m.isFileDownloaded("../../逃逸.txt"));
}

TEST_F(DownloadTest, RefusedStartsSayWhyAndStartNothing) {
  auto& m = JWDownloader::donwloader();
  auto good = detail(42);
  struct Case {
    std::shared_ptr<VQBookDetail> book;
    std::string name, format, message;
  };
  // Cases: a null book, an empty name, an empty format, a name that sanitises to nothing, and two
  // formats that are not book formats. Each must return false and show an alert whose message
  // contains the given part.
  for (const Case& c : std::vector<Case>{
           {nullptr, "x", "txt", "无效下载链接"},
           {good, "", "txt", "无效下载链接"},
           {good, "x", "", "无效下载链接"},
           {good, "..", "txt", "文件名"},
           {detail(48), "坏格式", "exe", "exe"},
           {good, "x", "html", "html"},
       }) {
    EXPECT_FALSE(m.downloadFileWithBook(c.book, c.name, c.format)) << c.name << "." << c.format;
    auto alert = ui::AlertView::front();
    ASSERT_TRUE(alert);
    EXPECT_EQ(alert->title(), "Pelmaro");
    EXPECT_NE(alert->message().find(c.message), std::string::npos) << alert->message();
    alert->dismissWithClickedButtonIndex(0, false);
  }
  // A refused start leaves no request, no notification, no partial file and no HTTP traffic at
  // all.
  EXPECT_EQ(m.numberOfRequests(), 0u);
  EXPECT_TRUE(posts.empty());
  EXPECT_EQ(filesIn(downloading()), 0u);
  EXPECT_TRUE(server.journal().empty());
}

TEST_F(DownloadTest, PauseAndResumeContinueWithRange) {
  auto& m = JWDownloader::donwloader();
  // 500-byte chunks 50 ms apart spread the 20000-byte file over about 40 chunks, roughly 2
  // seconds, which leaves time to pause after 2000 bytes.
  server.setKnobs("/download/file/42/*", {.chunkSize = 500, .chunkDelay = 0.05});
  auto book = detail(42);
  ASSERT_TRUE(m.downloadFileWithBook(book, book->bookName(), book->format()));
  ASSERT_TRUE(runUntil([&] { return m.downloadedSizeForRequest(m.requestAtIndex(0)) >= 2000; }));
  // The request that runs now (the redirect replaced the first one).
  auto request = m.requestAtIndex(0);
  m.pauseRequest(request);
  EXPECT_EQ(m.stateForRequest(request), 2);
  EXPECT_TRUE(m.isHaveFileDownloadingOrPause());
  // Waits for the transfer thread to close its file so that the downloaded size read next is final
  // and matches the bytes on disk.
  settle();
  const uint64_t have = m.downloadedSizeForRequest(request);
  ASSERT_GT(have, 0u);
  ASSERT_LT(have, 20000u);
  EXPECT_TRUE(m.isFileDowloading("山海杂记.txt"));

  // Without the slow knobs, the resumed transfer runs at full speed.
  server.clearKnobs();
  // resumeRequest makes a new request that takes the old one's index; the old one becomes unknown
  // (-1).
  auto resumed = m.resumeRequest(request);
  ASSERT_TRUE(resumed);
  EXPECT_EQ(m.requestAtIndex(0), resumed);
  EXPECT_EQ(m.stateForRequest(request), -1);
  EXPECT_EQ(m.stateForRequest(resumed), 1);
  ASSERT_TRUE(runUntilIdleManager(m));
  EXPECT_EQ(*base::readFile(downloads() + "/山海杂记.txt"), catalogueFile("files/book.txt"));
  auto journal = server.journal();
  ASSERT_FALSE(journal.empty());
  // The resume asks from the byte count held, for example "bytes=2500-" when 2500 bytes were kept,
  // and the server answers 206.
  EXPECT_EQ(journal.back().header("Range"), "bytes=" + std::to_string(have) + "-");
  EXPECT_EQ(journal.back().status, 206);
  EXPECT_TRUE(shelfHas("山海杂记"));
}

TEST_F(DownloadTest, AServerThatIgnoresRangeRestartsTheFileFromZero) {
  auto& m = JWDownloader::donwloader();
  server.setKnobs("/download/file/42/*", {.chunkSize = 500, .chunkDelay = 0.05});
  auto book = detail(42);
  ASSERT_TRUE(m.downloadFileWithBook(book, book->bookName(), book->format()));
  ASSERT_TRUE(runUntil([&] { return m.downloadedSizeForRequest(m.requestAtIndex(0)) >= 2000; }));
  auto request = m.requestAtIndex(0);
  m.pauseRequest(request);
  settle();
  ASSERT_GT(m.downloadedSizeForRequest(request), 0u);

  // With ignoreRange the server answers the ranged request with 200 and the full body.
  server.setKnobs("/download/file/42/*", {.ignoreRange = true});
  m.resumeRequest(request);
  ASSERT_TRUE(runUntilIdleManager(m));
  // The whole body came again with 200 and replaced the partial bytes instead of following them.
  EXPECT_EQ(*base::readFile(downloads() + "/山海杂记.txt"), catalogueFile("files/book.txt"));
  EXPECT_EQ(server.journal().back().status, 200);
  // The resume did ask for a later offset; the 200 answer made the manager restart the file at
  // zero instead of appending.
  EXPECT_NE(server.journal().back().header("Range"), "bytes=0-");
}

TEST_F(DownloadTest, AResumeThatDoesNotContinueTheFirstAnswerIsAFailure) {
  // "restart": a 206 claims to continue but sends the file again (the book would grow by the
  // partial part); "complete": a 416 "bytes */<partial>" claims the partial file is whole.
  auto& m = JWDownloader::donwloader();
  for (const char* lie : {"restart", "complete"}) {
    SCOPED_TRACE(lie);
    server.setKnobs("/download/file/42/*", {.chunkSize = 500, .chunkDelay = 0.05});
    // Cleared each round so that lastFailure reports this round's failure.
    posts.clear();
    auto book = detail(42);
    ASSERT_TRUE(m.downloadFileWithBook(book, book->bookName(), book->format()));
    ASSERT_TRUE(runUntil([&] { return m.downloadedSizeForRequest(m.requestAtIndex(0)) >= 2000; }));
    auto request = m.requestAtIndex(0);
    m.pauseRequest(request);
    settle();
    // The pause must leave a partial file, or the resume would have nothing to continue.
    ASSERT_LT(m.downloadedSizeForRequest(request), catalogueFile("files/book.txt").size());
    server.setKnobs("/download/file/42/*", {.resumeLie = lie});
    ASSERT_TRUE(m.resumeRequest(request));
    ASSERT_TRUE(runUntilIdleManager(m));
    EXPECT_FALSE(base::fileExists(downloads() + "/山海杂记.txt"));
    EXPECT_FALSE(shelfHas("山海杂记"));
    // No round has succeeded yet in this test, so no finished record may exist.
    EXPECT_FALSE(base::fileExists(JWDownloader::finishedRecordPath()));
    auto failure = lastFailure();
    ASSERT_TRUE(failure);
    EXPECT_EQ(failure->userInfo["name"], "山海杂记.txt");
    EXPECT_EQ(filesIn(downloading()), 0u);
  }
  // An honest resume of the same file still lands whole.
  server.setKnobs("/download/file/42/*", {.chunkSize = 500, .chunkDelay = 0.05});
  auto book = detail(42);
  ASSERT_TRUE(m.downloadFileWithBook(book, book->bookName(), book->format()));
  ASSERT_TRUE(runUntil([&] { return m.downloadedSizeForRequest(m.requestAtIndex(0)) >= 2000; }));
  auto request = m.requestAtIndex(0);
  m.pauseRequest(request);
  settle();
  // An honest server after the two dishonest rounds shows the failures did not spoil later
  // downloads of the same file.
  server.clearKnobs();
  m.resumeRequest(request);
  ASSERT_TRUE(runUntilIdleManager(m));
  EXPECT_EQ(*base::readFile(downloads() + "/山海杂记.txt"), catalogueFile("files/book.txt"));
  EXPECT_TRUE(shelfHas("山海杂记"));
}

TEST_F(DownloadTest, RecordsThatCannotBeSavedFailTheDownloadAndSaySo) {
  // The disk fills once the book file has landed: neither the finished record nor the library
  // can be written, so the book must not be announced, shown or kept.
  auto& m = JWDownloader::donwloader();
  auto& library = JWBookManager::manager();
  const size_t before = library.allBooks().size();
  server.setKnobs("/download/file/42/*", {.chunkSize = 2000, .chunkDelay = 0.05});
  auto book = detail(42);
  ASSERT_TRUE(m.downloadFileWithBook(book, book->bookName(), book->format()));
  // The fault is switched on only after the first bytes arrive, so the transfer itself runs and
  // only the writes of the record and the library fail.
  ASSERT_TRUE(runUntil([&] { return m.downloadedSizeForRequest(m.requestAtIndex(0)) > 0; }));
  expectErrorLog("injected fault");
  base::testing::setAtomicWriteFault(base::testing::AtomicWriteFault::Write);
  const bool idle = runUntilIdleManager(m);
  // Switched off before the assertion, so a failed assertion cannot leave the fault on for later
  // tests.
  base::testing::setAtomicWriteFault(base::testing::AtomicWriteFault::None);
  ASSERT_TRUE(idle);
  ASSERT_TRUE(lastFailure());
  EXPECT_EQ(lastFailure()->userInfo["name"], "山海杂记.txt");
  auto alert = ui::AlertView::front();
  ASSERT_TRUE(alert);
  EXPECT_EQ(alert->message(), JWDownloader::kRecordsNotSavedMessage);
  EXPECT_FALSE(shelfHas("山海杂记"));
  EXPECT_EQ(library.allBooks().size(), before);
  EXPECT_FALSE(base::fileExists(downloads() + "/山海杂记.txt"));
  EXPECT_FALSE(base::fileExists(JWDownloader::finishedRecordPath()));
  EXPECT_EQ(m.numberOfFinishedBooks(), 0u);
  // What the next start reads agrees.
  library.reLoad();
  EXPECT_FALSE(shelfHas("山海杂记"));
}

TEST_F(DownloadTest, SixStartsRunFiveAtATime) {
  auto& m = JWDownloader::donwloader();
  // 2000-byte chunks 0.1 s apart make each 20000-byte file take about a second, so all five are
  // still running when counted.
  server.setKnobs("/download/file/42/*", {.chunkSize = 2000, .chunkDelay = 0.1});
  auto base = detail(42);
  std::vector<std::string> names;
  for (int i = 1; i <= 6; ++i) {
    names.push_back("卷" + std::to_string(i));
    ASSERT_TRUE(m.downloadFileWithBook(base, names.back(), "txt"));
  }
  ASSERT_EQ(m.numberOfRequests(), 6u);
  EXPECT_EQ(m.runningRequests().size(), 5u);
  ASSERT_EQ(m.waitingRequests().size(), 1u);
  // The sixth start, at index 5, is waiting.
  EXPECT_EQ(m.stateForRequest(m.requestAtIndex(5)), 0);
  // Every one of the six has its partial file at once.
  for (const auto& n : names) EXPECT_TRUE(m.isFileDowloading(n + ".txt")) << n;

  // The sixth starts only when one of the five has finished.
  ASSERT_TRUE(runUntil([&] { return m.numberOfRequests() < 6; }));
  EXPECT_TRUE(m.waitingRequests().empty());
  // The last index holds the former waiting request, now running.
  EXPECT_EQ(m.stateForRequest(m.requestAtIndex(static_cast<int64_t>(m.numberOfRequests()) - 1)), 1);
  EXPECT_LE(m.runningRequests().size(), 5u);
  ASSERT_TRUE(runUntilIdleManager(m, 30));
  // The server's own count shows that no more than five file transfers were open at once.
  EXPECT_LE(server.maxConcurrent("/download/file/"), 5);
  for (const auto& n : names) EXPECT_TRUE(base::isRegularFile(downloads() + "/" + n + ".txt")) << n;
  EXPECT_EQ(finishedRecord().size(), 6u);
}

TEST_F(DownloadTest, FailuresLeaveNoFileAndSayWhy) {
  struct Case {
    const char* what;
    std::function<void()> arrange;
    int64_t id;
    std::string fileName;
    std::string messagePart;
  };
  auto& m = JWDownloader::donwloader();
  // A short timeout makes the stalled body fail within the test's run limit.
  base::Settings::set("download_timeout", "0.3");
  for (const Case& c : std::vector<Case>{
           {"a 404 for the book", [] {}, 999, "无此书.txt", "404"},
           {"a 404 after the redirect", [&] { server.setKnobs("/download/file/42/*", {.status = 404}); }, 42,
            "山海杂记.txt", "404"},
           {"a slow body that times out", [&] { server.setKnobs("/download/file/42/*", {.stallAfter = 100}); }, 42,
            "山海杂记.txt", ""},
           {"a success status other than 200 or 206", [&] { server.setKnobs("/download/file/42/*", {.status = 203}); },
            42, "山海杂记.txt", "203"},
       }) {
    server.clearKnobs();
    posts.clear();
    // Knobs are cleared first, so each case runs only with its own arrangement.
    c.arrange();
    auto book = detail(42);
    // Id 999 has no book on the server, which gives the 404 of the first case.
    book->setBookID(c.id);
    // The name is the file name without its extension, for example "无此书.txt" gives "无此书".
    const std::string name = c.fileName.substr(0, c.fileName.rfind('.'));
    ASSERT_TRUE(m.downloadFileWithBook(book, name, "txt")) << c.what;
    ASSERT_TRUE(runUntilIdleManager(m, 30)) << c.what;
    EXPECT_FALSE(base::fileExists(downloads() + "/" + c.fileName)) << c.what;
    EXPECT_EQ(filesIn(downloading()), 0u) << c.what;
    EXPECT_FALSE(m.isFileDowloading(c.fileName)) << c.what;
    EXPECT_FALSE(shelfHas(name)) << c.what;
    EXPECT_FALSE(base::fileExists(JWDownloader::finishedRecordPath())) << c.what;
    auto failure = lastFailure();
    ASSERT_TRUE(failure) << c.what;
    EXPECT_EQ(failure->userInfo["name"], c.fileName) << c.what;
    const std::string message = failure->userInfo["message"].get<std::string>();
    EXPECT_FALSE(message.empty()) << c.what;
    EXPECT_NE(message.find(c.messagePart), std::string::npos) << c.what << ": " << message;
    // A failed download posts a notification but shows no alert.
    EXPECT_EQ(ui::AlertView::front(), nullptr) << c.what;
  }
  // The time-out was retried twice, each retry asking for the bytes already held.
  EXPECT_GE(
      server.journalFor("/download/file/42/山海杂记.txt").size() +
          server.journalFor("/download/file/42/" + *base::encodeFromUtf8("山海杂记.txt", base::TextEncoding::Gb18030))
              .size(),
      3u);
}

TEST_F(DownloadTest, AFailureLetsTheFirstWaitingDownloadStart) {
  auto& m = JWDownloader::donwloader();
  // 1000-byte chunks 0.1 s apart keep the five good downloads busy for about 2 seconds each.
  server.setKnobs("/download/file/42/*", {.chunkSize = 1000, .chunkDelay = 0.1});
  auto ok = detail(42);
  auto missing = detail(42);
  missing->setBookID(999);
  // The missing book starts first and takes a running slot, so the five good ones fill the rest
  // and the last of them waits.
  ASSERT_TRUE(m.downloadFileWithBook(missing, "缺", "txt"));
  for (int i = 1; i <= 5; ++i) ASSERT_TRUE(m.downloadFileWithBook(ok, "册" + std::to_string(i), "txt"));
  EXPECT_EQ(m.stateForRequest(m.requestAtIndex(5)), 0);
  ASSERT_TRUE(runUntil([&] { return failedPosted(); }));
  // The failure frees a slot and the waiting download starts at once.
  EXPECT_TRUE(m.waitingRequests().empty());
  EXPECT_EQ(m.runningRequests().size(), 5u);
  ASSERT_TRUE(runUntilIdleManager(m, 30));
  // "册5" was the waiting one; it still completes.
  EXPECT_TRUE(base::isRegularFile(downloads() + "/册5.txt"));
}

TEST_F(DownloadTest, AnUnreadableFinishedRecordIsSetAsideAndNeverEmptied) {
  // A record cut off in the middle of the array does not parse.
  base::writeFile(JWDownloader::finishedRecordPath(), "[{\"id\": 1, \"name\": \"旧\"");
  expectErrorLog("unreadable file set aside");
  auto& m = JWDownloader::donwloader();
  EXPECT_EQ(m.numberOfFinishedBooks(), 0u);
  // The unreadable record is moved away rather than left in place, so no later save can read it as
  // empty and overwrite it.
  EXPECT_FALSE(base::fileExists(JWDownloader::finishedRecordPath()));
  auto book = detail(42);
  ASSERT_TRUE(m.downloadFileWithBook(book, book->bookName(), book->format()));
  ASSERT_TRUE(runUntilIdleManager(m));
  EXPECT_EQ(finishedRecord().size(), 1u);
  // The damaged file is still there for a person to look at.
  bool kept = false;
  // The set-aside copy's name starts with "downloaded.json.broken", and its bytes must equal what
  // was written.
  for (const auto& e : fs::directory_iterator(downloads())) {
    if (e.path().filename().string().rfind("downloaded.json.broken", 0) == 0)
      kept = *base::readFile(e.path()) == "[{\"id\": 1, \"name\": \"旧\"";
  }
  EXPECT_TRUE(kept);
}

TEST_F(DownloadTest, TheFinishedRecordIsReadBackNormalised) {
  // One full entry, a bare number and an object with a non-numeric id. The number is dropped and
  // the last entry is kept with id 0, which gives two books.
  base::writeFile(JWDownloader::finishedRecordPath(),
                  R"([{"id": 5, "name": "甲", "format": "epub", "filesize": 12}, 7, {"id": "x"}])");
  auto& m = JWDownloader::donwloader();
  ASSERT_EQ(m.numberOfFinishedBooks(), 2u);
  EXPECT_EQ(m.finishedBookAtIndex(0)->bookName(), "甲");
  EXPECT_EQ(m.finishedBookAtIndex(0)->bookSize(), 12u);
  EXPECT_EQ(m.finishedBookAtIndex(1)->bookID(), 0);
  // Indexes past the end and below zero both give nullptr.
  EXPECT_EQ(m.finishedBookAtIndex(2), nullptr);
  EXPECT_EQ(m.finishedBookAtIndex(-1), nullptr);
  m.clearFinishedRecord();
  EXPECT_EQ(m.numberOfFinishedBooks(), 0u);
  EXPECT_FALSE(base::fileExists(JWDownloader::finishedRecordPath()));
}

TEST_F(DownloadTest, AFileWhoseBookLeftTheShelfIsNotDownloaded) {
  auto& m = JWDownloader::donwloader();
  // The file sits in Downloads with no book on the shelf.
  base::writeFile(downloads() + "/孤本.txt", "text");
  EXPECT_FALSE(m.isFileDownloaded("孤本.txt"));
  // Asking about it removes the orphan file as well as answering false.
  EXPECT_FALSE(base::fileExists(downloads() + "/孤本.txt"));

  auto book = detail(42);
  ASSERT_TRUE(m.downloadFileWithBook(book, book->bookName(), book->format()));
  ASSERT_TRUE(runUntilIdleManager(m));
  EXPECT_TRUE(m.isFileDownloaded("山海杂记.txt"));
}

TEST_F(DownloadTest, ARestartForgetsRunningDownloads) {
  auto& m = JWDownloader::donwloader();
  server.setKnobs("/download/file/42/*", {.chunkSize = 500, .chunkDelay = 0.1});
  auto book = detail(42);
  ASSERT_TRUE(m.downloadFileWithBook(book, book->bookName(), book->format()));
  ASSERT_TRUE(runUntil([&] { return m.downloadedSizeForRequest(m.requestAtIndex(0)) > 0; }));
  // Pauses first so no transfer keeps writing while the folder is reset.
  m.pauseAllRequests();
  JWDownloader::prepareDownloadDirectory();
  EXPECT_FALSE(m.isFileDowloading("山海杂记.txt"));
  // The reset forgets the paused partial file but leaves the downloading folder in place.
  EXPECT_TRUE(base::isDirectory(downloading()));
}

TEST_F(DownloadTest, RemovingARequestDeletesItsFiles) {
  auto& m = JWDownloader::donwloader();
  server.setKnobs("/download/file/42/*", {.chunkSize = 500, .chunkDelay = 0.1});
  auto book = detail(42);
  ASSERT_TRUE(m.downloadFileWithBook(book, "甲", "txt"));
  ASSERT_TRUE(m.downloadFileWithBook(book, "乙", "txt"));
  posts.clear();
  // Removes "甲"; removal posts exactly one notification.
  m.removeRequestAndDeleteFile(m.requestAtIndex(0));
  EXPECT_EQ(m.numberOfRequests(), 1u);
  EXPECT_FALSE(m.isFileDowloading("甲.txt"));
  EXPECT_EQ(posts.size(), 1u);
  m.removeAllRequestsAndDeleteFiles();
  EXPECT_EQ(m.numberOfRequests(), 0u);
  EXPECT_FALSE(m.isFileDowloading("乙.txt"));
  // Gives the transfer threads time to end, so a late finish cannot still land "乙" in Downloads.
  runFor(1);
  EXPECT_FALSE(base::fileExists(downloads() + "/乙.txt"));
}

}  // namespace
