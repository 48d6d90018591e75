/*
 * Builds and lays out the invitation page's view. create() makes the view, build() adds every
 * label, field and button as subviews, and resetView() then styles them and wires the background
 * button and the text observer, so these three must run in that order before the view is used.
 * setDelegate() later connects the four action buttons to the delegate. textFieldChanged() and
 * requestLayoutWithInviteCode() enable or disable buttons from the typed or fetched values, and
 * layoutSubviews() stacks everything in rows from topInset_ downward. Closures hold the view and
 * the delegate weakly, so a press after either is gone does nothing.
 */
#include "OlderPanels/Rewards/RemoveAdView.h"

#include "Ads/XRAdShowManage.h"
#include "OlderPanels/Rewards/PointManageView.h"
#include "Utilites/UIColorEx.h"
#include "Utilites/Widgets/JWAnimationView.h"
#include "base/TextCodec.h"

namespace {
// Every label on the page gets this look. The hex colour falls back to black when the string
// yields no colour, and the text shrinks to fit its width so long captions stay inside their third
// of the row.
std::shared_ptr<ui::Label> makeRemoveAdLabel(const std::string& text, double size, gfx::TextAlignment alignment) {
  auto label = std::make_shared<ui::Label>(gfx::Rect());
  label->setText(text);
  label->setFont(gfx::Font::systemFont(size));
  label->setTextColor(UIColorEx::colorWithHexString("59493f").value_or(gfx::Color::black()));
  label->setTextAlignment(alignment);
  label->setBackgroundColor(gfx::Color::clear());
  label->setAdjustsFontSizeToFitWidth(true);
  return label;
}

// Used for both the user's own code, which is made read-only later, and the friend's code.
std::shared_ptr<ui::TextField> makeCodeField(const std::string& placeholder) {
  auto field = std::make_shared<ui::TextField>(gfx::Rect());
  field->setBorderStyle(ui::TextBorderStyle::RoundedRect);
  field->setBackgroundColor(gfx::Color::white());
  field->setFont(gfx::Font::systemFont(18));
  field->setTextColor(gfx::Color::black());
  field->setPlaceholder(placeholder);
  field->setPlaceholderColor(gfx::Color::white(0.6));
  return field;
}

// Starts from the claim-button style shared with the points view, then sets its own font size and
// title.
std::shared_ptr<ui::Button> makeRemoveAdButton(const std::string& title) {
  auto button = ui::Button::create(ui::ButtonType::Custom);
  styleClaimButton(*button);
  button->setTitleFont(gfx::Font::systemFont(15));
  button->setTitle(title, ui::ControlStateNormal);
  return button;
}
}  // namespace

// This is the only construction path that leaves the view usable. resetView() dereferences the
// subviews that build() creates, and it needs the view to be owned by a shared_ptr already for its
// weak self references.
std::shared_ptr<RemoveAdView> RemoveAdView::create(const gfx::Rect& frame, double topInset) {
  auto view = std::make_shared<RemoveAdView>(frame, topInset);
  view->build();
  view->resetView();
  return view;
}

RemoveAdView::RemoveAdView(const gfx::Rect& frame, double topInset) : ui::View(frame), topInset_(topInset) {}

RemoveAdView::~RemoveAdView() { JWAnimationView::stopAnimation(); }

void RemoveAdView::build() {
  // Added first, so it lies under every later subview and only receives taps on empty space, where
  // it hides the keyboard.
  backBtn_ = ui::Button::create(ui::ButtonType::Custom);
  addSubview(backBtn_);
  ownTitle_ = makeRemoveAdLabel("我的邀请码", 15, gfx::TextAlignment::Left);
  addSubview(ownTitle_);
  codeField2_ = makeCodeField("");
  addSubview(codeField2_);
  copyBtn_ = makeRemoveAdButton("复制");
  addSubview(copyBtn_);
  inviteBtn_ = makeRemoveAdButton("分享");
  addSubview(inviteBtn_);
  friendTitle_ = makeRemoveAdLabel("输入好友的邀请码，去广告4天", 15, gfx::TextAlignment::Left);
  addSubview(friendTitle_);
  codeField1_ = makeCodeField("好友的邀请码");
  addSubview(codeField1_);
  removeBtn_ = makeRemoveAdButton("使用");
  addSubview(removeBtn_);
  // The three numbers read 0 until requestLayoutWithInviteCode() or updateAdRemoveDays() fills
  // them.
  inviteCoutLabel_ = makeRemoveAdLabel("0", 26, gfx::TextAlignment::Center);
  useCountLabel_ = makeRemoveAdLabel("0", 26, gfx::TextAlignment::Center);
  remainLabel_ = makeRemoveAdLabel("0", 26, gfx::TextAlignment::Center);
  inviteCaption_ = makeRemoveAdLabel("已邀请", 13, gfx::TextAlignment::Center);
  useCaption_ = makeRemoveAdLabel("已领取奖励", 13, gfx::TextAlignment::Center);
  remainCaption_ = makeRemoveAdLabel("去广告剩余天数", 13, gfx::TextAlignment::Center);
  for (const auto& l : {inviteCoutLabel_, useCountLabel_, remainLabel_, inviteCaption_, useCaption_, remainCaption_})
    addSubview(l);
  getInvitedBtn_ = makeRemoveAdButton("我的邀请列表");
  addSubview(getInvitedBtn_);
}

void RemoveAdView::resetView() {
  setBackgroundColor(UIColorManage::getTableBackColor());
  backBtn_->setBackgroundColor(gfx::Color::clear());
  // The button and observer closures hold the view weakly, so they never keep it alive and do
  // nothing once it is gone.
  std::weak_ptr<RemoveAdView> weak = std::static_pointer_cast<RemoveAdView>(shared());
  backBtn_->addAction(ui::ControlEventTouchUpInside, [weak](ui::Control&, const ui::Event*) {
    if (auto self = weak.lock()) self->backBtnClicked();
  });
  // The user's own code can only be shown, not edited. requestLayoutWithInviteCode() fills it.
  codeField2_->setUserInteractionEnabled(false);
  codeField1_->setReturnKeyType(ui::ReturnKeyType::Done);
  codeField1_->setKeyboardType(ui::KeyboardType::NumberPad);
  codeField1_->setTag(kFriendCodeTag);
  // With a nullptr object the observer receives text changes from every field, so the closure
  // drops any notification not sent by the friend field.
  textObservation_ = base::NotificationCenter::defaultCenter().addObserver(
      ui::kTextFieldTextDidChangeNotification, nullptr, [weak](const base::Notification& n) {
        auto self = weak.lock();
        if (!self || n.object != self->codeField1_.get()) return;
        self->textFieldChanged(*self->codeField1_);
      });
  // All three buttons start disabled. Use waits for 2 typed characters, copy waits for a code of
  // at least 2 characters, and the list waits for at least one invitation.
  removeBtn_->setEnabled(false);
  copyBtn_->setEnabled(false);
  getInvitedBtn_->setEnabled(false);
}

void RemoveAdView::setDelegate(std::weak_ptr<RemoveAdViewDelegate> delegate) {
  delegate_ = std::move(delegate);
  // Each closure copies the weak delegate and a member-function pointer, so one helper serves all
  // four buttons and does nothing once the delegate is gone.
  auto connect = [this](const std::shared_ptr<ui::Button>& button, void (RemoveAdViewDelegate::*action)()) {
    std::weak_ptr<RemoveAdViewDelegate> d = delegate_;
    button->addAction(ui::ControlEventTouchUpInside, [d, action](ui::Control&, const ui::Event*) {
      if (auto target = d.lock()) ((*target).*action)();
    });
  };
  connect(removeBtn_, &RemoveAdViewDelegate::removeAdClicked);
  connect(copyBtn_, &RemoveAdViewDelegate::copyClicked);
  connect(inviteBtn_, &RemoveAdViewDelegate::inviteClicked);
  connect(getInvitedBtn_, &RemoveAdViewDelegate::getInviteClicked);
}

void RemoveAdView::textFieldChanged(const ui::TextField& field) {
  if (field.tag() != kFriendCodeTag) return;
  // Counts UTF-16 units, not UTF-8 bytes, so two Chinese characters (6 bytes) count as 2. Typing
  // "12" enables the button, while "1" or an empty field leaves it disabled.
  removeBtn_->setEnabled(base::utf8ToUtf16(field.text()).size() >= 2);
}

void RemoveAdView::requestLayoutWithInviteCode(const std::string& code, int64_t inviteCount, int64_t usedCount,
                                               int64_t remainDays) {
  codeField2_->setText(code);
  inviteCoutLabel_->setText(std::to_string(inviteCount));
  useCountLabel_->setText(std::to_string(usedCount));
  remainLabel_->setText(std::to_string(remainDays));
  // An empty code from a failed fetch keeps copy disabled, and an invite count of 0 keeps the list
  // button disabled.
  getInvitedBtn_->setEnabled(inviteCount >= 1);
  copyBtn_->setEnabled(base::utf8ToUtf16(code).size() >= 2);
  setNeedsDisplay();
}

void RemoveAdView::updateAdRemoveDays() {
  auto record = XRAdShowManage::shareManage().adShowForKey(XRAdShowManage::kReadingKey);
  // Without a reading record the label shows 0.
  remainLabel_->setText(std::to_string(record ? record->remainDays() : 0));
}

void RemoveAdView::dismissKeyboard() {
  codeField1_->resignFirstResponder();
  codeField2_->resignFirstResponder();
}

// Rows run down from topInset_ + 16. For example, with w = 320 and topInset_ = 64: the own-code
// row is at y 80, its field is 148 wide, copy sits at x 174 and share at x 242 (62 wide each, 6
// apart). The friend row is at y 166 with a field 208 wide and the use button at x 232. The three
// number columns are at y 262 and are (320 - 32) / 3 = 96 wide each. The list button is at y 338.
void RemoveAdView::layoutSubviews() {
  const double w = bounds().width();
  // Spans the whole view, so any tap outside the other controls reaches it.
  backBtn_->setFrame(bounds());
  double y = topInset_ + 16;
  ownTitle_->setFrame({16, y, w - 32, 20});
  codeField2_->setFrame({16, y + 26, w - 32 - 140, 40});
  copyBtn_->setFrame({w - 16 - 130, y + 26, 62, 40});
  inviteBtn_->setFrame({w - 16 - 62, y + 26, 62, 40});
  y += 86;
  friendTitle_->setFrame({16, y, w - 32, 20});
  codeField1_->setFrame({16, y + 26, w - 32 - 80, 40});
  removeBtn_->setFrame({w - 16 - 72, y + 26, 72, 40});
  y += 96;
  const double column = (w - 32) / 3;
  const std::shared_ptr<ui::Label> numbers[] = {inviteCoutLabel_, useCountLabel_, remainLabel_};
  const std::shared_ptr<ui::Label> captions[] = {inviteCaption_, useCaption_, remainCaption_};
  for (int i = 0; i < 3; ++i) {
    numbers[i]->setFrame({16 + column * i, y, column, 34});
    captions[i]->setFrame({16 + column * i, y + 36, column, 18});
  }
  y += 76;
  getInvitedBtn_->setFrame({16, y, w - 32, 44});
}
