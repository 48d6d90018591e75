/*
 * Keeps images in a name-ordered map, and each method holds mutex_ for its whole body. cacheImage
 * trims the map to kCountLimit after each insert, and the observer registered in the constructor
 * empties it on the memory warning.
 */
#include "Utilites/JWImageMemoryCache.h"

#include "base/Shared.h"
#include "ui/Application.h"

namespace {
base::SharedSlot<JWImageMemoryCache> gJWImageMemoryCacheSlot;
}  // namespace

JWImageMemoryCache& JWImageMemoryCache::cache() {
  return *gJWImageMemoryCacheSlot.get([] { return std::make_shared<JWImageMemoryCache>(); });
}

JWImageMemoryCache::JWImageMemoryCache() {
  // The cache is the observation's owner and outlives it.
  memoryWarning_ = base::NotificationCenter::defaultCenter().addObserver(
      ui::kApplicationDidReceiveMemoryWarningNotification, nullptr,
      [this](const base::Notification&) { didReceiveMemoryWarning(); });
}

void JWImageMemoryCache::cacheImage(const gfx::Image& image, const std::string& name) {
  if (image.isEmpty()) return;
  std::lock_guard<std::mutex> lock(mutex_);
  images_[name] = image;
  // Recorded so the trimming loop can tell the entry just stored from older ones: the map sorts by
  // name, so an entry's position says nothing about its age.
  newest_ = name;
  // Evict the others beyond the limit (the newest stays).
  for (auto it = images_.begin(); it != images_.end() && images_.size() > kCountLimit;) {
    // Worked case: with {"a"} held and "b" stored, the map holds two entries, "a" is not newest_
    // so it is erased, and the loop stops at size 1.
    it = it->first == newest_ ? std::next(it) : images_.erase(it);
  }
}

gfx::Image JWImageMemoryCache::imageWithName(const std::string& name) const {
  std::lock_guard<std::mutex> lock(mutex_);
  auto it = images_.find(name);
  return it == images_.end() ? gfx::Image() : it->second;
}

void JWImageMemoryCache::flush() {
  std::lock_guard<std::mutex> lock(mutex_);
  images_.clear();
  newest_.clear();
}

size_t JWImageMemoryCache::count() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return images_.size();
}
