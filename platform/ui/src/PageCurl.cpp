#include "PageCurl.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace ui::curl {

namespace {

constexpr double kPi = 3.14159265358979323846;
// Table entries per pixel of projected depth on the cylinder.
constexpr int kSubsteps = 4;
// How much of the way to white the back of the page is (paper seen from behind).
constexpr unsigned kBackLighten = 112;  // of 256
// Shadow the turned-over part casts on the flat page next to its edge: darkest (of 256) and
// its reach in pixels per pixel of cylinder radius, plus a fixed part.
constexpr unsigned kFlapShadow = 70;
constexpr double kFlapShadowReach = 0.22;
constexpr double kFlapShadowFixed = 6;
// Shadow of the lifted page on the page below, next to the cylinder.
constexpr unsigned kUnderShadow = 150;
constexpr double kUnderShadowReach = 0.55;
constexpr double kUnderShadowFixed = 10;

// Opaque pixel times f / 256 per colour channel.
inline uint32_t shade(uint32_t p, unsigned f) {
  const uint32_t rb = (((p & 0x00FF00FFu) * f) >> 8) & 0x00FF00FFu;
  const uint32_t g = (((p & 0x0000FF00u) * f) >> 8) & 0x0000FF00u;
  return 0xFF000000u | rb | g;
}

// Opaque pixel moved l / 256 of the way to white.
inline uint32_t lighten(uint32_t p, unsigned l) {
  const uint32_t inv = ~p;
  const uint32_t rb = (((inv & 0x00FF00FFu) * l) >> 8) & 0x00FF00FFu;
  const uint32_t g = (((inv & 0x0000FF00u) * l) >> 8) & 0x0000FF00u;
  return (p + rb + g) | 0xFF000000u;
}

// The whole pixel holding coordinate v (v > -1024), without a call to floor().
inline int pixelOf(double v) { return static_cast<int>(v + 1024.0) - 1024; }

// a * t / 256 + b * (256 - t) / 256 per channel (opaque pixels).
inline uint32_t mix(uint32_t a, uint32_t b, unsigned t) {
  const unsigned u = 256 - t;
  const uint32_t rb = ((((a & 0x00FF00FFu) * t) + ((b & 0x00FF00FFu) * u)) >> 8) & 0x00FF00FFu;
  const uint32_t g = ((((a & 0x0000FF00u) * t) + ((b & 0x0000FF00u) * u)) >> 8) & 0x0000FF00u;
  return 0xFF000000u | rb | g;
}

// 256 minus a shadow of `strength` that fades out quadratically over `reach` from distance 0.
inline unsigned shadowFactor(double distance, double reach, unsigned strength) {
  if (distance >= reach) return 256;
  const double f = 1 - std::max(0.0, distance) / reach;
  return 256 - static_cast<unsigned>(strength * f * f);
}

// The x range [lo, hi) of a row where a + b x lies within [min, max].
void clipLinear(double a, double b, double min, double max, double& lo, double& hi) {
  if (std::abs(b) < 1e-12) {
    if (a < min || a > max) hi = lo;
    return;
  }
  double x1 = (min - a) / b, x2 = (max - a) / b;
  if (x1 > x2) std::swap(x1, x2);
  lo = std::max(lo, x1);
  hi = std::min(hi, x2);
}

// Whole pixels [from, to) of a row from the fractional range [lo, hi), within [0, width).
void pixelRange(double lo, double hi, int width, int& from, int& to) {
  if (!(hi > lo)) {
    from = to = 0;
    return;
  }
  from = static_cast<int>(std::clamp(std::floor(lo), 0.0, double(width)));
  to = static_cast<int>(std::clamp(std::ceil(hi), 0.0, double(width)));
  if (to < from) to = from;
}

}  // namespace

gfx::Point Fold::project(gfx::Point p) const {
  if (!curled) return p;
  const double d = (p.x - origin.x) * normal.x + (p.y - origin.y) * normal.y;
  double q = d;
  if (d > 0) q = d < kPi * radius ? radius * std::sin(d / radius) : kPi * radius - d;
  return {p.x + (q - d) * normal.x, p.y + (q - d) * normal.y};
}

Fold foldBringing(gfx::Point grab, gfx::Point finger, double radius) {
  Fold f;
  f.radius = radius;
  const double vx = grab.x - finger.x, vy = grab.y - finger.y;
  const double len = std::hypot(vx, vy);
  if (len < 1e-6 || radius <= 0) return f;
  f.curled = true;
  f.normal = {vx / len, vy / len};
  // The grab point moves back by d - p(d) = len: past half a turn that is 2d - pi r; on the
  // cylinder d - r sin(d / r), which grows with d, solved by halving.
  double d;
  if (len >= kPi * radius) {
    d = (len + kPi * radius) / 2;
  } else {
    double lo = 0, hi = kPi * radius;
    for (int i = 0; i < 48; ++i) {
      const double mid = (lo + hi) / 2;
      (mid - radius * std::sin(mid / radius) < len ? lo : hi) = mid;
    }
    d = (lo + hi) / 2;
  }
  f.origin = {grab.x - d * f.normal.x, grab.y - d * f.normal.y};
  return f;
}

void Renderer::setSize(int width, int height) {
  width = std::max(width, 0);
  height = std::max(height, 0);
  if (width == width_ && height == height_ && !front_.empty()) return;
  lastSpans_.clear();
  width_ = width;
  height_ = height;
  const size_t n = static_cast<size_t>(width) * height;
  for (auto* b : {&front_, &back_, &under_}) {
    b->assign(n, 0xFFFFFFFFu);
    b->shrink_to_fit();
  }
}

uint32_t* Renderer::pixels(Picture picture) {
  switch (picture) {
    case Picture::Front:
      return front_.data();
    case Picture::Back:
      return back_.data();
    case Picture::Under:
      break;
  }
  return under_.data();
}

void Renderer::prepare(bool hasBack) {
  lastSpans_.clear();  // new pictures: the next frame is written whole
  const int w = width_;
  for (int y = 0; y < height_; ++y) {
    uint32_t* out = back_.data() + static_cast<size_t>(y) * w;
    if (hasBack) {
      // Seen from behind, the back's left edge lies on the page's right edge.
      std::reverse(out, out + w);
    } else {
      std::memcpy(out, front_.data() + static_cast<size_t>(y) * w, static_cast<size_t>(w) * 4);
    }
    for (int x = 0; x < w; ++x) out[x] = lighten(out[x] | 0xFF000000u, kBackLighten);
  }
}

void Renderer::release() {
  width_ = height_ = 0;
  lastSpans_.clear();
  for (auto* b : {&front_, &back_, &under_}) {
    b->clear();
    b->shrink_to_fit();
  }
}

void Renderer::buildTables(double r) {
  if (r == tableRadius_) return;
  tableRadius_ = r;
  const int n = std::max(1, static_cast<int>(std::ceil(r * kSubsteps)));
  shiftFront_.resize(n);
  shiftBack_.resize(n);
  shadeFront_.resize(n);
  shadeBack_.resize(n);
  for (int i = 0; i < n; ++i) {
    const double q = std::min((i + 0.5) / kSubsteps, r * 0.999999);
    const double a = std::asin(q / r);  // the angle of the front half; the back half has pi - a
    shiftFront_[i] = static_cast<float>(r * a - q);
    shiftBack_[i] = static_cast<float>(r * (kPi - a) - q);
    const double s = std::sin(a);  // 0 where the page lies flat, 1 at the top of the cylinder
    // The front half turns away from the light towards the top; the back half is lit where it
    // faces up, darker where it turns down at the top, with a soft sheen in between.
    const double front = 1 - 0.42 * s * s * s;
    const double back = 1 - 0.30 * std::pow(s, 6) + 0.05 * std::exp(-std::pow((s - 0.55) / 0.22, 2));
    shadeFront_[i] = static_cast<uint16_t>(std::clamp(front * 256, 0.0, 256.0));
    shadeBack_[i] = static_cast<uint16_t>(std::clamp(back * 256, 0.0, 256.0));
  }
  const double underReach = kUnderShadowFixed + kUnderShadowReach * r;
  underShade_.resize(static_cast<size_t>(std::ceil(underReach * kSubsteps)));
  for (size_t i = 0; i < underShade_.size(); ++i)
    underShade_[i] = static_cast<uint16_t>(shadowFactor((i + 0.5) / kSubsteps, underReach, kUnderShadow));
}

void Renderer::render(const Fold& fold, uint32_t* out, int strideBytes) {
  const int w = width_, h = height_;
  if (w <= 0 || h <= 0 || front_.empty()) return;
  const int outStride = strideBytes / 4;
  const uint32_t* front = front_.data();
  const int frontStride = w;
  auto frontRow = [&](int y) { return front_.data() + static_cast<size_t>(y) * w; };
  auto underRow = [&](int y) { return under_.data() + static_cast<size_t>(y) * w; };
  const uint32_t* back = back_.data();

  // A row keeps last frame's plain copies of the page (left of its span) and of the page
  // below (right of it); only what changed is written again.
  if (out != lastOut_ || outStride != lastStride_ || lastSpans_.size() != static_cast<size_t>(h)) {
    lastOut_ = out;
    lastStride_ = outStride;
    lastSpans_.assign(static_cast<size_t>(h), {0, w});
  }
  // Writes row y: the page on [0, lo), what `special` draws, the page below on [hi, w).
  auto finishRow = [&](int y, int lo, int hi) {
    uint32_t* o = out + static_cast<size_t>(y) * outStride;
    auto& last = lastSpans_[y];
    if (last.first < lo)
      std::memcpy(o + last.first, frontRow(y) + last.first, static_cast<size_t>(lo - last.first) * 4);
    if (hi < last.second) std::memcpy(o + hi, underRow(y) + hi, static_cast<size_t>(last.second - hi) * 4);
    last = {lo, hi};
  };
  if (!fold.curled || fold.radius <= 0 || fold.normal.x <= 0.05) {
    for (int y = 0; y < h; ++y) finishRow(y, w, w);
    return;
  }
  const double r = fold.radius;
  buildTables(r);
  const int tableMax = static_cast<int>(shiftFront_.size()) - 1;
  const double nx = fold.normal.x, ny = fold.normal.y;
  const double axis = fold.origin.x * nx + fold.origin.y * ny;
  const double flapReach = kFlapShadowFixed + kFlapShadowReach * r;
  const double underReach = kUnderShadowFixed + kUnderShadowReach * r;
  const double W = w, H = h;
  // Inside distance of a page point (negative outside, the larger overshoot).
  auto inside = [W, H](double px, double py) { return std::min(std::min(px, W - px), std::min(py, H - py)); };
  auto at = [](const uint32_t* img, int stride, int w, int h, double px, double py) {
    const int ix = std::clamp(static_cast<int>(px), 0, w - 1);
    const int iy = std::clamp(static_cast<int>(py), 0, h - 1);
    return img[static_cast<size_t>(iy) * stride + ix];
  };

  for (int y = 0; y < h; ++y) {
    uint32_t* o = out + static_cast<size_t>(y) * outStride;
    const uint32_t* t = frontRow(y);
    const uint32_t* u = underRow(y);
    const double py = y + 0.5;
    // Depth past the axis of the pixel centre x + 0.5: d(x) = d0 + nx x.
    const double d0 = 0.5 * nx + py * ny - axis;
    // Flat part [0, x0), cylinder [x0, x1), page below [x1, w).
    const int x0 = static_cast<int>(std::clamp(std::floor(-d0 / nx) + 1, 0.0, W));
    const int x1 = std::max(x0, static_cast<int>(std::clamp(std::ceil((r - d0) / nx), 0.0, W)));

    // --- flat part: the page itself, and over it the turned-over back with its shadow ---
    // The back shown at depth d <= 0 is the page point at depth pi r - d: P = x + (pi r - 2 d) n.
    const double kx = kPi * r - 2 * d0;
    const double ax = 0.5 + kx * nx, bx = 1 - 2 * nx * nx;
    const double ay = py + kx * ny, by = -2 * nx * ny;
    double lo = 0, hi = x0;
    clipLinear(ax, bx, -flapReach, W + flapReach, lo, hi);
    clipLinear(ay, by, -flapReach, H + flapReach, lo, hi);
    int from, to;
    pixelRange(lo, hi, x0, from, to);
    const int spanLo = from < to ? from : x0;
    // Near the back's edges: its shadow on the page and its smoothed outline, pixel by pixel.
    auto edge = [&](int a, int b) {
      for (int x = a; x < b; ++x) {
        const double qx = ax + bx * x, qy = ay + by * x;
        const double e = inside(qx, qy);
        if (e >= 0.5) {
          o[x] = at(back, w, w, h, qx, qy);
          continue;
        }
        uint32_t below = t[x];
        const unsigned s = shadowFactor(-e, flapReach, kFlapShadow);
        if (s < 256) below = shade(below, s);
        if (e > -0.5)
          o[x] = mix(at(back, w, w, h, qx, qy), below, static_cast<unsigned>((e + 0.5) * 256));
        else
          o[x] = below;
      }
    };
    // Well inside the back: a straight walk through its pixels in fixed point.
    double inLo = from, inHi = to;
    clipLinear(ax, bx, 0.5, W - 0.5, inLo, inHi);
    clipLinear(ay, by, 0.5, H - 0.5, inLo, inHi);
    const int a = std::clamp(static_cast<int>(std::ceil(inLo)), from, to);
    const int b = std::clamp(static_cast<int>(std::floor(inHi)), a, to);
    edge(from, a);
    if (b > a) {
      constexpr double kOne = 65536;
      int64_t fx = static_cast<int64_t>((ax + bx * a) * kOne), fy = static_cast<int64_t>((ay + by * a) * kOne);
      const int64_t dx = static_cast<int64_t>(bx * kOne), dy = static_cast<int64_t>(by * kOne);
      for (int x = a; x < b; ++x) {
        o[x] = back[static_cast<size_t>(fy >> 16) * w + static_cast<size_t>(fx >> 16)];
        fx += dx;
        fy += dy;
      }
    }
    edge(b, to);
    if (from < to && to < x0) std::memcpy(o + to, t + to, static_cast<size_t>(x0 - to) * 4);

    // --- the cylinder: its back half over its front half over the page below ---
    for (int x = x0; x < x1; ++x) {
      const double d = d0 + nx * x;
      const int i = std::min(static_cast<int>(d * kSubsteps), tableMax);
      const double px = x + 0.5;
      const double kb = shiftBack_[i];
      int ix = pixelOf(px + kb * nx), iy = pixelOf(py + kb * ny);
      if (static_cast<unsigned>(ix) < static_cast<unsigned>(w) &&
          static_cast<unsigned>(iy) < static_cast<unsigned>(h)) {
        o[x] = shade(back[static_cast<size_t>(iy) * w + ix], shadeBack_[i]);
        continue;
      }
      const double kf = shiftFront_[i];
      const double qx = px + kf * nx, qy = py + kf * ny;
      ix = pixelOf(qx);
      iy = pixelOf(qy);
      if (static_cast<unsigned>(ix) < static_cast<unsigned>(w) &&
          static_cast<unsigned>(iy) < static_cast<unsigned>(h)) {
        o[x] = shade(front[static_cast<size_t>(iy) * frontStride + ix], shadeFront_[i]);
        continue;
      }
      o[x] = shade(u[x], shadowFactor(-inside(qx, qy), underReach, kUnderShadow));
    }

    // --- the page below, darkened next to the cylinder where the page above is lifted ---
    // The top of the cylinder over a pixel at depth d is the page point at depth pi r / 2;
    // where that point is on the page the shadow depends on the depth alone.
    const int bandEnd = static_cast<int>(std::clamp(std::ceil((r + underReach - d0) / nx) + 1, double(x1), W));
    auto crestInside = [&](int x) {
      const double k = kPi * r / 2 - (d0 + nx * x);
      return inside(x + 0.5 + k * nx, py + k * ny);
    };
    if (bandEnd > x1 && crestInside(x1) >= 0 && crestInside(bandEnd - 1) >= 0) {
      const int n = static_cast<int>(underShade_.size());
      for (int x = x1; x < bandEnd; ++x) {
        const int i = static_cast<int>((d0 + nx * x - r) * kSubsteps);
        o[x] = i < n ? shade(u[x], underShade_[std::max(i, 0)]) : u[x];
      }
    } else {
      for (int x = x1; x < bandEnd; ++x) {
        const double d = d0 + nx * x;
        const double e = crestInside(x);
        const double dist = e >= 0 ? d - r : std::hypot(d - r, e);
        const unsigned s = shadowFactor(dist, underReach, kUnderShadow);
        o[x] = s < 256 ? shade(u[x], s) : u[x];
      }
    }
    finishRow(y, spanLo, bandEnd);
  }
}

}  // namespace ui::curl
