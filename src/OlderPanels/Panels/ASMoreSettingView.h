#pragma once
// The AS "more" panel: rows of segmented choices (page-turn mode on a phone, layout style,
// font-size type) and, for an online book, the change-source, cache-chapters and
// rights-notice buttons. It preselects the current settings and reports every choice to its
// delegate, which applies it. Main thread only.
#include <cstdint>
#include <memory>

#include "OlderPanels/Panels/ASBaseSettingView.h"
#include "ReadCore/Config/XRTurnPageAnimation.h"
#include "ui/SegmentedControl.h"

class ASMoreSettingView;

class ASMoreSettingDelegate {
 public:
  virtual ~ASMoreSettingDelegate() = default;
  // 0 vertical scroll, 1 slide, 2 curl.
  virtual void settingViewPageAnimationSelected(ASMoreSettingView& view, XRTurnPageAnimation mode) = 0;
  // 1 to 4.
  virtual void settingViewLayoutStyleSelected(ASMoreSettingView& view, int64_t style) = 0;
  // 0 three preset sizes, 1 steps of 2 points.
  virtual void settingViewFontSizeType(ASMoreSettingView& view, int64_t type) = 0;
  virtual void changeSource() = 0;
  virtual void doSwapChapter() = 0;
  virtual void showRight() = 0;
};

class ASMoreSettingView : public ASBaseSettingView, public ui::SegmentedControlDelegate {
 public:
  static constexpr double kButtonSize = 47;

  explicit ASMoreSettingView(const gfx::Rect& frame);
  static std::shared_ptr<ASMoreSettingView> create(const gfx::Rect& frame);

  void setDelegate(std::weak_ptr<ASMoreSettingDelegate> delegate) { delegate_ = std::move(delegate); }
  std::shared_ptr<ASMoreSettingDelegate> delegate() const { return delegate_.lock(); }
  bool isOnline() const { return isOnline_; }
  void setIsOnline(bool online);

  void setPageAnimationSegmentControl();
  void setLayoutStyleSegmentControl();
  void setFontSizeTypeSegmentControl();
  void setOnlineBtnImg();
  void changeSourceClicked();
  void doSwapChapterClicked();
  void showRightClicked();
  void segmentedControlTouchedAtIndex(ui::SegmentedControl& control, int index) override;
  void layoutSubviews() override;

  // Null on a tablet.
  const std::shared_ptr<ui::SegmentedControl>& pageAnimationSegment() const { return pageAnimationSegment_; }
  const std::shared_ptr<ui::SegmentedControl>& layoutStyleSegment() const { return layoutStyleSegment_; }
  const std::shared_ptr<ui::SegmentedControl>& fontSizeTypeSegment() const { return fontSizeTypeSegment_; }
  const std::shared_ptr<ui::Button>& changeSourceBtn() const { return changeSourceBtn_; }
  const std::shared_ptr<ui::Button>& swapBtn() const { return swapBtn_; }
  const std::shared_ptr<ui::Button>& rightBtn() const { return rightBtn_; }

 private:
  void build();
  // Dresses a control with buttons titled by the keys, selecting `selected`.
  void dress(ui::SegmentedControl& control, const std::vector<const char*>& keys, int selected);
  std::shared_ptr<ui::SegmentedControl> pageAnimationSegment_, layoutStyleSegment_, fontSizeTypeSegment_;
  std::shared_ptr<ui::View> lineView_, lineView1_, lineView2_;
  std::shared_ptr<ui::Button> changeSourceBtn_, swapBtn_, rightBtn_;
  bool isOnline_ = true;
  std::weak_ptr<ASMoreSettingDelegate> delegate_;
};
