/*
 * Builds vector outlines as a list of move, line, cubic-curve and close elements, each holding up
 * to three points, while tracking the current point and the start of the current subpath.
 * Quadratic curves, arcs, rectangles, rounded rectangles and ellipses are all turned into those
 * four operations, so elements_ only ever holds cubics as curves. A drawing call made before any
 * moveTo starts a subpath at its own first point. bounds and transformed work on the stored points
 * afterwards.
 */
#include "gfx/Path.h"

#include <algorithm>
#include <cmath>

namespace gfx {

namespace {
constexpr double kPi = 3.14159265358979323846;
}

Path Path::rect(const Rect& r) {
  Path p;
  p.addRect(r);
  return p;
}

Path Path::roundedRect(const Rect& r, double radius) {
  Path p;
  p.addRoundedRect(r, radius);
  return p;
}

Path Path::ellipse(const Rect& r) {
  Path p;
  p.addEllipse(r);
  return p;
}

void Path::moveTo(Point p) {
  elements_.push_back({Op::Move, {p, {}, {}}});
  current_ = start_ = p;
  hasCurrent_ = true;
}

// With no current point the line turns into a moveTo, so a path built only from lineTo calls still
// opens a subpath.
void Path::lineTo(Point p) {
  if (!hasCurrent_) {
    moveTo(p);
    return;
  }
  elements_.push_back({Op::Line, {p, {}, {}}});
  current_ = p;
}

void Path::curveTo(Point c1, Point c2, Point end) {
  if (!hasCurrent_) moveTo(c1);
  elements_.push_back({Op::Curve, {c1, c2, end}});
  current_ = end;
}

void Path::quadTo(Point c, Point end) {
  if (!hasCurrent_) moveTo(c);
  Point p0 = current_;
  // Each cubic control lies two thirds of the way from an endpoint to the quadratic control: from
  // (0,0) with control (3,0) to (3,3) this gives (2,0) and (3,1).
  Point c1 = p0 + (c - p0) * (2.0 / 3.0);
  Point c2 = end + (c - end) * (2.0 / 3.0);
  curveTo(c1, c2, end);
}

void Path::arc(Point center, double radius, double a0, double a1, bool clockwise) {
  radius = std::fabs(radius);
  // Sweep in the drawing direction: clockwise on screen = increasing angles (y down).
  double sweep = a1 - a0;
  // Example: a0 = 0, a1 = −π/2 clockwise gives sweep −π/2, raised to 3π/2, the long way round; a
  // zero difference stays zero in either direction.
  if (clockwise) {
    while (sweep < 0) sweep += 2 * kPi;
  } else {
    while (sweep > 0) sweep -= 2 * kPi;
  }
  // A requested span of a full turn or more draws exactly one full circle rather than wrapping to
  // a shorter sweep.
  if (std::fabs(a1 - a0) >= 2 * kPi) sweep = clockwise ? 2 * kPi : -2 * kPi;
  Point start(center.x + radius * std::cos(a0), center.y + radius * std::sin(a0));
  if (hasCurrent_) {
    lineTo(start);
  } else {
    moveTo(start);
  }
  if (radius == 0 || sweep == 0) return;
  // One cubic per quarter turn at most; the 1e-9 keeps an exact 3π/2 sweep at 3 segments instead
  // of 4 when rounding lands just above 3.
  int segments = std::max(1, static_cast<int>(std::ceil(std::fabs(sweep) / (kPi / 2) - 1e-9)));
  double step = sweep / segments;
  // Control-arm length as a fraction of the radius: for a quarter step this is 4/3·tan(π/8) ≈
  // 0.5523.
  double k = 4.0 / 3.0 * std::tan(step / 4);
  double a = a0;
  for (int i = 0; i < segments; ++i) {
    double b = a + step;
    double ca = std::cos(a), sa = std::sin(a), cb = std::cos(b), sb = std::sin(b);
    // p1 steps forward from the point at a, and p2 steps back from the point at b, along the
    // tangent (−sin, cos) scaled by k.
    Point p1(center.x + radius * (ca - k * sa), center.y + radius * (sa + k * ca));
    Point p2(center.x + radius * (cb + k * sb), center.y + radius * (sb - k * cb));
    Point p3(center.x + radius * cb, center.y + radius * sb);
    curveTo(p1, p2, p3);
    a = b;
  }
}

void Path::addRect(const Rect& r) {
  Rect s = r.standardized();
  moveTo({s.minX(), s.minY()});
  lineTo({s.maxX(), s.minY()});
  lineTo({s.maxX(), s.maxY()});
  lineTo({s.minX(), s.maxY()});
  close();
}

void Path::addRoundedRect(const Rect& r, double radius) {
  Rect s = r.standardized();
  // The radius is capped at half the shorter side; a zero, negative or NaN result falls back to a
  // plain rectangle.
  radius = std::min(radius, std::min(s.width(), s.height()) / 2);
  if (!(radius > 0)) {
    addRect(s);
    return;
  }
  double x0 = s.minX(), y0 = s.minY(), x1 = s.maxX(), y1 = s.maxY();
  moveTo({x0 + radius, y0});
  lineTo({x1 - radius, y0});
  // Corners go clockwise from the top-right, each a quarter arc that continues from the preceding
  // straight edge.
  arc({x1 - radius, y0 + radius}, radius, -kPi / 2, 0, true);
  lineTo({x1, y1 - radius});
  arc({x1 - radius, y1 - radius}, radius, 0, kPi / 2, true);
  lineTo({x0 + radius, y1});
  arc({x0 + radius, y1 - radius}, radius, kPi / 2, kPi, true);
  lineTo({x0, y0 + radius});
  arc({x0 + radius, y0 + radius}, radius, kPi, 3 * kPi / 2, true);
  close();
}

void Path::addEllipse(const Rect& r) {
  Rect s = r.standardized();
  double rx = s.width() / 2, ry = s.height() / 2;
  // The same value arc computes for a quarter step, 4/3·tan(π/8).
  double k = 0.5522847498307936;
  Point c = s.center();
  moveTo({c.x + rx, c.y});
  curveTo({c.x + rx, c.y + k * ry}, {c.x + k * rx, c.y + ry}, {c.x, c.y + ry});
  curveTo({c.x - k * rx, c.y + ry}, {c.x - rx, c.y + k * ry}, {c.x - rx, c.y});
  curveTo({c.x - rx, c.y - k * ry}, {c.x - k * rx, c.y - ry}, {c.x, c.y - ry});
  curveTo({c.x + k * rx, c.y - ry}, {c.x + rx, c.y - k * ry}, {c.x + rx, c.y});
  close();
}

// An empty list adds nothing; otherwise the first point always opens a new subpath.
void Path::addLines(const std::vector<Point>& points) {
  for (size_t i = 0; i < points.size(); ++i) {
    if (i == 0) {
      moveTo(points[i]);
    } else {
      lineTo(points[i]);
    }
  }
}

// Resetting the current point to the subpath start lets a following lineTo continue from where the
// subpath began.
void Path::close() {
  if (!hasCurrent_) return;
  elements_.push_back({Op::Close, {}});
  current_ = start_;
}

Rect Path::bounds() const {
  Rect out = Rect::null();
  for (const auto& e : elements_) {
    // Curves contribute both control points as well as the end point, so the box can be larger
    // than the drawn curve.
    int n = e.op == Op::Curve ? 3 : e.op == Op::Close ? 0 : 1;
    for (int i = 0; i < n; ++i) out = out.unite(Rect(e.p[i], Size(0, 0)));
  }
  return out;
}

// Every point slot is mapped, along with the current and start points, so calls appended to the
// copy continue in transformed space.
Path Path::transformed(const AffineTransform& t) const {
  Path p = *this;
  for (auto& e : p.elements_)
    for (auto& pt : e.p) pt = t.apply(pt);
  p.current_ = t.apply(current_);
  p.start_ = t.apply(start_);
  return p;
}

}  // namespace gfx
