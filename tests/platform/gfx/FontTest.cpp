#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <thread>

#include "base/Dispatch.h"
#include "base/Files.h"
#include "base/testing/TestEnvironment.h"
#include "gfx/Font.h"
#include "gfx/FontRegistry.h"

using namespace gfx;

namespace {

class FontTest : public base::testing::TestEnvironment {};

const char* kSmileyFile = "fonts/SmileySans-Oblique.ttf";

// The characters a line layout measures: Latin-1, the punctuation U+2010..U+2026, "金",
// and a few more (ideographic punctuation, full-width forms, a character outside the BMP).
std::vector<char32_t> tableCharacters() {
  std::vector<char32_t> out;
  for (char32_t c = 0x20; c <= 0xFF; ++c) out.push_back(c);
  for (char32_t c = 0x2010; c <= 0x2026; ++c) out.push_back(c);
  for (char32_t c : {0x91D1, 0x3000, 0x3001, 0x3002, 0xFF0C, 0xFF11, 0x201C, 0x201D, 0x20BB7}) out.push_back(c);
  return out;
}

std::string advanceTable(const Font& font) {
  std::ostringstream out;
  out.precision(17);
  for (char32_t c : tableCharacters()) out << static_cast<uint32_t>(c) << ' ' << font.advance(c) << '\n';
  return out.str();
}

std::u16string utf16(const std::vector<char32_t>& cps) {
  std::u16string s;
  for (char32_t c : cps) {
    if (c >= 0x10000) {
      c -= 0x10000;
      s += static_cast<char16_t>(0xD800 + (c >> 10));
      s += static_cast<char16_t>(0xDC00 + (c & 0x3FF));
    } else {
      s += static_cast<char16_t>(c);
    }
  }
  return s;
}

}  // namespace

TEST_F(FontTest, AdvancesAreEqualInAnotherProcess) {
  // The child run (below) only writes its fresh process's table.
  if (const char* out = std::getenv("PELMARO_GFX_ADVANCES_OUT")) {
    ASSERT_TRUE(base::writeFile(out, advanceTable(Font::systemFont(18)) + advanceTable(Font::boldSystemFont(23))));
    return;
  }
  // Measured here, in a process that has used the font map for other text first...
  Font body = Font::systemFont(18);
  (void)body.sizeWithinWidth("预热：先排一段文字 Warm-up text", 100);
  std::string mine = advanceTable(body) + advanceTable(Font::boldSystemFont(23));
  // ...and in a fresh process of this binary.
  std::filesystem::path file = home() / "advances.txt";
  std::string cmd = "PELMARO_GFX_ADVANCES_OUT='" + file.string() + "' /proc/" + std::to_string(::getpid()) +
                    "/exe --gtest_filter=FontTest.AdvancesAreEqualInAnotherProcess > /dev/null 2>&1";
  ASSERT_EQ(std::system(cmd.c_str()), 0);
  auto theirs = base::readFile(file);
  ASSERT_TRUE(theirs);
  EXPECT_EQ(mine, *theirs);
}

TEST_F(FontTest, AdvancesMeasuredTogetherEqualAdvancesMeasuredOneByOne) {
  // Every character a line layout keeps in its tables, and characters with fallback fonts,
  // marks, joiners, controls and tab stops.
  std::u32string chars;
  for (char32_t c = 0; c <= 0xFF; ++c) chars += c;
  for (char32_t c = 0x2010; c <= 0x2026; ++c) chars += c;
  chars += U"金，。、“”\u3000\uFF11\U00020BB7\u0301\u05D0\u0627\u200D\uFEFF\uFE0F\U0001F600\u2028\u0E01\u0915a";
  auto smiley = FontRegistry::registerFile(fixture(kSmileyFile));
  ASSERT_TRUE(smiley);
  const std::vector<Font> fonts = {Font::systemFont(18), Font::boldSystemFont(21),
                                   *Font::named("Smiley Sans Oblique", 19)};
  std::vector<std::vector<double>> together;
  for (const Font& f : fonts) together.push_back(f.advances(chars));
  // A change of the font set empties the advance caches, so what follows is measured again.
  auto again = FontRegistry::registerFile(fixture(kSmileyFile));
  ASSERT_TRUE(again);
  for (std::size_t k = 0; k < fonts.size(); ++k) {
    SCOPED_TRACE(fonts[k].description());
    ASSERT_EQ(together[k].size(), chars.size());
    for (std::size_t i = 0; i < chars.size(); ++i) {
      SCOPED_TRACE(static_cast<uint32_t>(chars[i]));
      EXPECT_EQ(together[k][i], fonts[k].advance(chars[i]));
    }
    // Cached now: asked together again, the same values.
    EXPECT_EQ(fonts[k].advances(chars), together[k]);
  }
  EXPECT_GT(together[0][U'a'], 0);
  EXPECT_NE(together[2][U'a'], together[0][U'a']);
}

TEST_F(FontTest, AdvancesAreUnroundedAndFixedForCjk) {
  Font f = Font::systemFont(18);
  EXPECT_DOUBLE_EQ(f.advance(U'金'), 18.0);
  EXPECT_DOUBLE_EQ(f.advance(U'，'), 18.0);
  EXPECT_DOUBLE_EQ(f.advance(U'。'), 18.0);
  // Latin is proportional and, with rounding off, fractional.
  double a = f.advance(U'a');
  EXPECT_GT(a, 9.0);
  EXPECT_LT(a, 10.0);
  EXPECT_NE(a, std::round(a));
  EXPECT_DOUBLE_EQ(f.withSize(36).advance(U'a'), 2 * a);
  EXPECT_EQ(f.advance(U'\n'), 0);
  EXPECT_GT(Font::boldSystemFont(18).advance(U'a'), 0);
}

TEST_F(FontTest, StringWidthIsTheSumOfItsCharacterAdvances) {
  Font f = Font::systemFont(18);
  std::vector<std::vector<char32_t>> rows = {
      {U'第', U'一', U'章', U' ', U'A', U'V', U'A', U'T', U'A', U'R'},
      {U'f', U'i', U'l', U'e', U'-', U'f', U'l', U'o', U'w', U'.', U'.', U'.'},
      {U'“', U'你', U'好', U'”', U'，', U'W', U'o', U'r', U'l', U'd', U'！', 0x2026},
      {U'𠮷', U'野', U'家'},  // a character outside the BMP is one character
  };
  for (const auto& cps : rows) {
    std::u16string s16 = utf16(cps);
    SCOPED_TRACE(cps.size());
    double sum = 0;
    for (char32_t c : cps) sum += f.advance(c);
    EXPECT_DOUBLE_EQ(f.advance(std::u16string_view(s16)), sum);
    std::string s8;
    for (char32_t c : cps) {
      // UTF-8 by hand, to keep the test independent of the library's encoder.
      if (c < 0x80)
        s8 += char(c);
      else if (c < 0x800) {
        s8 += char(0xC0 | (c >> 6));
        s8 += char(0x80 | (c & 0x3F));
      } else if (c < 0x10000) {
        s8 += char(0xE0 | (c >> 12));
        s8 += char(0x80 | ((c >> 6) & 0x3F));
        s8 += char(0x80 | (c & 0x3F));
      } else {
        s8 += char(0xF0 | (c >> 18));
        s8 += char(0x80 | ((c >> 12) & 0x3F));
        s8 += char(0x80 | ((c >> 6) & 0x3F));
        s8 += char(0x80 | (c & 0x3F));
      }
    }
    EXPECT_DOUBLE_EQ(f.advance(std::string_view(s8)), sum);
    // The laid-out line is as wide as the sum: no kerning, no ligatures, no rounding.
    EXPECT_NEAR(f.sizeOf(s8).width, sum, 1.0 / 512);
  }
  EXPECT_DOUBLE_EQ(f.advance(u"\U00020BB7"), f.advance(U'\U00020BB7'));
}

TEST_F(FontTest, MetricsAndWrappedSize) {
  Font f = Font::systemFont(20);
  EXPECT_GT(f.ascender(), 0);
  EXPECT_LT(f.descender(), 0);
  EXPECT_NEAR(f.ascender() - f.descender(), f.lineHeight(), 1e-9);
  EXPECT_GE(f.lineHeight(), 20);
  EXPECT_LE(f.lineHeight(), 30);

  // Ten cells of 20 points in a width of 100 take two lines of five.
  std::string text = "一二三四五六七八九十";
  Size s = f.sizeWithinWidth(text, 100);
  EXPECT_NEAR(s.width, 100, 1e-6);
  EXPECT_NEAR(s.height, 2 * f.lineHeight(), 1e-6);
  // Words move whole to the next line; a word wider than the line breaks inside.
  Size words = f.sizeWithinWidth("aaa bbb", f.advance("aaa b"));
  EXPECT_NEAR(words.height, 2 * f.lineHeight(), 1e-6);
  Size longWord = f.sizeWithinWidth("abcdefghijklmnopqrstuvwxyz", 60);
  EXPECT_LE(longWord.width, 60);
  EXPECT_GT(longWord.height, 2 * f.lineHeight());
  // Height and line limits drop lines; truncation keeps the width.
  TextStyle oneLine;
  oneLine.maxLines = 1;
  oneLine.lineBreakMode = LineBreakMode::TruncateTail;
  Size truncated = f.measure(text, Size(100, 0), oneLine);
  EXPECT_NEAR(truncated.height, f.lineHeight(), 1e-6);
  EXPECT_LE(truncated.width, 100);
  EXPECT_EQ(f.sizeOf(""), Size(0, 0));
  EXPECT_NEAR(f.sizeOf("a\nb").height, 2 * f.lineHeight(), 1e-6);
}

TEST_F(FontTest, NamedFindsFacesOnlyByTheirNames) {
  auto wqy = Font::named("WenQuanYi Micro Hei", 15);
  ASSERT_TRUE(wqy);
  EXPECT_EQ(wqy->fontName(), "WenQuanYi Micro Hei");
  EXPECT_EQ(wqy->pointSize(), 15);
  EXPECT_TRUE(Font::named("wenquanyi micro hei mono", 15));
  EXPECT_FALSE(Font::named("Helvetica", 15));  // no silent fallback
  EXPECT_FALSE(Font::named("", 15));

  // The bold face's name leads back to a bold font.
  Font bold = Font::boldSystemFont(16);
  auto again = Font::named(bold.fontName(), 16);
  ASSERT_TRUE(again);
  EXPECT_TRUE(again->isBold());
  EXPECT_TRUE(*again == bold);
  EXPECT_EQ(Font::systemFont(16).fontName(), Font::systemFontName());
}

TEST_F(FontTest, RegisteredFontIsFoundAfterUseAndGoneAfterUnregistering) {
  // Use the font map first: a registration must still be seen.
  Font body = Font::systemFont(18);
  double cell = body.advance(U'金');
  (void)body.sizeOf("Smiley 笑脸");
  std::vector<std::string> before = FontRegistry::familyNames();
  EXPECT_FALSE(Font::named("Smiley Sans", 18));

  auto reg = FontRegistry::registerFile(fixture(kSmileyFile));
  ASSERT_TRUE(reg);
  EXPECT_EQ(reg->fullNames, std::vector<std::string>{"Smiley Sans Oblique"});
  std::vector<std::string> after = FontRegistry::familyNames();
  std::vector<std::string> added;
  std::set_difference(after.begin(), after.end(), before.begin(), before.end(), std::back_inserter(added));
  EXPECT_EQ(added, std::vector<std::string>{"Smiley Sans"});
  auto logged = loggedLines();
  EXPECT_NE(std::find(logged.begin(), logged.end(), "Register font Smiley Sans Oblique success!"), logged.end());

  auto smiley = Font::named("Smiley Sans", 18);
  ASSERT_TRUE(smiley);
  EXPECT_EQ(smiley->fontName(), "Smiley Sans Oblique");
  EXPECT_TRUE(Font::named("Smiley Sans Oblique", 18));
  // It really draws with the new face: Latin advances differ from the system font's.
  EXPECT_NE(smiley->advance(U'a'), body.advance(U'a'));
  EXPECT_DOUBLE_EQ(body.advance(U'金'), cell);

  ASSERT_TRUE(FontRegistry::unregister(reg->id));
  EXPECT_FALSE(Font::named("Smiley Sans", 18));
  EXPECT_EQ(FontRegistry::familyNames(), before);
  // The font made while it was registered now falls back to the system font.
  EXPECT_DOUBLE_EQ(smiley->advance(U'金'), cell);
  EXPECT_FALSE(FontRegistry::unregister(reg->id));
}

TEST_F(FontTest, RegisteringBytesAndUnregisteringOneOfTwoKeepsTheOther) {
  auto bytes = base::readFile(fixture(kSmileyFile));
  ASSERT_TRUE(bytes);
  auto fromBytes = FontRegistry::registerData(*bytes);
  ASSERT_TRUE(fromBytes);
  EXPECT_TRUE(std::filesystem::exists(fromBytes->file));
  EXPECT_EQ(fromBytes->familyNames, std::vector<std::string>{"Smiley Sans"});
  auto fromFile = FontRegistry::registerFile(fixture(kSmileyFile));
  ASSERT_TRUE(fromFile);

  ASSERT_TRUE(FontRegistry::unregister(fromBytes->id));
  EXPECT_FALSE(std::filesystem::exists(fromBytes->file));
  EXPECT_TRUE(Font::named("Smiley Sans", 12));  // the other registration stays
  ASSERT_TRUE(FontRegistry::unregisterFile(fixture(kSmileyFile)));
  EXPECT_FALSE(Font::named("Smiley Sans", 12));
  EXPECT_TRUE(Font::named("WenQuanYi Micro Hei", 12));  // the isolated set's own font survives
}

TEST_F(FontTest, BadFontFilesAreRefusedWithOneLogLine) {
  expectErrorLog("Failed to load font");
  EXPECT_FALSE(FontRegistry::registerFile(home() / "missing.ttf"));
  expectErrorLog("Failed to load font");
  EXPECT_FALSE(FontRegistry::registerData(std::string(4096, 'x')));
  EXPECT_TRUE(FontRegistry::registeredFonts().empty());
}

TEST_F(FontTest, WorkersGetMeasurementsFromTheMainThread) {
  Font f = Font::systemFont(18);
  double expected = f.advance(U'b');  // cached on main
  double workerCached = 0, workerFresh = 0;
  std::atomic<bool> done{false};
  std::thread worker([&] {
    workerCached = f.advance(U'b');
    workerFresh = f.withSize(19).advance(U'Q');  // a cache miss: asks main
    done = true;
  });
  EXPECT_TRUE(runUntil([&] { return done.load(); }, 10));
  worker.join();
  EXPECT_DOUBLE_EQ(workerCached, expected);
  EXPECT_DOUBLE_EQ(workerFresh, Font::systemFont(19).advance(U'Q'));
}

TEST_F(FontTest, MalformedUtf8AndControlCharactersAreMeasuredAsDrawn) {
  Font f = Font::systemFont(16);
  std::string bad("a\0b\xff", 4);
  double want = f.advance(U'a') + f.advance(U'b') + f.advance(U'\uFFFD');
  EXPECT_DOUBLE_EQ(f.advance(std::string_view(bad)), want);
  EXPECT_NEAR(f.sizeOf(bad).width, want, 1.0 / 512);
  // Control characters take no room (and show no boxes).
  std::string controls =
      "a\x01\x1f\x7f\xc2\x85"
      "b";
  EXPECT_EQ(f.advance(U'\x01'), 0);
  EXPECT_EQ(f.advance(U'\u0085'), 0);
  EXPECT_DOUBLE_EQ(f.advance(std::string_view(controls)), f.advance(U'a') + f.advance(U'b'));
  EXPECT_NEAR(f.sizeOf(controls).width, f.advance(U'a') + f.advance(U'b'), 1.0 / 512);
  // A lone surrogate in UTF-16 counts as one replacement character.
  std::u16string lone = u"x";
  lone += static_cast<char16_t>(0xD800);
  EXPECT_DOUBLE_EQ(f.advance(std::u16string_view(lone)), f.advance(U'x') + f.advance(U'\uFFFD'));
}

TEST_F(FontTest, SwitchesBetweenTheIsolatedAndTheSystemFontSet) {
  EXPECT_TRUE(FontRegistry::isIsolated());
  // Only our font's families, besides the generic names the font map always lists.
  std::vector<std::string> isolated;
  for (const auto& name : FontRegistry::familyNames())
    if (name != "Monospace" && name != "Sans" && name != "Serif" && name != "System-ui") isolated.push_back(name);
  EXPECT_EQ(isolated, (std::vector<std::string>{"WenQuanYi Micro Hei", "WenQuanYi Micro Hei Mono"}));
  double cell = Font::systemFont(18).advance(U'金');

  ASSERT_TRUE(FontRegistry::useSystemFontSet());
  EXPECT_FALSE(FontRegistry::isIsolated());
  auto system = FontRegistry::familyNames();
  EXPECT_NE(std::find(system.begin(), system.end(), "WenQuanYi Micro Hei"), system.end());
  EXPECT_DOUBLE_EQ(Font::systemFont(18).advance(U'金'), cell);

  ASSERT_TRUE(FontRegistry::useIsolatedFontSet({fixture(kSmileyFile)}));
  EXPECT_TRUE(Font::named("Smiley Sans", 10));
}

// The font system started on a worker in a fresh process (the child run below): the worker
// measures with the font set main chose before (the isolated set of every gfx test), main's
// first use waits for it and finds its measurements, and nothing starts it twice.
TEST_F(FontTest, AStartOnAWorkerHandsItsMeasurementsToMain) {
  const std::u32string chars = U"金a\tW\u00E9\u2026";
  auto table = [&](const std::vector<double>& widths) {
    std::ostringstream out;
    out.precision(17);
    for (double w : widths) out << w << ' ';
    return out.str();
  };
  if (const char* out = std::getenv("PELMARO_GFX_START_OUT")) {
    std::atomic<bool> onWorker{false};
    std::atomic<bool> finished{false};
    std::vector<double> workerWidths;
    const bool started = FontRegistry::startInBackground([&] {
      onWorker = !base::isMainThread();
      const Font f = Font::boldSystemFont(21);
      workerWidths = f.advances(chars);
      // Main's first use waits for the worker: it cannot have measured anything meanwhile.
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
      finished = true;
    });
    ASSERT_TRUE(started);
    EXPECT_FALSE(FontRegistry::startInBackground([] { ADD_FAILURE() << "a second start ran"; }));
    const Font f = Font::boldSystemFont(21);
    const double mainWidth = f.advance(U'金');
    EXPECT_TRUE(finished.load());
    EXPECT_TRUE(onWorker.load());
    EXPECT_EQ(mainWidth, workerWidths.at(0));
    EXPECT_EQ(f.advances(chars), workerWidths);
    ASSERT_TRUE(base::writeFile(out, table(workerWidths)));
    return;
  }
  // Main has used the font system here: no start on a worker any more.
  const std::vector<double> mine = Font::boldSystemFont(21).advances(chars);
  EXPECT_FALSE(FontRegistry::startInBackground([] { ADD_FAILURE() << "a start after main's use ran"; }));
  const std::filesystem::path file = home() / "started.txt";
  const std::string cmd = "PELMARO_GFX_START_OUT='" + file.string() + "' /proc/" + std::to_string(::getpid()) +
                          "/exe --gtest_filter=FontTest.AStartOnAWorkerHandsItsMeasurementsToMain > /dev/null 2>&1";
  ASSERT_EQ(std::system(cmd.c_str()), 0);
  const auto theirs = base::readFile(file);
  ASSERT_TRUE(theirs);
  EXPECT_EQ(*theirs, table(mine));
}
