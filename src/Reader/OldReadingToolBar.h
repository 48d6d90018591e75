#pragma once
// The reading menu's tool bar at the foot of the screen, 57 points high: four buttons, left to
// right "目录" (contents), "缓存" (caching), day or night, "设置" (settings), each with its
// image above its title, on black. Main thread only.
#include <memory>

#include "ui/Button.h"
#include "ui/View.h"

// What the tool bar tells the reading screen (one call per button).
class OldReadingToolBarDelegate {
 public:
  virtual ~OldReadingToolBarDelegate() = default;
  virtual void oldReadingContentClicked() = 0;
  virtual void oldReadingSwapClicked() = 0;
  virtual void oldReadingLightModeClicked() = 0;
  virtual void oldReadingSettingClicked() = 0;
};

class OldReadingToolBar : public ui::View {
 public:
  static constexpr double kHeight = 57;
  explicit OldReadingToolBar(const gfx::Rect& frame);
  // The tool bar with its buttons.
  static std::shared_ptr<OldReadingToolBar> create(const gfx::Rect& frame);

  void setDelegate(std::weak_ptr<OldReadingToolBarDelegate> delegate) { delegate_ = std::move(delegate); }
  void setToolBarHidden(bool hidden) { setHidden(hidden); }
  void setToolBarUserInteraction(bool on) { setUserInteractionEnabled(on); }
  // The day/night button offers day ("白天") in night mode, night ("夜间") otherwise.
  void setNeightModeIcon();
  void requestAdjustTheme() { setNeightModeIcon(); }
  void layoutSubviews() override;

  void contentClicked();
  void swapClicked();
  void lightModeClicked();
  void settingClicked();

  const std::shared_ptr<ui::Button>& contentBtn() const { return contentBtn_; }
  const std::shared_ptr<ui::Button>& swapBtn() const { return swapBtn_; }
  const std::shared_ptr<ui::Button>& lightModeBtn() const { return lightModeBtn_; }
  const std::shared_ptr<ui::Button>& settingBtn() const { return settingBtn_; }

 private:
  void build();
  std::shared_ptr<ui::Button> makeButton(const char* title, const char* normal, const char* highlighted,
                                         void (OldReadingToolBar::*action)());

  std::shared_ptr<ui::Button> contentBtn_, swapBtn_, lightModeBtn_, settingBtn_;
  std::weak_ptr<OldReadingToolBarDelegate> delegate_;
};
