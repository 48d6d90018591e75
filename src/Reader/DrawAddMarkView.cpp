/*
 * Builds the pull strip's subviews once and redraws them on each layout. The setters only store a
 * flag and ask for layout, and layoutSubviews picks the icon, arrow frame, hint and cover alpha
 * from actionMode and the matching flag.
 */
#include "Reader/DrawAddMarkView.h"

#include "ReadCore/Config/ReadConfigManager.h"
#include "Utilites/UIColorEx.h"
#include "Utilites/UIImageEx.h"
#include "base/Bundle.h"
#include "gfx/Font.h"

std::shared_ptr<DrawAddMarkView> DrawAddMarkView::create(const gfx::Rect& frame) {
  auto strip = std::make_shared<DrawAddMarkView>(frame);
  auto& s = *strip;
  s.arrowView_ = std::make_shared<ui::ImageView>(gfx::Rect());
  s.messageLabel_ = std::make_shared<ui::Label>(gfx::Rect());
  s.messageLabel_->setBackgroundColor(gfx::Color::clear());
  s.messageLabel_->setTextAlignment(gfx::TextAlignment::Left);
  s.messageLabel_->setFont(gfx::Font::systemFont(15));
  s.messageLabel_->setAdjustsFontSizeToFitWidth(true);
  // The hint shrinks to the label's 100 points rather than being cut.
  s.messageLabel_->setMinimumScaleFactor(0.4);
  s.markLogoView_ = std::make_shared<ui::ImageView>(gfx::Rect());
  s.uperWhiteView_ = std::make_shared<ui::View>(gfx::Rect());
  s.uperWhiteView_->setAlpha(0.5);
  s.addSubview(s.arrowView_);
  s.addSubview(s.messageLabel_);
  s.addSubview(s.markLogoView_);
  // The cover is added last, so it lies over the arrow, hint and logo and dims them at alpha 0.5
  // until the pull is armed.
  s.addSubview(s.uperWhiteView_);
  return strip;
}

void DrawAddMarkView::setAddMark(bool on) {
  isAddMark_ = on;
  setNeedsLayout();
}

void DrawAddMarkView::setDeleteMark(bool on) {
  isDeleteMark_ = on;
  setNeedsLayout();
}

void DrawAddMarkView::layoutSubviews() {
  const double w = bounds().width(), h = bounds().height();
  auto& config = ReadConfigManager::sharManager();
  uperWhiteView_->setBackgroundColor(config.isNeightMode() ? UIColorEx::colorWithHexString("615f5e").value()
                                                           : gfx::Color::white());
  uperWhiteView_->setFrame(bounds());
  messageLabel_->setTextColor(UIColorEx::colorWithHexString(config.getFontColor()).value_or(gfx::Color::black()));
  // The hint is left-aligned from the strip's centre and the arrow sits just left of it: in a
  // 375-wide strip, the arrow's x is 187.5 − 16.5 = 171 and the hint's is 187.5.
  messageLabel_->setFrame(gfx::Rect(w / 2, h / 2 - 8, 100, 16));
  markLogoView_->setFrame(gfx::Rect(w - 66, 0, 33, 44));
  markLogoView_->setImage(UIImageEx::imageNamed("bookmark_disabled"));
  // Passed the threshold: the icon of the action and no cover; otherwise the arrow under the cover.
  const bool armed = actionMode_ ? isAddMark_ : isDeleteMark_;
  gfx::Rect arrow(w / 2 - 16.5, h / 2 - 8.5, 11, 17);
  std::string image = "bookmark_arrow_down";
  if (armed) {
    // Once armed, the arrow frame takes the action icon's size, 12×13 to add or 12×4 to remove,
    // moved 1.5 points left of the arrow's spot.
    arrow = actionMode_ ? gfx::Rect(w / 2 - 18, h / 2 - 6.5, 12, 13) : gfx::Rect(w / 2 - 18, h / 2 - 2, 12, 4);
    image = actionMode_ ? "bookmark_add" : "bookmark_remove";
  }
  const char* key = actionMode_ ? (armed ? "Release to add mark" : "Pull to add mark")
                                : (armed ? "Release to remove mark" : "Pull to remove mark");
  auto arrowView = arrowView_;
  auto cover = uperWhiteView_;
  // Only the arrow frame and the cover alpha animate; the image and hint change at once.
  ui::View::animate(0.2, 0, ui::AnimationOptions{ui::AnimationCurve::EaseInOut}, [=] {
    arrowView->setFrame(arrow);
    cover->setAlpha(armed ? 0 : 0.5);
  });
  arrowView_->setImage(UIImageEx::imageNamed(ImgManager::getImageNameWithName(image)));
  messageLabel_->setText(base::Bundle::localizedString(key));
}
