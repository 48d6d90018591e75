/*
 * Declares the add tile and what it reports to. The tile keeps its delegate weakly, and the one
 * report defaults to doing nothing.
 */
#pragma once
// The add tile after the last shelf entry: one picture that reports a tap.
#include <memory>

#include "ui/CollectionView.h"
#include "ui/ImageView.h"
#include "ui/TapGestureRecognizer.h"

// An implementer overrides only addShelfBookClick. Without an override, a tap has no effect.
class HZVBookShelfAddCollectionCellDelegate {
 public:
  virtual ~HZVBookShelfAddCollectionCellDelegate() = default;
  virtual void addShelfBookClick() {}
};

class HZVBookShelfAddCollectionCell : public ui::CollectionViewCell {
 public:
  explicit HZVBookShelfAddCollectionCell(const gfx::Rect& frame) : ui::CollectionViewCell(frame) {}
  void setUpSubviews() override;
  // The delegate is held weakly, so the tile never keeps the shelf alive.
  void setDelegate(const std::shared_ptr<HZVBookShelfAddCollectionCellDelegate>& d) { delegate_ = d; }
  void addTapGesture();
  const std::shared_ptr<ui::ImageView>& addImgView() const { return addImgView_; }

 private:
  std::shared_ptr<ui::ImageView> addImgView_;
  // The recognizer is kept here and attached to addImgView_ in setUpSubviews.
  std::shared_ptr<ui::TapGestureRecognizer> addTapGesture_;
  std::weak_ptr<HZVBookShelfAddCollectionCellDelegate> delegate_;
};
