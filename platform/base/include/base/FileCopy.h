#pragma once
// Copying a file to its place as the atomic writes of base/Files.h write one.
#include <filesystem>

namespace base {

// Copies the regular file `from` to `to`, streamed in pieces (never held whole in memory): a
// temporary file beside `to`, fsynced and renamed over it, then the folder fsynced. Fails,
// leaving `to` as it was and no temporary behind, when `from` is not a readable regular file
// or any step fails. Creates missing parent folders.
bool copyFileAtomically(const std::filesystem::path& from, const std::filesystem::path& to);

}  // namespace base
