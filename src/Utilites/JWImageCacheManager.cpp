/*
 * Routes image storage and lookup through two process-wide caches. cacheImage puts an image in the
 * memory cache and writes its JPEG bytes to the disk store once per name. imageWithName tries
 * memory first, then decodes the disk bytes and puts the result back into memory. Names come from
 * imageNameForURL, so one URL maps to the same entry in both stores.
 */
#include "Utilites/JWImageCacheManager.h"

#include <memory>

#include "Utilites/JWImageLocalCache.h"
#include "Utilites/JWImageMemoryCache.h"
#include "base/Hash.h"
#include "base/Log.h"
#include "base/Shared.h"

namespace {
base::SharedSlot<JWImageCacheManager> gJWImageCacheManagerSlot;
}  // namespace

JWImageCacheManager& JWImageCacheManager::manager() {
  // The factory handed to the slot makes the instance when the slot holds none.
  return *gJWImageCacheManagerSlot.get([] { return std::make_shared<JWImageCacheManager>(); });
}

void JWImageCacheManager::prepareLocalImageCacheDirectory() { JWImageLocalCache::prepareLocalImageCacheDirectory(); }

std::string JWImageCacheManager::imageNameForURL(const std::string& url) { return base::hashString(url); }

void JWImageCacheManager::cacheImage(const gfx::Image& image, const std::string& name) {
  if (image.isEmpty() || name.empty()) return;
  JWImageMemoryCache::cache().cacheImage(image, name);
  auto& disk = JWImageLocalCache::cache();
  // This check reads the whole file. When bytes already exist under the name they are kept, so a
  // later image stored under the same name reaches memory but not disk.
  if (disk.imageDataWithName(name)) return;
  if (auto jpeg = image.jpegData(1.0)) disk.saveImageData(*jpeg, name);
}

gfx::Image JWImageCacheManager::imageWithName(const std::string& name) {
  if (name.empty()) return {};
  auto& memory = JWImageMemoryCache::cache();
  if (auto image = memory.imageWithName(name); !image.isEmpty()) return image;
  auto data = JWImageLocalCache::cache().imageDataWithName(name);
  if (!data) return {};
  gfx::Image image = gfx::Image::fromData(*data);
  if (!image.isEmpty()) memory.cacheImage(image, name);
  return image;
}

void JWImageCacheManager::flush() { JWImageMemoryCache::cache().flush(); }
