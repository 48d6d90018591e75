#include "Launch.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <charconv>
#include <clocale>
#include <cmath>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

#include "Shell/AppDelegate.h"
#include "Shell/Registration.h"
#include "base/Clock.h"
#include "base/Dispatch.h"
#include "base/Files.h"
#include "base/FolderLock.h"
#include "base/Json.h"
#include "base/Log.h"
#include "base/RunLoop.h"
#include "base/Sandbox.h"
#include "base/Settings.h"
#include "base/UserDefaults.h"
#include "gfx/FontRegistry.h"
#include "host/Exit.h"
#include "host/HeadlessHost.h"
#include "host/Script.h"
#include "host/WindowHost.h"
#include "svc/Push.h"
#include "ui/Application.h"
#include "ui/Device.h"
#include "ui/Window.h"

namespace launch {
namespace {

namespace fs = std::filesystem;

// The screen's bounds: its sides in points and its scale.
constexpr double kMinSide = 100, kMaxSide = 4000, kMinScale = 1, kMaxScale = 4;
constexpr double kMaxRunSeconds = 3600;

// A number written whole ("2", "0.5", "1e3"): no sign, nothing after it, finite.
std::optional<double> decimal(std::string_view text) {
  if (text.empty() || !std::isdigit(static_cast<unsigned char>(text.front()))) return std::nullopt;
  double value = 0;
  const char* end = text.data() + text.size();
  auto [at, ec] = std::from_chars(text.data(), end, value);
  if (ec != std::errc() || at != end || !std::isfinite(value)) return std::nullopt;
  return value;
}

// "WxH" or "WxH@SCALE" (scale 2 when left out), within the screen's bounds; else what is wrong.
std::optional<std::string> parseSize(const std::string& text, gfx::Size& size, double& scale) {
  const std::string_view t(text);
  const size_t x = t.find_first_of("xX");
  const size_t at = t.find('@');
  std::optional<double> w, h, s = 2;
  if (x != std::string_view::npos && (at == std::string_view::npos || at > x)) {
    w = decimal(t.substr(0, x));
    h = decimal(t.substr(x + 1, at == std::string_view::npos ? std::string_view::npos : at - x - 1));
    if (at != std::string_view::npos) s = decimal(t.substr(at + 1));
  }
  if (!w || !h || !s) return "--size " + text + ": not WxH or WxH@SCALE (as 375x667@2)";
  if (*w < kMinSide || *h < kMinSide || *w > kMaxSide || *h > kMaxSide || *s < kMinScale || *s > kMaxScale)
    return "--size " + text + ": the width and height are 100 to 4000 points, the scale 1 to 4";
  size = {*w, *h};
  scale = *s;
  return std::nullopt;
}

std::string errnoText(int error) { return std::strerror(error); }

// Why `folder` cannot be a folder the program writes in, or nullopt: it is a folder this user can
// write in, or can be made (the nearest of its parents that exists is such a folder). Names the
// part of the path that is wrong, unless that is `subject` itself.
std::optional<std::string> unusableFolder(const fs::path& folder, const fs::path& subject) {
  for (fs::path at = folder;; at = at.parent_path()) {
    const bool itself = at == subject;
    struct stat st {};
    if (::stat(at.c_str(), &st) == 0) {
      if (!S_ISDIR(st.st_mode)) return itself ? std::string("not a folder") : at.string() + " is not a folder";
      if (::access(at.c_str(), W_OK | X_OK) != 0) {
        const std::string why = " (" + errnoText(errno) + ")";
        return (itself ? std::string("cannot write in it") : "cannot make it in " + at.string()) + why;
      }
      return std::nullopt;
    }
    // A missing part, or a file where a folder should be: look further up.
    const int error = errno;
    if (error != ENOENT && error != ENOTDIR) return "cannot reach " + at.string() + " (" + errnoText(error) + ")";
    if (at == at.parent_path()) return "cannot reach " + at.string();
  }
}

// Why a picture cannot be written at `file`, or nullopt: a regular file this user can write in a
// folder this user can write in, or a name in a folder that exists or can be made.
std::optional<std::string> unwritableFile(const fs::path& file) {
  struct stat st {};
  if (::stat(file.c_str(), &st) == 0) {
    if (S_ISDIR(st.st_mode)) return std::string("a folder, not a file");
    if (!S_ISREG(st.st_mode)) return std::string("not a regular file (a pipe, a device or a socket)");
    if (::access(file.c_str(), W_OK) != 0) {
      const int error = errno;
      return "cannot write it (" + errnoText(error) + ")";
    }
    // The picture is written beside the file it replaces, then renamed over it.
    std::error_code ec;
    const fs::path folder = fs::canonical(file, ec).parent_path();
    if (!ec && ::access(folder.c_str(), W_OK | X_OK) != 0) {
      const int error = errno;
      return "cannot write in its folder " + folder.string() + " (" + errnoText(error) + ")";
    }
    return std::nullopt;
  }
  const int error = errno;
  if (error != ENOENT && error != ENOTDIR) return "cannot reach it (" + errnoText(error) + ")";
  std::error_code ec;
  const fs::path whole = fs::absolute(file, ec);
  if (ec) return "cannot resolve it: " + ec.message();
  return unusableFolder(whole.parent_path(), whole);
}

// The most a push payload file holds (a payload is a few hundred bytes): a larger one is refused
// unread.
constexpr size_t kMaxPayloadBytes = size_t{1} << 20;
constexpr const char* kPayloadTooLarge = "over 1 MiB (a payload holds at most 1 MiB)";

// Why a file to be read cannot be, before reading it: missing, a folder, anything else that is
// no regular file (a pipe would wait for a writer, a device never end), or over `maxBytes`
// (`tooLarge` says so). A stat, which never waits.
std::optional<std::string> unreadableFile(const fs::path& file, size_t maxBytes, const char* tooLarge) {
  struct stat st {};
  if (::stat(file.c_str(), &st) != 0) {
    const int error = errno;
    if (error == ENOENT || error == ENOTDIR) return std::string("no such file");
    return "cannot reach it (" + errnoText(error) + ")";
  }
  if (S_ISDIR(st.st_mode)) return std::string("a folder, not a file");
  if (!S_ISREG(st.st_mode)) return std::string("not a regular file (a pipe, a device or a socket)");
  if (static_cast<unsigned long long>(st.st_size) > maxBytes) return std::string(tooLarge);
  return std::nullopt;
}

// Whether `target` (a picture to be written) is the file `read` (given to be read), whatever
// their names: the same device and inode. A target that does not exist yet is no file read.
bool sameFile(const fs::path& target, const fs::path& read) {
  struct stat t {};
  struct stat r {};
  return ::stat(target.c_str(), &t) == 0 && ::stat(read.c_str(), &r) == 0 && t.st_dev == r.st_dev &&
         t.st_ino == r.st_ino;
}

// Which file the command reads a picture written at `target` would replace ("the script of
// --input s.txt"), or nullopt.
std::optional<std::string> readFileAt(const fs::path& target, const Options& o) {
  if (o.input && sameFile(target, *o.input)) return "the script of --input " + *o.input;
  if (o.push && sameFile(target, *o.push)) return "the payload of --push " + *o.push;
  if (o.file && sameFile(target, *o.file)) return "the handed-over file " + *o.file;
  return std::nullopt;
}

// The data folder: --home, else the one the environment names (none when it names none).
std::optional<fs::path> dataFolder(const Options& o) {
  const auto folder = o.home ? std::optional<fs::path>(*o.home) : base::Sandbox::environmentHome();
  if (!folder) return std::nullopt;
  std::error_code ec;
  auto absolute = fs::absolute(*folder, ec);
  return ec ? *folder : absolute;
}

// `path` without a closing separator ("/a/b/" is "/a/b").
fs::path withoutClosingSeparator(fs::path path) {
  if (path.has_relative_path() && path.filename().empty()) path = path.parent_path();
  return path;
}

// `path` made absolute with its symbolic links and ".." resolved as far as it exists; the rest,
// which the program would make, as written (lexically normal).
fs::path resolvedPath(const fs::path& path) {
  std::error_code ec;
  const fs::path absolute = fs::absolute(path, ec);
  if (ec) return withoutClosingSeparator(path.lexically_normal());
  const fs::path resolved = fs::weakly_canonical(absolute, ec);
  return withoutClosingSeparator(ec ? absolute.lexically_normal() : resolved);
}

// What a refusal says of a picture that would land in the data folder `folder`, naming the folder
// by its resolved path.
std::string insideDataFolderRefusal(const fs::path& folder) {
  return "lies inside the data folder " + resolvedPath(folder).string() +
         " (a picture is never written among the program's records and books)";
}

// Why a picture written at `target` would land among the records and books of the data folder
// `folder` (the folder itself or anything in it, whatever names lead there: the resolved paths, and
// once the data folder exists the folders themselves, by device and inode, so that a bind mount of
// it or of a folder in it counts), or nullopt.
std::optional<std::string> insideDataFolder(const fs::path& target, const fs::path& folder) {
  const fs::path file = resolvedPath(target);
  const fs::path home = resolvedPath(folder);
  const bool inside = std::mismatch(home.begin(), home.end(), file.begin(), file.end()).first == home.end() ||
                      base::namedFileLandsIn(target, folder);
  if (!inside) return std::nullopt;
  return insideDataFolderRefusal(folder);
}

// How a refusal names the data folder: as --home gave it, else whole.
std::string folderNamed(const Options& o, const fs::path& folder) {
  return o.home ? "--home " + *o.home : "the data folder " + folder.string();
}

// The deepest folder the program makes in its data folder (the fonts the reader took in; the
// command-line checks hold it to a fresh home's), and a name there as long as the longest it
// writes (the temporary of an atomic write), shaped as such a temporary: the sweep of a start
// removes it if a run is killed in the middle of its trial.
constexpr const char* kDeepestFolder = "Library/Application Support/ReadCore/TTFFont/localFont";
std::string trialName() { return ".data-folder-trial.json.tmp-" + std::to_string(::getpid()) + ".0.00000"; }

void removeFolders(const std::vector<fs::path>& made) {
  for (auto it = made.rbegin(); it != made.rend(); ++it) ::rmdir(it->c_str());
}

// Why nothing can be written at the deepest path the program makes in `home` (an errno), or 0:
// a file is written there and removed again. The folders made for it stay when it was written.
int trialWrite(const fs::path& home) {
  int error = 0;
  const auto made = base::createPrivateDirectories(home / kDeepestFolder, error);
  if (error != 0) return error;
  const fs::path file = home / kDeepestFolder / trialName();
  const int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (fd < 0) {
    error = errno;
  } else {
    constexpr std::string_view kBytes = "{\"trial\": true}\n";
    errno = 0;
    if (::write(fd, kBytes.data(), kBytes.size()) != static_cast<ssize_t>(kBytes.size())) error = errno ? errno : EIO;
    if (::close(fd) != 0 && error == 0) error = errno;
    ::unlink(file.c_str());
  }
  if (error != 0) removeFolders(made);
  return error;
}

// The room a first start takes on its disk, measured on a file system of 4 KiB blocks: a fresh
// home with the starter library and its covers, the servers answering, holds 60 KiB in 30 files
// and folders at the most along the way. A start asks for a margin over that, since the run that
// follows writes its records beside them (a book's contents, its positions, the covers it shows);
// on larger blocks each file takes more, and the bytes asked for grow with the block.
constexpr uint64_t kStartRoomBytes = uint64_t{1} << 20;
constexpr uint64_t kStartRoomFiles = 128;

std::string kibibytes(uint64_t bytes) { return std::to_string(bytes / 1024) + " KiB"; }

// Why the disk the data folder is on (or is to be made on) has too little room for a start, or
// nullopt: the free bytes and files an unprivileged user may take (statvfs's f_bavail, f_favail)
// of its nearest part that exists. A file system that counts no files (f_files 0) sets no limit
// to them. One that cannot be asked is left to the trial write.
std::optional<std::string> tooLittleRoom(const fs::path& home) {
  struct statvfs disk {};
  for (fs::path at = home; ::statvfs(at.c_str(), &disk) != 0; at = at.parent_path()) {
    if ((errno != ENOENT && errno != ENOTDIR) || at == at.parent_path()) return std::nullopt;
  }
  const uint64_t block = disk.f_frsize != 0 ? disk.f_frsize : disk.f_bsize;
  const uint64_t needBytes = kStartRoomBytes * std::max<uint64_t>(1, block / 4096);
  const uint64_t freeBytes = static_cast<uint64_t>(disk.f_bavail) * block;
  const bool countsFiles = disk.f_files != 0;
  if (freeBytes >= needBytes && (!countsFiles || disk.f_favail >= kStartRoomFiles)) return std::nullopt;
  std::string free = kibibytes(freeBytes);
  if (countsFiles) free += " and " + std::to_string(disk.f_favail) + " files";
  return "too little room on its disk (" + free + " free; a start needs " + kibibytes(needBytes) +
         (countsFiles ? " and " + std::to_string(kStartRoomFiles) + " files" : std::string()) + ")";
}

// The status a run ends with once its end has written what it keeps: `status`, but 1 when a
// record could not be saved (a run that did what it was asked but lost a record did not succeed),
// said in the run's last line: the first record left unsaved, why, and how many more there are.
int statusWithUnsavedRecords(int status, const char* program, const fs::path& home) {
  const auto unsaved = base::unsavedRecords();
  if (!unsaved) return status;
  std::fprintf(stderr, "%s: %s\n", program, base::describeUnsavedRecords(*unsaved, home).c_str());
  return status == 0 ? 1 : status;
}

// Makes the data folder when it is missing (closed to group and others), takes its lock and tries
// a write at the deepest path the program makes in it; the lock is then held until the program
// ends. Else the refusal and its status: 1 when another program holds the folder, 2 when it cannot
// be made or written in or its lock file cannot be used (named). A refusal leaves nothing it made.
std::optional<std::pair<std::string, int>> claimDataFolder(const fs::path& home, const std::string& named) {
  int error = 0;
  const auto made = base::createPrivateDirectories(home, error);
  if (error != 0) return std::pair(named + ": cannot make it (" + errnoText(error) + ")", 2);
  base::FolderLock lock;
  switch (lock.take(home)) {
    case base::FolderLock::Result::Held:
      return std::pair(named + ": in use by " + base::FolderLock::describeProcess(lock.holder()), 1);
    case base::FolderLock::Result::Failed:
      removeFolders(made);
      if (!lock.fileFault().empty()) return std::pair(named + ": " + lock.fileFault(), 2);
      return std::pair(named + ": cannot write in it (" + errnoText(lock.error()) + ")", 2);
    case base::FolderLock::Result::Taken:
      break;
  }
  if (const int trial = trialWrite(home); trial != 0) {
    lock.release(lock.madeFile());
    removeFolders(made);
    return std::pair(named + ": cannot write in it (" + errnoText(trial) + ")", 2);
  }
  lock.holdUntilExit();
  return std::nullopt;
}

std::string fileURL(const std::string& path) {
  std::error_code ec;
  auto absolute = std::filesystem::absolute(path, ec);
  return "file://" + (ec ? path : absolute.string());
}

// The file descriptor a benchmark reads this run's figures from (the setting "bench_report_fd",
// PELMARO_BENCH_REPORT_FD), else -1: a headless run then draws its first frame as soon as the
// application has launched and reports when that was, and reports its resident memory at the end.
int benchReportFd() {
  const double fd = base::Settings::number("bench_report_fd", -1);
  return fd >= 0 && fd < 1024 ? static_cast<int>(fd) : -1;
}

void benchReport(int fd, const std::string& name, long long value) {
  if (fd < 0) return;
  const std::string line = name + " " + std::to_string(value) + "\n";
  [[maybe_unused]] ssize_t n = ::write(fd, line.data(), line.size());
}

long long monotonicNs() {
  timespec ts{};
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<long long>(ts.tv_sec) * 1000000000LL + ts.tv_nsec;
}

long long residentKb() {
  std::ifstream in("/proc/self/status");
  std::string line;
  while (std::getline(in, line)) {
    if (line.rfind("VmRSS:", 0) == 0) return std::strtoll(line.c_str() + 6, nullptr, 10);
  }
  return -1;
}

}  // namespace

const char* const kUsage =
    "[--home DIR] [--size WxH@SCALE] [--screenshot FILE] [--run-seconds N] [--input FILE] [--push FILE] [FILE]";

const char* const kOptionsHelp =
    "  --home DIR           the data folder, made when missing (else $PELMARO_HOME, else\n"
    "                       $XDG_DATA_HOME/pelmaro when that is an absolute path, else\n"
    "                       ~/.local/share/pelmaro, ~ being $HOME or the home the password\n"
    "                       database gives the user); one program at a time uses it\n"
    "  --size WxH@SCALE     the screen in points and its scale (375x667@2 by default): width and\n"
    "                       height 100 to 4000, scale 1 to 4; a shorter side of 768 or more is a pad\n"
    "  --screenshot FILE    run headless on a virtual clock until start-up has settled, then write\n"
    "                       the window as PNG into FILE (a regular file outside the data folder,\n"
    "                       not one the command reads; folders are made)\n"
    "  --run-seconds N      run N seconds of that clock (0 to 3600) in place of waiting for\n"
    "                       start-up to settle\n"
    "  --input FILE         run headless and play the script in FILE once start-up has settled,\n"
    "                       a command a line (tap X Y, drag, type TEXT, wait S, shot FILE, expect\n"
    "                       TEXT, ...; the README lists them); a regular file of at most 1 MiB\n"
    "  --push FILE          deliver the JSON push payload in FILE, at launch or as the setting\n"
    "                       push_delivery says (launch, active, background); a regular file of\n"
    "                       at most 1 MiB\n"
    "  FILE                 a file handed over by another application (this edition does not open\n"
    "                       it, and says so)\n"
    "  -h, --help           this help\n"
    "Without --screenshot or --input a window opens (it needs a display: DISPLAY or\n"
    "WAYLAND_DISPLAY). Any setting of settings.json in the data folder can be overridden by the\n"
    "environment variable PELMARO_<KEY>.\n";

std::optional<std::string> parseOptions(int argc, char** argv, Options& o, const std::function<bool(int& i)>& extra) {
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    if (extra) {
      const int at = i;
      if (extra(i)) {
        if (i >= argc) return a + " needs a value (--help lists the options)";
        continue;
      }
      i = at;
    }
    auto value = [&](std::optional<std::string>& into) -> bool {
      if (i + 1 >= argc) return false;
      into = argv[++i];
      return true;
    };
    bool given = true;
    if (a == "-h" || a == "--help")
      o.help = true;
    else if (a == "--home")
      given = value(o.home);
    else if (a == "--size")
      given = value(o.size);
    else if (a == "--screenshot")
      given = value(o.screenshot);
    else if (a == "--push")
      given = value(o.push);
    else if (a == "--input")
      given = value(o.input);
    else if (a == "--run-seconds") {
      std::optional<std::string> text;
      given = value(text);
      if (given) {
        auto seconds = decimal(*text);
        if (!seconds) return "--run-seconds " + *text + ": not a number of seconds";
        if (*seconds > kMaxRunSeconds) return "--run-seconds " + *text + ": at most 3600 seconds";
        o.runSeconds = *seconds;
      }
    } else if (a.size() > 1 && a[0] == '-')
      return a + ": no such option (--help lists the options)";
    else if (!o.file)
      o.file = a;
    else
      return a + ": one FILE only (" + *o.file + " is the first)";
    if (!given) return a + " needs a value (--help lists the options)";
  }
  return std::nullopt;
}

std::optional<std::string> checkOptions(const Options& o) {
  if (o.home && o.home->empty()) return std::string("--home \"\": the folder's name is empty");
  const auto folder = dataFolder(o);
  if (!folder)
    return std::string(
        "no data folder: neither PELMARO_HOME, an absolute XDG_DATA_HOME, HOME nor the password database names "
        "one (give --home DIR)");
  if (auto why = unusableFolder(*folder, *folder)) return folderNamed(o, *folder) + ": " + *why;
  gfx::Size size;
  double scale = 0;
  if (o.size)
    if (auto why = parseSize(*o.size, size, scale)) return why;
  if (o.screenshot) {
    if (o.screenshot->empty()) return std::string("--screenshot \"\": the file's name is empty");
    // As the picture will be written (its links followed as the system follows them, whatever
    // this system's setting), then as the system resolves the name.
    if (auto why = base::namedFileRefusal(*o.screenshot)) return "--screenshot " + *o.screenshot + ": " + *why;
    if (auto why = unwritableFile(*o.screenshot)) return "--screenshot " + *o.screenshot + ": " + *why;
    if (auto why = insideDataFolder(*o.screenshot, *folder)) return "--screenshot " + *o.screenshot + ": " + *why;
  }
  if (o.input)
    if (auto why = unreadableFile(*o.input, host::kMaxScriptBytes, host::kScriptTooLarge))
      return "--input " + *o.input + ": " + *why;
  if (o.push)
    if (auto why = unreadableFile(*o.push, kMaxPayloadBytes, kPayloadTooLarge))
      return "--push " + *o.push + ": " + *why;
  if (o.screenshot)
    if (auto read = readFileAt(*o.screenshot, o))
      return "--screenshot " + *o.screenshot + ": is " + *read + " (the picture would replace it)";
  return std::nullopt;
}

int run(const Options& o, const char* program, const std::function<bool()>& afterStartup,
        const std::function<void()>& accepted) {
  std::setlocale(LC_ALL, "C.UTF-8");
  auto refuse = [program](const std::string& why, int status) {
    std::fprintf(stderr, "%s: %s\n", program, why.c_str());
    return status;
  };
  // Everything the command line names is checked and read before anything is made.
  if (auto why = checkOptions(o)) return refuse(*why, 2);
  gfx::Size size{375, 667};
  double scale = 2;
  if (o.size) parseSize(*o.size, size, scale);

  host::ParsedScript script;
  if (o.input) {
    script = host::loadScriptFile(*o.input);
    if (script.error) return refuse("--input " + *o.input + ": " + script.error->describe(), 2);
    for (const auto& command : script.commands) {
      if (command.kind != host::ScriptCommand::Kind::Shot) continue;
      const std::string line = "--input " + *o.input + ": line " + std::to_string(command.line) + ": the shot's file ";
      if (auto read = readFileAt(command.text, o))
        return refuse(line + "is " + *read + " (the picture would replace it)", 2);
      if (auto why = insideDataFolder(command.text, *dataFolder(o))) return refuse(line + *why, 2);
      if (auto why = base::namedFileRefusal(command.text)) return refuse(line + command.text + ": " + *why, 2);
    }
  }
  // From here on a picture is refused at its write too when it would land in the data folder,
  // whatever became of its name since these checks.
  base::keepNamedFilesOutOf(*dataFolder(o), insideDataFolderRefusal(*dataFolder(o)));
  std::optional<base::Json> payload;
  if (o.push) {
    auto text = base::readRegularFile(*o.push, kMaxPayloadBytes);
    if (!text) {
      const int error = errno;
      return refuse("--push " + *o.push + ": " + base::whyNotReadRegularFile(error, kPayloadTooLarge), 2);
    }
    payload = base::parseJsonLenient(*text);
    if (!payload || !payload->is_object()) return refuse("--push " + *o.push + ": holds no JSON object", 2);
  }
  const bool headless = o.screenshot || o.input;
  if (!headless && !host::WindowHost::displayNamed())
    return refuse("no display; use --screenshot FILE to run headless", 1);
  // A signal that ends the run only asks for the end; the run ends as on its own (host/Exit.h).
  // In a window SDL turns SIGINT and SIGTERM into the window's close.
  if (headless)
    host::catchEndSignals({SIGINT, SIGTERM, SIGHUP});
  else
    host::catchEndSignals({SIGHUP});

  base::setMainThread();
  const fs::path home = *dataFolder(o);
  base::Sandbox::setHome(home);
  base::Settings::reload();
  base::UserDefaults::reload();
  ui::LaunchOptions launch;
  svc::Push::Delivery delivery = svc::Push::Delivery::Launch;
  if (payload) {
    auto name = base::Settings::string("push_delivery", "launch");
    auto d = svc::Push::deliveryNamed(name);
    if (!d) return refuse("push_delivery \"" + name + "\" is not launch, active or background", 2);
    delivery = *d;
    if (delivery == svc::Push::Delivery::Launch)
      launch.remoteNotification = std::make_shared<const base::Json>(*payload);
  }
  if (o.file) launch.url = fileURL(*o.file);
  if (auto why = tooLittleRoom(home)) return refuse(folderNamed(o, home) + ": " + *why, 2);
  if (auto refusal = claimDataFolder(home, folderNamed(o, home))) return refuse(refusal->first, refusal->second);
  if (accepted) accepted();

  // Every screen draws text: the drawing libraries load and fontconfig reads its configuration
  // on a worker while the application reads its records and builds its first screen.
  gfx::FontRegistry::startInBackground();
  registerImplementations();
  auto& app = ui::Application::shared();
  app.setDelegate(AppDelegate::create());

  auto deliverLater = [&app, &payload, delivery] {
    if (!payload || delivery == svc::Push::Delivery::Launch) return;
    if (delivery == svc::Push::Delivery::Background) app.enterBackground();
    app.receiveRemoteNotification(*payload);
    if (delivery == svc::Push::Delivery::Background) app.enterForeground();
  };

  auto& loop = base::RunLoop::main();
  int status = 0;
  if (o.screenshot || o.input) {
    base::Clock::useVirtual(true);
    auto host = host::HeadlessHost::install();
    // Paced, a slow server never stretches the run beyond its length: the real time spent
    // waiting for it moves the clock on. With the setting "headless_paced" off, the clock
    // stands still while the run waits for its workers and servers, so that what it shows
    // follows from its script alone however busy the machine is (servers that answer promptly).
    host->setPaced(base::Settings::boolean("headless_paced", true));
    // The screen's size chooses the device: 768x1024 is a pad.
    ui::useScreenSize(size.width, size.height, scale);
    app.launch(launch);
    const int reportFd = benchReportFd();
    if (reportFd >= 0) {
      host->render();
      benchReport(reportFd, "first_frame_ns", monotonicNs());
    }
    host->advance(0.5);
    deliverLater();
    auto settle = [&host, &loop] {
      // Settled: the online parameters and other transfers answered (or failed), the
      // animations ran out. All on the virtual clock, paced: a server that never answers, or
      // trickles, holds the run for kSettleSeconds of it at most.
      constexpr double kSettleSeconds = 10;
      for (double spent = 0; spent < kSettleSeconds && !loop.endRequested(); spent += 0.1) {
        if (!loop.isBusy() && !ui::animationsRunning()) break;
        host->advance(0.1);
      }
      host->advance(0.5);
    };
    if (o.runSeconds) {
      host->advance(*o.runSeconds);
    } else {
      settle();
    }
    if (afterStartup && !loop.endRequested()) {
      if (!afterStartup()) {
        status = 1;
      } else {
        settle();
      }
    }
    if (status != 0) {
      // the scene said why
    } else if (loop.endRequested()) {
      // a signal cut the run short: no more of the script, no picture
    } else if (auto failed = host::runScript(*host, script.commands)) {
      std::fprintf(stderr, "%s: %s: %s\n", program, o.input->c_str(), failed->describe().c_str());
      status = 1;
    } else if (loop.endRequested()) {
      // the script stopped where the signal found it: no picture
    } else if (o.screenshot) {
      std::string why;
      if (!host->writePng(*o.screenshot, &why)) {
        std::fprintf(stderr, "%s: could not write the picture %s: %s\n", program, o.screenshot->c_str(), why.c_str());
        status = 1;
      } else {
        std::printf("%s\n", o.screenshot->c_str());
      }
    }
    benchReport(reportFd, "rss_kb", residentKb());
    host::endProgram();
  } else {
    ui::useScreenSize(size.width, size.height, scale);
    auto host = host::WindowHost::create({"Pelmaro", 1});
    if (!host) {
      std::fprintf(stderr, "%s: no display; use --screenshot FILE to run headless\n", program);
      base::shutdown();
      return 1;
    }
    app.launch(launch);
    base::RunLoop::main().post(deliverLater);
    if (afterStartup) base::RunLoop::main().post([afterStartup] { afterStartup(); });
    if (o.runSeconds) {
      double until = base::Clock::now() + *o.runSeconds;
      while (base::Clock::now() < until && host->step(0.05)) {
      }
    } else {
      host->run();
    }
    host::endProgram();
  }
  status = statusWithUnsavedRecords(status, program, home);
  // A run a signal ended ends by that signal, as it did before it was caught.
  host::raiseEndSignal();
  return status;
}

}  // namespace launch
