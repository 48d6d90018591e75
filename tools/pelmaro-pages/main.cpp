// pelmaro-pages: opens a TXT or EPUB book through the reading core and prints what it makes of
// it: the contents, and pages as the reader lays them out.
//
//   pelmaro-pages FILE [--contents] [--all | --back | --page N | --percent P] [--quiet]
//                 [--width W] [--height H] [--font-size S] [--font NAME] [--png DIR] [--home DIR]
//                 [--isolated-fonts]
//
// --contents prints one line per contents entry: index, TAB, percent, TAB, name.
// --all prints every page turning forward from the start, --back every page turning backward
// from the end, --page N the N-th page from the start, --percent P the page a percent jump shows.
// Each page starts with "=== page N", then one line per laid-out line: type, TAB, justification
// offset, TAB, text. The page is 375 x 667 points by default; size and font default to the reader
// settings. --quiet prints only "pages N", "chapters N" and "ms_open", "ms_first_page",
// "ms_contents", "ms_all_pages". --png DIR with --page N draws that page into DIR/page-N.png.
// Without --home the reading core works in a scratch data folder that is removed afterwards
// (under $TMPDIR when set, else in /dev/shm when there is one, else in the temporary folder);
// the scratch folders of runs that were killed are removed by the next run.
// --isolated-fonts lays out with the system font file alone, whatever else the machine has
// installed, so that the pages are the same on every machine (the committed page dumps).
// -h or --help prints the usage with each option explained on standard output (status 0); a bad
// argument is refused in one line naming it and what is wrong with it (status 2): a page number
// below 1, a percent outside 0 to 100, a text size outside the reader's, a font name no installed
// font has, a --png that is not a folder or whose page picture could not be written there (said
// why, as pelmaro says it: a link it would not follow, a link into a missing folder, a pipe).
// Exit status: 0 on success, 1 when the book cannot be opened or read, 2 for a usage error.
#include <dirent.h>
#include <fcntl.h>
#include <malloc.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <optional>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "ReadCore/Config/ReadConfigManager.h"
#include "ReadCore/Layout/CustomTextView.h"
#include "ReadCore/Layout/TextReader.h"
#include "ReadCore/Library/JWBookTitle.h"
#include "ReadCore/Library/XRBook.h"
#include "ReadCore/Parsers/JWBookParser.h"
#include "base/Dispatch.h"
#include "base/Log.h"
#include "base/Sandbox.h"
#include "base/Files.h"
#include "base/TextCodec.h"
#include "gfx/Font.h"
#include "gfx/FontRegistry.h"
#include "gfx/ImageContext.h"
#include "QuietLog.h"

namespace fs = std::filesystem;

namespace {

constexpr const char* kUsage =
    "usage: pelmaro-pages FILE [--contents] [--all | --back | --page N | --percent P] [--quiet]\n"
    "       [--width W] [--height H] [--font-size S] [--font NAME] [--png DIR] [--home DIR]\n"
    "       [--isolated-fonts]\n";

constexpr const char* kHelp =
    "\n"
    "Opens a book as the reader does and prints its contents and pages.\n"
    "\n"
    "  FILE              the TXT or EPUB book\n"
    "  --contents        one line a contents entry: index, TAB, percent, TAB, name\n"
    "  --all             every page, turning forward from the start\n"
    "  --back            every page, turning backward from the end\n"
    "  --page N          the N-th page from the start (N from 1)\n"
    "  --percent P       the page a jump to P percent shows (P from 0 to 100)\n"
    "                    (a page starts with \"=== page N\", then one line a laid-out line: type,\n"
    "                    TAB, justification offset, TAB, text)\n"
    "  --quiet           prints only \"pages N\", \"chapters N\" and the times (ms_open,\n"
    "                    ms_first_page, ms_contents, ms_all_pages)\n"
    "  --width W         the page's width in points (375)\n"
    "  --height H        the page's height in points (667)\n"
    "  --font-size S     the text's size in points, 12 to 50 (the reader's setting)\n"
    "  --font NAME       the text's font, by family, full or PostScript name (the reader's\n"
    "                    setting); a name no installed font has is refused\n"
    "  --png DIR         with --page N, also draws that page into DIR/page-N.png (DIR is made\n"
    "                    when missing)\n"
    "  --home DIR        the data folder the reading core works in (else a scratch folder,\n"
    "                    removed afterwards)\n"
    "  --isolated-fonts  lays out with the system font file alone, whatever else is installed\n"
    "  -h, --help        prints this help\n"
    "\n"
    "Exit status: 0 on success, 1 when the book cannot be opened or read, 2 for a usage error.\n";

// The reader's text sizes, over both devices (12 to 32 points on a phone, 16 to 50 on a pad).
constexpr int kSmallestFontSize = 12;
constexpr int kLargestFontSize = 50;

// A usage error: what is wrong in one line on standard error (the usage when nothing was
// given), status 2.
int usage(const std::string& what) {
  if (what.empty())
    std::fputs(kUsage, stderr);
  else
    std::fprintf(stderr, "pelmaro-pages: %s (--help explains the options)\n", what.c_str());
  return 2;
}

enum class PageMode { None, All, Back, Page, Percent };

struct Options {
  std::string file;
  std::string home;
  bool contents = false;
  bool quiet = false;
  bool isolatedFonts = false;
  PageMode mode = PageMode::None;
  long long pageNumber = 1;
  double percent = 0;
  double width = 375;
  double height = 667;
  int fontSize = 0;
  std::string fontName;
  std::string pngDir;
};

// The options of the command line; nullopt for a usage error, said in `error` (empty when
// nothing was given).
std::optional<Options> parseArguments(int argc, char** argv, std::string& error) {
  Options o;
  // The value of option `arg`, a finite number from `low` to `high` (a whole one when `whole`);
  // false, with the error naming what it takes, for anything else.
  auto number = [&](int& i, const std::string& arg, double low, double high, bool whole, const std::string& what,
                    double& out) {
    if (++i >= argc) {
      error = arg + " needs a value";
      return false;
    }
    char* end = nullptr;
    out = std::strtod(argv[i], &end);
    if (end && *end == '\0' && end != argv[i] && std::isfinite(out) && out >= low && out <= high &&
        (!whole || out == std::floor(out)))
      return true;
    error = arg + " takes " + what + ", not \"" + argv[i] + "\"";
    return false;
  };
  auto text = [&](int& i, const std::string& arg, std::string& out) {
    if (++i >= argc || !*argv[i]) {
      error = arg + " needs a value";
      return false;
    }
    out = argv[i];
    return true;
  };
  auto oneMode = [&](const std::string& arg) {
    if (o.mode == PageMode::None) return true;
    error = "give one of --all, --back, --page and --percent (" + arg + " came after another)";
    return false;
  };
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    double value = 0;
    if (arg == "--contents") {
      o.contents = true;
    } else if (arg == "--quiet") {
      o.quiet = true;
    } else if (arg == "--isolated-fonts") {
      o.isolatedFonts = true;
    } else if (arg == "--all" || arg == "--back") {
      if (!oneMode(arg)) return std::nullopt;
      o.mode = arg == "--all" ? PageMode::All : PageMode::Back;
    } else if (arg == "--page") {
      if (!oneMode(arg) || !number(i, arg, 1, 1e15, true, "a page number from 1", value)) return std::nullopt;
      o.mode = PageMode::Page;
      o.pageNumber = static_cast<long long>(value);
    } else if (arg == "--percent") {
      if (!oneMode(arg) || !number(i, arg, 0, 100, false, "a percent from 0 to 100", value)) return std::nullopt;
      o.mode = PageMode::Percent;
      o.percent = value;
    } else if (arg == "--width" || arg == "--height") {
      if (!number(i, arg, 1, HUGE_VAL, false, "a size in points from 1", value)) return std::nullopt;
      (arg == "--width" ? o.width : o.height) = value;
    } else if (arg == "--font-size") {
      const std::string sizes = "a whole number of points from " + std::to_string(kSmallestFontSize) + " to " +
                                std::to_string(kLargestFontSize) + " (the reader's text sizes)";
      if (!number(i, arg, kSmallestFontSize, kLargestFontSize, true, sizes, value)) return std::nullopt;
      o.fontSize = static_cast<int>(value);
    } else if (arg == "--font") {
      if (!text(i, arg, o.fontName)) return std::nullopt;
    } else if (arg == "--png") {
      if (!text(i, arg, o.pngDir)) return std::nullopt;
    } else if (arg == "--home") {
      if (!text(i, arg, o.home)) return std::nullopt;
    } else if (!arg.empty() && arg[0] == '-') {
      error = "unknown option " + arg;
      return std::nullopt;
    } else if (o.file.empty()) {
      o.file = arg;
    } else {
      error = "one book at a time (" + o.file + " and " + arg + ")";
      return std::nullopt;
    }
  }
  if (argc < 2) return std::nullopt;
  if (o.file.empty()) {
    error = "no book FILE given";
    return std::nullopt;
  }
  if (!o.contents && o.mode == PageMode::None) {
    error = "nothing to print: give --contents, --all, --back, --page N or --percent P";
    return std::nullopt;
  }
  if (!o.pngDir.empty() && o.mode != PageMode::Page) {
    error = "--png DIR goes with --page N";
    return std::nullopt;
  }
  return o;
}

// The scratch folder, for the signal handler (fixed storage: nothing is allocated there).
char gScratch[4096];

// Removes everything below the open folder `fd` with system calls only (safe in a signal
// handler, even one that interrupts an allocation): folders first emptied, then removed.
void removeBelow(int fd, int depth) {
  if (depth > 64) {
    ::close(fd);
    return;
  }
  alignas(8) char buf[4096];
  for (bool removed = true; removed;) {
    removed = false;
    const long n = ::syscall(SYS_getdents64, fd, buf, sizeof buf);
    if (n <= 0) break;
    for (long at = 0; at < n;) {
      auto* e = reinterpret_cast<struct dirent64*>(buf + at);
      at += e->d_reclen;
      const char* name = e->d_name;
      if (name[0] == '.' && (name[1] == '\0' || (name[1] == '.' && name[2] == '\0'))) continue;
      if (::unlinkat(fd, name, 0) == 0) {
        removed = true;
        continue;
      }
      const int sub = ::openat(fd, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
      if (sub >= 0) removeBelow(sub, depth + 1);
      if (::unlinkat(fd, name, AT_REMOVEDIR) == 0) removed = true;
    }
    // Entries were removed while listing: start the listing again from the beginning.
    ::lseek(fd, 0, SEEK_SET);
  }
  ::close(fd);
}

// Ctrl-C or a termination: the scratch folder goes, then the signal does what it does.
extern "C" void onTerminatingSignal(int signal) {
  if (gScratch[0]) {
    const int fd = ::open(gScratch, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd >= 0) removeBelow(fd, 0);
    ::rmdir(gScratch);
  }
  ::signal(signal, SIG_DFL);
  ::raise(signal);
}

constexpr int kTerminatingSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT};

void removeScratchOnSignals(const fs::path& scratch) {
  const std::string text = scratch.string();
  if (text.size() >= sizeof gScratch) return;
  std::copy(text.begin(), text.end(), gScratch);
  gScratch[text.size()] = '\0';
  struct sigaction action {};
  action.sa_handler = onTerminatingSignal;
  sigemptyset(&action.sa_mask);
  for (int signal : kTerminatingSignals) ::sigaction(signal, &action, nullptr);
}

// Holds the terminating signals back while it lives (the run has no other thread yet): a Ctrl-C
// that comes between the making of the scratch folder and its handler is taken when the handler
// is in place, and removes the folder.
class TerminatingSignalsHeld {
 public:
  TerminatingSignalsHeld() {
    sigset_t held;
    sigemptyset(&held);
    for (int signal : kTerminatingSignals) sigaddset(&held, signal);
    ::sigprocmask(SIG_BLOCK, &held, &previous_);
  }
  ~TerminatingSignalsHeld() { ::sigprocmask(SIG_SETMASK, &previous_, nullptr); }
  TerminatingSignalsHeld(const TerminatingSignalsHeld&) = delete;
  TerminatingSignalsHeld& operator=(const TerminatingSignalsHeld&) = delete;

 private:
  sigset_t previous_;
};

double msSince(std::chrono::steady_clock::time_point t0) {
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
}

void appendf(std::string& out, const char* format, double value) {
  char buf[64];
  std::snprintf(buf, sizeof buf, format, value);
  out += buf;
}

void printPage(std::string& out, int64_t number, const std::vector<LineInfoPtr>& lines) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "=== page %lld\n", static_cast<long long>(number));
  out += buf;
  for (const auto& line : lines) {
    std::snprintf(buf, sizeof buf, "%lld\t%.3f\t", static_cast<long long>(line->lineType), line->adjustOffset);
    out += buf;
    out += base::utf16ToUtf8(line->lineText);
    out += '\n';
  }
}

// Where the scratch data folder goes: $TMPDIR when set, else the shared-memory folder when
// there is one (nothing in the folder outlives the run, so its files need not reach a disk:
// the settings and the unpacked book written on a first open are not synced to one), else the
// temporary folder.
// Its name is "pelmaro-pages.scratch-<pid>-XXXXXX" (six letters or digits), and the run holds a
// lock on the open folder until it ends: a later run (or one in another PID namespace, whose
// ids mean nothing here) removes only a folder of exactly that form whose run has ended.
constexpr std::string_view kScratchForm = "pelmaro-pages.scratch-@-??????";

fs::path scratchParent() {
  const char* tmpdir = std::getenv("TMPDIR");
  std::error_code ec;
  if ((!tmpdir || !*tmpdir) && fs::is_directory("/dev/shm", ec) && ::access("/dev/shm", W_OK | X_OK) == 0) {
    return "/dev/shm";
  }
  fs::path temp = fs::temp_directory_path(ec);
  return ec ? fs::path("/tmp") : temp;
}

// The data folder the reading core works in: the one given, else a new scratch folder (returned,
// for removal afterwards). False when the scratch folder cannot be made.
bool enterDataFolder(const Options& o, fs::path& scratch) {
  if (!o.home.empty()) {
    base::Sandbox::setHome(o.home);
    return true;
  }
  // The folder is named after this process, so that a later run can tell the folders of runs
  // that were killed (SIGKILL, SIGABRT: no handler runs) and remove them.
  const fs::path parent = scratchParent();
  base::sweepLeftoversOfDeadProcesses(parent, kScratchForm);
  std::random_device random;
  const auto nextName = [&] {
    static constexpr char kLetters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    std::string name = "pelmaro-pages.scratch-" + std::to_string(::getpid()) + "-";
    for (int i = 0; i < 6; ++i) name += kLetters[random() % (sizeof kLetters - 1)];
    return parent / name;
  };
  // The open folder holds the lock until the run ends: it is never closed.
  if (base::createHeldFolder(nextName, scratch, 0700) < 0) return false;
  base::Sandbox::setHome(scratch);
  return true;
}

// What a run found: the pages (printed unless quiet), the contents, the figures.
struct Report {
  // A failed run: `failure` is its one line ("FILE: why" or a line of its own); empty when the
  // book did not open, which the core's log says why.
  bool failed = false;
  std::string failure;
  long long pages = 0;
  long long chapters = -1;
  std::string pagesOut;
  std::string timing;
  struct Entry {
    std::string name;
    double percent;
  };
  std::vector<Entry> entries;
};

// The picture of page `number` in the folder DIR of --png.
fs::path pagePicture(const std::string& dir, long long number) {
  return fs::path(dir) / ("page-" + std::to_string(number) + ".png");
}

// Draws the reader's page shown into DIR/page-N.png; false, with the failure, when it cannot be
// written.
bool writePagePng(const std::shared_ptr<TextReader>& reader, const gfx::Rect& frame, const std::string& dir,
                  long long number, Report& r) {
  auto view = std::make_shared<CustomTextView>(frame);
  view->setType(PageType::Current);
  view->setTextReader(reader);
  const gfx::Image image = gfx::ImageContext::render(frame.size, true, 2, [&](gfx::Canvas& canvas) {
    canvas.setFillColor(gfx::Color::white());
    canvas.fillRect(frame);
    view->draw(canvas, frame);
  });
  // The folder is made with the picture (and taken back when the picture cannot be written).
  std::string why;
  if (image.writePngToNamedFile(pagePicture(dir, number), &why)) return true;
  r.failed = true;
  r.failure = "--png " + dir + ": could not write the picture " + pagePicture(dir, number).string() + ": " + why;
  return false;
}

// Turns the reader's pages as the mode asks, noting each page shown (unless quiet).
void turnPages(const Options& o, const std::shared_ptr<TextReader>& reader, const gfx::Rect& frame, Report& r) {
  auto note = [&] {
    if (!o.quiet) printPage(r.pagesOut, r.pages, reader->page().lines);
  };
  switch (o.mode) {
    case PageMode::All:
      r.pages = 1;
      note();
      while (reader->getNextPageFirstLineIndex()) {
        ++r.pages;
        note();
      }
      break;
    case PageMode::Back:
      reader->updateWithPercent(100);
      while (reader->getNextPageFirstLineIndex()) {
      }
      r.pages = 1;
      note();
      while (reader->getPrePageFirstLineIndex()) {
        ++r.pages;
        note();
      }
      break;
    case PageMode::Page:
      r.pages = 1;
      while (r.pages < o.pageNumber && reader->getNextPageFirstLineIndex()) ++r.pages;
      if (r.pages < o.pageNumber) {
        r.failed = true;
        r.failure = o.file + ": the book has " + std::to_string(r.pages) + (r.pages == 1 ? " page" : " pages") +
                    ", no page " + std::to_string(o.pageNumber);
        break;
      }
      note();
      if (!o.pngDir.empty()) writePagePng(reader, frame, o.pngDir, r.pages, r);
      break;
    case PageMode::Percent:
      reader->updateWithPercent(static_cast<float>(o.percent));
      r.pages = 1;
      note();
      break;
    case PageMode::None:
      break;
  }
}

// Opens the book in a reader and shows its pages.
void showPages(const Options& o, const std::string& path, const tools::QuietLog& quietLog,
               std::chrono::steady_clock::time_point tStart, Report& r) {
  ReadConfigManager& config = ReadConfigManager::sharManager();
  if (o.fontSize > 0) config.setFontSizeTo(o.fontSize);
  if (!o.fontName.empty()) config.setFontName(o.fontName);
  const gfx::Rect frame(0, 0, o.width, o.height);
  auto reader = std::make_shared<TextReader>(path, frame, true, std::make_shared<XRBook>());
  const double msOpen = msSince(tStart);
  if (reader->textLayout().getTextLength() == 0 && !quietLog.errors().empty()) {
    r.failed = true;
    return;
  }
  (void)reader->page();  // the first page as the page view takes it
  appendf(r.timing, "ms_open %.2f\n", msOpen);
  appendf(r.timing, "ms_first_page %.2f\n", msSince(tStart));
  if (reader->fileFormatType() == JWBookKind::Epub) r.chapters = reader->sectionCount();
  const auto tPages = std::chrono::steady_clock::now();
  turnPages(o, reader, frame, r);
  appendf(r.timing, "ms_all_pages %.2f\n", msSince(tPages));
}

// Lists the book's contents as the reader makes them (only their number when quiet).
void listContents(const Options& o, const std::string& path, Report& r) {
  const auto tContents = std::chrono::steady_clock::now();
  const auto titles = TextReader::bookContents(path, std::make_shared<XRBook>());
  if (!titles) r.failed = true;
  r.chapters = 0;
  if (titles) {
    r.chapters = static_cast<long long>(titles->size());
    if (!o.quiet) {
      r.entries.reserve(titles->size());
      for (const auto& title : *titles) r.entries.push_back({title->name(), title->percent()});
    }
  }
  appendf(r.timing, "ms_contents %.2f\n", msSince(tContents));
}

// Why the book did not open, from the core's error lines: the first says what went wrong, the
// last ("reader: cannot open ...") only that it did.
std::string whyItDidNotOpen(const Options& o, const tools::QuietLog& quietLog) {
  const auto& errors = quietLog.errors();
  const std::string reason = errors.empty() ? std::string() : errors.front();
  if (JWBookParser::bookKindForPath(o.file, false) == JWBookKind::Epub)
    return "not an EPUB book the reader opens" + (reason.empty() ? std::string() : " (" + reason + ")");
  return reason.empty() ? std::string("the reader cannot open it") : reason;
}

// Prints what the run found; the exit status.
int printReport(const Options& o, const tools::QuietLog& quietLog, const Report& r) {
  if (r.failed) {
    std::string line = r.failure;
    if (line.empty()) line = o.file + ": " + whyItDidNotOpen(o, quietLog);
    std::fprintf(stderr, "pelmaro-pages: %s\n", line.c_str());
    return 1;
  }
  for (const auto& error : quietLog.errors()) std::fprintf(stderr, "pelmaro-pages: warning: %s\n", error.c_str());
  if (o.quiet) {
    if (o.mode != PageMode::None) std::printf("pages %lld\n", r.pages);
    if (r.chapters >= 0) std::printf("chapters %lld\n", r.chapters);
    std::fputs(r.timing.c_str(), stdout);
  } else {
    for (std::size_t i = 0; i < r.entries.size(); ++i) {
      std::printf("%zu\t%.2f\t%s\n", i, r.entries[i].percent, r.entries[i].name.c_str());
    }
    std::fwrite(r.pagesOut.data(), 1, r.pagesOut.size(), stdout);
  }
  return std::fflush(stdout) == 0 ? 0 : 1;
}

// Each 4 KiB page of fresh memory costs a page fault when first touched, and faults are dear
// (on a virtual machine several microseconds each): the heap takes 2 MiB pages where the system
// allows them for memory that asks (transparent huge pages in their "madvise" mode), the part of
// it below the first 2 MiB boundary is filled in one call, and the worker threads (read-ahead,
// the font start) allocate from the same heap rather than from arenas of their own that would
// start small again. Where the system refuses either advice, memory is faulted in as before.
// Worth it for laying out pages; a run that only scans the contents reuses small buffers.
void prepareHeap() {
  ::mallopt(M_ARENA_MAX, 1);
  // Growing the heap by this block grows it by the top pad as well, in one step.
  void* room = std::malloc(1 << 20);
  if (!room) return;
  const auto top = reinterpret_cast<std::uintptr_t>(::sbrk(0));
  const auto at = reinterpret_cast<std::uintptr_t>(room);
  constexpr std::uintptr_t kHugePage = std::uintptr_t{2} << 20;
  const std::uintptr_t boundary = (at + kHugePage - 1) & ~(kHugePage - 1);
  // Only when the block came from the heap's top (sbrk), not from a mapping of its own.
  if (at < top && boundary < top) {
    ::madvise(reinterpret_cast<void*>(boundary), top - boundary, MADV_HUGEPAGE);
    const std::uintptr_t page = at & ~std::uintptr_t{4095};
    ::madvise(reinterpret_cast<void*>(page), boundary - page, MADV_POPULATE_WRITE);
  }
  std::free(room);
}

}  // namespace

int main(int argc, char** argv) {
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    if (arg == "--help" || arg == "-h") {
      std::fputs(kUsage, stdout);
      std::fputs(kHelp, stdout);
      return std::fflush(stdout) == 0 ? 0 : 1;
    }
  }
  std::string error;
  const std::optional<Options> options = parseArguments(argc, argv, error);
  if (!options) return usage(error);
  const Options& o = *options;
  {
    std::error_code ec;
    if (!o.pngDir.empty() && fs::exists(o.pngDir, ec) && !fs::is_directory(o.pngDir, ec))
      return usage("--png " + o.pngDir + ": not a folder");
    // The picture is looked at before the run as it is written after it (a link not followed, a
    // link into a missing folder, a file or folder this user may not write).
    if (!o.pngDir.empty())
      if (auto why = base::namedFileRefusal(pagePicture(o.pngDir, o.pageNumber)))
        return usage("--png " + o.pngDir + ": " + pagePicture(o.pngDir, o.pageNumber).string() + ": " + *why);
  }
  // A run holds a few large, short-lived allocations at a time (section texts, their line
  // blocks): memory freed stays with the process for the next one rather than going back to
  // the system and being faulted in afresh.
  ::mallopt(M_MMAP_THRESHOLD, 64 << 20);
  ::mallopt(M_TRIM_THRESHOLD, 256 << 20);
  ::mallopt(M_TOP_PAD, 16 << 20);
  if (o.mode != PageMode::None) prepareHeap();
  base::setMainThread();
  if (o.isolatedFonts && !gfx::FontRegistry::useIsolatedFontSet()) {
    std::fprintf(stderr, "pelmaro-pages: the system font file %s is missing\n",
                 gfx::FontRegistry::systemFontFile().c_str());
    return 1;
  }
  // A name no font has would be laid out in the system font without a word.
  if (!o.fontName.empty() && !gfx::Font::named(o.fontName, 17))
    return usage("--font " + o.fontName + ": no installed font has that name; fc-list names the installed ones");
  const auto tStart = std::chrono::steady_clock::now();
  fs::path scratch;
  {
    struct stat st {};
    if (::stat(o.file.c_str(), &st) != 0) {
      std::fprintf(stderr, "pelmaro-pages: %s: %s\n", o.file.c_str(),
                   errno == ENOENT ? "no such file" : std::strerror(errno));
      return 1;
    }
    if (!S_ISREG(st.st_mode)) {
      std::fprintf(stderr, "pelmaro-pages: %s: not a regular file\n", o.file.c_str());
      return 1;
    }
  }
  {
    TerminatingSignalsHeld held;
    if (!enterDataFolder(o, scratch)) {
      std::fprintf(stderr, "pelmaro-pages: cannot make a scratch data folder\n");
      return 1;
    }
    if (!scratch.empty()) removeScratchOnSignals(scratch);
  }
  const std::string path = fs::absolute(o.file).string();
  // No slot of the system is filled: a book of the data folder is read by the reading core alone.
  tools::QuietLog quietLog;
  Report report;
  if (o.mode != PageMode::None) showPages(o, path, quietLog, tStart, report);
  if (o.contents) listContents(o, path, report);
  base::shutdown();
  quietLog.restore();
  if (!scratch.empty()) {
    std::error_code ec;
    gScratch[0] = '\0';
    fs::remove_all(scratch, ec);
  }
  const int status = printReport(o, quietLog, report);
#if defined(__SANITIZE_ADDRESS__)
  return status;  // the leak check runs at exit
#else
  // All is written and the scratch folder is gone: the exit skips freeing what the run holds
  // (the book's texts and lines), which the system takes back whole.
  std::fflush(nullptr);
  std::_Exit(status);
#endif
}
