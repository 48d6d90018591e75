/*
 * Builds the two tabs and the two lines in the constructor but adds them as subviews only once the
 * header is held by a shared_ptr (ensureSubviews, run on moving to a superview and on layout). A
 * tap goes to tapButtonClicked, which stores the new curType_, recolours the captions at once,
 * slides the indicator by half the width, and calls the delegate when the slide ends. Layout
 * centres each 100×30 tab in its own half.
 */
#include "Reader/TitleTapView.h"

#include "Reader/ReaderPanelLook.h"
#include "base/Bundle.h"

// The tabs and lines join the header once it is shared (ensureSubviews).
TitleTapView::TitleTapView(const gfx::Rect& frame) : ui::View(frame) {
  titleButton_ = makeTab(1, "Chapter");
  // The first tab starts coloured as selected because curType_ starts at 1.
  titleButton_->setTitleColor(readerpanel::hexColor(kSelectedColor));
  markButton_ = makeTab(2, "Mark");
  lineBGView_ = std::make_shared<ui::View>(gfx::Rect());
  focLineView_ = std::make_shared<ui::View>(gfx::Rect());
}

void TitleTapView::ensureSubviews() {
  // The lock fails while the view is not owned by a shared_ptr, and assembled_ keeps the subviews
  // from being added twice.
  if (assembled_ || !weak_from_this().lock()) return;
  assembled_ = true;
  addSubview(titleButton_);
  addSubview(markButton_);
  addSubview(lineBGView_);
  addSubview(focLineView_);
}

void TitleTapView::didMoveToSuperview() { ensureSubviews(); }

std::shared_ptr<TitleTapView> TitleTapView::create(const gfx::Rect& frame) {
  return std::make_shared<TitleTapView>(frame);
}

std::shared_ptr<ui::Button> TitleTapView::makeTab(int tag, const std::string& key) {
  auto button = ui::Button::create();
  button->setBackgroundColor(gfx::Color::clear());
  button->setTag(tag);
  button->setTitle(base::Bundle::localizedString(key));
  // 5 points at each side; the 24-point caption keeps the tab's whole height.
  button->setTitleEdgeInsets(gfx::EdgeInsets(0, 5, 0, 5));
  auto label = button->titleLabel();
  label->setTextAlignment(gfx::TextAlignment::Center);
  label->setBackgroundColor(gfx::Color::clear());
  label->setAdjustsFontSizeToFitWidth(true);
  button->setTitleFont(readerpanel::readerFont(24));
  // The header owns its tabs, so they never outlive it.
  button->addAction(ui::ControlEventTouchUpInside,
                    [this](ui::Control& sender, const ui::Event*) { tapButtonClicked(sender); });
  return button;
}

void TitleTapView::setTitleString(const std::string& title) { titleButton_->setTitle(title); }

void TitleTapView::setMarkString(const std::string& title) { markButton_->setTitle(title); }

void TitleTapView::updateFontColor() {
  const gfx::Color selected = readerpanel::hexColor(kSelectedColor);
  const gfx::Color other = readerpanel::hexColor(readerpanel::isNight() ? kNightColor : kDayColor);
  const bool first = curType_ == 1;
  titleButton_->setTitleColor(first ? selected : other);
  markButton_->setTitleColor(first ? other : selected);
}

void TitleTapView::tapButtonClicked(ui::Control& button) {
  const int64_t tag = button.tag();
  // Tapping the selected tab again does nothing: no slide and no delegate call.
  if (tag == curType_) return;
  curType_ = tag;
  // The slide is relative to where the indicator is: tag 2 moves it right by half the width, any
  // other tag moves it left. On a 320-wide header that is 160 points.
  const double shift = bounds().width() / 2;
  // The completion holds only a weak pointer, so a header freed before the slide ends does not
  // call its delegate.
  std::weak_ptr<TitleTapView> weak = std::static_pointer_cast<TitleTapView>(shared());
  ui::View::animate(
      0.3,
      [this, tag, shift] {
        gfx::Point c = focLineView_->center();
        c.x += tag == 2 ? shift : -shift;
        focLineView_->setCenter(c);
      },
      [weak](bool) {
        auto self = weak.lock();
        if (!self) return;
        // curType_ is read when the slide ends, so after two quick taps the delegate hears the
        // latest tab.
        if (auto d = self->delegate()) d->titleTapViewTypeButtonClicked(*self, self->curType_);
      });
  updateFontColor();
}

void TitleTapView::layoutSubviews() {
  ensureSubviews();
  const double w = bounds().width();
  const double h = bounds().height();
  // For w 320, (160 − 100) / 2 = 30, so the first tab sits at x 30 and the second at 190.
  titleButton_->setFrame(gfx::Rect((w / 2 - 100) / 2, 10, 100, 30));
  markButton_->setFrame(gfx::Rect(w / 2 + (w / 2 - 100) / 2, 10, 100, 30));
  updateFontColor();
  lineBGView_->setFrame(gfx::Rect(0, h - 2, w, 2));
  lineBGView_->setBackgroundColor(readerpanel::hexColor(readerpanel::isNight() ? kNightColor : kDayColor));
  // The indicator is placed only while it has zero width, so later layouts do not undo a slide. It
  // does not follow a later width change.
  if (focLineView_->frame().width() == 0) {
    focLineView_->setFrame(gfx::Rect(curType_ == 2 ? w / 2 : 0, h - 2, w / 2, 2));
    focLineView_->setBackgroundColor(readerpanel::hexColor(kSelectedColor));
  }
}
