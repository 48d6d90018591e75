#pragma once
// The first-install overlay over the shelf: a dimmed layer with the long-press picture and
// "长按删除书籍", and a close button that fades out over 0.3 s and then removes the overlay.
#include <memory>

#include "ui/View.h"

namespace ui {
class Button;
}

class HVZTutrialShelfView : public ui::View {
 public:
  static constexpr const char* kText = "长按删除书籍";
  static std::shared_ptr<HVZTutrialShelfView> create(const gfx::Rect& frame);
  explicit HVZTutrialShelfView(const gfx::Rect& frame);

  const std::shared_ptr<ui::Button>& closeButton() const { return close_; }
  void closeTapped();

 private:
  void build();
  std::shared_ptr<ui::Button> close_;
};
