#pragma once
// The disk store of cached images: one file per name in the data folder's "Images" folder
// ("large_<name>" for large variants, which nothing uses). Any thread.
#include <optional>
#include <string>

class JWImageLocalCache {
 public:
  static JWImageLocalCache& cache();
  // Creates "Images" (with its parents) unless a folder is there.
  static void prepareLocalImageCacheDirectory();
  static std::string imageDirectory();

  // Writes the file atomically when both are non-empty. False when nothing was written.
  bool saveImageData(const std::string& data, const std::string& name);
  // The whole file, nullopt for an empty name or a missing file.
  std::optional<std::string> imageDataWithName(const std::string& name) const;
  bool saveLargeImageData(const std::string& data, const std::string& name);
  std::optional<std::string> largeImageDataWithName(const std::string& name) const;
};
