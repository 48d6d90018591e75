#pragma once
// One page of the photo browser: the photo fitted to the page (never enlarged), centred, with a
// spinner while its image is missing; a double tap zooms to the tapped point or back out, a
// single tap (when no second follows within 0.2 s) toggles the browser's bars. Also the
// caption bar shown under a photo. Main thread only.
#include <memory>

#include "OlderPanels/Gallery/QGPhoto.h"
#include "OlderPanels/Gallery/QGTapDetectingViews.h"
#include "ui/ActivityIndicatorView.h"
#include "ui/Label.h"
#include "ui/ScrollView.h"

// What a page asks of its browser.
class QGPhotoBrowserPages {
 public:
  virtual ~QGPhotoBrowserPages() = default;
  // The photo's image, or an empty one after starting its load.
  virtual gfx::Image imageForPhoto(const std::shared_ptr<QGPhotoProtocol>& photo) = 0;
  virtual void cancelControlHiding() = 0;
  virtual void hideControlsAfterDelay() = 0;
  virtual void toggleControls() = 0;
};

class QGCaptionView : public ui::View {
 public:
  static std::shared_ptr<QGCaptionView> create(const std::shared_ptr<QGPhotoProtocol>& photo);
  explicit QGCaptionView(std::shared_ptr<QGPhotoProtocol> photo);
  // Width W and the height of the caption's text within W - 20, plus 20.
  gfx::Size sizeThatFits(gfx::Size size) const override;
  const std::shared_ptr<ui::Label>& label() const { return label_; }
  const std::shared_ptr<QGPhotoProtocol>& photo() const { return photo_; }

 private:
  std::shared_ptr<QGPhotoProtocol> photo_;
  std::shared_ptr<ui::Label> label_;
};

class QGZoomingScrollView : public ui::ScrollView,
                            public ui::ScrollViewDelegate,
                            public QGTapDetectingViewDelegate,
                            public QGTapDetectingImageViewDelegate {
 public:
  // The pause after a single tap in which a second tap makes it a double tap.
  static constexpr double kSingleTapDelay = 0.2;

  static std::shared_ptr<QGZoomingScrollView> create(const std::shared_ptr<QGPhotoBrowserPages>& browser);
  QGZoomingScrollView();

  void setPhoto(const std::shared_ptr<QGPhotoProtocol>& photo);
  const std::shared_ptr<QGPhotoProtocol>& photo() const { return photo_; }
  void prepareForReuse();
  void displayImage();
  void displayImageFailure();
  void setMaxMinZoomScalesForCurrentBounds();
  const std::shared_ptr<ui::View>& captionView() const { return captionView_; }
  void setCaptionView(std::shared_ptr<ui::View> caption) { captionView_ = std::move(caption); }
  std::shared_ptr<QGPhotoBrowserPages> photoBrowser() const { return photoBrowser_.lock(); }
  void setPhotoBrowser(std::weak_ptr<QGPhotoBrowserPages> browser) { photoBrowser_ = std::move(browser); }

  const std::shared_ptr<QGTapDetectingView>& tapView() const { return tapView_; }
  const std::shared_ptr<QGTapDetectingImageView>& photoImageView() const { return photoImageView_; }
  const std::shared_ptr<ui::ActivityIndicatorView>& spinner() const { return spinner_; }

  void layoutSubviews() override;

  std::shared_ptr<ui::View> viewForZoomingInScrollView(ui::ScrollView& scrollView) override;
  void scrollViewWillBeginDragging(ui::ScrollView& scrollView) override;
  void scrollViewWillBeginZooming(ui::ScrollView& scrollView, ui::View* view) override;
  void scrollViewDidEndDraggingWillDecelerate(ui::ScrollView& scrollView, bool decelerate) override;

  void viewSingleTapDetected(QGTapDetectingView& view, const ui::Touch& touch) override;
  void viewDoubleTapDetected(QGTapDetectingView& view, const ui::Touch& touch) override;
  void imageViewSingleTapDetected(QGTapDetectingImageView& view, const ui::Touch& touch) override;
  void imageViewDoubleTapDetected(QGTapDetectingImageView& view, const ui::Touch& touch) override;

 private:
  void build();
  void handleSingleTap();
  void handleDoubleTap(gfx::Point touchPoint);
  // Places the image view's (scaled) frame at `origin`.
  void placeImageView(gfx::Point origin);

  std::weak_ptr<QGPhotoBrowserPages> photoBrowser_;
  std::shared_ptr<QGPhotoProtocol> photo_;
  std::shared_ptr<ui::View> captionView_;
  std::shared_ptr<QGTapDetectingView> tapView_;
  std::shared_ptr<QGTapDetectingImageView> photoImageView_;
  std::shared_ptr<ui::ActivityIndicatorView> spinner_;
};
