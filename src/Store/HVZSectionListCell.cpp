/*
 * Lays out the store's book row at fixed positions taken from the screen width, then fills it from
 * a book. setUpSubviews builds every subview once and binds a StoreCoverLoader to the cover view.
 * configModel and setCoverURL then reuse those views through that loader for each book. The ad
 * label and ad logo start hidden and are shown by whoever configures an ad row.
 */
#include "Store/HVZSectionListCell.h"

#include "Store/StoreLook.h"
#include "Utilites/UIDeviceResolutions.h"
#include "Utilites/UIImageEx.h"
#include "gfx/Font.h"

void HVZSectionListCell::setUpSubviews() {
  const double w = mainScreenWidth();
  auto content = contentView();
  // The cover sits at y 14.5 and is 92 high, so it ends at 106.5. Every other view's vertical
  // place is measured from its top.
  bookCover_ = std::make_shared<ui::ImageView>(gfx::Rect(15, 60.5 - 46, 69, 92));
  bookCover_->setImage(UIImageEx::imageNamed("defaultBookcover"));
  content->addSubview(bookCover_);
  const double top = bookCover_->frame().origin.y;
  // The name, description and author all start at x 99, just right of the cover's 84-point right
  // edge, and stop 15 short of the screen edge. On a 375-wide screen the name is 261 wide.
  bookName_ = std::make_shared<ui::Label>(gfx::Rect(99, top, w - 99 - 15, 15));
  bookName_->setTextColor(storeHex("707070"));
  bookName_->setFont(gfx::Font::systemFont(15));
  content->addSubview(bookName_);
  descLabel_ = std::make_shared<ui::Label>(gfx::Rect(99, top + 15 + 10, w - 99 - 15, 44));
  descLabel_->setNumberOfLines(0);
  descLabel_->setTextColor(storeHex("959595"));
  descLabel_->setFont(gfx::Font::systemFont(13));
  content->addSubview(descLabel_);
  // The icon's bottom sits 13 points above the cover's bottom. With top 14.5 it spans 80.5 to
  // 93.5, while the cover ends at 106.5.
  const double iconY = top + 92 - 13 - 13;
  iconImg_ = std::make_shared<ui::ImageView>(gfx::Rect(99, iconY, 13, 13));
  iconImg_->setImage(UIImageEx::imageNamed("hzv_author_icon"));
  content->addSubview(iconImg_);
  authorLabel_ = std::make_shared<ui::Label>(gfx::Rect(99 + 13 + 6, iconY, w - (99 + 13 + 6) - 15, 13));
  authorLabel_->setTextColor(storeHex("959595"));
  authorLabel_->setFont(gfx::Font::systemFont(13));
  content->addSubview(authorLabel_);
  adLabel_ = std::make_shared<ui::Label>(gfx::Rect(w - 50, top, 35, 20));
  adLabel_->setText("广告");
  adLabel_->setTextAlignment(gfx::TextAlignment::Center);
  adLabel_->setFont(gfx::Font::systemFont(13));
  adLabel_->setTextColor(storeHex("959595"));
  adLabel_->layer().setCornerRadius(2);
  adLabel_->layer().setBorderWidth(1);
  adLabel_->layer().setBorderColor(gfx::Color::lightGray());
  adLabel_->setHidden(true);
  content->addSubview(adLabel_);
  // At y 101.5 and 20 high, the logo ends at 121.5, the row's full height. This puts it in the
  // bottom-right corner.
  adImg_ = std::make_shared<ui::ImageView>(gfx::Rect(w - 25, 101.5, 25, 20));
  adImg_->setImage(UIImageEx::imageNamed("gdt_logo"));
  adImg_->setHidden(true);
  content->addSubview(adImg_);
  // The half-point line from 121 to 121.5 closes the row at exactly kHeight.
  bottomLineView_ = std::make_shared<ui::View>(gfx::Rect(0, 121, w, 0.5));
  bottomLineView_->setBackgroundColor(storeHex("e1e1e1"));
  content->addSubview(bottomLineView_);
  coverLoader_ = StoreCoverLoader::create(bookCover_);
}

void HVZSectionListCell::configModel(const std::shared_ptr<VQBook>& book) {
  book_ = book;
  // Any load still running for the cell's previous book is cancelled before the default cover goes
  // in. Otherwise a late image from a reused row could replace the new book's cover.
  coverLoader_->cancel();
  bookCover_->setImage(UIImageEx::imageNamed("defaultBookcover"));
  // A null book stops once the default cover is showing.
  if (!book) return;
  if (!book->bookCoverURL().empty()) setCoverURL(book->bookCoverURL());
  bookName_->setText(book->bookName());
  authorLabel_->setText(book->bookAuthor());
  descLabel_->setText(book->bookIntro());
}

// The address goes straight to the loader bound to this row's cover view.
void HVZSectionListCell::setCoverURL(const std::string& url) { coverLoader_->load(url); }
