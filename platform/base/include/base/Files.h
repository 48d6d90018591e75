#pragma once
// Files and folders. Failures return false or nullopt and log one line.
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
// Removes, below `folder`, the temporaries of atomic writes and of uploads (".upload-<pid>-<n>.part")
// whose writing process is gone (killed in the middle); returns how many. Temporaries of live
// processes stay.
int sweepStaleTemporaries(const fs::path& folder);
// Removes the entries (files or folders) directly in `folder` whose names hold `marker`
// followed by the id of a process that no longer runs: the leftovers of work it was killed
// in (e.g. "<book>.unpacking-<pid>-<n>"). Returns how many.
int sweepLeftoversOfDeadProcesses(const fs::path& folder, std::string_view marker);

bool fileExists(const fs::path& path);
bool isDirectory(const fs::path& path);
bool createDirectories(const fs::path& path);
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
