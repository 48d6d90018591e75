#pragma once
// The bar above the page that offers the chapter's original web page, 30 points high.
#include <memory>

#include "ui/View.h"

// What the web-address bar tells the reading screen.
class OldReadingOriginalUrlReadViewDelegate {
 public:
  virtual ~OldReadingOriginalUrlReadViewDelegate() = default;
};

class OldReadingOriginalUrlReadView : public ui::View {
 public:
  explicit OldReadingOriginalUrlReadView(const gfx::Rect& frame) : ui::View(frame) {
    setBackgroundColor(gfx::Color::fromRGBA8(0x23, 0x27, 0x2e));
  }
  void setDelegate(std::weak_ptr<OldReadingOriginalUrlReadViewDelegate> delegate) { delegate_ = std::move(delegate); }

 private:
  std::weak_ptr<OldReadingOriginalUrlReadViewDelegate> delegate_;
};
