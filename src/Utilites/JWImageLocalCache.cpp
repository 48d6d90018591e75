/*
 * Stores image bytes as one file per cache name inside the Images folder, which imageDirectory
 * derives from the library directory on every call. The public methods only forward to the
 * file-local save and load, and the large variants add a "large_" prefix to the name.
 */
#include "Utilites/JWImageLocalCache.h"

#include <memory>

#include "Utilites/ToolUtility.h"
#include "base/Files.h"
#include "base/Shared.h"

namespace {
base::SharedSlot<JWImageLocalCache> gJWImageLocalCacheSlot;

// Keeps every file directly inside Images: it rejects any name with "/" (so "a/b" and "../x"
// fail), as well as ".", ".." and the empty name.
bool isPlainName(const std::string& name) {
  return !name.empty() && name != "." && name != ".." && name.find('/') == std::string::npos;
}

bool save(const std::string& data, const std::string& fileName) {
  if (data.empty() || !isPlainName(fileName)) return false;
  return base::writeFileAtomically(JWImageLocalCache::imageDirectory() + "/" + fileName, data, base::Saved::Cache);
}

std::optional<std::string> load(const std::string& fileName) {
  if (!isPlainName(fileName)) return std::nullopt;
  std::string path = JWImageLocalCache::imageDirectory() + "/" + fileName;
  // A missing file answers nullopt here, before any read is attempted.
  if (!base::fileExists(path)) return std::nullopt;
  return base::readFile(path);
}
}  // namespace

JWImageLocalCache& JWImageLocalCache::cache() {
  return *gJWImageLocalCacheSlot.get([] { return std::make_shared<JWImageLocalCache>(); });
}

std::string JWImageLocalCache::imageDirectory() { return ToolUtility::libraryDirectory() + "/Images"; }

void JWImageLocalCache::prepareLocalImageCacheDirectory() {
  std::string dir = imageDirectory();
  if (!base::isDirectory(dir)) base::createDirectories(dir);
}

bool JWImageLocalCache::saveImageData(const std::string& data, const std::string& name) { return save(data, name); }

std::optional<std::string> JWImageLocalCache::imageDataWithName(const std::string& name) const { return load(name); }

bool JWImageLocalCache::saveLargeImageData(const std::string& data, const std::string& name) {
  // The empty check matters because "large_" + "" is "large_", which isPlainName accepts; without
  // it an empty name would write a file called "large_".
  return !name.empty() && save(data, "large_" + name);
}

std::optional<std::string> JWImageLocalCache::largeImageDataWithName(const std::string& name) const {
  if (name.empty()) return std::nullopt;
  return load("large_" + name);
}
