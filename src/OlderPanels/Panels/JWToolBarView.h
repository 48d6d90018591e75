#pragma once
// The older bottom tool bar of the reading screen: back, then a divider, then font,
// brightness, day or night and more, each an image button whose tap goes to the delegate.
// Its images follow night mode when they are assigned: at creation and on
// requestAdjustTheme. JWToolButtonView is an image button with a pressed highlight behind its
// icon, for bars of this kind. Main thread only.
#include <cstdint>
#include <memory>

#include "ui/Button.h"
#include "ui/ImageView.h"
#include "ui/View.h"

// The receiver of the bar's buttons (the reading screen).
class JWToolBarViewDelegate {
 public:
  virtual ~JWToolBarViewDelegate() = default;
  virtual void doBack() = 0;
  virtual void fontAction(ui::Button& sender) = 0;
  virtual void brightAction(ui::Button& sender) = 0;
  virtual void themeAction(ui::Button& sender) = 0;
  virtual void moreAction(ui::Button& sender) = 0;
};

class JWToolBarView : public ui::View {
 public:
  static constexpr double kButtonSize = 40;

  explicit JWToolBarView(const gfx::Rect& frame);
  static std::shared_ptr<JWToolBarView> create(const gfx::Rect& frame);

  // Held weakly; wires every button to it at once (a bar without a delegate has no actions).
  void setDelegate(std::weak_ptr<JWToolBarViewDelegate> delegate);
  std::shared_ptr<JWToolBarViewDelegate> delegate() const { return delegate_.lock(); }
  // Assigns all images for the current night mode.
  void setItemsImg();
  // After a day or night change: the images again.
  void requestAdjustTheme();
  void layoutSubviews() override;

  const std::shared_ptr<ui::ImageView>& bottomBarView() const { return bottomBarView_; }
  const std::shared_ptr<ui::ImageView>& didView() const { return didView_; }
  const std::shared_ptr<ui::Button>& backButton() const { return backButton_; }
  const std::shared_ptr<ui::Button>& fontButton() const { return fontButton_; }
  const std::shared_ptr<ui::Button>& brightButton() const { return brightButton_; }
  const std::shared_ptr<ui::Button>& themeButton() const { return themeButton_; }
  const std::shared_ptr<ui::Button>& moreButton() const { return moreButton_; }

 private:
  void build();
  std::shared_ptr<ui::ImageView> bottomBarView_;
  std::shared_ptr<ui::ImageView> didView_;
  std::shared_ptr<ui::Button> backButton_, fontButton_, brightButton_, themeButton_, moreButton_;
  std::weak_ptr<JWToolBarViewDelegate> delegate_;
  std::vector<std::pair<ui::Button*, int>> wired_;
};

// An image button whose pressed highlight ("highlight.png") shows behind its icon while a
// finger is down on it.
class JWToolButtonView : public ui::Button {
 public:
  explicit JWToolButtonView(const gfx::Rect& frame);
  static std::shared_ptr<JWToolButtonView> create(const gfx::Rect& frame);

  void showPressed() { setTouchDown(true); }
  void hidenPressed() { setTouchDown(false); }
  void setTouchDown(bool down);
  bool isTouchDown() const { return isTouchDown_; }
  // The icon.
  void setImage(const gfx::Image& image);
  // The icon's frame variant: 1, 2 or 3; any other shows no icon.
  int64_t btnType() const { return btnType_; }
  void setBtnType(int64_t type);
  // The icon frame of a variant.
  static gfx::Rect iconFrame(int64_t type);
  void layoutSubviews() override;

  const std::shared_ptr<ui::ImageView>& imageVew() const { return imageVew_; }
  const std::shared_ptr<ui::ImageView>& pressedView() const { return pressedView_; }

 private:
  void build();
  std::shared_ptr<ui::ImageView> imageVew_;
  std::shared_ptr<ui::ImageView> pressedView_;
  int64_t btnType_ = 0;
  bool isTouchDown_ = false;
};
