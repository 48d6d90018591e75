// pelmaro-pages: opens a TXT or EPUB book through the reading core and prints what it makes of
// it: the contents, and pages as the reader lays them out.
//
//   pelmaro-pages FILE [--contents] [--all | --back | --page N | --percent P] [--quiet]
//                 [--width W] [--height H] [--font-size S] [--font NAME] [--png DIR] [--home DIR]
//
// --contents prints one line per contents entry: index, TAB, percent, TAB, name.
// --all prints every page turning forward from the start, --back every page turning backward
// from the end, --page N the N-th page from the start, --percent P the page a percent jump shows.
// Each page starts with "=== page N", then one line per laid-out line: type, TAB, justification
// offset, TAB, text. The page is 375 x 667 points by default; size and font default to the reader
// settings. --quiet prints only "pages N", "chapters N" and "ms_open", "ms_first_page",
// "ms_contents", "ms_all_pages". --png DIR with --page N draws that page into DIR/page-N.png.
// Without --home the reading core works in a scratch data folder that is removed afterwards
// (under $TMPDIR when set, else in /dev/shm when there is one, else in the temporary folder).
// Exit status: 0 on success, 1 when the book cannot be opened or read, 2 for a usage error.
#include <dirent.h>
#include <sys/syscall.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "ReadCore/Config/ReadConfigManager.h"
#include "ReadCore/Config/ReadThemeManager.h"
#include "ReadCore/Layout/CustomTextView.h"
#include "ReadCore/Layout/TextReader.h"
#include "ReadCore/Library/JWBookTitle.h"
#include "ReadCore/Library/XRBook.h"
#include "Utilites/UIColorEx.h"
#include "base/Dispatch.h"
#include "gfx/ImageContext.h"
#include "ReadCore/Parsers/JWBookParser.h"
#include "ReadCore/Parsers/JWEpubParser.h"
#include "ReadCore/Parsers/JWTxtParser.h"
#include "base/Files.h"
#include "base/Log.h"
#include "base/Sandbox.h"
#include "base/TextCodec.h"

namespace fs = std::filesystem;

namespace {

int usage() {
  std::fprintf(stderr,
               "usage: pelmaro-pages FILE [--contents] [--all | --back | --page N | --percent P] [--quiet]\n"
               "       [--width W] [--height H] [--font-size S] [--font NAME] [--png DIR] [--home DIR]\n");
  return 2;
}

// Keeps the parsers' log lines off standard error while they work; the last error line is kept
// for the one-line message of a failure.
class QuietLog {
 public:
  QuietLog() {
    std::fflush(stderr);
    saved_ = ::dup(STDERR_FILENO);
    const int null = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
    if (null >= 0) {
      ::dup2(null, STDERR_FILENO);
      ::close(null);
    }
    previous_ = base::setLogSink([this](base::LogLevel level, std::string_view line) {
      if (level == base::LogLevel::Error) errors_.emplace_back(line);
    });
  }
  ~QuietLog() { restore(); }
  void restore() {
    if (saved_ < 0) return;
    base::setLogSink(previous_);
    std::fflush(stderr);
    ::dup2(saved_, STDERR_FILENO);
    ::close(saved_);
    saved_ = -1;
  }
  const std::vector<std::string>& errors() const { return errors_; }
  // A message of the tool itself: to the real standard error even while the parsers' lines
  // are kept off it.
  void say(const std::string& message) const {
    const std::string line = "pelmaro-pages: " + message + "\n";
    const int fd = saved_ >= 0 ? saved_ : STDERR_FILENO;
    std::fflush(stderr);
    [[maybe_unused]] ssize_t n = ::write(fd, line.data(), line.size());
  }

 private:
  int saved_ = -1;
  base::LogSink previous_;
  std::vector<std::string> errors_;
};

struct Entry {
  std::string name;
  double percent;
};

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

void removeScratchOnSignals(const fs::path& scratch) {
  const std::string text = scratch.string();
  if (text.size() >= sizeof gScratch) return;
  std::copy(text.begin(), text.end(), gScratch);
  gScratch[text.size()] = '\0';
  struct sigaction action {};
  action.sa_handler = onTerminatingSignal;
  sigemptyset(&action.sa_mask);
  for (int signal : {SIGINT, SIGTERM, SIGHUP, SIGQUIT}) ::sigaction(signal, &action, nullptr);
}

double msSince(std::chrono::steady_clock::time_point t0) {
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
}

// The lines of the reader's page shown, as the page view takes them.
std::vector<LineInfoPtr> pageLines(TextReader& reader) {
  const auto& all = reader.textLayout().lines();
  const auto total = static_cast<int64_t>(all.size());
  const int64_t index = reader.firstLineIndex();
  int64_t count = reader.pageLineCountFromIndex(index, true);
  if (count == 0) count = total - index;
  if (reader.nextPageFirstLineIndex() > index) count = reader.nextPageFirstLineIndex() - index;
  std::vector<LineInfoPtr> out;
  if (index >= 0 && index < total && count > 0) out.assign(all.begin() + index, all.begin() + std::min(total, index + count));
  return out;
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

enum class PageMode { None, All, Back, Page, Percent };

// Where the scratch data folder goes: $TMPDIR when set, else the shared-memory folder when
// there is one (nothing in the folder outlives the run, so its files need not reach a disk:
// the settings and the unpacked book written on a first open are not synced to one), else the
// temporary folder.
fs::path scratchParent() {
  const char* tmpdir = std::getenv("TMPDIR");
  std::error_code ec;
  if ((!tmpdir || !*tmpdir) && fs::is_directory("/dev/shm", ec) && ::access("/dev/shm", W_OK | X_OK) == 0) {
    return "/dev/shm";
  }
  fs::path temp = fs::temp_directory_path(ec);
  return ec ? fs::path("/tmp") : temp;
}

}  // namespace

int main(int argc, char** argv) {
  std::string file;
  std::string home;
  bool contents = false;
  bool quiet = false;
  PageMode mode = PageMode::None;
  long long pageNumber = 1;
  double percent = 0;
  double width = 375;
  double height = 667;
  int fontSize = 0;
  std::string fontName;
  std::string pngDir;
  auto number = [&](int& i, double& out) {
    if (++i >= argc) return false;
    char* end = nullptr;
    out = std::strtod(argv[i], &end);
    return end && *end == '\0' && end != argv[i];
  };
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    double value = 0;
    if (arg == "--contents") {
      contents = true;
    } else if (arg == "--quiet") {
      quiet = true;
    } else if (arg == "--all" || arg == "--back") {
      if (mode != PageMode::None) return usage();
      mode = arg == "--all" ? PageMode::All : PageMode::Back;
    } else if (arg == "--page") {
      if (mode != PageMode::None || !number(i, value) || value < 1) return usage();
      mode = PageMode::Page;
      pageNumber = static_cast<long long>(value);
    } else if (arg == "--percent") {
      if (mode != PageMode::None || !number(i, value)) return usage();
      mode = PageMode::Percent;
      percent = value;
    } else if (arg == "--width" || arg == "--height") {
      if (!number(i, value) || value < 1) return usage();
      (arg == "--width" ? width : height) = value;
    } else if (arg == "--font-size") {
      if (!number(i, value) || value < 1) return usage();
      fontSize = static_cast<int>(value);
    } else if (arg == "--font") {
      if (++i >= argc) return usage();
      fontName = argv[i];
    } else if (arg == "--png") {
      if (++i >= argc) return usage();
      pngDir = argv[i];
    } else if (arg == "--home") {
      if (++i >= argc) return usage();
      home = argv[i];
    } else if (!arg.empty() && arg[0] == '-') {
      return usage();
    } else if (file.empty()) {
      file = arg;
    } else {
      return usage();
    }
  }
  if (file.empty() || (!contents && mode == PageMode::None)) return usage();
  if (!pngDir.empty() && mode != PageMode::Page) return usage();
  base::setMainThread();
  const auto tStart = std::chrono::steady_clock::now();
  {
    // A book is read only from a regular file: a pipe or a device named like one would
    // hold the tool forever.
    struct stat st {};
    if (::stat(file.c_str(), &st) == 0 && !S_ISREG(st.st_mode)) {
      std::fprintf(stderr, "pelmaro-pages: %s: not a regular file\n", file.c_str());
      return 1;
    }
  }

  fs::path scratch;
  if (home.empty()) {
    std::string pattern = (scratchParent() / "pelmaro-pages-XXXXXX").string();
    if (!::mkdtemp(pattern.data())) {
      std::fprintf(stderr, "pelmaro-pages: cannot make a scratch data folder\n");
      return 1;
    }
    scratch = pattern;
    removeScratchOnSignals(scratch);
    base::Sandbox::setHome(scratch);
  } else {
    base::Sandbox::setHome(home);
  }

  const std::string path = fs::absolute(file).string();
  std::vector<Entry> entries;
  bool opened = true;
  QuietLog quietLog;
  std::string pagesOut;
  std::string timing;
  long long pages = 0;
  long long chapters = -1;
  char buf[128];
  const bool isEpub = JWBookParser::bookKindForPath(path, false) == JWBookKind::Epub;

  if (mode != PageMode::None) {
    ReadConfigManager& config = ReadConfigManager::sharManager();
    if (fontSize > 0) config.setFontSizeTo(fontSize);
    if (!fontName.empty()) config.setFontName(fontName);
    if (!std::filesystem::exists(path)) {
      opened = false;
    } else {
      auto book = std::make_shared<XRBook>();
      const gfx::Rect frame(0, 0, width, height);
      auto reader = std::make_shared<TextReader>(path, frame, true, book);
      const double msOpen = msSince(tStart);
      if (reader->textLayout().getTextLength() == 0 && !quietLog.errors().empty()) opened = false;
      auto first = pageLines(*reader);
      const double msFirst = msSince(tStart);
      std::snprintf(buf, sizeof buf, "ms_open %.2f\nms_first_page %.2f\n", msOpen, msFirst);
      timing += buf;
      if (isEpub) chapters = JWEpubParser::epubParser()->sectionNum();
      const auto tPages = std::chrono::steady_clock::now();
      if (mode == PageMode::All) {
        pages = 1;
        if (!quiet) printPage(pagesOut, 1, first);
        while (reader->getNextPageFirstLineIndex()) {
          ++pages;
          if (!quiet) printPage(pagesOut, pages, pageLines(*reader));
        }
      } else if (mode == PageMode::Back) {
        reader->updateWithPercent(100);
        while (reader->getNextPageFirstLineIndex()) {
        }
        pages = 1;
        if (!quiet) printPage(pagesOut, 1, pageLines(*reader));
        while (reader->getPrePageFirstLineIndex()) {
          ++pages;
          if (!quiet) printPage(pagesOut, pages, pageLines(*reader));
        }
      } else if (mode == PageMode::Page) {
        pages = 1;
        while (pages < pageNumber && reader->getNextPageFirstLineIndex()) ++pages;
        if (pages < pageNumber) {
          quietLog.say("the book has " + std::to_string(pages) + " pages");
          opened = false;
        } else {
          if (!quiet) printPage(pagesOut, pages, pageLines(*reader));
          if (!pngDir.empty()) {
            auto view = std::make_shared<CustomTextView>(frame);
            view->setType(CustomTextView::PageTypeCurrent);
            view->setTextReader(reader);
            const auto theme = config.getCurTheme();
            const gfx::Color background = gfx::Color::white();
            const gfx::Image image = gfx::ImageContext::render(frame.size, true, 2, [&](gfx::Canvas& canvas) {
              canvas.setFillColor(background);
              canvas.fillRect(frame);
              view->draw(canvas, frame);
            });
            std::error_code ec;
            fs::create_directories(pngDir, ec);
            const fs::path out = fs::path(pngDir) / ("page-" + std::to_string(pages) + ".png");
            if (!image.writePng(out)) {
              quietLog.say("cannot write " + out.string());
              opened = false;
            }
          }
        }
      } else if (mode == PageMode::Percent) {
        reader->updateWithPercent(static_cast<float>(percent));
        pages = 1;
        if (!quiet) printPage(pagesOut, 1, pageLines(*reader));
      }
      std::snprintf(buf, sizeof buf, "ms_all_pages %.2f\n", msSince(tPages));
      timing += buf;
      reader.reset();
    }
  }

  const auto tContents = std::chrono::steady_clock::now();
  if (!contents) {
    // nothing to list
  } else if (isEpub) {
    auto parser = JWEpubParser::epubParser();
    opened = parser->startParseFile(path) && opened;
    if (opened) {
      const auto list = parser->makeEpubContents();
      for (std::size_t i = 0; i < list.size(); ++i) {
        entries.push_back({list[i].value("text", ""), static_cast<double>(i) * 100.0 / static_cast<double>(list.size())});
      }
    }
    JWEpubParser::destroy();
  } else {
    auto parser = JWTxtParser::txtParser();
    opened = parser->startParseFile(path) && opened;
    if (opened) {
      if (auto list = parser->makeTxtContents()) {
        for (const auto& title : *list) entries.push_back({title->name(), title->percent()});
      }
    }
    JWTxtParser::destroy();
  }
  if (contents) {
    chapters = static_cast<long long>(entries.size());
    std::snprintf(buf, sizeof buf, "ms_contents %.2f\n", msSince(tContents));
    timing += buf;
  }
  base::shutdown();
  quietLog.restore();
  if (!scratch.empty()) {
    std::error_code ec;
    gScratch[0] = '\0';
    fs::remove_all(scratch, ec);
  }

  if (!opened) {
    const std::string reason = quietLog.errors().empty() ? std::string("cannot open") : quietLog.errors().back();
    std::fprintf(stderr, "pelmaro-pages: %s: %s\n", file.c_str(), reason.c_str());
    return 1;
  }
  for (const auto& error : quietLog.errors()) std::fprintf(stderr, "pelmaro-pages: warning: %s\n", error.c_str());
  if (quiet) {
    if (mode != PageMode::None) std::printf("pages %lld\n", pages);
    if (chapters >= 0) std::printf("chapters %lld\n", chapters);
    std::fputs(timing.c_str(), stdout);
  } else {
    for (std::size_t i = 0; i < entries.size(); ++i) {
      std::printf("%zu\t%.2f\t%s\n", i, entries[i].percent, entries[i].name.c_str());
    }
    std::fwrite(pagesOut.data(), 1, pagesOut.size(), stdout);
  }
  return std::fflush(stdout) == 0 ? 0 : 1;
}
