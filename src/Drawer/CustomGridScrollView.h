#pragma once
// The grid's scroll view: reports touch down and touch end (points in its own coordinates) to
// its touch delegate, swallows double taps, and paints a coloured band behind the content
// from `bodyOriY` down. Main thread only.
#include <memory>

#include "gfx/Color.h"
#include "ui/ScrollView.h"

class CustomGridScrollViewDelegate {
 public:
  virtual ~CustomGridScrollViewDelegate() = default;
  virtual void customGridScrollViewTouchBeginAtPoint(gfx::Point point) = 0;
  // A touch ended or was cancelled.
  virtual void customGridScrollViewTouchCancelAtPoint(gfx::Point point) = 0;
};

class CustomGridScrollView : public ui::ScrollView {
 public:
  explicit CustomGridScrollView(const gfx::Rect& frame = {});

  // Held weakly.
  void setTouchEventDelegte(std::weak_ptr<CustomGridScrollViewDelegate> d) { touchEventDelegte_ = std::move(d); }
  std::shared_ptr<CustomGridScrollViewDelegate> touchEventDelegte() const { return touchEventDelegte_.lock(); }
  gfx::Color bodyColor() const { return bodyColor_; }
  void setBodyColor(const gfx::Color& c);
  double bodyOriY() const { return bodyOriY_; }
  void setBodyOriY(double y);
  const std::shared_ptr<ui::View>& bodyBGView() const { return bodyBGView_; }

  void layoutSubviews() override;
  void setContentSize(gfx::Size size) override;
  void touchesBegan(const ui::TouchSet& touches, const ui::Event& event) override;
  void touchesEnded(const ui::TouchSet& touches, const ui::Event& event) override;
  void touchesCancelled(const ui::TouchSet& touches, const ui::Event& event) override;
  void didMoveToSuperview() override;

 private:
  void placeBand();
  std::shared_ptr<ui::View> bodyBGView_;
  std::weak_ptr<CustomGridScrollViewDelegate> touchEventDelegte_;
  gfx::Color bodyColor_ = gfx::Color::clear();
  double bodyOriY_ = 0;
  bool bandAdded_ = false;
};
