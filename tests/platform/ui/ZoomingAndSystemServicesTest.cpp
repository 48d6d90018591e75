// Zooming in a scroll view (limits, content size, zooming to a rectangle, the animation on the
// virtual clock) and the system services: the pasteboard's text and PNG, the pictures folder,
// the mail hand-off.
#include <cstdlib>

#include "base/Files.h"
#include "gfx/Image.h"
#include "ui/MailComposer.h"
#include "ui/Pasteboard.h"
#include "ui/PhotoAlbum.h"
#include "ui/ScrollView.h"
#include "ui/testing/Harness.h"

namespace {

// Test delegate that counts the zoom callbacks it receives and always names the same content view
// as the one to scale.
class ZoomDelegate : public ui::ScrollViewDelegate {
 public:
  std::shared_ptr<ui::View> content;
  // `zooms` counts each scrollViewDidZoom, `began` counts each scrollViewWillBeginZooming, and
  // `ended` counts each scrollViewDidEndZooming.
  int zooms = 0, began = 0, ended = 0;
  std::shared_ptr<ui::View> viewForZoomingInScrollView(ui::ScrollView&) override { return content; }
  void scrollViewDidZoom(ui::ScrollView&) override { ++zooms; }
  void scrollViewWillBeginZooming(ui::ScrollView&, ui::View*) override { ++began; }
  void scrollViewDidEndZooming(ui::ScrollView&, ui::View*, double) override { ++ended; }
};

class ZoomTest : public ui::testing::UITest {
 protected:
  // Puts 600 x 400 content into a 300 x 400 viewport, so the scale limits of 0.5 to 2 leave
  // content widths of 300 to 1200.
  void SetUp() override {
    UITest::SetUp();
    scroll = std::make_shared<ui::ScrollView>(gfx::Rect(0, 0, 300, 400));
    ui().window()->addSubview(scroll);
    delegate = std::make_shared<ZoomDelegate>();
    delegate->content = std::make_shared<ui::View>(gfx::Rect(0, 0, 600, 400));
    scroll->addSubview(delegate->content);
    scroll->setContentSize({600, 400});
    scroll->setDelegate(delegate);
    scroll->setMinimumZoomScale(0.5);
    scroll->setMaximumZoomScale(2);
  }
  std::shared_ptr<ui::ScrollView> scroll;
  std::shared_ptr<ZoomDelegate> delegate;
};

TEST_F(ZoomTest, TheScaleStaysWithinItsLimitsAndTheContentSizeFollowsIt) {
  struct Case {
    double asked, expected;
  } cases[] = {{0.25, 0.5}, {0.5, 0.5}, {1.5, 1.5}, {3, 2}};
  for (const auto& c : cases) {
    scroll->setZoomScale(c.asked);
    EXPECT_DOUBLE_EQ(scroll->zoomScale(), c.expected) << c.asked;
    EXPECT_DOUBLE_EQ(scroll->contentSize().width, 600 * c.expected) << c.asked;
    EXPECT_DOUBLE_EQ(delegate->content->frame().width(), 600 * c.expected) << c.asked;
    // The zoomed view's width follows the scale, but its origin stays at the left edge.
    EXPECT_DOUBLE_EQ(delegate->content->frame().minX(), 0) << c.asked;
    // The offset rests inside the zoomed content.
    EXPECT_LE(scroll->contentOffset().x, scroll->maximumContentOffset().x + 1e-9) << c.asked;
  }
  // A maximum below the minimum wins.
  scroll->setMinimumZoomScale(3);
  // With the minimum at 3 and the maximum at 2, a request for 5 settles on 2.
  scroll->setZoomScale(5);
  EXPECT_DOUBLE_EQ(scroll->zoomScale(), 2);
}

TEST_F(ZoomTest, ZoomingToARectangleCentresItAndAnimatesOnTheVirtualClock) {
  scroll->setZoomScale(0.5);
  // A 1 x 1 rectangle asks for more than the maximum: the maximum, centred on the point.
  scroll->zoomToRect({200, 100, 1, 1}, true);
  // An animated zoom changes the scale over time instead of at once.
  EXPECT_TRUE(scroll->isZoomAnimating());
  // runFor advances the virtual clock, so after 0.1 s the scale is strictly between its start and
  // end values.
  runFor(0.1);
  EXPECT_GT(scroll->zoomScale(), 0.5);
  EXPECT_LT(scroll->zoomScale(), 2);
  // A total of 0.5 s on the clock is enough for the animation to finish.
  runFor(0.4);
  EXPECT_FALSE(scroll->isZoomAnimating());
  EXPECT_DOUBLE_EQ(scroll->zoomScale(), 2);
  // The rectangle's centre (200.5, 100.5) at scale 2 is (401, 201); subtracting half the 300 x 400
  // viewport, (150, 200), gives an offset of (251, 1).
  EXPECT_NEAR(scroll->contentOffset().x, 200.5 * 2 - 150, 1e-6);
  EXPECT_NEAR(scroll->contentOffset().y, 100.5 * 2 - 200, 1e-6);
  EXPECT_EQ(delegate->began, 0);  // zooms asked for in code are no gestures
  EXPECT_EQ(delegate->ended, 2);  // the set-up's zoom and this one
  // scrollViewDidZoom fires on the animation's steps, not only once at the end.
  EXPECT_GT(delegate->zooms, 3);
  // Near an edge the offset is held inside the content.
  scroll->zoomToRect({0, 0, 1, 1}, false);
  // Centring (0.5, 0.5) at scale 2 would ask for an offset of (-149, -199), so the offset is held
  // at (0, 0).
  EXPECT_EQ(scroll->contentOffset(), gfx::Point(0, 0));
}

class ServicesTest : public ui::testing::UITest {
 protected:
  void TearDown() override {
    // Clearing the variable here keeps the folder chosen in one test from leaking into
    // PhotoAlbum::folder() in later tests.
    unsetenv("XDG_PICTURES_DIR");
    UITest::TearDown();
  }
};

TEST_F(ServicesTest, ThePasteboardHoldsTextOrAPicture) {
  auto& board = ui::Pasteboard::general();
  // Text and PNG are mutually exclusive: setting either one removes the other type.
  board.setString("100001");
  EXPECT_EQ(board.string(), "100001");
  EXPECT_FALSE(board.dataForType(ui::Pasteboard::kTypePNG));
  auto png = gfx::Image::withColor(gfx::Color::red(), {4, 4}).pngData();
  ASSERT_TRUE(png);
  EXPECT_TRUE(board.setData(*png, ui::Pasteboard::kTypePNG));
  EXPECT_EQ(board.dataForType(ui::Pasteboard::kTypePNG), png);
  EXPECT_FALSE(board.dataForType(ui::Pasteboard::kTypeText));
  // A type the pasteboard does not handle is refused, and setData returns false.
  EXPECT_FALSE(board.setData("x", "public.jpeg"));
  board.setString("again");
  EXPECT_FALSE(board.dataForType(ui::Pasteboard::kTypePNG));
}

TEST_F(ServicesTest, SavedPicturesGoToThePicturesFolderUnderFreshNames) {
  const auto folder = home() / "Pictures here";
  // The final 1 overwrites any value already set, so PhotoAlbum::folder() follows this path.
  setenv("XDG_PICTURES_DIR", folder.c_str(), 1);
  EXPECT_EQ(ui::PhotoAlbum::folder(), folder);
  std::vector<std::filesystem::path> written;
  const auto image = gfx::Image::withColor(gfx::Color::blue(), {3, 2});
  for (int i = 0; i < 2; ++i)
    ui::PhotoAlbum::writeImage(image, [&](const std::optional<std::filesystem::path>& file, const std::string& error) {
      ASSERT_TRUE(file) << error;
      written.push_back(*file);
    });
  // Both writes are only queued at this point; their callbacks run during runUntilIdle.
  EXPECT_TRUE(written.empty());  // reported on a later turn
  runUntilIdle();
  ASSERT_EQ(written.size(), 2u);
  // Two writes of the same image get distinct file names.
  EXPECT_NE(written[0], written[1]);
  for (const auto& file : written) {
    EXPECT_EQ(file.parent_path(), folder);
    EXPECT_EQ(file.extension(), ".png");
    EXPECT_EQ(gfx::Image::fromFile(file).size(), gfx::Image::withColor(gfx::Color::blue(), {3, 2}).size());
  }
  // An image that cannot be written reports an error.
  std::string failure;
  // An empty gfx::Image cannot be encoded, so the callback receives no file and a non-empty error.
  ui::PhotoAlbum::writeImage(gfx::Image(), [&](const auto& file, const std::string& error) {
    EXPECT_FALSE(file);
    failure = error;
  });
  runUntilIdle();
  EXPECT_FALSE(failure.empty());
}

TEST_F(ServicesTest, MailCanBeSentOnlyThroughAHandOff) {
  // With no sender installed, mail cannot be sent.
  EXPECT_FALSE(ui::MailComposer::canSendMail());
  std::vector<ui::MailResult> results;
  // This result is delivered only on a later turn, so both results arrive during runUntilIdle, in
  // the order they were composed.
  ui::MailComposer::compose({"Photo", {}}, [&](ui::MailResult r) { results.push_back(r); });
  std::vector<ui::MailMessage> sent;
  ui::MailComposer::setSender([&](const ui::MailMessage& m) {
    sent.push_back(m);
    return ui::MailResult::Sent;
  });
  EXPECT_TRUE(ui::MailComposer::canSendMail());
  ui::MailComposer::compose({"Photo", {{"png-bytes", "png", "Photo.png"}}},
                            [&](ui::MailResult r) { results.push_back(r); });
  runUntilIdle();
  ASSERT_EQ(results.size(), 2u);
  // The first was composed before any hand-off existed.
  EXPECT_EQ(results[0], ui::MailResult::Failed);
  EXPECT_EQ(results[1], ui::MailResult::Sent);
  ASSERT_EQ(sent.size(), 1u);
  // The attachment's third field is its file name.
  EXPECT_EQ(sent[0].attachments.at(0).fileName, "Photo.png");
}

}  // namespace
