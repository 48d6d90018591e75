/*
 * Unpacks a ZIP archive into a destination directory, driving archive::Extraction entry by entry.
 * Before each entry the loop calls countEntry; it calls addDirectory for directories and wraps
 * each file's data in beginFile, countBytes and endFile. fail records a problem, and commit runs
 * once at the end and supplies the result. Entry names are taken as UTF-8, or decoded as GB18030
 * when they are not valid UTF-8 and lack the UTF-8 flag. The first failure breaks the loop: an odd
 * Unix type, encryption, bad data, a CRC error or a size mismatch.
 */
#include <sys/stat.h>

#include <vector>

#include <minizip/unzip.h>

#include "archive/Extraction.h"
#include "base/Log.h"
#include "base/TextCodec.h"

namespace base {
namespace {

// Bit 11 of the general-purpose flag marks a UTF-8 name and bit 0 marks encryption. Host 3 in the
// high byte of "version made by" means Unix, whose mode bits sit in the high 16 bits of the
// external attributes.
constexpr unsigned long kUtf8NameFlag = 1u << 11;
constexpr unsigned long kEncryptedFlag = 1u << 0;
constexpr unsigned kHostUnix = 3;

// Deleter that lets unique_ptr close the archive handle on every return path.
struct ZipCloser {
  void operator()(void* zip) const { unzClose(zip); }
};

// A flagged name that is not valid UTF-8 is refused, not guessed. Unflagged bytes that happen to
// be valid UTF-8 are kept as they are, and anything else is decoded as GB18030, where nullopt
// means the name is unusable.
std::optional<std::string> entryName(const std::string& raw, unsigned long flags) {
  if ((flags & kUtf8NameFlag) || isValidUtf8(raw)) {
    if (!isValidUtf8(raw)) return std::nullopt;
    return raw;
  }
  return decodeToUtf8(raw, TextEncoding::Gb18030);
}

}  // namespace

bool extractZip(const std::filesystem::path& archivePath, const std::filesystem::path& destination,
                ExistingFiles existing, const ArchiveLimits& limits) {
  const std::string label = "zip " + archivePath.filename().string();
  std::unique_ptr<void, ZipCloser> zip(unzOpen64(archivePath.c_str()));
  if (!zip) {
    logError(label + ": cannot open as a ZIP archive");
    return false;
  }
  archive::Extraction extraction(destination, existing, limits, label);
  // Even a refused begin ends through commit, whose result is returned.
  if (!extraction.begin()) return extraction.commit();

  int rc = unzGoToFirstFile(zip.get());
  if (rc == UNZ_END_OF_LIST_OF_FILE) return extraction.commit();  // an empty archive
  // One 64 KiB buffer is reused for every file entry.
  std::vector<char> buffer(64 * 1024);
  while (rc == UNZ_OK) {
    // countEntry runs before the header is read, so a refusal stops the loop before any work on
    // the entry.
    if (!extraction.countEntry()) break;
    unz_file_info64 info{};
    char rawName[4096];
    if (unzGetCurrentFileInfo64(zip.get(), &info, rawName, sizeof rawName, nullptr, 0, nullptr, 0) != UNZ_OK) {
      extraction.fail("unreadable entry header");
      break;
    }
    // Only the stored bytes, at most 4095, are used, even when size_filename is larger.
    const std::string raw(rawName, std::min<std::size_t>(info.size_filename, sizeof rawName - 1));
    const auto name = entryName(raw, info.flag);
    if (!name) {
      extraction.fail("entry name in an unknown encoding");
      break;
    }
    // Mode bits come only from Unix-made entries; for any other host the mode is 0, so the entry
    // is a plain file unless its name ends in '/'.
    const unsigned mode = (info.version >> 8) == kHostUnix ? static_cast<unsigned>(info.external_fa >> 16) : 0;
    const unsigned type = mode & S_IFMT;
    // Either a trailing slash or an S_IFDIR mode makes a directory, e.g. "a/b/" with mode 0.
    const bool isDirectory = (!name->empty() && name->back() == '/') || type == S_IFDIR;
    // Any Unix type besides regular file and directory, such as a symlink, device, fifo or socket,
    // ends extraction.
    if (type != 0 && type != S_IFREG && type != S_IFDIR) {
      extraction.fail("entry \"" + *name + "\" is a link or a device");
      break;
    }
    if (isDirectory) {
      if (!extraction.addDirectory(*name)) break;
      rc = unzGoToNextFile(zip.get());
      continue;
    }
    if (info.flag & kEncryptedFlag) {
      extraction.fail("entry \"" + *name + "\" is encrypted");
      break;
    }
    archive::StagedFile file;
    const auto decision = extraction.beginFile(*name, file);
    // Fail stops everything, and Write streams the data below. Any other decision leaves the
    // entry's data unread and moves on to the next entry.
    if (decision == archive::Extraction::FileDecision::Fail) break;
    if (decision == archive::Extraction::FileDecision::Write) {
      if (unzOpenCurrentFile(zip.get()) != UNZ_OK) {
        extraction.fail("cannot read entry \"" + *name + "\"");
        break;
      }
      bool ok = true;
      std::uint64_t total = 0;
      for (;;) {
        const int n = unzReadCurrentFile(zip.get(), buffer.data(), static_cast<unsigned>(buffer.size()));
        if (n < 0) {
          extraction.fail("data error in entry \"" + *name + "\" (" + std::to_string(n) + ")");
          ok = false;
          break;
        }
        if (n == 0) break;
        total += static_cast<std::uint64_t>(n);
        std::string error;
        // When countBytes refuses, write is not called and error stays empty, so nothing more is
        // recorded here. A failed write supplies its own message.
        if (!extraction.countBytes(static_cast<std::uint64_t>(n)) ||
            !file.write(std::string_view(buffer.data(), static_cast<std::size_t>(n)), &error)) {
          if (!error.empty()) extraction.fail(error);
          ok = false;
          break;
        }
      }
      // minizip checks the CRC only here, after handing out all the data.
      const int closeRc = unzCloseCurrentFile(zip.get());
      // The entry is closed even after a read failure, but close errors are reported only when
      // nothing failed earlier, so the first message stands.
      if (ok && closeRc == UNZ_CRCERROR) {
        extraction.fail("CRC error in entry \"" + *name + "\"");
        ok = false;
      } else if (ok && closeRc != UNZ_OK) {
        extraction.fail("cannot finish entry \"" + *name + "\" (" + std::to_string(closeRc) + ")");
        ok = false;
      }
      // The byte count must equal the header's size: a header saying 1000 with 900 bytes delivered
      // fails even when the CRC matched.
      if (ok && total != info.uncompressed_size) {
        extraction.fail("entry \"" + *name + "\" gave " + std::to_string(total) + " bytes of " +
                        std::to_string(info.uncompressed_size));
        ok = false;
      }
      if (!ok || !extraction.endFile(file)) break;
    }
    rc = unzGoToNextFile(zip.get());
  }
  // A break leaves rc at UNZ_OK, so any other rc here means moving to the next header failed. It
  // is reported only if no failure was recorded first.
  if (!extraction.failed() && rc != UNZ_END_OF_LIST_OF_FILE)
    extraction.fail("damaged archive (" + std::to_string(rc) + ")");
  return extraction.commit();
}

}  // namespace base
