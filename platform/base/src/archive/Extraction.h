#pragma once
// Shared by the ZIP and RAR readers: staging of extracted files so that an extraction is all
// or nothing, with every target checked by resolveEntryPath and against links on disk.
#include <cstdint>
#include <filesystem>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/Archive.h"

namespace base::archive {

namespace fs = std::filesystem;

// An open temporary file being filled with one entry's data.
class StagedFile {
 public:
  StagedFile() = default;
  ~StagedFile();
  StagedFile(const StagedFile&) = delete;
  StagedFile& operator=(const StagedFile&) = delete;

  // Creates a hidden temporary file in `folder`.
  bool create(const fs::path& folder, std::string* error);
  bool write(std::string_view data, std::string* error);
  // Closes the descriptor; the file stays (its path is tempPath()).
  bool finish(std::string* error);
  // Closes and deletes the file.
  void discard();
  // Forgets the file without deleting it (it now belongs to someone else).
  void release() {
    fd_ = -1;
    path_.clear();
  }
  const fs::path& tempPath() const { return path_; }

 private:
  int fd_ = -1;
  fs::path path_;
};

class Extraction {
 public:
  Extraction(fs::path destination, ExistingFiles existing, const ArchiveLimits& limits, std::string label);
  ~Extraction();  // rolls back unless committed

  // Creates the destination folder when missing.
  bool begin();
  // Counts one entry against the limit.
  bool countEntry();
  bool addDirectory(std::string_view name);
  enum class FileDecision { Write, Skip, Fail };
  // Checks the name; on Write, `file` is ready to receive the data.
  FileDecision beginFile(std::string_view name, StagedFile& file);
  // Counts bytes against the size limit before they are written.
  bool countBytes(std::uint64_t n);
  // The data is complete and verified: keep the file for the commit.
  bool endFile(StagedFile& file);
  void fail(std::string message);
  // Renames every staged file into place. Logs and returns false on any failure so far.
  bool commit();
  void rollback();

  const std::string& error() const { return error_; }
  bool failed() const { return !error_.empty(); }

 private:
  bool ensureFolder(const fs::path& folder);
  bool insideRoot(const fs::path& path) const;

  fs::path root_;
  fs::path canonicalRoot_;
  ExistingFiles existing_;
  ArchiveLimits limits_;
  std::string label_;
  std::string error_;
  std::size_t entries_ = 0;
  std::uint64_t bytes_ = 0;
  bool committed_ = false;
  std::vector<fs::path> createdFolders_;
  std::vector<std::pair<fs::path, fs::path>> staged_;  // temp, target
  std::set<fs::path> targets_;
  fs::path pendingTarget_;
};

}  // namespace base::archive
