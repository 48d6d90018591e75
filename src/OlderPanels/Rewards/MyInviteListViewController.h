#pragma once
// The list of installations that used the user's invitation code, each with a button that
// claims the reward for it: 7 ad-free days, or ad-free for good once 10 rewards are claimed.
// Pushed by the invitation page. Main thread only.
#include <memory>
#include <string>
#include <vector>

#include "Utilites/Network/JWRequest.h"
#include "ui/Button.h"
#include "ui/Label.h"
#include "ui/TableView.h"
#include "ui/TableViewCell.h"
#include "ui/ViewController.h"

class VQInviteObj;
class VQInvitePointsGetRequest;
class VQMyInviteListRequest;

class InviteItemTableViewCellDelegate {
 public:
  virtual ~InviteItemTableViewCellDelegate() = default;
  virtual void requestPointsWithInviteObj(const std::shared_ptr<VQInviteObj>& obj) = 0;
};

class InviteItemTableViewCell : public ui::TableViewCell {
 public:
  explicit InviteItemTableViewCell(std::string reuseIdentifier);
  void requestLayoutWithInviteObj(const std::shared_ptr<VQInviteObj>& obj);
  void btnClicked();
  void setDelegate(std::weak_ptr<InviteItemTableViewCellDelegate> delegate) { delegate_ = std::move(delegate); }
  void layoutSubviews() override;

  const std::shared_ptr<ui::Label>& uuidLabel() const { return uuidLabel_; }
  const std::shared_ptr<ui::Button>& getBtn() const { return getBtn_; }
  const std::shared_ptr<VQInviteObj>& inviteItem() const { return inviteItem_; }

 private:
  std::shared_ptr<ui::Label> uuidLabel_;
  std::shared_ptr<ui::Button> getBtn_;
  std::shared_ptr<VQInviteObj> inviteItem_;
  std::weak_ptr<InviteItemTableViewCellDelegate> delegate_;
};

// "id_" + the first 6 and the last 5 characters of an installation id around "******"; an id
// shorter than 6 characters shows as "id_******".
std::string maskedInviteId(const std::string& uuid);

class MyInviteListViewController : public ui::ViewController,
                                   public ui::TableViewDataSource,
                                   public ui::TableViewDelegate,
                                   public InviteItemTableViewCellDelegate {
 public:
  static constexpr const char* kCellId = "cellId";
  static constexpr double kClaimSeconds = 604800;  // 7 days
  static constexpr int64_t kPermanentClaims = 10;

  ~MyInviteListViewController() override;
  void viewDidLoad() override;
  void doBack();
  void requestInviteList();
  // The entries whose reward both sides have had.
  int64_t useCountOfInvite() const;
  void requestPointsWithInviteObj(const std::shared_ptr<VQInviteObj>& obj) override;

  int tableViewNumberOfRowsInSection(ui::TableView& tableView, int section) override;
  std::shared_ptr<ui::TableViewCell> tableViewCellForRowAtIndexPath(ui::TableView& tableView,
                                                                    const ui::IndexPath& indexPath) override;
  std::optional<double> tableViewHeightForRowAtIndexPath(ui::TableView& tableView,
                                                         const ui::IndexPath& indexPath) override;
  void tableViewDidSelectRowAtIndexPath(ui::TableView& tableView, const ui::IndexPath& indexPath) override;

  const std::vector<std::shared_ptr<VQInviteObj>>& inviteList() const { return inviteList_; }
  const std::shared_ptr<ui::TableView>& tableView() const { return tableView_; }
  const std::shared_ptr<ui::Label>& noLabel() const { return noLabel_; }
  int64_t curIndexFlag() const { return curIndexFlag_; }

 private:
  void showToast(const std::string& text);
  // The answers of the list and of a claim; a failure of either stops the busy indicator.
  void inviteListCompleted(const std::shared_ptr<JWRequest>& request);
  void pointsGetCompleted(const std::shared_ptr<JWRequest>& request);
  void requestFailed(const std::shared_ptr<JWRequest>& request);
  std::shared_ptr<VQMyInviteListRequest> inviteListRequest_;
  std::shared_ptr<VQInvitePointsGetRequest> pointsGetRequest_;
  std::vector<std::shared_ptr<VQInviteObj>> inviteList_;
  std::shared_ptr<ui::TableView> tableView_;
  std::shared_ptr<ui::Label> noLabel_;
  int64_t curIndexFlag_ = -1;
  // The entry being claimed: its ids find it again when the answer comes, the list may have
  // been reloaded meanwhile.
  std::string claimUUID_, claimParentUUID_;
};
