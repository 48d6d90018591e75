#pragma once
// The user's pictures folder: $XDG_PICTURES_DIR, else ~/Pictures (created when missing).
// Saving writes a PNG under a fresh name there and reports on a later turn of the main run
// loop. Main thread only.
#include <filesystem>
#include <functional>
#include <optional>
#include <string>

namespace gfx {
class Image;
}

namespace ui {

class PhotoAlbum {
 public:
  // nullopt when neither $XDG_PICTURES_DIR nor $HOME is set.
  static std::optional<std::filesystem::path> folder();
  // `done` gets the written file, or an error text.
  using Completion = std::function<void(const std::optional<std::filesystem::path>& file, const std::string& error)>;
  static void writeImage(const gfx::Image& image, Completion done);
};

}  // namespace ui
