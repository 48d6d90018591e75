/*
 * Builds and fills the shelf grid's header. addSubviews lays every subview out once with fixed
 * frames, taking the width from the main screen and the height from the header's own bounds. The
 * text column is stacked upward from the progress bar. configModel switches between the book state
 * and the empty state. The grid's scroll offset, passed in from outside, stretches the background
 * picture. The search button, continue button and cover tap report to a weakly held delegate; the
 * continue button and cover tap both hand it lastReadBook_.
 */
#include "Shelf/BookShelfHeaderView.h"

#include <cstdio>

#include "ReadCore/Library/XRBook.h"
#include "Shelf/HVZBookShelfView.h"
#include "Utilites/UIColorEx.h"
#include "Utilites/UIImageEx.h"
#include "gfx/Font.h"
#include "ui/Screen.h"
#include "Utilites/TextHelpers.h"

namespace {

// Builds a label with the given frame, font and color. Text and visibility are left to the caller.
std::shared_ptr<ui::Label> headerLabel(const gfx::Rect& frame, const gfx::Font& font, const gfx::Color& color) {
  auto l = std::make_shared<ui::Label>(frame);
  l->setFont(font);
  l->setTextColor(color);
  return l;
}
}  // namespace

void BookShelfHeaderView::setUpSubviews() { addSubviews(); }

// The control callbacks capture a weak pointer, so the controls they belong to do not keep the
// header alive.
void BookShelfHeaderView::addSubviews() {
  const double w = ui::Screen::main().size().width;
  const double h = bounds().height();
  std::weak_ptr<BookShelfHeaderView> weak = std::static_pointer_cast<BookShelfHeaderView>(shared());

  backImageView_ = std::make_shared<ui::ImageView>(bounds());
  backImageView_->setContentMode(ui::ContentMode::ScaleAspectFill);
  backImageView_->setImage(UIImageEx::imageNamed("hzv_shelf_read_headerBack"));

  // Sits 40 points in from the right edge: on a 375-wide screen, x = 335.
  searchBtn_ = std::make_shared<ui::Button>(gfx::Rect(w - 40, 29, 25, 25));
  searchBtn_->setBackgroundImage(UIImageEx::imageNamed("hzv_shelf_searchIcon"));
  searchBtn_->addAction(ui::ControlEventTouchUpInside, [weak](ui::Control&, const ui::Event*) {
    if (auto self = weak.lock()) self->searchBtnAction();
  });

  // The cover's top is 150 above the bottom and it is 135 high, so its bottom edge lies 15 above
  // the header's bottom.
  bookCoverView_ = std::make_shared<ui::ImageView>(gfx::Rect(15, h - 150, 100, 135));
  bookCoverView_->setBackgroundColor(gfx::Color::fromRGBA8(0x99, 0x66, 0x33));
  bookCoverView_->layer().setShadowColor(gfx::Color::black());
  bookCoverView_->layer().setShadowOffset({4, 4});
  bookCoverView_->layer().setShadowOpacity(0.9);
  bookCoverView_->layer().setShadowRadius(4);
  bookCoverView_->setUserInteractionEnabled(true);
  tapGesture_ = std::make_shared<ui::TapGestureRecognizer>();
  tapGesture_->addAction([weak](ui::GestureRecognizer&) {
    if (auto self = weak.lock()) self->tapGestureAction();
  });
  bookCoverView_->addGestureRecognizer(tapGesture_);

  // Hidden until configModel gets a null book.
  lastReadLabel_ = headerLabel(gfx::Rect(15, h - 30, 200, 15), gfx::Font::systemFont(15), gfx::Color::white());
  lastReadLabel_->setText(kEmptyCaption);
  lastReadLabel_->setHidden(true);

  readBtn_ = std::make_shared<ui::Button>(gfx::Rect(w - 100, h - 40, 85, 25));
  readBtn_->setBackgroundImage(UIImageEx::imageNamed("hzv_shelf_read_btn").stretchable(1, 1));
  readBtn_->setTitle(kContinueTitle);
  readBtn_->setTitleColor(gfx::Color::white());
  readBtn_->setTitleFont(gfx::Font::systemFont(13));
  readBtn_->addAction(ui::ControlEventTouchUpInside, [weak](ui::Control&, const ui::Event*) {
    if (auto self = weak.lock()) self->readBtnAction();
  });

  // The text column starts 15 right of the cover. With w = 375: cover.maxX = 115, so x = 130, r =
  // 230, and the bar runs from x up to 15 before the continue button (275), so barWidth = 130. The
  // progress bar's top is h - 17. Above it the labels sit at h - 34 (read), h - 61 (state), h - 82
  // (update), h - 103 (author) and h - 132 (name).
  const gfx::Rect cover = bookCoverView_->frame();
  const double x = cover.maxX() + 15;
  const double r = w - x - 15;
  const double barWidth = readBtn_->frame().x() - x - 15;
  alreadyReadProgress_ = std::make_shared<ui::ProgressView>(gfx::Rect(x, cover.maxY() - 2, barWidth, 2));
  alreadyReadProgress_->setTrackTintColor(gfx::Color::lightGray());
  alreadyReadProgress_->setProgressTintColor(gfx::Color::fromRGBA8(0xff, 0x8c, 0x00));
  // An initial bar value; configModel replaces it whenever a book is shown.
  alreadyReadProgress_->setProgress(0.7);
  alreadyReadLabel_ = headerLabel(gfx::Rect(x, alreadyReadProgress_->frame().y() - 17, barWidth, 13),
                                  gfx::Font::systemFont(13), gfx::Color::white());
  stateLabel_ = headerLabel(gfx::Rect(x, alreadyReadLabel_->frame().y() - 27, r, 13), gfx::Font::systemFont(13),
                            UIColorEx::colorFromHex("46befa", gfx::Color::white()));
  updateLabel_ =
      headerLabel(gfx::Rect(x, stateLabel_->frame().y() - 21, r, 13), gfx::Font::systemFont(13), gfx::Color::white());
  authorLabel_ =
      headerLabel(gfx::Rect(x, updateLabel_->frame().y() - 21, r, 13), gfx::Font::systemFont(13), gfx::Color::white());
  bookNameLabel_ = headerLabel(gfx::Rect(x, authorLabel_->frame().y() - 29, r, 15), gfx::Font::boldSystemFont(15),
                               gfx::Color::white());

  // Added in back-to-front order, so the background lies under everything and the last-read
  // caption is on top.
  addSubview(backImageView_);
  addSubview(searchBtn_);
  addSubview(bookCoverView_);
  addSubview(readBtn_);
  addSubview(alreadyReadProgress_);
  addSubview(alreadyReadLabel_);
  addSubview(stateLabel_);
  addSubview(updateLabel_);
  addSubview(authorLabel_);
  addSubview(bookNameLabel_);
  addSubview(lastReadLabel_);
}

// lastReadBook_ is replaced only by a non-null book. An empty call keeps the previous book but
// hides the controls that would open it.
void BookShelfHeaderView::configModel(const std::shared_ptr<XRBook>& book) {
  const bool empty = !book;
  if (book) {
    lastReadBook_ = book;
    backImageView_->setImage(UIImageEx::imageNamed("hzv_shelf_read_headerBack"));
    bookCoverView_->setImage(book->coverImg());
    bookNameLabel_->setText(book->bookName());
    authorLabel_->setText(book->bookAuthor());
    // A record without an update time shows the caption alone.
    updateLabel_->setText("更新时间" + book->updateTime());
    stateLabel_->setText(book->bFull() ? "已完结" : "连载中");
    alreadyReadLabel_->setText("已读" + textutil::percentText(book->progress()));
    const double p = book->progress();
    // The bar takes a fraction of the percent: 42.5 becomes 0.425, and any value from 0 up to but
    // not including 0.01 shows as an empty bar.
    alreadyReadProgress_->setProgress(p >= 0 && p < 0.01 ? 0 : p / 100);
  } else {
    backImageView_->setImage(UIImageEx::imageNamed("shelf_noRead_headerBack"));
  }
  // The background picture and the search button are never hidden, so they appear in both states.
  lastReadLabel_->setHidden(!empty);
  for (ui::View* v : std::initializer_list<ui::View*>{bookCoverView_.get(), bookNameLabel_.get(), authorLabel_.get(),
                                                      updateLabel_.get(), stateLabel_.get(), alreadyReadLabel_.get(),
                                                      alreadyReadProgress_.get(), readBtn_.get()})
    v->setHidden(empty);
}

// A pull-down gives a negative offset, which grows the picture by the pull on both axes and shifts
// it left by half the pull so it stays centred. With y = -40 and 375×200 bounds, the frame is
// (-20, -40, 415, 240). Any non-negative offset restores the plain bounds.
void BookShelfHeaderView::scrollViewDidScroll(ui::ScrollView& grid) {
  const double y = grid.contentOffset().y;
  const gfx::Rect b = bounds();
  if (y < 0)
    backImageView_->setFrame({y * 0.5, y, b.width() - y, b.height() - y});
  else
    backImageView_->setFrame(b);
}

// Each action does nothing once the delegate is gone.
void BookShelfHeaderView::searchBtnAction() {
  if (auto d = delegate_.lock()) d->searchBtnDidClick();
}

void BookShelfHeaderView::readBtnAction() {
  if (auto d = delegate_.lock()) d->goOnReadThisBook(lastReadBook_);
}

// A cover tap does the same thing as the continue button.
void BookShelfHeaderView::tapGestureAction() {
  if (auto d = delegate_.lock()) d->goOnReadThisBook(lastReadBook_);
}
