// RAR reading of any bytes: entry by entry (headers and data), then the whole extraction,
// with the same guarantees as ZIP: only regular files and folders inside the destination, or
// a failure that leaves it as it was; no temporary file stays behind.
#include <filesystem>

#include "FuzzSupport.h"
#include "archive_checks.h"
#include "base/Archive.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view bytes = fuzz::text(data, size);
  auto archive = fuzz::writeInput("book.rar", bytes);
  if (auto rar = base::RarArchive::open(archive)) {
    base::RarArchive::Entry entry;
    for (int entries = 0; entries < 1000; ++entries) {
      auto status = rar->readNextHeader(&entry);
      if (status != base::RarArchive::Status::Entry) break;
      fuzz::checkEntryNames(entry.name);
      if (entry.kind != base::RarArchive::EntryKind::File || entry.encrypted) continue;
      uint64_t got = 0;
      bool read = rar->readCurrentData([&](std::string_view piece) {
        got += piece.size();
        return got <= (64u << 20);
      });
      // Data that reads through is exactly what the header declares.
      if (read) FUZZ_CHECK(got == entry.size);
    }
    rar->close();
  }
  auto destination = fuzz::home() / "unrarred";
  fuzz::emptyFolder(destination);
  base::ArchiveLimits limits;
  limits.maxTotalBytes = 64u << 20;
  bool ok = base::extractRar(archive, destination, base::ExistingFiles::Keep, limits);
  fuzz::checkExtracted(destination, ok);
  return 0;
}
