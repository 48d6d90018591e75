#pragma once
// One program at a time owns a data folder. The owner holds an exclusive lock (flock) on the file
// `FolderLock::kFileName` in the folder and writes its process id into it; the kernel lets go of
// the lock when the process ends, however it ends (a crash, a kill), and the descriptor is closed
// when the process starts another program, so no child ever holds it.
#include <sys/types.h>

#include <filesystem>
#include <string>
#include <vector>

namespace base {

// Makes `folder` and its missing parents, each closed to group and others (0700, whatever the
// umask): a data folder's records inherit its privacy. Folders that exist are left as they are.
// Answers the folders it made, the outermost first; on a failure `error` is its errno and nothing
// made is left.
std::vector<std::filesystem::path> createPrivateDirectories(const std::filesystem::path& folder, int& error);

class FolderLock {
 public:
  static constexpr const char* kFileName = "pelmaro.lock";
  enum class Result { Taken, Held, Failed };

  FolderLock() = default;
  FolderLock(const FolderLock&) = delete;
  FolderLock& operator=(const FolderLock&) = delete;
  ~FolderLock();  // lets go of the lock

  // Takes the lock of `folder` (a folder that exists) without waiting. Taken: this object holds
  // it until release() or its end (or the process's, after holdUntilExit()). Held: another
  // process holds it, whatever names its file has; holder() names that process (0 when it cannot
  // be told). Failed: error() says why (an errno: the lock file cannot be made, opened or
  // written, or nobody holds it and it has more than one name).
  Result take(const std::filesystem::path& folder);
  pid_t holder() const { return holder_; }
  int error() const { return error_; }
  // After a failed take(), when the lock file the folder holds is what cannot be used: what is
  // wrong with it, naming it ("its lock file /home/pelmaro.lock is a folder; remove it"): a
  // folder, a symbolic link, anything else that is no regular file, a file of more than one name
  // (a hard link: never written through), or a file this user may not write. Empty when the
  // folder is at fault (it cannot be written in, the disk is full).
  const std::string& fileFault() const { return fileFault_; }
  // Whether the lock file was made by the take() that holds the lock.
  bool madeFile() const { return madeFile_; }

  // Lets go of the lock; `removeFile` removes the lock file first (while the lock is held, so
  // that no other process takes a file that is gone).
  void release(bool removeFile = false);
  // Keeps the lock until the process ends: its descriptor is never closed.
  void holdUntilExit();

  // "process 1234 (pelmaro)": the id and, where the system tells it, the name of a process;
  // "another process" for 0.
  static std::string describeProcess(pid_t pid);

 private:
  int fd_ = -1;
  pid_t holder_ = 0;
  int error_ = 0;
  std::string fileFault_;
  bool madeFile_ = false;
  std::filesystem::path file_;
};

}  // namespace base
