/*
 * Axis-aligned rectangles plus 2D affine and 4×4 transforms, all value types built on doubles. A
 * "null" rectangle has an infinite origin and stands for "no rectangle"; most Rect operations pass
 * it through unchanged or return it when there is no overlap. Both transform types use the
 * row-vector convention, so `p' = p * M` and `A.concat(B)` applies A first and then B. The
 * `translated`/`scaled`/`rotated` helpers prepend the new step, so it acts before the existing
 * transform. Rect::applying ties the two families together by bounding a rectangle's transformed
 * corners.
 */
#include "gfx/Geometry.h"

#include <algorithm>
#include <cstdio>
#include <limits>

namespace gfx {

namespace {
constexpr double kInf = std::numeric_limits<double>::infinity();
}

// ---------------------------------------------------------------- Rect

Rect Rect::null() { return Rect(kInf, kInf, 0, 0); }

// Only the origin marks null; a null rectangle's size is not looked at.
bool Rect::isNull() const { return std::isinf(origin.x) || std::isinf(origin.y); }

// A negative width or height is not empty; only null or an exact zero counts.
bool Rect::isEmpty() const { return isNull() || size.width == 0 || size.height == 0; }

Rect Rect::standardized() const {
  if (isNull()) return *this;
  // The result has the same area, with its origin at the minimum corner and non-negative sizes.
  return Rect(minX(), minY(), std::fabs(size.width), std::fabs(size.height));
}

bool Rect::contains(Point p) const {
  if (isEmpty()) return false;
  // Half-open: the max edges are excluded, so (10,5) is not inside {{0,0},{10,10}}.
  return p.x >= minX() && p.x < maxX() && p.y >= minY() && p.y < maxY();
}

bool Rect::contains(const Rect& r) const {
  if (isNull() || r.isNull()) return false;
  // Inclusive bounds, so an empty rectangle lying on or inside this one is contained.
  return r.minX() >= minX() && r.maxX() <= maxX() && r.minY() >= minY() && r.maxY() <= maxY();
}

bool Rect::intersects(const Rect& r) const { return !intersection(r).isNull(); }

Rect Rect::intersection(const Rect& r) const {
  if (isNull() || r.isNull()) return null();
  double x0 = std::max(minX(), r.minX());
  double y0 = std::max(minY(), r.minY());
  double x1 = std::min(maxX(), r.maxX());
  double y1 = std::min(maxY(), r.maxY());
  // Gap between the operands: nothing in common.
  if (x1 < x0 || y1 < y0) return null();
  // Touching edges give an empty, not a null, rectangle only when one operand is empty
  // (as the usual geometry rules have it); two areas that only share an edge do not intersect.
  if ((x1 == x0 || y1 == y0) && !isEmpty() && !r.isEmpty()) return null();
  // Example: {{5,5},{0,0}} with {{0,0},{10,10}} gives x0=x1=5, y0=y1=5, which is kept as an empty
  // rectangle at (5,5).
  return Rect(x0, y0, x1 - x0, y1 - y0);
}

Rect Rect::unite(const Rect& r) const {
  // Null is the identity for union. The min/max below already yield a standardized result.
  if (isNull()) return r.standardized();
  if (r.isNull()) return standardized();
  double x0 = std::min(minX(), r.minX());
  double y0 = std::min(minY(), r.minY());
  double x1 = std::max(maxX(), r.maxX());
  double y1 = std::max(maxY(), r.maxY());
  return Rect(x0, y0, x1 - x0, y1 - y0);
}

Rect Rect::offsetBy(double dx, double dy) const {
  if (isNull()) return *this;
  return Rect(origin.x + dx, origin.y + dy, size.width, size.height);
}

Rect Rect::insetBy(double dx, double dy) const {
  if (isNull()) return *this;
  Rect s = standardized();
  // A negative dx or dy grows the rectangle.
  double w = s.size.width - 2 * dx;
  double h = s.size.height - 2 * dy;
  // Example: width 10 with dx 6 gives w=-2, so the result is null instead of a negative size.
  if (w < 0 || h < 0) return null();
  return Rect(s.origin.x + dx, s.origin.y + dy, w, h);
}

Rect Rect::inset(const EdgeInsets& in) const {
  if (isNull()) return *this;
  Rect s = standardized();
  return Rect(s.origin.x + in.left, s.origin.y + in.top, s.size.width - in.left - in.right,
              s.size.height - in.top - in.bottom);
}

Rect Rect::integral() const {
  if (isNull()) return *this;
  Rect s = standardized();
  // Empty input keeps only its floored origin.
  if (s.isEmpty()) return Rect(std::floor(s.origin.x), std::floor(s.origin.y), 0, 0);
  double x0 = std::floor(s.minX()), y0 = std::floor(s.minY());
  // Min edges round down and max edges round up. {{0.5,0.5},{2,2}} becomes {{0,0},{3,3}}.
  double x1 = std::ceil(s.maxX()), y1 = std::ceil(s.maxY());
  return Rect(x0, y0, x1 - x0, y1 - y0);
}

Rect Rect::applying(const AffineTransform& t) const {
  if (isNull()) return *this;
  Point pts[4] = {t.apply(Point(minX(), minY())), t.apply(Point(maxX(), minY())), t.apply(Point(minX(), maxY())),
                  t.apply(Point(maxX(), maxY()))};
  double x0 = pts[0].x, x1 = pts[0].x, y0 = pts[0].y, y1 = pts[0].y;
  // The bounding box of all four transformed corners, since rotation or skew can move any corner
  // to an extreme.
  for (const Point& p : pts) {
    x0 = std::min(x0, p.x);
    x1 = std::max(x1, p.x);
    y0 = std::min(y0, p.y);
    y1 = std::max(y1, p.y);
  }
  return Rect(x0, y0, x1 - x0, y1 - y0);
}

std::string Rect::toString() const {
  char buf[160];
  std::snprintf(buf, sizeof buf, "{{%g, %g}, {%g, %g}}", origin.x, origin.y, size.width, size.height);
  return buf;
}

// ---------------------------------------------------------------- AffineTransform

AffineTransform AffineTransform::rotation(double angle) {
  // Example: cos(pi/2) is about 6e-17, which is snapped to 0 below so that quarter turns produce
  // exact matrices.
  double c = std::cos(angle), s = std::sin(angle);
  // Exact values for the right angles the view code uses (pi/2, pi).
  if (std::fabs(c) < 1e-15) c = 0;
  if (std::fabs(s) < 1e-15) s = 0;
  return {c, s, -s, c, 0, 0};
}

bool AffineTransform::nearlyEquals(const AffineTransform& o, double eps) const {
  // Each of the six components is compared separately with an absolute tolerance.
  return std::fabs(a - o.a) <= eps && std::fabs(b - o.b) <= eps && std::fabs(c - o.c) <= eps &&
         std::fabs(d - o.d) <= eps && std::fabs(tx - o.tx) <= eps && std::fabs(ty - o.ty) <= eps;
}

AffineTransform AffineTransform::concat(const AffineTransform& t) const {
  // Row-vector product this × t: a point mapped by the result goes through this, then t.
  return {a * t.a + b * t.c, a * t.b + b * t.d,          c * t.a + d * t.c,
          c * t.b + d * t.d, tx * t.a + ty * t.c + t.tx, tx * t.b + ty * t.d + t.ty};
}

// The translation is applied before this transform.
AffineTransform AffineTransform::translated(double x, double y) const { return translation(x, y).concat(*this); }

AffineTransform AffineTransform::scaled(double sx, double sy) const { return scale(sx, sy).concat(*this); }

AffineTransform AffineTransform::rotated(double angle) const { return rotation(angle).concat(*this); }

bool AffineTransform::isInvertible() const {
  double det = determinant();
  // Rejects a zero or non-finite determinant, so inverted() never divides by zero or NaN.
  return std::isfinite(det) && det != 0;
}

std::optional<AffineTransform> AffineTransform::inverted() const {
  if (!isInvertible()) return std::nullopt;
  double det = determinant();
  double ia = d / det, ib = -b / det, ic = -c / det, id = a / det;
  // Inverts the 2×2 part, then maps the old translation through it and negates it. Example:
  // translation(3,4) inverts to tx=-3, ty=-4.
  return AffineTransform(ia, ib, ic, id, -(tx * ia + ty * ic), -(tx * ib + ty * id));
}

// ---------------------------------------------------------------- Transform3D

Transform3D Transform3D::translation(double x, double y, double z) {
  Transform3D t;
  // Row 3 holds the translation in row-vector form.
  t.m[3][0] = x;
  t.m[3][1] = y;
  t.m[3][2] = z;
  return t;
}

Transform3D Transform3D::scale(double sx, double sy, double sz) {
  Transform3D t;
  t.m[0][0] = sx;
  t.m[1][1] = sy;
  t.m[2][2] = sz;
  return t;
}

Transform3D Transform3D::rotation(double angle, double x, double y, double z) {
  double len = std::sqrt(x * x + y * y + z * z);
  // A zero-length axis gives a default-constructed transform rather than dividing by zero.
  if (len == 0) return {};
  x /= len;
  y /= len;
  z /= len;
  double c = std::cos(angle), s = std::sin(angle), k = 1 - c;
  if (std::fabs(c) < 1e-15) c = 0;
  if (std::fabs(s) < 1e-15) s = 0;
  // k is recomputed from the snapped cosine so the diagonal terms match it exactly.
  k = 1 - c;
  Transform3D t;
  // Row-vector form, matching AffineTransform::rotation for the z axis.
  t.m[0] = {x * x * k + c, x * y * k + z * s, x * z * k - y * s, 0};
  t.m[1] = {y * x * k - z * s, y * y * k + c, y * z * k + x * s, 0};
  t.m[2] = {z * x * k + y * s, z * y * k - x * s, z * z * k + c, 0};
  t.m[3] = {0, 0, 0, 1};
  return t;
}

Transform3D Transform3D::fromAffine(const AffineTransform& a) {
  Transform3D t;
  // The 2D matrix occupies the upper-left 2×2, and tx/ty go into row 3; affine() reads back the
  // same slots.
  t.m[0][0] = a.a;
  t.m[0][1] = a.b;
  t.m[1][0] = a.c;
  t.m[1][1] = a.d;
  t.m[3][0] = a.tx;
  t.m[3][1] = a.ty;
  return t;
}

Transform3D Transform3D::concat(const Transform3D& o) const {
  Transform3D r;
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 4; ++j) {
      double s = 0;
      // Plain row-major product this × o, so this is applied first.
      for (int k = 0; k < 4; ++k) s += m[i][k] * o.m[k][j];
      r.m[i][j] = s;
    }
  return r;
}

Transform3D Transform3D::translated(double x, double y, double z) const { return translation(x, y, z).concat(*this); }
Transform3D Transform3D::scaled(double sx, double sy, double sz) const { return scale(sx, sy, sz).concat(*this); }
Transform3D Transform3D::rotated(double angle, double x, double y, double z) const {
  return rotation(angle, x, y, z).concat(*this);
}

std::optional<Transform3D> Transform3D::inverted() const {
  // Gauss-Jordan with partial pivoting.
  double a[4][8];
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 8; ++j) a[i][j] = j < 4 ? m[i][j] : (j - 4 == i ? 1 : 0);
  for (int col = 0; col < 4; ++col) {
    int pivot = col;
    for (int r = col + 1; r < 4; ++r)
      if (std::fabs(a[r][col]) > std::fabs(a[pivot][col])) pivot = r;
    // A pivot below 1e-14 is treated as singular and the result is nullopt.
    if (std::fabs(a[pivot][col]) < 1e-14) return std::nullopt;
    if (pivot != col)
      for (int j = 0; j < 8; ++j) std::swap(a[pivot][j], a[col][j]);
    double p = a[col][col];
    for (int j = 0; j < 8; ++j) a[col][j] /= p;
    for (int r = 0; r < 4; ++r) {
      if (r == col) continue;
      double f = a[r][col];
      if (f == 0) continue;
      for (int j = 0; j < 8; ++j) a[r][j] -= f * a[col][j];
    }
  }
  Transform3D t;
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 4; ++j) t.m[i][j] = a[i][j + 4];
  return t;
}

bool Transform3D::isAffine() const {
  // Checks only the listed entries; m[2][2] and m[3][2] are ignored, since neither affects x or y.
  return m[0][2] == 0 && m[0][3] == 0 && m[1][2] == 0 && m[1][3] == 0 && m[2][3] == 0 && m[3][3] == 1 && m[2][0] == 0 &&
         m[2][1] == 0;
}

AffineTransform Transform3D::affine() const { return {m[0][0], m[0][1], m[1][0], m[1][1], m[3][0], m[3][1]}; }

Point Transform3D::project(Point p) const {
  // Only x and y are fed in (z taken as 0), followed by a homogeneous divide by w.
  double x = p.x * m[0][0] + p.y * m[1][0] + m[3][0];
  double y = p.x * m[0][1] + p.y * m[1][1] + m[3][1];
  double w = p.x * m[0][3] + p.y * m[1][3] + m[3][3];
  // A zero w is replaced by a tiny value, giving very large coordinates instead of a division by
  // zero.
  if (w == 0) w = 1e-12;
  return {x / w, y / w};
}

}  // namespace gfx
