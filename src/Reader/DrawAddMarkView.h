#pragma once
// The strip above the page that a pull down the page reveals (add or remove the page's bookmark).
#include <memory>

#include "ui/View.h"

class DrawAddMarkView : public ui::View {
 public:
  explicit DrawAddMarkView(const gfx::Rect& frame) : ui::View(frame) {}
};
