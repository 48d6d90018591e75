#pragma once
// The bookmark popover of the older reading screen: one row adds a bookmark on the current page
// or removes it, the other opens the bookmark manager. It asks its delegate whether the page
// and the book carry bookmarks (when it is given the delegate and after every tap on the add
// row) and hands both taps to it. Main thread only.
#include <memory>
#include <optional>
#include <string>

#include "OlderPanels/Panels/JWBaseSettingView.h"
#include "ui/Button.h"
#include "ui/ImageView.h"
#include "ui/Label.h"

class JWMarkSettingViewDelegate {
 public:
  virtual ~JWMarkSettingViewDelegate() = default;
  virtual void makeMarkButtonClicked() {}
  virtual void manageBookMark() {}
  // Whether the current page and the book carry bookmarks; empty when the delegate does not say.
  virtual std::optional<bool> markPanelCurPageHaveBookMark() { return std::nullopt; }
  virtual std::optional<bool> markPanelCurBookHaveBookMark() { return std::nullopt; }
};

// A row of the panel: an icon and a title; with no icon a smaller, shadowed hint.
class JWMarkSettingCellButton : public ui::Button {
 public:
  explicit JWMarkSettingCellButton(const gfx::Rect& frame);
  static std::shared_ptr<JWMarkSettingCellButton> create(const gfx::Rect& frame);
  // An empty image shows no icon.
  void requestLayoutWithTitle(const std::string& title, const gfx::Image& image);
  void layoutSubviews() override;
  const std::shared_ptr<ui::ImageView>& logoView() const { return logoView_; }
  const std::shared_ptr<ui::Label>& rowTitleLabel() const { return rowTitleLabel_; }

 private:
  void build();
  std::shared_ptr<ui::ImageView> logoView_;
  std::shared_ptr<ui::Label> rowTitleLabel_;
};

class JWMarkSettingView : public JWBaseSettingView {
 public:
  static constexpr const char* kAddTitle = "添加新书签";
  static constexpr const char* kRemoveTitle = "删除此页书签";
  static constexpr const char* kManageTitle = "查看书签";
  static constexpr const char* kNoMarkHint = "下拉正文加书签更快";

  explicit JWMarkSettingView(const gfx::Rect& frame);
  static std::shared_ptr<JWMarkSettingView> create(const gfx::Rect& frame);

  // Wires the manage row to the delegate and reads the two flags from it.
  void setDelegate(std::weak_ptr<JWMarkSettingViewDelegate> delegate);
  void markButtonClicked();
  bool isHaveMark() const { return isHaveMark_; }
  bool isCurPageHaveMark() const { return isCurPageHaveMark_; }
  void layoutSubviews() override;

  const std::shared_ptr<JWMarkSettingCellButton>& addMarkButton() const { return addMarkButton_; }
  const std::shared_ptr<JWMarkSettingCellButton>& manageMarkButton() const { return manageMarkButton_; }

 private:
  void build();
  void refreshFlags();
  std::shared_ptr<JWMarkSettingCellButton> addMarkButton_, manageMarkButton_;
  std::shared_ptr<ui::ImageView> dividerView_;
  bool isHaveMark_ = true;
  bool isCurPageHaveMark_ = false;
  std::weak_ptr<JWMarkSettingViewDelegate> delegate_;
  int manageAction_ = 0;
};
