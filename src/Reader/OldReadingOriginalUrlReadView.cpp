/*
 * Builds the web-address bar. The label and the button are made with the view but are added to it
 * only once the view is held by a shared pointer; this is checked when the view moves to a
 * superview and again at each layout. A tap on the button reaches the delegate through a weak
 * pointer. Layout sizes the label from the screen's width, not the bar's.
 */
#include "Reader/OldReadingOriginalUrlReadView.h"

#include <algorithm>

#include "Utilites/UIColorEx.h"
#include "gfx/Font.h"
#include "ui/Screen.h"

namespace {

gfx::Color barTextColor() {
  // A colour string that fails to parse falls back to grey.
  return UIColorEx::colorWithHexString(OldReadingOriginalUrlReadView::kTextColor).value_or(gfx::Color::gray());
}

}  // namespace

OldReadingOriginalUrlReadView::OldReadingOriginalUrlReadView(const gfx::Rect& frame) : ui::View(frame) { build(); }

void OldReadingOriginalUrlReadView::build() {
  setBackgroundColor(gfx::Color::black().withAlpha(0.9));
  originalUrlLabel_ = std::make_shared<ui::Label>(gfx::Rect());
  originalUrlLabel_->setFont(gfx::Font::systemFont(11));
  originalUrlLabel_->setTextColor(barTextColor());
  originalUrlLabel_->setBackgroundColor(gfx::Color::clear());
  originalUrlReadBtn_ = ui::Button::create(ui::ButtonType::Custom);
  originalUrlReadBtn_->setTitle(kReadButtonTitle);
  originalUrlReadBtn_->setTitleColor(barTextColor());
  originalUrlReadBtn_->setTitleFont(gfx::Font::systemFont(13));
  // The button belongs to the bar, so the bar outlives its actions.
  originalUrlReadBtn_->addAction(ui::ControlEventTouchUpInside,
                                 [this](ui::Control& sender, const ui::Event*) { originalUrlReadBtnClick(sender); });
}

void OldReadingOriginalUrlReadView::ensureSubviews() {
  // Returns early if the label is already a subview, so nothing is added twice, or if no shared
  // pointer holds the view yet.
  if (originalUrlLabel_->superview().get() == this || !weak_from_this().lock()) return;
  addSubview(originalUrlLabel_);
  addSubview(originalUrlReadBtn_);
}

void OldReadingOriginalUrlReadView::didMoveToSuperview() { ensureSubviews(); }

void OldReadingOriginalUrlReadView::configOriginalUrlLabel(const std::string& address) {
  originalUrlLabel_->setText(address);
}

void OldReadingOriginalUrlReadView::originalUrlReadBtnClick(ui::Control&) {
  if (auto delegate = delegate_.lock()) delegate->oldReadingOriginalUrlReadViewClicked();
}

void OldReadingOriginalUrlReadView::layoutSubviews() {
  ensureSubviews();
  const double h = bounds().height();
  const double screenWidth = ui::Screen::main().bounds().width();
  // The label starts at x 15 and is the screen width less 102, with the 72-point button right
  // after it, so both end 15 points from the screen's right edge. On a 320-point screen the button
  // spans 233 to 305.
  originalUrlLabel_->setFrame(gfx::Rect(15, 0, screenWidth - 102, h));
  const gfx::Font font = gfx::Font::systemFont(13);
  const gfx::Size title = font.sizeOf(kReadButtonTitle);
  const double buttonWidth = 72;
  originalUrlReadBtn_->setFrame(gfx::Rect(originalUrlLabel_->frame().maxX(), 0, buttonWidth, h + 20));
  // Content aligned right: the title takes the right end of the button.
  originalUrlReadBtn_->setContentEdgeInsets(gfx::EdgeInsets(0, std::max(0.0, buttonWidth - title.width), 0, 0));
  // The button is 20 points taller than the bar, so a 30-point bar gives a 50-point button. A top
  // inset of 7 and a bottom inset of 50 less the title's height less 7 leave the title exactly its
  // own height, 7 points from the top.
  originalUrlReadBtn_->setTitleEdgeInsets(gfx::EdgeInsets(7, 0, 50 - title.height - 7, 0));
}
