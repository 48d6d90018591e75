#pragma once
// A small memory cache of images by name: it keeps about one image (count limit 1) and is
// emptied on the application's memory warning (ui::kApplicationDidReceiveMemoryWarningNotification,
// observed from creation until it goes away). Any thread.
#include <map>
#include <memory>
#include <mutex>
#include <string>

#include "base/Notifications.h"
#include "gfx/Image.h"

class JWImageMemoryCache {
 public:
  static constexpr size_t kCountLimit = 1;

  static JWImageMemoryCache& cache();

  void cacheImage(const gfx::Image& image, const std::string& name);
  // An empty image when the cache holds none under the name.
  gfx::Image imageWithName(const std::string& name) const;
  void flush();
  void didReceiveMemoryWarning() { flush(); }
  size_t count() const;

  JWImageMemoryCache();

 private:
  mutable std::mutex mutex_;
  std::map<std::string, gfx::Image> images_;
  std::string newest_;
  base::Observation memoryWarning_;
};
