/*
 * Reads RAR 4 and RAR 5 archives, split volumes included, through libarchive loaded at run time,
 * and extracts them through the shared staging in Extraction. open binds the library and opens
 * every volume of a "name.part1.rar" set. It also notes whether the last volume ends with a valid
 * end-of-archive block and, for a single volume, reads the RAR 5 file headers itself to get their
 * CRC32 values. readNextHeader and readCurrentData then go entry by entry, each entry's data read
 * at most once. A missing end block, a short entry or a CRC mismatch becomes an error that
 * libarchive alone does not report. extractAll drives that loop into an Extraction and commits it
 * or rolls it back.
 */
#include <clocale>
#include <locale.h>

#include <algorithm>
#include <regex>
#include <vector>

#include <archive.h>
#include <archive_entry.h>
#include <zlib.h>

#include <cstdint>
#include <fstream>
#include <limits>
#include <optional>

#include "archive/Extraction.h"
#include "base/Files.h"
#include "base/Log.h"
#include "base/LoadedLibrary.h"

namespace base {
namespace {

// libarchive, loaded when a RAR book is first opened: with the compression libraries it needs
// (nettle, lzma, zstd, lz4, bzip2, acl) it would cost every program's start, for a road few take.
constexpr const char* kArchiveSoname = "libarchive.so.13";

// Function pointers bound by name from the loaded library. `loaded` is true only when every one of
// them was found.
struct ArchiveLibrary {
  decltype(&::archive_entry_filetype) entryFiletype = nullptr;
  decltype(&::archive_entry_hardlink) entryHardlink = nullptr;
  decltype(&::archive_entry_hardlink_utf8) entryHardlinkUtf8 = nullptr;
  decltype(&::archive_entry_is_encrypted) entryIsEncrypted = nullptr;
  decltype(&::archive_entry_pathname) entryPathname = nullptr;
  decltype(&::archive_entry_pathname_utf8) entryPathnameUtf8 = nullptr;
  decltype(&::archive_entry_size) entrySize = nullptr;
  decltype(&::archive_entry_size_is_set) entrySizeIsSet = nullptr;
  decltype(&::archive_error_string) errorString = nullptr;
  decltype(&::archive_read_data_block) readDataBlock = nullptr;
  decltype(&::archive_read_free) readFree = nullptr;
  decltype(&::archive_read_new) readNew = nullptr;
  decltype(&::archive_read_next_header) readNextHeader = nullptr;
  decltype(&::archive_read_open_filenames) readOpenFilenames = nullptr;
  decltype(&::archive_read_support_format_rar) readSupportFormatRar = nullptr;
  decltype(&::archive_read_support_format_rar5) readSupportFormatRar5 = nullptr;
  bool loaded = false;
};

ArchiveLibrary loadArchiveLibrary() {
  ArchiveLibrary lib;
  const detail::LoadedLibrary library(kArchiveSoname, "rar");
  if (!library.isOpen()) return lib;
  // &= does not short-circuit, so every bind is attempted even after one fails.
  bool ok = true;
  ok &= library.bind("archive_entry_filetype", lib.entryFiletype);
  ok &= library.bind("archive_entry_hardlink", lib.entryHardlink);
  ok &= library.bind("archive_entry_hardlink_utf8", lib.entryHardlinkUtf8);
  ok &= library.bind("archive_entry_is_encrypted", lib.entryIsEncrypted);
  ok &= library.bind("archive_entry_pathname", lib.entryPathname);
  ok &= library.bind("archive_entry_pathname_utf8", lib.entryPathnameUtf8);
  ok &= library.bind("archive_entry_size", lib.entrySize);
  ok &= library.bind("archive_entry_size_is_set", lib.entrySizeIsSet);
  ok &= library.bind("archive_error_string", lib.errorString);
  ok &= library.bind("archive_read_data_block", lib.readDataBlock);
  ok &= library.bind("archive_read_free", lib.readFree);
  ok &= library.bind("archive_read_new", lib.readNew);
  ok &= library.bind("archive_read_next_header", lib.readNextHeader);
  ok &= library.bind("archive_read_open_filenames", lib.readOpenFilenames);
  ok &= library.bind("archive_read_support_format_rar", lib.readSupportFormatRar);
  ok &= library.bind("archive_read_support_format_rar5", lib.readSupportFormatRar5);
  lib.loaded = ok;
  return lib;
}

// The library, loaded once from any thread; null when it cannot be (said in the log).
const ArchiveLibrary* archiveLibrary() {
  // A function-local static is initialized once even when threads race, and a failed load is not
  // tried again.
  static const ArchiveLibrary lib = loadArchiveLibrary();
  return lib.loaded ? &lib : nullptr;
}

}  // namespace
}  // namespace base

namespace base {
namespace {

// libarchive converts entry names through the current C locale; in the "C" locale non-ASCII
// names come back empty. The UTF-8 locale is set for the calling thread only, around each call.
class Utf8LocaleScope {
 public:
  Utf8LocaleScope() {
    // The locale object is made once and kept for the process. Both spellings of the UTF-8 C
    // locale are tried.
    static locale_t utf8 = [] {
      locale_t l = newlocale(LC_ALL_MASK, "C.UTF-8", static_cast<locale_t>(0));
      if (!l) l = newlocale(LC_ALL_MASK, "C.utf8", static_cast<locale_t>(0));
      return l;
    }();
    // uselocale changes only this thread's locale. Without a UTF-8 locale the scope does nothing
    // and previous_ stays zero.
    if (utf8) previous_ = uselocale(utf8);
  }
  ~Utf8LocaleScope() {
    if (previous_) uselocale(previous_);
  }
  Utf8LocaleScope(const Utf8LocaleScope&) = delete;
  Utf8LocaleScope& operator=(const Utf8LocaleScope&) = delete;

 private:
  locale_t previous_ = static_cast<locale_t>(0);
};

// "<stem>.part<digits>.rar" with number 1: the volumes that follow, as long as they exist.
std::vector<std::string> volumeSet(const std::filesystem::path& path) {
  // For "book.part01.rar" the width of "01" is kept: the next candidates are "book.part02.rar",
  // "book.part03.rar" and so on, up to the first that is missing. A name such as "book.part2.rar"
  // or "book.rar" gives a single volume.
  std::vector<std::string> volumes{path.string()};
  static const std::regex kFirstVolume(R"(^(.*\.part)(0*1)(\.rar)$)", std::regex::icase);
  std::smatch match;
  const std::string name = path.filename().string();
  if (!std::regex_match(name, match, kFirstVolume)) return volumes;
  const std::size_t width = match[2].length();
  for (int n = 2;; ++n) {
    std::string digits = std::to_string(n);
    while (digits.size() < width) digits.insert(digits.begin(), '0');
    const auto next = path.parent_path() / (match[1].str() + digits + match[3].str());
    std::error_code ec;
    if (!std::filesystem::is_regular_file(next, ec)) break;
    volumes.push_back(next.string());
  }
  return volumes;
}

// RAR 5 variable-length integer: 7 bits per byte, least significant first, and a set high bit
// means another byte follows. 0x85 0x01 gives 5 + (1 << 7) = 133. When the bytes run out or the
// shift reaches 64, ok is cleared and 0 is returned. ok is never set back, so callers can chain
// several reads and check it once.
std::uint64_t readVint(const std::string& b, std::size_t& i, bool& ok) {
  std::uint64_t v = 0;
  for (int shift = 0; i < b.size() && shift < 64; shift += 7) {
    const unsigned char c = static_cast<unsigned char>(b[i++]);
    v |= static_cast<std::uint64_t>(c & 0x7F) << shift;
    if (!(c & 0x80)) return v;
  }
  ok = false;
  return 0;
}

// Little-endian 16-bit value at b[i]. The caller keeps i + 1 inside b.
unsigned le16(const std::string& b, std::size_t i) {
  return static_cast<unsigned char>(b[i]) | (static_cast<unsigned>(static_cast<unsigned char>(b[i + 1])) << 8);
}

// zlib's CRC32 of b from `from` to the end.
std::uint32_t crcOf(const std::string& b, std::size_t from) {
  return static_cast<std::uint32_t>(
      crc32(0, reinterpret_cast<const Bytef*>(b.data() + from), static_cast<uInt>(b.size() - from)));
}

// True when the file ends with a whole end-of-archive block (RAR 4: type 0x7B, RAR 5: type 5)
// whose checksum holds. libarchive reports a plain end of the archive where the file was cut
// between two entries (or right after the signature), so only this block tells a whole
// archive (or volume) from a cut one.
bool endsWithEndOfArchive(const std::filesystem::path& path) {
  // At most the last 64 bytes of the file are read and searched. Every candidate block must end
  // exactly at the file's last byte.
  std::ifstream in(path, std::ios::binary | std::ios::ate);
  if (!in) return false;
  const auto size = static_cast<std::int64_t>(in.tellg());
  if (size <= 0) return false;
  const std::int64_t tailSize = std::min<std::int64_t>(size, 64);
  std::string tail(static_cast<std::size_t>(tailSize), '\0');
  in.seekg(size - tailSize);
  if (!in.read(tail.data(), tailSize)) return false;
  const std::size_t n = tail.size();
  // RAR 4: CRC16 | 0x7B | flags(2) | size(2) [| data], the block ending the file.
  for (std::size_t len = 7; len <= n; ++len) {
    // The block starts at p = n - len, and its size field (at p + 5) must equal len. Its CRC16 is
    // the low half of the CRC32 taken from the type byte to the end.
    const std::size_t p = n - len;
    if (static_cast<unsigned char>(tail[p + 2]) != 0x7B || le16(tail, p + 5) != len) continue;
    if ((crcOf(tail, p + 2) & 0xFFFF) == le16(tail, p)) return true;
  }
  // RAR 5: CRC32 | vint size | vint type 5 | ..., the block ending the file.
  for (std::size_t len = 6; len <= n; ++len) {
    const std::size_t p = n - len;
    std::size_t i = p + 4;
    bool ok = true;
    const std::uint64_t headerSize = readVint(tail, i, ok);
    // The header size counts from after its own vint, so i + headerSize must land exactly on the
    // end. The stored CRC32 covers the size vint and the header.
    if (!ok || i + headerSize != n) continue;
    const std::uint64_t type = readVint(tail, i, ok);
    if (!ok || type != 5) continue;
    const std::uint32_t stored = static_cast<unsigned char>(tail[p]) | (static_cast<unsigned char>(tail[p + 1]) << 8) |
                                 (static_cast<unsigned char>(tail[p + 2]) << 16) |
                                 (static_cast<std::uint32_t>(static_cast<unsigned char>(tail[p + 3])) << 24);
    if (crcOf(tail, p + 4) == stored) return true;
  }
  return false;
}

// What the file headers of a RAR 5 archive declare of each entry, in order: its name and, for
// a file whose data lies whole in this volume, the CRC32 of that data. libarchive checks the
// CRC of compressed entries but hands out stored ones unchecked; the reader checks them itself.
struct DeclaredEntry {
  std::string name;
  std::optional<std::uint32_t> crc;
};

// The walk starts after the 8-byte RAR 5 signature. Each block is read as its CRC, size vint and
// header, and the next block starts after the header and any data area. A file with another start
// gives an empty list. The walk stops at the end block, at archive encryption, at an unreadable or
// oversized header, or after a million blocks. Header CRCs are not checked here.
std::vector<DeclaredEntry> declaredRar5Entries(const std::filesystem::path& path) {
  std::vector<DeclaredEntry> out;
  std::ifstream in(path, std::ios::binary);
  std::string signature(8, '\0');
  if (!in.read(signature.data(), 8) || signature != std::string("Rar!\x1A\x07\x01\x00", 8)) return out;
  std::uint64_t pos = 8;
  constexpr std::uint64_t kMaxHeader = 2 * 1024 * 1024;  // RAR 5 headers are at most 2 MB
  for (std::size_t blocks = 0; blocks < 1000000; ++blocks) {
    // CRC32 | vint header size | header (type, flags, [extra size], [data size], ...) | data
    std::string lead(4 + 3, '\0');
    // clear resets the eof and fail flags left by a short read at the end of the file, so that the
    // seek and read work again.
    in.clear();
    in.seekg(static_cast<std::streamoff>(pos));
    in.read(lead.data(), static_cast<std::streamsize>(lead.size()));
    lead.resize(static_cast<std::size_t>(in.gcount()));
    std::size_t i = 4;
    // At least one byte must follow the CRC. A size vint longer than the bytes read clears ok and
    // ends the walk.
    bool ok = lead.size() > 4;
    const std::uint64_t headerSize = ok ? readVint(lead, i, ok) : 0;
    if (!ok || headerSize == 0 || headerSize > kMaxHeader) break;
    std::string header(static_cast<std::size_t>(headerSize), '\0');
    in.clear();
    in.seekg(static_cast<std::streamoff>(pos + i));
    if (!in.read(header.data(), static_cast<std::streamsize>(headerSize))) break;
    std::size_t h = 0;
    const std::uint64_t type = readVint(header, h, ok);
    const std::uint64_t flags = readVint(header, h, ok);
    // Header flag 0x01 means an extra-area size follows, and 0x02 means a data-area size follows.
    // The data area is skipped to reach the next block.
    if (flags & 0x01) readVint(header, h, ok);
    const std::uint64_t dataSize = (flags & 0x02) ? readVint(header, h, ok) : 0;
    if (!ok || type == 4 || type == 5) break;  // archive encryption (headers unreadable), the end
    // Type 2 is a file header. Its fields are read in order to reach the name, and each vint whose
    // value is not needed is skipped.
    if (type == 2) {
      DeclaredEntry entry;
      const std::uint64_t fileFlags = readVint(header, h, ok);
      readVint(header, h, ok);       // unpacked size
      readVint(header, h, ok);       // attributes
      // File flag 0x02 means a 4-byte time follows. 0x04 means the data's CRC32 follows,
      // little-endian.
      if (fileFlags & 0x02) h += 4;  // modification time
      std::optional<std::uint32_t> crc;
      if ((fileFlags & 0x04) && h + 4 <= header.size()) {
        crc = static_cast<unsigned char>(header[h]) | (static_cast<unsigned char>(header[h + 1]) << 8) |
              (static_cast<unsigned char>(header[h + 2]) << 16) |
              (static_cast<std::uint32_t>(static_cast<unsigned char>(header[h + 3])) << 24);
        h += 4;
      }
      readVint(header, h, ok);  // compression information
      readVint(header, h, ok);  // host system
      const std::uint64_t nameSize = readVint(header, h, ok);
      // The name must fit in what is left of the header. min keeps the subtraction from wrapping
      // when h has run past the end.
      if (!ok || nameSize > header.size() - std::min<std::size_t>(h, header.size())) break;
      entry.name = header.substr(h, static_cast<std::size_t>(nameSize));
      // Data split over volumes (continued from the previous one or in the next) is not whole here.
      if (!(flags & 0x18) && !(fileFlags & 0x01)) entry.crc = crc;
      out.push_back(std::move(entry));
    }
    // A next position that would pass 64 bits ends the walk instead of wrapping around.
    if (dataSize > std::numeric_limits<std::uint64_t>::max() - pos - i - headerSize) break;
    pos += i + headerSize + dataSize;
  }
  return out;
}

}  // namespace

// State of one open archive. haveEntry and dataRead let each entry's data be read once. broken
// makes every later call fail after a fatal error. declared and nextDeclared pair libarchive's
// entries with the headers read by declaredRar5Entries.
struct RarArchive::Impl {
  struct archive* reader = nullptr;
  std::string label;
  std::string error;
  bool haveEntry = false;
  bool dataRead = false;
  bool broken = false;
  bool wholeToTheEnd = false;  // the last volume ends with its end-of-archive block
  Entry current;
  std::vector<DeclaredEntry> declared;  // a single RAR 5 volume's file headers
  std::size_t nextDeclared = 0;
  std::optional<std::uint32_t> currentCrc;  // the CRC32 the current entry's header declares

  void setError(std::string message) {
    error = std::move(message);
    logError(label + ": " + error);
  }
  std::string libraryError() const {
    // A reader exists only after open has found the library, so archiveLibrary() is not null here.
    const char* e = reader ? archiveLibrary()->errorString(reader) : nullptr;
    return e ? e : "unknown error";
  }
};

RarArchive::RarArchive(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}

RarArchive::~RarArchive() { close(); }

std::unique_ptr<RarArchive> RarArchive::open(const std::filesystem::path& path) {
  Utf8LocaleScope locale;
  auto impl = std::make_unique<Impl>();
  impl->label = "rar " + path.filename().string();
  if (!archiveLibrary()) {
    logError(impl->label + ": cannot open: " + kArchiveSoname + " cannot be loaded");
    return nullptr;
  }
  impl->reader = archiveLibrary()->readNew();
  if (!impl->reader) {
    logError(impl->label + ": out of memory");
    return nullptr;
  }
  archiveLibrary()->readSupportFormatRar(impl->reader);
  archiveLibrary()->readSupportFormatRar5(impl->reader);
  const std::vector<std::string> volumes = volumeSet(path);
  std::vector<const char*> names;
  for (const auto& v : volumes) names.push_back(v.c_str());
  names.push_back(nullptr);
  // The volumes go in as one null-terminated list and are read in 64 KB blocks, with libarchive
  // moving to the next file when one ends.
  if (archiveLibrary()->readOpenFilenames(impl->reader, names.data(), 64 * 1024) != ARCHIVE_OK) {
    logError(impl->label + ": cannot open: " + impl->libraryError());
    archiveLibrary()->readFree(impl->reader);
    return nullptr;
  }
  // Only the last volume is checked for the end block, since a set that is cut short loses its end
  // there.
  impl->wholeToTheEnd = endsWithEndOfArchive(volumes.back());
  // In a multi-volume set no entry gets a CRC from here, and only libarchive's own checks apply.
  if (volumes.size() == 1) impl->declared = declaredRar5Entries(path);
  return std::unique_ptr<RarArchive>(new RarArchive(std::move(impl)));
}

RarArchive::Status RarArchive::readNextHeader(Entry* entry) {
  Impl& d = *impl_;
  if (!d.reader || d.broken) return Status::Error;
  Utf8LocaleScope locale;
  struct archive_entry* e = nullptr;
  const int rc = archiveLibrary()->readNextHeader(d.reader, &e);
  d.haveEntry = false;
  // ARCHIVE_EOF alone is not taken as the end. Without the end block found at open, the archive
  // counts as cut.
  if (rc == ARCHIVE_EOF) {
    if (d.wholeToTheEnd) return Status::End;
    d.broken = true;
    d.setError("the archive breaks off before its end (cut short or damaged)");
    return Status::Error;
  }
  // ARCHIVE_OK and ARCHIVE_WARN are accepted. Anything lower marks the archive broken for every
  // later call.
  if (rc < ARCHIVE_WARN || !e) {
    d.broken = true;
    d.setError("cannot read the next entry: " + d.libraryError());
    return Status::Error;
  }
  Entry out;
  const char* name = archiveLibrary()->entryPathnameUtf8(e);
  if (!name) name = archiveLibrary()->entryPathname(e);
  if (!name) {
    d.broken = true;
    d.setError("an entry name cannot be read");
    return Status::Error;
  }
  out.name = name;
  // A size missing from the header reads as 0. readCurrentData then accepts only an entry with no
  // data.
  out.size = archiveLibrary()->entrySizeIsSet(e) ? static_cast<std::uint64_t>(archiveLibrary()->entrySize(e)) : 0;
  out.encrypted = archiveLibrary()->entryIsEncrypted(e) != 0;
  const auto type = archiveLibrary()->entryFiletype(e);
  // A hard link is recognized by its link target, whatever file type the entry reports.
  if (archiveLibrary()->entryHardlink(e) || archiveLibrary()->entryHardlinkUtf8(e)) {
    out.kind = EntryKind::Hardlink;
  } else if (type == AE_IFREG) {
    out.kind = EntryKind::File;
  } else if (type == AE_IFDIR) {
    out.kind = EntryKind::Directory;
  } else if (type == AE_IFLNK) {
    out.kind = EntryKind::Symlink;
  } else {
    out.kind = EntryKind::Other;
  }
  // The header of this entry among the declared ones (libarchive reports the file headers in
  // their order).
  d.currentCrc.reset();
  // The search starts at nextDeclared, so headers that libarchive passed over are skipped and a
  // name repeated later matches its own later header. With no match, currentCrc stays empty and no
  // CRC is checked.
  for (std::size_t k = d.nextDeclared; k < d.declared.size(); ++k) {
    if (d.declared[k].name != out.name) continue;
    d.currentCrc = d.declared[k].crc;
    d.nextDeclared = k + 1;
    break;
  }
  d.current = out;
  d.haveEntry = true;
  d.dataRead = false;
  if (entry) *entry = std::move(out);
  return Status::Entry;
}

bool RarArchive::readCurrentData(const std::function<bool(std::string_view)>& sink) {
  Impl& d = *impl_;
  if (!d.reader || d.broken || !d.haveEntry || d.dataRead) {
    d.setError("no entry to read");
    return false;
  }
  // Set before the kind checks, so an entry that is refused cannot be read again.
  d.dataRead = true;
  const Entry& entry = d.current;
  if (entry.kind != EntryKind::File) {
    d.setError("entry \"" + entry.name + "\" is not a plain file");
    return false;
  }
  if (entry.encrypted) {
    d.setError("entry \"" + entry.name + "\" is encrypted");
    return false;
  }
  Utf8LocaleScope locale;
  std::uint64_t total = 0;
  uLong crc = crc32(0, nullptr, 0);
  for (;;) {
    const void* block = nullptr;
    size_t size = 0;
    la_int64_t offset = 0;
    const int rc = archiveLibrary()->readDataBlock(d.reader, &block, &size, &offset);
    if (rc == ARCHIVE_EOF) break;
    if (rc < ARCHIVE_WARN) {
      d.broken = rc == ARCHIVE_FATAL;
      d.setError("data error in entry \"" + entry.name + "\": " + d.libraryError());
      return false;
    }
    // Each block must start where the previous one ended. An offset past the bytes read so far, as
    // in sparse data, fails the entry.
    if (static_cast<std::uint64_t>(offset) != total) {
      d.setError("entry \"" + entry.name + "\" has a gap in its data");
      return false;
    }
    total += size;
    // Data beyond the declared size ends the loop before that block reaches the sink. The size
    // check below then reports it.
    if (total > entry.size) break;
    if (d.currentCrc && size > 0) crc = crc32_z(crc, static_cast<const Bytef*>(block), size);
    if (size > 0 && !sink(std::string_view(static_cast<const char*>(block), size))) {
      // A refusal by the sink is recorded but not logged. The callers report the sink's own cause
      // instead.
      d.error = "stopped while reading \"" + entry.name + "\"";
      return false;
    }
  }
  // A first volume read alone ends early without any error: compare with the header.
  if (total != entry.size) {
    d.setError("entry \"" + entry.name + "\" gave " + std::to_string(total) + " bytes of " +
               std::to_string(entry.size) + " (damaged archive or missing volume)");
    return false;
  }
  if (d.currentCrc && static_cast<std::uint32_t>(crc) != *d.currentCrc) {
    d.setError("entry \"" + entry.name + "\" is damaged: its data does not match its CRC");
    return false;
  }
  return true;
}

bool RarArchive::extractCurrentTo(const std::filesystem::path& file) {
  Impl& d = *impl_;
  const auto folder = file.parent_path().empty() ? std::filesystem::path(".") : file.parent_path();
  // If the folder cannot be made, staged.create below fails and reports it.
  base::createDirectories(folder);
  archive::StagedFile staged;
  std::string error;
  // The data goes to a temporary file beside the target and replaces the target only once it is
  // complete and verified. On any earlier return, the StagedFile destructor deletes it.
  if (!staged.create(folder, &error)) {
    d.setError(error);
    return false;
  }
  const bool ok = readCurrentData([&](std::string_view data) { return staged.write(data, &error); });
  if (!ok) {
    // An empty error means readCurrentData failed for a reason of its own and has logged it
    // already.
    if (!error.empty()) d.setError(error);
    return false;
  }
  if (!staged.finish(&error)) {
    d.setError(error);
    return false;
  }
  if (std::rename(staged.tempPath().c_str(), file.c_str()) != 0) {
    d.setError("cannot move into place " + file.string());
    return false;
  }
  staged.release();
  return true;
}

bool RarArchive::extractAll(const std::filesystem::path& destination, ExistingFiles existing,
                            const ArchiveLimits& limits) {
  Impl& d = *impl_;
  archive::Extraction extraction(destination, existing, limits, d.label);
  // When begin fails, commit logs its message, rolls back the folders already made and returns
  // false.
  if (!extraction.begin()) return extraction.commit();
  size_t entries = 0;
  for (;;) {
    Entry entry;
    const Status status = readNextHeader(&entry);
    if (status == Status::End) {
      // A damaged archive can read as one that simply ends: one that yields nothing is no
      // extraction.
      if (entries == 0) extraction.fail("the archive holds no entry");
      break;
    }
    // Any header that is not the end counts as an entry, so an error on the first header is not
    // reported as "no entry".
    ++entries;
    if (status == Status::Error) {
      // Already logged by readNextHeader; roll back without a second line.
      extraction.rollback();
      return false;
    }
    // Each break below leads to commit, which logs the first message kept by the extraction and
    // rolls everything back.
    if (!extraction.countEntry()) break;
    if (entry.kind == EntryKind::Directory) {
      if (!extraction.addDirectory(entry.name)) break;
      continue;
    }
    if (entry.kind != EntryKind::File) {
      extraction.fail("entry \"" + entry.name + "\" is a link or a device");
      break;
    }
    if (entry.encrypted) {
      extraction.fail("entry \"" + entry.name + "\" is encrypted");
      break;
    }
    archive::StagedFile file;
    const auto decision = extraction.beginFile(entry.name, file);
    if (decision == archive::Extraction::FileDecision::Fail) break;
    // A skipped entry's data is left unread; libarchive passes over it at the next header read.
    if (decision == archive::Extraction::FileDecision::Skip) continue;
    std::string error;
    const bool ok = readCurrentData(
        [&](std::string_view data) { return extraction.countBytes(data.size()) && file.write(data, &error); });
    if (!ok) {
      if (!error.empty()) extraction.fail(error);
      file.discard();
      // An extraction that has not failed means readCurrentData failed on its own (data error,
      // size or CRC mismatch) and has logged it. Rolling back here keeps commit from logging a
      // second line.
      if (!extraction.failed()) {
        extraction.rollback();  // readCurrentData logged the cause
        return false;
      }
      break;
    }
    if (!extraction.endFile(file)) break;
  }
  return extraction.commit();
}

void RarArchive::close() {
  if (impl_ && impl_->reader) {
    // The reader is freed once. The destructor calls close too, and later reads find no reader and
    // fail.
    archiveLibrary()->readFree(impl_->reader);
    impl_->reader = nullptr;
  }
}

const std::string& RarArchive::errorMessage() const { return impl_->error; }

bool extractRar(const std::filesystem::path& archivePath, const std::filesystem::path& destination,
                ExistingFiles existing, const ArchiveLimits& limits) {
  auto rar = RarArchive::open(archivePath);
  // open has already logged why it failed.
  if (!rar) return false;
  return rar->extractAll(destination, existing, limits);
}

}  // namespace base
