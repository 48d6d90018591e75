#include "Shelf/HZVBookShelfCollectionCell.h"

#include <cmath>

#include "Ads/Records/VQAdvertiseApp.h"
#include "Ads/XRAdvertiseAppManage.h"
#include "ReadCore/Library/JWBookShelfManagement.h"
#include "ReadCore/Library/XRBook.h"
#include "Shelf/HVZBookShelfView.h"
#include "Utilites/JWImageCacheManager.h"
#include "Utilites/Network/VQImageDownloadRequest.h"
#include "Utilites/UIColorEx.h"
#include "Utilites/UIImageEx.h"
#include "Utilites/Widgets/XRNewView.h"
#include "Utilites/XRImageLoadManager.h"
#include "gfx/Font.h"
#include "ui/Screen.h"

namespace {
constexpr double kCycleInterval = 1.0;

std::optional<std::vector<std::string>> dynamicAdImages() {
  const auto& ad = XRAdvertiseAppManage::shareManager().getVQDynamicAd();
  if (!ad) return std::nullopt;
  return ad->getImgURLs();
}
}  // namespace

HZVBookShelfCollectionCell::HZVBookShelfCollectionCell(const gfx::Rect& frame) : ui::CollectionViewCell(frame) {}

HZVBookShelfCollectionCell::~HZVBookShelfCollectionCell() {
  if (timer_) timer_->invalidate();
  if (imgRequest_) imgRequest_->cancel();
}

void HZVBookShelfCollectionCell::setUpSubviews() {
  const double w = ui::Screen::main().size().width;
  const double cw = bounds().width();
  const double ch = shelfgeometry::coverHeight(w);
  auto content = contentView();

  bookCover_ = std::make_shared<ui::ImageView>(gfx::Rect(0, 10, cw - 10, ch));

  updateImageView_ = std::make_shared<ui::ImageView>(gfx::Rect(cw - 40, 10, 20, 48));
  updateImageView_->setImage(UIImageEx::imageNamed("hzv_shelf_tag"));
  updateImageView_->setHidden(true);
  updateLabel_ = std::make_shared<ui::Label>(gfx::Rect(0, 2, 15, 34));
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
  bookNameLabel_->setTextColor(UIColorEx::colorWithHexString("707070").value_or(gfx::Color::gray()));

  deleteImageView_ = std::make_shared<ui::ImageView>(gfx::Rect(cw - 20, 0, 20, 20));
  deleteImageView_->setImage(UIImageEx::imageNamed("hzv_shelf_delete_btn"));
  deleteImageView_->setHidden(true);

  deleteView_ = std::make_shared<ui::View>(gfx::Rect(cw - 44, 0, 44, 44));
  deleteView_->setBackgroundColor(gfx::Color::clear());

  std::weak_ptr<HZVBookShelfCollectionCell> weak = std::static_pointer_cast<HZVBookShelfCollectionCell>(shared());
  tapGesture_ = std::make_shared<ui::TapGestureRecognizer>();
  tapGesture_->addAction([weak](ui::GestureRecognizer&) {
    if (auto self = weak.lock()) self->tapGestureAction();
  });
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
  content->insertSubviewBelow(newView_, deleteImageView_.get());
}

void HZVBookShelfCollectionCell::configModel(const std::shared_ptr<XRBook>& book, bool deleteMode) {
  if (!book) return;
  model_ = book;

  if (book->extType() == 0) {
    if (book->adType() == 0) {
      const long n = static_cast<long>(XRAdvertiseAppManage::shareManager().unClickedNumWithType(0));
      if (n >= 1)
        setUpdateNum(n);
      else
        newView_->setHidden(true);
    } else if (book->adType() == 80) {
      cancelTimer();
      coverURLs_ = dynamicAdImages();
      std::weak_ptr<HZVBookShelfCollectionCell> weak = std::static_pointer_cast<HZVBookShelfCollectionCell>(shared());
      timer_ = base::Timer::scheduled(kCycleInterval, true, [weak](base::Timer&) {
        if (auto self = weak.lock()) self->timerAction();
      });
      if (coverURLs_) XRImageLoadManager::shareManage().loadImgWithUrls(*coverURLs_, selfTag());
    }
  }

  bookNameLabel_->setText(book->bookName());

  gfx::Image cover = book->coverImg();
  if (cover.isEmpty()) {
    if (book->extType() != 0) {
      cover = UIImageEx::imageNamed(book->bookType() == 0 ? "txtCover" : "epubCover");
    } else if (book->adType() == 80) {
      if (coverURLs_ && !coverURLs_->empty()) cover = JWImageCacheManager::manager().imageForURL(coverURLs_->front());
      if (cover.isEmpty()) cover = UIImageEx::imageNamed("recommend_center");
    } else {
      cover = UIImageEx::imageNamed("recommend_center");
      downOnlineCover(book->bookThumb());
    }
  }
  bookCover_->setImage(cover);

  updateImageView_->setHidden(!book->bUpdated());
  updateLabel_->setHidden(!book->bUpdated());

  deleteImageView_->setHidden(!deleteMode);
  longGesture_->setEnabled(!deleteMode);
  tapGesture_->setEnabled(deleteMode);
  setNeedsLayout();
}

void HZVBookShelfCollectionCell::reset() {
  cancelTimer();
  coverURLs_.reset();
  retryCount_ = kRetries;
  model_.reset();
  if (imgRequest_) {
    imgRequest_->cancel();
    imgRequest_.reset();
  }
  newView_->setHidden(true);
}

void HZVBookShelfCollectionCell::setUpdateNum(long count) {
  newView_->setNum(count);
  newView_->setHidden(false);
}

void HZVBookShelfCollectionCell::layoutSubviews() {
  ui::CollectionViewCell::layoutSubviews();
  if (!model_ || model_->extType() != 0) return;
  if (model_->adType() != 0 && model_->adType() != 40) return;
  if (newView_->isHidden()) return;
  const double width = newView_->num() > 9 ? 32 : 24;
  const gfx::Rect cover = bookCover_->frame();
  newView_->setFrame({cover.width() - width / 2, cover.y() - 12, width, 24});
}

void HZVBookShelfCollectionCell::cancelTimer() {
  if (timer_) timer_->invalidate();
  timer_.reset();
}

void HZVBookShelfCollectionCell::timerAction() {
  if (JWBookShelfManagement::shareManager().bReadingMode()) {
    cancelTimer();
    return;
  }
  if (!coverURLs_) coverURLs_ = dynamicAdImages();
  if (!coverURLs_ || coverURLs_->empty()) {
    cancelTimer();
    return;
  }
  if (flagCount_ >= static_cast<int64_t>(coverURLs_->size())) flagCount_ = 0;
  gfx::Image image = JWImageCacheManager::manager().imageForURL((*coverURLs_)[static_cast<size_t>(flagCount_)]);
  if (!image.isEmpty()) bookCover_->setImage(image);
  ++flagCount_;
}

std::string HZVBookShelfCollectionCell::selfTag() const { return std::to_string(reinterpret_cast<uintptr_t>(this)); }

void HZVBookShelfCollectionCell::downOnlineCover(const std::optional<std::string>& url) {
  if (!url || url->size() < 2) return;
  if (imgRequest_) {
    imgRequest_->cancel();
    imgRequest_.reset();
  }
  imgRequest_ = VQImageDownloadRequest::create(*url);
  imgRequest_->setDelegate(std::static_pointer_cast<HZVBookShelfCollectionCell>(shared()));
  imgRequest_->start();
}

void HZVBookShelfCollectionCell::requestCompleted(const std::shared_ptr<JWRequest>& request) {
  if (!imgRequest_ || request.get() != imgRequest_.get()) return;
  gfx::Image image = gfx::Image::fromData(request->receiveData());
  if (image.isEmpty()) return;  // undecodable: kept, not retried
  JWImageCacheManager::manager().cacheImage(image, JWImageCacheManager::imageNameForURL(request->urlString()));
  imgRequest_.reset();
  bookCover_->setImage(image);
}

void HZVBookShelfCollectionCell::requestFailed(const std::shared_ptr<JWRequest>& request) {
  if (!imgRequest_ || request.get() != imgRequest_.get()) return;
  if (retryCount_ > 0) {
    --retryCount_;
    imgRequest_->start();
    return;
  }
  imgRequest_.reset();
}

void HZVBookShelfCollectionCell::longGestureAction(ui::GestureRecognizer& recognizer) {
  if (recognizer.state() != ui::GestureState::Began) return;
  if (auto d = delegate_.lock()) d->hzvBookShelfCollectionCellDidlongGestureActionSelectItem(*this, model_);
}

void HZVBookShelfCollectionCell::tapGestureAction() {
  if (auto d = delegate_.lock()) d->hzvBookShelfCollectionCellDidTapGestureActionSelectItem(*this, model_);
}

void HZVBookShelfCollectionCell::seleteGestureAction() {
  if (auto d = delegate_.lock()) d->hzvBookShelfCollectionCellDidSeleteGestureActionSelectItem(*this, model_);
}
