#pragma once
// Plane geometry in points (user units): y grows downwards, angles in radians, a positive
// angle turns clockwise on screen. Plain values; any thread.
#include <array>
#include <cmath>
#include <optional>
#include <string>

namespace gfx {

struct Point {
  double x = 0;
  double y = 0;

  constexpr Point() = default;
  constexpr Point(double x_, double y_) : x(x_), y(y_) {}

  friend constexpr bool operator==(const Point&, const Point&) = default;
  friend constexpr Point operator+(Point a, Point b) { return {a.x + b.x, a.y + b.y}; }
  friend constexpr Point operator-(Point a, Point b) { return {a.x - b.x, a.y - b.y}; }
  friend constexpr Point operator*(Point a, double s) { return {a.x * s, a.y * s}; }
  double distanceTo(Point o) const { return std::hypot(o.x - x, o.y - y); }
};

struct Size {
  double width = 0;
  double height = 0;

  constexpr Size() = default;
  constexpr Size(double w, double h) : width(w), height(h) {}

  friend constexpr bool operator==(const Size&, const Size&) = default;
  friend constexpr Size operator*(Size a, double s) { return {a.width * s, a.height * s}; }
  constexpr bool isEmpty() const { return width <= 0 || height <= 0; }
};

// Insets of a rectangle's edges (positive moves the edge inwards).
struct EdgeInsets {
  double top = 0;
  double left = 0;
  double bottom = 0;
  double right = 0;

  constexpr EdgeInsets() = default;
  constexpr EdgeInsets(double t, double l, double b, double r) : top(t), left(l), bottom(b), right(r) {}

  friend constexpr bool operator==(const EdgeInsets&, const EdgeInsets&) = default;
  constexpr bool isZero() const { return top == 0 && left == 0 && bottom == 0 && right == 0; }
};

struct AffineTransform;

struct Rect {
  Point origin;
  Size size;

  constexpr Rect() = default;
  constexpr Rect(Point o, Size s) : origin(o), size(s) {}
  constexpr Rect(double x, double y, double w, double h) : origin(x, y), size(w, h) {}

  // The "null" rectangle: the result of intersecting disjoint rectangles; the identity of unite().
  static Rect null();
  bool isNull() const;

  friend constexpr bool operator==(const Rect&, const Rect&) = default;

  constexpr double x() const { return origin.x; }
  constexpr double y() const { return origin.y; }
  constexpr double width() const { return size.width; }
  constexpr double height() const { return size.height; }
  // Edges and midpoints of the standardized rectangle (negative sizes allowed).
  double minX() const { return std::fmin(origin.x, origin.x + size.width); }
  double maxX() const { return std::fmax(origin.x, origin.x + size.width); }
  double minY() const { return std::fmin(origin.y, origin.y + size.height); }
  double maxY() const { return std::fmax(origin.y, origin.y + size.height); }
  double midX() const { return origin.x + size.width / 2; }
  double midY() const { return origin.y + size.height / 2; }
  Point center() const { return {midX(), midY()}; }

  // Empty: null, or zero/negative-free area.
  bool isEmpty() const;
  Rect standardized() const;
  // Half-open containment: the min edges belong to the rectangle, the max edges do not.
  bool contains(Point p) const;
  bool contains(const Rect& r) const;
  bool intersects(const Rect& r) const;
  // Null when the rectangles do not overlap.
  Rect intersection(const Rect& r) const;
  // Smallest rectangle holding both; a null operand is ignored.
  Rect unite(const Rect& r) const;
  Rect offsetBy(double dx, double dy) const;
  Rect insetBy(double dx, double dy) const;
  Rect inset(const EdgeInsets& insets) const;
  // Smallest rectangle of integral coordinates holding this one.
  Rect integral() const;
  // Bounding box of the transformed corners.
  Rect applying(const AffineTransform& t) const;

  std::string toString() const;  // "{{x, y}, {w, h}}", for logs and test messages
};

// The 2D affine transform [a b 0; c d 0; tx ty 1], applied to row vectors:
// x' = a*x + c*y + tx,  y' = b*x + d*y + ty.
struct AffineTransform {
  double a = 1, b = 0, c = 0, d = 1, tx = 0, ty = 0;

  constexpr AffineTransform() = default;
  constexpr AffineTransform(double a_, double b_, double c_, double d_, double tx_, double ty_)
      : a(a_), b(b_), c(c_), d(d_), tx(tx_), ty(ty_) {}

  static constexpr AffineTransform identity() { return {}; }
  static constexpr AffineTransform translation(double x, double y) { return {1, 0, 0, 1, x, y}; }
  static constexpr AffineTransform scale(double sx, double sy) { return {sx, 0, 0, sy, 0, 0}; }
  static AffineTransform rotation(double angle);

  friend constexpr bool operator==(const AffineTransform&, const AffineTransform&) = default;
  bool isIdentity() const { return *this == AffineTransform(); }
  // Equal within `eps` in every coefficient.
  bool nearlyEquals(const AffineTransform& o, double eps = 1e-9) const;

  // `this` first, then `then`: p * this * then.
  AffineTransform concat(const AffineTransform& then) const;
  // The transform that first translates / scales / rotates, then applies `this`
  // (the usual "translate the current transform" operations).
  AffineTransform translated(double x, double y) const;
  AffineTransform scaled(double sx, double sy) const;
  AffineTransform rotated(double angle) const;

  double determinant() const { return a * d - b * c; }
  bool isInvertible() const;
  // The inverse; nullopt when the transform is singular.
  std::optional<AffineTransform> inverted() const;

  Point apply(Point p) const { return {a * p.x + c * p.y + tx, b * p.x + d * p.y + ty}; }
  // The linear part only (no translation).
  Size applyToSize(Size s) const { return {a * s.width + c * s.height, b * s.width + d * s.height}; }
  Rect apply(const Rect& r) const { return r.applying(*this); }
};

// A 4x4 transform kept as data (row-vector convention as AffineTransform): layers carry it;
// the drawing code uses its affine part, and m34 (perspective) only through project().
struct Transform3D {
  // m[row][col]; identity by default.
  std::array<std::array<double, 4>, 4> m{{{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}}};

  static Transform3D identity() { return {}; }
  static Transform3D translation(double x, double y, double z);
  static Transform3D scale(double sx, double sy, double sz);
  // Rotation by `angle` about the axis (x, y, z) (normalised inside).
  static Transform3D rotation(double angle, double x, double y, double z);
  static Transform3D fromAffine(const AffineTransform& t);

  friend bool operator==(const Transform3D&, const Transform3D&) = default;
  bool isIdentity() const { return *this == Transform3D(); }
  // `this` first, then `then`.
  Transform3D concat(const Transform3D& then) const;
  Transform3D translated(double x, double y, double z) const;
  Transform3D scaled(double sx, double sy, double sz) const;
  Transform3D rotated(double angle, double x, double y, double z) const;
  std::optional<Transform3D> inverted() const;

  // True when the transform maps the plane z = 0 affinely (no perspective, no z mixing in x/y).
  bool isAffine() const;
  // The 2D part (m11 m12 m21 m22 m41 m42).
  AffineTransform affine() const;
  // Maps a point of the plane z = 0, dividing by w (perspective).
  Point project(Point p) const;

  double& m34() { return m[2][3]; }
  double m34() const { return m[2][3]; }
};

}  // namespace gfx
