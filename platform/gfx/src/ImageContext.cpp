#include "gfx/ImageContext.h"

#include <sys/mman.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

#include "Internal.h"
#include "base/Log.h"

namespace gfx {

namespace {

// The pixel buffers of large images (a window or a page at full size) are kept when their image
// goes and handed to the next image of the same size: a page turn then draws into memory that is
// mapped already, where a fresh buffer costs a page fault for every 4 KB its first drawing
// touches. They are mapped on 2 MB boundaries and asked to be backed by huge pages (a handful of
// faults for a whole window). Smaller images take cairo's own buffers.
constexpr size_t kPooledMinBytes = size_t{1} << 20;
constexpr size_t kHugePage = size_t{2} << 20;
constexpr size_t kPoolKeeps = 2;

struct PooledBuffer {
  void* data = nullptr;
  size_t bytes = 0;  // mapped, a multiple of kHugePage
};

struct BufferPool {
  std::mutex mutex;
  std::vector<PooledBuffer> free;
  // Buffers being made ready on a worker (their mapped sizes); `prepared` wakes who waits for one.
  std::vector<size_t> preparing;
  std::condition_variable prepared;
};

// Never destroyed: images may still be released while the process exits.
BufferPool& bufferPool() {
  static auto* pool = new BufferPool;
  return *pool;
}

cairo_user_data_key_t kPooledKey;

void unmapBuffer(const PooledBuffer& b) { ::munmap(b.data, b.bytes); }

// A zeroed buffer of at least `bytes`, on a 2 MB boundary; data is null when none can be mapped.
PooledBuffer mapBuffer(size_t bytes) {
  PooledBuffer b;
  b.bytes = (bytes + kHugePage - 1) / kHugePage * kHugePage;
  void* raw = ::mmap(nullptr, b.bytes + kHugePage, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (raw == MAP_FAILED) return {};
  const auto start = reinterpret_cast<uintptr_t>(raw);
  const uintptr_t aligned = (start + kHugePage - 1) / kHugePage * kHugePage;
  if (aligned > start) ::munmap(raw, aligned - start);
  const uintptr_t end = start + b.bytes + kHugePage;
  if (end > aligned + b.bytes) ::munmap(reinterpret_cast<void*>(aligned + b.bytes), end - aligned - b.bytes);
  b.data = reinterpret_cast<void*>(aligned);
#ifdef MADV_HUGEPAGE
  ::madvise(b.data, b.bytes, MADV_HUGEPAGE);
#endif
  return b;
}

// Called by cairo when the surface goes: the buffer returns to the pool (or is unmapped when the
// pool is full).
void returnBuffer(void* userData) {
  auto* b = static_cast<PooledBuffer*>(userData);
  {
    BufferPool& pool = bufferPool();
    std::lock_guard<std::mutex> lock(pool.mutex);
    if (pool.free.size() < kPoolKeeps) {
      pool.free.push_back(*b);
      delete b;
      return;
    }
  }
  unmapBuffer(*b);
  delete b;
}

bool fitsPooled(size_t mapped, size_t bytes) { return mapped >= bytes && mapped < bytes + kHugePage; }

size_t surfaceBytes(int w, int h) {
  const int stride = cairo_format_stride_for_width(CAIRO_FORMAT_ARGB32, w);
  return stride <= 0 ? 0 : static_cast<size_t>(stride) * static_cast<size_t>(h);
}

int pixelsOf(double points, double scale) {
  // Pixel size rounds up; a tiny epsilon keeps 375 x 2 at 750 despite floating error.
  return static_cast<int>(std::ceil(points * scale - 1e-6));
}

// An ARGB32 surface of w x h pixels. A pooled buffer taken again holds its last image's pixels:
// it is cleared unless `willBePaintedWhole`.
cairo_surface_t* createSurface(int w, int h, bool willBePaintedWhole) {
  const int stride = cairo_format_stride_for_width(CAIRO_FORMAT_ARGB32, w);
  const size_t bytes = surfaceBytes(w, h);
  if (bytes < kPooledMinBytes) return cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
  PooledBuffer buffer;
  {
    BufferPool& pool = bufferPool();
    std::unique_lock<std::mutex> lock(pool.mutex);
    for (;;) {
      for (auto it = pool.free.begin(); it != pool.free.end(); ++it) {
        if (fitsPooled(it->bytes, bytes)) {
          buffer = *it;
          pool.free.erase(it);
          break;
        }
      }
      // A buffer of this size on its way is ready sooner than a new one.
      const bool coming = std::any_of(pool.preparing.begin(), pool.preparing.end(),
                                      [bytes](size_t mapped) { return fitsPooled(mapped, bytes); });
      if (buffer.data || !coming) break;
      if (pool.prepared.wait_for(lock, std::chrono::milliseconds(200)) == std::cv_status::timeout) break;
    }
  }
  if (buffer.data) {
    if (!willBePaintedWhole) std::memset(buffer.data, 0, bytes);
  } else {
    buffer = mapBuffer(bytes);
    if (!buffer.data) return cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
  }
  cairo_surface_t* s =
      cairo_image_surface_create_for_data(static_cast<unsigned char*>(buffer.data), CAIRO_FORMAT_ARGB32, w, h, stride);
  auto* owned = new PooledBuffer(buffer);
  if (cairo_surface_status(s) != CAIRO_STATUS_SUCCESS ||
      cairo_surface_set_user_data(s, &kPooledKey, owned, returnBuffer) != CAIRO_STATUS_SUCCESS) {
    cairo_surface_destroy(s);
    unmapBuffer(*owned);
    delete owned;
    return cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
  }
  return s;
}

}  // namespace

struct ImageContext::Impl {
  Size size;
  double scale = 1;
  bool opaque = false;
  std::unique_ptr<Canvas> canvas;
};

ImageContext::ImageContext(Size size, bool opaque, double scale, bool paintedWhole) : impl_(std::make_unique<Impl>()) {
  if (!(scale > 0)) scale = 1;
  if (!(size.width > 0)) size.width = 0;
  if (!(size.height > 0)) size.height = 0;
  impl_->size = size;
  impl_->scale = scale;
  impl_->opaque = opaque;
  int w = pixelsOf(size.width, scale);
  int h = pixelsOf(size.height, scale);
  if (w > 32767 || h > 32767) {
    base::logError("ImageContext: size too large");
    w = h = 0;
  }
  cairo_surface_t* s = createSurface(std::max(w, 1), std::max(h, 1), opaque);
  impl_->canvas = std::make_unique<Canvas>(std::make_unique<CanvasTarget>(s, scale, size));
  // A new image surface is cleared to transparent black already: only an opaque one is painted,
  // unless its every pixel is to be painted anyway.
  if (opaque && !paintedWhole) {
    cairo_t* cr = impl_->canvas->target().cr;
    cairo_save(cr);
    cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
    cairo_set_source_rgba(cr, 0, 0, 0, 1);
    cairo_paint(cr);
    cairo_restore(cr);
  }
  if (w == 0 || h == 0) impl_->size = Size(0, 0);
}

ImageContext::~ImageContext() = default;

Canvas& ImageContext::canvas() { return *impl_->canvas; }
Size ImageContext::size() const { return impl_->size; }
double ImageContext::scale() const { return impl_->scale; }
bool ImageContext::isOpaque() const { return impl_->opaque; }

Image ImageContext::image() const {
  if (impl_->size.isEmpty() || !impl_->canvas) return {};
  auto storage = ImageStorage::copyOf(impl_->canvas->target().surface, impl_->opaque);
  if (!storage) {
    base::logError("ImageContext: cannot copy pixels");
    return {};
  }
  return Image(std::move(storage), impl_->scale);
}

Image ImageContext::takeImage() {
  if (!impl_->canvas) return {};
  cairo_surface_t* surface = cairo_surface_reference(impl_->canvas->target().surface);
  impl_->canvas.reset();
  if (impl_->size.isEmpty() || cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS) {
    cairo_surface_destroy(surface);
    return {};
  }
  cairo_surface_flush(surface);
  if (impl_->opaque) {
    // What was drawn with other operators than "over" may have left alpha below one.
    unsigned char* data = cairo_image_surface_get_data(surface);
    const int w = cairo_image_surface_get_width(surface), h = cairo_image_surface_get_height(surface);
    const int stride = cairo_image_surface_get_stride(surface);
    for (int y = 0; y < h; ++y) {
      auto* row = reinterpret_cast<uint32_t*>(data + static_cast<size_t>(y) * stride);
      for (int x = 0; x < w; ++x) row[x] |= 0xFF000000u;
    }
    cairo_surface_mark_dirty(surface);
  }
  auto storage = std::make_shared<ImageStorage>(surface);
  storage->setOpaque(impl_->opaque);
  return Image(std::move(storage), impl_->scale);
}

void ImageContext::prepareBuffer(Size size, double scale) {
  if (!(scale > 0) || !(size.width > 0) || !(size.height > 0)) return;
  const int w = pixelsOf(size.width, scale), h = pixelsOf(size.height, scale);
  if (w > 32767 || h > 32767) return;
  const size_t bytes = surfaceBytes(w, h);
  if (bytes < kPooledMinBytes) return;
  const size_t mapped = (bytes + kHugePage - 1) / kHugePage * kHugePage;
  {
    BufferPool& pool = bufferPool();
    std::lock_guard<std::mutex> lock(pool.mutex);
    const auto fits = [bytes](size_t m) { return fitsPooled(m, bytes); };
    if (std::any_of(pool.preparing.begin(), pool.preparing.end(), fits) ||
        std::any_of(pool.free.begin(), pool.free.end(), [&](const PooledBuffer& b) { return fits(b.bytes); }) ||
        pool.free.size() + pool.preparing.size() >= kPoolKeeps)
      return;
    pool.preparing.push_back(mapped);
  }
  // A thread of its own: the workers of the queues may all be waiting for the main thread, which
  // may wait for this buffer.
  auto prepare = [bytes, mapped] {
    PooledBuffer buffer = mapBuffer(bytes);
    // Touched once here, so that the drawing that takes it finds every page in place.
    if (buffer.data) std::memset(buffer.data, 0, bytes);
    BufferPool& pool = bufferPool();
    {
      std::lock_guard<std::mutex> lock(pool.mutex);
      if (auto it = std::find(pool.preparing.begin(), pool.preparing.end(), mapped); it != pool.preparing.end())
        pool.preparing.erase(it);
      if (buffer.data && pool.free.size() < kPoolKeeps) {
        pool.free.push_back(buffer);
        buffer = {};
      }
    }
    pool.prepared.notify_all();
    if (buffer.data) unmapBuffer(buffer);
  };
  try {
    std::thread(prepare).detach();
  } catch (const std::system_error&) {
    prepare();
  }
}

Image ImageContext::render(Size size, bool opaque, double scale, const std::function<void(Canvas&)>& draw) {
  ImageContext ctx(size, opaque, scale);
  if (draw) draw(ctx.canvas());
  return ctx.takeImage();
}

}  // namespace gfx
