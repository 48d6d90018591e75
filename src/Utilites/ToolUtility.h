#pragma once
// Class methods shared by the whole system: the data folder and book paths, versions, blank
// trimming, copying bundle resources into the home folder, and the online switches.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include <functional>

#include "gfx/Geometry.h"

namespace ui {
class ViewController;
}

class ToolUtility {
 public:
  // The data folder (Library/Application Support of the home folder), created when missing.
  static std::string libraryDirectory();
  // Marks an item as excluded from backup. There is no backup service on this platform: the
  // item only has to exist. NO for a missing item.
  static bool addSkipBackupAttributeToItemAtURL(const std::string& path);

  // The data folder, "/", and the relative path; nullopt for an empty one.
  static std::optional<std::string> filePathToFullPath(const std::string& relativePath);
  // From the first "Documents" on, else from the last "Library/Application Support/" on. For a
  // path inside the data folder's home only the part below the home is searched: the home may
  // lie anywhere (under a folder named "Documents" too), its own folders never above it.
  static std::optional<std::string> getBookRelativePath(const std::string& fullPath);
  // The part after the first of the folder markers ("Application Support/Downloads/",
  // "Documents/", "ZSOnlineReadData/", "VQOnlineReadData/") that the path contains, searched,
  // as above, below the home for a path inside it; a path without one gives its last component.
  static std::optional<std::string> getBookNameFromPath(const std::string& path);
  // The same markers searched in the whole text, home and all: what names were taken as before
  // the home was cut off, which the library's start recognises in the entries it reads.
  static std::string bookNameAfterFirstMarker(const std::string& path);
  // The ways full paths inside the home (base::Sandbox::home()) spell it: as given, and with "."
  // and ".." resolved, without closing slashes; none when there is no home.
  static std::vector<std::string> homeSpellings();
  // The part of a path below the home, as either spelling has it, without the slashes that
  // follow the home; nullopt outside it or with no home.
  static std::optional<std::string> pathBelowHome(const std::string& path);

  // Copies a bundle resource to <home>/<folder>/<newName>[.<type>] unless a file is there
  // already; returns the relative target either way.
  static std::string copyFile(const std::string& name, const std::string& type, const std::string& toPath,
                              const std::string& newName);
  static std::string copyFile(const std::string& name, const std::string& type, const std::string& toPath);
  // Copies the file another application handed over (a "file://" URL, percent-encoded, or a
  // plain path) to `path` unless something is there already. False when nothing was written:
  // the source cannot be read, the target exists, or its folder is missing.
  static bool saveOutFile(const std::string& url, const std::string& path);
  // Walks `folder` for the first entry whose relative path ends with `text`.
  static std::optional<std::string> searchFile(const std::string& text, const std::string& folder);
  // Extracts a ZIP archive into `folder` when that folder does not exist yet (confined to it).
  // NO only when an extraction was attempted and failed.
  static bool unzipFile(const std::string& archivePath, const std::string& folder);

  static std::string appVersionNumberDisplayString();
  // 1, -1 or 0 over the first three dotted parts.
  static int compareVersion(const std::string& a, const std::string& b);
  // Trims the system's blanks (NUL, LF, space, U+007F..U+00A0, U+3000) at both ends.
  static std::string filterStringBlank(const std::string& text);
  static bool Is24HourFormat();

  // Puts the standard back button ("nav_back_n", 20 x 30 points, image insets 6/5/6/5) on the
  // screen's navigation item, after a fixed space of -10 points; `action` runs on touch-up inside.
  static void setLeftBackNavItem(ui::ViewController& screen, std::function<void()> action);
  // The main screen's bounds (the system version is 7.0 or later, so bars overlap content).
  static gfx::Rect viewBoundRect();
  // Strictly inside: x and y greater than the origin and less than origin plus size.
  static bool pointInRect(const gfx::Point& p, const gfx::Rect& r);
  static void XRArrayAssert(size_t count, size_t index) { (void)count, (void)index; }

  // The base URL of the maker's "t/" API, without a trailing "/": the analytics online
  // parameter "Host_new" when it has at least 2 characters, else the configured base.
  static std::string vaquelHostURL();
  // Where vaquelHostURL reads the online parameters: the analytics service's values, set by
  // registerImplementations (the reading core links no service). Unset, none is read.
  using OnlineParameterReader = std::function<std::optional<std::string>(const std::string& key)>;
  static void setOnlineParameterReader(OnlineParameterReader reader);
  // The fixed base of the maker's "api/" requests (setting "maker_api_base").
  static std::string makerApiBase();
  static bool bShouldReview();
  static bool bReadingNativeScreenAd();
  // The store-source switch of the drawer edition's stores: YES (the maker's server). Tests
  // of the dormant ZS roads switch it with setBVQBookStoreForTesting.
  static bool bVQBookStore();
  static void setBVQBookStoreForTesting(std::optional<bool> value);
  // The store-review switch of the online parameters.
  static bool bAppstoreOnline();
};

// An alert titled "Pelmaro" with the message and one "OK" button (localized), shown at once.
void showAlert(const std::string& message);

// Round half up: truncation toward zero, plus one when the rest is above 0.5.
int32_t roundHalfUp(double value);
gfx::Rect rectRoundHalfUp(const gfx::Rect& r);

class CGRect_Ex {
 public:
  static double getRectEndY(const gfx::Rect& r) { return r.origin.y + r.size.height; }
  static double getRectEndX(const gfx::Rect& r) { return r.origin.x + r.size.width; }
};
