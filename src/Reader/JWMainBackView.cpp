/*
 * Paints the page background and places a hidden logo: create builds the logo once and asks for a
 * layout, and each layout centres the 117 by 48 logo 40 points from the top and reads night mode
 * again.
 */
#include "Reader/JWMainBackView.h"

#include "ReadCore/Config/ReadConfigManager.h"
#include "Utilites/UIColorEx.h"
#include "Utilites/UIImageEx.h"

JWMainBackView::JWMainBackView(const gfx::Rect& frame) : ui::View(frame) {}

std::shared_ptr<JWMainBackView> JWMainBackView::create(const gfx::Rect& frame) {
  auto view = std::make_shared<JWMainBackView>(frame);
  view->logoView_ = std::make_shared<ui::ImageView>(gfx::Rect());
  view->logoView_->setImage(UIImageEx::imageNamed("logo_reading"));
  view->logoView_->setHidden(true);
  view->addSubview(view->logoView_);
  view->setNeedsLayout();
  return view;
}

void JWMainBackView::layoutSubviews() {
  logoView_->setFrame(gfx::Rect((bounds().width() - 117) / 2, 40, 117, 48));
  const bool night = ReadConfigManager::sharManager().isNeightMode();
  // value_or gives plain grey when the hex string yields no colour.
  setBackgroundColor(UIColorEx::colorWithHexString(night ? "1a1c1f" : "cccccc").value_or(gfx::Color::gray()));
}
