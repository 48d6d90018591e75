/*
 * Builds and lays out the one-book row. viewRecord turns a listed ZSBook into the VQBook record
 * the lists hand a cell. setVqBook and setYsBook fill the labels from either record type and clear
 * the other, so only one record drives the cell at a time. Subviews are created lazily by
 * setUpSubviews, which either setter calls when the cell has none yet, and covers go through a
 * StoreCoverLoader bound to the cover view. layoutSubviews places everything from the cell bounds
 * and decides on each pass whether the ad views show.
 */
#include "Drawer/Stores/OL/OLBSBookSummaryCell.h"

#include <algorithm>

#include "OnlineSources/Records/YSBookDetail.h"
#include "OnlineSources/Records/ZSBook.h"
#include "Store/StoreCoverLoader.h"
#include "Store/StoreLook.h"
#include "Store/Records/VQBook.h"
#include "Utilites/ToolUtility.h"
#include "Utilites/UIImageEx.h"
#include "gfx/Font.h"
#include "ui/ImageView.h"
#include "ui/Label.h"

namespace {
// Shared look of the three text labels: left-aligned, tail-truncated, grey text on a clear
// background. Only the font size and the line count differ.
std::shared_ptr<ui::Label> olSummaryLabel(double size, int lines) {
  auto label = std::make_shared<ui::Label>();
  label->setFont(gfx::Font::systemFont(size));
  label->setTextColor(storeHex("565656"));
  label->setTextAlignment(gfx::TextAlignment::Left);
  label->setLineBreakMode(gfx::LineBreakMode::TruncateTail);
  label->setNumberOfLines(lines);
  label->setBackgroundColor(gfx::Color::clear());
  return label;
}
}  // namespace

std::shared_ptr<VQBook> OLBSBookSummaryCell::viewRecord(const ZSBook& book, const std::string& coverURL,
                                                        bool withAdMark) {
  auto row = std::make_shared<VQBook>();
  row->setBookAuthor(book.author());
  const std::string id = book.bookId();
  // The id is kept only when it is all digits and at most nine characters long, so std::stoll can
  // neither throw nor overflow. For example, "123456789" becomes 123456789, while "12a" or a
  // ten-digit id leaves the record's id unset.
  if (!id.empty() && id.size() < 10 && std::all_of(id.begin(), id.end(), [](char c) { return c >= '0' && c <= '9'; }))
    row->setBookID(std::stoll(id));
  row->setBookCoverURL(coverURL);
  row->setBookIntro(book.shortIntro());
  row->setBookName(book.title());
  // Without withAdMark, the ad flag stays as a freshly made VQBook has it.
  if (withAdMark) row->setBAd(book.bAd());
  return row;
}

OLBSBookSummaryCell::OLBSBookSummaryCell(ui::TableViewCellStyle style, std::string reuseIdentifier)
    : MCTableViewCell(style, std::move(reuseIdentifier)) {}

OLBSBookSummaryCell::~OLBSBookSummaryCell() {
  // Cancels any cover download still pending for this cell.
  if (loader_) loader_->cancel();
}

void OLBSBookSummaryCell::setUpSubviews() {
  MCTableViewCell::setUpSubviews();
  // The cover view doubles as the "already built" flag; setVqBook and setYsBook test it the same
  // way.
  if (cover_) return;  // the base may ask again on its first layout
  cover_ = std::make_shared<ui::ImageView>();
  cover_->setContentMode(ui::ContentMode::ScaleAspectFit);
  contentView()->addSubview(cover_);
  name_ = olSummaryLabel(18, 1);
  author_ = olSummaryLabel(16, 1);
  intro_ = olSummaryLabel(15, 3);
  for (const auto& l : {name_, author_, intro_}) contentView()->addSubview(l);
  adLabel_ = std::make_shared<ui::Label>();
  adLabel_->setFont(gfx::Font::systemFont(13));
  adLabel_->setTextColor(gfx::Color::lightGray());
  adLabel_->setText("广告");
  adLabel_->setTextAlignment(gfx::TextAlignment::Center);
  adLabel_->layer().setBorderColor(gfx::Color::lightGray());
  adLabel_->layer().setBorderWidth(1);
  adLabel_->layer().setCornerRadius(2);
  // Both ad views start hidden; layoutSubviews decides on every pass whether they show.
  adLabel_->setHidden(true);
  contentView()->addSubview(adLabel_);
  adIcon_ = std::make_shared<ui::ImageView>();
  adIcon_->setImage(UIImageEx::imageNamed("gdt_logo"));
  adIcon_->setContentMode(ui::ContentMode::ScaleAspectFit);
  adIcon_->setBackgroundColor(gfx::Color::clear());
  adIcon_->setHidden(true);
  contentView()->addSubview(adIcon_);
  // The loader is bound to cover_ once, so every later load or cancel targets this cell's own
  // cover view.
  loader_ = StoreCoverLoader::create(cover_);
  showDefaultCover();
}

void OLBSBookSummaryCell::showDefaultCover() {
  // The row shown before may still be loading its cover: that answer must not land here.
  if (loader_) loader_->cancel();
  if (cover_) cover_->setImage(UIImageEx::imageNamed("defaultBookcover"));
}

void OLBSBookSummaryCell::setCoverURL(const std::string& url) {
  // Before setUpSubviews has run there is no loader, and the address is dropped.
  if (loader_) loader_->load(url);
}

void OLBSBookSummaryCell::setVqBook(std::shared_ptr<VQBook> book) {
  if (!cover_) setUpSubviews();
  vqBook_ = std::move(book);
  // The other record is cleared so the cell never mixes fields from two books.
  ysBook_.reset();
  showDefaultCover();
  // A null record stops after the default cover is shown; the labels are not touched.
  if (!vqBook_) return;
  // An empty address starts no load, so the default cover stays.
  if (!vqBook_->bookCoverURL().empty()) setCoverURL(vqBook_->bookCoverURL());
  name_->setText(vqBook_->bookName());
  author_->setText(vqBook_->bookAuthor());
  intro_->setText(vqBook_->bookIntro());
  setNeedsLayout();
}

void OLBSBookSummaryCell::setYsBook(std::shared_ptr<YSBookDetail> book) {
  if (!cover_) setUpSubviews();
  ysBook_ = std::move(book);
  // Clearing vqBook_ also hides the ad views on the next layout, because the ad check reads only
  // vqBook_.
  vqBook_.reset();
  showDefaultCover();
  if (!ysBook_) return;
  if (!ysBook_->coverURL().empty()) setCoverURL(ysBook_->coverURL());
  name_->setText(ysBook_->bookName());
  author_->setText(ysBook_->bookAuthor());
  intro_->setText(ysBook_->description());
  setNeedsLayout();
}

void OLBSBookSummaryCell::layoutSubviews() {
  MCTableViewCell::layoutSubviews();
  if (!cover_) return;
  const double w = bounds().width();
  const double h = bounds().height();
  // The author's width is capped at 70 points and taken off the name's width. For example, with
  // w=320 and an 80-point author, a=70 and the name is 320-82.5-70-20 = 147.5 wide.
  const double a = std::min(70.0, author_->font().advance(author_->text()));
  // The 82.5×110 cover is centred vertically: in a 120-point row, y = (120-110)/2 = 5.
  const gfx::Rect cover = rectRoundHalfUp({5, (h - 110) / 2, 82.5, 110});
  cover_->setFrame(cover);
  const gfx::Rect name = rectRoundHalfUp({cover.maxX() + 5, cover.minY(), w - 82.5 - a - 20, 26});
  name_->setFrame(name);
  const gfx::Rect author = rectRoundHalfUp({name.minX(), name.maxY() + 2, 200, 26});
  author_->setFrame(author);
  // The introduction runs under the name and author, to 15 points short of the width left after
  // the cover.
  intro_->setFrame(rectRoundHalfUp({cover.maxX() + 5, author.maxY() + 2, w - 82.5 - 15, 50}));

  // The ad views show only when bAppstoreOnline is false and vqBook_ carries the ad flag; a row
  // filled from a YSBookDetail never shows them.
  const bool adRow = !ToolUtility::bAppstoreOnline() && vqBook_ && vqBook_->bAd();
  adLabel_->setHidden(!adRow);
  adIcon_->setHidden(!adRow);
  if (adRow) {
    const gfx::Size content = contentView()->bounds().size;
    // The ad views are placed against contentView's size, not the cell bounds. The label sits top
    // right at the name's y, and the icon sits in the bottom right corner.
    adLabel_->setFrame(rectRoundHalfUp({content.width - 50, name.minY(), 40, 20}));
    adIcon_->setFrame(rectRoundHalfUp({content.width - 25, content.height - 20, 25, 20}));
  }
}
