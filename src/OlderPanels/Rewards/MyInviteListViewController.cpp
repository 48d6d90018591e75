/*
 * Shows the installations that used the user's invitation code and lets the user claim the ad-free
 * reward for each one. The page loads the list once in viewDidLoad. inviteListCompleted fills
 * inviteList_, and the table draws one InviteItemTableViewCell per entry. A tap on a row's button
 * reaches requestPointsWithInviteObj through the cell's weak delegate. That method remembers the
 * entry's ids and starts a claim request. Its answer in pointsGetCompleted stores an ad-free
 * record, shows a toast, marks the entry by those ids and redraws the table.
 */
#include "OlderPanels/Rewards/MyInviteListViewController.h"

#include "Ads/AdShowObject.h"
#include "Ads/XRAdShowManage.h"
#include "OlderPanels/Records/VQInviteObj.h"
#include "OlderPanels/Rewards/PointManageView.h"
#include "OlderPanels/Rewards/VQInviteRequests.h"
#include "Utilites/ToolUtility.h"
#include "Utilites/UIColorEx.h"
#include "Utilites/Widgets/JWAnimationView.h"
#include "Utilites/Widgets/PageLook.h"
#include "base/Bundle.h"
#include "base/Clock.h"
#include "base/TextCodec.h"
#include "ui/NavigationController.h"

// ------------------------------------------------------------------------------- the row

std::string maskedInviteId(const std::string& uuid) {
  // The id is measured in UTF-16 units, so the cut points never split such a unit. For example,
  // "abcdef123456" (12 units) becomes "id_abcdef******23456".
  const std::u16string text = base::utf8ToUtf16(uuid);
  if (text.size() < 6) return "id_******";
  return "id_" + base::utf16ToUtf8(text.substr(0, 6)) + "******" + base::utf16ToUtf8(text.substr(text.size() - 5));
}

InviteItemTableViewCell::InviteItemTableViewCell(std::string reuseIdentifier)
    : ui::TableViewCell(ui::TableViewCellStyle::Default, std::move(reuseIdentifier)) {
  // The label's frame is set in layoutSubviews, so an empty rectangle is enough here.
  uuidLabel_ = std::make_shared<ui::Label>(gfx::Rect());
  uuidLabel_->setBackgroundColor(gfx::Color::clear());
  uuidLabel_->setFont(gfx::Font::systemFont(18));
  uuidLabel_->setAdjustsFontSizeToFitWidth(true);
  uuidLabel_->setLineBreakMode(gfx::LineBreakMode::WordWrap);
  uuidLabel_->setNumberOfLines(0);
  contentView()->addSubview(uuidLabel_);
  getBtn_ = ui::Button::create(ui::ButtonType::Custom);
  styleClaimButton(*getBtn_);
  // The action only forwards the tap; btnClicked decides whether anything happens.
  getBtn_->addAction(ui::ControlEventTouchUpInside, [this](ui::Control&, const ui::Event*) { btnClicked(); });
  contentView()->addSubview(getBtn_);
}

void InviteItemTableViewCell::requestLayoutWithInviteObj(const std::shared_ptr<VQInviteObj>& obj) {
  inviteItem_ = obj;
  // With a null entry the cell keeps whatever text and button state it showed before.
  if (!obj) return;
  uuidLabel_->setText(maskedInviteId(obj->UUID()));
  const bool claimable = obj->claimable();
  // An entry that can still be claimed gets the claim title and an enabled button. Any other entry
  // gets the used title and a disabled button.
  getBtn_->setTitle(base::Bundle::localizedString(claimable ? "去广告" : "已使用"), ui::ControlStateNormal);
  getBtn_->setEnabled(claimable);
}

void InviteItemTableViewCell::btnClicked() {
  // Nothing happens unless the page is still alive and the cell has been given an entry.
  if (auto d = delegate_.lock(); d && inviteItem_) d->requestPointsWithInviteObj(inviteItem_);
}

void InviteItemTableViewCell::layoutSubviews() {
  ui::TableViewCell::layoutSubviews();
  uuidLabel_->setFrame({20, 15, 200, 40});
  // The button sits 20 points from the right edge. With a 320-point content width it spans x 240
  // to 300.
  getBtn_->setFrame({contentView()->bounds().width() - 80, 10, 60, 30});
}

// ------------------------------------------------------------------------------- the page

MyInviteListViewController::~MyInviteListViewController() {
  // Both requests are cast to their common base so that one loop can cancel them.
  for (auto* r :
       {static_cast<JWRequest*>(inviteListRequest_.get()), static_cast<JWRequest*>(pointsGetRequest_.get())}) {
    if (r) r->cancel();
  }
  JWAnimationView::stopAnimation();
}

void MyInviteListViewController::viewDidLoad() {
  view()->setBackgroundColor(UIColorManage::getTableBackColor());
  view()->setAutoresizingMask(ui::AutoresizingFlexibleWidth | ui::AutoresizingFlexibleHeight);
  setPageTitle(*this, base::Bundle::localizedString("My Invite List"), {.width = 200});
  std::weak_ptr<MyInviteListViewController> weak =
      std::static_pointer_cast<MyInviteListViewController>(sharedController());
  // The closure holds the page weakly, so the navigation item does not keep the page alive.
  ToolUtility::setLeftBackNavItem(*this, [weak] {
    if (auto page = weak.lock()) page->doBack();
  });
  tableView_ = std::make_shared<ui::TableView>(pageContentFrame(view()->bounds()), ui::TableViewStyle::Plain);
  tableView_->setBackgroundColor(gfx::Color::clear());
  tableView_->setAutoresizingMask(ui::AutoresizingFlexibleWidth | ui::AutoresizingFlexibleHeight);
  tableView_->setTableFooterView(std::make_shared<ui::View>(gfx::Rect()));
  auto self = std::static_pointer_cast<MyInviteListViewController>(sharedController());
  // The page is the table's data source and delegate. Rows come straight from inviteList_.
  tableView_->setDataSource(std::static_pointer_cast<ui::TableViewDataSource>(self));
  tableView_->setDelegate(std::static_pointer_cast<ui::TableViewDelegate>(self));
  view()->addSubview(tableView_);
  noLabel_ = std::make_shared<ui::Label>(gfx::Rect(20, kPageTopBars + 100, view()->bounds().width() - 40, 40));
  noLabel_->setTextAlignment(gfx::TextAlignment::Center);
  noLabel_->setBackgroundColor(gfx::Color::clear());
  noLabel_->setText("没有邀请的用户");
  // The empty-list label stays hidden until inviteListCompleted knows whether the list is empty.
  noLabel_->setHidden(true);
  view()->addSubview(noLabel_);
  requestInviteList();
}

void MyInviteListViewController::doBack() {
  if (auto nav = navigationController()) nav->popViewControllerAnimated(true);
}

void MyInviteListViewController::requestInviteList() {
  if (inviteListRequest_) {
    // inviteListCompleted reads inviteListRequest_. The older request is cancelled so that the
    // member always names the request whose answer gets handled.
    inviteListRequest_->cancel();
  }
  inviteListRequest_ = VQMyInviteListRequest::create();
  inviteListRequest_->start(std::static_pointer_cast<MyInviteListViewController>(sharedController()),
                            &MyInviteListViewController::inviteListCompleted,
                            &MyInviteListViewController::requestFailed);
  JWAnimationView::animationWithMessage(std::nullopt, *view(), false, false, 0);
}

int64_t MyInviteListViewController::useCountOfInvite() const {
  int64_t n = 0;
  // An entry counts only when both its own flag and its parent flag are set.
  for (const auto& entry : inviteList_)
    if (entry->curGet() && entry->parentGet()) ++n;
  return n;
}

void MyInviteListViewController::requestPointsWithInviteObj(const std::shared_ptr<VQInviteObj>& obj) {
  if (!obj) return;
  // curIndexFlag_ holds the position of the entry that matches on both ids, or -1 when no entry
  // matches.
  curIndexFlag_ = -1;
  for (size_t i = 0; i < inviteList_.size(); ++i) {
    if (inviteList_[i]->UUID() == obj->UUID() && inviteList_[i]->parentUUID() == obj->parentUUID()) {
      curIndexFlag_ = static_cast<int64_t>(i);
      break;
    }
  }
  // The ids are kept because the list may be replaced before the answer arrives. An index alone
  // could then point at another entry.
  claimUUID_ = obj->UUID();
  claimParentUUID_ = obj->parentUUID();
  if (pointsGetRequest_) {
    pointsGetRequest_->cancel();
  }
  pointsGetRequest_ = VQInvitePointsGetRequest::create(obj->UUID());
  pointsGetRequest_->start(std::static_pointer_cast<MyInviteListViewController>(sharedController()),
                           &MyInviteListViewController::pointsGetCompleted, &MyInviteListViewController::requestFailed);
  auto nav = navigationController();
  // The busy indicator goes over the navigation controller's view when there is one, so it also
  // covers the bar.
  JWAnimationView::animationWithMessage(std::nullopt, nav ? *nav->view() : *view(), true, false, 0);
}

void MyInviteListViewController::showToast(const std::string& text) {
  // Any busy indicator is stopped first, so the toast replaces it rather than stacking on it.
  JWAnimationView::stopAnimation();
  auto nav = navigationController();
  JWAnimationView::animationWithMessage(text, nav ? *nav->view() : *view(), false, true, 2.0);
}

void MyInviteListViewController::inviteListCompleted(const std::shared_ptr<JWRequest>&) {
  JWAnimationView::stopAnimation();
  // The old entries are dropped before the answer is read.
  inviteList_.clear();
  if (!inviteListRequest_->answeredObject()) return;
  if (auto list = inviteListRequest_->inviteList()) {
    inviteList_ = std::move(*list);
    tableView_->reloadData();
  }
  // The table and the empty-list label are opposites: an empty list shows only the label.
  tableView_->setHidden(inviteList_.empty());
  noLabel_->setHidden(!inviteList_.empty());
}

void MyInviteListViewController::pointsGetCompleted(const std::shared_ptr<JWRequest>& request) {
  JWAnimationView::stopAnimation();
  // Without a readable answer the claim ends silently. A non-zero status shows the server's detail
  // text instead of granting anything.
  auto res = inviteResOf(*request);
  if (!res) return;
  if (res->status() != 0) {
    showToast(res->detail());
    return;
  }
  // The server accepted the claim: the reward is granted whatever the list shows now.
  AdShowObject record;
  record.setBSHow(false);
  // useCountOfInvite is taken before the claimed entry is marked, so the claim in progress is not
  // counted. For example, 9 counted entries give the 7-day record (604800 seconds from now), and
  // 10 or more give a record with no start or duration.
  if (useCountOfInvite() < kPermanentClaims) {
    record.setStartTime(base::Clock::wallNow());
    record.setDurationTime(kClaimSeconds);
    XRAdShowManage::shareManage().setAdShow(record, XRAdShowManage::kReadingKey);
    showToast("使用成功，已经去广告7天");
  } else {
    XRAdShowManage::shareManage().setAdShow(record, XRAdShowManage::kReadingKey);
    showToast("使用成功，已经永久去广告");
  }
  // The claimed entry is marked when it is still listed (found by its ids: the list may have
  // been reloaded since the claim began).
  for (const auto& entry : inviteList_) {
    if (entry->UUID() == claimUUID_ && entry->parentUUID() == claimParentUUID_) {
      entry->setParentGet(true);
      break;
    }
  }
  // The flag is reset and the table redraws, so the marked entry's button reflects its new state.
  curIndexFlag_ = -1;
  tableView_->reloadData();
}

void MyInviteListViewController::requestFailed(const std::shared_ptr<JWRequest>&) { JWAnimationView::stopAnimation(); }

int MyInviteListViewController::tableViewNumberOfRowsInSection(ui::TableView&, int) {
  return static_cast<int>(inviteList_.size());
}

std::shared_ptr<ui::TableViewCell> MyInviteListViewController::tableViewCellForRowAtIndexPath(
    ui::TableView& tableView, const ui::IndexPath& indexPath) {
  auto cell = std::dynamic_pointer_cast<InviteItemTableViewCell>(tableView.dequeueReusableCellWithIdentifier(kCellId));
  // Reused cells keep their views. Only new ones are built.
  if (!cell) cell = std::make_shared<InviteItemTableViewCell>(kCellId);
  cell->setSelectionStyle(ui::TableViewCellSelectionStyle::None);
  // The delegate is set on every pass because a dequeued cell may come from an earlier page
  // instance.
  cell->setDelegate(std::static_pointer_cast<MyInviteListViewController>(sharedController()));
  // A row outside the list leaves the cell with its previous content.
  if (indexPath.row >= 0 && indexPath.row < static_cast<int>(inviteList_.size()))
    cell->requestLayoutWithInviteObj(inviteList_[indexPath.row]);
  return cell;
}

std::optional<double> MyInviteListViewController::tableViewHeightForRowAtIndexPath(ui::TableView&,
                                                                                   const ui::IndexPath&) {
  return 60;
}

void MyInviteListViewController::tableViewDidSelectRowAtIndexPath(ui::TableView& tableView,
                                                                  const ui::IndexPath& indexPath) {
  // Rows have no selection action; only the row's button acts.
  tableView.deselectRowAtIndexPath(indexPath, true);
}
