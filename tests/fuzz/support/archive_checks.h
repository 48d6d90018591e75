#pragma once
// Checks shared by the archive targets.
#include <filesystem>
#include <string_view>

#include "FuzzSupport.h"
#include "base/Archive.h"

namespace fuzz {

// Every line of `names` (and the whole text) through the entry-name checker: an accepted name
// lands inside the folder, with no ".." left in it.
inline void checkEntryNames(std::string_view names) {
  const std::filesystem::path folder = "/books/unpacked";
  auto check = [&](std::string_view name) {
    auto resolved = base::resolveEntryPath(folder, name);
    if (!resolved) return;
    auto relative = resolved->lexically_relative(folder);
    FUZZ_CHECK(!relative.empty());
    for (const auto& segment : relative) FUZZ_CHECK(segment != "..");
    FUZZ_CHECK(resolved->string().rfind(folder.string(), 0) == 0);
  };
  check(names);
  for (auto line : split(names, "\n", 64)) check(line);
}

// After an extraction into an empty `destination`: on success only folders and regular files
// below it; on failure nothing at all.
inline void checkExtracted(const std::filesystem::path& destination, bool ok) {
  namespace fs = std::filesystem;
  std::error_code ec;
  if (!fs::exists(destination, ec)) {
    FUZZ_CHECK(!ok);
    return;
  }
  for (auto it = fs::recursive_directory_iterator(destination, ec); !ec && it != fs::recursive_directory_iterator();
       it.increment(ec)) {
    FUZZ_CHECK(ok);
    auto status = it->symlink_status();
    FUZZ_CHECK(fs::is_regular_file(status) || fs::is_directory(status));
  }
}

}  // namespace fuzz
