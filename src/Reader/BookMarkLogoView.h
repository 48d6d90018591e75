#pragma once
// The bookmark ribbon at the top right of a marked page: the image "bookmark", shown by its
// alpha.
#include <memory>

#include "Utilites/UIImageEx.h"
#include "ui/ImageView.h"

class BookMarkLogoView : public ui::ImageView {
 public:
  explicit BookMarkLogoView(const gfx::Rect& frame) : ui::ImageView(frame) {
    setImage(UIImageEx::imageNamed("bookmark"));
  }
};
