// Alert views and action sheets.
#include <algorithm>

#include "base/Log.h"
#include "Internal.h"
#include "ui/ActionSheet.h"
#include "ui/AlertView.h"
#include "ui/Button.h"
#include "ui/Label.h"
#include "ui/ScrollView.h"
#include "ui/Window.h"

namespace ui {

namespace {

// Width of the alert box; its labels sit 16 points in from each side, so their width is 270 - 32 =
// 238.
constexpr double kAlertWidth = 270;
constexpr double kButtonHeight = 44;
// The box keeps this margin to the screen's edges; a longer message scrolls inside it.
constexpr double kScreenMargin = 20;
// The most of a message an alert shows: beyond it lines are never read, and laying them out
// would hold the main thread.
constexpr size_t kMaxShownMessageBytes = 12000;

// Keeps the whole message when it fits; otherwise it takes the first kMaxShownMessageBytes bytes
// and appends an ellipsis, first trimming so that no partial UTF-8 character is left at the end.
std::string shownMessage(const std::string& message) {
  if (message.size() <= kMaxShownMessageBytes) return message;
  std::string head = message.substr(0, kMaxShownMessageBytes);
  // Cut at a character boundary.
  while (!head.empty() && (static_cast<unsigned char>(head.back()) & 0xC0) == 0x80) head.pop_back();
  // After the loop has removed trailing continuation bytes (10xxxxxx), a remaining lead byte (0xC0
  // or above) has lost its continuation bytes, so it goes too. Example: a head ending in 0xE2 0x82
  // loses 0x82 in the loop and then 0xE2 here.
  if (!head.empty() && static_cast<unsigned char>(head.back()) >= 0xC0) head.pop_back();
  return head + "…";
}

// Holds a strong reference to each shown alert, in the order shown, so an alert stays alive while
// it is up; dismissWithClickedButtonIndex removes it.
std::vector<std::shared_ptr<AlertView>>& shownAlerts() {
  static std::vector<std::shared_ptr<AlertView>> list;
  return list;
}

std::vector<std::shared_ptr<ActionSheet>>& shownSheets() {
  static std::vector<std::shared_ptr<ActionSheet>> list;
  return list;
}

// A button in the shared alert style. `bold` is set for the cancel button in both alerts and
// sheets.
std::shared_ptr<Button> makeButton(const std::string& title, bool bold) {
  auto b = std::make_shared<Button>();
  b->setTitle(title);
  b->setTitleColor(gfx::Color(0, 0.48, 1));
  b->setTitleColor(gfx::Color(0, 0.48, 1, 0.4), ControlStateHighlighted);
  b->titleLabel()->setFont(bold ? gfx::Font::boldSystemFont(17) : gfx::Font::systemFont(17));
  b->setBackgroundColor(gfx::Color::white(0.97));
  return b;
}

}  // namespace

// --- AlertView ---

AlertView::AlertView(std::string title, std::string message, std::string cancelTitle,
                     std::vector<std::string> otherTitles)
    : title_(std::move(title)),
      message_(std::move(message)),
      cancelTitle_(std::move(cancelTitle)),
      otherTitles_(std::move(otherTitles)) {
  // When a cancel title is given it becomes button 0 and the other titles follow it, so each other
  // title's button index is its position plus one.
  if (!cancelTitle_.empty()) buttonTitles_.push_back(cancelTitle_);
  for (auto& t : otherTitles_) buttonTitles_.push_back(t);
  setBackgroundColor(gfx::Color(0, 0, 0, 0.4));
  setAutoresizingMask(AutoresizingFlexibleWidth | AutoresizingFlexibleHeight);
}

AlertView::~AlertView() = default;

std::string AlertView::buttonTitleAtIndex(int index) const {
  if (index < 0 || index >= int(buttonTitles_.size())) return {};
  return buttonTitles_[size_t(index)];
}

// Builds the box, the labels and the buttons only once, however often show is called. Each
// button's action holds the alert weakly, so the buttons, which live inside the alert's own tree,
// do not keep it alive.
void AlertView::build() {
  if (box_) return;
  box_ = std::make_shared<View>();
  box_->setBackgroundColor(gfx::Color::white(0.97));
  box_->layer().setCornerRadius(7);
  box_->setClipsToBounds(true);
  addSubview(box_);
  titleLabel_ = std::make_shared<Label>();
  titleLabel_->setFont(gfx::Font::boldSystemFont(17));
  titleLabel_->setTextAlignment(gfx::TextAlignment::Center);
  titleLabel_->setNumberOfLines(0);
  titleLabel_->setText(title_);
  messageLabel_ = std::make_shared<Label>();
  messageLabel_->setFont(gfx::Font::systemFont(13));
  messageLabel_->setTextAlignment(gfx::TextAlignment::Center);
  messageLabel_->setNumberOfLines(0);
  messageLabel_->setText(shownMessage(message_));
  messageScroll_ = std::make_shared<ScrollView>();
  messageScroll_->addSubview(messageLabel_);
  box_->addSubview(titleLabel_);
  box_->addSubview(messageScroll_);
  std::weak_ptr<View> weak = shared();
  for (int i = 0; i < int(buttonTitles_.size()); ++i) {
    auto b = makeButton(buttonTitles_[size_t(i)], i == cancelButtonIndex());
    b->addAction(ControlEventTouchUpInside, [weak, i](Control&, const Event*) {
      if (auto self = std::static_pointer_cast<AlertView>(weak.lock())) self->dismissWithClickedButtonIndex(i);
    });
    buttons_.push_back(b);
    box_->addSubview(b);
  }
}

// Logs and does nothing when there is no key window. Otherwise the alert covers the window's
// bounds, is recorded as the front alert and fades in over 0.2 s. layoutIfNeeded sets the box
// frame at once rather than on the next render.
void AlertView::show() {
  detail::checkMainThread("AlertView::show");
  auto window = Window::keyWindow();
  if (!window) {
    base::logError("AlertView: no key window to show an alert in");
    return;
  }
  auto self = std::static_pointer_cast<AlertView>(shared());
  build();
  setFrame(window->bounds());
  window->addSubview(self);
  visible_ = true;
  shownAlerts().push_back(self);
  setAlpha(0);
  View::animate(0.2, [this] { setAlpha(1); });
  layoutIfNeeded();
}

// Stacks the title, the message area and the buttons from y = 20, then centres the box. Example on
// a 480-high screen with a 21-high title and three buttons: y becomes 45 and the buttons take
// 133.5. The room left is 480 - 40 - 45 - 20 - 133.5 = 241.5, so a 300-high message shows 241.5 of
// its height and scrolls.
void AlertView::layoutSubviews() {
  if (!box_) return;
  const gfx::Rect b = bounds();
  const double inner = kAlertWidth - 32;
  double y = 20;
  const gfx::Size ts = titleLabel_->sizeThatFits({inner, 0});
  titleLabel_->setFrame({16, y, inner, title_.empty() ? 0 : ts.height});
  y += title_.empty() ? 0 : ts.height + 4;
  const gfx::Size ms = messageLabel_->sizeThatFits({inner, 0});
  const double messageHeight = message_.empty() ? 0 : ms.height;
  // The buttons always fit on screen: the message area takes what is left and scrolls.
  const size_t n = buttons_.size();
  // Two buttons share one row, so they count as a single 44.5 row. Each row is a button plus a 0.5
  // gap above it.
  const double buttonsHeight = n == 0 ? 0 : (n == 2 ? 1 : double(n)) * (kButtonHeight + 0.5);
  const double room = std::max(0.0, b.height() - 2 * kScreenMargin - y - 20 - buttonsHeight);
  const double shownHeight = std::min(messageHeight, room);
  messageLabel_->setFrame({0, 0, inner, messageHeight});
  messageScroll_->setFrame({16, y, inner, shownHeight});
  messageScroll_->setContentSize({inner, messageHeight});
  y += shownHeight + 20;
  // Two buttons side by side (cancel at the left); otherwise stacked, cancel last.
  if (n == 2) {
    // Each half is 134.75 wide, leaving a 0.5 gap in the middle. The gaps show the box's
    // background as hairline separators.
    buttons_[0]->setFrame({0, y + 0.5, kAlertWidth / 2 - 0.25, kButtonHeight});
    buttons_[1]->setFrame({kAlertWidth / 2 + 0.25, y + 0.5, kAlertWidth / 2 - 0.25, kButtonHeight});
    y += kButtonHeight + 0.5;
  } else {
    std::vector<size_t> order;
    for (size_t i = 0; i < n; ++i)
      if (int(i) != cancelButtonIndex()) order.push_back(i);
    if (cancelButtonIndex() >= 0) order.push_back(size_t(cancelButtonIndex()));
    for (size_t i : order) {
      buttons_[i]->setFrame({0, y + 0.5, kAlertWidth, kButtonHeight});
      y += kButtonHeight + 0.5;
    }
  }
  // The gray box background shows only through the 0.5 gaps between the white-backed title area
  // and the buttons.
  box_->setBackgroundColor(gfx::Color::white(0.8));
  // The box height is the final y, centred vertically and horizontally in the overlay.
  box_->setFrame({(b.width() - kAlertWidth) / 2, (b.height() - y) / 2, kAlertWidth, y});
}

// The visible_ guard turns a second dismissal into a no-op. The alert leaves the list and the
// window before any callback runs, so a callback that shows another alert finds this one gone. An
// out-of-range index still dismisses the alert but runs no callback.
void AlertView::dismissWithClickedButtonIndex(int index, bool) {
  detail::checkMainThread("AlertView::dismissWithClickedButtonIndex");
  if (!visible_) return;
  visible_ = false;
  auto self = std::static_pointer_cast<AlertView>(shared());
  auto& list = shownAlerts();
  list.erase(std::remove(list.begin(), list.end(), self), list.end());
  removeFromSuperview();
  if (index < 0 || index >= numberOfButtons()) {
    base::logError("AlertView: no button at index " + std::to_string(index));
    return;
  }
  if (index == cancelButtonIndex()) {
    if (cancelAction) cancelAction();
  } else if (otherAction) {
    // otherAction gets the index among the other titles only. Example: with a cancel button,
    // button index 2 becomes 1.
    otherAction(index - (cancelButtonIndex() >= 0 ? 1 : 0));
  }
  if (clickedButtonAtIndex) clickedButtonAtIndex(index);
}

// The most recently shown alert that is still visible, or null.
std::shared_ptr<AlertView> AlertView::front() {
  auto& list = shownAlerts();
  return list.empty() ? nullptr : list.back();
}

// Returns a copy, so a caller that dismisses alerts while looping over it does not change the
// vector it loops over.
std::vector<std::shared_ptr<AlertView>> AlertView::visibleAlerts() { return shownAlerts(); }

// --- ActionSheet ---

ActionSheet::ActionSheet(std::string title, std::string cancelTitle, std::vector<std::string> otherTitles)
    : title_(std::move(title)), cancelTitle_(std::move(cancelTitle)), otherTitles_(std::move(otherTitles)) {
  // Unlike the alert, the sheet puts its cancel title last, after the other titles.
  buttonTitles_ = otherTitles_;
  if (!cancelTitle_.empty()) buttonTitles_.push_back(cancelTitle_);
  setBackgroundColor(gfx::Color(0, 0, 0, 0.4));
  setAutoresizingMask(AutoresizingFlexibleWidth | AutoresizingFlexibleHeight);
}

ActionSheet::~ActionSheet() = default;

std::string ActionSheet::buttonTitleAtIndex(int index) const {
  if (index < 0 || index >= int(buttonTitles_.size())) return {};
  return buttonTitles_[size_t(index)];
}

// Uses the given view, or the key window when the view is null; logs and returns when neither
// exists. The panel and the buttons are built only on the first call. The buttons hold the sheet
// weakly, as in the alert.
void ActionSheet::showInView(View* view) {
  detail::checkMainThread("ActionSheet::showInView");
  std::shared_ptr<View> host = view ? view->shared() : nullptr;
  if (!host) host = Window::keyWindow();
  if (!host) {
    base::logError("ActionSheet: no view to show a sheet in");
    return;
  }
  auto self = std::static_pointer_cast<ActionSheet>(shared());
  if (!panel_) {
    panel_ = std::make_shared<View>();
    panel_->setBackgroundColor(gfx::Color::white(0.8));
    addSubview(panel_);
    titleLabel_ = std::make_shared<Label>();
    titleLabel_->setFont(gfx::Font::systemFont(13));
    titleLabel_->setTextColor(gfx::Color::gray());
    titleLabel_->setTextAlignment(gfx::TextAlignment::Center);
    titleLabel_->setNumberOfLines(0);
    titleLabel_->setText(title_);
    panel_->addSubview(titleLabel_);
    std::weak_ptr<View> weak = shared();
    for (int i = 0; i < int(buttonTitles_.size()); ++i) {
      auto b = makeButton(buttonTitles_[size_t(i)], i == cancelButtonIndex());
      b->addAction(ControlEventTouchUpInside, [weak, i](Control&, const Event*) {
        if (auto s = std::static_pointer_cast<ActionSheet>(weak.lock())) s->dismissWithClickedButtonIndex(i);
      });
      buttons_.push_back(b);
      panel_->addSubview(b);
    }
  }
  setFrame(host->bounds());
  host->addSubview(self);
  visible_ = true;
  shownSheets().push_back(self);
  layoutIfNeeded();
}

// Stacks the title and the buttons downward from 0, then pins the panel to the bottom edge.
// Example: a 16-high title puts y at 40; the first button ends at 84.5. A cancel button after it
// starts 6 lower, ending at 135. The panel then spans from height - 135 to the bottom.
void ActionSheet::layoutSubviews() {
  if (!panel_) return;
  const gfx::Rect b = bounds();
  double y = 0;
  if (!title_.empty()) {
    const gfx::Size ts = titleLabel_->sizeThatFits({b.width() - 30, 0});
    titleLabel_->setFrame({15, 12, b.width() - 30, ts.height});
    y = ts.height + 24;
  }
  for (size_t i = 0; i < buttons_.size(); ++i) {
    if (int(i) == cancelButtonIndex()) y += 6;  // the cancel button stands apart
    buttons_[i]->setFrame({0, y + 0.5, b.width(), kButtonHeight});
    y += kButtonHeight + 0.5;
  }
  panel_->setFrame({0, b.height() - y, b.width(), y});
}

// Same order as the alert: the guard, then removal from the list and from the superview, then the
// callback. An invalid index only logs.
void ActionSheet::dismissWithClickedButtonIndex(int index, bool) {
  if (!visible_) return;
  visible_ = false;
  auto self = std::static_pointer_cast<ActionSheet>(shared());
  auto& list = shownSheets();
  list.erase(std::remove(list.begin(), list.end(), self), list.end());
  removeFromSuperview();
  if (index < 0 || index >= numberOfButtons()) {
    base::logError("ActionSheet: no button at index " + std::to_string(index));
    return;
  }
  if (clickedButtonAtIndex) clickedButtonAtIndex(index);
}

// The sheet shown last that is still visible, or null.
std::shared_ptr<ActionSheet> ActionSheet::front() {
  auto& list = shownSheets();
  return list.empty() ? nullptr : list.back();
}

namespace detail {
// Forgets every shown alert and sheet without answering them (a test's leftovers).
void resetAlerts() {
  // Drops only the references the lists hold; the views stay in their superviews and no callback
  // runs.
  shownAlerts().clear();
  shownSheets().clear();
}
}  // namespace detail

}  // namespace ui
