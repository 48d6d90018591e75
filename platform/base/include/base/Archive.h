#pragma once
// ZIP and RAR extraction. Every entry name goes through one checker (resolveEntryPath) before
// anything is written, entries that are not plain files or folders are refused, and the entry
// count and total size are capped. An extraction either completes or leaves the destination
// as it was: data goes to hidden temporary files beside their targets, renamed into place only
// once every entry was read and verified (CRC, declared size). Failures return false and log
// one line.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace base {

struct ArchiveLimits {
  std::size_t maxEntries = 20000;
  std::uint64_t maxTotalBytes = 2ull << 30;  // uncompressed bytes written, all entries together
};

enum class ExistingFiles {
  Overwrite,  // an entry replaces a file already at its place
  Keep,       // an entry whose file already exists is skipped
};

// The entry-name checker. Gives the path inside `folder` where an entry of that name belongs,
// or nullopt when the name is refused: empty, absolute ("/x"), holding a backslash or a NUL,
// starting with a drive letter ("C:"), or holding a ".." segment. "." and empty segments are
// dropped ("a//./b" is "a/b"); a name that is nothing but those ("./") is `folder` itself.
// The result is checked to lie inside `folder` (compared with a trailing separator). Does not
// look at the disk: extraction also refuses targets that an existing link would carry outside.
std::optional<std::filesystem::path> resolveEntryPath(const std::filesystem::path& folder, std::string_view name);

// Extracts every entry of a ZIP archive into `destination` (created when missing). Names
// are UTF-8 when the entry says so, else UTF-8 when valid, else GB 18030. Fails on encrypted
// entries, links, devices, refused names, a CRC error, or exceeding the limits.
bool extractZip(const std::filesystem::path& archive, const std::filesystem::path& destination,
                ExistingFiles existing = ExistingFiles::Overwrite, const ArchiveLimits& limits = {});

// Reading a RAR archive (RAR 4 and RAR 5) entry by entry. A path "<name>.part1.rar" (any
// number of digits) opens the whole volume set: the following volumes beside it are read in
// turn. Not for concurrent use; one thread at a time.
class RarArchive {
 public:
  enum class EntryKind { File, Directory, Symlink, Hardlink, Other };
  struct Entry {
    std::string name;  // UTF-8, as stored ("dir/file.txt")
    std::uint64_t size = 0;
    EntryKind kind = EntryKind::Other;
    bool encrypted = false;
  };
  enum class Status { Entry, End, Error };

  // nullopt (logged) when the file cannot be opened or is not a RAR archive.
  static std::unique_ptr<RarArchive> open(const std::filesystem::path& path);
  ~RarArchive();
  RarArchive(const RarArchive&) = delete;
  RarArchive& operator=(const RarArchive&) = delete;

  // Moves to the next entry; its header goes to `entry`. After Error the archive is unusable.
  Status readNextHeader(Entry* entry);
  // Writes the current entry's data to exactly `file` (temporary file, then rename; parent
  // folders created). Only plain, unencrypted files; fails when fewer or more bytes arrive
  // than the header declares (a lone first volume of a set), or on a data error.
  bool extractCurrentTo(const std::filesystem::path& file);
  // The same, handing the data to `sink` in pieces; `sink` returns false to stop (failure).
  bool readCurrentData(const std::function<bool(std::string_view)>& sink);
  // Extracts every remaining entry into `destination` through the entry-name checker, all or
  // nothing, as extractZip does. Links, devices and encrypted entries fail it, and so does an
  // archive that yields no entry at all.
  bool extractAll(const std::filesystem::path& destination, ExistingFiles existing = ExistingFiles::Keep,
                  const ArchiveLimits& limits = {});
  void close();

  // The last error, one line.
  const std::string& errorMessage() const;

  struct Impl;

 private:
  explicit RarArchive(std::unique_ptr<Impl> impl);
  std::unique_ptr<Impl> impl_;
};

// Opens, extracts everything into `destination` (existing files are kept) and closes.
bool extractRar(const std::filesystem::path& archive, const std::filesystem::path& destination,
                ExistingFiles existing = ExistingFiles::Keep, const ArchiveLimits& limits = {});

}  // namespace base
