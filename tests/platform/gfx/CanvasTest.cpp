#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <thread>

#include "base/testing/TestEnvironment.h"
#include "gfx/FontRegistry.h"
#include "gfx/ImageContext.h"

using namespace gfx;

namespace {

constexpr double kPi = 3.14159265358979323846;

class CanvasTest : public base::testing::TestEnvironment {};

bool near(const Color& a, const Color& b, double eps = 0.02) { return a.nearlyEquals(b, eps); }

// Colour at a point (in points) of an image.
Color at(const Image& img, double x, double y) {
  return img.pixelColor(static_cast<int>(std::floor(x * img.scale())), static_cast<int>(std::floor(y * img.scale())));
}

// The pixel box holding every pixel with some alpha, in points; null when nothing was drawn.
Rect inkBounds(const Image& img) {
  int x0 = img.pixelWidth(), y0 = img.pixelHeight(), x1 = -1, y1 = -1;
  for (int y = 0; y < img.pixelHeight(); ++y)
    for (int x = 0; x < img.pixelWidth(); ++x)
      if (img.pixelColor(x, y).a > 0.1) {
        x0 = std::min(x0, x);
        y0 = std::min(y0, y);
        x1 = std::max(x1, x);
        y1 = std::max(y1, y);
      }
  if (x1 < 0) return Rect::null();
  double s = img.scale();
  return Rect(x0 / s, y0 / s, (x1 + 1 - x0) / s, (y1 + 1 - y0) / s);
}

int inkPixels(const Image& img) {
  int n = 0;
  for (int y = 0; y < img.pixelHeight(); ++y)
    for (int x = 0; x < img.pixelWidth(); ++x) n += img.pixelColor(x, y).a > 0.1;
  return n;
}

bool samePixels(const Image& a, const Image& b) {
  if (a.pixelWidth() != b.pixelWidth() || a.pixelHeight() != b.pixelHeight()) return false;
  for (int y = 0; y < a.pixelHeight(); ++y)
    for (int x = 0; x < a.pixelWidth(); ++x)
      if (a.pixels()[y * a.strideBytes() / 4 + x] != b.pixels()[y * b.strideBytes() / 4 + x]) return false;
  return true;
}

}  // namespace

// A page of everything the canvas draws, written to the build folder for a person to look at.
TEST_F(CanvasTest, DrawsAPageOfShapesImagesAndText) {
  Font title = Font::boldSystemFont(22);
  Font body = Font::systemFont(15);
  ImageContext ctx({375, 667}, true, 2);
  Canvas& c = ctx.canvas();
  c.fill(Color::fromHex("f3edf5").value());

  c.setFillColor(Color::fromHex("23272e").value());
  c.drawText("第一章 风起 Chapter One", Point(20, 24), title);

  c.setFillColor(Color::fromHex("333333").value());
  TextStyle wrap;
  wrap.lineSpacing = 6;
  wrap.alignment = TextAlignment::Justified;
  c.drawText(
      "夜色渐深，城中灯火次第亮起。他推开窗，望见远处山影如墨——“明天，就要出发了。”"
      "Latin words mix in: the quick brown fox jumps over the lazy dog.",
      Rect(20, 64, 335, 140), body, wrap);

  // A rounded button with a 1-point border and a centred label.
  c.setFillColor(Color::fromHex("3bb0fa").value());
  c.fillRoundedRect(Rect(20, 230, 160, 44), 10);
  c.setStrokeColor(Color::fromHex("23272e").value());
  c.setLineWidth(1);
  c.strokeRoundedRect(Rect(20.5, 230.5, 159, 43), 10);
  c.setFillColor(Color::white());
  TextStyle centred;
  centred.alignment = TextAlignment::Center;
  c.drawText("开始阅读 Read", Rect(20, 230 + (44 - body.lineHeight()) / 2, 160, 30), body, centred);

  // Outlined text: stroke mode, then stroke over fill.
  Font big = Font::systemFont(40);
  c.setLineWidth(1.5);
  c.setStrokeColor(Color::fromHex("a32105").value());
  c.setTextDrawingMode(TextDrawingMode::Stroke);
  c.drawText("空心字", Point(200, 228), big);
  c.setTextDrawingMode(TextDrawingMode::FillStroke);
  c.setFillColor(Color::fromHex("fffce5").value());
  c.drawText("描边", Point(200, 275), big);
  c.setTextDrawingMode(TextDrawingMode::Fill);

  // Lines: a 0.5-point rule, a dashed underline, round-joined polyline.
  c.setStrokeColor(Color::black());
  c.setLineWidth(0.5);
  c.strokeLine({20, 330}, {355, 330});
  c.setLineWidth(1);
  c.setLineDash({2, 2});
  c.strokeLine({20, 340}, {355, 340});
  c.setLineDash({});
  c.setLineWidth(6);
  c.setLineJoin(LineJoin::Round);
  c.setStrokeColor(Color::fromHex("6cb01c").value());
  Path zig;
  zig.addLines({{20, 390}, {60, 355}, {100, 390}, {140, 355}});
  c.strokePath(zig);

  // Arc, sector and circle.
  c.setLineWidth(3);
  c.setStrokeColor(Color::fromHex("996daa").value());
  Path arc;
  arc.arc({200, 375}, 20, 0, kPi * 1.5, true);
  c.strokePath(arc);
  c.setFillColor(Color::fromHex("ffb000").value());
  Path sector;
  sector.moveTo({260, 375});
  sector.arc({260, 375}, 22, -kPi / 2, kPi / 4, true);
  sector.close();
  c.drawPath(sector, PathDrawingMode::FillStroke);
  c.fillEllipse(Rect(300, 355, 40, 40));

  // A shadowed card and a clipped, rotated image.
  c.drawShadow(Path::roundedRect(Rect(20, 420, 150, 90), 8), Color(0, 0, 0, 0.5), 6, {0, 3});
  c.setFillColor(Color::white());
  c.fillRoundedRect(Rect(20, 420, 150, 90), 8);
  c.setFillColor(Color::black());
  for (int i = 0; i < 6; ++i) c.drawCharacter(U"逐字排版"[i % 4], Point(32 + i * body.advance(U'逐'), 440), body);

  Image cover = ImageContext::render({60, 80}, true, 2, [](Canvas& k) {
    k.fill(Color::fromHex("104714").value());
    k.setFillColor(Color::fromHex("27e0a9").value());
    k.fillEllipse(Rect(10, 10, 40, 40));
  });
  c.save();
  c.translate(260, 470);
  c.rotate(kPi / 12);
  c.clipToRoundedRect(Rect(-30, -40, 60, 80), 12);
  c.drawImage(cover, Rect(-30, -40, 60, 80));
  c.restore();

  // Group opacity: two overlapping squares composited at once at half alpha.
  c.beginTransparencyLayer();
  c.setFillColor(Color::red());
  c.fillRect(Rect(20, 540, 60, 60));
  c.fillRect(Rect(50, 570, 60, 60));
  c.endTransparencyLayer(0.5);

  Image page = ctx.image();
  ASSERT_TRUE(page.writePng(outputDir() / "gfx-canvas-page.png"));

  // Rounded corners: the corner point is background, the inside is the fill.
  EXPECT_TRUE(near(at(page, 21, 231), Color::fromHex("f3edf5").value()));
  EXPECT_TRUE(near(at(page, 40, 250), Color::fromHex("3bb0fa").value()));
  // The 1-point border lies on the straight top edge.
  EXPECT_TRUE(near(at(page, 100, 230.6), Color::fromHex("23272e").value(), 0.05));
  // Dashes alternate every 2 points.
  EXPECT_TRUE(near(at(page, 21, 340), Color::black(), 0.05));
  EXPECT_TRUE(near(at(page, 23, 340), Color::fromHex("f3edf5").value(), 0.05));
  // The group: the overlap is no darker than either square alone.
  EXPECT_TRUE(at(page, 30, 550).nearlyEquals(at(page, 60, 580), 1.0 / 128));
  // The shadow falls below the card, fading out.
  Color shadow = at(page, 95, 513);
  EXPECT_LT(shadow.r, 0.93);
  EXPECT_GT(shadow.r, 0.4);
}

TEST_F(CanvasTest, ShadowOfImageFollowsItsAlpha) {
  // A disc image: its shadow is round, not the image's square.
  Image disc = ImageContext::render({20, 20}, false, 2, [](Canvas& c) {
    c.setFillColor(Color::black());
    c.fillEllipse(Rect(0, 0, 20, 20));
  });
  Image out = ImageContext::render({60, 60}, false, 2, [&](Canvas& c) {
    c.drawShadow(disc, Rect(10, 10, 20, 20), Color(0, 0, 1, 1), 1, {20, 20});
  });
  EXPECT_GT(at(out, 40, 40).a, 0.9);   // centre of the moved disc
  EXPECT_LT(at(out, 31, 31).a, 0.05);  // corner of its square, outside the disc
  EXPECT_LT(at(out, 20, 20).a, 0.05);  // the image itself is not drawn
}

TEST_F(CanvasTest, CharacterByCharacterDrawingMatchesTheRun) {
  Font f = Font::systemFont(18);
  std::u32string text = U"“第一章”, Wave ÀÉ 金—…";
  std::string utf8 = "“第一章”, Wave ÀÉ 金—…";
  for (TextDrawingMode mode : {TextDrawingMode::Fill, TextDrawingMode::Stroke}) {
    SCOPED_TRACE(static_cast<int>(mode));
    auto setUp = [&](Canvas& c) {
      c.setTextDrawingMode(mode);
      c.setStrokeColor(Color::blue());
      c.setLineWidth(0.5);
    };
    Image run = ImageContext::render({320, 30}, false, 2, [&](Canvas& c) {
      setUp(c);
      c.drawText(utf8, Point(3, 2), f);
    });
    Image chars = ImageContext::render({320, 30}, false, 2, [&](Canvas& c) {
      setUp(c);
      double x = 3;
      for (char32_t ch : text) {
        c.drawCharacter(ch, Point(x, 2), f);
        x += f.advance(ch);
      }
    });
    EXPECT_GT(inkPixels(run), 200);
    if (mode == TextDrawingMode::Fill) {
      EXPECT_TRUE(samePixels(run, chars));
    } else {
      // Outlines stroked one by one blend where neighbours touch; the places are the same.
      EXPECT_EQ(inkBounds(run), inkBounds(chars));
    }
  }
}

TEST_F(CanvasTest, ACharacterDrawnAloneMatchesItsTextInEveryFace) {
  // Latin, CJK, kana, full-width and general punctuation, characters of fallback fonts (the
  // system face lacks some symbols), marks, right-to-left letters, emoji and spaces: each drawn by
  // drawCharacter where drawText puts the same one-character text.
  const std::u32string chars =
      U"Agjy!~\u00A1\u00BF\u00C0\u00E9\u00FF\u00AD\u00A0\u2010\u2014\u2026\u2022\u3000\u3001\u3002\u300C\u3042"
      U"\u30A2\u30FC\u4E00\u91D1\u9F8D\uFF01\uFF11\uFF21\uFF5E\u2602\u263A\u20AC\u0301\u05D0\u0627\U0001F600"
      U"\U00020BB7\u0E01\u0915";
  auto smiley = FontRegistry::registerFile(fixture("fonts/SmileySans-Oblique.ttf"));
  ASSERT_TRUE(smiley);
  const std::vector<Font> fonts = {Font::systemFont(18), Font::boldSystemFont(23),
                                   *Font::named("Smiley Sans Oblique", 21)};
  for (const Font& f : fonts) {
    SCOPED_TRACE(f.description());
    for (char32_t ch : chars) {
      SCOPED_TRACE(static_cast<uint32_t>(ch));
      // UTF-8 by hand, to keep the test independent of the library's encoder.
      std::string utf8;
      if (ch < 0x80) {
        utf8 += char(ch);
      } else if (ch < 0x800) {
        utf8 += {char(0xC0 | (ch >> 6)), char(0x80 | (ch & 0x3F))};
      } else if (ch < 0x10000) {
        utf8 += {char(0xE0 | (ch >> 12)), char(0x80 | ((ch >> 6) & 0x3F)), char(0x80 | (ch & 0x3F))};
      } else {
        utf8 += {char(0xF0 | (ch >> 18)), char(0x80 | ((ch >> 12) & 0x3F)), char(0x80 | ((ch >> 6) & 0x3F)),
                 char(0x80 | (ch & 0x3F))};
      }
      Image text = ImageContext::render({60, 40}, false, 2, [&](Canvas& c) { c.drawText(utf8, Point(7.25, 3.5), f); });
      Image alone =
          ImageContext::render({60, 40}, false, 2, [&](Canvas& c) { c.drawCharacter(ch, Point(7.25, 3.5), f); });
      EXPECT_TRUE(samePixels(text, alone));
    }
  }
}

TEST_F(CanvasTest, TextInRectIsAlignedWrappedAndKeptInside) {
  Font f = Font::systemFont(20);
  struct Row {
    const char* name;
    TextAlignment align;
    double shift;  // of a 60-point line in a 200-point rect, from where left-aligned ink starts
  };
  std::vector<Row> rows = {
      {"left", TextAlignment::Left, 0}, {"center", TextAlignment::Center, 70}, {"right", TextAlignment::Right, 140}};
  double leftInk = 0;
  for (const auto& r : rows) {
    SCOPED_TRACE(r.name);
    TextStyle st;
    st.alignment = r.align;
    Image img = ImageContext::render({220, 60}, false, 1,
                                     [&](Canvas& c) { c.drawText("口口口", Rect(10, 5, 200, 40), f, st); });
    Rect ink = inkBounds(img);
    ASSERT_FALSE(ink.isNull());
    if (r.align == TextAlignment::Left) {
      leftInk = ink.minX();
      EXPECT_NEAR(leftInk, 10, 4);  // the glyph's side bearing
    }
    EXPECT_NEAR(ink.minX() - leftInk, r.shift, 1);
  }

  // Wrapped text never leaves its rect; lines that do not fit the height are not drawn.
  std::string para = "一二三四五六七八九十一二三四五六七八九十一二三四五六七八九十";
  Image img = ImageContext::render({200, 200}, false, 1,
                                   [&](Canvas& c) { c.drawText(para, Rect(20, 20, 100, 2.5 * f.lineHeight()), f); });
  Rect ink = inkBounds(img);
  EXPECT_GE(ink.minX(), 20);
  EXPECT_LE(ink.maxX(), 120.5);
  EXPECT_LE(ink.maxY(), 20 + 2 * f.lineHeight() + 0.5);
  EXPECT_GT(ink.maxY(), 20 + f.lineHeight());

  // Truncation at the tail keeps one line inside the width.
  TextStyle tail;
  tail.lineBreakMode = LineBreakMode::TruncateTail;
  tail.maxLines = 1;
  Image one = ImageContext::render({200, 100}, false, 1, [&](Canvas& c) {
    Size used = c.drawText(para, Rect(20, 20, 100, 60), f, tail);
    EXPECT_LE(used.width, 100);
    EXPECT_NEAR(used.height, f.lineHeight(), 1e-6);
  });
  Rect oneInk = inkBounds(one);
  EXPECT_LE(oneInk.maxX(), 120.5);
  EXPECT_LE(oneInk.maxY(), 20 + f.lineHeight() + 0.5);
}

TEST_F(CanvasTest, StrokeModeOutlinesTextFillModeFillsIt) {
  Font f = Font::systemFont(48);
  auto draw = [&](TextDrawingMode mode) {
    return ImageContext::render({120, 70}, false, 1, [&](Canvas& c) {
      c.setFillColor(Color::black());
      c.setStrokeColor(Color::red());
      c.setLineWidth(1);
      c.setTextDrawingMode(mode);
      c.drawText("国", Point(10, 5), f);
    });
  };
  Image filled = draw(TextDrawingMode::Fill);
  Image stroked = draw(TextDrawingMode::Stroke);
  EXPECT_GT(inkPixels(filled), 0);
  EXPECT_GT(inkPixels(stroked), 0);
  // Stroke ink is red and there is no black fill.
  Rect ink = inkBounds(stroked);
  bool anyRed = false, anyBlack = false;
  for (int y = 0; y < stroked.pixelHeight(); ++y)
    for (int x = 0; x < stroked.pixelWidth(); ++x) {
      Color p = stroked.pixelColor(x, y);
      if (p.a > 0.9 && p.r > 0.9) anyRed = true;
      if (p.a > 0.9 && p.r < 0.1) anyBlack = true;
    }
  EXPECT_TRUE(anyRed);
  EXPECT_FALSE(anyBlack);
  EXPECT_TRUE(inkBounds(filled).intersects(ink));
}

TEST_F(CanvasTest, StateTransformAndClipAreSavedAndRestored) {
  Image img = ImageContext::render({100, 100}, false, 2, [](Canvas& c) {
    c.setFillColor(Color::blue());
    c.save();
    c.translate(50, 50);
    c.rotate(kPi / 2);
    EXPECT_TRUE(
        c.transform().nearlyEquals(AffineTransform::rotation(kPi / 2).concat(AffineTransform::translation(50, 50))));
    c.clipToRect(Rect(0, 0, 40, 10));  // after the quarter turn: x 40..50, y 50..90 on the canvas
    c.setFillColor(Color::red());
    c.fillRect(Rect(-100, -100, 300, 300));
    EXPECT_EQ(c.saveDepth(), 1);
    c.restore();
    EXPECT_EQ(c.saveDepth(), 0);
    EXPECT_TRUE(c.transform().isIdentity());
    EXPECT_EQ(c.fillColor(), Color::blue());
    c.fillRect(Rect(0, 0, 10, 10));
  });
  EXPECT_TRUE(near(at(img, 45, 70), Color::red()));
  EXPECT_EQ(at(img, 55, 70).a, 0);
  EXPECT_EQ(at(img, 45, 95).a, 0);
  EXPECT_TRUE(near(at(img, 5, 5), Color::blue()));
}

TEST_F(CanvasTest, UnbalancedRestoreIsIgnored) {
  expectErrorLog("restore without save");
  ImageContext ctx({10, 10}, false, 1);
  ctx.canvas().restore();
  EXPECT_EQ(ctx.canvas().saveDepth(), 0);
}

TEST_F(CanvasTest, DrawsIntoACallersPixelBuffer) {
  std::vector<uint32_t> pixels(20 * 10, 0);
  auto canvas = Canvas::forPixels(pixels.data(), 20, 10, 20 * 4, 2);
  ASSERT_TRUE(canvas);
  EXPECT_EQ(canvas->size(), Size(10, 5));
  canvas->setFillColor(Color::white());
  canvas->fillRect(Rect(0, 0, 5, 5));
  canvas.reset();
  EXPECT_EQ(pixels[0], 0xFFFFFFFFu);
  EXPECT_EQ(pixels[19], 0u);
}

TEST_F(CanvasTest, DrawsACallersPixelsScaledAndOpaqueWhenAsked) {
  // Two columns, red and half-transparent blue; drawn 1:1 at scale 2, then stretched.
  const uint32_t red = 0xFFFF0000u, halfBlue = 0x800000FFu;
  std::vector<uint32_t> pixels = {red, halfBlue, red, halfBlue};
  ImageContext ctx({4, 2}, false, 2);
  ctx.canvas().fill(Color::white());
  ctx.canvas().drawPixels(pixels.data(), 2, 2, 2 * 4, Rect(0, 0, 1, 1));
  ctx.canvas().drawPixels(pixels.data(), 2, 2, 2 * 4, Rect(2, 0, 2, 2), true);
  const Image img = ctx.image();
  EXPECT_TRUE(near(at(img, 0.25, 0.25), Color(1, 0, 0)));
  EXPECT_TRUE(near(at(img, 0.75, 0.25), Color(0.5, 0.5, 1), 0.03));  // over white
  EXPECT_TRUE(near(at(img, 1.5, 1.5), Color::white()));              // outside the rect
  EXPECT_TRUE(near(at(img, 2.25, 1), Color(1, 0, 0)));
  EXPECT_TRUE(near(at(img, 3.9, 1), Color(0, 0, 1), 0.03));  // alpha ignored: the stored colour covers
}

TEST_F(CanvasTest, WorkerThreadDrawsShapesItselfAndTextThroughMain) {
  Image result;
  std::atomic<bool> done{false};
  std::thread worker([&] {
    ImageContext ctx({60, 30}, false, 2);
    ctx.canvas().setFillColor(Color::red());
    ctx.canvas().fillRect(Rect(0, 0, 10, 10));
    ctx.canvas().setFillColor(Color::black());
    ctx.canvas().drawText("字", Point(20, 2), Font::systemFont(20));
    result = ctx.image();
    done = true;
  });
  EXPECT_TRUE(runUntil([&] { return done.load(); }, 10));
  worker.join();
  EXPECT_TRUE(near(at(result, 5, 5), Color::red()));
  Rect ink = inkBounds(result);
  EXPECT_GT(ink.maxX(), 30);
}

// The pixels taken out of a context are the ones a snapshot shows: a transparent context
// starts clear, an opaque one black, and an opaque one stays opaque where a clear punched
// through. The context is finished afterwards.
TEST_F(CanvasTest, TakenImageHoldsTheSnapshotsPixels) {
  for (const bool opaque : {true, false}) {
    SCOPED_TRACE(opaque ? "opaque" : "transparent");
    ImageContext ctx({40, 20}, opaque, 2);
    ctx.canvas().setFillColor(Color(1, 0, 0, 0.5));
    ctx.canvas().fillRect(Rect(0, 0, 20, 20));
    ctx.canvas().clearRect(Rect(5, 5, 5, 5));
    const Image snapshot = ctx.image();
    const Image taken = ctx.takeImage();
    ASSERT_FALSE(taken.isEmpty());
    EXPECT_EQ(taken.isOpaque(), opaque);
    for (const auto& [x, y] : std::vector<std::pair<int, int>>{{2, 2}, {14, 14}, {60, 30}}) {
      EXPECT_EQ(taken.pixelColor(x, y).toHex(), snapshot.pixelColor(x, y).toHex()) << x << "," << y;
    }
    EXPECT_EQ(taken.pixelColor(60, 30).a, opaque ? 1.0 : 0.0);  // untouched
    EXPECT_EQ(taken.pixelColor(14, 14).a, opaque ? 1.0 : 0.0);  // cleared
    EXPECT_TRUE(ctx.image().isEmpty());
    EXPECT_TRUE(ctx.takeImage().isEmpty());
  }
}

// Large images draw into buffers kept from the images that went before them: a buffer taken again
// must start as a new one would (transparent, or black when opaque and not painted whole), and an
// image still held keeps its pixels while the next ones are drawn.
TEST_F(CanvasTest, AWindowSizedImageStartsCleanInAReusedBuffer) {
  const Size window{375, 667};
  auto paintRed = [](Canvas& c) { c.fill(Color(1, 0, 0, 1)); };
  for (int round = 0; round < 3; ++round) {
    (void)ImageContext::render(window, true, 2, paintRed);
    Image clear = ImageContext::render(window, false, 2, nullptr);
    EXPECT_EQ(clear.pixelColor(0, 0).a, 0) << round;
    EXPECT_EQ(clear.pixelColor(749, 1333).a, 0) << round;
    (void)ImageContext::render(window, true, 2, paintRed);
    Image black = ImageContext::render(window, true, 2, [](Canvas& c) { c.fillRect(Rect(0, 0, 10, 10)); });
    EXPECT_TRUE(near(black.pixelColor(700, 1300), Color(0, 0, 0, 1))) << round;
  }
  Image kept = ImageContext::render(window, true, 2, paintRed);
  for (int i = 0; i < 4; ++i) {
    (void)ImageContext::render(window, true, 2, [](Canvas& c) { c.fill(Color(0, 0, 1, 1)); });
  }
  EXPECT_TRUE(near(kept.pixelColor(375, 667), Color(1, 0, 0, 1)));
}

// A window's first buffer may be made ready on a worker before it is drawn: the image drawn into
// it starts as a new one would, whether the buffer is ready yet or not.
TEST_F(CanvasTest, APreparedBufferStartsAsANewOneWould) {
  const Size page{414, 736};  // a size no other test draws, so the buffer is the prepared one
  ImageContext::prepareBuffer(page, 2);
  Image clear = ImageContext::render(page, false, 2, nullptr);
  EXPECT_EQ(clear.pixelColor(0, 0).a, 0);
  EXPECT_EQ(clear.pixelColor(827, 1471).a, 0);
  clear = Image();
  ImageContext::prepareBuffer(page, 2);  // one is in the pool already: nothing more is made
  Image black = ImageContext::render(page, true, 2, [](Canvas& c) { c.fillRect(Rect(0, 0, 10, 10)); });
  EXPECT_TRUE(near(black.pixelColor(800, 1400), Color(0, 0, 0, 1)));
  ImageContext::prepareBuffer({0, 0}, 2);    // nothing to prepare
  ImageContext::prepareBuffer({10, 10}, 2);  // small images take cairo's buffers
}
