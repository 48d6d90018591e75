// Font downloads against the stand-in: into the reader's font folder, recorded with the font
// register, their own redirect, their own limit of five, failures that leave no file.
#include <filesystem>

#include <ui/AlertView.h>

#include "OlderPanels/Records/VQResource.h"
#include "ReadCore/Config/JWFontManager.h"
#include "src/Store/DownloadTestSupport.h"

namespace {

namespace fs = std::filesystem;
using downloadtest::DownloadTest;

// Runs the font download manager against the same HTTP server fixture. It is a second singleton
// that converts to JWDownloader but has its own queue. downloadResourceWithResource sends a font
// into the font folder, sets the resource's relative path and registers the font with the font
// manager. It writes nothing to the book record, the shelf or Downloads. Tests cover a redirect,
// refused starts, the limit of five running beside a book, and a failed download that leaves an
// installed font untouched.
class FontDownloadTest : public DownloadTest {
 protected:
  // Builds a resource whose name and ext info are the same string, with an absolute URL on the
  // fixture server; the file name is that string plus the extension.
  std::shared_ptr<VQResource> font(const std::string& extInfo, const std::string& ext, const std::string& path) {
    auto r = std::make_shared<VQResource>();
    r->setResName(extInfo);
    r->setExtInfo(extInfo);
    r->setExt(ext);
    r->setResURL(server.url(path));
    return r;
  }
  static std::string fileNameOf(const VQResource& r) { return r.extInfo() + "." + r.ext(); }
  static std::string fonts() { return JWResourceDownloadManagement::fontDirectory(); }
};

TEST_F(FontDownloadTest, AFontLandsInTheFontFolderAndIsRecorded) {
  auto& m = JWResourceDownloadManagement::donwloader();
  auto r = font("SmileySans", "ttf", "/res/fonts/SmileySans.ttf");
  ASSERT_TRUE(m.downloadResourceWithResource(r, fileNameOf(*r)));
  // requestWithURL finds a request by its exact URL, and another font's URL gives nullptr.
  auto running = m.requestWithURL(r->resURL());
  ASSERT_TRUE(running);
  EXPECT_EQ(m.stateForRequest(running), 1);
  EXPECT_EQ(m.requestWithURL(server.url("/res/fonts/Other.ttf")), nullptr);
  EXPECT_TRUE(m.isFileDowloading("SmileySans.ttf"));
  ASSERT_TRUE(runUntilIdleManager(m));

  EXPECT_EQ(*base::readFile(fonts() + "/SmileySans.ttf"), "stand-in bytes of a font file (0123456)");
  EXPECT_TRUE(m.isFileDownloaded("SmileySans.ttf"));
  // The stored path is relative to the reader's font folder, not an absolute file path.
  EXPECT_EQ(r->resourcePath(), "ReadCore/TTFFont/SmileySans.ttf");
  auto& fontManager = JWFontManager::sharedManager();
  EXPECT_TRUE(fontManager.bTTFFont("SmileySans"));
  EXPECT_EQ(fontManager.getFontRealPathFromFontName("SmileySans"), "ReadCore/TTFFont/SmileySans.ttf");
  // Fonts are no books: no finished record, nothing on the shelf, nothing in "Downloads".
  EXPECT_FALSE(base::fileExists(JWDownloader::finishedRecordPath()));
  EXPECT_FALSE(shelfHas("SmileySans"));
  EXPECT_FALSE(base::fileExists(downloads() + "/SmileySans.ttf"));
  EXPECT_FALSE(base::fileExists(downloading() + "/SmileySans.ttf.download"));
  EXPECT_FALSE(failedPosted());
  // The font request carries the download headers.
  auto sent = server.journalFor("/res/fonts/SmileySans.ttf");
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].header("User-Agent"), "Mozilla/5.0 (compatible; MSIE 9.0; Windows NT 6.1;)");
  EXPECT_EQ(sent[0].header("Range"), "bytes=0-");
}

TEST_F(FontDownloadTest, ARedirectedFontKeepsItsNameAndRecord) {
  auto& m = JWResourceDownloadManagement::donwloader();
  server.setKnobs("/res/moved/Song.otf", {.redirectTo = "/res/fonts/Song.otf"});
  auto r = font("Song", "otf", "/res/moved/Song.otf");
  ASSERT_TRUE(m.downloadResourceWithResource(r, fileNameOf(*r)));
  ASSERT_TRUE(runUntilIdleManager(m));
  EXPECT_EQ(*base::readFile(fonts() + "/Song.otf"), "stand-in bytes of a font file (6543210)");
  EXPECT_TRUE(JWFontManager::sharedManager().bTTFFont("Song"));
  EXPECT_EQ(r->resourcePath(), "ReadCore/TTFFont/Song.otf");
  // The redirect target was requested exactly once.
  EXPECT_EQ(server.hits("/res/fonts/Song.otf"), 1);
  EXPECT_FALSE(failedPosted());
}

TEST_F(FontDownloadTest, UnsafeNamesAndOtherFormatsAreRefused) {
  auto& m = JWResourceDownloadManagement::donwloader();
  struct Case {
    std::shared_ptr<VQResource> resource;
    std::string fileName, message;
  };
  auto ok = font("SmileySans", "ttf", "/res/fonts/SmileySans.ttf");
  // A resource whose URL is emptied after it is built, to test the refusal of an empty address.
  auto noAddress = font("SmileySans", "ttf", "/x");
  noAddress->setResURL("");
  // Cases: a null resource, an empty URL, a non-font extension, a name with no extension, and a
  // name with an empty stem.
  for (const Case& c : std::vector<Case>{
           {nullptr, "a.ttf", "无效下载链接"},
           {noAddress, "a.ttf", "无效下载链接"},
           {ok, "SmileySans.exe", "exe"},
           {ok, "SmileySans", "文件名"},
           {ok, ".ttf", "文件名"},
       }) {
    EXPECT_FALSE(m.downloadResourceWithResource(c.resource, c.fileName)) << c.fileName;
    auto alert = ui::AlertView::front();
    ASSERT_TRUE(alert) << c.fileName;
    EXPECT_NE(alert->message().find(c.message), std::string::npos) << alert->message();
    alert->dismissWithClickedButtonIndex(0, false);
  }
  EXPECT_EQ(m.numberOfRequests(), 0u);
  EXPECT_TRUE(server.journal().empty());

  // A name with separators stays one file in the font folder.
  ASSERT_TRUE(m.downloadResourceWithResource(ok, "../../Smiley.TTF"));
  ASSERT_TRUE(runUntilIdleManager(m));
  EXPECT_TRUE(base::isRegularFile(fonts() + "/_.._Smiley.ttf"));
  EXPECT_EQ(ok->resourcePath(), "ReadCore/TTFFont/_.._Smiley.ttf");
}

TEST_F(FontDownloadTest, SixFontsRunFiveAtATimeBesideTheBooks) {
  auto& fontsManager = JWResourceDownloadManagement::donwloader();
  auto& books = JWDownloader::donwloader();
  // The cast compiles because the font manager derives from JWDownloader; the check shows the two
  // singletons are distinct objects.
  ASSERT_NE(static_cast<JWDownloader*>(&fontsManager), &books);
  // 10-byte chunks 0.1 s apart keep the fonts running while the counts are taken.
  server.setKnobs("/res/fonts/*", {.chunkSize = 10, .chunkDelay = 0.1});
  server.setKnobs("/download/file/42/*", {.chunkSize = 2000, .chunkDelay = 0.1});
  auto book = detail(42);
  ASSERT_TRUE(books.downloadFileWithBook(book, book->bookName(), book->format()));
  for (int i = 1; i <= 6; ++i) {
    auto r = font("Smiley" + std::to_string(i), "ttf", "/res/fonts/SmileySans.ttf");
    ASSERT_TRUE(fontsManager.downloadResourceWithResource(r, fileNameOf(*r)));
  }
  EXPECT_EQ(fontsManager.runningRequests().size(), 5u);
  EXPECT_EQ(fontsManager.waitingRequests().size(), 1u);
  // The book runs in its own manager and takes none of the font slots.
  EXPECT_EQ(books.runningRequests().size(), 1u);
  ASSERT_TRUE(runUntil([&] { return fontsManager.numberOfRequests() == 0 && books.numberOfRequests() == 0; }, 30));
  for (int i = 1; i <= 6; ++i) EXPECT_TRUE(fontsManager.isFileDownloaded("Smiley" + std::to_string(i) + ".ttf"));
  EXPECT_TRUE(shelfHas("山海杂记"));
}

TEST_F(FontDownloadTest, AFailedFontLeavesNoFileAndIsNotRecorded) {
  auto& m = JWResourceDownloadManagement::donwloader();
  server.setKnobs("/res/fonts/Song.otf", {.status = 404});
  auto r = font("Song", "otf", "/res/fonts/Song.otf");
  ASSERT_TRUE(m.downloadResourceWithResource(r, fileNameOf(*r)));
  ASSERT_TRUE(runUntilIdleManager(m));
  EXPECT_FALSE(base::fileExists(fonts() + "/Song.otf"));
  EXPECT_FALSE(base::fileExists(downloading() + "/Song.otf.download"));
  EXPECT_FALSE(JWFontManager::sharedManager().bTTFFont("Song"));
  auto failure = lastFailure();
  ASSERT_TRUE(failure);
  EXPECT_EQ(failure->userInfo["name"], "Song.otf");
  EXPECT_NE(failure->userInfo["message"].get<std::string>().find("404"), std::string::npos);

  // An installed font survives a failed download of the same file.
  server.clearKnobs();
  // A successful download installs the font before the failing attempt.
  ASSERT_TRUE(m.downloadResourceWithResource(r, fileNameOf(*r)));
  ASSERT_TRUE(runUntilIdleManager(m));
  ASSERT_TRUE(JWFontManager::sharedManager().bTTFFont("Song"));
  server.setKnobs("/res/fonts/Song.otf", {.status = 404});
  ASSERT_TRUE(m.downloadResourceWithResource(r, fileNameOf(*r)));
  ASSERT_TRUE(runUntilIdleManager(m));
  // The failed attempt left the installed file as it was and removed its own partial file.
  EXPECT_EQ(*base::readFile(fonts() + "/Song.otf"), "stand-in bytes of a font file (6543210)");
  EXPECT_FALSE(base::fileExists(downloading() + "/Song.otf.download"));
}

}  // namespace
