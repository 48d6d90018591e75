/*
 * Builds a page's foot line: create makes the time and percent labels, and draw strokes a battery
 * outline with a terminal, filled by the stored level. setTime is the regular tick: with each new
 * time it reads the battery again and redraws. updateColor sets the label colour from the reader
 * configuration. draw takes the gauge colour from the percent label, so the gauge follows whatever
 * updateColor last set.
 */
#include "Reader/XRReadingInfoView.h"

#include <algorithm>
#include <cmath>

#include "Reader/XRReadingAppLink.h"
#include "ReadCore/Config/ReadConfigManager.h"
#include "Utilites/UIColorEx.h"
#include "gfx/Canvas.h"
#include "gfx/Font.h"
#include "gfx/Path.h"

XRReadingInfoView::XRReadingInfoView(const gfx::Rect& frame) : ui::View(frame) {}

std::shared_ptr<XRReadingInfoView> XRReadingInfoView::create(const gfx::Rect& frame) {
  auto view = std::make_shared<XRReadingInfoView>(frame);
  // The labels are made here, after construction, so layoutSubviews and draw always find them.
  view->build();
  return view;
}

void XRReadingInfoView::build() {
  setBackgroundColor(gfx::Color::clear());
  percentLabel_ = std::make_shared<ui::Label>(gfx::Rect());
  percentLabel_->setFont(readerFont(kFontSize));
  percentLabel_->setBackgroundColor(gfx::Color::clear());
  percentLabel_->setTextAlignment(gfx::TextAlignment::Right);
  addSubview(percentLabel_);
  timeLabel_ = std::make_shared<ui::Label>(gfx::Rect());
  timeLabel_->setFont(readerFont(kFontSize));
  timeLabel_->setBackgroundColor(gfx::Color::clear());
  timeLabel_->setTextAlignment(gfx::TextAlignment::Left);
  addSubview(timeLabel_);
  updateBatteryLevel();
}

void XRReadingInfoView::setTime(const std::string& time) {
  timeLabel_->setText(time);
  updateBatteryLevel();
  setNeedsDisplay();
}

void XRReadingInfoView::setPercent(const std::string& percent) { percentLabel_->setText(percent); }

void XRReadingInfoView::updateColor() {
  const gfx::Color color =
      UIColorEx::colorWithHexString(ReadConfigManager::sharManager().getFontColor()).value_or(gfx::Color::black());
  percentLabel_->setTextColor(color.withAlpha(0.4));
  timeLabel_->setTextColor(color.withAlpha(0.4));
  setNeedsDisplay();
}

void XRReadingInfoView::updateBatteryLevel() { batteryLevel_ = readerapp::batteryLevel(); }

void XRReadingInfoView::layoutSubviews() {
  const double x = ReadConfigManager::sharManager().getFrameInsetX();
  const double p = timeLabel_->font().pointSize();
  const double w = bounds().width();
  // The time starts 2.5 font sizes past the inset, clear of the gauge: at 12 points and an inset
  // of 20 it starts at 50, while the gauge with its terminal ends near 45.2.
  timeLabel_->setFrame(gfx::Rect(x + 2.5 * p, 1, 70, 20));
  // The right-aligned percent label ends at the inset from the view's right edge.
  percentLabel_->setFrame(gfx::Rect(w - x - 100, 1, 100, 20));
}

gfx::Rect XRReadingInfoView::batteryBodyRect() const {
  // At 12 points the body is 21.6 wide and 10 high, its top 16 above the view's bottom.
  const double s = std::trunc(percentLabel_->font().pointSize());
  const double b = 1.8 * s;
  const double c = s - 2;
  const double x = ReadConfigManager::sharManager().getFrameInsetX();
  const double y = bounds().height() - 16;
  return gfx::Rect(x, y, b, c);
}

void XRReadingInfoView::draw(gfx::Canvas& canvas, const gfx::Rect& rect) {
  ui::View::draw(canvas, rect);
  const gfx::Rect body = batteryBodyRect();
  const double x = body.origin.x, y = body.origin.y, b = body.size.width, c = body.size.height;
  // The colour comes from the percent label, so updateColor changes the gauge as well.
  const gfx::Color color = percentLabel_->textColor().withAlpha(0.4);
  canvas.save();
  canvas.setStrokeColor(color);
  canvas.setFillColor(color);
  canvas.setLineWidth(1);
  gfx::Path outline;
  outline.moveTo({x, y});
  outline.lineTo({x + b, y});
  outline.lineTo({x + b, y + c});
  outline.lineTo({x, y + c});
  outline.close();
  canvas.strokePath(outline);
  // A level the system could not read (negative) draws no fill.
  const double level = std::clamp<double>(batteryLevel_, 0, 1);
  // At level 0.5 and a body 21.6 wide, the fill is 9.8 wide and sits 1 inside the outline on every
  // side.
  if (level > 0) canvas.fillRect(gfx::Rect(x + 1, y + 1, (b - 2) * level, c - 2));
  gfx::Path terminal;
  terminal.moveTo({x + b, y + c / 4});
  // The terminal sticks out a sixth of the body's width over the middle half of its height.
  terminal.lineTo({x + b + b / 6, y + c / 4});
  terminal.lineTo({x + b + b / 6, y + 3 * c / 4});
  terminal.lineTo({x + b, y + 3 * c / 4});
  terminal.close();
  canvas.strokePath(terminal);
  canvas.restore();
}
