#pragma once
// A row of dots, one per page, the current one highlighted. A tap right of the current dot
// moves one page on, left of it one page back, and sends ValueChanged. Main thread only.
#include "ui/Control.h"

namespace ui {

class PageControl : public Control {
 public:
  PageControl();
  explicit PageControl(const gfx::Rect& frame);
  int numberOfPages() const { return pages_; }
  void setNumberOfPages(int n);
  int currentPage() const { return current_; }
  // Clamped to the pages.
  void setCurrentPage(int page);
  bool hidesForSinglePage() const { return hidesForSinglePage_; }
  void setHidesForSinglePage(bool on);
  gfx::Color pageIndicatorTintColor() const { return dotColor_; }
  void setPageIndicatorTintColor(const gfx::Color& c);
  gfx::Color currentPageIndicatorTintColor() const { return currentColor_; }
  void setCurrentPageIndicatorTintColor(const gfx::Color& c);
  // The dot of a page in bounds coordinates.
  gfx::Rect dotRect(int page) const;
  void endTrackingWithTouch(Touch* touch, const Event& event) override;
  gfx::Size sizeThatFits(gfx::Size size) const override;
  void draw(gfx::Canvas& canvas, const gfx::Rect& rect) override;
  bool drawsContent() const override { return true; }

 private:
  void updateHidden();
  int pages_ = 0;
  int current_ = 0;
  bool hidesForSinglePage_ = false;
  gfx::Color dotColor_ = gfx::Color::white(1, 0.2);
  gfx::Color currentColor_ = gfx::Color::white();
};

}  // namespace ui
