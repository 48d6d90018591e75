#pragma once
// A block of text laid out by Pango over the measuring context: what Font::measure reports
// and what Canvas::drawText draws are the same object, so they cannot disagree.
#include "Libraries.h"

#include <string_view>

#include "Internal.h"

namespace gfx {

// Ligatures and kerning off: a run is as wide as the sum of its characters' advances.
inline constexpr const char* kNoLigaturesNoKerning = "liga=0,clig=0,dlig=0,calt=0,kern=0";

class TextBlock {
 public:
  // `width` / `height` <= 0 (or not finite): unlimited. Main thread.
  TextBlock(const Font& font, std::string_view text, double width, double height, const TextStyle& style);
  ~TextBlock();
  TextBlock(const TextBlock&) = delete;
  TextBlock& operator=(const TextBlock&) = delete;

  PangoLayout* layout() const { return layout_; }
  int lineCount() const { return lineCount_; }
  int visibleLineCount() const { return visibleLines_; }
  // The size the visible lines take (width of the widest, never more than a limited width).
  Size usedSize() const { return used_; }
  // Horizontal offset to add when drawing (alignment of unwrapped text within `width`).
  double xOffset() const { return xOffset_; }
  // True when lines were dropped (or cut) and drawing must clip.
  bool needsClip() const { return needsClip_; }

 private:
  PangoLayout* layout_ = nullptr;
  int lineCount_ = 0;
  int visibleLines_ = 0;
  Size used_;
  double xOffset_ = 0;
  bool needsClip_ = false;
};

}  // namespace gfx
