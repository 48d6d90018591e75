/*
 * Builds a dimmed overlay with three zone labels, white outline lines and a close button. create
 * constructs the view and then calls init, because init takes a shared pointer to the view to wire
 * the button. Layout splits the width into a left quarter, a middle half and a right quarter, one
 * label to each.
 */
#include "Reader/TutrialReadingView.h"

#include "Utilites/UIImageEx.h"
#include "Utilites/UIViewRKQuartz.h"
#include "gfx/Canvas.h"
#include "gfx/Font.h"
#include "ui/Button.h"
#include "ui/Label.h"

std::shared_ptr<TutrialReadingView> TutrialReadingView::create(const gfx::Rect& frame) {
  auto v = std::make_shared<TutrialReadingView>(frame);
  v->init();
  return v;
}

TutrialReadingView::TutrialReadingView(const gfx::Rect& frame) : ui::View(frame) {
  // Black at 0.7 alpha dims the page underneath without hiding it.
  setBackgroundColor(gfx::Color(0, 0, 0, 0.7));
  auto label = [](const char* text) {
    auto l = std::make_shared<ui::Label>(gfx::Rect());
    l->setBackgroundColor(gfx::Color::clear());
    l->setTextAlignment(gfx::TextAlignment::Center);
    l->setTextColor(gfx::Color::white());
    l->setFont(gfx::Font::boldSystemFont(16));
    l->setText(text);
    return l;
  };
  prevLabel_ = label(kPrevText);
  menuLabel_ = label(kMenuText);
  nextLabel_ = label(kNextText);
  exitButton_ = std::make_shared<ui::Button>(gfx::Rect());
  exitButton_->setBackgroundImage(UIImageEx::imageNamed("close_n"));
  exitButton_->setBackgroundImage(UIImageEx::imageNamed("close_p"), ui::ControlStateHighlighted);
}

void TutrialReadingView::init() {
  addSubview(prevLabel_);
  addSubview(menuLabel_);
  addSubview(nextLabel_);
  // The button's action captures the view weakly. The overlay owns the button, so a strong capture
  // would keep both alive.
  std::weak_ptr<TutrialReadingView> weak = std::static_pointer_cast<TutrialReadingView>(shared());
  exitButton_->addAction(ui::ControlEventTouchUpInside, [weak](ui::Control&, const ui::Event*) {
    if (auto self = weak.lock()) self->doExit();
  });
  addSubview(exitButton_);
}

void TutrialReadingView::doExit() {
  std::weak_ptr<TutrialReadingView> weak = std::static_pointer_cast<TutrialReadingView>(shared());
  auto button = exitButton_;
  // Only the button fades; the dim layer and labels stay until the removal.
  ui::View::animate(
      kFadeDuration, [button] { button->setAlpha(0); },
      [weak](bool) {
        if (auto self = weak.lock()) self->removeFromSuperview();
      });
}

void TutrialReadingView::layoutSubviews() {
  const double w = bounds().width(), h = bounds().height();
  // The labels are 24 high and centred vertically: for h 600, y is 288.
  const double y = (h - 24) / 2;
  prevLabel_->setFrame({0, y, w / 4, 24});
  menuLabel_->setFrame({w / 4, y, w / 2, 24});
  nextLabel_->setFrame({3 * w / 4, y, w / 4, 24});
  // A 40×40 button 8 points in from the top-right corner, at x 272 when w is 320.
  exitButton_->setFrame({w - 40 - 8, 8, 40, 40});
}

void TutrialReadingView::draw(gfx::Canvas& canvas, const gfx::Rect&) {
  const double w = bounds().width(), h = bounds().height();
  // Save and restore keep the white stroke from carrying into later drawing.
  canvas.save();
  canvas.setStrokeColor(gfx::Color::white());
  // For 320×600 the lines run (80,600)→(80,120)→(240,120) and (240,0)→(240,480)→(80,480).
  UIViewRKQuartz::drawLineFrom(canvas, {w / 4, h}, {w / 4, h / 5});
  UIViewRKQuartz::drawLineFrom(canvas, {w / 4, h / 5}, {3 * w / 4, h / 5});
  UIViewRKQuartz::drawLineFrom(canvas, {3 * w / 4, 0}, {3 * w / 4, 4 * h / 5});
  UIViewRKQuartz::drawLineFrom(canvas, {3 * w / 4, 4 * h / 5}, {w / 4, 4 * h / 5});
  canvas.restore();
}
