// The captions of the album shipped with the application: every photo but the first and the
// fifteenth has its own, the browser shows it at the page's foot, and the two uncaptioned
// photos come in a taller version on screens above 480 points.
#include <gtest/gtest.h>

#include <filesystem>
#include <set>

#include "OlderPanels/Gallery/QGBookGallery.h"
#include "OlderPanels/Gallery/QGPhotoBrowser.h"
#include "OlderPanels/Gallery/QGZoomingScrollView.h"
#include "OlderPanelsTestSupport.h"

namespace {

TEST(GalleryCaptions, EveryPhotoButTheFirstAndTheFifteenthHasItsOwnCaption) {
  for (bool tall : {true, false}) {
    QGBookGallery gallery(tall);
    const auto& photos = gallery.photos();
    ASSERT_EQ(photos.size(), QGBookGallery::kPhotoCount);
    std::set<std::string> captions;
    for (size_t i = 0; i < photos.size(); ++i) {
      const uint64_t n = i + 1;
      const auto caption = photos[i]->caption();
      if (n == 1 || n == 15) {
        EXPECT_FALSE(caption) << n;
      } else {
        ASSERT_TRUE(caption && !caption->empty()) << n;
        captions.insert(*caption);
      }
      // Every photo is a file of the album; 1 and 15 have their taller versions.
      ASSERT_TRUE(photos[i]->photoPath()) << n;
      const std::string file = std::filesystem::path(*photos[i]->photoPath()).filename().string();
      const bool doubled = tall && (n == 1 || n == 15);
      EXPECT_EQ(file, (doubled ? std::to_string(n) + "_" + std::to_string(n) : std::to_string(n)) + ".jpg");
      EXPECT_TRUE(std::filesystem::exists(*photos[i]->photoPath())) << file;
    }
    EXPECT_EQ(captions.size(), 23u) << "23 captions, none repeated";
  }
}

class GalleryCaptionBar : public olderpanels::PagesTest {};

TEST_F(GalleryCaptionBar, ThePageShowsItsPhotosCaptionAndTheFifteenthShowsNone) {
  auto gallery = std::make_shared<QGBookGallery>(true);
  auto browser = gallery->makeBrowser("第一章");
  present(browser);
  browser->jumpToPageAtIndex(5);
  settle(0.5);
  auto page = browser->pageDisplayedAtIndex(5);
  ASSERT_TRUE(page);
  auto caption = std::dynamic_pointer_cast<QGCaptionView>(page->captionView());
  ASSERT_TRUE(caption);
  EXPECT_EQ(caption->label()->text(), *gallery->photos()[5]->caption());
  EXPECT_TRUE(ui().findByText(*gallery->photos()[5]->caption()));

  browser->jumpToPageAtIndex(14);
  settle(0.5);
  ASSERT_TRUE(browser->pageDisplayedAtIndex(14));
  EXPECT_FALSE(browser->pageDisplayedAtIndex(14)->captionView());
  browser->jumpToPageAtIndex(15);
  settle(0.5);
  ASSERT_TRUE(browser->pageDisplayedAtIndex(15));
  EXPECT_TRUE(browser->pageDisplayedAtIndex(15)->captionView());
}

}  // namespace
