#pragma once
// The invitation page: the user's own invitation code (copy, share), a friend's code to use
// (4 ad-free days), the numbers of installations invited, rewards claimed and ad-free days
// left, and the list page of invited installations. Grants go to the local ad-free record of
// reading. Built as the root of a navigation stack presented modally (its back button
// dismisses it):
//   auto page = std::make_shared<RemoveAdViewController>();
//   presenter->presentViewController(MCNavigationController::create(page), true);
// Main thread only.
#include <memory>
#include <string>
#include <vector>

#include "OlderPanels/Rewards/RemoveAdView.h"
#include "Utilites/Network/JWRequest.h"
#include "ui/ViewController.h"

class VQInviteCodeRequest;
class VQInviteObj;
class VQInviteUseRequest;
class VQMyInviteListRequest;

class RemoveAdViewController : public ui::ViewController, public RemoveAdViewDelegate {
 public:
  static constexpr double kUseSeconds = 345600;  // 4 days
  ~RemoveAdViewController() override;

  void loadView() override;
  void viewDidLoad() override;
  void viewWillAppear(bool animated) override;
  void dismiss();
  void refresh() { getRequestdata(); }
  void getRequestdata();

  void removeAdClicked() override;
  void copyClicked() override;
  void inviteClicked() override;
  void getInviteClicked() override;
  // The share sheet's choice (0 and 1 the two targets; the cancel button changes nothing).
  void actionSheetClickedButtonAtIndex(int index);

  std::shared_ptr<RemoveAdView> removeAdView();
  const std::string& myInviteCode() const { return myInviteCode_; }
  const std::vector<std::shared_ptr<VQInviteObj>>& myInviteList() const { return myInviteList_; }
  int64_t codeUsedCount() const { return codeUsedCount_; }
  // The text the share sheet prepared last (handed to no service).
  const std::string& shareText() const { return shareText_; }

 private:
  void setRightButton();
  // The answers of the page's requests, each sent with its own pair.
  void inviteCodeCompleted(const std::shared_ptr<JWRequest>& request);
  void inviteCodeFailed(const std::shared_ptr<JWRequest>& request);
  void myInviteListCompleted(const std::shared_ptr<JWRequest>& request);
  void myInviteListFailed(const std::shared_ptr<JWRequest>& request);
  void inviteUseCompleted(const std::shared_ptr<JWRequest>& request);
  void inviteUseFailed(const std::shared_ptr<JWRequest>& request);
  void answered();
  void showRetryAlert();
  void showToast(const std::string& text);
  std::shared_ptr<VQInviteCodeRequest> inviteCodeRequest_;
  std::shared_ptr<VQMyInviteListRequest> myInviteListRequest_;
  std::shared_ptr<VQInviteUseRequest> inviteUseRequest_;
  bool inviteCodeGet_ = false;
  bool myInviteListGet_ = false;
  bool loadFailed_ = false;
  bool appeared_ = false;
  std::string myInviteCode_;
  std::vector<std::shared_ptr<VQInviteObj>> myInviteList_;
  int64_t codeUsedCount_ = 0;
  std::string shareText_;
};
