/*
 * Makes the album's photo list once, at construction, and serves it to a QGPhotoBrowser as that
 * browser's delegate. makeBrowser() sets up a browser that holds the gallery weakly. The gallery
 * must therefore be owned by a shared_ptr and kept while the browser shows.
 */
#include "OlderPanels/Gallery/QGBookGallery.h"

#include "base/Bundle.h"

namespace {
// One caption a photo, for photos 2..14 and 16..25.
const char* const kGalleryCaptions[] = {"",
                                        "老街口的第一张照片，那年刚满六岁。",
                                        "和祖父在院子里种下的第一棵枣树。",
                                        "小学的运动会，跑了第二名。",
                                        "夏天的河边，捉了一下午的小鱼。",
                                        "第一次登台朗诵，手心全是汗。",
                                        "中学的图书馆，几乎每天放学都在这里。",
                                        "和同学骑车去郊外看油菜花。",
                                        "高考结束的那个傍晚。",
                                        "离家去读大学的火车站台。",
                                        "大学宿舍窗外的梧桐。",
                                        "第一次在校刊上发表文章。",
                                        "毕业那天，和室友在楼前合影。",
                                        "第一份工作，办公室的窗台。",
                                        "",
                                        "在海边小城住过的那间阁楼。",
                                        "写下第一部长篇的书桌。",
                                        "新书出版，和编辑一起喝了杯茶。",
                                        "读者来信堆满了半个抽屉。",
                                        "回到老街，枣树已经很高了。",
                                        "和家人在院子里过中秋。",
                                        "第一次去远方的山里讲课。",
                                        "旅途中遇见的一片麦田。",
                                        "书房里晒着午后的阳光。",
                                        "又一个新的开始。"};
}  // namespace

QGBookGallery::QGBookGallery(bool tallScreen) {
  for (uint64_t n = 1; n <= kPhotoCount; ++n) {
    const bool special = n == 1 || n == 15;
    // Only photos 1 and 15 have a second version for tall screens: with `tallScreen` photo 15 is
    // "15_15", and without it "15".
    const std::string name = special && tallScreen ? std::to_string(n) + "_" + std::to_string(n) : std::to_string(n);
    auto path = base::Bundle::pathForResource(name, "jpg", "gallery");
    // A photo missing from the bundle still gets an entry, with an empty path, so the list always
    // holds kPhotoCount photos.
    auto photo = QGPhoto::photoWithFilePath(path ? path->string() : std::string());
    // Photo n takes entry n-1, so photo 2 gets entry 1. Entries 0 and 14 belong to the two
    // uncaptioned photos and are never used.
    if (!special) photo->setCaption(std::string(kGalleryCaptions[n - 1]));
    photos_.push_back(photo);
  }
}

std::shared_ptr<QGPhotoBrowser> QGBookGallery::makeBrowser(const std::string& backTitle) {
  // weak_from_this() is empty unless the gallery is owned by a shared_ptr.
  auto browser = QGPhotoBrowser::create(weak_from_this());
  browser->setDisplayActionButton(false);
  browser->setDisplayToolBar(false);
  browser->setIsSwipeToClose(true);
  browser->setBackButtonTitle(backTitle);
  return browser;
}

uint64_t QGBookGallery::numberOfPhotosInPhotoBrowser(QGPhotoBrowser&) { return photos_.size(); }

std::shared_ptr<QGPhotoProtocol> QGBookGallery::photoBrowserPhotoAtIndex(QGPhotoBrowser&, uint64_t index) {
  // An index outside the list gives null.
  return index < photos_.size() ? photos_[index] : nullptr;
}

void QGBookGallery::photoBrowserWillDisappear(QGPhotoBrowser&) {
  // Does nothing when no callback is set.
  if (willDisappear) willDisappear();
}
