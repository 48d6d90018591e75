#pragma once
// Draws view trees through gfx::Canvas: each view's shadow, background (rounded), contents
// image, own drawing, subviews (clipped to its rounded bounds when it masks), then border,
// under its transform and opacity. Main thread only (drawing may lay text out).
namespace gfx {
class Canvas;
}

namespace ui {

class View;

enum class RenderValues { Presentation, Model };

// Draws `root` placed by its own position, anchor point and transform in canvas
// coordinates (a window at the canvas's origin). Lays the tree out first.
void renderTree(View& root, gfx::Canvas& canvas, RenderValues values);
// True when renderTree paints every point of `area` (canvas coordinates) opaque: `root` is shown
// plainly there and its own background, or a subview's that covers it, is opaque. What was on the
// canvas before then needs no clearing. Lays the tree out first.
bool rendersOpaque(View& root, const gfx::Rect& area, RenderValues values);
// Draws `view` with its bounds origin at the canvas origin, its own position and
// transform left out, hidden or not (screenshots of a view).
void renderViewContents(View& view, gfx::Canvas& canvas, RenderValues values);

}  // namespace ui
