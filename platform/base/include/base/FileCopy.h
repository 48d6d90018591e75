#pragma once
// Copying a file to its place as the atomic writes of base/Files.h write one.
#include <filesystem>
#include <functional>

namespace base {

// Copies the regular file `from` to `to`, streamed in pieces (never held whole in memory): a
// temporary file beside `to`, fsynced and renamed over it, then the folder fsynced. Fails,
// leaving `to` as it was and no temporary behind, when `from` is not a readable regular file
// or any step fails. Creates missing parent folders.
// `stopped`, when given, is asked before each piece and before the rename: once it answers true
// the copy is given up, its temporary removed and `to` left as it was; that is no failure (nothing
// logged, nothing noted unsaved), and the answer is false.
// `readError`, when given, is set to the errno of a failure on the side that reads (`from` could
// not be opened or read: gone, or its disk failing), else to 0.
bool copyFileAtomically(const std::filesystem::path& from, const std::filesystem::path& to,
                        const std::function<bool()>& stopped = {}, int* readError = nullptr);

}  // namespace base
