#include "base/FolderLock.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <fstream>
#include <thread>

namespace base {

namespace {
bool lockHolderRuns(pid_t pid) { return pid > 0 && (::kill(pid, 0) == 0 || errno == EPERM); }

// The process id written at the start of the lock file (digits up to a line's end), or 0.
pid_t lockHolderWritten(int fd) {
  char text[32] = {};
  const ssize_t n = ::pread(fd, text, sizeof text - 1, 0);
  pid_t pid = 0;
  for (ssize_t i = 0; i < n && text[i] >= '0' && text[i] <= '9' && pid < 100000000; ++i)
    pid = pid * 10 + (text[i] - '0');
  return pid;
}

// The holder of the lock `fd` could not take. A holder that has just taken it may not have
// written its id yet (the file is empty, or still holds the id of an earlier holder that has
// ended): the id is read again for a moment.
pid_t lockHolder(int fd) {
  pid_t pid = 0;
  for (int attempt = 0; attempt < 50; ++attempt) {
    pid = lockHolderWritten(fd);
    if (lockHolderRuns(pid)) return pid;
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  return 0;
}

// What is wrong with the lock file `file` the folder holds, when that is why it could not be
// used (`error`: the errno of its open, or of the check that it is a regular file of one name);
// empty when the file is not at fault.
std::string lockFileFault(const std::filesystem::path& file, int error) {
  struct stat st {};
  if (::lstat(file.c_str(), &st) != 0) return {};
  std::string what;
  if (S_ISLNK(st.st_mode))
    what = "is a symbolic link";
  else if (S_ISDIR(st.st_mode))
    what = "is a folder";
  else if (!S_ISREG(st.st_mode))
    what = "is not a regular file (a pipe, a device or a socket)";
  else if (st.st_nlink > 1)
    what = "has more than one name (a hard link)";
  else if (error == EACCES || error == EPERM)
    what = std::string("cannot be written (") + std::strerror(error) + ")";
  else
    return {};
  return "its lock file " + file.lexically_normal().string() + " " + what + "; remove it";
}

// Whether the file `fd` is open on is still the lock file at `path` (not removed or replaced since
// it was opened); its number of names in `names`.
bool lockFileStillNamed(int fd, const std::filesystem::path& path, nlink_t& names) {
  struct stat opened {};
  struct stat named {};
  if (::fstat(fd, &opened) != 0 || ::lstat(path.c_str(), &named) != 0) return false;
  names = opened.st_nlink;
  return opened.st_dev == named.st_dev && opened.st_ino == named.st_ino;
}
}  // namespace

std::vector<std::filesystem::path> createPrivateDirectories(const std::filesystem::path& folder, int& error) {
  error = 0;
  std::vector<std::filesystem::path> missing;  // the innermost first
  std::filesystem::path at = folder.lexically_normal();
  if (at.has_relative_path() && at.filename().empty()) at = at.parent_path();  // "a/b/" is "a/b"
  for (; !at.empty(); at = at.parent_path()) {
    struct stat st {};
    if (::stat(at.c_str(), &st) == 0) {
      if (!S_ISDIR(st.st_mode)) {
        error = ENOTDIR;
        return {};
      }
      break;
    }
    if (errno != ENOENT) {
      error = errno;
      return {};
    }
    missing.push_back(at);
    if (at == at.parent_path()) break;
  }
  std::vector<std::filesystem::path> made;
  for (auto it = missing.rbegin(); it != missing.rend(); ++it) {
    if (::mkdir(it->c_str(), 0700) != 0) {
      const int e = errno;
      std::error_code ec;
      if (e == EEXIST && std::filesystem::is_directory(*it, ec)) continue;  // another process made it meanwhile
      error = e;
      for (auto m = made.rbegin(); m != made.rend(); ++m) ::rmdir(m->c_str());
      return {};
    }
    // The umask may have taken some of the owner's own bits.
    ::chmod(it->c_str(), 0700);
    made.push_back(*it);
  }
  return made;
}

FolderLock::~FolderLock() { release(); }

FolderLock::Result FolderLock::take(const std::filesystem::path& folder) {
  release();
  holder_ = 0;
  error_ = 0;
  fileFault_.clear();
  file_ = folder / kFileName;
  // A lock file removed between its open and its lock (by a holder that gave up a folder it had
  // made) is opened again: the lock only counts on the file the folder holds.
  for (int attempt = 0; attempt < 100; ++attempt) {
    constexpr int kFlags = O_RDWR | O_CLOEXEC | O_NOFOLLOW | O_NOCTTY | O_NONBLOCK;
    int fd = ::open(file_.c_str(), kFlags | O_CREAT | O_EXCL, 0600);
    const bool made = fd >= 0;
    if (!made && errno == EEXIST) {
      fd = ::open(file_.c_str(), kFlags);
      if (fd < 0 && errno == ENOENT) continue;  // removed since: make it
      if (fd < 0) {
        error_ = errno;
        fileFault_ = lockFileFault(file_, error_);
        return Result::Failed;
      }
    }
    if (fd < 0) {
      error_ = errno;
      return Result::Failed;
    }
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
      error_ = S_ISDIR(st.st_mode) ? EISDIR : EINVAL;
      ::close(fd);
      fileFault_ = lockFileFault(file_, error_);
      return Result::Failed;
    }
    // A lock another process holds is held, whatever names its file has (a hard-link backup taken
    // while the holder runs gives it another): the file is only read here, never written.
    int locked;
    while ((locked = ::flock(fd, LOCK_EX | LOCK_NB)) != 0 && errno == EINTR) {
    }
    if (locked != 0) {
      const int e = errno;
      if (e == EWOULDBLOCK) {
        holder_ = lockHolder(fd);
        ::close(fd);
        return Result::Held;
      }
      error_ = e;
      ::close(fd);
      return Result::Failed;
    }
    nlink_t names = 0;
    if (!lockFileStillNamed(fd, file_, names)) {
      ::close(fd);
      continue;
    }
    // Nobody holds it. A file of another name (a hard link) is never written: the id would land
    // in that file too. It is refused, the lock let go at once.
    if (names > 1) {
      ::close(fd);
      error_ = EMLINK;
      fileFault_ = lockFileFault(file_, error_);
      if (fileFault_.empty()) continue;  // its other name went meanwhile
      return Result::Failed;
    }
    // The id over the start of the file, then the file cut after it: a reader sees a whole id.
    const std::string id = std::to_string(::getpid()) + "\n";
    errno = 0;
    if (::pwrite(fd, id.data(), id.size(), 0) != static_cast<ssize_t>(id.size()) ||
        ::ftruncate(fd, static_cast<off_t>(id.size())) != 0) {
      error_ = errno ? errno : EIO;
      if (made) ::unlink(file_.c_str());
      ::close(fd);
      return Result::Failed;
    }
    fd_ = fd;
    madeFile_ = made;
    return Result::Taken;
  }
  error_ = EAGAIN;
  return Result::Failed;
}

void FolderLock::release(bool removeFile) {
  if (fd_ < 0) return;
  if (removeFile) ::unlink(file_.c_str());
  ::close(fd_);
  fd_ = -1;
  madeFile_ = false;
}

void FolderLock::holdUntilExit() { fd_ = -1; }

std::string FolderLock::describeProcess(pid_t pid) {
  if (pid <= 0) return "another process";
  std::string text = "process " + std::to_string(pid);
  std::ifstream comm("/proc/" + std::to_string(pid) + "/comm");
  std::string name;
  if (comm && std::getline(comm, name) && !name.empty()) text += " (" + name + ")";
  return text;
}

}  // namespace base
