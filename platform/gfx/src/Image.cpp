/*
 * Image data is held as a cairo image surface wrapped in ImageStorage, which is either filled at
 * once or deferred behind a decode function. That function runs a single time, on the first access
 * to pixels, stride or opacity. Image is a copyable value sharing a const storage, adding a scale
 * (pixels per point) and optional cap insets for resizable drawing. Input is recognized by
 * signature: PNG is decoded through cairo's stream reader, and JPEG through stb_image converted to
 * premultiplied ARGB32. Output is PNG via cairo, or JPEG via libjpeg with a setjmp-based error
 * path. Failures are logged and yield an empty Image or nullopt rather than throwing.
 */
#include "Libraries.h"

#include <cstddef>
#include <cstdio>

#include <algorithm>
#include <cmath>
#include <csetjmp>
#include <cstring>

#include "Internal.h"
#include "base/Bundle.h"
#include "base/Files.h"
#include "base/Log.h"

namespace gfx {

// ---------------------------------------------------------------- ImageStorage

ImageStorage::ImageStorage(cairo_surface_t* s) : surface_(s) {
  // Flushes pending drawing before the surface's memory is read directly.
  cairo_surface_flush(s);
  width = cairo_image_surface_get_width(s);
  height = cairo_image_surface_get_height(s);
  stride_ = cairo_image_surface_get_stride(s);
}

// Deferred storage: width and height come from the file header, and the surface stays null until
// decodeIfPending runs.
ImageStorage::ImageStorage(int w, int h, std::function<std::shared_ptr<ImageStorage>()> decode)
    : deferred_(true), decode_(std::move(decode)) {
  width = w;
  height = h;
}

ImageStorage::~ImageStorage() {
  // Null when deferred storage was never decoded, or when its surface was handed to another
  // storage.
  if (surface_) cairo_surface_destroy(surface_);
}

void ImageStorage::decodeIfPending() const {
  if (!deferred_) return;
  // call_once makes concurrent first accesses run the decoder a single time, while the others wait
  // for it to finish.
  std::call_once(decoded_, [this] {
    std::shared_ptr<ImageStorage> st = decode_();
    // Drops the function and, with it, the encoded bytes it captured.
    decode_ = nullptr;
    // The decoded size must match the header's promise, because width and height were already
    // reported to callers.
    if (st && st->width == width && st->height == height) {
      // Its pixels become ours.
      st->decodeIfPending();
      surface_ = st->surface_;
      // Clearing the donor's pointer keeps its destructor from destroying the surface now owned
      // here.
      st->surface_ = nullptr;
      stride_ = st->stride_;
      opaque_ = st->opaque_;
      return;
    }
    base::logError("Image: the picture cannot be decoded; it shows clear");
    // Cairo creates new image surfaces cleared to transparent, so a failed decode shows as a clear
    // picture of the promised size.
    surface_ = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
    stride_ = cairo_image_surface_get_stride(surface_);
    opaque_ = false;
  });
}

cairo_surface_t* ImageStorage::surface() const {
  decodeIfPending();
  return surface_;
}

int ImageStorage::stride() const {
  decodeIfPending();
  return stride_;
}

bool ImageStorage::opaque() const {
  decodeIfPending();
  return opaque_;
}

const uint32_t* ImageStorage::row(int y) const {
  decodeIfPending();
  // No bounds check: callers keep y in [0, height). Rows are stride bytes apart, not width×4.
  return reinterpret_cast<const uint32_t*>(cairo_image_surface_get_data(surface_) + static_cast<size_t>(y) * stride_);
}

std::shared_ptr<ImageStorage> ImageStorage::copyOf(cairo_surface_t* src, bool opaque) {
  cairo_surface_flush(src);
  int w = cairo_image_surface_get_width(src), h = cairo_image_surface_get_height(src);
  cairo_surface_t* dst = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
  if (cairo_surface_status(dst) != CAIRO_STATUS_SUCCESS) {
    cairo_surface_destroy(dst);
    return nullptr;
  }
  cairo_format_t fmt = cairo_image_surface_get_format(src);
  unsigned char* in = cairo_image_surface_get_data(src);
  unsigned char* out = cairo_image_surface_get_data(dst);
  int sin = cairo_image_surface_get_stride(src), sout = cairo_image_surface_get_stride(dst);
  // Both 32-bit formats are copied row by row. Any other format is painted through cairo into the
  // ARGB32 target.
  if (fmt == CAIRO_FORMAT_ARGB32 || fmt == CAIRO_FORMAT_RGB24) {
    for (int y = 0; y < h; ++y) {
      auto* s = reinterpret_cast<const uint32_t*>(in + static_cast<size_t>(y) * sin);
      auto* d = reinterpret_cast<uint32_t*>(out + static_cast<size_t>(y) * sout);
      if (fmt == CAIRO_FORMAT_RGB24 || opaque) {
        // RGB24's top byte is unspecified, so alpha is forced to 0xFF. The same is done when the
        // caller vouches that the picture is opaque.
        for (int x = 0; x < w; ++x) d[x] = s[x] | 0xFF000000u;
      } else {
        std::memcpy(d, s, static_cast<size_t>(w) * 4);
      }
    }
  } else {
    cairo_t* cr = cairo_create(dst);
    cairo_set_source_surface(cr, src, 0, 0);
    cairo_paint(cr);
    cairo_destroy(cr);
  }
  // Required after writing pixels directly so cairo sees the new contents.
  cairo_surface_mark_dirty(dst);
  auto st = std::make_shared<ImageStorage>(dst);
  st->setOpaque(opaque || fmt == CAIRO_FORMAT_RGB24);
  return st;
}

namespace {

double scaleFromName(const std::filesystem::path& path) {
  std::string stem = path.stem().string();
  if (stem.size() > 3 && stem.compare(stem.size() - 3, 3, "@3x") == 0) return 3;
  if (stem.size() > 3 && stem.compare(stem.size() - 3, 3, "@2x") == 0) return 2;
  return 1;
}

bool allOpaque(const ImageStorage& st) {
  for (int y = 0; y < st.height; ++y) {
    const uint32_t* r = st.row(y);
    for (int x = 0; x < st.width; ++x)
      if ((r[x] >> 24) != 0xFF) return false;
  }
  return true;
}

struct ReadCursor {
  std::string_view bytes;
  size_t pos = 0;
};

cairo_status_t readPng(void* closure, unsigned char* data, unsigned int length) {
  auto* c = static_cast<ReadCursor*>(closure);
  // A truncated stream reports a read error instead of reading past the buffer.
  if (c->pos + length > c->bytes.size()) return CAIRO_STATUS_READ_ERROR;
  std::memcpy(data, c->bytes.data() + c->pos, length);
  c->pos += length;
  return CAIRO_STATUS_SUCCESS;
}

cairo_status_t writeToString(void* closure, const unsigned char* data, unsigned int length) {
  static_cast<std::string*>(closure)->append(reinterpret_cast<const char*>(data), length);
  return CAIRO_STATUS_SUCCESS;
}

// Only its address is used, as the key for the user data on the ARGB32 view.
cairo_user_data_key_t kPixelsOwnerKey;

void destroyOwner(void* surface) { cairo_surface_destroy(static_cast<cairo_surface_t*>(surface)); }

// An opaque picture decoded as RGB24 read as ARGB32 in place: its alpha bytes set, the same
// pixels seen through an ARGB32 surface that keeps the decoded one alive (no copy of the
// picture, no new memory). Null when cairo refuses.
std::shared_ptr<ImageStorage> opaqueInPlace(cairo_surface_t* rgb) {
  cairo_surface_flush(rgb);
  unsigned char* data = cairo_image_surface_get_data(rgb);
  const int w = cairo_image_surface_get_width(rgb), h = cairo_image_surface_get_height(rgb);
  const int stride = cairo_image_surface_get_stride(rgb);
  // RGB24 and ARGB32 both use 4 bytes per pixel, but the view is only built when the strides
  // agree. Otherwise the caller falls back to a copy.
  if (!data || stride != cairo_format_stride_for_width(CAIRO_FORMAT_ARGB32, w)) return nullptr;
  for (int y = 0; y < h; ++y) {
    auto* row = reinterpret_cast<uint32_t*>(data + static_cast<size_t>(y) * stride);
    // RGB24 ignores the top byte, so setting it leaves the original surface's picture unchanged.
    for (int x = 0; x < w; ++x) row[x] |= 0xFF000000u;
  }
  cairo_surface_t* argb = cairo_image_surface_create_for_data(data, CAIRO_FORMAT_ARGB32, w, h, stride);
  if (cairo_surface_status(argb) != CAIRO_STATUS_SUCCESS ||
      cairo_surface_set_user_data(argb, &kPixelsOwnerKey, rgb, destroyOwner) != CAIRO_STATUS_SUCCESS) {
    cairo_surface_destroy(argb);
    return nullptr;
  }
  auto st = std::make_shared<ImageStorage>(argb);
  st->setOpaque(true);
  return st;
}

std::shared_ptr<ImageStorage> decodePng(std::string_view bytes) {
  ReadCursor cursor{bytes, 0};
  cairo_surface_t* s = cairo_image_surface_create_from_png_stream(readPng, &cursor);
  if (cairo_surface_status(s) != CAIRO_STATUS_SUCCESS) {
    cairo_surface_destroy(s);
    return nullptr;
  }
  std::shared_ptr<ImageStorage> st;
  // ARGB32 is kept as decoded. RGB24 becomes an in-place view. Anything else, or a failed view, is
  // copied into a new ARGB32 surface.
  if (cairo_image_surface_get_format(s) == CAIRO_FORMAT_ARGB32) {
    st = std::make_shared<ImageStorage>(s);
    st->setOpaque(allOpaque(*st));
  } else if (cairo_image_surface_get_format(s) == CAIRO_FORMAT_RGB24 && (st = opaqueInPlace(s))) {
    // `s` now belongs to the storage's surface.
  } else {
    st = ImageStorage::copyOf(s, false);
    cairo_surface_destroy(s);
    if (st) st->setOpaque(allOpaque(*st));
  }
  return st;
}

std::shared_ptr<ImageStorage> decodeWithStb(std::string_view bytes) {
  int w = 0, h = 0, n = 0;
  // The last argument asks stb for 4 channels regardless of the file, so the rows below are
  // tightly packed RGBA.
  stbi_uc* rgba = stbi_load_from_memory(reinterpret_cast<const stbi_uc*>(bytes.data()), static_cast<int>(bytes.size()),
                                        &w, &h, &n, 4);
  if (!rgba) return nullptr;
  cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
  if (cairo_surface_status(s) != CAIRO_STATUS_SUCCESS) {
    cairo_surface_destroy(s);
    stbi_image_free(rgba);
    return nullptr;
  }
  unsigned char* out = cairo_image_surface_get_data(s);
  int stride = cairo_image_surface_get_stride(s);
  bool opaque = true;
  for (int y = 0; y < h; ++y) {
    auto* d = reinterpret_cast<uint32_t*>(out + static_cast<size_t>(y) * stride);
    const stbi_uc* p = rgba + static_cast<size_t>(y) * w * 4;
    for (int x = 0; x < w; ++x, p += 4) {
      uint32_t a = p[3];
      // Straight RGBA to premultiplied native 0xAARRGGBB.
      auto pm = [a](uint32_t v) { return (v * a + 127) / 255; };
      d[x] = (a << 24) | (pm(p[0]) << 16) | (pm(p[1]) << 8) | pm(p[2]);
      if (a != 255) opaque = false;
    }
  }
  stbi_image_free(rgba);
  cairo_surface_mark_dirty(s);
  auto st = std::make_shared<ImageStorage>(s);
  st->setOpaque(opaque);
  return st;
}

struct JpegError {
  // mgr must stay the first member, because onJpegError casts libjpeg's error pointer back to
  // JpegError.
  jpeg_error_mgr mgr;
  std::jmp_buf jump;
};

void onJpegError(j_common_ptr info) {
  auto* err = reinterpret_cast<JpegError*>(info->err);
  // Jumps back to the setjmp in jpegData instead of letting libjpeg end the process.
  std::longjmp(err->jump, 1);
}

}  // namespace

// ---------------------------------------------------------------- Image

Image::Image() = default;
Image::~Image() = default;
Image::Image(const Image&) = default;
Image& Image::operator=(const Image&) = default;
Image::Image(Image&&) noexcept = default;
Image& Image::operator=(Image&&) noexcept = default;

// A zero or negative scale becomes 1.
Image::Image(std::shared_ptr<const ImageStorage> storage, double scale)
    : storage_(std::move(storage)), scale_(scale > 0 ? scale : 1) {}

Image Image::fromData(std::string_view bytes, double scale) {
  static constexpr unsigned char kPng[8] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
  std::shared_ptr<ImageStorage> st;
  // The 8-byte PNG signature.
  if (bytes.size() >= 8 && std::memcmp(bytes.data(), kPng, 8) == 0) {
    st = decodePng(bytes);
  } else if (bytes.size() >= 3 && static_cast<unsigned char>(bytes[0]) == 0xFF &&
             static_cast<unsigned char>(bytes[1]) == 0xD8 && static_cast<unsigned char>(bytes[2]) == 0xFF) {
    // FF D8 FF is the JPEG start-of-image marker followed by another marker.
    st = decodeWithStb(bytes);
  } else {
    base::logError("Image: data is neither PNG nor JPEG (" + std::to_string(bytes.size()) + " bytes)");
    return {};
  }
  if (!st) {
    base::logError("Image: cannot decode " + std::to_string(bytes.size()) + " bytes");
    return {};
  }
  return Image(std::move(st), scale);
}

namespace {

// A file's bytes decoded at once, at `scale` or the one its name gives.
Image decodeFile(const std::filesystem::path& path, std::string_view bytes, double scale) {
  // A positive scale wins over an "@2x"/"@3x" suffix in the file name.
  Image img = Image::fromData(bytes, scale > 0 ? scale : scaleFromName(path));
  if (img.isEmpty()) base::logError("Image: bad image file " + path.string());
  return img;
}

}  // namespace

Image Image::fromFile(const std::filesystem::path& path, double scale) {
  auto bytes = base::readFile(path);
  if (!bytes) {
    base::logError("Image: cannot read " + path.string());
    return {};
  }
  return decodeFile(path, *bytes, scale);
}

Image Image::fromFileDecodedOnUse(const std::filesystem::path& path, double scale) {
  auto bytes = base::readFile(path);
  if (!bytes) {
    base::logError("Image: cannot read " + path.string());
    return {};
  }
  // The signature, then the header chunk: its length, "IHDR", the width and the height.
  static constexpr unsigned char kPng[8] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
  const auto at = [&](size_t i) { return static_cast<uint32_t>(static_cast<unsigned char>((*bytes)[i])); };
  const auto be32 = [&](size_t i) { return at(i) << 24 | at(i + 1) << 16 | at(i + 2) << 8 | at(i + 3); };
  // 33 bytes covers the signature (8), chunk length (4), "IHDR" (4), its 13 data bytes and a
  // 4-byte CRC. Anything unusual is decoded immediately instead of deferred.
  if (bytes->size() < 33 || std::memcmp(bytes->data(), kPng, 8) != 0 || bytes->compare(12, 4, "IHDR") != 0)
    return decodeFile(path, *bytes, scale);
  const uint32_t w = be32(16), h = be32(20);
  constexpr uint32_t kMaxSide = 32767;  // the largest picture the drawing library holds
  // Implausible header sizes also skip deferral, so a bad header cannot set the storage size.
  if (w == 0 || h == 0 || w > kMaxSide || h > kMaxSide) return decodeFile(path, *bytes, scale);
  auto st = std::make_shared<ImageStorage>(static_cast<int>(w), static_cast<int>(h),
                                           [bytes = std::move(*bytes)] { return decodePng(bytes); });
  return Image(std::move(st), scale > 0 ? scale : scaleFromName(path));
}

Image Image::fromPixels(const uint32_t* pixels, int w, int h, int strideBytes, double scale) {
  // Pixels are copied as premultiplied ARGB32. strideBytes is the caller's row pitch, while each
  // row copies w×4 bytes.
  if (!pixels || w <= 0 || h <= 0) return {};
  cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
  if (cairo_surface_status(s) != CAIRO_STATUS_SUCCESS) {
    cairo_surface_destroy(s);
    return {};
  }
  unsigned char* out = cairo_image_surface_get_data(s);
  int stride = cairo_image_surface_get_stride(s);
  for (int y = 0; y < h; ++y)
    std::memcpy(out + static_cast<size_t>(y) * stride,
                reinterpret_cast<const unsigned char*>(pixels) + static_cast<size_t>(y) * strideBytes,
                static_cast<size_t>(w) * 4);
  cairo_surface_mark_dirty(s);
  auto st = std::make_shared<ImageStorage>(s);
  st->setOpaque(allOpaque(*st));
  return Image(std::move(st), scale);
}

Image Image::withColor(const Color& color, Size size, double scale) {
  if (scale <= 0) scale = 1;
  // The 1e-9 keeps floating-point noise just above an integer from adding a pixel; each side is at
  // least 1 pixel.
  int w = std::max(1, static_cast<int>(std::ceil(size.width * scale - 1e-9)));
  int h = std::max(1, static_cast<int>(std::ceil(size.height * scale - 1e-9)));
  cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
  if (cairo_surface_status(s) != CAIRO_STATUS_SUCCESS) {
    cairo_surface_destroy(s);
    return {};
  }
  uint32_t px = color.premultipliedARGB();
  unsigned char* out = cairo_image_surface_get_data(s);
  int stride = cairo_image_surface_get_stride(s);
  for (int y = 0; y < h; ++y) {
    auto* d = reinterpret_cast<uint32_t*>(out + static_cast<size_t>(y) * stride);
    std::fill(d, d + w, px);
  }
  cairo_surface_mark_dirty(s);
  auto st = std::make_shared<ImageStorage>(s);
  // Opaque only when the colour's alpha is full.
  st->setOpaque((px >> 24) == 0xFF);
  return Image(std::move(st), scale);
}

std::optional<std::filesystem::path> Image::pathForNamed(std::string_view name, double scale) {
  if (name.empty()) return std::nullopt;
  std::filesystem::path root = base::Bundle::resourcePath();
  std::vector<std::filesystem::path> folders{root / "images", root};
  std::string n(name);
  auto endsWith = [&](std::string_view suffix) {
    return n.size() >= suffix.size() && n.compare(n.size() - suffix.size(), suffix.size(), suffix) == 0;
  };
  std::vector<std::string> candidates;
  if (endsWith(".png") || endsWith(".jpg") || endsWith(".jpeg")) {
    candidates.push_back(n);
  } else {
    // The @3x file is tried only for scale 3 or more. Names that already carry an extension are
    // looked up as given.
    if (scale >= 3) candidates.push_back(n + "@3x.png");
    candidates.push_back(n + "@2x.png");
    candidates.push_back(n + ".png");
  }
  // Each candidate is tried in both folders before the next candidate, so a higher-resolution file
  // in the root beats a lower one in "images".
  for (const auto& c : candidates)
    for (const auto& folder : folders) {
      std::error_code ec;
      // The error_code overload turns filesystem errors into "not found" instead of exceptions.
      if (std::filesystem::is_regular_file(folder / c, ec)) return folder / c;
    }
  return std::nullopt;
}

Image Image::named(std::string_view name, double scale) {
  auto path = pathForNamed(name, scale);
  if (!path) {
    base::logError("Image: no image named \"" + std::string(name) + "\"");
    return {};
  }
  // The scale argument only chose which file to load; it is not passed on to fromFile.
  return fromFile(*path);
}

bool Image::isEmpty() const { return !storage_; }
// Two empty images do not count as sharing.
bool Image::sharesPixelsWith(const Image& o) const { return storage_ && storage_ == o.storage_; }

Size Image::size() const {
  if (!storage_) return {};
  // Example: 200×100 pixels at scale 2 is 100×50 points.
  return {storage_->width / scale_, storage_->height / scale_};
}

double Image::scale() const { return scale_; }
int Image::pixelWidth() const { return storage_ ? storage_->width : 0; }
int Image::pixelHeight() const { return storage_ ? storage_->height : 0; }
int Image::strideBytes() const { return storage_ ? storage_->stride() : 0; }
// Forces a deferred decode. Later rows begin strideBytes apart.
const uint32_t* Image::pixels() const { return storage_ ? storage_->row(0) : nullptr; }
bool Image::isOpaque() const { return storage_ && storage_->opaque(); }

Color Image::pixelColor(int px, int py) const {
  // Coordinates outside the picture give a clear colour.
  if (!storage_ || px < 0 || py < 0 || px >= storage_->width || py >= storage_->height) return Color::clear();
  return Color::fromPremultipliedARGB(storage_->row(py)[px]);
}

Image Image::withScale(double scale) const {
  Image img = *this;
  double ratio = (scale > 0 ? scale : 1) / scale_;
  img.scale_ = scale > 0 ? scale : 1;
  // Caps are in points: keep them on the same pixels.
  img.caps_ = EdgeInsets(caps_.top / ratio, caps_.left / ratio, caps_.bottom / ratio, caps_.right / ratio);
  return img;
}

Image Image::resizable(const EdgeInsets& capInsets) const {
  Image img = *this;
  Size s = size();
  // Negative caps are clamped to 0.
  EdgeInsets c(std::max(0.0, capInsets.top), std::max(0.0, capInsets.left), std::max(0.0, capInsets.bottom),
               std::max(0.0, capInsets.right));
  // Caps never cover more than the image.
  if (c.left + c.right > s.width) {
    // Scaled proportionally. Example: width 20 with left and right caps of 15 becomes 10 and 10.
    double f = s.width / (c.left + c.right);
    c.left *= f;
    c.right *= f;
  }
  if (c.top + c.bottom > s.height) {
    double f = s.height / (c.top + c.bottom);
    c.top *= f;
    c.bottom *= f;
  }
  img.caps_ = c;
  img.resizable_ = true;
  return img;
}

Image Image::stretchable(double leftCapWidth, double topCapHeight) const {
  Size s = size();
  double onePoint = 1.0;
  EdgeInsets c;
  if (leftCapWidth > 0) {
    c.left = std::min(leftCapWidth, s.width);
    // Leaves exactly one point stretchable. Example: width 30 with a left cap of 10 gives a right
    // cap of 19.
    c.right = std::max(0.0, s.width - c.left - onePoint);
  }
  if (topCapHeight > 0) {
    c.top = std::min(topCapHeight, s.height);
    c.bottom = std::max(0.0, s.height - c.top - onePoint);
  }
  return resizable(c);
}

const EdgeInsets& Image::capInsets() const { return caps_; }
bool Image::isResizable() const { return resizable_; }

std::optional<std::string> Image::pngData() const {
  if (!storage_) {
    base::logError("Image: no pixels to encode as PNG");
    return std::nullopt;
  }
  std::string out;
  // surface() forces a deferred decode before encoding.
  if (cairo_surface_write_to_png_stream(storage_->surface(), writeToString, &out) != CAIRO_STATUS_SUCCESS) {
    base::logError("Image: PNG encoding failed");
    return std::nullopt;
  }
  return out;
}

std::optional<std::string> Image::jpegData(double quality) const {
  if (!storage_) {
    base::logError("Image: no pixels to encode as JPEG");
    return std::nullopt;
  }
  jpeg_compress_struct info;
  JpegError err;
  info.err = jpeg_std_error(&err.mgr);
  err.mgr.error_exit = onJpegError;
  unsigned char* buffer = nullptr;
  unsigned long size = 0;
  // Allocated before setjmp so the error path does not need to free it.
  std::vector<unsigned char> row(static_cast<size_t>(storage_->width) * 3);
  if (setjmp(err.jump)) {
    jpeg_destroy_compress(&info);
    // jpeg_mem_dest allocates the output with malloc, so it is released with free.
    free(buffer);
    base::logError("Image: JPEG encoding failed");
    return std::nullopt;
  }
  jpeg_create_compress(&info);
  jpeg_mem_dest(&info, &buffer, &size);
  info.image_width = static_cast<JDIMENSION>(storage_->width);
  info.image_height = static_cast<JDIMENSION>(storage_->height);
  info.input_components = 3;
  info.in_color_space = JCS_RGB;
  jpeg_set_defaults(&info);
  // Quality 0..1 maps to libjpeg's 1..100, so 0 still gives quality 1.
  int q = static_cast<int>(std::lround(std::clamp(quality, 0.0, 1.0) * 100));
  jpeg_set_quality(&info, std::max(1, q), TRUE);
  jpeg_start_compress(&info, TRUE);
  while (info.next_scanline < info.image_height) {
    const uint32_t* src = storage_->row(static_cast<int>(info.next_scanline));
    // Premultiplied components are the colour composited over black.
    for (int x = 0; x < storage_->width; ++x) {
      row[x * 3] = static_cast<unsigned char>((src[x] >> 16) & 0xFF);
      row[x * 3 + 1] = static_cast<unsigned char>((src[x] >> 8) & 0xFF);
      row[x * 3 + 2] = static_cast<unsigned char>(src[x] & 0xFF);
    }
    JSAMPROW rows[1] = {row.data()};
    jpeg_write_scanlines(&info, rows, 1);
  }
  jpeg_finish_compress(&info);
  jpeg_destroy_compress(&info);
  std::string out(reinterpret_cast<const char*>(buffer), size);
  free(buffer);
  return out;
}

bool Image::writePng(const std::filesystem::path& path) const {
  auto data = pngData();
  // False when encoding fails or when the atomic write fails.
  return data && base::writeFileAtomically(path, *data);
}

bool Image::writePngToNamedFile(const std::filesystem::path& path, std::string* why) const {
  auto data = pngData();
  if (!data) {
    // Only encoding failures are described here; write failures are described by writeNamedFile.
    if (why) *why = "the picture could not be made";
    return false;
  }
  return base::writeNamedFile(path, *data, why);
}

}  // namespace gfx
