/*
 * Builds the shelf's grid: a collection view as wide as the main screen, laid out by the
 * shelfgeometry formulas, with the entry cell, the add tile and the header registered under the
 * view's identifiers. The object passed to setDelegate becomes the grid's data source and delegate
 * as well, all held weakly. A background tap recognizer is created disabled, and when enabled it
 * forwards a tap to the delegate's exitDeleteState.
 */
#include "Shelf/HVZBookShelfView.h"

#include <cmath>

#include "Shelf/BookShelfHeaderView.h"
#include "Shelf/HZVBookShelfAddCollectionCell.h"
#include "Shelf/HZVBookShelfCollectionCell.h"
#include "ui/Screen.h"

namespace shelfgeometry {
// At W = 375 a cover is 100 × 135. At W = 414 it is ceil(110.4) = 111 wide and ceil(149.04) = 150
// tall.
double coverWidth(double w) { return std::ceil(w * 100 / 375); }
double coverHeight(double w) { return std::ceil(w * 135 / 375); }
// The extra 10 points of width match the cell's cover, which is 10 narrower than the cell. The
// extra 35 of height hold the name label, placed at cover height + 20 and 15 tall. At W = 375 an
// item is 110 × 170.
gfx::Size itemSize(double w) { return {coverWidth(w) + 10, coverHeight(w) + 35}; }
// Three items, two spacings and the 15 + 5 insets always add up to W: 20 + 3i + (W − 30 − 3i) + 10
// = W. At W = 375: (375 − 30 − 330) / 2 + 5 = 12.5.
double itemSpacing(double w) { return (w - 30 - 3 * itemSize(w).width) / 2 + 5; }
double headerHeight(double w) { return w * 209 / 375; }
}  // namespace shelfgeometry

namespace {
// The grid's height leaves this much of the screen to the tab bar.
constexpr double kTabBarHeight = 49;
}

// Subviews are built only after construction, because setUpSubViews takes a weak pointer to this
// view through shared().
std::shared_ptr<HVZBookShelfView> HVZBookShelfView::create(const gfx::Rect& frame) {
  auto view = std::make_shared<HVZBookShelfView>(frame);
  view->setUpSubViews();
  return view;
}

HVZBookShelfView::HVZBookShelfView(const gfx::Rect& frame) : ui::View(frame) {}

void HVZBookShelfView::setUpSubViews() {
  // Sizes come from the main screen, not from the frame passed in.
  const gfx::Size screen = ui::Screen::main().size();
  const double w = screen.width;
  ui::CollectionViewFlowLayout layout;
  layout.itemSize = shelfgeometry::itemSize(w);
  // Left and right insets differ: three items, two spacings and the insets fill W exactly.
  layout.sectionInset = gfx::EdgeInsets(5, 15, 10, 5);
  layout.minimumLineSpacing = 0;
  layout.minimumInteritemSpacing = shelfgeometry::itemSpacing(w);
  layout.headerReferenceSize = {w, shelfgeometry::headerHeight(w)};

  shelfCollectionView_ =
      std::make_shared<ui::CollectionView>(gfx::Rect(0, 0, w, screen.height - kTabBarHeight), layout);
  shelfCollectionView_->setAlwaysBounceVertical(true);
  shelfCollectionView_->setBackgroundColor(gfx::Color::white());
  shelfCollectionView_->setShowsVerticalScrollIndicator(false);
  shelfCollectionView_->registerCellClass<HZVBookShelfCollectionCell>(kCellIdentifier);
  shelfCollectionView_->registerCellClass<HZVBookShelfAddCollectionCell>(kAddCellIdentifier);
  shelfCollectionView_->registerSupplementaryViewClass<BookShelfHeaderView>(ui::kCollectionElementKindSectionHeader,
                                                                            kHeaderIdentifier);

  tapGesture_ = std::make_shared<ui::TapGestureRecognizer>();
  // The action holds the view weakly, so the recognizer's closure does not keep the view alive.
  std::weak_ptr<HVZBookShelfView> weak = std::static_pointer_cast<HVZBookShelfView>(shared());
  tapGesture_->addAction([weak](ui::GestureRecognizer&) {
    if (auto self = weak.lock()) self->tapAction();
  });
  // The recognizer stays off until the shelf enables it.
  tapGesture_->setEnabled(false);
  shelfCollectionView_->addGestureRecognizer(tapGesture_);
  addSubview(shelfCollectionView_);
}

void HVZBookShelfView::setDelegate(const std::shared_ptr<HVZBookShelfViewDelegate>& delegate) {
  delegate_ = delegate;
  // The same delegate object serves as the grid's data source and delegate, and both links are
  // weak.
  shelfCollectionView_->setDataSource(std::weak_ptr<ui::CollectionViewDataSource>(delegate));
  shelfCollectionView_->setDelegate(std::weak_ptr<ui::CollectionViewDelegate>(delegate));
}

void HVZBookShelfView::reloadData() { shelfCollectionView_->reloadData(); }

void HVZBookShelfView::tapAction() {
  if (auto d = delegate_.lock()) d->exitDeleteState();
}
