#pragma once
// The bar above the page that offers the chapter's original web page, 30 points high; it
// shows the address last given to it.
#include <memory>
#include <optional>
#include <string>

#include "gfx/Font.h"
#include "ui/Label.h"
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
  // The bar with its address label.
  static std::shared_ptr<OldReadingOriginalUrlReadView> create(const gfx::Rect& frame) {
    auto bar = std::make_shared<OldReadingOriginalUrlReadView>(frame);
    bar->label_ = std::make_shared<ui::Label>(gfx::Rect(15, 0, frame.width() - 102, frame.height()));
    bar->label_->setFont(gfx::Font::systemFont(13));
    bar->label_->setTextColor(gfx::Color::lightGray());
    bar->label_->setBackgroundColor(gfx::Color::clear());
    bar->addSubview(bar->label_);
    return bar;
  }
  void setDelegate(std::weak_ptr<OldReadingOriginalUrlReadViewDelegate> delegate) { delegate_ = std::move(delegate); }
  // The address the bar shows (none: an empty bar).
  void configOriginalUrlLabel(const std::optional<std::string>& address) {
    if (label_) label_->setText(address.value_or(""));
  }
  const std::shared_ptr<ui::Label>& urlLabel() const { return label_; }

 private:
  std::weak_ptr<OldReadingOriginalUrlReadViewDelegate> delegate_;
  std::shared_ptr<ui::Label> label_;
};
