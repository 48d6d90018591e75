#pragma once
// The AS floating panels of the older reading screen: a base with a stretched background
// (setting type 0 "setting_tool_bg", any other "setting_tool_right_bg"), the font panel (three
// preset sizes or two steps, by the font-size type, and a picker of fonts) and the brightness
// panel (a slider from 40 to 100 between two icons, and a picker of themes). A panel shows the
// settings as they are when it is made and reports every choice to its delegate. Main thread
// only.
#include <cstdint>
#include <memory>

#include "OlderPanels/Panels/XRItemPickerView.h"
#include "base/Notifications.h"
#include "ui/Button.h"
#include "ui/ImageView.h"
#include "ui/Slider.h"
#include "ui/View.h"

class ASFontSettingView;
class ASBrightSettingView;

class ASFontSettingViewDelegate : public virtual XRItemPickerViewDelegate {
 public:
  // 16, 19 or 22.
  virtual void asFontSettingViewFontSizeClicked(ASFontSettingView& view, int64_t size) = 0;
  // true a step up, false a step down.
  virtual void asFontSettingViewFontIncreased(ASFontSettingView& view, bool increased) = 0;
};

class ASBrightSettingViewDelegate : public virtual XRItemPickerViewDelegate {
 public:
  // The slider's value, 40 to 100.
  virtual void asBrightSettingViewBrightValue(ASBrightSettingView& view, double value) = 0;
};

class ASBaseSettingView : public ui::View {
 public:
  explicit ASBaseSettingView(const gfx::Rect& frame);
  int64_t settingType() const { return settingType_; }
  void setSettingType(int64_t type);
  void layoutSubviews() override;
  const std::shared_ptr<ui::ImageView>& bgView() const { return bgView_; }

 protected:
  void buildBase();

 private:
  std::shared_ptr<ui::ImageView> bgView_;
  int64_t settingType_ = 0;
};

class ASFontSettingView : public ASBaseSettingView {
 public:
  explicit ASFontSettingView(const gfx::Rect& frame);
  static std::shared_ptr<ASFontSettingView> create(const gfx::Rect& frame);

  // Also the font picker's delegate.
  void setDelegate(std::weak_ptr<ASFontSettingViewDelegate> delegate);
  std::shared_ptr<ASFontSettingViewDelegate> delegate() const { return delegate_.lock(); }
  void initFontSection();
  void setBtnColor();
  void initFontBtnStatus();
  // Sets the increase button and enables the decrease button (and the other way round).
  void setIncreaseBtnEnable(bool enable);
  void setDecreaseBtnEnable(bool enable);
  // Tags 1 to 3 the presets, 4 up, 5 down.
  void fontButtonClicked(ui::Button& sender);
  void resourceDownloadFinished();
  void layoutSubviews() override;

  const std::shared_ptr<ui::Button>& smallFontButton() const { return smallFontButton_; }
  const std::shared_ptr<ui::Button>& mediumFontButton() const { return mediumFontButton_; }
  const std::shared_ptr<ui::Button>& largeFontButton() const { return largeFontButton_; }
  const std::shared_ptr<ui::Button>& increaseBtn() const { return increaseBtn_; }
  const std::shared_ptr<ui::Button>& decreaseBtn() const { return decreaseBtn_; }
  const std::shared_ptr<XRItemPickerView>& fontPicker() const { return fontPicker_; }
  const std::shared_ptr<ui::View>& focView() const { return focView_; }

 private:
  void build();
  std::shared_ptr<ui::Button> smallFontButton_, mediumFontButton_, largeFontButton_, increaseBtn_, decreaseBtn_;
  std::shared_ptr<XRItemPickerView> fontPicker_;
  std::shared_ptr<ui::View> focView_, lineView_;
  std::weak_ptr<ASFontSettingViewDelegate> delegate_;
  base::Observation downloadObservation_;
};

class ASBrightSettingView : public ASBaseSettingView {
 public:
  explicit ASBrightSettingView(const gfx::Rect& frame);
  static std::shared_ptr<ASBrightSettingView> create(const gfx::Rect& frame);

  // Also the theme picker's delegate.
  void setDelegate(std::weak_ptr<ASBrightSettingViewDelegate> delegate);
  std::shared_ptr<ASBrightSettingViewDelegate> delegate() const { return delegate_.lock(); }
  void brightValuedChanged(ui::Slider& slider);
  void layoutSubviews() override;

  const std::shared_ptr<ui::Slider>& brightSlider() const { return brightSlider_; }
  const std::shared_ptr<XRItemPickerView>& themePicker() const { return themePicker_; }

 private:
  void build();
  std::shared_ptr<ui::Slider> brightSlider_;
  std::shared_ptr<ui::ImageView> brightLeftView_, brightRightView_;
  std::shared_ptr<ui::View> lineView_;
  std::shared_ptr<XRItemPickerView> themePicker_;
  std::weak_ptr<ASBrightSettingViewDelegate> delegate_;
};
