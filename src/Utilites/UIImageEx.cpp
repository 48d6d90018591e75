/*
 * Loads bundle artwork by name, choosing the @3x or @2x file for the screen class and caching
 * decoded images per file and screen scale, and renders small images: scaled copies, single-colour
 * images and view snapshots. imageNamed resolves a file name, finds it through bundleImage, then
 * decodes it through initWithContentsOfResolutionIndependentFile.
 */
#include "Utilites/UIImageEx.h"

#include <filesystem>
#include <map>
#include <mutex>
#include <utility>

#include "Utilites/NSStringEx.h"
#include "Utilites/UIDeviceResolutions.h"
#include "base/Bundle.h"
#include "base/Files.h"
#include "base/Log.h"
#include "gfx/ImageContext.h"
#include "ui/Layer.h"
#include "ui/Screen.h"
#include "ui/View.h"

namespace {
// Our artwork lives in the bundle's "images" folder; other resources at its top.
std::optional<std::filesystem::path> bundleImage(const std::string& file) {
  // The "images" folder is tried first, so a file there wins over one of the same name at the
  // bundle's top.
  if (auto p = base::Bundle::pathForResource(file, "", "images")) return p;
  return base::Bundle::pathForResource(file, "");
}
}  // namespace

gfx::Image UIImageEx::imageNamed(const std::string& name) {
  if (name.empty()) return {};
  std::string file;
  if (NSStringEx::isEndWithString(name, ".png")) {
    file = name;
  } else if (UIDeviceResolutions::currentResolution() == 7 && bundleImage(name + "@3x.png")) {
    file = name + "@3x.png";
  } else {
    file = name + "@2x.png";
  }
  auto path = bundleImage(file);
  if (!path) {
    base::logError("no image named " + name);
    return {};
  }
  // The bundle's artwork never changes while we run: decode each file once per screen scale (the
  // shelf alone asks for the same backgrounds on every reload).
  static std::mutex mutex;
  static std::map<std::pair<std::string, double>, gfx::Image> decoded;
  // Keying by scale as well as path keeps an image decoded at one screen scale from being served
  // at another.
  const auto key = std::make_pair(path->string(), ui::Screen::main().scale());
  {
    std::lock_guard<std::mutex> lock(mutex);
    // The lock is dropped before decoding, so two threads may decode the same file at once;
    // emplace then keeps the first entry.
    if (auto it = decoded.find(key); it != decoded.end()) return it->second;
  }
  auto image = initWithContentsOfResolutionIndependentFile(path->string());
  // Empty results are not cached, so a failed decode is tried again at the next call.
  if (!image.isEmpty()) {
    std::lock_guard<std::mutex> lock(mutex);
    decoded.emplace(key, image);
  }
  return image;
}

gfx::Image UIImageEx::initWithContentsOfResolutionIndependentFile(const std::string& path) {
  if (ui::Screen::main().scale() == 2.0) {
    std::filesystem::path p(path);
    auto twice = p.parent_path() / (p.stem().string() + "@2x" + p.extension().string());
    if (base::fileExists(twice)) return gfx::Image::fromFileDecodedOnUse(twice);
  }
  return gfx::Image::fromFileDecodedOnUse(path);
}

gfx::Image UIImageEx::imageByScalingToSize(const gfx::Image& image, gfx::Size size) {
  auto result = gfx::ImageContext::render(
      size, false, 1, [&](gfx::Canvas& c) { c.drawImage(image, gfx::Rect(0, 0, size.width, size.height)); });
  if (result.isEmpty()) base::logError("could not scale image");
  return result;
}

gfx::Image UIImageEx::imageWithColor(const gfx::Color& color) {
  return gfx::Image::withColor(color, {1, 1}, ui::Screen::main().scale());
}

gfx::Image UIImageEx::imageFromView(ui::View& view) {
  gfx::ImageContext context(view.bounds().size, true, ui::Screen::main().scale());
  view.layer().renderInContext(context.canvas());
  return context.image();
}
