// pelmaro-gen-novel OUT [MB]: writes a novel of about MB megabytes (30 by default) in GB 18030:
// short lines of Chinese prose with some ASCII, a chapter title every 60 to 140 lines
// ("第N章 名"), volume titles now and then, and decoy lines that look like titles but are not
// ("他是第一个…", "第12话…", a 第 after more than 20 characters). Deterministic.

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

#include "BenchSupport.h"
#include "base/TextCodec.h"

namespace {

// Each call takes one 32-bit linear congruential step, with unsigned arithmetic wrapping modulo
// 2^32, and drops the low 8 bits, so values are below 2^24. The fixed seed makes every run write
// the same text.
uint32_t gState = 12345;
uint32_t next() {
  gState = gState * 1664525u + 1013904223u;
  return gState >> 8;
}

const char16_t kHan[] =
    u"天地玄黄宇宙洪荒日月盈昃辰宿列张寒来暑往秋收冬藏闰余成岁律吕调阳云腾致雨露结为霜金生丽水玉出昆冈剑号巨阙珠称夜光"
    u"果珍李柰菜重芥姜海咸河淡鳞潜羽翔他说她笑我们走了过来看见山水风雪";
const char16_t kDigits[] = u"一二三四五六七八九十";

// Builds a Chinese numeral for 1 to 9999, writing 零 where a place is skipped: 105 gives 一百零五, 1010
// gives 一千零一十, and 12 gives 一十二. 0 gives empty text.
std::u16string chineseNumber(int n) {
  std::u16string s;
  if (n >= 1000) {
    s += kDigits[n / 1000 - 1];
    s += u"千";
    n %= 1000;
    if (n > 0 && n < 100) s += u"零";
  }
  if (n >= 100) {
    s += kDigits[n / 100 - 1];
    s += u"百";
    n %= 100;
    if (n > 0 && n < 10) s += u"零";
  }
  if (n >= 10) {
    s += kDigits[n / 10 - 1];
    s += u"十";
    n %= 10;
  }
  if (n > 0) s += kDigits[n - 1];
  return s;
}

// Picks `count` characters. After each one, a roll of 0-99 adds a comma on 0-5, a full stop on 7,
// " Ok " on 8 and a quoted word on 9; 6 and 10-99 add nothing.
std::u16string words(int count) {
  std::u16string s;
  // Minus one leaves the literal's terminating NUL out of the picks.
  const std::size_t han = sizeof(kHan) / sizeof(kHan[0]) - 1;
  for (int i = 0; i < count; ++i) {
    s += kHan[next() % han];
    const uint32_t r = next() % 100;
    if (r < 6) s += u"，";
    if (r == 7) s += u"。";
    if (r == 8) s += u" Ok ";
    if (r == 9) s += u"“好”";
  }
  return s;
}

constexpr const char* kProgram = "pelmaro-gen-novel";
constexpr const char* kHelp =
    "usage: pelmaro-gen-novel OUT [MB]\n"
    "\n"
    "Writes a novel in GB 18030 for the benchmarks: short lines of Chinese prose with some ASCII,\n"
    "chapter and volume titles, and lines that look like titles but are not. The same each time.\n"
    "\n"
    "  OUT         the file to write (replaced when it exists)\n"
    "  MB          its size in megabytes, more than 0 and at most 4096 (30)\n"
    "  -h, --help  prints this help\n";

}  // namespace

int main(int argc, char** argv) {
  // "--help" is an answer, not a file name; no other option exists.
  if (bench::answeredHelp(argc, argv, kHelp)) return 0;
  if (!bench::argumentCountFits(kProgram, argc, argv, 1, 2, "OUT [MB]")) return 2;
  double mb = 30;
  if (argc > 2) {
    char* end = nullptr;
    mb = std::strtod(argv[2], &end);
    if (end == argv[2] || *end != '\0' || !(mb > 0 && mb <= 4096))
      return bench::usageError(
          kProgram,
          std::string("MB takes a number of megabytes, more than 0 and at most 4096, not \"") + argv[2] + "\"");
  }
  // Bytes, not megabytes: the default 30 gives 31457280.
  const auto target = static_cast<std::size_t>(mb * 1024 * 1024);
  std::ofstream out(argv[1], std::ios::binary);
  if (!out) {
    std::fprintf(stderr, "pelmaro-gen-novel: %s: cannot write it\n", argv[1]);
    return 1;
  }
  std::size_t written = 0;
  int chapter = 0;
  int titles = 0;
  int decoys = 0;
  int untilTitle = 0;
  std::u16string buf;
  // `written` counts encoded GB 18030 bytes, so the loop stops on the file's size rather than on
  // UTF-16 units. A failed encoding writes nothing and adds nothing.
  auto flush = [&] {
    const std::string bytes = base::encodeFromUtf16(buf, base::TextEncoding::Gb18030).value_or(std::string());
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    written += bytes.size();
    buf.clear();
  };
  // `written` grows only at a flush, so the file can pass `target` by up to one buffer's encoding.
  while (written < target) {
    // `untilTitle` starts at 0, so the first line written is a chapter title.
    if (untilTitle-- <= 0) {
      ++chapter;
      ++titles;
      // Chapters 1, 101, 201 and so on are preceded by a volume title; it counts as a title too.
      if (chapter % 100 == 1) ++titles, buf += u"第" + chineseNumber(chapter / 100 + 1) + u"卷 " + words(4) + u"\r\n";
      // Every third chapter is numbered in Chinese, the others in ASCII digits widened to UTF-16.
      buf += (chapter % 3 == 0 ? u"第" + std::u16string(reinterpret_cast<const char16_t*>(u"")) + chineseNumber(chapter)
                               : u"第" +
                                     [&] {
                                       std::u16string d;
                                       for (char c : std::to_string(chapter)) d += static_cast<char16_t>(c);
                                       return d;
                                     }()) +
             u"章 " + words(3 + static_cast<int>(next() % 8)) + u"\r\n";
      untilTitle = 60 + static_cast<int>(next() % 80);
    }
    // Each decoy kind turns up about once in 200 lines.
    const uint32_t r = next() % 200;
    if (r == 0) {
      buf += u"　　他是第一个到的人，" + words(10) + u"\r\n";
      ++decoys;
    } else if (r == 1) {
      buf += u"第12话 " + words(6) + u"\r\n";
      ++decoys;
    } else if (r == 2) {
      // The 22 characters before it put 第3章 past the twentieth character of the line.
      buf += u"　　" + words(22) + u"第3章" + words(4) + u"\r\n";
      ++decoys;
    } else {
      buf += u"　　" + words(8 + static_cast<int>(next() % 40)) + u"\r\n";
    }
    // Flushing at 64K units keeps the buffer small however large the target is.
    if (buf.size() > 65536) flush();
  }
  flush();
  std::printf("bytes %zu\nchapter titles %d\ndecoys %d\n", written, titles, decoys);
  out.close();
  // Checked after close so that a failure of any earlier write or of the close itself is reported.
  if (!out) {
    std::fprintf(stderr, "pelmaro-gen-novel: %s: writing failed\n", argv[1]);
    return 1;
  }
  return 0;
}
