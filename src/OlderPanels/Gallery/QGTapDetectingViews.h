#pragma once
// A view and an image view that report single, double and triple taps (by the touch's tap
// count, on its end) to a delegate; the end of the touch then goes on up the responder chain.
// A double tap also delivers the single tap before it: a delegate that wants only one of them
// waits (see QGZoomingScrollView). Main thread only.
#include <memory>

#include "ui/ImageView.h"
#include "ui/Touch.h"

class QGTapDetectingView;
class QGTapDetectingImageView;

class QGTapDetectingViewDelegate {
 public:
  virtual ~QGTapDetectingViewDelegate() = default;
  virtual void viewSingleTapDetected(QGTapDetectingView& /*view*/, const ui::Touch& /*touch*/) {}
  virtual void viewDoubleTapDetected(QGTapDetectingView& /*view*/, const ui::Touch& /*touch*/) {}
  virtual void viewTripleTapDetected(QGTapDetectingView& /*view*/, const ui::Touch& /*touch*/) {}
};

class QGTapDetectingImageViewDelegate {
 public:
  virtual ~QGTapDetectingImageViewDelegate() = default;
  virtual void imageViewSingleTapDetected(QGTapDetectingImageView& /*view*/, const ui::Touch& /*touch*/) {}
  virtual void imageViewDoubleTapDetected(QGTapDetectingImageView& /*view*/, const ui::Touch& /*touch*/) {}
  virtual void imageViewTripleTapDetected(QGTapDetectingImageView& /*view*/, const ui::Touch& /*touch*/) {}
};

class QGTapDetectingView : public ui::View {
 public:
  explicit QGTapDetectingView(const gfx::Rect& frame = {});
  void setTapDelegate(std::weak_ptr<QGTapDetectingViewDelegate> d) { tapDelegate_ = std::move(d); }
  void touchesEnded(const ui::TouchSet& touches, const ui::Event& event) override;
  void handleSingleTap(const ui::Touch& touch);
  void handleDoubleTap(const ui::Touch& touch);
  void handleTripleTap(const ui::Touch& touch);

 private:
  std::weak_ptr<QGTapDetectingViewDelegate> tapDelegate_;
};

class QGTapDetectingImageView : public ui::ImageView {
 public:
  explicit QGTapDetectingImageView(const gfx::Rect& frame = {});
  void setTapDelegate(std::weak_ptr<QGTapDetectingImageViewDelegate> d) { tapDelegate_ = std::move(d); }
  void touchesEnded(const ui::TouchSet& touches, const ui::Event& event) override;
  void handleSingleTap(const ui::Touch& touch);
  void handleDoubleTap(const ui::Touch& touch);
  void handleTripleTap(const ui::Touch& touch);

 private:
  std::weak_ptr<QGTapDetectingImageViewDelegate> tapDelegate_;
};
