/*
 * Builds gfx paths for basic shapes and draws them into the caller's canvas: closed shapes are
 * filled and stroked, curves, arcs and lines only stroked, all with the canvas's current colours
 * and line settings.
 */
#include "Utilites/UIViewRKQuartz.h"

using gfx::Path;
using gfx::PathDrawingMode;

gfx::Path pathwithFrame(const gfx::Rect& frame, float radius) {
  // Used by the rounded drawRectangle; a zero or negative radius falls back to a plain rectangle.
  return radius <= 0 ? Path::rect(frame) : Path::roundedRect(frame, radius);
}

void UIViewRKQuartz::drawRectangle(gfx::Canvas& c, const gfx::Rect& r) {
  c.drawPath(Path::rect(r), PathDrawingMode::FillStroke);
}

void UIViewRKQuartz::drawRectangle(gfx::Canvas& c, const gfx::Rect& r, float radius) {
  c.drawPath(pathwithFrame(r, radius), PathDrawingMode::FillStroke);
}

void UIViewRKQuartz::drawPolygon(gfx::Canvas& c, const std::vector<gfx::Point>& points) {
  // An empty point list draws nothing rather than an empty path.
  if (points.empty()) return;
  Path p;
  p.addLines(points);
  c.drawPath(p, PathDrawingMode::FillStroke);
}

void UIViewRKQuartz::drawCircleWithCenter(gfx::Canvas& c, gfx::Point center, float radius) {
  Path p;
  // A full turn of 2π radians, closed so the stroke joins at the start point.
  p.arc(center, radius, 0, 2 * 3.14159265358979323846, false);
  p.close();
  c.drawPath(p, PathDrawingMode::FillStroke);
}

void UIViewRKQuartz::drawCurveFrom(gfx::Canvas& c, gfx::Point from, gfx::Point to, gfx::Point cp1, gfx::Point cp2) {
  Path p;
  p.moveTo(from);
  p.curveTo(cp1, cp2, to);
  c.strokePath(p);
}

void UIViewRKQuartz::drawArcFromCenter(gfx::Canvas& c, gfx::Point center, float radius, float startAngle,
                                       float endAngle, bool clockwise) {
  Path p;
  p.arc(center, radius, startAngle, endAngle, clockwise);
  c.strokePath(p);
}

void UIViewRKQuartz::drawSectorFromCenter(gfx::Canvas& c, gfx::Point center, float radius, float startAngle,
                                          float endAngle, bool clockwise) {
  Path p;
  // Starting at the centre adds the radius line to the arc's start; close() adds the one back from
  // its end, making a pie slice.
  p.moveTo(center);
  p.arc(center, radius, startAngle, endAngle, clockwise);
  p.close();
  c.drawPath(p, PathDrawingMode::FillStroke);
}

void UIViewRKQuartz::drawLineFrom(gfx::Canvas& c, gfx::Point from, gfx::Point to) {
  // Saving and restoring keeps the 0.5 line width from leaking into the caller's later drawing.
  c.save();
  c.setLineWidth(0.5);
  c.strokeLine(from, to);
  c.restore();
}

void UIViewRKQuartz::drawLines(gfx::Canvas& c, const std::vector<gfx::Point>& points) {
  if (points.empty()) return;
  Path p;
  p.addLines(points);
  c.strokePath(p);
}
