#include "base/Files.h"
#include "base/FileCopy.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <climits>
#include <cstring>
#include <fstream>
#include <map>
#include <mutex>
#include <random>
#include <sstream>
#include <vector>

#include "base/Clock.h"
#include "base/Log.h"
#include "base/TextCodec.h"

namespace base {

namespace {
std::atomic<testing::AtomicWriteFault> gFault{testing::AtomicWriteFault::None};

std::string errnoText() { return std::strerror(errno); }

bool writeAll(int fd, std::string_view data) {
  const char* p = data.data();
  size_t left = data.size();
  while (left > 0) {
    ssize_t n = ::write(fd, p, left);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    p += n;
    left -= static_cast<size_t>(n);
  }
  return true;
}

std::string uniqueSuffix() {
  static std::atomic<uint64_t> counter{0};
  std::random_device rd;
  return std::to_string(::getpid()) + "." + std::to_string(++counter) + "." + std::to_string(rd() % 100000);
}

// The longest name a file in `folder` may have (bytes): the file system's own limit, at most NAME_MAX.
size_t nameLimit(const fs::path& folder) {
  const long limit = ::pathconf(folder.empty() ? "." : folder.c_str(), _PC_NAME_MAX);
  return limit >= 64 && limit < NAME_MAX ? static_cast<size_t>(limit) : NAME_MAX;
}

// The temporary an atomic write of the file `name` in `folder` writes before it takes that name:
// ".<name>.tmp-<pid>.<n>.<r>" (the sweep of interrupted writes reads the process id back), `name`
// cut at a character's boundary where the whole would pass the folder's limit on a name (a legal
// name of 255 bytes has a temporary too).
fs::path temporaryBeside(const fs::path& folder, const std::string& name) {
  const std::string tail = ".tmp-" + uniqueSuffix();
  return folder / ("." + utf8Prefix(name, nameLimit(folder) - 1 - tail.size()) + tail);
}

void fsyncFolder(const fs::path& folder) {
  int fd = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd >= 0) {
    ::fsync(fd);
    ::close(fd);
  }
}

// The records whose last write failed, each with the order of its first failure and why.
struct UnsavedNotes {
  std::mutex m;
  std::map<fs::path, std::pair<uint64_t, std::string>> byPath;
  uint64_t failures = 0;
  std::atomic<bool> any{false};
};

// Never destroyed: a write on a worker may come after the destructors of statics began.
UnsavedNotes& unsavedNotes() {
  static auto* notes = new UnsavedNotes;
  return *notes;
}

void noteUnsaved(const fs::path& path, const std::string& why) {
  auto& notes = unsavedNotes();
  std::lock_guard<std::mutex> lock(notes.m);
  notes.byPath.try_emplace(path, notes.failures++, why);
  notes.any = true;
}

void noteSaved(const fs::path& path) {
  auto& notes = unsavedNotes();
  if (!notes.any) return;
  std::lock_guard<std::mutex> lock(notes.m);
  notes.byPath.erase(path);
  notes.any = !notes.byPath.empty();
}

// Makes the folder a file is written into; else logs why not, and answers it.
std::optional<std::string> folderFor(const fs::path& file) {
  const fs::path folder = file.parent_path();
  std::error_code ec;
  if (folder.empty() || fs::is_directory(folder, ec)) return std::nullopt;
  fs::create_directories(folder, ec);
  if (!ec || fs::is_directory(folder)) return std::nullopt;
  logError("cannot create folder " + folder.string() + ": " + ec.message());
  return ec.message();
}
}  // namespace

namespace testing {
void setAtomicWriteFault(AtomicWriteFault fault) { gFault = fault; }
}  // namespace testing

std::optional<UnsavedRecords> unsavedRecords() {
  auto& notes = unsavedNotes();
  std::lock_guard<std::mutex> lock(notes.m);
  if (notes.byPath.empty()) return std::nullopt;
  auto first = notes.byPath.begin();
  for (auto it = notes.byPath.begin(); it != notes.byPath.end(); ++it)
    if (it->second.first < first->second.first) first = it;
  return UnsavedRecords{first->first, first->second.second, notes.byPath.size()};
}

void forgetUnsavedRecords() {
  auto& notes = unsavedNotes();
  std::lock_guard<std::mutex> lock(notes.m);
  notes.byPath.clear();
  notes.any = false;
}

std::string describeUnsavedRecords(const UnsavedRecords& unsaved, const fs::path& home) {
  fs::path named = unsaved.first;
  if (!home.empty()) {
    const fs::path inside = unsaved.first.lexically_normal().lexically_relative(home.lexically_normal());
    if (!inside.empty() && *inside.begin() != "..") named = inside;
  }
  std::string line = "not saved: " + named.string() + " (" + unsaved.why + ")";
  if (unsaved.count > 1) {
    const size_t more = unsaved.count - 1;
    line += " and " + std::to_string(more) + (more == 1 ? " more record" : " more records");
  }
  return line;
}

bool writeFileAtomically(const fs::path& path, std::string_view data, Saved kind) {
  const auto failed = [&path, kind](const std::string& why) {
    if (kind == Saved::Record) noteUnsaved(path, why);
    return false;
  };
  if (auto why = folderFor(path)) return failed(*why);
  const fs::path folder = path.parent_path();
  const fs::path temp = temporaryBeside(folder, path.filename().string());
  const auto fault = gFault.load();

  int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
  if (fd < 0) {
    const std::string why = errnoText();
    logError("cannot write " + path.string() + ": " + why);
    return failed(why);
  }
  // The step that failed: its errno, or -1 for an injected fault.
  int error = 0;
  if (fault == testing::AtomicWriteFault::Write)
    error = -1;
  else if (!writeAll(fd, data))
    error = errno;
  if (error == 0 && fault == testing::AtomicWriteFault::Fsync)
    error = -1;
  else if (error == 0 && ::fsync(fd) != 0)
    error = errno;
  if (::close(fd) != 0 && error == 0) error = errno;
  if (error == 0 && fault == testing::AtomicWriteFault::Rename)
    error = -1;
  else if (error == 0 && ::rename(temp.c_str(), path.c_str()) != 0)
    error = errno;
  if (error != 0) {
    const std::string why = error < 0 ? std::string("injected fault") : std::string(std::strerror(error));
    logError("cannot write " + path.string() + ": " + why);
    ::unlink(temp.c_str());
    return failed(why);
  }
  fsyncFolder(folder);
  noteSaved(path);
  return true;
}

bool copyFileAtomically(const fs::path& from, const fs::path& to, const std::function<bool()>& stopped) {
  const int in = openRegularFile(from);
  if (in < 0) {
    logError("cannot copy " + from.string() + ": " + errnoText());
    return false;
  }
  if (auto why = folderFor(to)) {
    ::close(in);
    noteUnsaved(to, *why);
    return false;
  }
  const fs::path folder = to.parent_path();
  const fs::path temp = temporaryBeside(folder, to.filename().string());
  int out = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
  // Why the copy failed, and whether on the side that writes (the copy not saved) or that reads.
  int error = out < 0 ? errno : 0;
  bool writing = true;
  // Whether the caller gave the copy up (asked before each piece and before the rename).
  bool givenUp = false;
  const auto isStopped = [&stopped] { return stopped && stopped(); };
  std::vector<char> buffer(out >= 0 ? 1 << 20 : 0);
  while (error == 0 && !(givenUp = isStopped())) {
    const ssize_t n = ::read(in, buffer.data(), buffer.size());
    if (n < 0 && errno == EINTR) continue;
    if (n == 0) break;
    if (n < 0) {
      error = errno;
      writing = false;
    } else if (!writeAll(out, std::string_view(buffer.data(), static_cast<size_t>(n)))) {
      error = errno;
    }
  }
  if (!givenUp && error == 0 && ::fsync(out) != 0) error = errno;
  if (out >= 0 && ::close(out) != 0 && error == 0) error = errno;
  ::close(in);
  if (!givenUp && error == 0) givenUp = isStopped();
  if (givenUp) {
    ::unlink(temp.c_str());
    return false;
  }
  if (error == 0 && ::rename(temp.c_str(), to.c_str()) != 0) error = errno;
  if (error != 0) {
    const std::string why = std::strerror(error);
    logError("cannot copy " + from.string() + " to " + to.string() + ": " + why);
    if (out >= 0) ::unlink(temp.c_str());
    if (writing) noteUnsaved(to, why);
    return false;
  }
  fsyncFolder(folder);
  noteSaved(to);
  return true;
}

bool writeFile(const fs::path& path, std::string_view data) {
  const fs::path folder = path.parent_path();
  if (!folder.empty() && !createDirectories(folder)) return false;
  int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0 || !writeAll(fd, data)) {
    logError("cannot write " + path.string() + ": " + errnoText());
    if (fd >= 0) ::close(fd);
    return false;
  }
  ::close(fd);
  return true;
}

namespace {
// The file `path` names, its symbolic links followed as an open follows them (at most 40): `path`
// itself when it is no link, else the last link's target, which may not exist yet. Nullopt, errno
// set, when a link cannot be read or leads on too far.
std::optional<fs::path> followLinks(fs::path path) {
  for (int hops = 0; hops < 40; ++hops) {
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0) return errno == ENOENT ? std::optional<fs::path>(path) : std::nullopt;
    if (!S_ISLNK(st.st_mode)) return path;
    std::string target(PATH_MAX, '\0');
    const ssize_t n = ::readlink(path.c_str(), target.data(), target.size());
    if (n < 0) return std::nullopt;
    target.resize(static_cast<size_t>(n));
    const fs::path next(target);
    path = next.is_absolute() ? next : path.parent_path() / next;
  }
  errno = ELOOP;
  return std::nullopt;
}

// Whether `data` is larger than a file of this process may grow (the file-size limit, ulimit -f):
// a write past it would end the process (SIGXFSZ) with the temporary left behind.
bool pastFileSizeLimit(std::string_view data) {
  struct rlimit limit {};
  return ::getrlimit(RLIMIT_FSIZE, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY && data.size() > limit.rlim_cur;
}
}  // namespace

bool writeNamedFile(const fs::path& path, std::string_view data) {
  const fs::path folder = path.parent_path();
  if (!folder.empty() && !createDirectories(folder)) return false;
  const auto cannot = [&path](int error) {
    logError("cannot write " + path.string() + ": " + std::strerror(error));
    return false;
  };
  const auto file = followLinks(path);
  if (!file) return cannot(errno);
  // A file there is replaced only when it is a regular file this user may write (opened for that,
  // never cut); the new one takes its permission bits, and its owner where this user may give it.
  struct stat st {};
  const bool replacing = ::stat(file->c_str(), &st) == 0;
  if (replacing && S_ISREG(st.st_mode)) {
    // Non-blocking for the open alone, and checked again once open: the path may have changed.
    const int fd = ::open(file->c_str(), O_WRONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0) return cannot(errno);
    if (::fstat(fd, &st) != 0) st.st_mode = 0;
    ::close(fd);
  }
  if (replacing && !S_ISREG(st.st_mode)) {
    logError("refused to write " + path.string() + ": not a regular file");
    return false;
  }
  if (pastFileSizeLimit(data)) return cannot(EFBIG);
  // Written whole beside it, then renamed over it: a failure leaves the file there as it was.
  const std::string name = file->filename().string();
  const fs::path temp = temporaryBeside(file->parent_path(), name);
  const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0644);
  if (fd < 0) return cannot(errno);
  int error = 0;
  if (replacing) {
    if (::fchown(fd, st.st_uid, st.st_gid) != 0) {
      // another user's file this user may write: the new one is this user's
    }
    if (::fchmod(fd, st.st_mode & 0777) != 0) error = errno;
  }
  if (error == 0 && !writeAll(fd, data)) error = errno;
  if (error == 0 && ::fsync(fd) != 0) error = errno;
  if (::close(fd) != 0 && error == 0) error = errno;
  if (error == 0 && ::rename(temp.c_str(), file->c_str()) != 0) error = errno;
  if (error != 0) {
    ::unlink(temp.c_str());
    return cannot(error);
  }
  fsyncFolder(file->parent_path());
  return true;
}

std::optional<std::string> readFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  std::ostringstream ss;
  ss << in.rdbuf();
  if (in.bad()) return std::nullopt;
  return ss.str();
}

std::optional<fs::path> setAsideBrokenFile(const fs::path& path) {
  for (int n = 1; n < 1000; ++n) {
    fs::path aside = path;
    aside += ".broken-" + std::to_string(n);
    std::error_code ec;
    if (fs::exists(aside, ec)) continue;
    fs::rename(path, aside, ec);
    if (ec) {
      logError("cannot set aside " + path.string() + ": " + ec.message());
      return std::nullopt;
    }
    logError("unreadable file set aside: " + path.string() + " -> " + aside.filename().string());
    return aside;
  }
  return std::nullopt;
}

bool isRegularFile(const fs::path& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

int openRegularFile(const fs::path& path) {
  // Non-blocking for the open alone: a pipe would wait there for a writer.
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
  if (fd < 0) return -1;
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    errno = EINVAL;
    return -1;
  }
  ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  return fd;
}

std::optional<std::string> readRegularFile(const fs::path& path, size_t maxBytes) {
  const int fd = openRegularFile(path);
  if (fd < 0) return std::nullopt;
  std::string text;
  char buffer[65536];
  for (;;) {
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      const int error = errno;
      ::close(fd);
      if (n == 0) return text;
      errno = error;
      return std::nullopt;
    }
    // A file that grew past the bound since it was sized is refused all the same.
    if (static_cast<size_t>(n) > maxBytes - text.size()) {
      ::close(fd);
      errno = EFBIG;
      return std::nullopt;
    }
    text.append(buffer, static_cast<size_t>(n));
  }
}

std::string whyNotReadRegularFile(int error, const std::string& tooLarge) {
  if (error == EINVAL) return "not a regular file (a pipe, a device or a socket)";
  if (error == EFBIG) return tooLarge;
  return "cannot read it (" + std::string(std::strerror(error)) + ")";
}

namespace {
// The process id written after `marker` in `name` (digits up to a non-digit), or 0.
pid_t processIdAfter(const std::string& name, std::string_view marker) {
  const auto at = name.rfind(marker);
  if (at == std::string::npos || at == 0) return 0;
  size_t end = at + marker.size();
  std::string digits;
  while (end < name.size() && name[end] >= '0' && name[end] <= '9') digits += name[end++];
  if (digits.empty() || digits.size() > 9) return 0;
  return static_cast<pid_t>(std::stol(digits));
}

// The writer's process id of an atomic write's temporary (".<name>.tmp-<pid>.<n>.<r>") or of
// an upload still arriving (".upload-<pid>-<n>.part"), or 0.
pid_t temporaryWriter(const std::string& name) {
  if (name.empty() || name[0] != '.') return 0;
  if (name.rfind(".upload-", 0) == 0 && name.size() > 5 && name.compare(name.size() - 5, 5, ".part") == 0)
    return processIdAfter(name, "d-");  // ".upload-" begins the name: its last letter and "-" mark the id
  return processIdAfter(name, ".tmp-");
}

bool processRuns(pid_t pid) { return ::kill(pid, 0) == 0 || errno == EPERM; }
}  // namespace

int sweepStaleTemporaries(const fs::path& folder) {
  std::vector<fs::path> stale;
  walkFolder(folder, [&](const fs::path& p, bool isDir) {
    if (isDir) return;
    const pid_t writer = temporaryWriter(p.filename().string());
    if (writer > 0 && writer != ::getpid() && !processRuns(writer)) stale.push_back(p);
  });
  int removed = 0;
  for (const auto& p : stale) {
    std::error_code ec;
    if (fs::remove(p, ec)) ++removed;
  }
  if (removed > 0)
    logInfo("removed " + std::to_string(removed) + " temporaries of interrupted writes below " + folder.string());
  return removed;
}

int sweepLeftoversOfDeadProcesses(const fs::path& folder, std::string_view marker) {
  std::error_code ec;
  int removed = 0;
  std::vector<fs::path> stale;
  for (const auto& entry : fs::directory_iterator(folder, ec)) {
    const pid_t owner = processIdAfter(entry.path().filename().string(), marker);
    if (owner > 0 && owner != ::getpid() && !processRuns(owner)) stale.push_back(entry.path());
  }
  for (const auto& p : stale)
    if (removeTree(p, folder)) ++removed;
  if (removed > 0)
    logInfo("removed " + std::to_string(removed) + " leftovers of interrupted work in " + folder.string());
  return removed;
}

bool fileExists(const fs::path& path) {
  std::error_code ec;
  return fs::exists(path, ec);
}

bool isDirectory(const fs::path& path) {
  std::error_code ec;
  return fs::is_directory(path, ec);
}

bool createDirectories(const fs::path& path) {
  std::error_code ec;
  if (fs::is_directory(path, ec)) return true;
  fs::create_directories(path, ec);
  if (ec && !fs::is_directory(path)) {
    logError("cannot create folder " + path.string() + ": " + ec.message());
    return false;
  }
  return true;
}

uint64_t fileSize(const fs::path& path) {
  std::error_code ec;
  auto st = fs::symlink_status(path, ec);
  if (ec) return 0;
  if (fs::is_regular_file(st)) return fs::file_size(path, ec);
  if (!fs::is_directory(st)) return 0;
  uint64_t total = 0;
  walkFolder(path, [&](const fs::path& p, bool isDir) {
    std::error_code e;
    if (!isDir && fs::is_regular_file(fs::symlink_status(p, e))) total += fs::file_size(p, e);
  });
  return total;
}

void walkFolder(const fs::path& folder, const std::function<void(const fs::path&, bool isDir)>& visit) {
  std::error_code ec;
  fs::recursive_directory_iterator it(folder, fs::directory_options::skip_permission_denied, ec);
  if (ec) return;
  for (auto end = fs::recursive_directory_iterator(); it != end; it.increment(ec)) {
    if (ec) break;
    bool dir = it->is_directory(ec) && !it->is_symlink(ec);
    visit(it->path(), dir);
  }
}

namespace {
// True when `path` equals or lies below `root`, compared on normalised absolute paths
// with a trailing separator, so "/a/bc" is not inside "/a/b".
bool isInside(const fs::path& path, const fs::path& root, bool allowEqual) {
  std::error_code ec;
  fs::path p = fs::weakly_canonical(fs::absolute(path, ec), ec).lexically_normal();
  fs::path r = fs::weakly_canonical(fs::absolute(root, ec), ec).lexically_normal();
  std::string ps = p.string(), rs = r.string();
  while (ps.size() > 1 && ps.back() == '/') ps.pop_back();
  while (rs.size() > 1 && rs.back() == '/') rs.pop_back();
  if (ps == rs) return allowEqual;
  return ps.rfind(rs + "/", 0) == 0;
}
}  // namespace

bool removeTree(const fs::path& path, const fs::path& root, bool allowRoot) {
  if (path.empty() || root.empty() || !isInside(path, root, allowRoot)) {
    logError("refusing to remove " + path.string() + " outside " + root.string());
    return false;
  }
  std::error_code ec;
  fs::remove_all(path, ec);
  if (ec) {
    logError("cannot remove " + path.string() + ": " + ec.message());
    return false;
  }
  return true;
}

bool moveFile(const fs::path& from, const fs::path& to) {
  std::error_code ec;
  if (!to.parent_path().empty()) createDirectories(to.parent_path());
  fs::rename(from, to, ec);
  if (ec) {
    logError("cannot move " + from.string() + " to " + to.string() + ": " + ec.message());
    return false;
  }
  return true;
}

}  // namespace base
