#pragma once
// The one entry point of the image cache: images by name from the memory cache, then from
// the disk store ("Images" in the data folder). Every caller names an image by the decimal
// hash of its URL (imageNameForURL). Images are stored as JPEG at quality 1.0, so a
// transparent picture comes back from disk without its transparency. Any thread.
#include <string>

#include "gfx/Image.h"

class JWImageCacheManager {
 public:
  static JWImageCacheManager& manager();
  static void prepareLocalImageCacheDirectory();
  // The cache name of an image URL: base::hashString of the URL text.
  static std::string imageNameForURL(const std::string& url);
  // The cached image of an address (under imageNameForURL), or an empty image.
  gfx::Image imageForURL(const std::string& url) { return imageWithName(imageNameForURL(url)); }

  // Keeps the image in memory and, when the disk has nothing under the name, writes its JPEG
  // there. An existing file is never replaced.
  void cacheImage(const gfx::Image& image, const std::string& name);
  // From memory, else decoded from disk (and kept in memory); empty when neither has it or
  // the data is no image.
  gfx::Image imageWithName(const std::string& name);
  // Empties the memory cache.
  void flush();
};
