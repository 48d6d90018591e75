#pragma once
// The bookmark ribbon at the top right of a marked page.
#include <memory>

#include "ui/View.h"

class BookMarkLogoView : public ui::View {
 public:
  explicit BookMarkLogoView(const gfx::Rect& frame) : ui::View(frame) {}
};
