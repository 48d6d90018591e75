/*
 * These tests exercise the image caches and the tag-based image loader against the test server.
 * `JWImageCacheManager` names an image by hashing its URL, keeps it in `JWImageMemoryCache`, and
 * writes it as JPEG under the library's Images directory. After `flush`, reads come from disk and
 * fill memory again. `XRImageLoadManager` fetches and caches the URLs given under a tag, then
 * posts "imgLoadManagerFinishedNoti" once per tag with the tag as "task_id". The second fixture
 * records those tags in `finished`.
 */
#include <set>

#include <nlohmann/json.hpp>

#include <base/Files.h>
#include <base/Hash.h>
#include <base/Notifications.h>
#include <gfx/Color.h>
#include <gfx/Image.h>
#include <ui/Application.h>

#include "src/Utilites/Network/NetworkTestSupport.h"
#include "Utilites/JWImageCacheManager.h"
#include "Utilites/JWImageLocalCache.h"
#include "Utilites/JWImageMemoryCache.h"
#include "Utilites/ToolUtility.h"
#include "Utilites/XRImageLoadManager.h"

using networktest::NetworkTest;

namespace {

// This is a 4 by 4 solid image at scale 1, small enough that any pixel shows the colour.
gfx::Image solid(const gfx::Color& c) { return gfx::Image::withColor(c, {4, 4}, 1); }

class ImageCache_ : public NetworkTest {
 protected:
  void SetUp() override {
    NetworkTest::SetUp();
    // The Images directory must exist before anything is written to disk.
    JWImageCacheManager::prepareLocalImageCacheDirectory();
  }
  static std::string fileOf(const std::string& name) { return ToolUtility::libraryDirectory() + "/Images/" + name; }
};

TEST_F(ImageCache_, KeepsImagesInMemoryAndOnDiskAsJpeg) {
  auto& cache = JWImageCacheManager::manager();
  std::string name = JWImageCacheManager::imageNameForURL("http://covers.test/a.png");
  EXPECT_EQ(name, base::hashString("http://covers.test/a.png"));
  EXPECT_TRUE(cache.imageWithName(name).isEmpty());
  // An empty name gives an empty image rather than a lookup.
  EXPECT_TRUE(cache.imageWithName("").isEmpty());

  gfx::Image red = solid(gfx::Color(1, 0, 0, 1));
  cache.cacheImage(red, name);
  EXPECT_TRUE(cache.imageWithName(name).sharesPixelsWith(red));  // from memory
  auto data = base::readFile(fileOf(name));
  ASSERT_TRUE(data);
  ASSERT_GE(data->size(), 3u);
  // The file starts with the JPEG marker bytes FF D8, even though the source was a plain image.
  EXPECT_EQ(static_cast<unsigned char>((*data)[0]), 0xFF);  // JPEG
  EXPECT_EQ(static_cast<unsigned char>((*data)[1]), 0xD8);

  // The flush empties memory, so the next read decodes the file. The decoded image no longer
  // shares pixels with the original, and red is checked above 0.9 to allow for JPEG loss.
  cache.flush();
  gfx::Image fromDisk = cache.imageWithName(name);
  ASSERT_FALSE(fromDisk.isEmpty());
  EXPECT_FALSE(fromDisk.sharesPixelsWith(red));
  EXPECT_GT(fromDisk.pixelColor(1, 1).r, 0.9);
  EXPECT_EQ(JWImageMemoryCache::cache().count(), 1u);  // kept in memory again
}

TEST_F(ImageCache_, NeverRewritesAnImageOnDisk) {
  auto& cache = JWImageCacheManager::manager();
  cache.cacheImage(solid(gfx::Color(1, 0, 0, 1)), "n");
  auto first = base::readFile(fileOf("n"));
  // The file keeps the first, red image while memory takes the blue one. The flush then brings the
  // red back from disk.
  cache.cacheImage(solid(gfx::Color(0, 0, 1, 1)), "n");
  EXPECT_EQ(base::readFile(fileOf("n")), first);
  EXPECT_GT(cache.imageWithName("n").pixelColor(0, 0).b, 0.9);  // memory has the newer one
  cache.flush();
  EXPECT_GT(cache.imageWithName("n").pixelColor(0, 0).r, 0.9);
}

TEST_F(ImageCache_, TransparencyIsLostOnDisk) {
  auto& cache = JWImageCacheManager::manager();
  cache.cacheImage(solid(gfx::Color(0, 1, 0, 0.2)), "clear");
  cache.flush();
  gfx::Image back = cache.imageWithName("clear");
  ASSERT_FALSE(back.isEmpty());
  // JPEG stores no alpha, so a colour at 0.2 opacity comes back opaque.
  EXPECT_TRUE(back.isOpaque());
}

TEST_F(ImageCache_, MemoryHoldsAboutOneImageAndEmptiesOnMemoryWarning) {
  auto& memory = JWImageMemoryCache::cache();
  memory.cacheImage(solid(gfx::Color(1, 0, 0, 1)), "a");
  memory.cacheImage(solid(gfx::Color(0, 1, 0, 1)), "b");
  // Caching "b" displaced "a", so only the newer image is kept.
  EXPECT_EQ(memory.count(), 1u);
  EXPECT_FALSE(memory.imageWithName("b").isEmpty());
  // What the application posts on a memory warning (ui::Application::receiveMemoryWarning).
  base::NotificationCenter::defaultCenter().post(ui::kApplicationDidReceiveMemoryWarningNotification);
  EXPECT_EQ(memory.count(), 0u);
}

TEST_F(ImageCache_, DataThatIsNoImageGivesNone) {
  JWImageLocalCache::cache().saveImageData("not an image", "junk");
  expectErrorLog("neither PNG nor JPEG");
  EXPECT_TRUE(JWImageCacheManager::manager().imageWithName("junk").isEmpty());
  // A name that climbs out of the directory reads as nothing, and saving empty data reports
  // failure.
  EXPECT_FALSE(JWImageLocalCache::cache().imageDataWithName("../junk"));
  EXPECT_FALSE(JWImageLocalCache::cache().saveImageData("", "empty"));
}

class XRImageLoadManager_ : public ImageCache_ {
 protected:
  void SetUp() override {
    ImageCache_::SetUp();
    // Every served image path returns these blue PNG bytes.
    png_ = *solid(gfx::Color(0, 0, 1, 1)).pngData();
    // The observation is kept as a member so the observer lives as long as the fixture. A missing
    // "task_id" is recorded as "?".
    observation_ = base::NotificationCenter::defaultCenter().addObserver(
        "imgLoadManagerFinishedNoti", nullptr,
        [this](const base::Notification& n) { finished.push_back(n.userInfo().value("task_id", std::string("?"))); });
  }
  std::string image(const std::string& path) {
    server.setBody(path, png_, "image/png");
    return server.url(path);
  }
  static bool cached(const std::string& url) {
    return !JWImageCacheManager::manager().imageWithName(JWImageCacheManager::imageNameForURL(url)).isEmpty();
  }
  bool waitFinished(size_t n) {
    return runUntil([&] { return finished.size() >= n; }, 15);
  }

  std::vector<std::string> finished;
  std::string png_;
  base::Observation observation_;
};

TEST_F(XRImageLoadManager_, LoadsTagsOneAfterTheOtherAndAnnouncesEach) {
  auto a = image("/img/a.png"), b = image("/img/b.png"), c = image("/img/c.png");
  auto& loader = XRImageLoadManager::shareManage();
  loader.loadImgWithUrls({a, b}, "shelf");
  loader.loadImgWithUrls({c}, "splash");
  // Nothing is announced inside `loadImgWithUrls` itself.
  EXPECT_TRUE(finished.empty());
  ASSERT_TRUE(waitFinished(2));
  // After the wait, running to idle shows that no third announcement follows.
  runUntilIdle();
  EXPECT_EQ(finished.size(), 2u);
  // The comparison is a set because the order of the two tags is not checked.
  EXPECT_EQ(std::set<std::string>(finished.begin(), finished.end()), (std::set<std::string>{"shelf", "splash"}));
  EXPECT_TRUE(cached(a) && cached(b) && cached(c));
  EXPECT_TRUE(loader.isIdle());
  EXPECT_EQ(loader.pendingTagCount(), 0u);
}

TEST_F(XRImageLoadManager_, CachedTagIsAnnouncedWithoutRequests) {
  auto a = image("/img/a.png");
  JWImageCacheManager::manager().cacheImage(solid(gfx::Color(1, 1, 1, 1)), JWImageCacheManager::imageNameForURL(a));
  XRImageLoadManager::shareManage().loadImgWithUrls({a}, "cached");
  EXPECT_TRUE(finished.empty());  // announced on a later turn
  ASSERT_TRUE(waitFinished(1));
  EXPECT_EQ(finished[0], "cached");
  // The cached image was announced without any request reaching the server.
  EXPECT_EQ(server.hits("/img/a.png"), 0);
}

// Each tag gets two retries in total. One failing image makes one attempt plus two retries, for 3
// hits. With two, x uses all three attempts and y is tried once, for 4 hits. The tag is still
// announced once.
TEST_F(XRImageLoadManager_, FailuresShareTwoRetriesPerTag) {
  struct Row {
    const char* name;
    std::vector<std::string> paths;
    int totalHits;
  };
  std::vector<Row> rows = {
      {"one failing image: three attempts", {"/bad/one"}, 3},
      {"two failing images: the second gives up at once", {"/bad/x", "/bad/y"}, 4},
  };
  // The wildcard makes every path under /bad/ answer 500.
  server.setKnobs("/bad/*", {.status = 500});
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    finished.clear();
    // Clearing here drops what the previous row left behind.
    server.clearJournal();
    std::vector<std::string> urls;
    for (const auto& p : row.paths) urls.push_back(server.url(p));
    XRImageLoadManager::shareManage().loadImgWithUrls(urls, row.name);
    ASSERT_TRUE(waitFinished(1));
    runUntilIdle();
    int hits = 0;
    for (const auto& p : row.paths) hits += server.hits(p);
    EXPECT_EQ(hits, row.totalHits);
    EXPECT_EQ(finished, std::vector<std::string>{row.name});
  }
}

TEST_F(XRImageLoadManager_, UrlsAddedWhileTheTagLoadsAreLoadedBeforeItIsAnnounced) {
  auto a = image("/img/a.png"), b = image("/img/b.png");
  // The 0.3 s delay keeps "shelf" loading while b is added under the same tag, so one announcement
  // follows both images.
  server.setKnobs("/img/a.png", {.delay = 0.3});
  auto& loader = XRImageLoadManager::shareManage();
  loader.loadImgWithUrls({a}, "shelf");
  loader.loadImgWithUrls({b}, "shelf");
  ASSERT_TRUE(waitFinished(1));
  EXPECT_TRUE(cached(a));
  EXPECT_TRUE(cached(b));
  runUntilIdle();
  EXPECT_EQ(finished, std::vector<std::string>{"shelf"});
}

TEST_F(XRImageLoadManager_, DuplicateUrlIsRequestedTwiceAndNonImagesAreNotCached) {
  auto a = image("/img/a.png");
  server.setBody("/img/text", "plain words", "text/plain");
  std::string text = server.url("/img/text");
  expectErrorLog("neither PNG nor JPEG");  // the decoder reports the text body
  XRImageLoadManager::shareManage().loadImgWithUrls({a, a, text}, "mixed");
  ASSERT_TRUE(waitFinished(1));
  // The repeated URL is not merged and is fetched twice. The text body is not cached, and the tag
  // is still announced.
  EXPECT_EQ(server.hits("/img/a.png"), 2);
  EXPECT_TRUE(cached(a));
  EXPECT_FALSE(cached(text));
  EXPECT_EQ(finished, std::vector<std::string>{"mixed"});
}

TEST_F(XRImageLoadManager_, DestroyCancelsRequestsInFlight) {
  auto a = image("/img/a.png");
  server.setKnobs("/img/a.png", {.delay = 0.5});
  XRImageLoadManager::shareManage().loadImgWithUrls({a}, "gone");
  // The instance is destroyed while the delayed request is pending. After a second of running,
  // nothing has been announced or cached.
  XRImageLoadManager::destroy();
  runFor(1);
  runUntilIdle();
  EXPECT_TRUE(finished.empty());
  EXPECT_FALSE(cached(a));
}

}  // namespace
