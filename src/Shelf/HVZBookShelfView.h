#pragma once
// The shelf's view: a three-column grid of the library's entries with an add tile after the
// last one and the continue-reading header above, plus a background tap (off unless the shelf
// is in delete mode). All sizes follow the screen's width W, with 375 points as reference.
#include <memory>

#include "ui/CollectionView.h"
#include "ui/TapGestureRecognizer.h"
#include "ui/View.h"

class XRBook;

// What the shelf controller answers for its view, its header and its grid: the object set as
// the view's delegate is also the grid's data source and delegate. Every call defaults to
// doing nothing.
class HVZBookShelfViewDelegate : public ui::CollectionViewDataSource, public ui::CollectionViewDelegate {
 public:
  virtual void searchBtnDidClick() {}
  virtual void goOnReadThisBook(const std::shared_ptr<XRBook>& /*book*/) {}
  virtual void exitDeleteState() {}
};

namespace shelfgeometry {
// ceil(W × 100 / 375): a cover's width; ceil(W × 135 / 375): a cover's height.
double coverWidth(double screenWidth);
double coverHeight(double screenWidth);
gfx::Size itemSize(double screenWidth);
double itemSpacing(double screenWidth);
// W × 209 / 375, not rounded.
double headerHeight(double screenWidth);
}  // namespace shelfgeometry

class HVZBookShelfView : public ui::View {
 public:
  static constexpr const char* kCellIdentifier = "ShelfCollectionCellIdentifier";
  static constexpr const char* kAddCellIdentifier = "ShelfAddCollectionCellIdentifier";
  static constexpr const char* kHeaderIdentifier = "ShelfCollectionSectionHeaderViewIdentifier";

  static std::shared_ptr<HVZBookShelfView> create(const gfx::Rect& frame);
  explicit HVZBookShelfView(const gfx::Rect& frame);

  void setDelegate(const std::shared_ptr<HVZBookShelfViewDelegate>& delegate);
  std::shared_ptr<HVZBookShelfViewDelegate> delegate() const { return delegate_.lock(); }
  void reloadData();

  const std::shared_ptr<ui::CollectionView>& shelfCollectionView() const { return shelfCollectionView_; }
  const std::shared_ptr<ui::TapGestureRecognizer>& tapGesture() const { return tapGesture_; }
  void tapAction();

 private:
  void setUpSubViews();

  std::shared_ptr<ui::CollectionView> shelfCollectionView_;
  std::shared_ptr<ui::TapGestureRecognizer> tapGesture_;
  std::weak_ptr<HVZBookShelfViewDelegate> delegate_;
};
