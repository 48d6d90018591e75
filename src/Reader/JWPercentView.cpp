/*
 * Builds and lays out the progress slider with its value tip. The constructor sets the slider's
 * range to 0–100, sets its starting value and wires its actions, and ensureSubviews adds the parts
 * once the view is shared. Every layout reloads the day or night images before placing the parts.
 * While dragging, each value change rewrites the tip; lifting the finger passes the slider's value
 * to the delegate, while setPercent moves the slider and tip without telling it.
 */
#include "Reader/JWPercentView.h"

#include <cstdio>

#include "ReadCore/Config/ReadConfigManager.h"
#include "Reader/ReaderPanelLook.h"
#include "Utilites/TextHelpers.h"

// The view owns its slider, so the slider's actions may refer to the view directly. The
// parts join the view once it is shared (ensureSubviews).
JWPercentView::JWPercentView(const gfx::Rect& frame, double percent) : ui::View(frame) {
  setBackgroundColor(gfx::Color::clear());
  bgImageView_ = std::make_shared<ui::ImageView>(gfx::Rect());

  percentSlider_ = std::make_shared<ui::Slider>(gfx::Rect());
  percentSlider_->setMinimumValue(0);
  percentSlider_->setMaximumValue(100.0f);
  percentSlider_->setValue(percent);
  percentSlider_->addAction(ui::ControlEventValueChanged, [this](ui::Control& c, const ui::Event*) {
    percentSliderValuedChanged(static_cast<ui::Slider&>(c));
  });
  // TouchCancel is not among these events, so a cancelled drag sends the delegate nothing.
  percentSlider_->addAction(
      ui::ControlEventTouchUpInside | ui::ControlEventTouchUpOutside,
      [this](ui::Control& c, const ui::Event*) { percentSliderValuedDidChanged(static_cast<ui::Slider&>(c)); });

  percentBGView_ = std::make_shared<ui::ImageView>(gfx::Rect());

  percentLabel_ = std::make_shared<ui::Label>(gfx::Rect());
  percentLabel_->setTextAlignment(gfx::TextAlignment::Center);
  percentLabel_->setFont(readerpanel::readerFont(16));
  // The tip shows the starting value at once, before any layout.
  percentLabel_->setText(percentText(percent));
  percentLabel_->setBackgroundColor(gfx::Color::clear());
}

void JWPercentView::ensureSubviews() {
  // Returns at once until the view is held by a shared_ptr, and after the first assembly.
  if (assembled_ || !weak_from_this().lock()) return;
  assembled_ = true;
  addSubview(bgImageView_);
  addSubview(percentSlider_);
  addSubview(percentBGView_);
  addSubview(percentLabel_);
}

void JWPercentView::didMoveToSuperview() { ensureSubviews(); }

std::shared_ptr<JWPercentView> JWPercentView::create(const gfx::Rect& frame, double percent) {
  return std::make_shared<JWPercentView>(frame, percent);
}

std::string JWPercentView::percentText(double percent) { return textutil::percentText(percent); }

void JWPercentView::setPercent(double percent) {
  percentSlider_->setValue(percent, false);
  percentLabel_->setText(percentText(percent));
}

void JWPercentView::updateUI() {
  // Insets of 6 on top and 2 elsewhere keep the background's edges unstretched.
  bgImageView_->setImage(readerpanel::nightImage("tool_bg").resizable(gfx::EdgeInsets(6, 2, 2, 2)));
  percentSlider_->setThumbImage(readerpanel::nightImage("process_thumb_n"));
  percentSlider_->setThumbImage(readerpanel::nightImage("process_thumb_p"), ui::ControlStateHighlighted);
  // The track pictures are the same by day and by night.
  const gfx::EdgeInsets roundEnds(0, 2, 0, 2);
  percentSlider_->setMinimumTrackImage(readerpanel::image("process_left").resizable(roundEnds));
  percentSlider_->setMaximumTrackImage(readerpanel::nightImage("process_right").resizable(roundEnds));
  // The tip's text follows the reader's configured font colour.
  percentLabel_->setTextColor(readerpanel::hexColor(ReadConfigManager::sharManager().getFontColor()));
  percentBGView_->setImage(readerpanel::nightImage("percent_tip"));
}

void JWPercentView::percentSliderValuedChanged(ui::Slider& slider) {
  percentLabel_->setText(percentText(slider.value()));
}

void JWPercentView::percentSliderValuedDidChanged(ui::Slider& slider) {
  // Skipped when the delegate is unset or gone.
  if (auto d = delegate()) d->percentViewGotoPercent(*this, slider.value());
}

void JWPercentView::layoutSubviews() {
  ensureSubviews();
  // Images are set at every layout, so a day/night switch appears after the next layout.
  updateUI();
  const double w = bounds().width();
  const double h = bounds().height();
  // The top 35 points hold the tip: the 73 by 32 tip image at y 1 with its label 6 points lower,
  // centred (x 123.5 on a 320-wide view); the slider starts at y 35, 20 in from each side.
  bgImageView_->setFrame(gfx::Rect(0, 35, w, h - 35));
  percentSlider_->setFrame(gfx::Rect(20, 35, w - 40, 30));
  percentBGView_->setFrame(gfx::Rect((w - 73) / 2, 1, 73, 32));
  percentLabel_->setFrame(gfx::Rect((w - 73) / 2, 7, 73, 20));
}
