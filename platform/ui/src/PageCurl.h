#pragma once
// Private to ui/: the geometry of a page bent over a cylinder and the renderer that draws it
// from three page pictures (the turning page, its back, the page below) into a pixel buffer.
//
// The page lies flat up to a straight axis; beyond it, it is wrapped round a cylinder of
// radius r lying on the page along the axis, and beyond half the cylinder's turn it lies
// flat again, upside down, on top. A page point at distance d past the axis shows at
// distance p(d) past the axis: d itself while d <= 0, r sin(d / r) on the cylinder, and
// pi r - d once turned over. Seen from above, each screen pixel is the uppermost of the
// page points that land on it: the turned-over back, then the back half of the cylinder,
// then its front half, then the flat page, then the page below.
#include <cstdint>
#include <vector>

#include "gfx/Geometry.h"
#include "gfx/Image.h"

namespace ui::curl {

// A fold of the page: the axis through `origin`, `normal` (unit) pointing into the lifted
// part, the cylinder's `radius`. Units are those of the points it was made from.
struct Fold {
  gfx::Point origin;
  gfx::Point normal{1, 0};
  double radius = 0;
  bool curled = false;  // false: the page lies flat

  Fold scaled(double s) const { return {origin * s, normal, radius * s, curled}; }
  // Where the page point `p` shows (seen from above).
  gfx::Point project(gfx::Point p) const;
};

// The fold that brings the page point `grab` to `finger` over a cylinder of `radius`
// (the axis is perpendicular to the line from finger to grab). Flat when they meet.
Fold foldBringing(gfx::Point grab, gfx::Point finger, double radius);

// Draws folds of one set of pages. The pictures are taken when a turn starts: the turning
// page (`front`), what its back shows (`back`, as the back looks when seen face on; empty:
// the front itself seen through the paper) and the page below (`under`). All three must
// have the front's pixel size (others are drawn as white). Not thread-safe.
class Renderer {
 public:
  void setPages(const gfx::Image& front, const gfx::Image& back, const gfx::Image& under);
  int pixelWidth() const { return width_; }
  int pixelHeight() const { return height_; }
  // Draws the pages with `fold` (in pixels) into `out` (pixelWidth x pixelHeight opaque
  // 0xAARRGGBB pixels, `strideBytes` per row).
  void render(const Fold& fold, uint32_t* out, int strideBytes);

 private:
  void buildTables(double radius);

  int width_ = 0;
  int height_ = 0;
  gfx::Image front_, under_;
  // The back as the folded-over page shows it, indexed by page pixel: mirrored from the
  // back's own picture and lightened like paper seen from behind.
  std::vector<uint32_t> backLit_;
  std::vector<uint32_t> blank_;  // white, for a missing picture

  // Tables over the cylinder's projected depth (kSubsteps per pixel).
  double tableRadius_ = -1;
  std::vector<float> shiftFront_, shiftBack_;
  std::vector<uint16_t> shadeFront_, shadeBack_;
};

}  // namespace ui::curl
