// pelmaro-bench NOVEL [EPUB]: times the reading core on a large plain-text novel (GB 18030, as
// pelmaro-gen-novel writes it) and on an EPUB book, in one process:
//   decode    ICU decoding of the whole file (the floor for any full scan)
//   open      opening the book to its first laid-out page
//   contents  the whole contents (chapter-title scan of the file)
//   next      one forward page turn: median and p99 over 1,000 turns
//   jump      a percent jump (to 50 %)
//   epub      every page of the EPUB at 375 x 667 in the reader's default text size (19 points),
//             as pelmaro-pages lays it out by default: the two count the same pages
// Each figure names what it measured: bytes, lines, entries, turns, pages. A file that cannot
// be opened, or that the reader finds no text in, stops the run with a message and status 1.
// And the resident memory: the peak of the decoding, then the reader's own (its peak is taken
// afresh after the decoding, through /proc/self/clear_refs). A 375 x 667 page and the reader settings' defaults
// otherwise.
#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "BenchSupport.h"
#include "ReadCore/Config/ReadConfigManager.h"
#include "ReadCore/Layout/TextReader.h"
#include "ReadCore/Library/XRBook.h"
#include "ReadCore/Parsers/JWTxtParser.h"
#include "base/Dispatch.h"
#include "base/Log.h"
#include "base/Sandbox.h"
#include "base/TextCodec.h"
#include "gfx/Font.h"

namespace fs = std::filesystem;
using bench::Clock;
using bench::msSince;
using bench::statusKb;

namespace {

long peakRssKb() {
  rusage u{};
  getrusage(RUSAGE_SELF, &u);
  return u.ru_maxrss;
}

// Starts the peak resident size (VmHWM) afresh, so the reader's peak is not the decoding's.
bool resetPeakRss() {
  std::ofstream out("/proc/self/clear_refs");
  out << "5";
  out.flush();
  return static_cast<bool>(out);
}

constexpr const char* kHelp =
    "usage: pelmaro-bench NOVEL [EPUB]\n"
    "\n"
    "Times the reading core in one process on a 375 x 667 page: decoding the whole novel, opening\n"
    "it, its contents, page turns (median and p99 of 1,000), a jump to 50 %, and every page of the\n"
    "EPUB book; and the resident memory of the decoding and of the reader.\n"
    "\n"
    "  NOVEL       a large plain-text novel in GB 18030 (as pelmaro-gen-novel writes it)\n"
    "  EPUB        an EPUB book whose every page is laid out (none when left out)\n"
    "  -h, --help  prints this help\n";

}  // namespace

int main(int argc, char** argv) {
  // "--help" is an answer, not a file name; no other option exists.
  if (bench::answeredHelp(argc, argv, kHelp)) return 0;
  if (!bench::argumentCountFits("pelmaro-bench", argc, argv, 1, 2, "NOVEL [EPUB]")) return 2;
  const auto novelBytes = bench::inputBytes("pelmaro-bench", argv[1]);
  const auto epubBytes = argc > 2 ? bench::inputBytes("pelmaro-bench", argv[2]) : std::optional<long long>(0);
  if (!novelBytes || !epubBytes) return 1;
  base::setMainThread();
  base::setLogSink([](base::LogLevel, std::string_view) {});
  std::string pattern = (fs::temp_directory_path() / "pelmaro-bench-XXXXXX").string();
  if (!::mkdtemp(pattern.data())) return 1;
  base::Sandbox::setHome(pattern);
  const gfx::Rect frame(0, 0, 375, 667);
  const std::string novel = fs::absolute(argv[1]).string();

  {
    auto t0 = Clock::now();
    std::ifstream in(novel, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    const std::string bytes = ss.str();
    // The reading core's GB 18030 decoder, the whole file at once.
    const auto text = base::decodeToUtf16(bytes, base::TextEncoding::Gb18030);
    const long long n = text ? static_cast<long long>(text->size()) : -1;
    std::printf("decode_ms %.1f (%zu bytes, %lld UTF-16 units)\n", msSince(t0), bytes.size(), n);
  }
  std::printf("peak_rss_after_decode_mb %.1f\n", static_cast<double>(peakRssKb()) / 1024.0);
  const bool peakReset = resetPeakRss();

  auto t0 = Clock::now();
  {
    // The parts of opening: the font system's first use, the settings, the file's first block.
    gfx::Font::systemFont(19).advance(U'金');
    std::printf("  font_system_ready_ms %.2f\n", msSince(t0));
    auto t1 = Clock::now();
    ReadConfigManager::sharManager();
    std::printf("  settings_ms %.2f\n", msSince(t1));
    t1 = Clock::now();
    ReadConfigManager::sharManager().getFontName();
    std::printf("  font_name_ms %.2f\n", msSince(t1));
    t1 = Clock::now();
    { TextLayout layout(375); }
    std::printf("  width_tables_ms %.2f\n", msSince(t1));
    t1 = Clock::now();
    { TextLayout layout(375); }
    std::printf("  width_tables_again_ms %.2f\n", msSince(t1));
    t1 = Clock::now();
    auto parser = JWTxtParser::txtParser();
    parser->startParseFile(novel);
    parser->readNextSectionData();
    std::printf("  txt_open_first_block_ms %.2f\n", msSince(t1));
    JWTxtParser::destroy();
  }
  t0 = Clock::now();
  auto reader = std::make_unique<TextReader>(novel, frame, true, std::make_shared<XRBook>());
  const double openMs = msSince(t0);
  if (reader->textLayout().getTextLength() == 0) {
    std::fprintf(stderr, "pelmaro-bench: %s: the reader found no text in it\n", novel.c_str());
    fs::remove_all(pattern);
    return 1;
  }
  std::printf("open_first_page_ms %.2f (%lld bytes, %zu lines laid out)\n", openMs, *novelBytes,
              reader->textLayout().lines().size());

  t0 = Clock::now();
  const auto contents = JWTxtParser::txtParser()->makeTxtContents();
  std::printf("contents_ms %.1f (%lld bytes, %zu entries)\n", msSince(t0), *novelBytes,
              contents ? contents->size() : 0);

  std::vector<double> turns;
  for (int i = 0; i < 1000; ++i) {
    t0 = Clock::now();
    if (!reader->getNextPageFirstLineIndex()) break;
    turns.push_back(msSince(t0));
  }
  std::sort(turns.begin(), turns.end());
  if (!turns.empty()) {
    std::printf("next_page_ms median %.3f p99 %.3f max %.3f (%zu turns)\n", turns[turns.size() / 2],
                turns[std::min(turns.size() - 1, turns.size() * 99 / 100)], turns.back(), turns.size());
  }

  t0 = Clock::now();
  reader->updateWithPercent(50);
  std::printf("percent_jump_ms %.2f (%lld bytes)\n", msSince(t0), *novelBytes);
  std::printf("reader_rss_mb %.1f (%lld bytes open)\n", static_cast<double>(statusKb("VmRSS")) / 1024.0, *novelBytes);
  reader.reset();
  if (peakReset) {
    std::printf("reader_peak_rss_mb %.1f (peak since the decoding)\n", static_cast<double>(statusKb("VmHWM")) / 1024.0);
  } else {
    std::printf("peak_rss_mb %.1f (decoding included)\n", static_cast<double>(peakRssKb()) / 1024.0);
  }

  if (argc > 2) {
    t0 = Clock::now();
    auto epub = std::make_unique<TextReader>(fs::absolute(argv[2]).string(), frame, true, std::make_shared<XRBook>());
    long pages = 1;
    while (epub->getNextPageFirstLineIndex()) ++pages;
    const double epubMs = msSince(t0);
    if (epub->textLayout().getTextLength() == 0) {
      std::fprintf(stderr, "pelmaro-bench: %s: the reader found no text in it\n", argv[2]);
      fs::remove_all(pattern);
      return 1;
    }
    std::printf("epub_all_pages_ms %.1f (%lld bytes, %ld chapters, %ld pages of %.0f x %.0f points in %d-point text)\n",
                epubMs, *epubBytes, static_cast<long>(epub->sectionCount()), pages, frame.width(), frame.height(),
                ReadConfigManager::sharManager().getFontSize());
  }
  base::shutdown();
  std::error_code ec;
  fs::remove_all(pattern, ec);
  return 0;
}
