/*
 * Lays out the side panel's row kinds. The chapter row builds its name label and mode icon once
 * and sets colours and frames on each layout. The bookmark row reuses that label, adds a two-line
 * description, and overrides frames and colours after the chapter layout. The footer centres one
 * ornament.
 */
#include "Reader/JWBookMarkTitleCell.h"

#include "Reader/ReaderPanelLook.h"
#include "Utilites/UIDeviceResolutions.h"

namespace {

constexpr const char* kNightNameColor = "afb7c5";

}  // namespace

// ---- Chapter row.

JWBookMarkTitleCell::JWBookMarkTitleCell(ui::TableViewCellStyle style, std::string reuseIdentifier)
    : ui::TableViewCell(style, std::move(reuseIdentifier)) {
  setBackgroundColor(gfx::Color::clear());
  titleLabel_ = std::make_shared<ui::Label>(gfx::Rect());
  titleLabel_->setFont(readerpanel::readerFont(11));
  titleLabel_->setTextAlignment(gfx::TextAlignment::Left);
  titleLabel_->setBackgroundColor(gfx::Color::clear());
  titleLabel_->setAdjustsFontSizeToFitWidth(true);
  // The name shrinks to fit its width, down to 15 points on a tablet or 10 elsewhere.
  titleLabel_->setMinimumFontSize(readerpanel::isPad() ? 15 : 10);
  modeView_ = std::make_shared<ui::ImageView>(gfx::Rect());
  modeView_->setContentMode(ui::ContentMode::ScaleAspectFit);
  contentView()->addSubview(titleLabel_);
  contentView()->addSubview(modeView_);
  setSelectionStyle(ui::TableViewCellSelectionStyle::None);
}

void JWBookMarkTitleCell::setTitle(const std::optional<std::string>& title) {
  if (!title) return;
  titleLabel_->setText(*title);
  setNeedsLayout();
}

void JWBookMarkTitleCell::setHeighLight(bool on) {
  // The old background is dropped, then replaced by a stretchable image sized to the cell and
  // following its size; the 2-point insets keep the image's edges unstretched.
  setBackgroundView(nullptr);
  const bool pad = readerpanel::isPad();
  gfx::Image picture;
  if (on) {
    picture = readerpanel::nightImage("contents_bg_p");
    titleLabel_->setFont(readerpanel::readerFont(pad ? 33 : 22));
  } else {
    titleLabel_->setFont(readerpanel::readerFont(pad ? 24 : 16));
    picture = readerpanel::nightImage("contents_bg_n");
  }
  auto background = std::make_shared<ui::ImageView>(picture.resizable(gfx::EdgeInsets(2, 2, 2, 2)));
  background->setFrame(bounds());
  background->setAutoresizingMask(ui::AutoresizingFlexibleWidth | ui::AutoresizingFlexibleHeight);
  setBackgroundView(background);
  setNeedsDisplay();
}

void JWBookMarkTitleCell::setTitleColor(const std::string&, int fontSize) {
  titleLabel_->setFont(readerpanel::readerFont(fontSize));
}

void JWBookMarkTitleCell::setTitleColor(const std::string& hex) {
  titleLabel_->setTextColor(readerpanel::hexColor(hex));
  setNeedsLayout();
}

void JWBookMarkTitleCell::removeSubviews() {
  auto content = contentView();
  const auto children = content->subviews();
  // The subview list is copied first, so removing children does not alter the list being walked.
  for (const auto& child : children) child->removeFromSuperview();
}

void JWBookMarkTitleCell::layoutSubviews() {
  ui::TableViewCell::layoutSubviews();
  // The colour is set on every layout: grey mode first, then night or day.
  if (bGrayMode_) {
    titleLabel_->setTextColor(gfx::Color::lightGray());
  } else {
    titleLabel_->setTextColor(readerpanel::isNight() ? readerpanel::hexColor(kNightNameColor) : gfx::Color::black());
  }
  const gfx::Rect content = contentView()->bounds();
  const double cw = content.width();
  const double ch = content.height();
  const bool pad = readerpanel::isPad();
  // The name leaves 20 points on each side, plus 40 when an icon shows: in a 320-wide content view
  // with an icon, 320 − 40 − 40 = 240.
  const double nameWidth = cw - 40 - (mode_ != kModeNone ? 40 : 0);
  titleLabel_->setFrame(gfx::Rect(20, pad ? 20 : 10, nameWidth, pad ? 32 : 26));
  // At width 320 the 44×19 icon starts at x 266, vertically centred.
  modeView_->setFrame(gfx::Rect(cw - 54, (ch - 19) / 2, 44, 19));
  modeView_->setHidden(mode_ == kModeNone);
  // kModeNone only hides the icon; its last image is kept.
  if (mode_ == kModeSwaped) {
    modeView_->setImage(readerpanel::image("chapter_swaped"));
  } else if (mode_ == kModeDecoded) {
    modeView_->setImage(readerpanel::image("chapter_decoded"));
  }
}

// ---- Bookmark row.

JWBookMarkManageCell::JWBookMarkManageCell(ui::TableViewCellStyle style, std::string reuseIdentifier)
    : JWBookMarkTitleCell(style, std::move(reuseIdentifier)) {
  const bool pad = readerpanel::isPad();
  setBackgroundColor(gfx::Color::clear());
  setAutoresizesSubviews(true);
  titleLabel()->setFont(readerpanel::readerFont(pad ? 26 : 18));
  titleLabel()->setTextAlignment(gfx::TextAlignment::Left);
  desLabel_ = std::make_shared<ui::Label>(gfx::Rect());
  desLabel_->setFont(readerpanel::readerFont(pad ? 20 : 12));
  desLabel_->setTextAlignment(gfx::TextAlignment::Left);
  desLabel_->setLineBreakMode(gfx::LineBreakMode::WordWrap);
  desLabel_->setNumberOfLines(2);
  desLabel_->setBackgroundColor(gfx::Color::clear());
  contentView()->addSubview(desLabel_);
}

void JWBookMarkManageCell::requestWithTitle(const std::string& title, const std::string& des) {
  titleLabel()->setText(title);
  desLabel_->setText(des);
  setNeedsLayout();
}

void JWBookMarkManageCell::setCellType(int64_t type) {
  cellType_ = type;
  setNeedsLayout();
}

void JWBookMarkManageCell::layoutSubviews() {
  // The base layout runs first, then its name frame and colour are replaced, so grey mode has no
  // effect on a bookmark row.
  JWBookMarkTitleCell::layoutSubviews();
  const bool pad = readerpanel::isPad();
  const double m = pad ? 20 : 10;
  const double w = bounds().width();
  titleLabel()->setFrame(gfx::Rect(m, m, w - 2 * m, pad ? 40 : 25));
  // On a phone the name ends at 10 + 25 = 35, so the description starts at y 45, indented 20
  // points.
  desLabel_->setFrame(gfx::Rect(2 * m, titleLabel()->frame().maxY() + 10, w - 4 * m, pad ? 60 : 40));
  const gfx::Color color = readerpanel::isNight() ? readerpanel::hexColor(kNightNameColor) : gfx::Color::black();
  titleLabel()->setTextColor(color);
  desLabel_->setTextColor(color);
}

// ---- Closing ornament.

JWBookMarkFooterCell::JWBookMarkFooterCell(ui::TableViewCellStyle style, std::string reuseIdentifier)
    : MCTableViewCell(style, std::move(reuseIdentifier)) {
  setBackgroundColor(gfx::Color::clear());
  ornamentView_ = std::make_shared<ui::ImageView>(readerpanel::image("end_ornament.png"));
  // Centred on the screen width less 33: on a 375-point screen, x = (375 − 33 − 22) / 2 = 160.
  ornamentView_->setFrame(gfx::Rect((mainScreenWidth() - 33 - 22) / 2, 35, 22, 10));
  contentView()->addSubview(ornamentView_);
}

void JWBookMarkFooterCell::removeSubviews() {
  auto content = contentView();
  const auto children = content->subviews();
  for (const auto& child : children) child->removeFromSuperview();
}
