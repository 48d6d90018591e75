#pragma once
// The reading screen's settings panel, shown in a pop-up above the tool bar: brightness
// slider between two suns, smaller and bigger font, four layout presets, two turn modes
// ("仿真" curl, "平移" slide) and four background themes. It changes no setting itself: every
// control reports to its delegate. Main thread only.
#include <cstdint>
#include <memory>

#include "ReadCore/Config/XRTurnPageAnimation.h"
#include "ui/Button.h"
#include "ui/Slider.h"
#include "ui/View.h"

class OldReadingSettingView;

// What the settings panel tells the reading screen.
class OldReadingSettingViewDelegate {
 public:
  virtual ~OldReadingSettingViewDelegate() = default;
  // The slider's value, 40 to 100.
  virtual void oldReadingSettingViewBrightValue(OldReadingSettingView& view, double value) = 0;
  // YES bigger, NO smaller.
  virtual void oldReadingSettingViewFontIncreased(OldReadingSettingView& view, bool increased) = 0;
  // Layout style 1 to 4.
  virtual void oldReadingSettingViewLayoutStyleSelected(OldReadingSettingView& view, int64_t style) = 0;
  // Turn mode 2 (curl) or 1 (slide).
  virtual void oldReadingSettingViewPageAnimationSelected(OldReadingSettingView& view, XRTurnPageAnimation mode) = 0;
  // Theme item 0 to 3 (the theme index less one).
  virtual void oldReadingSettingViewItemClickedAtIndex(OldReadingSettingView& view, int64_t item) = 0;
};

class OldReadingSettingView : public ui::View {
 public:
  static constexpr double kHeight = 296;
  explicit OldReadingSettingView(const gfx::Rect& frame);
  // Builds the controls and selects the current settings.
  static std::shared_ptr<OldReadingSettingView> create(const gfx::Rect& frame);

  void setDelegate(std::weak_ptr<OldReadingSettingViewDelegate> delegate) { delegate_ = std::move(delegate); }
  void layoutSubviews() override;

  void brightSunBtnClick(ui::Control& sender);
  void brightProgressViewSlider(ui::Control& sender);
  void fontBtnClick(ui::Control& sender);
  void typesetBtnClick(ui::Control& sender);
  void styleReadBtnClick(ui::Control& sender);
  void styleBackgroundBtnClick(ui::Control& sender);
  // The bigger button takes the flag and the smaller one is enabled; the other way round.
  void setIncreaseBtnEnable(bool on);
  void setDecreaseBtnEnable(bool on);

  const std::shared_ptr<ui::Slider>& brightProgressView() const { return brightProgressView_; }
  const std::shared_ptr<ui::Button>& fontSmallBtn() const { return fontSmallBtn_; }
  const std::shared_ptr<ui::Button>& fontBigBtn() const { return fontBigBtn_; }
  const std::shared_ptr<ui::Button>& typesetTogetherBtn() const { return typesetTogetherBtn_; }
  const std::shared_ptr<ui::Button>& typesetModerateBtn() const { return typesetModerateBtn_; }
  const std::shared_ptr<ui::Button>& typesetLooselyBtn() const { return typesetLooselyBtn_; }
  const std::shared_ptr<ui::Button>& typesetOriginalBtn() const { return typesetOriginalBtn_; }
  const std::shared_ptr<ui::Button>& styleReadSimulatedBtn() const { return styleReadSimulatedBtn_; }
  const std::shared_ptr<ui::Button>& styleReadTranslationBtn() const { return styleReadTranslationBtn_; }
  const std::shared_ptr<ui::Button>& styleBackgroundWhiteBtn() const { return styleBackgroundWhiteBtn_; }
  const std::shared_ptr<ui::Button>& styleBackgroundYellowBtn() const { return styleBackgroundYellowBtn_; }
  const std::shared_ptr<ui::Button>& styleBackgroundBlueBtn() const { return styleBackgroundBlueBtn_; }
  const std::shared_ptr<ui::Button>& styleBackgroundGreenBtn() const { return styleBackgroundGreenBtn_; }
  const std::shared_ptr<ui::Button>& lastTypesetBtn() const { return lastTypesetBtn_; }
  const std::shared_ptr<ui::Button>& lastStyleReadBtn() const { return lastStyleReadBtn_; }
  const std::shared_ptr<ui::Button>& lastStyleBackgroundBtn() const { return lastStyleBackgroundBtn_; }

 private:
  void build();
  std::shared_ptr<ui::Button> button(int tag, void (OldReadingSettingView::*action)(ui::Control&));
  // A radio group's choice: the earlier choice takes touches again, the new one is selected and takes none.
  static void choose(std::shared_ptr<ui::Button>& last, const std::shared_ptr<ui::Button>& chosen);
  std::shared_ptr<ui::Button> byTag(int tag) const;
  template <class F>
  void tell(F call) {
    if (auto d = delegate_.lock()) call(*d);
  }

  std::shared_ptr<ui::Button> brightSmallSunBtn_, brightBigSunBtn_;
  std::shared_ptr<ui::Slider> brightProgressView_;
  std::shared_ptr<ui::Button> fontSmallBtn_, fontBigBtn_;
  std::shared_ptr<ui::Button> typesetTogetherBtn_, typesetModerateBtn_, typesetLooselyBtn_, typesetOriginalBtn_;
  std::shared_ptr<ui::Button> lastTypesetBtn_;
  std::shared_ptr<ui::Button> styleReadSimulatedBtn_, styleReadTranslationBtn_;
  std::shared_ptr<ui::Button> lastStyleReadBtn_;
  std::shared_ptr<ui::Button> styleBackgroundWhiteBtn_, styleBackgroundYellowBtn_, styleBackgroundBlueBtn_,
      styleBackgroundGreenBtn_;
  std::shared_ptr<ui::Button> lastStyleBackgroundBtn_;
  std::weak_ptr<OldReadingSettingViewDelegate> delegate_;
};
