/*
 * Each page is a zoomable scroll view holding a black tap-catching backdrop, the photo's image
 * view and a spinner, and the page itself is the delegate for all three. The browser gives a page
 * a photo with setPhoto. displayImage then asks the browser for the image and either shows it with
 * fitted zoom limits or leaves the spinner running until it is called again. layoutSubviews keeps
 * the zoomed image centred on any side that is smaller than the page. A single tap toggles the
 * bars only after a delay that a following double tap cancels, and the caption bar reports its
 * height from its label's wrapped text.
 */
#include "OlderPanels/Gallery/QGZoomingScrollView.h"

#include <cmath>

#include "base/RunLoop.h"
#include "ui/Screen.h"

// ------------------------------------------------------------------------------- caption bar

std::shared_ptr<QGCaptionView> QGCaptionView::create(const std::shared_ptr<QGPhotoProtocol>& photo) {
  auto view = std::make_shared<QGCaptionView>(photo);
  // create adds the label to the view; a QGCaptionView built directly with the constructor leaves
  // its label out of the view tree.
  view->addSubview(view->label_);
  return view;
}

QGCaptionView::QGCaptionView(std::shared_ptr<QGPhotoProtocol> photo)
    : ui::View(gfx::Rect(0, 0, 320, 44)), photo_(std::move(photo)) {
  setOpaque(false);
  setBackgroundColor(gfx::Color::white(0.25, 0.5));
  setAutoresizingMask(ui::AutoresizingFlexibleWidth | ui::AutoresizingFlexibleTopMargin |
                      ui::AutoresizingFlexibleLeftMargin | ui::AutoresizingFlexibleRightMargin);
  // The label is inset 10 points on each side, which matches the 20 that sizeThatFits takes off
  // the width.
  label_ = std::make_shared<ui::Label>(gfx::Rect(10, 0, bounds().width() - 20, bounds().height()));
  label_->setAutoresizingMask(ui::AutoresizingFlexibleWidth | ui::AutoresizingFlexibleHeight);
  label_->setBackgroundColor(gfx::Color::clear());
  label_->setTextAlignment(gfx::TextAlignment::Center);
  label_->setLineBreakMode(gfx::LineBreakMode::WordWrap);
  // Zero lines means unlimited wrapping, which sizeThatFits turns into a height limit of 9999.
  label_->setNumberOfLines(0);
  label_->setTextColor(gfx::Color::white());
  label_->setShadowColor(gfx::Color::black());
  label_->setShadowOffset({1, 1});
  label_->setFont(gfx::Font::systemFont(15));
  std::optional<std::string> caption;
  // A photo with no caption, or an empty one, gets a single space, so the label keeps one line of
  // text to measure.
  if (photo_ && photo_->respondsToCaption()) caption = photo_->caption();
  label_->setText(caption && !caption->empty() ? *caption : " ");
}

gfx::Size QGCaptionView::sizeThatFits(gfx::Size size) const {
  const int lines = label_->numberOfLines();
  // Example: with zero lines and a width of 320, the text is measured within 300 by 9999; if it
  // wraps to two lines of 18 points, the result is 320 by 56.
  const double limit = lines == 0 ? 9999 : label_->font().lineHeight() * lines;
  gfx::TextStyle style;
  style.lineBreakMode = label_->lineBreakMode();
  const gfx::Size text = label_->font().measure(label_->text(), {size.width - 20, limit}, style);
  return {size.width, text.height + 20};
}

// ------------------------------------------------------------------------------- the page

std::shared_ptr<QGZoomingScrollView> QGZoomingScrollView::create(const std::shared_ptr<QGPhotoBrowserPages>& browser) {
  auto page = std::make_shared<QGZoomingScrollView>();
  // The browser is held weakly; once it is gone, the page gets no image and sends no control
  // calls.
  page->photoBrowser_ = browser;
  page->build();
  return page;
}

QGZoomingScrollView::QGZoomingScrollView() = default;

void QGZoomingScrollView::build() {
  // build runs from create once make_shared has produced the owning pointer that shared() returns
  // here; the tap views receive the page only as a weak delegate.
  auto self = std::static_pointer_cast<QGZoomingScrollView>(shared());
  // The backdrop fills the page behind the image, so a tap outside the photo still reaches the
  // page.
  tapView_ = std::make_shared<QGTapDetectingView>(bounds());
  tapView_->setTapDelegate(std::static_pointer_cast<QGTapDetectingViewDelegate>(self));
  tapView_->setAutoresizingMask(ui::AutoresizingFlexibleWidth | ui::AutoresizingFlexibleHeight);
  tapView_->setBackgroundColor(gfx::Color::black());
  addSubview(tapView_);

  // It starts with an empty frame; displayImage sizes it to the image.
  photoImageView_ = std::make_shared<QGTapDetectingImageView>(gfx::Rect());
  photoImageView_->setTapDelegate(std::static_pointer_cast<QGTapDetectingImageViewDelegate>(self));
  photoImageView_->setContentMode(ui::ContentMode::Center);
  photoImageView_->setBackgroundColor(gfx::Color::black());
  addSubview(photoImageView_);

  spinner_ = std::make_shared<ui::ActivityIndicatorView>(ui::ActivityIndicatorStyle::WhiteLarge);
  spinner_->setHidesWhenStopped(true);
  spinner_->setAutoresizingMask(ui::AutoresizingFlexibleTopMargin | ui::AutoresizingFlexibleLeftMargin |
                                ui::AutoresizingFlexibleBottomMargin | ui::AutoresizingFlexibleRightMargin);
  addSubview(spinner_);

  setBackgroundColor(gfx::Color::black());
  setDelegate(std::static_pointer_cast<ui::ScrollViewDelegate>(self));
  setShowsHorizontalScrollIndicator(false);
  setShowsVerticalScrollIndicator(false);
  setDecelerationRate(kDecelerationFast);
  setAutoresizingMask(ui::AutoresizingFlexibleWidth | ui::AutoresizingFlexibleHeight);
}

void QGZoomingScrollView::setPhoto(const std::shared_ptr<QGPhotoProtocol>& photo) {
  // The old image must be cleared first, because displayImage returns early while an image is set;
  // without this step a reused page would keep showing its previous photo.
  photoImageView_->setImage(gfx::Image());
  photo_ = photo;
  displayImage();
}

void QGZoomingScrollView::prepareForReuse() {
  // After this the page holds no photo, image or caption, and the caption view is taken out of
  // whatever view it was added to.
  photo_.reset();
  photoImageView_->setImage(gfx::Image());
  if (captionView_) captionView_->removeFromSuperview();
  captionView_.reset();
}

void QGZoomingScrollView::displayImage() {
  // This returns early when there is no photo, or when an image is already shown.
  if (!photo_ || !photoImageView_->image().isEmpty()) return;
  // Zoom is reset to 1 and the content is emptied before the frame is set, so the frame and the
  // content size are in unscaled image points.
  setMaximumZoomScale(1);
  setMinimumZoomScale(1);
  setZoomScale(1);
  setContentSize({0, 0});
  gfx::Image image;
  // An empty image means the browser has started loading it; the spinner runs until displayImage
  // is called again.
  if (auto browser = photoBrowser()) image = browser->imageForPhoto(photo_);
  if (!image.isEmpty()) {
    spinner_->stopAnimating();
    photoImageView_->setImage(image);
    photoImageView_->setHidden(false);
    // The transform is reset so that a scale left over from an earlier zoom does not distort the
    // new frame.
    photoImageView_->setTransform(gfx::AffineTransform::identity());
    photoImageView_->setFrame({0, 0, image.size().width, image.size().height});
    setContentSize(image.size());
    setMaxMinZoomScalesForCurrentBounds();
  } else {
    photoImageView_->setHidden(true);
    spinner_->startAnimating();
  }
  setNeedsLayout();
}

// This only stops the spinner; the image view stays hidden, which leaves a black page.
void QGZoomingScrollView::displayImageFailure() { spinner_->stopAnimating(); }

void QGZoomingScrollView::setMaxMinZoomScalesForCurrentBounds() {
  setMaximumZoomScale(1);
  setMinimumZoomScale(1);
  setZoomScale(1);
  // With no image, or an image view of zero size, the scales stay at 1.
  if (photoImageView_->image().isEmpty()) return;
  const gfx::Size page = bounds().size;
  const gfx::Size image = photoImageView_->bounds().size;
  if (image.width <= 0 || image.height <= 0) return;
  // Example: a 640 by 480 image on a 320 by 480 page gives xScale 0.5 and yScale 1, so minScale is
  // 0.5. A 200 by 100 image gives scales above 1 on both sides, so minScale is 1. A 400 by 100
  // image gives 0.8 and 4.8, so minScale is 0.8.
  const double xScale = page.width / image.width;
  const double yScale = page.height / image.height;
  // An image smaller than the page is never enlarged.
  const double minScale = xScale > 1 && yScale > 1 ? 1 : std::min(xScale, yScale);
  const double screenScale = ui::Screen::main().scale();
  // Examples: a screen scale of 1 gives a maximum of 2, and a scale of 2 gives 1. A scale of 3
  // gives 0.667, which a minScale of 0.8 then raises to 0.8, so that image cannot zoom at all.
  double maxScale = 2 / (screenScale > 0 ? screenScale : 1);
  // Above a screen scale of 2 the quotient falls below the fitted size: zooming in never
  // shows less than the whole photo.
  maxScale = std::max(maxScale, minScale);
  setMaximumZoomScale(maxScale);
  setMinimumZoomScale(minScale);
  setZoomScale(minScale);
  // The image is first placed at the origin; layoutSubviews then centres it.
  placeImageView({0, 0});
  setNeedsLayout();
}

void QGZoomingScrollView::placeImageView(gfx::Point origin) {
  const gfx::Size size = photoImageView_->bounds().size;
  const double s = zoomScale();
  // The centre comes from the zoomed size. Example: an image 640 wide at zoom 0.5 with origin x 0
  // gets a centre x of 160.
  photoImageView_->setCenter({origin.x + size.width * s / 2, origin.y + size.height * s / 2});
}

void QGZoomingScrollView::layoutSubviews() {
  // The backdrop follows the bounds, which move with the scroll offset, so it always covers the
  // visible area.
  tapView_->setFrame(bounds());
  if (!spinner_->isHidden()) {
    spinner_->setCenter(
        {std::floor(bounds().width() / 2) + bounds().minX(), std::floor(bounds().height() / 2) + bounds().minY()});
  }
  ui::ScrollView::layoutSubviews();
  const gfx::Size page = bounds().size;
  const gfx::Rect frame = photoImageView_->frame();
  gfx::Point origin = frame.origin;
  // A side smaller than the page is centred, and a larger side sits at 0 so that scrolling reaches
  // both edges. Example: a frame height of 240 on a page 480 tall gives a y of 120.
  origin.x = frame.width() < page.width ? std::floor((page.width - frame.width()) / 2) : 0;
  origin.y = frame.height() < page.height ? std::floor((page.height - frame.height()) / 2) : 0;
  // The image view moves only when the computed origin differs from its current one.
  if (origin != frame.origin) placeImageView(origin);
}

// Pinch and double-tap zooming scale the image view, not the backdrop.
std::shared_ptr<ui::View> QGZoomingScrollView::viewForZoomingInScrollView(ui::ScrollView&) { return photoImageView_; }

void QGZoomingScrollView::scrollViewWillBeginDragging(ui::ScrollView&) {
  // Dragging or zooming a page stops any pending hide of the bars; ending a drag schedules the
  // hide again.
  if (auto b = photoBrowser()) b->cancelControlHiding();
}

void QGZoomingScrollView::scrollViewWillBeginZooming(ui::ScrollView&, ui::View*) {
  if (auto b = photoBrowser()) b->cancelControlHiding();
}

void QGZoomingScrollView::scrollViewDidEndDraggingWillDecelerate(ui::ScrollView&, bool) {
  if (auto b = photoBrowser()) b->hideControlsAfterDelay();
}

void QGZoomingScrollView::handleSingleTap() {
  std::weak_ptr<QGPhotoBrowserPages> weak = photoBrowser_;
  // The toggle is queued for 0.2 s with the browser pointer as its key, so a double tap within
  // that time can cancel it. The weak capture means a browser that has closed is neither kept
  // alive nor called.
  base::RunLoop::main().performAfter(photoBrowser().get(), kSingleTapDelay, [weak] {
    if (auto b = weak.lock()) b->toggleControls();
  });
}

void QGZoomingScrollView::handleDoubleTap(gfx::Point touchPoint) {
  auto browser = photoBrowser();
  // The single tap that came first never toggles.
  base::RunLoop::main().cancelPerforms(browser.get());
  // At maximum zoom, a double tap goes back to the fitted scale; otherwise it zooms into a 1-point
  // rect at the tap.
  if (zoomScale() == maximumZoomScale())
    setZoomScale(minimumZoomScale(), true);
  else
    zoomToRect({touchPoint.x, touchPoint.y, 1, 1}, true);
  // After zooming, the bars are scheduled to hide again.
  if (browser) browser->hideControlsAfterDelay();
}

void QGZoomingScrollView::viewSingleTapDetected(QGTapDetectingView&, const ui::Touch&) { handleSingleTap(); }
void QGZoomingScrollView::imageViewSingleTapDetected(QGTapDetectingImageView&, const ui::Touch&) { handleSingleTap(); }

// The point is taken in the coordinates of the view that was tapped.
void QGZoomingScrollView::viewDoubleTapDetected(QGTapDetectingView& view, const ui::Touch& touch) {
  handleDoubleTap(touch.locationInView(&view));
}

void QGZoomingScrollView::imageViewDoubleTapDetected(QGTapDetectingImageView& view, const ui::Touch& touch) {
  handleDoubleTap(touch.locationInView(&view));
}
