/*
 * Fills and lays out one book row. The subviews are made once by build(), which every entry point
 * calls first, so filling or layout works even if setUpSubviews never ran. requestLayoutWithBook
 * picks its fields by the record's dynamic type (VQOLBook or XRBook), then paints the row. The row
 * is white and answers nullopt, or it takes a random theme colour other than lastColorHex and
 * answers that colour. fillInChain reads the colour switch before each fill and carries the
 * answered colour on to the next row.
 */
#include "Drawer/Stores/TB/TBItemSummaryCell.h"

#include <cstdio>

#include "Ads/XRAdvertiseAppManage.h"
#include "OnlineSources/Records/VQOLBook.h"
#include "ReadCore/Config/ReadConfigManager.h"
#include "ReadCore/Library/XRBook.h"
#include "Store/StoreLook.h"
#include "Utilites/UIDeviceResolutions.h"
#include "Utilites/UIImageEx.h"
#include "Utilites/Widgets/XRNewView.h"
#include "gfx/Font.h"
#include "ui/Device.h"
#include "ui/ImageView.h"
#include "ui/Label.h"

double TBItemSummaryCell::rowHeight() { return onPad() ? 120 : 80; }

TBItemSummaryCell::TBItemSummaryCell(ui::TableViewCellStyle style, std::string reuseIdentifier)
    : TBMutiColorCell(style, std::move(reuseIdentifier)) {}

void TBItemSummaryCell::setUpSubviews() { build(); }

void TBItemSummaryCell::build() {
  // All subviews are made together, so a non-null title label means the whole set exists.
  if (titleLabel_) return;
  const bool pad = onPad();
  // Makes a clear, left-aligned label with the phone or pad font size, adds it to contentView and
  // returns it.
  auto label = [&](double phone, double tablet, gfx::Color colour, bool shrink) {
    auto l = std::make_shared<ui::Label>();
    l->setBackgroundColor(gfx::Color::clear());
    l->setTextAlignment(gfx::TextAlignment::Left);
    l->setFont(readerFont(pad ? tablet : phone));
    l->setTextColor(colour);
    l->setAdjustsFontSizeToFitWidth(shrink);
    contentView()->addSubview(l);
    return l;
  };
  titleLabel_ = label(17, 26, gfx::Color::black(), false);
  // The title wraps on words over any number of lines, inside the 44-point-high frame that
  // layoutSubviews gives it.
  titleLabel_->setNumberOfLines(0);
  titleLabel_->setLineBreakMode(gfx::LineBreakMode::WordWrap);
  authorLabel_ = label(13, 18, gfx::Color::black(), true);
  categoryLabel_ = label(11, 16, gfx::Color::lightGray(), true);
  statusLabel_ = label(11, 16, gfx::Color::lightGray(), true);
  percentLabel_ = label(11, 16, gfx::Color::gray(), true);
  updatedView_ = std::make_shared<ui::ImageView>(UIImageEx::imageNamed("online_updated"));
  updatedView_->setHidden(true);
  contentView()->addSubview(updatedView_);
  coverView_ = std::make_shared<ui::ImageView>();
  coverView_->setContentMode(ui::ContentMode::ScaleAspectFit);
  coverView_->setHidden(true);
  contentView()->addSubview(coverView_);
  newView_ = XRNewView::create({0, 0, 24, 24});
  newView_->setHidden(true);
  // The badge goes on the cell itself rather than on contentView.
  addSubview(newView_);
}

std::optional<std::string> TBItemSummaryCell::requestLayoutWithBook(const std::shared_ptr<JWBaseDataObject>& book,
                                                                    const std::optional<std::string>& lastColorHex) {
  build();
  // A null record returns before the colour step, so the labels and background stay as they were.
  if (!book) return std::nullopt;
  if (auto store = std::dynamic_pointer_cast<VQOLBook>(book)) {
    titleLabel_->setText(store->title());
    authorLabel_->setText(store->author());
    categoryLabel_->setText(store->category());
    statusLabel_->setText(store->publishStatus());
    authorLabel_->setHidden(false);
    categoryLabel_->setHidden(false);
    statusLabel_->setHidden(false);
    percentLabel_->setHidden(true);
    updatedView_->setHidden(true);
    newView_->setHidden(true);
    // Resets the count so a reused row does not carry an earlier badge number.
    newView_->setNum(0);
    coverView_->setHidden(true);
  } else if (auto entry = std::dynamic_pointer_cast<XRBook>(book)) {
    coverView_->setHidden(true);
    newView_->setHidden(true);
    newView_->setNum(0);
    // A non-zero extType shows reading progress and hides the author; only zero goes on to the
    // adType pictures.
    if (entry->extType() != 0) {
      percentLabel_->setHidden(false);
      authorLabel_->setHidden(true);
    } else {
      percentLabel_->setHidden(true);
      auto showCover = [&](const char* image) {
        coverView_->setImage(UIImageEx::imageNamed(image));
        coverView_->setHidden(false);
      };
      auto badge = [&](int64_t type) {
        const int64_t n = XRAdvertiseAppManage::shareManager().unClickedNumWithType(type);
        // Counts below 1 leave the badge hidden.
        if (n < 1) return;
        newView_->setNum(static_cast<long>(n));
        newView_->setHidden(false);
      };
      // Each known adType shows its own picture, and 0 and 30 also show an unclicked-count badge.
      // Any other value keeps the cover hidden, so the title starts at the left margin.
      switch (entry->adType()) {
        case 0:
          showCover("recommend_center");
          badge(0);
          break;
        case 20:
          showCover("notice_center");
          authorLabel_->setHidden(false);
          authorLabel_->setText(entry->createdDate());
          break;
        case 30:
          showCover("game_center");
          badge(30);
          break;
        case 40:
          showCover("help_center");
          break;
        case 500:
          showCover("point_bg");
          break;
        default:
          break;
      }
    }
    titleLabel_->setText(entry->bookName());
    char percent[48];
    // Two decimals and a percent sign, e.g. progress 12.5 gives "12.50%".
    std::snprintf(percent, sizeof percent, "%.2f%%", entry->progress());
    percentLabel_->setText(percent);
    categoryLabel_->setHidden(true);
    statusLabel_->setHidden(true);
    // The updated marker follows bUpdated; both store books and library entries hide the category
    // and status.
    updatedView_->setHidden(!entry->bUpdated());
  }
  // Detail text is black on coloured rows and gray on white ones.
  const gfx::Color detail = bMutiColor() ? gfx::Color::black() : gfx::Color::gray();
  statusLabel_->setTextColor(detail);
  percentLabel_->setTextColor(detail);
  categoryLabel_->setTextColor(detail);
  setNeedsLayout();
  if (!bMutiColor()) {
    setBackgroundColor(gfx::Color::white());
    contentView()->setBackgroundColor(gfx::Color::white());
    return std::nullopt;
  }
  // Picks a colour that differs from the previous row's, so neighbouring coloured rows never
  // match.
  const std::string colour = randomColorHex(lastColorHex);
  setBackgroundColor(storeHex(colour));
  contentView()->setBackgroundColor(storeHex(colour));
  return colour;
}

void TBItemSummaryCell::fillInChain(const std::shared_ptr<JWBaseDataObject>& book,
                                    std::optional<std::string>& lastColorHex) {
  // The switch is read on every fill, so turning colouring on or off takes effect at the next
  // reload.
  setBMutiColor(TBMutiColorManage::mutiColorMode());
  // White rows answer nullopt and leave the chain's colour as it was.
  if (auto colour = requestLayoutWithBook(book, lastColorHex)) lastColorHex = colour;
}

void TBItemSummaryCell::layoutSubviews() {
  TBMutiColorCell::layoutSubviews();
  build();
  const bool pad = onPad();
  // m is the margin, c a bottom column width and l the bottom label height; a phone gives m 12, c
  // 36, l 14.
  const double m = pad ? 18 : 12, c = pad ? 60 : 36, l = pad ? 28 : 14;
  const auto area = contentView()->bounds();
  const double W = area.width(), H = area.height();
  // The cover is centred vertically; at phone height 80 its top is (80 - 78) / 2 = 1.
  coverView_->setFrame({5, (H - 78) / 2, 58.5, 78});
  if (coverView_->isHidden()) {
    titleLabel_->setFrame({m, m / 2, W - 2 * m, 44});
  } else {
    // With the cover shown, the title starts at 5 + 58.5 + m/2, which is 69.5 on a phone, and ends
    // m before the right edge.
    const double x = coverView_->frame().maxX() + m / 2;
    titleLabel_->setFrame({x, m / 2, W - m - x, 44});
  }
  // Bottom row on a 320-wide phone row of height 80: author at x 12 and width 212, category at x
  // 212, status at x 266. All three sit at y 60.
  authorLabel_->setFrame({m, H - l - 6, W - 3 * c, l});
  categoryLabel_->setFrame({W - 3 * c, H - l - 6, c, l});
  statusLabel_->setFrame({W - 1.5 * c, H - l - 6, c, l});
  // Progress shares the status frame; for both record types the code shows at most one of the two.
  percentLabel_->setFrame(statusLabel_->frame());
  updatedView_->setFrame({m, H - 22, 40, 18.5});
  if (!newView_->isHidden()) {
    // The badge widens to 32 for counts above 9 and is pinned to the cover's top-right corner.
    const double w = newView_->num() > 9 ? 32 : 24;
    const auto cover = coverView_->frame();
    newView_->setFrame({cover.maxX() - w, cover.minY(), w, 24});
  }
}
