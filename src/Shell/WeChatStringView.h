#pragma once
// The share editor: a dark panel with a title and a text to edit, and Cancel and Done.
#include <memory>
#include <optional>
#include <string>

#include "ui/Button.h"
#include "ui/Label.h"
#include "ui/TextView.h"
#include "ui/View.h"

class WeChatStringViewDelegate {
 public:
  virtual ~WeChatStringViewDelegate() = default;
  // Closed by Cancel.
  virtual void wechatStringViewDismiss() {}
  // Closed by Done, with the title and the share text.
  virtual void wechatStringViewDismissWithTitle(const std::string& /*title*/, const std::string& /*content*/) {}
};

class WeChatStringView : public ui::View, public ui::TextViewDelegate {
 public:
  static constexpr int kTitleTag = 1001;
  static constexpr int kContentTag = 1002;
  static constexpr double kMoveUp = 70;

  // Builds the editor; subviews are placed by layoutSubviews.
  static std::shared_ptr<WeChatStringView> create(const gfx::Rect& frame);
  explicit WeChatStringView(const gfx::Rect& frame);

  void setDelegate(std::weak_ptr<WeChatStringViewDelegate> d) { delegate_ = std::move(d); }
  std::shared_ptr<WeChatStringViewDelegate> delegate() const { return delegate_.lock(); }

  // Fills the texts that are given, adds the editor to `view` and fades it in over 0.3 s.
  void showInView(ui::View& view, const std::optional<std::string>& title, const std::optional<std::string>& content);
  // Removes the editor and tells the delegate it was cancelled.
  void doDismiss();
  void backBtnClicked();
  void cancelBtnClicked();
  void doneBtnClicked();
  // Up: from a top edge of exactly 0 to -70; down: from above back to 0 (0.3 s each).
  void adjustFrameToUp(bool up);

  bool textViewShouldBeginEditing(ui::TextView& textView) override;
  bool textViewShouldEndEditing(ui::TextView& textView) override;
  void textViewDidChange(ui::TextView& textView) override;

  void layoutSubviews() override;

  // --- inspection ---
  const std::shared_ptr<ui::Button>& backgroundBtn() const { return backgroundBtn_; }
  const std::shared_ptr<ui::Label>& shareTitleLabel() const { return shareTitleLabel_; }
  const std::shared_ptr<ui::Label>& shareContentLabel() const { return shareContentLabel_; }
  const std::shared_ptr<ui::TextView>& shareTitleView() const { return shareTitleView_; }
  const std::shared_ptr<ui::TextView>& shareContentView() const { return shareContentView_; }
  const std::shared_ptr<ui::Button>& cancelBtn() const { return cancelBtn_; }
  const std::shared_ptr<ui::Button>& doneBtn() const { return doneBtn_; }

 private:
  void build();
  std::shared_ptr<ui::Button> backgroundBtn_;
  std::shared_ptr<ui::Label> shareTitleLabel_, shareContentLabel_;
  std::shared_ptr<ui::TextView> shareTitleView_, shareContentView_;
  std::shared_ptr<ui::Button> cancelBtn_, doneBtn_;
  std::weak_ptr<WeChatStringViewDelegate> delegate_;
};
