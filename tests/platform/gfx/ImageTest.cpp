/*
 * Tests for gfx::Image covering PNG and JPEG encoding and decoding, decoding on first use, the
 * scale a file name carries, resizable caps, bundle lookup and ImageContext snapshots. Each test
 * either renders its input with ImageContext::render or writes bytes under home(), then reads the
 * result back through fromData, fromFile, fromFileDecodedOnUse or named. Pixels are compared with
 * nearColor. Cases that log an error call expectErrorLog before the call that logs. Drawing tests
 * sample the output at point positions multiplied by the context scale.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <thread>
#include <vector>

#include "base/Bundle.h"
#include "base/Files.h"
#include "base/testing/TestEnvironment.h"
#include "gfx/ImageContext.h"

using namespace gfx;

namespace {

class ImageTest : public base::testing::TestEnvironment {};

// A 12 x 12 point image at scale 2: a red 4-point frame around a blue middle.
Image framedImage() {
  // The context is not opaque (false), so the frame and middle are the only pixels drawn. At scale
  // 2 this gives a 24 x 24 pixel image, which is the size the broken-PNG case below expects.
  return ImageContext::render({12, 12}, false, 2, [](Canvas& c) {
    c.setFillColor(Color::red());
    c.fillRect({0, 0, 12, 12});
    c.setFillColor(Color::blue());
    c.fillRect({4, 4, 4, 4});
  });
}

// The default tolerance absorbs small rounding from premultiplied storage and encoding. Callers
// pass a wider tolerance for JPEG and 0.0 where the pixels must match exactly.
bool nearColor(const Color& a, const Color& b, double eps = 0.02) { return a.nearlyEquals(b, eps); }

}  // namespace

TEST_F(ImageTest, PngRoundTripKeepsPixelsAndAlpha) {
  // Only the left 2 of 4 columns are filled. The context is not opaque, so pixel (3, 2) stays
  // fully clear and the round trip must keep that alpha.
  Image img = ImageContext::render({4, 3}, false, 1, [](Canvas& c) {
    c.setFillColor(Color(0, 1, 0, 0.5));
    c.fillRect({0, 0, 2, 3});
  });
  auto png = img.pngData();
  ASSERT_TRUE(png);
  Image back = Image::fromData(*png, 1);
  ASSERT_FALSE(back.isEmpty());
  EXPECT_EQ(back.pixelWidth(), 4);
  EXPECT_EQ(back.pixelHeight(), 3);
  EXPECT_TRUE(nearColor(back.pixelColor(0, 0), Color(0, 1, 0, 0.5)));
  EXPECT_EQ(back.pixelColor(3, 2).a, 0);
  EXPECT_FALSE(back.isOpaque());
}

TEST_F(ImageTest, JpegWrittenAndReadBackIsOpaqueWithColoursKept) {
  Image img = ImageContext::render({40, 20}, false, 1, [](Canvas& c) {
    c.setFillColor(Color::fromHex("3bb0fa").value());
    c.fillRect({0, 0, 20, 20});
    c.setFillColor(Color(1, 1, 1, 0));  // transparent half: black once alpha is dropped
    c.fillRect({20, 0, 20, 20});
  });
  // Quality 1.0 is the baseline for the size comparison with quality 0.1 further down.
  auto jpeg = img.jpegData(1.0);
  ASSERT_TRUE(jpeg);
  ASSERT_GT(jpeg->size(), 100u);
  // The first two bytes must be the JPEG start-of-image marker.
  EXPECT_EQ(static_cast<unsigned char>((*jpeg)[0]), 0xFF);
  EXPECT_EQ(static_cast<unsigned char>((*jpeg)[1]), 0xD8);
  std::filesystem::path file = home() / "cover.jpg";
  ASSERT_TRUE(base::writeFile(file, *jpeg));
  Image back = Image::fromFile(file);
  ASSERT_FALSE(back.isEmpty());
  EXPECT_EQ(back.pixelWidth(), 40);
  EXPECT_EQ(back.scale(), 1);
  EXPECT_TRUE(back.isOpaque());
  EXPECT_TRUE(nearColor(back.pixelColor(5, 10), Color::fromHex("3bb0fa").value(), 0.03))
      << back.pixelColor(5, 10).toHex();
  EXPECT_TRUE(nearColor(back.pixelColor(35, 10), Color::black(), 0.03));

  // A lower quality gives fewer bytes.
  auto small = img.jpegData(0.1);
  ASSERT_TRUE(small);
  EXPECT_LT(small->size(), jpeg->size());
}

TEST_F(ImageTest, UndecodableBytesGiveAnEmptyImageAndOneErrorLine) {
  // Each expected log line is registered just before the call that produces it, so every
  // undecodable input accounts for exactly one line.
  expectErrorLog("neither PNG nor JPEG");
  EXPECT_TRUE(Image::fromData("GIF89a........", 1).isEmpty());
  expectErrorLog("cannot decode");
  // A sound PNG signature followed by junk takes the decode path and fails there, rather than
  // being refused by the format check.
  std::string brokenPng = "\x89PNG\r\n\x1a\n broken";
  EXPECT_TRUE(Image::fromData(brokenPng, 1).isEmpty());
}

// A PNG decoded on use has its size at once and, once drawn or read, the pixels fromFile gives,
// the same on every thread that asks first; one whose data breaks after a sound header shows
// clear pixels of that size, with one log line; a JPEG is decoded at once.
TEST_F(ImageTest, APictureDecodedOnUseIsTheOneDecodedAtOnce) {
  auto png = framedImage().pngData();
  ASSERT_TRUE(png);
  const std::filesystem::path file = home() / "framed@2x.png";
  ASSERT_TRUE(base::writeFile(file, *png));
  const Image eager = Image::fromFile(file);
  const Image lazy = Image::fromFileDecodedOnUse(file);
  ASSERT_FALSE(lazy.isEmpty());
  EXPECT_EQ(lazy.size(), Size(12, 12));
  EXPECT_EQ(lazy.scale(), 2);
  // Four slots, one per thread. Each thread writes only its own slot, so no lock is needed.
  std::vector<const uint32_t*> seen(4);
  {
    std::vector<std::thread> readers;
    for (auto& p : seen) readers.emplace_back([&lazy, &p] { p = lazy.pixels(); });
    for (auto& t : readers) t.join();
  }
  // Every thread must see the same non-null buffer, which shows the pixels were decoded once and
  // shared by all first callers.
  EXPECT_TRUE(std::all_of(seen.begin(), seen.end(), [&](const uint32_t* p) { return p && p == seen[0]; }));
  for (int y = 0; y < eager.pixelHeight(); ++y)
    for (int x = 0; x < eager.pixelWidth(); ++x)
      ASSERT_EQ(lazy.pixelColor(x, y).premultipliedARGB(), eager.pixelColor(x, y).premultipliedARGB()) << x << "," << y;
  EXPECT_EQ(lazy.isOpaque(), eager.isOpaque());
  EXPECT_EQ(lazy.pngData(), eager.pngData());

  // The header says 24 x 24 pixels; what follows is not a picture.
  std::string broken = png->substr(0, 33) + "not the rest of a picture";
  ASSERT_TRUE(base::writeFile(home() / "broken.png", broken));
  const Image clear = Image::fromFileDecodedOnUse(home() / "broken.png");
  ASSERT_FALSE(clear.isEmpty());
  expectErrorLog("cannot be decoded");
  EXPECT_EQ(clear.pixelWidth(), 24);
  // After the failed decode the image keeps its header size of 24 pixels, but every pixel is
  // transparent.
  EXPECT_EQ(clear.pixelColor(5, 5).a, 0);

  auto jpeg = framedImage().jpegData(0.9);
  ASSERT_TRUE(jpeg);
  ASSERT_TRUE(base::writeFile(home() / "framed.jpg", *jpeg));
  // A JPEG has no alpha, so even when decoded on use it reads as opaque.
  EXPECT_TRUE(Image::fromFileDecodedOnUse(home() / "framed.jpg").isOpaque());
  expectErrorLog("cannot read");
  EXPECT_TRUE(Image::fromFileDecodedOnUse(home() / "missing.png").isEmpty());
}

TEST_F(ImageTest, ScaleComesFromTheFileNameSuffix) {
  Image img = Image::withColor(Color::red(), {3, 3}, 1);
  auto png = img.pngData();
  ASSERT_TRUE(png);
  ASSERT_TRUE(base::writeFile(home() / "dot@2x.png", *png));
  ASSERT_TRUE(base::writeFile(home() / "dot@3x.png", *png));
  ASSERT_TRUE(base::writeFile(home() / "dot.png", *png));
  // The file holds 3 x 3 pixels, and the @2x suffix makes that 1.5 x 1.5 points.
  EXPECT_EQ(Image::fromFile(home() / "dot@2x.png").size(), Size(1.5, 1.5));
  EXPECT_EQ(Image::fromFile(home() / "dot@3x.png").scale(), 3);
  EXPECT_EQ(Image::fromFile(home() / "dot.png").scale(), 1);
}

TEST_F(ImageTest, ColorImageIsOnePointAtTheGivenScale) {
  Image img = Image::withColor(Color(1, 0, 0, 0.5), {1, 1}, 2);
  EXPECT_EQ(img.size(), Size(1, 1));
  // One point at scale 2 is 2 pixels wide, so (1, 1) is the last pixel.
  EXPECT_EQ(img.pixelWidth(), 2);
  EXPECT_FALSE(img.isOpaque());
  EXPECT_TRUE(nearColor(img.pixelColor(1, 1), Color(1, 0, 0, 0.5)));
}

TEST_F(ImageTest, CapsKeepTheirSizeWhenDrawnLarger) {
  Image caps = framedImage().resizable(EdgeInsets(4, 4, 4, 4));
  ASSERT_TRUE(caps.isResizable());
  Image out = ImageContext::render({60, 40}, false, 2, [&](Canvas& c) { c.drawImage(caps, Rect(0, 0, 60, 40)); });
  // at(x, y) converts points to pixels at scale 2, so at(3.7, 20) reads pixel (7, 40).
  auto at = [&](double x, double y) { return out.pixelColor(static_cast<int>(x * 2), static_cast<int>(y * 2)); };
  // The frame stays 4 points wide on every side...
  EXPECT_TRUE(nearColor(at(1, 20), Color::red()));
  // 3.7 lies just inside the 4-point left cap and 4.3 just past it. The pairs near 56 and 36
  // mirror this from the far edges.
  EXPECT_TRUE(nearColor(at(3.7, 20), Color::red()));
  EXPECT_TRUE(nearColor(at(59, 20), Color::red()));
  EXPECT_TRUE(nearColor(at(56.3, 20), Color::red()));
  EXPECT_TRUE(nearColor(at(30, 3.7), Color::red()));
  EXPECT_TRUE(nearColor(at(30, 36.3), Color::red()));
  // ...and the middle stretches over everything else.
  EXPECT_TRUE(nearColor(at(4.3, 20), Color::blue()));
  EXPECT_TRUE(nearColor(at(55.7, 20), Color::blue()));
  EXPECT_TRUE(nearColor(at(30, 4.3), Color::blue()));
  EXPECT_TRUE(nearColor(at(30, 35.7), Color::blue()));

  // Without caps the frame scales with the image: 4 of 12 points become 20 of 60.
  Image plain =
      ImageContext::render({60, 40}, false, 2, [&](Canvas& c) { c.drawImage(framedImage(), Rect(0, 0, 60, 40)); });
  // Pixel (30, 40) is point (15, 20). The stretched frame is 20 points wide, so this point is
  // still red.
  EXPECT_TRUE(nearColor(plain.pixelColor(2 * 15, 2 * 20), Color::red()));
}

TEST_F(ImageTest, LeftTopCapsStretchOnePointInTheMiddle) {
  Image img = framedImage().stretchable(5, 0);
  // The image is 12 points wide. Cap 5 on the left leaves 12 - 5 - 1 = 6 on the right, so exactly
  // one point in the middle stretches. A top cap of 0 leaves the vertical edges uncapped.
  EXPECT_EQ(img.capInsets(), EdgeInsets(0, 5, 0, 6));
  Image both = framedImage().stretchable(5, 4);
  // Vertically the same rule holds: 4 on top leaves 12 - 4 - 1 = 7 on the bottom.
  EXPECT_EQ(both.capInsets(), EdgeInsets(4, 5, 7, 6));
}

TEST_F(ImageTest, CapsShrinkTogetherWhenTheRectIsSmallerThanThem) {
  Image caps = framedImage().resizable(EdgeInsets(0, 4, 0, 4));
  // The caps total 8 points but the rect is only 4 wide, so each cap is scaled by 4 / 8 to 2
  // points and no room is left for the middle.
  Image out = ImageContext::render({4, 4}, false, 2, [&](Canvas& c) { c.drawImage(caps, Rect(0, 0, 4, 4)); });
  // Both caps got 2 points: the whole width is frame colour.
  EXPECT_TRUE(nearColor(out.pixelColor(1, 1), Color::red()));
  // Pixels 1 and 6 are points 0.5 and 3, one inside each cap.
  EXPECT_TRUE(nearColor(out.pixelColor(6, 1), Color::red()));
}

TEST_F(ImageTest, NamedLooksUpScaleVariantsInTheBundle) {
  std::filesystem::path res = home() / "Resources";
  auto png = Image::withColor(Color::red(), {2, 2}, 1).pngData();
  ASSERT_TRUE(png);
  ASSERT_TRUE(base::writeFile(res / "images" / "nav_back_n@2x.png", *png));
  ASSERT_TRUE(base::writeFile(res / "images" / "nav_back_n@3x.png", *png));
  ASSERT_TRUE(base::writeFile(res / "images" / "only2@2x.png", *png));
  ASSERT_TRUE(base::writeFile(res / "plain.png", *png));
  base::Bundle::setResourcePath(res);

  struct Row {
    const char* name;
    double scale;
    const char* file;
  };
  // Each row lists a name, the scale asked for, and the file expected. The cases are: the exact
  // scale variant; a fallback to the only variant there is (only2 at 3 gives @2x); a suffix-less
  // file at the resource root; a name given with its extension; and a name already carrying its
  // suffix, which is used as given.
  std::vector<Row> rows = {
      {"nav_back_n", 2, "images/nav_back_n@2x.png"},
      {"nav_back_n", 3, "images/nav_back_n@3x.png"},
      {"only2", 3, "images/only2@2x.png"},
      {"plain", 2, "plain.png"},
      {"plain.png", 3, "plain.png"},
      {"nav_back_n@2x.png", 3, "images/nav_back_n@2x.png"},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(std::string(r.name) + " @" + std::to_string(r.scale));
    auto path = Image::pathForNamed(r.name, r.scale);
    ASSERT_TRUE(path);
    EXPECT_EQ(*path, res / r.file);
  }
  Image img = Image::named("nav_back_n", 3);
  EXPECT_EQ(img.scale(), 3);
  // The file holds 2 pixels at scale 3, so the width is 2/3 point.
  EXPECT_NEAR(img.size().width, 2.0 / 3, 1e-12);

  expectErrorLog("no image named \"missing\"");
  EXPECT_TRUE(Image::named("missing").isEmpty());
}

TEST_F(ImageTest, ContextSnapshotsAreIndependentOfLaterDrawing) {
  ImageContext ctx({10, 10}, true, 1);
  // The snapshot is taken before any drawing. An opaque context starts black, which is why the
  // checks below expect black.
  Image black = ctx.image();
  ctx.canvas().setFillColor(Color::white());
  ctx.canvas().fillRect({0, 0, 10, 10});
  Image white = ctx.image();
  EXPECT_TRUE(black.isOpaque());
  EXPECT_TRUE(nearColor(black.pixelColor(5, 5), Color::black()));
  EXPECT_TRUE(nearColor(white.pixelColor(5, 5), Color::white()));
  // Drawing after a snapshot must not reach it, so the two images have separate pixel buffers.
  EXPECT_FALSE(black.sharesPixelsWith(white));
  // A zero width yields an empty image.
  EXPECT_TRUE(ImageContext({0, 10}, false, 2).image().isEmpty());
}

// Every SVG source in Resources/images/svg has committed @2x and @3x renderings of its point
// size (run scripts/render-images after changing one). Also writes a contact sheet to look at.
TEST_F(ImageTest, BundledArtworkIsRenderedAtBothScales) {
  std::filesystem::path svgDir = base::Bundle::resourcePath() / "images" / "svg";
  std::vector<std::pair<std::string, Size>> art;
  for (const auto& entry : std::filesystem::directory_iterator(svgDir)) {
    if (entry.path().extension() != ".svg") continue;
    auto text = base::readFile(entry.path());
    ASSERT_TRUE(text);
    auto attr = [&](const std::string& name) {
      size_t at = text->find(" " + name + "=\"");
      // This finds the attribute written as ` name="` and parses the number after it. The offset
      // name.size() + 3 skips the space, the = and the quote. A missing attribute gives -1, which
      // no rendered size can match.
      return at == std::string::npos ? -1.0 : std::stod(text->substr(at + name.size() + 3));
    };
    art.emplace_back(entry.path().stem().string(), Size(attr("width"), attr("height")));
  }
  ASSERT_FALSE(art.empty());
  // Sorting by name makes the contact sheet's layout the same on every run, whatever order the
  // directory listing returns.
  std::sort(art.begin(), art.end(), [](const auto& a, const auto& b) { return a.first < b.first; });

  ImageContext sheet({700, 440}, true, 2);
  sheet.canvas().fill(Color::white(0.85));
  double x = 10, y = 10, rowH = 0;
  for (const auto& [name, points] : art) {
    SCOPED_TRACE(name);
    for (double scale : {2.0, 3.0}) {
      Image img = Image::named(name, scale);
      ASSERT_FALSE(img.isEmpty());
      EXPECT_EQ(img.scale(), scale);
      // A tolerance of half a point allows sizes to round to whole pixels at each scale.
      EXPECT_NEAR(img.size().width, points.width, 0.5);
      EXPECT_NEAR(img.size().height, points.height, 0.5);
    }
    Image img = Image::named(name, 2);
    Size s = img.size();
    if (s.height > 100) s = Size(s.width * 0.3, s.height * 0.3);  // page backgrounds, shrunk
    // A tile that would pass the right margin at 690 starts a new row, 10 points below the tallest
    // tile of the previous row.
    if (x + s.width > 690) {
      x = 10;
      y += rowH + 10;
      rowH = 0;
    }
    sheet.canvas().drawImage(img, Rect(x, y, s.width, s.height));
    x += s.width + 10;
    rowH = std::max(rowH, s.height);
  }
  ASSERT_TRUE(sheet.image().writePng(outputDir() / "gfx-artwork.png"));
}

// A PNG without alpha is read without a copy of its pixels: opaque, and the same pixels as the
// picture written back with alpha and read again.
TEST_F(ImageTest, APictureWithoutAlphaReadsOpaqueWithTheSamePixels) {
  const auto path = std::filesystem::path(PELMARO_SOURCE_DIR) / "Resources/images/hzv_shelf_read_headerBack@2x.png";
  auto bytes = base::readFile(path);
  ASSERT_TRUE(bytes);
  // Byte 25 is the colour-type field in the PNG header chunk.
  ASSERT_EQ((*bytes)[25], 2) << "the fixture is an RGB picture (colour type 2)";
  Image rgb = Image::fromData(*bytes, 2);
  // Releasing the source bytes here checks that the decoded image does not still point into them.
  bytes.reset();  // the image keeps its pixels itself
  ASSERT_FALSE(rgb.isEmpty());
  EXPECT_TRUE(rgb.isOpaque());
  auto withAlpha = rgb.pngData();
  ASSERT_TRUE(withAlpha);
  Image back = Image::fromData(*withAlpha, 2);
  ASSERT_EQ(back.pixelWidth(), rgb.pixelWidth());
  ASSERT_EQ(back.pixelHeight(), rgb.pixelHeight());
  // The loop samples every 37th row and 41st column, spreading checks over the picture without
  // reading every pixel.
  for (int y = 0; y < rgb.pixelHeight(); y += 37) {
    for (int x = 0; x < rgb.pixelWidth(); x += 41) {
      EXPECT_EQ(rgb.pixelColor(x, y).a, 1) << x << "," << y;
      // A tolerance of 0.0 demands identical colours. The image was written with alpha and read
      // back, so nothing may shift in that round trip.
      EXPECT_TRUE(nearColor(rgb.pixelColor(x, y), back.pixelColor(x, y), 0.0)) << x << "," << y;
    }
  }
  // Drawn like any image.
  Image drawn = ImageContext::render({10, 10}, true, 2, [&](Canvas& c) { c.drawImage(rgb, Rect(0, 0, 10, 10)); });
  EXPECT_TRUE(drawn.isOpaque());
}
