#pragma once
// The older popover panels. JWBaseSettingView is a stretchable popover background whose pointer
// stands under the tool bar button that opened it (type 1, 2 or 3). On it: the font panel
// (font size, paragraph spacing and underline rows of JWSegmentControl, and a brightness row)
// and the skin panel (night or day). The panels read the settings once, when they are made,
// and change nothing themselves: every control reports to the delegate. Main thread only.
#include <cstdint>
#include <memory>
#include <string>

#include "OlderPanels/Panels/JWSegmentControl.h"
#include "ui/ImageView.h"
#include "ui/Label.h"
#include "ui/Slider.h"
#include "ui/View.h"

class JWBaseSettingView : public ui::View {
 public:
  explicit JWBaseSettingView(const gfx::Rect& frame);

  int64_t settingViewType() const { return settingViewType_; }
  void setSettingViewType(int64_t type);
  // 30 x 15 at the bottom: x = width / 2 - 95 (type 1), - 20 (type 2), + 0 (type 3); no frame
  // for another type.
  gfx::Rect makePointerFrame() const;
  void layoutSubviews() override;

  const std::shared_ptr<ui::ImageView>& bgView() const { return bgView_; }
  const std::shared_ptr<ui::ImageView>& pointerView() const { return pointerView_; }

 protected:
  // Builds the background and the pointer; subclasses call it first.
  void buildBase();

 private:
  std::shared_ptr<ui::ImageView> bgView_;
  std::shared_ptr<ui::ImageView> pointerView_;
  int64_t settingViewType_ = 0;
};

class BrightControlViewDelegate {
 public:
  virtual ~BrightControlViewDelegate() = default;
  virtual void brightnessChanged(ui::Slider& slider) = 0;
};

// A brightness slider (40 to 100, starting at the stored percent) between a small and a large
// sun.
class BrightControlView : public ui::View {
 public:
  explicit BrightControlView(const gfx::Rect& frame);
  static std::shared_ptr<BrightControlView> create(const gfx::Rect& frame);
  // The delegate hears every value change of the slider.
  void setDelegate(std::weak_ptr<BrightControlViewDelegate> delegate);
  void layoutSubviews() override;
  const std::shared_ptr<ui::Slider>& brightSlider() const { return brightSlider_; }

 private:
  void build();
  std::shared_ptr<ui::ImageView> bgView_, brightSmallView_, brightLargeView_;
  std::shared_ptr<ui::Slider> brightSlider_;
  std::weak_ptr<BrightControlViewDelegate> delegate_;
  int sliderAction_ = 0;
};

// What the font panel's delegate hears: the segment rows (tags 1 font size, 2 paragraph
// spacing, 3 underline) and the brightness row.
class JWFontSettingViewDelegate : public JWSegmentControlDelegate, public BrightControlViewDelegate {};

class JWFontSettingView : public JWBaseSettingView {
 public:
  static constexpr double kRowHeight = 33;
  explicit JWFontSettingView(const gfx::Rect& frame);
  static std::shared_ptr<JWFontSettingView> create(const gfx::Rect& frame);

  // Becomes the delegate of the three rows and of the brightness row.
  void setDelegate(std::weak_ptr<JWFontSettingViewDelegate> delegate);
  // The rows' selections for the current settings.
  static uint64_t getFontIndexAtFontType();
  static uint64_t getParaIndexAtParaType();
  static uint64_t getLineIndexAtLineType();
  void setSegmentButtonView();
  void setSegmentButtonLabel(int64_t tag);
  void layoutSubviews() override;

  const std::shared_ptr<JWSegmentControl>& fontSegmentControl() const { return fontSegmentControl_; }
  const std::shared_ptr<JWSegmentControl>& paragraphControl() const { return paragraphControl_; }
  const std::shared_ptr<JWSegmentControl>& lineSegmentControl() const { return lineSegmentControl_; }
  const std::shared_ptr<BrightControlView>& brightControl() const { return brightControl_; }

 private:
  void build();
  std::shared_ptr<JWSegmentControl> fontSegmentControl_, paragraphControl_, lineSegmentControl_;
  std::shared_ptr<BrightControlView> brightControl_;
  std::vector<std::shared_ptr<ui::ImageView>> sizeIcons_;
  std::vector<std::shared_ptr<ui::Label>> labels_;
  std::weak_ptr<JWFontSettingViewDelegate> delegate_;
};

// Night or day, in one two-segment row (tag 3) that opens with neither selected.
class JWSkinSettingView : public JWBaseSettingView {
 public:
  explicit JWSkinSettingView(const gfx::Rect& frame);
  static std::shared_ptr<JWSkinSettingView> create(const gfx::Rect& frame);
  void setDelegate(std::weak_ptr<JWSegmentControlDelegate> delegate);
  // Always false: the row starts with no segment selected.
  static bool isNeightTheme() { return false; }
  void setSegmentButtonLabel();
  void layoutSubviews() override;
  const std::shared_ptr<JWSegmentControl>& nightThemeSegmentControl() const { return nightThemeSegmentControl_; }

 private:
  void build();
  std::shared_ptr<JWSegmentControl> nightThemeSegmentControl_;
};
