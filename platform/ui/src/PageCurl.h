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
#include <utility>
#include <vector>

#include "gfx/Geometry.h"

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

// Draws folds of one set of pages. The pictures are drawn into the renderer's own buffers
// when a turn starts: the turning page (Front), what its back shows (Back, as the back looks
// when seen face on) and the page below (Under). The buffers are kept from turn to turn:
// fresh memory is slow to fault in, and a turn must start quickly. Not thread-safe.
class Renderer {
 public:
  enum class Picture { Front, Back, Under };
  // Room for pages of width x height pixels (white); reallocated only for a new size.
  void setSize(int width, int height);
  int pixelWidth() const { return width_; }
  int pixelHeight() const { return height_; }
  // One picture's opaque 0xAARRGGBB pixels, pixelWidth() * 4 bytes per row.
  uint32_t* pixels(Picture picture);
  // Once the pictures are drawn: makes the back what the turned-over page shows (mirrored,
  // since it is seen from behind, and lightened like the back of paper); without a back
  // picture (`hasBack` false) the front seen through the paper.
  void prepare(bool hasBack);
  // Draws the pages with `fold` (in pixels) into `out` (pixelWidth x pixelHeight opaque
  // 0xAARRGGBB pixels, `strideBytes` per row).
  void render(const Fold& fold, uint32_t* out, int strideBytes);
  // Gives the buffers back.
  void release();

 private:
  void buildTables(double radius);

  int width_ = 0;
  int height_ = 0;
  std::vector<uint32_t> front_, back_, under_;
  // Per row of the last output, the span [first, second) that was not a plain copy.
  const uint32_t* lastOut_ = nullptr;
  int lastStride_ = 0;
  std::vector<std::pair<int, int>> lastSpans_;

  // Tables over the cylinder's projected depth (kSubsteps per pixel).
  double tableRadius_ = -1;
  std::vector<float> shiftFront_, shiftBack_;
  std::vector<uint16_t> shadeFront_, shadeBack_;
  std::vector<uint16_t> underShade_;  // over the depth past the cylinder's top
};

}  // namespace ui::curl
