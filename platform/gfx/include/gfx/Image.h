#pragma once
// Images: immutable pixels shared between copies (native-endian 0xAARRGGBB, premultiplied
// alpha), a size in points and a scale (pixels per point), and optional cap insets that
// make the image resizable (the caps keep their size when it is drawn larger).
// An Image is a cheap value; a default-constructed one is empty ("no image").
// Decoding, encoding and pixel access work on any thread.
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "gfx/Color.h"
#include "gfx/Geometry.h"

namespace gfx {

struct ImageStorage;  // pixel buffer, defined inside the library

class Image {
 public:
  Image();
  ~Image();
  Image(const Image&);
  Image& operator=(const Image&);
  Image(Image&&) noexcept;
  Image& operator=(Image&&) noexcept;

  // Decodes a PNG or JPEG file. `scale` 0 takes it from an "@2x"/"@3x" before the
  // extension, else 1. Empty image and one log line on failure.
  static Image fromFile(const std::filesystem::path& path, double scale = 0);
  // As fromFile, but of a PNG only the size is read now: its pixels are decoded when first drawn,
  // read or encoded, so an image replaced before it is shown costs no decoding (the bundle's
  // artwork). Pixels that turn out not to decode are clear, with one log line. Other files are
  // decoded at once.
  static Image fromFileDecodedOnUse(const std::filesystem::path& path, double scale = 0);
  // Decodes PNG or JPEG bytes (the format is told by the content). Empty image and one
  // log line on failure.
  static Image fromData(std::string_view bytes, double scale = 1);
  // Copies pixels (0xAARRGGBB, premultiplied) of a pixelWidth x pixelHeight buffer.
  static Image fromPixels(const uint32_t* pixels, int pixelWidth, int pixelHeight, int strideBytes, double scale = 1);
  // An image of `size` points at `scale` filled with `color` (not opaque unless the colour is).
  static Image withColor(const Color& color, Size size = {1, 1}, double scale = 1);

  // The named image of the bundle's "images" folder (then of the bundle's top folder):
  // a name ending in ".png" or ".jpg" is used verbatim; otherwise "<name>@3x.png" when
  // `scale` >= 3 and it exists, else "<name>@2x.png", else "<name>.png". No cache.
  // A missing name gives an empty image and one error log line.
  static Image named(std::string_view name, double scale = 2);
  // The file named() would load, or nullopt.
  static std::optional<std::filesystem::path> pathForNamed(std::string_view name, double scale = 2);

  bool isEmpty() const;
  explicit operator bool() const { return !isEmpty(); }
  // Same pixels (not a pixel comparison).
  bool sharesPixelsWith(const Image& other) const;

  Size size() const;  // points: pixels / scale
  double scale() const;
  int pixelWidth() const;
  int pixelHeight() const;
  int strideBytes() const;
  // Row-major pixels, `strideBytes` per row; null for an empty image.
  const uint32_t* pixels() const;
  // The unpremultiplied colour of one pixel (clear outside the image).
  Color pixelColor(int px, int py) const;
  // True when no pixel has alpha below 255 (decoded JPEGs, opaque contexts).
  bool isOpaque() const;

  // Same pixels, another scale (the size in points changes).
  Image withScale(double scale) const;

  // Resizable images: the caps (in points) keep their size when drawn larger, the middle stretches.
  Image resizable(const EdgeInsets& capInsets) const;
  // The left/top-cap form: right cap = width - left - 1 point and bottom = height - top - 1
  // (a 1-point stretchable middle); a zero cap makes that direction stretch whole.
  Image stretchable(double leftCapWidth, double topCapHeight) const;
  const EdgeInsets& capInsets() const;
  bool isResizable() const;

  // Encoders. PNG keeps alpha; JPEG (quality 0..1) composites over black, dropping alpha.
  // nullopt and one log line on failure (or for an empty image).
  std::optional<std::string> pngData() const;
  std::optional<std::string> jpegData(double quality) const;
  // Writes pngData() to `path` atomically.
  bool writePng(const std::filesystem::path& path) const;
  // The same into a path a person named (see base::writeNamedFile): the regular file it names
  // (links followed) is replaced whole or left as it was; a pipe, device, socket or folder there
  // is refused. Why not goes to `why` when given, else into the log.
  bool writePngToNamedFile(const std::filesystem::path& path, std::string* why = nullptr) const;

  std::shared_ptr<const ImageStorage> storage() const { return storage_; }
  explicit Image(std::shared_ptr<const ImageStorage> storage, double scale = 1);

 private:
  std::shared_ptr<const ImageStorage> storage_;
  double scale_ = 1;
  EdgeInsets caps_;
  bool resizable_ = false;
};

}  // namespace gfx
