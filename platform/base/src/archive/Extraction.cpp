/*
 * Checks archive entry names against a destination folder and stages each extracted file as a
 * hidden temporary file beside its target, so that an extraction puts either all its files in
 * place or none. A reader calls begin, then for each entry countEntry and either addDirectory or
 * beginFile, countBytes before each write, and endFile. commit renames every staged file onto its
 * target. rollback, also run by the destructor when nothing was committed, deletes the staged
 * files and removes the folders this extraction made. Only the first failure message is kept, and
 * once one is set commit moves nothing.
 */
#include "archive/Extraction.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "base/Log.h"

namespace base {

// Absolute names, backslashes, NUL bytes, drive letters such as "C:" and any ".." segment are
// refused outright rather than normalized. Empty and "." segments are dropped, so "a//./b" becomes
// folder/a/b.
std::optional<std::filesystem::path> resolveEntryPath(const std::filesystem::path& folder, std::string_view name) {
  if (name.empty()) return std::nullopt;
  if (name.front() == '/') return std::nullopt;
  if (name.find('\\') != std::string_view::npos || name.find('\0') != std::string_view::npos) return std::nullopt;
  if (name.size() >= 2 && name[1] == ':' && ((name[0] >= 'A' && name[0] <= 'Z') || (name[0] >= 'a' && name[0] <= 'z')))
    return std::nullopt;
  std::filesystem::path relative;
  std::size_t start = 0;
  // The loop also runs with start == name.size(). For "a/" it reads "a", then one empty segment
  // that is skipped, and then start passes the end and the loop stops.
  while (start <= name.size()) {
    std::size_t end = name.find('/', start);
    if (end == std::string_view::npos) end = name.size();
    const std::string_view segment = name.substr(start, end - start);
    if (segment == "..") return std::nullopt;
    if (!segment.empty() && segment != ".") relative /= std::string(segment);
    start = end + 1;
  }
  const std::filesystem::path base = folder.lexically_normal();
  if (relative.empty()) return base;
  const std::filesystem::path resolved = (base / relative).lexically_normal();
  // The trailing '/' keeps a sibling such as "/data/books2" from passing for "/data/books".
  std::string prefix = base.string();
  if (prefix.empty() || prefix.back() != '/') prefix.push_back('/');
  if (resolved.string().compare(0, prefix.size(), prefix) != 0) return std::nullopt;
  return resolved;
}

namespace archive {

StagedFile::~StagedFile() { discard(); }

bool StagedFile::create(const fs::path& folder, std::string* error) {
  std::string pattern = (folder / ".extracting-XXXXXX").string();
  // mkostemp fills in the XXXXXX in place, so `pattern` holds the real name afterwards.
  fd_ = mkostemp(pattern.data(), O_CLOEXEC);
  if (fd_ < 0) {
    *error = "cannot create a file in " + folder.string() + ": " + std::strerror(errno);
    return false;
  }
  path_ = pattern;
  return true;
}

bool StagedFile::write(std::string_view data, std::string* error) {
  while (!data.empty()) {
    const ssize_t n = ::write(fd_, data.data(), data.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      *error = "cannot write " + path_.string() + ": " + std::strerror(errno);
      return false;
    }
    data.remove_prefix(static_cast<std::size_t>(n));
  }
  return true;
}

bool StagedFile::finish(std::string* error) {
  // fd_ is cleared even when close fails, so discard does not close the descriptor again. The file
  // at path_ stays for discard to delete.
  if (fd_ >= 0 && ::close(fd_) != 0) {
    fd_ = -1;
    *error = "cannot close " + path_.string() + ": " + std::strerror(errno);
    return false;
  }
  fd_ = -1;
  return true;
}

void StagedFile::discard() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
  if (!path_.empty()) ::unlink(path_.c_str());
  path_.clear();
}

Extraction::Extraction(fs::path destination, ExistingFiles existing, const ArchiveLimits& limits, std::string label)
    : root_(std::move(destination)), existing_(existing), limits_(limits), label_(std::move(label)) {}

Extraction::~Extraction() {
  if (!committed_) rollback();
}

bool Extraction::begin() {
  std::error_code ec;
  root_ = fs::absolute(root_, ec).lexically_normal();
  if (ec) {
    fail("bad destination " + root_.string());
    return false;
  }
  if (!ensureFolder(root_)) return false;
  canonicalRoot_ = fs::canonical(root_, ec);
  if (ec) {
    fail("cannot resolve " + root_.string());
    return false;
  }
  return true;
}

void Extraction::fail(std::string message) {
  if (error_.empty()) error_ = std::move(message);
}

bool Extraction::countEntry() {
  // The count is raised before the check. With maxEntries 100, the 101st entry fails.
  if (++entries_ > limits_.maxEntries) {
    fail("more than " + std::to_string(limits_.maxEntries) + " entries");
    return false;
  }
  return true;
}

bool Extraction::countBytes(std::uint64_t n) {
  bytes_ += n;
  if (bytes_ > limits_.maxTotalBytes) {
    fail("more than " + std::to_string(limits_.maxTotalBytes) + " bytes in total");
    return false;
  }
  return true;
}

// A path is inside the root when its existing part, links resolved, stays under the real root.
bool Extraction::insideRoot(const fs::path& path) const {
  std::error_code ec;
  const fs::path real = fs::weakly_canonical(path, ec);
  if (ec) return false;
  std::string prefix = canonicalRoot_.string();
  if (prefix.back() != '/') prefix.push_back('/');
  const std::string s = real.string();
  return s == canonicalRoot_.string() || s.compare(0, prefix.size(), prefix) == 0;
}

bool Extraction::ensureFolder(const fs::path& folder) {
  std::error_code ec;
  const auto status = fs::symlink_status(folder, ec);
  if (fs::is_directory(status)) return true;
  if (fs::is_symlink(status)) {
    // A link is accepted only above the extraction (the destination or its ancestors).
    const std::string f = folder.string(), r = root_.string();
    // With root "/data/books", "/data/books/x" is strictly inside and "/data" is not. A link
    // inside could lead later writes elsewhere, so it fails. A link at the root or above it is
    // followed when it leads to a folder.
    const bool strictlyInside = f.size() > r.size() && f.compare(0, r.size(), r) == 0 && f[r.size()] == '/';
    if (!strictlyInside && fs::is_directory(folder, ec)) return true;
    fail("not a folder: " + folder.string());
    return false;
  }
  if (fs::exists(status)) {
    fail("not a folder: " + folder.string());
    return false;
  }
  if (folder.has_parent_path() && folder.parent_path() != folder && !ensureFolder(folder.parent_path())) return false;
  // The program's own folder, as base::createDirectories makes them: closed to others whatever the umask.
  if (::mkdir(folder.c_str(), 0700) != 0) {
    const int error = errno;
    // mkdir can fail because the folder appeared in the meantime. A real folder found now is
    // accepted but not recorded, so rollback leaves it in place.
    if (fs::is_directory(fs::symlink_status(folder, ec))) return true;
    fail("cannot create " + folder.string() + ": " + std::strerror(error));
    return false;
  }
  ::chmod(folder.c_str(), 0700);
  createdFolders_.push_back(folder);
  return true;
}

bool Extraction::addDirectory(std::string_view name) {
  auto target = resolveEntryPath(root_, name);
  if (!target) {
    fail("refused entry name \"" + std::string(name) + "\"");
    return false;
  }
  if (!insideRoot(*target)) {
    fail("entry \"" + std::string(name) + "\" leads outside the destination");
    return false;
  }
  return ensureFolder(*target);
}

Extraction::FileDecision Extraction::beginFile(std::string_view name, StagedFile& file) {
  auto target = resolveEntryPath(root_, name);
  if (!target || *target == root_) {
    fail("refused entry name \"" + std::string(name) + "\"");
    return FileDecision::Fail;
  }
  const fs::path folder = target->parent_path();
  if (!insideRoot(folder)) {
    fail("entry \"" + std::string(name) + "\" leads outside the destination");
    return FileDecision::Fail;
  }
  std::error_code ec;
  const auto status = fs::symlink_status(*target, ec);
  if (fs::is_symlink(status) || (fs::exists(status) && !fs::is_regular_file(status))) {
    fail("entry \"" + std::string(name) + "\" would replace something that is not a plain file");
    return FileDecision::Fail;
  }
  // With Keep, an existing file is skipped, and so is a target already staged by this extraction
  // (a repeated name). Otherwise both copies are staged, and commit's in-order renames leave the
  // later one.
  if (existing_ == ExistingFiles::Keep && (fs::exists(status) || targets_.count(*target))) return FileDecision::Skip;
  if (!ensureFolder(folder)) return FileDecision::Fail;
  if (!file.create(folder, &error_)) return FileDecision::Fail;
  // Only one pending target is held. endFile must follow for this entry before the next beginFile.
  pendingTarget_ = *target;
  return FileDecision::Write;
}

bool Extraction::endFile(StagedFile& file) {
  if (!file.finish(&error_)) return false;
  staged_.emplace_back(file.tempPath(), pendingTarget_);
  targets_.insert(pendingTarget_);
  // The staged file now belongs to the extraction.
  file.release();
  return true;
}

bool Extraction::commit() {
  if (failed()) {
    logError(label_ + ": " + error_);
    rollback();
    return false;
  }
  for (std::size_t i = 0; i < staged_.size(); ++i) {
    if (std::rename(staged_[i].first.c_str(), staged_[i].second.c_str()) != 0) {
      fail("cannot move into place " + staged_[i].second.string() + ": " + std::strerror(errno));
      // The files before i are already in place and stay there. Only the staged files from i on
      // are deleted by the rollback.
      staged_.erase(staged_.begin(), staged_.begin() + static_cast<std::ptrdiff_t>(i));
      logError(label_ + ": " + error_);
      rollback();
      return false;
    }
  }
  staged_.clear();
  committed_ = true;
  return true;
}

void Extraction::rollback() {
  for (const auto& [temp, target] : staged_) ::unlink(temp.c_str());
  staged_.clear();
  // Folders made by this extraction, deepest first, only while empty.
  for (auto it = createdFolders_.rbegin(); it != createdFolders_.rend(); ++it) ::rmdir(it->c_str());
  createdFolders_.clear();
  // Marked as committed so that the destructor does not roll back a second time.
  committed_ = true;
}

}  // namespace archive
}  // namespace base
