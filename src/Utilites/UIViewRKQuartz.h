#pragma once
// Simple shapes drawn at once into a canvas with its current colours and line settings.
#include <vector>

#include "gfx/Canvas.h"
#include "gfx/Path.h"

class UIViewRKQuartz {
 public:
  static void drawRectangle(gfx::Canvas& c, const gfx::Rect& r);                      // fill + stroke
  static void drawRectangle(gfx::Canvas& c, const gfx::Rect& r, float radius);        // fill + stroke
  static void drawPolygon(gfx::Canvas& c, const std::vector<gfx::Point>& points);     // fill + stroke, open
  static void drawCircleWithCenter(gfx::Canvas& c, gfx::Point center, float radius);  // fill + stroke
  static void drawCurveFrom(gfx::Canvas& c, gfx::Point from, gfx::Point to, gfx::Point cp1, gfx::Point cp2);
  static void drawArcFromCenter(gfx::Canvas& c, gfx::Point center, float radius, float startAngle, float endAngle,
                                bool clockwise);
  static void drawSectorFromCenter(gfx::Canvas& c, gfx::Point center, float radius, float startAngle, float endAngle,
                                   bool clockwise);
  static void drawLineFrom(gfx::Canvas& c, gfx::Point from, gfx::Point to);  // line width 0.5
  static void drawLines(gfx::Canvas& c, const std::vector<gfx::Point>& points);
};

// A closed path: the rectangle when radius <= 0, else with corners rounded by arcs of
// `radius`, starting at (x + r, y) and running clockwise along the top edge.
gfx::Path pathwithFrame(const gfx::Rect& frame, float radius);
