#pragma once
// The container of the vertical-scroll turn mode: the three page views of the reading
// screen's ring stacked one above the other in a scroll view three page heights tall, over
// the theme's background, with one status line (time and percent) for all pages at the
// foot. The reading controller is the scroll view's delegate and recentres the ring as the
// offset nears either end. Main thread only.
#include <memory>
#include <optional>
#include <string>

#include "Reader/XRReadingInfoView.h"
#include "ui/ImageView.h"
#include "ui/ScrollView.h"
#include "ui/View.h"

class XRReadingView;

class ScrollTextView : public ui::View {
 public:
  static constexpr double kInfoHeight = 22;

  explicit ScrollTextView(const gfx::Rect& frame);
  // Builds the background, the scroll view and the status line, then applies updateView.
  static std::shared_ptr<ScrollTextView> create(const gfx::Rect& frame);

  void layoutSubviews() override;
  // The status line's colour, then the background: the night theme's colour in night mode,
  // else the current theme's colour or picture.
  void updateView();
  void updateTextColor();

  void setContentSize(gfx::Size size);
  gfx::Size contentSize() const;
  // Keeps a drag or a flick in progress going from the new offset.
  void setContentOffset(gfx::Point offset);
  gfx::Point contentOffset() const;
  void setContentInset(const gfx::EdgeInsets& insets);
  gfx::EdgeInsets contentInset() const;

  void addTextView(const std::shared_ptr<XRReadingView>& page);
  void removeAllTextView();

  void setDelegate(std::weak_ptr<ui::ScrollViewDelegate> delegate);
  std::shared_ptr<ui::ScrollViewDelegate> delegate() const { return delegate_.lock(); }

  // Posts "percentChanged" and shows the percent as "12.50 %"; the section text is not shown.
  void setSectionStr(const std::string& section, float percent);
  // Nothing for null.
  void setCurTime(const std::optional<std::string>& time);

  const std::shared_ptr<ui::ImageView>& bgView() const { return bgView_; }
  const std::shared_ptr<ui::ScrollView>& scrollView() const { return scrollView_; }
  const std::shared_ptr<XRReadingInfoView>& readingInfoView() const { return readingInfoView_; }

 private:
  void build();

  std::shared_ptr<ui::ImageView> bgView_;
  std::shared_ptr<ui::ScrollView> scrollView_;
  std::shared_ptr<XRReadingInfoView> readingInfoView_;
  std::weak_ptr<ui::ScrollViewDelegate> delegate_;
};
