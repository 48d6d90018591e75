#pragma once
// Files and folders. Failures return false or nullopt and log one line.
#include <sys/types.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace base {

namespace fs = std::filesystem;

// What an atomic write saves. A record's failed write is logged and noted among the unsaved
// records (unsavedRecords) until a later write of the same file succeeds; a cache's failed write
// is only logged: what a cache held is fetched or made again.
enum class Saved { Record, Cache };

// Writes a temporary file beside `path`, fsyncs it, renames it over `path` and fsyncs
// the folder. On any failure the old file is untouched. Creates missing parent folders.
bool writeFileAtomically(const fs::path& path, std::string_view data, Saved kind = Saved::Record);

// The records whose last write in this process failed (the atomic writes and copies above and
// in base/FileCopy.h): the first of them that failed, why in words ("No space left on device"),
// and how many there are. Nullopt when every record written was saved. Any thread; a program
// reads it at its end to say what it could not save.
struct UnsavedRecords {
  fs::path first;
  std::string why;
  size_t count = 0;
};
std::optional<UnsavedRecords> unsavedRecords();
// Says them in one line for a person: "not saved: PATH (WHY)", with " and N more records" when
// there are more; a path inside `home` is named from there.
std::string describeUnsavedRecords(const UnsavedRecords& unsaved, const fs::path& home);
// Forgets the unsaved records noted so far: those of a scratch folder that is thrown away (or of
// the test before).
void forgetUnsavedRecords();
// Plain write (no rename), for files the system appends or does not rewrite whole.
bool writeFile(const fs::path& path, std::string_view data);
std::optional<std::string> readFile(const fs::path& path);
// For a file a person names (a screenshot, an export): written into the regular file the path
// names, its symbolic links followed (missing folders of the path created), whole beside it and
// then renamed over it, so that a failure (a full disk, the file-size limit) leaves the file there
// as it was and no temporary, nor a folder it made. A file there keeps its permission bits (and its
// owner, where this user may give it); one this user may not write, or anything that is no regular
// file (a pipe, a device, a socket, a folder), is refused and left as it is. Links are followed as
// the system follows them whatever its setting (fs.protected_symlinks): a link in a sticky folder
// that anyone may write in only when it is this user's or the folder owner's; and a link into a
// folder that does not exist is refused. The folder the file goes into is opened once: the look at
// the folder kept out (keepNamedFilesOutOf), the temporary and the rename are all made in it, so a
// name swapped meanwhile moves nothing. On failure, why in words goes to `why` when given ("cannot
// write it (File too large)"), else into one logged line. The program's own records use
// writeFileAtomically.
bool writeNamedFile(const fs::path& path, std::string_view data, std::string* why = nullptr);
// Why writeNamedFile would refuse `path`, asked before anything is made (the name ends with "/",
// a link it would not follow or whose folder is missing, no regular file there, a file or folder
// this user may not write, the folder kept out), in the same words; nullopt when the write may be
// tried (which may still fail: a full disk).
std::optional<std::string> namedFileRefusal(const fs::path& path);
// Keeps the files a person names out of `folder` (the data folder; an empty path keeps none out):
// a file whose folder, or a folder above it, is `folder` or one of the folders inside it (by device
// and inode, whatever names lead there: links, "..", a bind mount of it or of a folder in it) is
// refused, `refusal` saying why.
void keepNamedFilesOutOf(const fs::path& folder, const std::string& refusal);
// Whether writeNamedFile would write `path` in `folder` or a folder inside it, as above (the
// folders of the name that are missing are taken as made there).
bool namedFileLandsIn(const fs::path& path, const fs::path& folder);

// Renames a file that cannot be parsed to "<name>.broken-<n>" beside it and logs it.
// Returns the new path.
std::optional<fs::path> setAsideBrokenFile(const fs::path& path);

// A regular file (links followed): false for folders, pipes, devices and sockets.
bool isRegularFile(const fs::path& path);
// Opens a regular file read-only without ever waiting on a pipe or a device; -1 when it
// cannot be opened or is not a regular file (errno EINVAL then). The caller closes it.
int openRegularFile(const fs::path& path);
// The whole of a regular file a person names (a script, a payload), opened as openRegularFile
// opens it and read no further than `maxBytes`; nullopt when it is no regular file (errno
// EINVAL), holds more (EFBIG) or cannot be read (errno says why). Logs nothing: the caller
// says why in its own words.
std::optional<std::string> readRegularFile(const fs::path& path, size_t maxBytes);
// Why readRegularFile read nothing, from the errno it left, in words for a person: no regular
// file (EINVAL), `tooLarge` (EFBIG), else that it cannot be read and why.
std::string whyNotReadRegularFile(int error, const std::string& tooLarge);
// The temporaries and scratch folders the writers make carry the id of the process that makes them,
// each in one exact form, and the writer holds an exclusive lock (flock) on the file or folder for
// as long as it works on it; the kernel lets go of that lock however the writer ends (SIGKILL
// too). A sweep takes a name only when it is whole of one of these forms (nothing before or after),
// its writer's id names no process here (nor this one), and the sweep can take that lock itself:
// so a writer in another PID namespace (a sandboxed start over the same folder), whose id means
// nothing here, keeps its temporary. In a form '@' stands for the writer's id (digits, no leading
// zero), '#' for one or more digits, '?' for one ASCII letter or digit and '*' for one or more
// bytes of any kind; every other character for itself.
inline constexpr std::string_view kAtomicWriteForm = ".*.tmp-@.#.#";  // ".<name>.tmp-<pid>.<n>.<r>"
inline constexpr std::string_view kUploadPartForm = ".upload-@-#.part";
// The writer's id of a name whole of `form`, or 0 when it is not.
pid_t writerInForm(std::string_view name, std::string_view form);
// Makes a new file (O_CREAT | O_EXCL, opened O_WRONLY plus `flags`) at the path `nextPath` gives,
// and takes the lock on it that keeps it from the sweeps while the answer stays open (a duplicate
// of the descriptor holds it too). A sweep may take the file between its making and its lock: it
// is then made again under the next path. -1 (errno set) when it cannot be made; `made` is the
// file's path. On a file system without locks the file is made all the same: no sweep can take it.
int createHeldFile(const std::function<fs::path()>& nextPath, fs::path& made, int flags = 0, mode_t mode = 0644);
// The same for a folder (made with `mode`): the answer is the open folder, which holds the lock.
int createHeldFolder(const std::function<fs::path()>& nextPath, fs::path& made, mode_t mode = 0700);
// Removes, below `folder` (a symbolic link there followed, none below it), the temporaries of
// atomic writes and of uploads whose writers no longer work on them (killed in the middle), as
// above; returns how many.
int sweepStaleTemporaries(const fs::path& folder);
// Removes the entries (folders or files) directly in `folder` whose names are whole of `form` and
// whose writers no longer work on them, as above: the leftovers of work a process was killed in
// (e.g. "<hash>.unpacking-<pid>-<n>"). Returns how many.
int sweepLeftoversOfDeadProcesses(const fs::path& folder, std::string_view form);

bool fileExists(const fs::path& path);
bool isDirectory(const fs::path& path);
// Whose a folder createDirectories makes is: the program's own (its data folder, a scratch
// folder), closed to group and others (0700) whatever the umask, or a person's (a picture's folder
// outside the data folder), made as the umask says, as mkdir -p makes it. Folders that exist keep
// their mode.
enum class FolderOf { Program, Person };
// Makes `path` and its missing parents; false (logged) when it cannot.
bool createDirectories(const fs::path& path, FolderOf owner = FolderOf::Program);
// Size of a file, or the total of the regular files below a folder; 0 when missing.
uint64_t fileSize(const fs::path& path);
// Calls `visit` for every entry below `folder` (depth first, links not followed).
void walkFolder(const fs::path& folder, const std::function<void(const fs::path&, bool isDir)>& visit);
// Removes `path` and everything below it, only when `path` lies inside `root` (and is not
// `root` itself unless allowRoot). Returns false, removing nothing, otherwise.
bool removeTree(const fs::path& path, const fs::path& root, bool allowRoot = false);
bool moveFile(const fs::path& from, const fs::path& to);

namespace testing {
// Makes the next atomic writes fail at one step, to prove the old file survives.
enum class AtomicWriteFault { None, Write, Fsync, Rename };
void setAtomicWriteFault(AtomicWriteFault fault);
}  // namespace testing

}  // namespace base
