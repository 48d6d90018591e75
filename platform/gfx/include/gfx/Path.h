#pragma once
// A path as data: sub-paths of lines, cubic curves and arcs in points. Drawn by Canvas.
#include <vector>

#include "gfx/Geometry.h"

namespace gfx {

class Path {
 public:
  enum class Op { Move, Line, Curve, Close };
  struct Element {
    Op op;
    Point p[3];  // Move/Line: p[0]; Curve: control 1, control 2, end
  };

  Path() = default;
  static Path rect(const Rect& r);
  // The rectangle when radius <= 0; otherwise corners rounded by arcs of `radius` (clamped to
  // half the shorter side), starting at (x + r, y) and running clockwise along the top edge.
  static Path roundedRect(const Rect& r, double radius);
  static Path ellipse(const Rect& r);

  void moveTo(Point p);
  void lineTo(Point p);
  void curveTo(Point c1, Point c2, Point end);
  void quadTo(Point c, Point end);
  // An arc around `center` from `startAngle` to `endAngle`; `clockwise` as seen on screen
  // (y down: increasing angles). Joins the current point with a line when there is one.
  void arc(Point center, double radius, double startAngle, double endAngle, bool clockwise);
  void addRect(const Rect& r);
  void addRoundedRect(const Rect& r, double radius);
  void addEllipse(const Rect& r);
  // Lines through the points (a move to the first).
  void addLines(const std::vector<Point>& points);
  void close();

  bool isEmpty() const { return elements_.empty(); }
  bool hasCurrentPoint() const { return hasCurrent_; }
  Point currentPoint() const { return current_; }
  // Bounding box of every point, control points included; null when empty.
  Rect bounds() const;
  Path transformed(const AffineTransform& t) const;
  const std::vector<Element>& elements() const { return elements_; }

 private:
  std::vector<Element> elements_;
  Point current_;
  Point start_;
  bool hasCurrent_ = false;
};

}  // namespace gfx
