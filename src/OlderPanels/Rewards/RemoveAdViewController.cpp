/*
 * Drives the invitation page. On load it sends the code request and the invite-list request
 * together, and it fills the view through answered() only once both have answered. A failure of
 * either ends in a retry alert that sends both requests again. The use button sends a third
 * request; when it succeeds, a four-day ad-free record is written under the reading key and the
 * days label is updated. The inviteCodeGet_ and myInviteListGet_ flags are the state shared by the
 * two load callbacks. They are reset together with loadFailed_ at every reload, and each request
 * pointer is cancelled before it is replaced and when the page is destroyed.
 */
#include "OlderPanels/Rewards/RemoveAdViewController.h"

#include <nlohmann/json.hpp>

#include "Ads/AdShowObject.h"
#include "Ads/VQAdRemoveRequests.h"
#include "Ads/XRAdShowManage.h"
#include "OlderPanels/Records/VQInviteObj.h"
#include "OlderPanels/Rewards/MyInviteListViewController.h"
#include "OlderPanels/Rewards/VQInviteRequests.h"
#include "Utilites/ToolUtility.h"
#include "Utilites/Widgets/JWAnimationView.h"
#include "Utilites/Widgets/PageLook.h"
#include "base/Bundle.h"
#include "base/Clock.h"
#include "base/Settings.h"
#include "ui/ActionSheet.h"
#include "ui/AlertView.h"
#include "ui/BarButtonItem.h"
#include "ui/NavigationController.h"
#include "ui/NavigationItem.h"
#include "ui/Pasteboard.h"
#include "ui/Screen.h"

namespace {
// Does nothing when no request is held. Otherwise it cancels the request and then clears the
// member, so the member is null afterwards.
template <class R>
void dropInviteRequest(std::shared_ptr<R>& request) {
  if (!request) return;
  request->cancel();
  request.reset();
}
}  // namespace

// All three requests that may still be pending are cancelled with the page.
RemoveAdViewController::~RemoveAdViewController() {
  dropInviteRequest(inviteCodeRequest_);
  dropInviteRequest(myInviteListRequest_);
  dropInviteRequest(inviteUseRequest_);
  JWAnimationView::stopAnimation();
}

void RemoveAdViewController::loadView() {
  // Full screen bounds, with kPageTopBars as the top inset so the first row starts below the bars.
  auto view = RemoveAdView::create(ui::Screen::main().bounds(), kPageTopBars);
  view->setAutoresizingMask(ui::AutoresizingFlexibleWidth | ui::AutoresizingFlexibleHeight);
  setView(view);
  // The view's buttons already exist here, because create() built them. The controller is handed
  // over as a weak delegate.
  view->setDelegate(std::static_pointer_cast<RemoveAdViewController>(sharedController()));
}

std::shared_ptr<RemoveAdView> RemoveAdViewController::removeAdView() {
  return std::dynamic_pointer_cast<RemoveAdView>(view());
}

void RemoveAdViewController::viewDidLoad() {
  setPageTitle(*this, base::Bundle::localizedString("Remove Ad"), {.width = 200});
  setRightButton();
  std::weak_ptr<RemoveAdViewController> weak = std::static_pointer_cast<RemoveAdViewController>(sharedController());
  ToolUtility::setLeftBackNavItem(*this, [weak] {
    if (auto page = weak.lock()) page->dismiss();
  });
  setPageNavBarBackground(*this);
  // The first load. Later appearances reload through viewWillAppear().
  getRequestdata();
}

void RemoveAdViewController::viewWillAppear(bool) {
  // Fresh numbers each time the page shows, also on coming back from the list page (the first
  // appearance is the load of viewDidLoad).
  if (appeared_) refresh();
  // Set after the check, so the first appearance, which immediately follows viewDidLoad's load,
  // does not send the requests twice.
  appeared_ = true;
}

void RemoveAdViewController::setRightButton() {
  auto button = ui::Button::create(ui::ButtonType::Custom);
  button->setFrame({0, 0, 60, 30});
  button->setBackgroundColor(gfx::Color::clear());
  button->setTitle(base::Bundle::localizedString("Refresh"), ui::ControlStateNormal);
  button->setTitleColor(gfx::Color::white(), ui::ControlStateNormal);
  button->setTitleColor(gfx::Color::white().withAlpha(0.7), ui::ControlStateHighlighted);
  button->setTitleColor(gfx::Color::white().withAlpha(0.7), ui::ControlStateDisabled);
  std::weak_ptr<RemoveAdViewController> weak = std::static_pointer_cast<RemoveAdViewController>(sharedController());
  button->addAction(ui::ControlEventTouchUpInside, [weak](ui::Control&, const ui::Event*) {
    if (auto page = weak.lock()) page->refresh();
  });
  navigationItem().setRightBarButtonItems(
      {ui::BarButtonItem::fixedSpace(-10), ui::BarButtonItem::withCustomView(button)});
}

// When the page is in a navigation stack, the whole presented stack goes away, including a pushed
// list page; otherwise only the page itself is dismissed.
void RemoveAdViewController::dismiss() {
  if (auto nav = navigationController())
    nav->dismissViewController(true);
  else
    dismissViewController(true);
}

void RemoveAdViewController::getRequestdata() {
  // All three flags are cleared before sending, so answered() waits for both new answers even if
  // answers from an earlier load had already arrived.
  inviteCodeGet_ = myInviteListGet_ = loadFailed_ = false;
  // Requests still pending from a previous load are cancelled and replaced, so only one pair is
  // held at a time.
  dropInviteRequest(inviteCodeRequest_);
  dropInviteRequest(myInviteListRequest_);
  auto self = std::static_pointer_cast<RemoveAdViewController>(sharedController());
  inviteCodeRequest_ = VQInviteCodeRequest::create();
  inviteCodeRequest_->start(self, &RemoveAdViewController::inviteCodeCompleted,
                            &RemoveAdViewController::inviteCodeFailed);
  myInviteListRequest_ = VQMyInviteListRequest::create();
  myInviteListRequest_->start(self, &RemoveAdViewController::myInviteListCompleted,
                              &RemoveAdViewController::myInviteListFailed);
  // Any toast or earlier animation is replaced by the message-less loading animation. answered(),
  // the retry alert or a toast stops it.
  JWAnimationView::stopAnimation();
  JWAnimationView::animationWithMessage(std::nullopt, *view(), false, false, 0);
}

void RemoveAdViewController::inviteCodeCompleted(const std::shared_ptr<JWRequest>&) {
  inviteCodeGet_ = true;
  if (auto code = inviteCodeRequest_->inviteCode()) {
    // The code is kept only when the answer's status is 0. Otherwise myInviteCode_ keeps its
    // earlier value, which is empty on the first load, and loadFailed_ stays false.
    if (code->status() == 0) myInviteCode_ = code->inviteCode();
  }
  answered();
}

void RemoveAdViewController::inviteCodeFailed(const std::shared_ptr<JWRequest>&) {
  inviteCodeGet_ = true;
  loadFailed_ = true;
  answered();
}

void RemoveAdViewController::myInviteListCompleted(const std::shared_ptr<JWRequest>&) {
  myInviteListGet_ = true;
  // The count and list are cleared first, so a reload never adds to old numbers. An answer without
  // a results array leaves the list empty without setting loadFailed_.
  codeUsedCount_ = 0;
  myInviteList_.clear();
  if (auto list = myInviteListRequest_->inviteList()) myInviteList_ = std::move(*list);
  // For example, 12 entries of which 3 have parentGet() true give 12 invited and 3 claimed.
  for (const auto& entry : myInviteList_)
    if (entry->parentGet()) ++codeUsedCount_;
  answered();
}

void RemoveAdViewController::myInviteListFailed(const std::shared_ptr<JWRequest>&) {
  myInviteListGet_ = true;
  loadFailed_ = true;
  answered();
}

void RemoveAdViewController::inviteUseCompleted(const std::shared_ptr<JWRequest>& request) {
  JWAnimationView::stopAnimation();
  // The use request's pointer is cleared only after its answer has been read.
  auto res = inviteResOf(*request);
  inviteUseRequest_.reset();
  // An answer that is not a JSON object ends here silently, with the spinner already stopped.
  if (!res) return;
  if (res->status() != 0) {
    auto alert = std::make_shared<ui::AlertView>("Pelmaro", res->detail(), base::Bundle::localizedString("OK"),
                                                 std::vector<std::string>{});
    alert->show();
    return;
  }
  AdShowObject record;
  record.setStartTime(base::Clock::wallNow());
  record.setBSHow(false);
  // kUseSeconds is 345600 s = 4 × 86400, i.e. 4 days counted from now. Only the days label
  // changes; the invite counts are not reloaded.
  record.setDurationTime(kUseSeconds);
  XRAdShowManage::shareManage().setAdShow(record, XRAdShowManage::kReadingKey);
  if (auto v = removeAdView()) v->updateAdRemoveDays();
  showToast("使用成功，已经去广告4天");
}

void RemoveAdViewController::inviteUseFailed(const std::shared_ptr<JWRequest>&) {
  inviteUseRequest_.reset();
  JWAnimationView::stopAnimation();
  // The retry alert, which reloads the code and the list, appears only once both load answers are
  // in. A use request that fails during a load only stops the spinner.
  if (inviteCodeGet_ && myInviteListGet_) showRetryAlert();
}

// After a code or list answer: once both are in, the page fills in; a failure of either (in
// whichever order they came) offers to load again.
void RemoveAdViewController::answered() {
  // Whichever of the two answers arrives second gets past this check and runs the rest.
  if (!inviteCodeGet_ || !myInviteListGet_) return;
  JWAnimationView::stopAnimation();
  int64_t days = 0;
  // A stored reading record decides the days shown. Only when no record exists do 10 or more
  // claimed invitations create a permanent record (duration 0) and show kPermanentDays. For
  // example, 9 claimed and no record show 0 days; 10 claimed write the record, and later loads
  // take the first branch.
  if (auto record = XRAdShowManage::shareManage().adShowForKey(XRAdShowManage::kReadingKey)) {
    days = record->remainDays();
  } else if (codeUsedCount_ >= 10) {
    AdShowObject forever;
    forever.setStartTime(base::Clock::wallNow());
    forever.setBSHow(false);
    forever.setDurationTime(0);
    XRAdShowManage::shareManage().setAdShow(forever, XRAdShowManage::kReadingKey);
    days = AdShowObject::kPermanentDays;
  }
  if (auto v = removeAdView())
    v->requestLayoutWithInviteCode(myInviteCode_, static_cast<int64_t>(myInviteList_.size()), codeUsedCount_, days);
  // The page is filled with whatever arrived before retrying is offered, so partial numbers stay
  // visible behind the alert.
  if (loadFailed_) showRetryAlert();
}

void RemoveAdViewController::showRetryAlert() {
  JWAnimationView::stopAnimation();
  auto alert = std::make_shared<ui::AlertView>("Pelmaro", "数据获取失败，或没有完全获取，是否重新获取",
                                               base::Bundle::localizedString("Cancel"),
                                               std::vector<std::string>{base::Bundle::localizedString("OK")});
  std::weak_ptr<RemoveAdViewController> weak = std::static_pointer_cast<RemoveAdViewController>(sharedController());
  // The confirm button reloads both requests. Cancel keeps the partial page as it is.
  alert->otherAction = [weak](int) {
    if (auto page = weak.lock()) page->getRequestdata();
  };
  alert->show();
}

void RemoveAdViewController::showToast(const std::string& text) {
  // A toast replaces whatever animation is running, including the loading one.
  JWAnimationView::stopAnimation();
  JWAnimationView::animationWithMessage(text, *view(), false, true, 2.0);
}

void RemoveAdViewController::removeAdClicked() {
  auto v = removeAdView();
  if (!v) return;
  // A use request already in flight is cancelled before a new one is sent with the friend field's
  // current text.
  dropInviteRequest(inviteUseRequest_);
  inviteUseRequest_ = VQInviteUseRequest::create(v->getInviteCode());
  inviteUseRequest_->start(std::static_pointer_cast<RemoveAdViewController>(sharedController()),
                           &RemoveAdViewController::inviteUseCompleted, &RemoveAdViewController::inviteUseFailed);
  JWAnimationView::stopAnimation();
  JWAnimationView::animationWithMessage(std::nullopt, *view(), false, false, 0);
  v->dismissKeyboard();
}

void RemoveAdViewController::copyClicked() {
  // Copies whatever code is held. The button is enabled only after a code of at least 2 characters
  // was shown.
  ui::Pasteboard::general().setString(myInviteCode_);
  showToast("邀请码已经拷贝到剪贴板。");
}

void RemoveAdViewController::inviteClicked() {
  auto sheet = std::make_shared<ui::ActionSheet>("Pelmaro", base::Bundle::localizedString("Cancel"),
                                                 std::vector<std::string>{"微信朋友圈", "微信告诉朋友"});
  std::weak_ptr<RemoveAdViewController> weak = std::static_pointer_cast<RemoveAdViewController>(sharedController());
  // Captures the sheet as a raw pointer, so the sheet's own handler does not hold a shared_ptr to
  // it. Cancel presses are filtered out here, so actionSheetClickedButtonAtIndex() only receives
  // the two targets.
  sheet->clickedButtonAtIndex = [weak, sheet = sheet.get()](int index) {
    auto page = weak.lock();
    if (!page || index == sheet->cancelButtonIndex()) return;
    page->actionSheetClickedButtonAtIndex(index);
  };
  auto nav = navigationController();
  // Shown in the navigation controller's view when there is one, else in the page's own view.
  sheet->showInView(nav ? nav->view().get() : view().get());
}

void RemoveAdViewController::actionSheetClickedButtonAtIndex(int) {
  // The share content is prepared; no messaging service takes it.
  const std::string link =
      base::Settings::string("share_page_host", "https://share.example.org") + "/w/nokaru_rd1/mobweb";
  shareText_ = "我邀请你去体验一下这个小说阅读器，体验超棒。我的邀请码：" + myInviteCode_ + " " + link;
}

void RemoveAdViewController::getInviteClicked() {
  // Does nothing outside a navigation stack. Coming back from the list page refreshes this page
  // through viewWillAppear().
  if (auto nav = navigationController()) nav->pushViewController(std::make_shared<MyInviteListViewController>(), true);
}
