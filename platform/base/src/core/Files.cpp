#include "base/Files.h"
#include "base/FileCopy.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <climits>
#include <cstring>
#include <deque>
#include <fstream>
#include <map>
#include <mutex>
#include <random>
#include <set>
#include <sstream>
#include <utility>
#include <vector>

#include "base/Clock.h"
#include "base/FolderLock.h"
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

// The longest name a file may have (bytes) by the file system's answer `limit`: at most NAME_MAX.
size_t nameLimitFrom(long limit) { return limit >= 64 && limit < NAME_MAX ? static_cast<size_t>(limit) : NAME_MAX; }

// The same for a file in `folder`, or in the open folder `folder`.
size_t nameLimit(const fs::path& folder) {
  return nameLimitFrom(::pathconf(folder.empty() ? "." : folder.c_str(), _PC_NAME_MAX));
}
size_t nameLimitOf(int folder) { return nameLimitFrom(::fpathconf(folder, _PC_NAME_MAX)); }

// The name of the temporary an atomic write of the file `name` writes before it takes that name:
// ".<name>.tmp-<pid>.<n>.<r>" (kAtomicWriteForm), `name` cut at a character's boundary where the
// whole would pass `limit` (a legal name of 255 bytes has a temporary too).
std::string temporaryNamed(const std::string& name, size_t limit) {
  const std::string tail = ".tmp-" + uniqueSuffix();
  return "." + utf8Prefix(name, limit - 1 - tail.size()) + tail;
}

// The same temporary beside `name` in `folder`, cut to the folder's limit.
fs::path temporaryBeside(const fs::path& folder, const std::string& name) {
  return folder / temporaryNamed(name, nameLimit(folder));
}

// Takes the lock by which a sweep knows that the file or folder `fd` is open on is still being
// worked on. False when a sweep holds it at that moment (and is removing it); true when taken, and
// on a file system that has no locks (where no sweep can take one either).
bool holdForWriter(int fd) {
  int locked;
  while ((locked = ::flock(fd, LOCK_EX | LOCK_NB)) != 0 && errno == EINTR) {
  }
  return locked == 0 || errno != EWOULDBLOCK;
}

// Whether `path` still names the file or folder `fd` is open on.
bool namesOpenFile(const fs::path& path, int fd) {
  struct stat opened {};
  struct stat named {};
  return ::fstat(fd, &opened) == 0 && ::lstat(path.c_str(), &named) == 0 && opened.st_dev == named.st_dev &&
         opened.st_ino == named.st_ino;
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
  int error = 0;
  createPrivateDirectories(folder, error);
  if (error == 0 || fs::is_directory(folder, ec)) return std::nullopt;
  const std::string why = std::strerror(error);
  logError("cannot create folder " + folder.string() + ": " + why);
  return why;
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
  fs::path temp;
  const auto fault = gFault.load();

  const int fd = createHeldFile([&] { return temporaryBeside(folder, path.filename().string()); }, temp);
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
  // Renamed while still open: the lock keeps the sweeps off the temporary until it has its name.
  // (Once fsync has taken the bytes, a close has nothing left to report.)
  if (error == 0 && fault == testing::AtomicWriteFault::Rename)
    error = -1;
  else if (error == 0 && ::rename(temp.c_str(), path.c_str()) != 0)
    error = errno;
  if (error != 0) ::unlink(temp.c_str());
  ::close(fd);
  if (error != 0) {
    const std::string why = error < 0 ? std::string("injected fault") : std::string(std::strerror(error));
    logError("cannot write " + path.string() + ": " + why);
    return failed(why);
  }
  fsyncFolder(folder);
  noteSaved(path);
  return true;
}

bool copyFileAtomically(const fs::path& from, const fs::path& to, const std::function<bool()>& stopped,
                        int* readError) {
  if (readError) *readError = 0;
  const int in = openRegularFile(from);
  if (in < 0) {
    if (readError) *readError = errno;
    logError("cannot copy " + from.string() + ": " + errnoText());
    return false;
  }
  if (auto why = folderFor(to)) {
    ::close(in);
    noteUnsaved(to, *why);
    return false;
  }
  const fs::path folder = to.parent_path();
  fs::path temp;
  const int out = createHeldFile([&] { return temporaryBeside(folder, to.filename().string()); }, temp);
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
      if (readError) *readError = error;
    } else if (!writeAll(out, std::string_view(buffer.data(), static_cast<size_t>(n)))) {
      error = errno;
    }
  }
  if (!givenUp && error == 0 && ::fsync(out) != 0) error = errno;
  ::close(in);
  if (!givenUp && error == 0) givenUp = isStopped();
  // Renamed while still open, as an atomic write is (the lock keeps the sweeps off it).
  if (!givenUp && error == 0 && ::rename(temp.c_str(), to.c_str()) != 0) error = errno;
  if (out >= 0 && (givenUp || error != 0)) ::unlink(temp.c_str());
  if (out >= 0) ::close(out);
  if (givenUp) return false;
  if (error != 0) {
    const std::string why = std::strerror(error);
    logError("cannot copy " + from.string() + " to " + to.string() + ": " + why);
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
// A file descriptor, closed with its holder.
class OwnedFd {
 public:
  OwnedFd() = default;
  explicit OwnedFd(int fd) : fd_(fd) {}
  OwnedFd(OwnedFd&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}
  OwnedFd& operator=(OwnedFd&& other) noexcept {
    if (this != &other) {
      reset();
      fd_ = std::exchange(other.fd_, -1);
    }
    return *this;
  }
  OwnedFd(const OwnedFd&) = delete;
  OwnedFd& operator=(const OwnedFd&) = delete;
  ~OwnedFd() { reset(); }
  int get() const { return fd_; }
  explicit operator bool() const { return fd_ >= 0; }
  int release() { return std::exchange(fd_, -1); }
  void reset() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
  }

 private:
  int fd_ = -1;
};

// A folder reached, held open as a place (O_PATH): a walk goes on from it, and every later step
// (the checks, the temporary, the rename) is made in it, whatever its path names by then.
OwnedFd openFolderAt(int at, const char* name, bool followLink = false) {
  return OwnedFd(
      ::openat(at, name, O_PATH | O_DIRECTORY | O_CLOEXEC | (followLink ? 0 : static_cast<int>(O_NOFOLLOW))));
}

std::string inWords(int error) { return std::strerror(error); }

using FolderId = std::pair<dev_t, ino_t>;

// Notes the open folder `folder` and every folder below it, links not followed; a folder met again
// (a bind mount of one inside another) is not walked twice.
void noteFoldersBelow(int folder, std::set<FolderId>& ids, int depth) {
  struct stat st {};
  if (::fstat(folder, &st) != 0 || !ids.insert({st.st_dev, st.st_ino}).second || depth > 64) return;
  const int listing = ::openat(folder, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (listing < 0) return;
  DIR* dir = ::fdopendir(listing);
  if (!dir) {
    ::close(listing);
    return;
  }
  while (const dirent* entry = ::readdir(dir)) {
    const std::string_view name = entry->d_name;
    if (name == "." || name == ".." || (entry->d_type != DT_DIR && entry->d_type != DT_UNKNOWN)) continue;
    const OwnedFd sub(::openat(::dirfd(dir), entry->d_name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (sub) noteFoldersBelow(sub.get(), ids, depth + 1);
  }
  ::closedir(dir);
}

// The folders of the data folder `home`: itself, every folder in it, and the folder its "Documents"
// leads to when that is a link (the books are kept there). None when it cannot be opened.
std::set<FolderId> foldersOf(const fs::path& home) {
  std::set<FolderId> ids;
  const OwnedFd top(::open(home.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (!top) return ids;
  noteFoldersBelow(top.get(), ids, 0);
  const OwnedFd documents(::openat(top.get(), "Documents", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (documents) noteFoldersBelow(documents.get(), ids, 1);
  return ids;
}

// Whether the open folder `folder`, or a folder above it (its ".." as the system has it: from a
// bind mount, the folders above the place it is mounted at), is one of `ids`.
bool amongOrBelow(int folder, const std::set<FolderId>& ids) {
  if (ids.empty()) return false;
  OwnedFd at(::fcntl(folder, F_DUPFD_CLOEXEC, 0));
  for (int depth = 0; at && depth < 4096; ++depth) {
    struct stat st {};
    if (::fstat(at.get(), &st) != 0) return false;
    if (ids.count({st.st_dev, st.st_ino})) return true;
    OwnedFd up = openFolderAt(at.get(), "..");
    struct stat above {};
    if (!up || ::fstat(up.get(), &above) != 0 || (above.st_dev == st.st_dev && above.st_ino == st.st_ino)) return false;
    at = std::move(up);
  }
  return false;
}

// The folder the files a person names are kept out of, and what a refusal says.
struct KeptOutFolder {
  std::mutex m;
  fs::path folder;
  std::string refusal;
};

KeptOutFolder& keptOutFolder() {
  static auto* kept = new KeptOutFolder;
  return *kept;
}

// The refusal of a file to be written in the open folder `folder` when that lies in the folder
// kept out, else nullopt.
std::optional<std::string> keptOutRefusal(int folder) {
  auto& kept = keptOutFolder();
  fs::path home;
  std::string refusal;
  {
    std::lock_guard<std::mutex> lock(kept.m);
    home = kept.folder;
    refusal = kept.refusal;
  }
  if (home.empty() || !amongOrBelow(folder, foldersOf(home))) return std::nullopt;
  return refusal;
}

// Where a file a person names goes: the folder that holds it (open), its name there and what is
// there now (lstat).
struct NamedPlace {
  OwnedFd folder;
  fs::path folderShown;  // the folder as the walk reached it, for what is said
  std::string name;
  bool exists = false;
  struct stat there {};
  // Asked before a write: the folders of the name still to be made below `folder`, outermost first.
  std::vector<std::string> toMake;
  // Made by a write: each folder with the open folder it was made in, outermost first.
  std::vector<std::pair<OwnedFd, std::string>> made;

  // Takes back the folders made, innermost first (those still empty): a refused write leaves none.
  void removeMade() {
    for (auto it = made.rbegin(); it != made.rend(); ++it)
      ::unlinkat(it->first.get(), it->second.c_str(), AT_REMOVEDIR);
    made.clear();
  }
};

// One name of a path still to walk. `link` and `target` say which link it was read from (empty for
// a name of the path asked for, whose missing folders are made; a link's never are).
struct PathStep {
  std::string name;
  std::string link;
  std::string target;
};

void pushPath(std::deque<PathStep>& steps, const fs::path& path, const std::string& link = {},
              const std::string& target = {}) {
  std::vector<PathStep> names;
  for (const auto& part : path.relative_path()) names.push_back({part.string(), link, target});
  steps.insert(steps.begin(), names.begin(), names.end());
}

// Whether the link `link` (lstat) in the folder `folder` (fstat) is followed, as the system follows
// one whatever its fs.protected_symlinks is set to here: in a sticky folder that anyone may write
// in, only a link of the user's own or of the folder's owner; anywhere else, any link.
bool followedThere(const struct stat& folder, const struct stat& link) {
  const bool shared = (folder.st_mode & S_ISVTX) && (folder.st_mode & S_IWOTH);
  return !shared || link.st_uid == ::geteuid() || link.st_uid == folder.st_uid;
}

std::string shownFolder(const fs::path& at) { return at.empty() ? std::string(".") : at.string(); }

// Walks `path` to the place of the file it names as an open walks it (each link followed, at most
// 40, ".." taken from the folder reached), but with the system's rule for links in shared folders
// kept, and a link whose folder is missing refused. The missing folders of the path asked for are
// made when `make` (noted in `made`; none in a folder kept out), else noted in `toMake`. Nullopt
// when the place is reached, else why not, in words ("names a folder, not a file").
std::optional<std::string> walkToNamedPlace(const fs::path& path, bool make, NamedPlace& place) {
  if (path.empty()) return std::string("the file's name is empty");
  std::deque<PathStep> steps;
  pushPath(steps, path);
  // "a/b/" names a folder: its last step is empty.
  if (steps.empty()) return std::string("names a folder, not a file");
  if (steps.back().name.empty()) return std::string("names a folder (it ends with /), not a file");
  fs::path at = path.has_root_directory() ? fs::path("/") : fs::path();
  OwnedFd folder = openFolderAt(AT_FDCWD, path.has_root_directory() ? "/" : ".", true);
  if (!folder) return "cannot reach " + shownFolder(at) + " (" + inWords(errno) + ")";
  int links = 0;
  for (int walked = 0; !steps.empty(); ++walked) {
    if (walked > 4096) return "cannot reach it (" + inWords(ELOOP) + ")";
    const PathStep step = steps.front();
    steps.pop_front();
    const bool last = steps.empty();
    const bool here = step.name.empty() || step.name == ".";
    if (last && (here || step.name == "..")) return std::string("names a folder, not a file");
    if (last) place.name = step.name;
    if (!place.toMake.empty()) {
      // Below a folder still to be made: nothing is there yet.
      if (step.name == "..")
        place.toMake.pop_back();
      else if (last)
        break;
      else if (!here)
        place.toMake.push_back(step.name);
      continue;
    }
    if (here) continue;
    const fs::path shown = at / step.name;
    if (step.name == "..") {
      folder = openFolderAt(folder.get(), "..");
      if (!folder) return "cannot reach " + shown.string() + " (" + inWords(errno) + ")";
      at = at.empty() || at.filename() == ".." ? shown : at.parent_path();
      continue;
    }
    struct stat st {};
    if (::fstatat(folder.get(), step.name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) {
      const int error = errno;
      if (error != ENOENT) return "cannot reach " + shown.string() + " (" + inWords(error) + ")";
      if (last) break;
      if (!step.link.empty())
        return "the symbolic link " + step.link + " leads to " + step.target + ", whose folder " + shown.string() +
               " does not exist";
      if (!make) {
        place.toMake.push_back(step.name);
        continue;
      }
      if (auto refusal = keptOutRefusal(folder.get())) return refusal;
      if (::mkdirat(folder.get(), step.name.c_str(), 0777) == 0)
        place.made.emplace_back(OwnedFd(::fcntl(folder.get(), F_DUPFD_CLOEXEC, 0)), step.name);
      else if (errno != EEXIST)
        return "cannot make the folder " + shown.string() + " (" + inWords(errno) + ")";
      steps.push_front(step);  // looked at again, made
      continue;
    }
    if (S_ISLNK(st.st_mode)) {
      struct stat holder {};
      if (::fstat(folder.get(), &holder) != 0) return "cannot reach " + shown.string() + " (" + inWords(errno) + ")";
      if (!followedThere(holder, st))
        return "the symbolic link " + shown.string() + " belongs to another user in the shared folder " +
               shownFolder(at) + " (sticky, anyone may write in it): it is not followed";
      if (++links > 40) return "cannot reach it (" + inWords(ELOOP) + ")";
      std::string target(PATH_MAX, '\0');
      const ssize_t n = ::readlinkat(folder.get(), step.name.c_str(), target.data(), target.size());
      if (n <= 0) return "cannot reach " + shown.string() + " (" + inWords(n == 0 ? ENOENT : errno) + ")";
      target.resize(static_cast<size_t>(n));
      const fs::path to(target);
      // A link to "/" or "." names a folder: a step "." stands for it.
      if (to.relative_path().empty()) steps.push_front({".", shown.string(), target});
      pushPath(steps, to, shown.string(), target);
      if (to.has_root_directory()) {
        folder = openFolderAt(AT_FDCWD, "/", true);
        if (!folder) return "cannot reach / (" + inWords(errno) + ")";
        at = "/";
      }
      continue;
    }
    if (last) {
      place.exists = true;
      place.there = st;
      break;
    }
    if (!S_ISDIR(st.st_mode)) return shown.string() + " is not a folder";
    OwnedFd next = openFolderAt(folder.get(), step.name.c_str());
    if (!next) return "cannot reach " + shown.string() + " (" + inWords(errno) + ")";
    folder = std::move(next);
    at = shown;
  }
  place.folder = std::move(folder);
  place.folderShown = shownFolder(at);
  return std::nullopt;
}

// What a file cannot replace: anything but a regular file. Nullopt for a regular file.
std::optional<std::string> notReplaceable(const struct stat& st) {
  if (S_ISDIR(st.st_mode)) return std::string("a folder, not a file");
  if (!S_ISREG(st.st_mode)) return std::string("not a regular file (a pipe, a device or a socket)");
  return std::nullopt;
}

// Whether `data` is larger than a file of this process may grow (the file-size limit, ulimit -f):
// a write past it would end the process (SIGXFSZ) with the temporary left behind.
bool pastFileSizeLimit(std::string_view data) {
  struct rlimit limit {};
  return ::getrlimit(RLIMIT_FSIZE, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY && data.size() > limit.rlim_cur;
}
}  // namespace

void keepNamedFilesOutOf(const fs::path& folder, const std::string& refusal) {
  auto& kept = keptOutFolder();
  std::lock_guard<std::mutex> lock(kept.m);
  kept.folder = folder;
  kept.refusal = refusal;
}

bool namedFileLandsIn(const fs::path& path, const fs::path& folder) {
  NamedPlace place;
  return !walkToNamedPlace(path, false, place) && amongOrBelow(place.folder.get(), foldersOf(folder));
}

std::optional<std::string> namedFileRefusal(const fs::path& path) {
  NamedPlace place;
  if (auto why = walkToNamedPlace(path, false, place)) return why;
  const int folder = place.folder.get();
  if (!place.toMake.empty()) {
    if (::faccessat(folder, ".", W_OK | X_OK, AT_EACCESS) != 0)
      return "cannot make it in " + place.folderShown.string() + " (" + inWords(errno) + ")";
  } else {
    if (place.exists) {
      if (auto why = notReplaceable(place.there)) return why;
      if (::faccessat(folder, place.name.c_str(), W_OK, AT_EACCESS) != 0)
        return "cannot write it (" + inWords(errno) + ")";
    }
    if (::faccessat(folder, ".", W_OK | X_OK, AT_EACCESS) != 0)
      return "cannot write in its folder " + place.folderShown.string() + " (" + inWords(errno) + ")";
  }
  return keptOutRefusal(folder);
}

bool writeNamedFile(const fs::path& path, std::string_view data, std::string* why) {
  NamedPlace place;
  const auto refused = [&](const std::string& reason) {
    place.removeMade();
    if (why)
      *why = reason;
    else
      logError("cannot write " + path.string() + ": " + reason);
    return false;
  };
  if (auto reason = walkToNamedPlace(path, true, place)) return refused(*reason);
  // The folder the file goes into, held open from here on: the look at the folder kept out is made
  // on it, and so are the temporary and the rename, so that no name swapped meanwhile moves them.
  const int folder = place.folder.get();
  if (auto reason = keptOutRefusal(folder)) return refused(*reason);
  // A file there is replaced only when it is a regular file this user may write (opened for that,
  // never cut, and looked at once open); the new one takes its permission bits, and its owner
  // where this user may give it.
  struct stat st {};
  if (place.exists) {
    if (auto reason = notReplaceable(place.there)) return refused(*reason);
    const OwnedFd file(::openat(folder, place.name.c_str(), O_WRONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY | O_NOFOLLOW));
    if (!file) return refused("cannot write it (" + inWords(errno) + ")");
    if (::fstat(file.get(), &st) != 0) st.st_mode = 0;
    if (auto reason = notReplaceable(st)) return refused(*reason);
  }
  if (pastFileSizeLimit(data)) return refused("cannot write it (" + inWords(EFBIG) + ")");
  // Written whole beside it, then renamed over it: a failure leaves the file there as it was.
  const std::string temp = temporaryNamed(place.name, nameLimitOf(folder));
  OwnedFd out(::openat(folder, temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0644));
  if (!out) return refused("cannot write in its folder " + place.folderShown.string() + " (" + inWords(errno) + ")");
  int error = 0;
  if (place.exists) {
    if (::fchown(out.get(), st.st_uid, st.st_gid) != 0) {
      // another user's file this user may write: the new one is this user's
    }
    if (::fchmod(out.get(), st.st_mode & 0777) != 0) error = errno;
  }
  if (error == 0 && !writeAll(out.get(), data)) error = errno;
  if (error == 0 && ::fsync(out.get()) != 0) error = errno;
  if (::close(out.release()) != 0 && error == 0) error = errno;
  if (error == 0 && ::renameat(folder, temp.c_str(), folder, place.name.c_str()) != 0) error = errno;
  if (error != 0) {
    ::unlinkat(folder, temp.c_str(), 0);
    return refused("cannot write it (" + inWords(error) + ")");
  }
  const OwnedFd synced(::openat(folder, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (synced) ::fsync(synced.get());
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
// Whether `name` is whole of `form` (see kAtomicWriteForm), the writer's id going to `writer`.
bool matchesForm(std::string_view name, std::string_view form, pid_t& writer) {
  const auto isDigit = [](char c) { return c >= '0' && c <= '9'; };
  for (; !form.empty(); form.remove_prefix(1)) {
    const char token = form.front();
    if (token == '*') {
      // One byte or more: the longest first (a name may hold the form's own text).
      for (size_t take = name.size(); take >= 1; --take)
        if (matchesForm(name.substr(take), form.substr(1), writer)) return true;
      return false;
    }
    if (token == '#' || token == '@') {
      // Digits are followed by no digit in any form: all of them are taken.
      size_t digits = 0;
      while (digits < name.size() && isDigit(name[digits])) ++digits;
      if (digits == 0) return false;
      if (token == '@') {
        if (digits > 9 || name.front() == '0') return false;
        writer = static_cast<pid_t>(std::stol(std::string(name.substr(0, digits))));
      }
      name.remove_prefix(digits);
      continue;
    }
    if (name.empty()) return false;
    const char c = name.front();
    const bool alnum = isDigit(c) || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
    if (token == '?' ? !alnum : c != token) return false;
    name.remove_prefix(1);
  }
  return name.empty();
}

bool processRuns(pid_t pid) { return ::kill(pid, 0) == 0 || errno == EPERM; }

// Removes the file or folder `path` (of a writer's form, made by `writer`) once no process works
// on it: the writer's id names no process here, and its lock can be taken (held through the
// removal, with the path checked to name still what was locked). Only this user's own: in a
// folder others share (/dev/shm) another user's entry of that name is none of its business.
// Whether it was removed.
bool removeAbandoned(const fs::path& path, pid_t writer, bool folder, const fs::path& root) {
  if (writer == ::getpid() || processRuns(writer)) return false;
  const int flags = O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NOCTTY | (folder ? O_DIRECTORY : O_NONBLOCK);
  const int fd = ::open(path.c_str(), flags);
  if (fd < 0) return false;
  struct stat st {};
  bool removed = false;
  if (::fstat(fd, &st) == 0 && (folder ? S_ISDIR(st.st_mode) : S_ISREG(st.st_mode)) && st.st_uid == ::geteuid() &&
      ::flock(fd, LOCK_EX | LOCK_NB) == 0 && namesOpenFile(path, fd)) {
    std::error_code ec;
    removed = folder ? removeTree(path, root) : fs::remove(path, ec);
  }
  ::close(fd);
  return removed;
}
}  // namespace

pid_t writerInForm(std::string_view name, std::string_view form) {
  pid_t writer = 0;
  return matchesForm(name, form, writer) ? writer : 0;
}

namespace {
// Whether the file or folder `fd` just made at `path` is held for its writer, `path` still naming
// it: then `made` is `path`. Else a sweep took it before the lock (and removes it, or has): `fd` is
// closed, and the writer tries its next name.
bool heldAsMade(int fd, const fs::path& path, fs::path& made) {
  if (holdForWriter(fd) && namesOpenFile(path, fd)) {
    made = path;
    return true;
  }
  ::close(fd);
  return false;
}
}  // namespace

int createHeldFile(const std::function<fs::path()>& nextPath, fs::path& made, int flags, mode_t mode) {
  for (int attempt = 0; attempt < 16; ++attempt) {
    const fs::path path = nextPath();
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | flags, mode);
    if (fd < 0) return -1;
    if (heldAsMade(fd, path, made)) return fd;
  }
  errno = EAGAIN;
  return -1;
}

int createHeldFolder(const std::function<fs::path()>& nextPath, fs::path& made, mode_t mode) {
  for (int attempt = 0; attempt < 16; ++attempt) {
    const fs::path path = nextPath();
    if (::mkdir(path.c_str(), mode) != 0) {
      if (errno == EEXIST) continue;
      return -1;
    }
    const int fd = ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) continue;  // removed by a sweep already
    if (heldAsMade(fd, path, made)) return fd;
  }
  errno = EAGAIN;
  return -1;
}

int sweepStaleTemporaries(const fs::path& folder) {
  std::vector<std::pair<fs::path, pid_t>> found;
  walkFolder(folder, [&](const fs::path& p, bool isDir) {
    if (isDir) return;
    const std::string name = p.filename().string();
    pid_t writer = writerInForm(name, kAtomicWriteForm);
    if (writer == 0) writer = writerInForm(name, kUploadPartForm);
    if (writer > 0) found.emplace_back(p, writer);
  });
  int removed = 0;
  for (const auto& [p, writer] : found) removed += removeAbandoned(p, writer, false, folder) ? 1 : 0;
  if (removed > 0)
    logInfo("removed " + std::to_string(removed) + " temporaries of interrupted writes below " + folder.string());
  return removed;
}

int sweepLeftoversOfDeadProcesses(const fs::path& folder, std::string_view form) {
  std::error_code ec;
  int removed = 0;
  std::vector<std::pair<fs::path, pid_t>> found;
  for (const auto& entry : fs::directory_iterator(folder, ec)) {
    const pid_t writer = writerInForm(entry.path().filename().string(), form);
    if (writer > 0) found.emplace_back(entry.path(), writer);
  }
  for (const auto& [p, writer] : found) {
    struct stat st {};
    if (::lstat(p.c_str(), &st) != 0) continue;
    removed += removeAbandoned(p, writer, S_ISDIR(st.st_mode), folder) ? 1 : 0;
  }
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

bool createDirectories(const fs::path& path, FolderOf owner) {
  std::error_code ec;
  if (fs::is_directory(path, ec)) return true;
  std::string why;
  if (owner == FolderOf::Person) {
    fs::create_directories(path, ec);
    if (ec) why = ec.message();
  } else {
    int error = 0;
    createPrivateDirectories(path, error);
    if (error != 0) why = std::strerror(error);
  }
  if (why.empty() || fs::is_directory(path, ec)) return true;
  logError("cannot create folder " + path.string() + ": " + why);
  return false;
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
