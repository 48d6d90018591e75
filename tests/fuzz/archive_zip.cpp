// ZIP extraction of any bytes, and the entry-name checker on the names found in them. An
// extraction either writes only regular files and folders inside its destination, or fails and
// leaves the destination as it was (empty here); no temporary file stays behind.
#include <filesystem>

#include "FuzzSupport.h"
#include "archive_checks.h"
#include "base/Archive.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view bytes = fuzz::text(data, size);
  fuzz::checkEntryNames(bytes);
  auto archive = fuzz::writeInput("book.zip", bytes);
  auto destination = fuzz::home() / "unzipped";
  fuzz::emptyFolder(destination);
  base::ArchiveLimits limits;
  limits.maxTotalBytes = 64u << 20;
  bool ok = base::extractZip(archive, destination, base::ExistingFiles::Overwrite, limits);
  fuzz::checkExtracted(destination, ok);
  return 0;
}
