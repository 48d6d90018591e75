/*
 * Path, file and text helpers for the library. Absolute book paths become relative by stripping
 * the sandbox home in each of its spellings and then searching for fixed folder markers. Bundled
 * resources and handed-over files are copied into the sandbox without ever overwriting an existing
 * target. The host address comes from a reader function installed with setOnlineParameterReader,
 * and without a usable "Host_new" value the settings' maker base is used; the mutex guards only
 * the stored reader.
 */
#include "Utilites/ToolUtility.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <mutex>
#include <vector>

#include "base/Archive.h"
#include "base/Bundle.h"
#include "base/Dates.h"
#include "base/FileCopy.h"
#include "base/Files.h"
#include "base/UrlCoding.h"
#include "base/Log.h"
#include "base/Sandbox.h"
#include "base/Settings.h"
#include "base/TextCodec.h"

namespace fs = std::filesystem;

std::string ToolUtility::libraryDirectory() { return base::Sandbox::applicationSupport().string(); }

bool ToolUtility::addSkipBackupAttributeToItemAtURL(const std::string& path) {
  if (!base::fileExists(path)) {
    base::logError("Error excluding " + fs::path(path).filename().string() + " from backup: no such item");
    return false;
  }
  return true;
}

// The path is only joined, never checked: "books/a.txt" becomes the application support folder
// followed by "/books/a.txt".
std::optional<std::string> ToolUtility::filePathToFullPath(const std::string& relativePath) {
  if (relativePath.empty()) return std::nullopt;
  return libraryDirectory() + "/" + relativePath;
}

std::vector<std::string> ToolUtility::homeSpellings() {
  std::vector<std::string> spellings;
  const auto home = base::Sandbox::knownHome();
  if (!home) return spellings;
  // Both the stored and the normalised spellings are kept, with trailing slashes stripped and
  // duplicates dropped: "/a/b/" and "/a/./b" both give "/a/b".
  for (std::string spelling : {home->string(), home->lexically_normal().string()}) {
    while (spelling.size() > 1 && spelling.back() == '/') spelling.pop_back();
    if (std::find(spellings.begin(), spellings.end(), spelling) == spellings.end()) spellings.push_back(spelling);
  }
  return spellings;
}

std::optional<std::string> ToolUtility::pathBelowHome(const std::string& path) {
  for (const std::string& root : homeSpellings()) {
    if (root.empty() || root == "/" || path.size() <= root.size() + 1) continue;
    // A '/' must follow the root, so a home of "/h" does not match "/hx/a"; with "/h//Documents/a"
    // the extra slashes are skipped and "Documents/a" is returned.
    if (path.compare(0, root.size(), root) != 0 || path[root.size()] != '/') continue;
    const size_t start = path.find_first_not_of('/', root.size());
    if (start == std::string::npos) return std::nullopt;  // the home itself
    return path.substr(start);
  }
  return std::nullopt;
}

std::optional<std::string> ToolUtility::getBookRelativePath(const std::string& fullPath) {
  const auto below = pathBelowHome(fullPath);
  const std::string& searched = below ? *below : fullPath;
  // "Documents" is searched first and at its first occurrence, while the support folder is
  // searched at its last occurrence.
  if (auto p = searched.find("Documents"); p != std::string::npos) return searched.substr(p);
  static const std::string kSupport = "Library/Application Support/";
  if (auto p = searched.rfind(kSupport); p != std::string::npos) return searched.substr(p);
  return std::nullopt;
}

std::string ToolUtility::bookNameAfterFirstMarker(const std::string& path) {
  for (const char* marker :
       {"Application Support/Downloads/", "Documents/", "ZSOnlineReadData/", "VQOnlineReadData/"}) {
    // Markers are tried in this order and the first one found wins: "x/Documents/a/b.txt" gives
    // "a/b.txt".
    if (auto p = path.find(marker); p != std::string::npos) return path.substr(p + std::string(marker).size());
  }
  // Every caller passes a path with a marker; anything else is named by its last component.
  return fs::path(path).filename().string();
}

std::optional<std::string> ToolUtility::getBookNameFromPath(const std::string& path) {
  const auto below = pathBelowHome(path);
  return bookNameAfterFirstMarker(below ? *below : path);
}

std::string ToolUtility::copyFile(const std::string& name, const std::string& type, const std::string& toPath,
                                  const std::string& newName) {
  // With toPath "Documents", newName "help" and type "txt" the result is "Documents/help.txt",
  // returned whether or not anything was written.
  std::string relative = type.empty() ? toPath + "/" + newName : toPath + "/" + newName + "." + type;
  fs::path target = base::Sandbox::home() / relative;
  if (!base::fileExists(target)) {
    std::string bytes;
    // A resource that is missing from the bundle leaves bytes empty, and an empty file is then
    // written.
    if (auto src = base::Bundle::pathForResource(name, type)) bytes = base::readFile(*src).value_or("");
    if (base::isDirectory(target.parent_path())) base::writeFileAtomically(target, bytes);
  }
  return relative;
}

bool ToolUtility::saveOutFile(const std::string& url, const std::string& path) {
  std::string source = url;
  constexpr std::string_view kScheme = "file://";
  if (source.rfind(kScheme, 0) == 0) {
    auto decoded = base::urlDecode(std::string_view(source).substr(kScheme.size()));
    if (!decoded) return false;
    source = *decoded;
  }
  // The copy is refused when the source is missing or empty, when the target already exists, or
  // when the target's folder does not exist, so an existing file is never replaced.
  if (source.empty() || !base::fileExists(source) || base::fileExists(path) ||
      !base::isDirectory(fs::path(path).parent_path()))
    return false;
  // Streamed: a file of hundreds of megabytes is never held in memory.
  return base::copyFileAtomically(source, path);
}

std::string ToolUtility::copyFile(const std::string& name, const std::string& type, const std::string& toPath) {
  return copyFile(name, type, toPath, name);
}

std::optional<std::string> ToolUtility::searchFile(const std::string& text, const std::string& folder) {
  std::optional<std::string> found;
  base::walkFolder(folder, [&](const fs::path& p, bool) {
    if (found) return;
    std::string rel = p.lexically_relative(folder).string();
    // The match is a plain suffix test on the relative path, so "a.txt" also matches "ba.txt"; the
    // first match in walk order is kept and the rest of the walk is skipped.
    if (rel.size() >= text.size() && rel.compare(rel.size() - text.size(), text.size(), text) == 0) {
      found = folder + "/" + rel;
    }
  });
  return found;
}

std::string ToolUtility::appVersionNumberDisplayString() {
  return base::Bundle::infoString("CFBundleShortVersionString");
}

int ToolUtility::compareVersion(const std::string& a, const std::string& b) {
  auto split = [](const std::string& s) {
    std::vector<std::string> parts;
    size_t start = 0;
    for (;;) {
      size_t dot = s.find('.', start);
      parts.push_back(s.substr(start, dot == std::string::npos ? std::string::npos : dot - start));
      if (dot == std::string::npos) break;
      start = dot + 1;
    }
    return parts;
  };
  auto number = [](const std::string& part) { return std::atoll(part.c_str()); };
  auto pa = split(a), pb = split(b);
  for (size_t i = 0; i < 3; ++i) {
    bool aDone = i >= pa.size(), bDone = i >= pb.size();
    if (aDone && bDone) return 0;
    if (aDone) return -1;
    if (bDone) return 1;
    long long x = number(pa[i]), y = number(pb[i]);
    if (x > y) return 1;
    if (x < y) return -1;
  }
  return 0;
}

namespace {
// The blanks are NUL, line feed, space, the units 0x7F through 0xA0, and the ideographic space.
bool isBlank(char16_t c) { return c == 0 || c == 0x0A || c == 0x20 || (c >= 0x7F && c <= 0xA0) || c == 0x3000; }
}  // namespace

std::string ToolUtility::filterStringBlank(const std::string& text) {
  // Every blank is a single UTF-16 unit, and no half of a surrogate pair is a blank.
  std::u16string chars = base::utf8ToUtf16(text);
  size_t start = 0;
  while (start < chars.size() && isBlank(chars[start])) ++start;
  // When fewer than two units remain, the trailing trim is skipped; " " gives "" and " a" gives
  // "a".
  if (chars.size() - start < 2) return base::utf16ToUtf8(chars.substr(start));
  size_t end = chars.size();
  while (end > start + 1 && isBlank(chars[end - 1])) --end;
  return base::utf16ToUtf8(chars.substr(start, end - start));
}

bool ToolUtility::pointInRect(const gfx::Point& p, const gfx::Rect& r) {
  // The comparisons are strict, so points on the edges are outside: with origin (0,0) and size
  // 10×10, both (0,5) and (10,5) miss.
  return p.x > r.origin.x && p.y > r.origin.y && p.x < r.origin.x + r.size.width && p.y < r.origin.y + r.size.height;
}

namespace {
std::mutex gParameterMutex;
ToolUtility::OnlineParameterReader gParameterReader;
}  // namespace

void ToolUtility::setOnlineParameterReader(OnlineParameterReader reader) {
  std::lock_guard<std::mutex> lock(gParameterMutex);
  gParameterReader = std::move(reader);
}

std::string ToolUtility::vaquelHostURL() {
  OnlineParameterReader reader;
  {
    std::lock_guard<std::mutex> lock(gParameterMutex);
    // The reader is copied under the lock and called outside it, so a reader may itself install a
    // new reader without deadlocking.
    reader = gParameterReader;
  }
  auto host = reader ? reader("Host_new") : std::nullopt;
  // A "Host_new" value shorter than two characters counts as missing.
  if (host && host->size() >= 2) return *host;
  return makerApiBase();
}

std::string ToolUtility::makerApiBase() {
  std::string base = base::Settings::string("maker_api_base", "http://127.0.0.1:18080");
  while (!base.empty() && base.back() == '/') base.pop_back();
  return base;
}

int32_t roundHalfUp(double value) {
  int32_t whole = static_cast<int32_t>(value);  // toward zero
  // Only a fraction strictly above 0.5 rounds up: 2.5 gives 2 and 2.6 gives 3. For negative values
  // the difference is never above 0.5, so -2.7 gives -2.
  return value - whole > 0.5 ? whole + 1 : whole;
}

gfx::Rect rectRoundHalfUp(const gfx::Rect& r) {
  return gfx::Rect(roundHalfUp(r.origin.x), roundHalfUp(r.origin.y), roundHalfUp(r.size.width),
                   roundHalfUp(r.size.height));
}

bool ToolUtility::unzipFile(const std::string& archivePath, const std::string& folder) {
  // An existing folder counts as already extracted, and the archive is not opened at all.
  if (base::isDirectory(folder)) return true;
  return base::extractZip(archivePath, folder);
}

bool ToolUtility::Is24HourFormat() { return base::uses24HourClock(); }
