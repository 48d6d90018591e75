#pragma once
// The first-read overlay of the reading screen: a dimmed layer that outlines the three touch
// zones (previous page, menu, next page) with white lines and names them, and a close button
// that fades out over 0.3 s and then removes the overlay. The reading screen adds it over its
// own view; nobody is told when it goes. Main thread only.
#include <memory>

#include "ui/View.h"

namespace ui {
class Button;
class Label;
}  // namespace ui

class TutrialReadingView : public ui::View {
 public:
  static constexpr const char* kPrevText = "上一页";
  static constexpr const char* kMenuText = "菜单";
  static constexpr const char* kNextText = "下一页";
  static constexpr double kFadeDuration = 0.3;

  static std::shared_ptr<TutrialReadingView> create(const gfx::Rect& frame);
  explicit TutrialReadingView(const gfx::Rect& frame);

  // The close button's action.
  void doExit();

  void layoutSubviews() override;
  void draw(gfx::Canvas& canvas, const gfx::Rect& rect) override;
  bool drawsContent() const override { return true; }

  const std::shared_ptr<ui::Label>& prevLabel() const { return prevLabel_; }
  const std::shared_ptr<ui::Label>& menuLabel() const { return menuLabel_; }
  const std::shared_ptr<ui::Label>& nextLabel() const { return nextLabel_; }
  const std::shared_ptr<ui::Button>& exitButton() const { return exitButton_; }

 private:
  void init();

  std::shared_ptr<ui::Label> prevLabel_;
  std::shared_ptr<ui::Label> menuLabel_;
  std::shared_ptr<ui::Label> nextLabel_;
  std::shared_ptr<ui::Button> exitButton_;
};
