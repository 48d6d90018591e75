#pragma once
// The invitation page's view: the user's own code with copy and share buttons, a field for a
// friend's code with its use button (enabled from 2 characters), the numbers of installations
// invited, rewards claimed and ad-free days left, and the button to the list page. An
// invisible button behind everything hides the keyboard. Main thread only.
#include <memory>
#include <string>

#include "base/Notifications.h"
#include "ui/Button.h"
#include "ui/Label.h"
#include "ui/TextField.h"

class RemoveAdViewDelegate {
 public:
  virtual ~RemoveAdViewDelegate() = default;
  virtual void removeAdClicked() = 0;
  virtual void copyClicked() = 0;
  virtual void inviteClicked() = 0;
  virtual void getInviteClicked() = 0;
};

class RemoveAdView : public ui::View {
 public:
  static constexpr int kFriendCodeTag = 10000;
  // `topInset`: the bars over the top of the view.
  static std::shared_ptr<RemoveAdView> create(const gfx::Rect& frame, double topInset);
  RemoveAdView(const gfx::Rect& frame, double topInset);
  ~RemoveAdView() override;

  void resetView();
  // Connects the four buttons to the delegate (held weakly).
  void setDelegate(std::weak_ptr<RemoveAdViewDelegate> delegate);
  std::string getInviteCode() const { return codeField1_->text(); }
  void textFieldChanged(const ui::TextField& field);
  void requestLayoutWithInviteCode(const std::string& code, int64_t inviteCount, int64_t usedCount, int64_t remainDays);
  // The days left of the local ad-free record of reading (0 without one).
  void updateAdRemoveDays();
  void dismissKeyboard();
  void backBtnClicked() { dismissKeyboard(); }
  void layoutSubviews() override;

  const std::shared_ptr<ui::TextField>& codeField1() const { return codeField1_; }
  const std::shared_ptr<ui::TextField>& codeField2() const { return codeField2_; }
  const std::shared_ptr<ui::Button>& removeBtn() const { return removeBtn_; }
  const std::shared_ptr<ui::Button>& copyBtn() const { return copyBtn_; }
  const std::shared_ptr<ui::Button>& inviteBtn() const { return inviteBtn_; }
  const std::shared_ptr<ui::Button>& getInvitedBtn() const { return getInvitedBtn_; }
  const std::shared_ptr<ui::Label>& inviteCoutLabel() const { return inviteCoutLabel_; }
  const std::shared_ptr<ui::Label>& useCountLabel() const { return useCountLabel_; }
  const std::shared_ptr<ui::Label>& remainLabel() const { return remainLabel_; }
  const std::shared_ptr<ui::Button>& backBtn() const { return backBtn_; }

 private:
  void build();
  std::shared_ptr<ui::TextField> codeField1_, codeField2_;
  std::shared_ptr<ui::Button> removeBtn_, copyBtn_, inviteBtn_, getInvitedBtn_, backBtn_;
  std::shared_ptr<ui::Label> inviteCoutLabel_, useCountLabel_, remainLabel_;
  std::shared_ptr<ui::Label> ownTitle_, friendTitle_, inviteCaption_, useCaption_, remainCaption_;
  std::weak_ptr<RemoveAdViewDelegate> delegate_;
  base::Observation textObservation_;
  double topInset_ = 0;
};
