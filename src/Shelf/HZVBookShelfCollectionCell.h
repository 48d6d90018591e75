#pragma once
// One entry of the shelf grid: a book or a house-ad tile. Shows the cover, the name, the
// "更新" ribbon of an online book with new chapters, the delete button in delete mode, the
// count badge of the software-centre tile, and on the dynamic-ad tile a cover that changes
// every second. The controller calls reset and then configModel before every display.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Ads/DynamicAdCover.h"
#include "Utilites/CoverDownload.h"
#include "ui/CollectionView.h"
#include "ui/ImageView.h"
#include "ui/Label.h"
#include "ui/LongPressGestureRecognizer.h"
#include "ui/TapGestureRecognizer.h"

class HZVBookShelfCollectionCell;
class VQImageDownloadRequest;
class XRBook;
class XRNewView;

// What a cell reports to the shelf; each passes the cell and the entry it shows.
class HZVBookShelfCollectionCellDelegate {
 public:
  virtual ~HZVBookShelfCollectionCellDelegate() = default;
  // A long press began on the cell.
  virtual void hzvBookShelfCollectionCellDidlongGestureActionSelectItem(HZVBookShelfCollectionCell& /*cell*/,
                                                                        const std::shared_ptr<XRBook>& /*book*/) {}
  // The delete button was tapped.
  virtual void hzvBookShelfCollectionCellDidTapGestureActionSelectItem(HZVBookShelfCollectionCell& /*cell*/,
                                                                       const std::shared_ptr<XRBook>& /*book*/) {}
  // The cell itself was tapped.
  virtual void hzvBookShelfCollectionCellDidSeleteGestureActionSelectItem(HZVBookShelfCollectionCell& /*cell*/,
                                                                          const std::shared_ptr<XRBook>& /*book*/) {}
};

class HZVBookShelfCollectionCell : public ui::CollectionViewCell {
 public:
  static constexpr const char* kUpdateText = "更新";

  explicit HZVBookShelfCollectionCell(const gfx::Rect& frame);
  ~HZVBookShelfCollectionCell() override;
  void setUpSubviews() override;

  void setDelegate(const std::shared_ptr<HZVBookShelfCollectionCellDelegate>& d) { delegate_ = d; }
  // Fills the cell with the entry (null does nothing); `deleteMode` shows the delete button.
  void configModel(const std::shared_ptr<XRBook>& book, bool deleteMode);
  void reset();
  void setUpdateNum(long count);
  void cancelTimer();

  void longGestureAction(ui::GestureRecognizer& recognizer);
  void tapGestureAction();
  void seleteGestureAction();

  void layoutSubviews() override;

  const std::shared_ptr<XRBook>& model() const { return model_; }
  const std::shared_ptr<ui::ImageView>& bookCover() const { return bookCover_; }
  const std::shared_ptr<ui::ImageView>& updateImageView() const { return updateImageView_; }
  const std::shared_ptr<ui::Label>& updateLabel() const { return updateLabel_; }
  const std::shared_ptr<ui::Label>& bookNameLabel() const { return bookNameLabel_; }
  const std::shared_ptr<ui::ImageView>& deleteImageView() const { return deleteImageView_; }
  const std::shared_ptr<ui::View>& deleteView() const { return deleteView_; }
  const std::shared_ptr<ui::LongPressGestureRecognizer>& longGesture() const { return longGesture_; }
  const std::shared_ptr<ui::TapGestureRecognizer>& tapGesture() const { return tapGesture_; }
  const std::shared_ptr<XRNewView>& newView() const { return newView_; }
  bool isCycling() const { return dynamicCover_.isRunning(); }
  int64_t retryCount() const { return coverDownload_->retriesLeft(); }
  const std::shared_ptr<VQImageDownloadRequest>& imgRequest() const { return coverDownload_->request(); }

 private:
  std::shared_ptr<ui::ImageView> bookCover_;
  std::shared_ptr<ui::ImageView> updateImageView_;
  std::shared_ptr<ui::Label> updateLabel_;
  std::shared_ptr<ui::Label> bookNameLabel_;
  std::shared_ptr<ui::ImageView> deleteImageView_;
  std::shared_ptr<ui::View> deleteView_;
  std::shared_ptr<ui::LongPressGestureRecognizer> longGesture_;
  std::shared_ptr<ui::TapGestureRecognizer> tapGesture_;
  std::shared_ptr<ui::TapGestureRecognizer> seleteGesrure_;
  std::shared_ptr<XRBook> model_;
  std::shared_ptr<CoverDownload> coverDownload_ = std::make_shared<CoverDownload>();
  std::shared_ptr<XRNewView> newView_;
  DynamicAdCover dynamicCover_;
  std::weak_ptr<HZVBookShelfCollectionCellDelegate> delegate_;
};
