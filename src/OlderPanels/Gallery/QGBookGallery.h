#pragma once
// The photo album shipped with the application: 25 JPEG photos of the bundle folder "gallery"
// named by their number ("1".."25"; photos 1 and 15 as "1_1" and "15_15" on screens taller
// than 480 points), each with a caption but the first and the fifteenth. It supplies a photo
// browser opened the way the reading screen opens it:
//   auto gallery = std::make_shared<QGBookGallery>(viewHeight > 480);
//   auto browser = gallery->makeBrowser(chapterName);  // the browser holds its delegate weakly:
//                                                      // keep `gallery` while it shows
//   navigationController->pushViewController(browser, true);
// Main thread only.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "OlderPanels/Gallery/QGPhotoBrowser.h"

class QGBookGallery : public QGPhotoBrowserDelegate, public std::enable_shared_from_this<QGBookGallery> {
 public:
  static constexpr uint64_t kPhotoCount = 25;
  explicit QGBookGallery(bool tallScreen);

  // No action button, no tool bar, swipe-to-close on, `backTitle` on the back item.
  std::shared_ptr<QGPhotoBrowser> makeBrowser(const std::string& backTitle);
  const std::vector<std::shared_ptr<QGPhoto>>& photos() const { return photos_; }
  // Told when the browser goes (the reading screen hides its bars again).
  std::function<void()> willDisappear;

  uint64_t numberOfPhotosInPhotoBrowser(QGPhotoBrowser& browser) override;
  std::shared_ptr<QGPhotoProtocol> photoBrowserPhotoAtIndex(QGPhotoBrowser& browser, uint64_t index) override;
  void photoBrowserWillDisappear(QGPhotoBrowser& browser) override;

 private:
  std::vector<std::shared_ptr<QGPhoto>> photos_;
};
