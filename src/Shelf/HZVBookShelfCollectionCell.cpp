/*
 * Builds and fills one shelf entry. setUpSubviews lays out the cover, the ribbon and its label,
 * the name, the delete picture with a larger invisible hit area on top, and the count badge, and
 * it wires three gestures. configModel asks bookTileContent which cover, badge and cover URL an
 * entry gets, hands the URL to CoverDownload, and may start DynamicAdCover on the cover view.
 * reset stops both helpers and drops the entry before reuse, and layoutSubviews pins a visible
 * badge to the cover's top-right corner. Every gesture reports the cell and its entry to a weakly
 * held delegate.
 */
#include "Shelf/HZVBookShelfCollectionCell.h"

#include <cmath>

#include "Ads/BookTileContent.h"
#include "ReadCore/Library/XRBook.h"
#include "Shelf/HVZBookShelfView.h"
#include "Utilites/UIColorEx.h"
#include "Utilites/UIImageEx.h"
#include "Utilites/Widgets/XRNewView.h"
#include "gfx/Font.h"
#include "ui/Screen.h"

namespace {
// A house-ad tile shows the recommendation artwork until its thumbnail comes in.
constexpr BookTileStyle kTileStyle{.adPlaceholder = "recommend_center"};
}  // namespace

HZVBookShelfCollectionCell::HZVBookShelfCollectionCell(const gfx::Rect& frame) : ui::CollectionViewCell(frame) {}

HZVBookShelfCollectionCell::~HZVBookShelfCollectionCell() = default;

void HZVBookShelfCollectionCell::setUpSubviews() {
  const double w = ui::Screen::main().size().width;
  const double cw = bounds().width();
  const double ch = shelfgeometry::coverHeight(w);
  auto content = contentView();

  bookCover_ = std::make_shared<ui::ImageView>(gfx::Rect(0, 10, cw - 10, ch));
  // The downloader is created along with the cell and learns here which image view it fills.
  coverDownload_->setCover(bookCover_);

  updateImageView_ = std::make_shared<ui::ImageView>(gfx::Rect(cw - 40, 10, 20, 48));
  updateImageView_->setImage(UIImageEx::imageNamed("hzv_shelf_tag"));
  updateImageView_->setHidden(true);
  updateLabel_ = std::make_shared<ui::Label>(gfx::Rect(0, 2, 15, 34));
  // The label is centred horizontally at x = 10, the middle of the 20-point-wide ribbon.
  updateLabel_->setCenter({10, updateLabel_->center().y});
  updateLabel_->setNumberOfLines(2);
  updateLabel_->setTextAlignment(gfx::TextAlignment::Center);
  updateLabel_->setFont(gfx::Font::systemFont(13));
  updateLabel_->setTextColor(gfx::Color::white());
  updateLabel_->setText(kUpdateText);
  updateLabel_->setHidden(true);
  updateImageView_->addSubview(updateLabel_);

  bookNameLabel_ = std::make_shared<ui::Label>(gfx::Rect(0, ch + 20, cw - 10, 15));
  bookNameLabel_->setFont(gfx::Font::systemFont(15));
  // When the hex text does not parse, the name falls back to plain grey.
  bookNameLabel_->setTextColor(UIColorEx::colorWithHexString("707070").value_or(gfx::Color::gray()));

  deleteImageView_ = std::make_shared<ui::ImageView>(gfx::Rect(cw - 20, 0, 20, 20));
  deleteImageView_->setImage(UIImageEx::imageNamed("hzv_shelf_delete_btn"));
  deleteImageView_->setHidden(true);

  // The transparent 44 × 44 area covers the 20 × 20 delete picture and takes the delete taps,
  // giving a larger target than the picture.
  deleteView_ = std::make_shared<ui::View>(gfx::Rect(cw - 44, 0, 44, 44));
  deleteView_->setBackgroundColor(gfx::Color::clear());

  std::weak_ptr<HZVBookShelfCollectionCell> weak = std::static_pointer_cast<HZVBookShelfCollectionCell>(shared());
  tapGesture_ = std::make_shared<ui::TapGestureRecognizer>();
  tapGesture_->addAction([weak](ui::GestureRecognizer&) {
    if (auto self = weak.lock()) self->tapGestureAction();
  });
  // The delete tap stays off until configModel turns it on in delete mode.
  tapGesture_->setEnabled(false);
  deleteView_->addGestureRecognizer(tapGesture_);

  longGesture_ = std::make_shared<ui::LongPressGestureRecognizer>();
  longGesture_->addAction([weak](ui::GestureRecognizer& r) {
    if (auto self = weak.lock()) self->longGestureAction(r);
  });
  seleteGesrure_ = std::make_shared<ui::TapGestureRecognizer>();
  seleteGesrure_->addAction([weak](ui::GestureRecognizer&) {
    if (auto self = weak.lock()) self->seleteGestureAction();
  });
  // A tap on the delete button never counts as a tap on the cell.
  seleteGesrure_->requireGestureRecognizerToFail(tapGesture_);
  content->addGestureRecognizer(longGesture_);
  content->addGestureRecognizer(seleteGesrure_);

  content->addSubview(bookCover_);
  content->addSubview(updateImageView_);
  content->addSubview(bookNameLabel_);
  content->addSubview(deleteImageView_);
  content->addSubview(deleteView_);
  newView_ = XRNewView::create(gfx::Rect());
  newView_->setHidden(true);
  // The badge goes under the delete picture, so in delete mode the delete button stays on top.
  content->insertSubviewBelow(newView_, deleteImageView_.get());
}

void HZVBookShelfCollectionCell::configModel(const std::shared_ptr<XRBook>& book, bool deleteMode) {
  // A null entry leaves everything as it was, including the previous model_.
  if (!book) return;
  model_ = book;

  // For extType 0 with adType 80 the cycling cover starts on this cell's cover view before the
  // tile content is worked out.
  if (book->extType() == 0 && book->adType() == 80) dynamicCover_.start(bookCover_);
  const BookTileContent content = bookTileContent(*book, dynamicCover_, kTileStyle);
  // Only badge tiles touch the badge: a count shows it, and no count hides it. For other entries
  // the badge stays as reset left it, hidden.
  if (content.badgeTile) {
    if (content.badge)
      setUpdateNum(*content.badge);
    else
      newView_->setHidden(true);
  }

  bookNameLabel_->setText(book->bookName());

  // The content's cover is set right away in any case. When a URL exists, the download runs
  // alongside it.
  if (content.coverURL) coverDownload_->start(*content.coverURL);
  bookCover_->setImage(content.cover);

  updateImageView_->setHidden(!book->bUpdated());
  updateLabel_->setHidden(!book->bUpdated());

  // Delete mode shows the delete picture, turns off the long press and turns on the delete tap.
  // Outside delete mode it is the reverse.
  deleteImageView_->setHidden(!deleteMode);
  longGesture_->setEnabled(!deleteMode);
  tapGesture_->setEnabled(deleteMode);
  // A new layout pass lets layoutSubviews move the badge to fit the new count.
  setNeedsLayout();
}

// Stopping both helpers keeps a reused cell from receiving the cover meant for its previous entry.
void HZVBookShelfCollectionCell::reset() {
  dynamicCover_.reset();
  coverDownload_->reset();
  model_.reset();
  newView_->setHidden(true);
}

void HZVBookShelfCollectionCell::setUpdateNum(long count) {
  newView_->setNum(count);
  newView_->setHidden(false);
}

void HZVBookShelfCollectionCell::layoutSubviews() {
  ui::CollectionViewCell::layoutSubviews();
  // Placement applies only to entries with extType 0 and adType 0 or 40. For any other entry the
  // badge keeps the frame it already had.
  if (!model_ || model_->extType() != 0) return;
  if (model_->adType() != 0 && model_->adType() != 40) return;
  if (newView_->isHidden()) return;
  // Counts of two or more digits get a wider badge. For a count of 12, width 32 and a cover at y =
  // 10 give x = coverWidth − 16 and y = −2, so the badge straddles the cover's corner.
  const double width = newView_->num() > 9 ? 32 : 24;
  const gfx::Rect cover = bookCover_->frame();
  newView_->setFrame({cover.width() - width / 2, cover.y() - 12, width, 24});
}

void HZVBookShelfCollectionCell::cancelTimer() { dynamicCover_.stop(); }

void HZVBookShelfCollectionCell::longGestureAction(ui::GestureRecognizer& recognizer) {
  // Only the Began state is reported, so one press yields one report rather than one per state
  // change.
  if (recognizer.state() != ui::GestureState::Began) return;
  if (auto d = delegate_.lock()) d->hzvBookShelfCollectionCellDidlongGestureActionSelectItem(*this, model_);
}

void HZVBookShelfCollectionCell::tapGestureAction() {
  // The entry is passed as it stands and may be null if configModel was never given one.
  if (auto d = delegate_.lock()) d->hzvBookShelfCollectionCellDidTapGestureActionSelectItem(*this, model_);
}

void HZVBookShelfCollectionCell::seleteGestureAction() {
  if (auto d = delegate_.lock()) d->hzvBookShelfCollectionCellDidSeleteGestureActionSelectItem(*this, model_);
}
