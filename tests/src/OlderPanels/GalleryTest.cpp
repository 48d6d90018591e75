// The photo gallery: photo records and their loads, the zooming page (fitting, centring, the
// zoom limits, its taps on the virtual clock) and the browser (paging and the neighbours kept in
// memory, the bars that hide, swipe-to-close, save, copy and e-mail).
#include <cstdlib>

#include <gtest/gtest.h>
#include <base/Bundle.h>
#include <base/Files.h>
#include <base/Notifications.h>
#include <ui/ActionSheet.h>
#include <ui/MailComposer.h>
#include <ui/NavigationBar.h>
#include <ui/Pasteboard.h>
#include <ui/Screen.h>

#include "OlderPanels/Gallery/QGBookGallery.h"
#include "OlderPanels/Gallery/QGPhotoBrowser.h"
#include "Utilites/JWImageCacheManager.h"
#include "Utilites/Widgets/ProgressHudView.h"
#include "src/OlderPanels/OlderPanelsTestSupport.h"
#include "Utilites/NotificationNames.h"

namespace {

// Builds a solid-colour image at scale 1, so its pixel size equals its point size; the fitting
// cases and the 320×480 checks on saved and copied images depend on this.
gfx::Image picture(double w, double h) { return gfx::Image::withColor(gfx::Color::fromRGBA8(200, 120, 40), {w, h}, 1); }

// ------------------------------------------------------------------------------- records

class PhotoTest : public olderpanels::PagesTest {
 protected:
  // Loads the photo and counts the notifications it posts.
  int load(const std::shared_ptr<QGPhoto>& photo) {
    // The observer is added before the load starts and is filtered to this photo as sender, so
    // only this photo's end notifications are counted.
    int ends = 0;
    auto watch = base::NotificationCenter::defaultCenter().addObserver(notify::kPhotoLoadingDidEnd,
                                                                       static_cast<QGPhotoProtocol*>(photo.get()),
                                                                       [&](const base::Notification&) { ++ends; });
    photo->loadUnderlyingImageAndNotify();
    // Running until idle, then for 0.1 s, then until idle again lets a decode or download finish
    // and lets any late extra notification arrive, so a count of exactly 1 means something.
    runUntilIdle();
    runFor(0.1);
    runUntilIdle();
    return ends;
  }
};

// Six sources, each of which must post exactly one end notification, failing or not. Only the
// photo built from an in-memory image still has its image after unloading; loaded images are
// dropped.
TEST_F(PhotoTest, EveryLoadEndsWithOneNotificationAndUnloadingKeepsAGivenImage) {
  const auto junk = home() / "junk.jpg";
  // The file has a .jpg name but text content, so decoding fails and logs the error expected
  // below.
  ASSERT_TRUE(base::writeFileAtomically(junk, "no picture"));
  const auto jpeg = base::Bundle::pathForResource("3", "jpg", "gallery");
  ASSERT_TRUE(jpeg);
  struct Case {
    const char* name;
    std::shared_ptr<QGPhoto> photo;
    bool image;
    bool keptAfterUnload;
  } cases[] = {
      {"image", QGPhoto::photoWithImage(picture(10, 10)), true, true},
      {"file", QGPhoto::photoWithFilePath(jpeg->string()), true, false},
      {"bad file", QGPhoto::photoWithFilePath(junk.string()), false, false},
      {"missing file", QGPhoto::photoWithFilePath((home() / "none.jpg").string()), false, false},
      {"url", QGPhoto::photoWithURL(server.url("/images/cover.png")), true, false},
      {"failed url", QGPhoto::photoWithURL(server.url("/images/none.png")), false, false},
  };
  // Declared before the loop because the bad file's decode error is logged while the cases run.
  expectErrorLog("neither PNG nor JPEG");
  for (const auto& c : cases) {
    EXPECT_EQ(load(c.photo), 1) << c.name;
    EXPECT_FALSE(c.photo->loadingInProgress()) << c.name;
    // A failed load still ends with one notification, but it leaves the image empty.
    EXPECT_EQ(!c.photo->underlyingImage().isEmpty(), c.image) << c.name;
    c.photo->unloadUnderlyingImage();
    EXPECT_EQ(!c.photo->underlyingImage().isEmpty(), c.keptAfterUnload) << c.name;
  }
  // The downloaded picture was cached: a second URL photo of it downloads nothing.
  const int downloads = server.hits("/images/cover.png");
  auto again = QGPhoto::photoWithURL(server.url("/images/cover.png"));
  EXPECT_EQ(load(again), 1);
  EXPECT_FALSE(again->underlyingImage().isEmpty());
  EXPECT_EQ(server.hits("/images/cover.png"), downloads);
}

// ------------------------------------------------------------------------------- the page

class StubBrowser : public QGPhotoBrowserPages {
 public:
  // Count the calls the page makes back into its browser, so the tap tests can observe timing
  // without a real browser.
  int toggles = 0, hideRequests = 0, cancels = 0;
  gfx::Image imageForPhoto(const std::shared_ptr<QGPhotoProtocol>& photo) override {
    // A null photo or an unloaded one yields an empty image, which makes the page show its
    // spinner.
    return photo ? photo->underlyingImage() : gfx::Image();
  }
  void cancelControlHiding() override { ++cancels; }
  void hideControlsAfterDelay() override { ++hideRequests; }
  void toggleControls() override { ++toggles; }
};

class ZoomingPageTest : public olderpanels::PagesTest {
 protected:
  // Each call replaces the stub browser, so the counters start at zero for every page. The page is
  // 300×400, attached to the window and laid out before it is returned, so its zoom scales and
  // frames are final.
  std::shared_ptr<QGZoomingScrollView> page(const gfx::Image& image) {
    browser = std::make_shared<StubBrowser>();
    auto p = QGZoomingScrollView::create(browser);
    p->setFrame({0, 0, 300, 400});
    ui().window()->addSubview(p);
    p->setPhoto(QGPhoto::photoWithImage(image));
    p->layoutIfNeeded();
    return p;
  }
  std::shared_ptr<StubBrowser> browser;
};

TEST_F(ZoomingPageTest, APhotoIsFittedNeverEnlargedAndCentred) {
  struct Case {
    double w, h, minimum;
    gfx::Point origin;
  } cases[] = {{100, 80, 1, {100, 160}}, {600, 400, 0.5, {0, 100}}, {300, 800, 0.5, {75, 0}}};
  for (const auto& c : cases) {
    auto p = page(picture(c.w, c.h));
    EXPECT_DOUBLE_EQ(p->minimumZoomScale(), c.minimum) << c.w;
    EXPECT_DOUBLE_EQ(p->zoomScale(), c.minimum) << c.w;
    EXPECT_DOUBLE_EQ(p->maximumZoomScale(), std::max(1.0, c.minimum)) << c.w;  // 2 / screen scale 2
    EXPECT_EQ(p->photoImageView()->frame().origin, c.origin) << c.w;
    EXPECT_TRUE(p->spinner()->isHidden()) << c.w;
    p->removeFromSuperview();
  }
  // A page without its image shows the spinner until the failure stops it.
  auto missing = page(gfx::Image());
  // With an empty image the image view stays hidden and the spinner runs until displayImageFailure
  // is called.
  EXPECT_TRUE(missing->photoImageView()->isHidden());
  EXPECT_TRUE(missing->spinner()->isAnimating());
  missing->displayImageFailure();
  EXPECT_FALSE(missing->spinner()->isAnimating());
}

TEST_F(ZoomingPageTest, OnAScreenAboveScaleTwoTheMaximumIsAtLeastTheMinimum) {
  // Keeps the screen size and sets the scale to 3, so the maximum of 2 / scale becomes 2/3.
  ui::Screen::main().configure(ui::Screen::main().size(), 3);
  auto p = page(picture(100, 80));  // 2 / 3 would fall below the minimum of 1
  EXPECT_DOUBLE_EQ(p->minimumZoomScale(), 1);
  EXPECT_DOUBLE_EQ(p->maximumZoomScale(), 1);
  // 1600×1200 is wrong way round here: 1200×1600 scales by min(300/1200, 400/1600) = 0.25, below
  // 2/3, so the maximum stays 2/3.
  auto big = page(picture(1200, 1600));
  EXPECT_DOUBLE_EQ(big->minimumZoomScale(), 0.25);
  EXPECT_NEAR(big->maximumZoomScale(), 2.0 / 3, 1e-12);
}

TEST_F(ZoomingPageTest, ASingleTapWaitsForASecondOneAndADoubleTapZoomsInAndBackOut) {
  auto p = page(picture(600, 800));
  const gfx::Point centre{150, 200};
  // A single tap has not toggled after 0.1 s but has after 0.3 s, because the page waits to see
  // whether a second tap follows.
  ui().tap(centre);
  runFor(0.1);
  EXPECT_EQ(browser->toggles, 0);
  runFor(0.2);
  EXPECT_EQ(browser->toggles, 1);

  // The one-second pause keeps the next taps from joining the earlier gesture.
  runFor(1.0);
  ui().tap(centre, 2);
  runFor(1.0);
  EXPECT_EQ(browser->toggles, 1);  // the double tap's first tap did not toggle
  // The double tap zooms to the maximum and asks the browser to hide its controls later.
  EXPECT_DOUBLE_EQ(p->zoomScale(), p->maximumZoomScale());
  EXPECT_GE(browser->hideRequests, 1);
  // A double tap while zoomed in returns to the minimum.
  ui().tap(centre, 2);
  runFor(1.0);
  EXPECT_DOUBLE_EQ(p->zoomScale(), p->minimumZoomScale());

  // Three taps: the second zooms in, the third does nothing (it would zoom back out).
  const int toggles = browser->toggles;
  // With three taps the second zooms in and the third neither zooms out nor toggles the controls.
  ui().tap(centre, 3);
  runFor(1.0);
  EXPECT_EQ(browser->toggles, toggles);
  EXPECT_DOUBLE_EQ(p->zoomScale(), p->maximumZoomScale());
}

// ------------------------------------------------------------------------------- the browser

class BrowserTest : public olderpanels::PagesTest {
 protected:
  void TearDown() override {
    // The save test points XDG_PICTURES_DIR at its home; unsetting it here keeps it from reaching
    // later tests.
    unsetenv("XDG_PICTURES_DIR");
    PagesTest::TearDown();
  }
  // The shipped album pushed the way the reading screen pushes it.
  std::shared_ptr<QGPhotoBrowser> openGallery() {
    // The tall version of the album is used, which has 25 photos.
    gallery = std::make_shared<QGBookGallery>(true);
    browser = gallery->makeBrowser("第一章");
    pushBrowser();
    return browser;
  }
  // A browser of three photos with its tool bar and action button.
  std::shared_ptr<QGPhotoBrowser> openWithActions() {
    // Three 320×480 images with the action button on; the tool bar is only present in this setup.
    std::vector<std::shared_ptr<QGPhotoProtocol>> photos;
    for (int i = 0; i < 3; ++i) photos.push_back(QGPhoto::photoWithImage(picture(320, 480)));
    browser = QGPhotoBrowser::createWithPhotos(photos);
    browser->setDisplayActionButton(true);
    pushBrowser();
    return browser;
  }
  void pushBrowser() {
    // A new root and navigation controller are built on every call, so reopening starts from a
    // fresh stack. The short settle puts the controller on screen before the animated push, which
    // gets a full second to finish.
    root = std::make_shared<shelltest::Root>();
    nav = MCNavigationController::create(root);
    ui::setRootViewController(*ui().window(), nav);
    settle(0.1);
    nav->pushViewController(browser, true);
    settle(1.0);
  }
  void pageTo(uint64_t index) {
    browser->jumpToPageAtIndex(index);
    settle(0.3);
  }
  std::shared_ptr<QGBookGallery> gallery;
  std::shared_ptr<QGPhotoBrowser> browser;
  std::shared_ptr<MCNavigationController> nav;
};

TEST_F(BrowserTest, PagesKeepOnlyTheCurrentPhotoAndItsNeighboursLoaded) {
  openGallery();
  // The title counts from 1 out of the album's 25 photos. Without an action button there is no
  // tool bar.
  EXPECT_EQ(browser->navigationItem().title(), "第1张（共25张）");
  EXPECT_FALSE(browser->toolbar()->superview());
  auto first = browser->pageDisplayedAtIndex(0);
  ASSERT_TRUE(first);
  EXPECT_FALSE(first->photoImageView()->image().isEmpty());
  EXPECT_FALSE(first->captionView());  // the first photo has no caption
  ui().screenshot("gallery-first");

  pageTo(5);
  EXPECT_EQ(browser->currentPageIndex(), 5u);
  EXPECT_EQ(browser->navigationItem().title(), "第6张（共25张）");
  const auto& photos = gallery->photos();
  for (size_t i = 0; i < photos.size(); ++i) {
    const bool loaded = !photos[i]->underlyingImage().isEmpty();
    // After paging to 5, only photos 4, 5 and 6 have images loaded. The others were unloaded or
    // never loaded.
    EXPECT_EQ(loaded, i >= 4 && i <= 6) << i;
  }
  // The caption bar lies at the bottom of the page: no tool bar below it.
  auto page = browser->pageDisplayedAtIndex(5);
  ASSERT_TRUE(page && page->captionView());
  const gfx::Rect caption = page->captionView()->frame();
  // The caption's bottom edge and left edge line up with the page's, so nothing sits below it.
  EXPECT_DOUBLE_EQ(caption.maxY(), page->frame().maxY());
  EXPECT_DOUBLE_EQ(caption.minX(), page->frame().minX());
  EXPECT_LE(browser->recycledPageCount(), 2u);
  ui().screenshot("gallery-sixth");

  // An index past the end is clamped to the last page, 24 of 0…24.
  browser->setInitialPageIndex(99);
  settle(0.3);
  EXPECT_EQ(browser->currentPageIndex(), 24u);
}

TEST_F(BrowserTest, TheBarsHideAfterFiveSecondsAndATapBringsThemBack) {
  openGallery();
  auto bar = nav->navigationBar();
  // The bars are still shown at 3 s and hidden by 5 s. The tap at (187, 400) brings them back.
  settle(3.0);
  EXPECT_EQ(bar->alpha(), 1);
  settle(2.0);
  EXPECT_EQ(bar->alpha(), 0);
  EXPECT_TRUE(browser->areControlsHidden());
  ui().tap({187, 400});
  settle(0.6);
  EXPECT_EQ(bar->alpha(), 1);
  // The first photo has no caption, so only the second page can show its caption bar at full
  // alpha.
  EXPECT_EQ(browser->pageDisplayedAtIndex(0)->captionView(), nullptr);
  pageTo(1);
  EXPECT_EQ(browser->pageDisplayedAtIndex(1)->captionView()->alpha(), 1);
}

TEST_F(BrowserTest, DraggingTheFirstPageSixtyOnePointsClosesTheBrowserSixtyDoNot) {
  // Each offset reopens the gallery. An offset of −60 leaves the browser on top and −61 pops it,
  // so the limit lies between them.
  for (double offset : {-60.0, -61.0}) {
    openGallery();
    ASSERT_EQ(nav->topViewController(), browser);
    // The position the user's drag reaches on the first page.
    browser->pagingScrollView()->setContentOffsetKeepingMotion({offset, 0});
    settle(1.0);
    EXPECT_EQ(nav->topViewController() == browser, offset == -60.0) << offset;
  }
  // A finger dragging far to the right closes it too.
  openGallery();
  // A real drag of 320 points to the right over 0.4 s in 12 steps.
  ui().drag({40, 300}, {360, 300}, 0.4, 12);
  settle(1.0);
  EXPECT_NE(nav->topViewController(), browser);
}

TEST_F(BrowserTest, SaveCopyAndEmailWorkOnTheCurrentPhoto) {
  const auto pictures = home() / "Pictures";
  // Saving writes into this directory, which starts empty, so the one file found there is the
  // saved photo.
  setenv("XDG_PICTURES_DIR", pictures.c_str(), 1);
  openWithActions();
  ASSERT_TRUE(browser->toolbar()->superview());
  ui().screenshot("gallery-actions");

  // No mail program: no "Email" button.
  ui().tap(*browser->actionButton());
  settle(0.5);
  auto sheet = ui::ActionSheet::front();
  ASSERT_TRUE(sheet);
  // Without a mail sender, the sheet offers Save, Copy and Cancel only.
  EXPECT_EQ(sheet->numberOfButtons(), 3);  // Save, Copy, Cancel
  EXPECT_EQ(sheet->buttonTitleAtIndex(0), "保存");
  EXPECT_EQ(sheet->buttonTitleAtIndex(1), "拷贝");
  sheet->dismissWithClickedButtonIndex(0, false);
  settle(0.5);
  std::vector<std::filesystem::path> saved;
  for (const auto& entry : std::filesystem::directory_iterator(pictures)) saved.push_back(entry.path());
  ASSERT_EQ(saved.size(), 1u);
  // The photo is saved as PNG at its full 320×480.
  EXPECT_EQ(saved[0].extension(), ".png");
  EXPECT_EQ(gfx::Image::fromFile(saved[0]).size(), gfx::Size(320, 480));
  ASSERT_TRUE(browser->progressHUD());
  EXPECT_EQ(browser->progressHUD()->labelText(), "已保存");

  settle(2.0);
  ui().tap(*browser->actionButton());
  settle(0.5);
  ui::ActionSheet::front()->dismissWithClickedButtonIndex(1, false);
  settle(0.5);
  auto png = ui::Pasteboard::general().dataForType(ui::Pasteboard::kTypePNG);
  ASSERT_TRUE(png);
  EXPECT_EQ(gfx::Image::fromData(*png).size(), gfx::Size(320, 480));
  EXPECT_EQ(browser->progressHUD()->labelText(), "已拷贝");

  // With a mail hand-off the sheet offers "Email"; a failed sending shows its alert.
  std::vector<ui::MailMessage> mails;
  // The sender records each message and reports failure, which should bring up the failure alert.
  ui::MailComposer::setSender([&](const ui::MailMessage& m) {
    mails.push_back(m);
    return ui::MailResult::Failed;
  });
  settle(2.0);
  ui().tap(*browser->actionButton());
  settle(0.5);
  sheet = ui::ActionSheet::front();
  // A mail sender adds a fourth button, Email, at index 2 before Cancel.
  ASSERT_EQ(sheet->numberOfButtons(), 4);
  EXPECT_EQ(sheet->buttonTitleAtIndex(2), "邮件");
  sheet->dismissWithClickedButtonIndex(2, false);
  settle(0.5);
  ASSERT_EQ(mails.size(), 1u);
  EXPECT_EQ(mails[0].subject, "Photo");
  EXPECT_EQ(mails[0].attachments.at(0).mimeType, "png");
  EXPECT_EQ(mails[0].attachments.at(0).fileName, "Photo.png");
  auto alert = ui::AlertView::front();
  ASSERT_TRUE(alert);
  EXPECT_EQ(alert->message(), "邮件发送失败，请再试一次。");
}

}  // namespace
