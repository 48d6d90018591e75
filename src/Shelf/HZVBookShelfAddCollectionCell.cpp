/*
 * Builds the add tile's picture at the spot a cover takes in an entry cell: 10 points down, 10
 * narrower than the cell and coverHeight tall. A tap on it becomes the delegate's
 * addShelfBookClick.
 */
#include "Shelf/HZVBookShelfAddCollectionCell.h"

#include "Shelf/HVZBookShelfView.h"
#include "Utilites/UIImageEx.h"
#include "ui/Screen.h"

void HZVBookShelfAddCollectionCell::setUpSubviews() {
  const double w = ui::Screen::main().size().width;
  addImgView_ = std::make_shared<ui::ImageView>(gfx::Rect(0, 10, bounds().width() - 10, shelfgeometry::coverHeight(w)));
  addImgView_->setImage(UIImageEx::imageNamed("hzv_shelf_addBook"));
  // The recognizer sits on the picture itself, so the picture has to take touches.
  addImgView_->setUserInteractionEnabled(true);
  addTapGesture_ = std::make_shared<ui::TapGestureRecognizer>();
  std::weak_ptr<HZVBookShelfAddCollectionCell> weak = std::static_pointer_cast<HZVBookShelfAddCollectionCell>(shared());
  // The action holds the cell weakly, so the recognizer does not keep a reused cell alive.
  addTapGesture_->addAction([weak](ui::GestureRecognizer&) {
    if (auto self = weak.lock()) self->addTapGesture();
  });
  addImgView_->addGestureRecognizer(addTapGesture_);
  contentView()->addSubview(addImgView_);
}

void HZVBookShelfAddCollectionCell::addTapGesture() {
  // When the delegate is gone, the tap does nothing.
  if (auto d = delegate_.lock()) d->addShelfBookClick();
}
