/*
 * Shows the share editor panel. create builds its pieces after make_shared, so the button actions
 * and text-view delegation can hold the view through shared(). showInView fills the texts and
 * fades the panel in. Editing the content field slides the panel up, and editing the title field
 * or tapping the background slides it back down. Done is enabled only while both texts are
 * non-empty. Cancel and Done each remove the panel, then tell the delegate.
 */
#include "Shell/WeChatStringView.h"

#include "base/Bundle.h"
#include "gfx/Font.h"

namespace {

// Used both for the fade-in and for the up and down slides.
constexpr double kFadeDuration = 0.3;

std::shared_ptr<ui::Label> caption(const std::string& text) {
  auto label = std::make_shared<ui::Label>();
  label->setFont(gfx::Font::boldSystemFont(16));
  label->setTextColor(gfx::Color::white());
  label->setTextAlignment(gfx::TextAlignment::Left);
  label->setBackgroundColor(gfx::Color::clear());
  label->setText(text);
  return label;
}

std::shared_ptr<ui::TextView> editorField(int tag) {
  auto field = std::make_shared<ui::TextView>();
  field->setBackgroundColor(gfx::Color::clear());
  field->setTextColor(gfx::Color::white());
  field->setFont(gfx::Font::systemFont(15));
  field->setTextAlignment(gfx::TextAlignment::Left);
  field->setEditable(true);
  field->layer().setBorderColor(gfx::Color::white());
  field->layer().setBorderWidth(1);
  // The tag is how textViewShouldBeginEditing tells the title field from the content field.
  field->setTag(tag);
  return field;
}

std::shared_ptr<ui::Button> editorButton(const std::string& key) {
  auto button = ui::Button::create(ui::ButtonType::Custom);
  button->setBackgroundColor(gfx::Color::clear());
  button->layer().setBorderColor(gfx::Color::white());
  button->layer().setBorderWidth(1);
  button->setTitle(base::Bundle::localizedString(key), ui::ControlStateNormal);
  button->setTitleColor(gfx::Color::white(), ui::ControlStateNormal);
  button->setTitleColor(gfx::Color::white().withAlpha(0.7), ui::ControlStateHighlighted);
  return button;
}

}  // namespace

std::shared_ptr<WeChatStringView> WeChatStringView::create(const gfx::Rect& frame) {
  auto view = std::make_shared<WeChatStringView>(frame);
  view->build();
  return view;
}

WeChatStringView::WeChatStringView(const gfx::Rect& frame) : ui::View(frame) {
  setBackgroundColor(gfx::Color::black().withAlpha(0.7));
}

void WeChatStringView::build() {
  auto self = std::static_pointer_cast<WeChatStringView>(shared());
  std::weak_ptr<WeChatStringView> weak = self;
  // Wraps a member function in a button action that holds the view weakly. The buttons belong to
  // the view, so a strong hold would keep it alive, and once the view is gone a tap does nothing.
  auto on = [weak](void (WeChatStringView::*action)()) {
    return [weak, action](ui::Control&, const ui::Event*) {
      if (auto v = weak.lock()) ((*v).*action)();
    };
  };

  // The clear full-bounds button is added first, so it lies beneath every other subview and
  // catches only taps that miss them.
  backgroundBtn_ = ui::Button::create(ui::ButtonType::Custom);
  backgroundBtn_->setBackgroundColor(gfx::Color::clear());
  backgroundBtn_->addAction(ui::ControlEventTouchUpInside, on(&WeChatStringView::backBtnClicked));
  addSubview(backgroundBtn_);

  shareTitleLabel_ = caption("分享标题:");
  shareContentLabel_ = caption("分享内容:");
  addSubview(shareTitleLabel_);
  addSubview(shareContentLabel_);

  shareTitleView_ = editorField(kTitleTag);
  shareContentView_ = editorField(kContentTag);
  // The view delegates both fields, so every edit reaches the begin-editing and change callbacks
  // below.
  shareTitleView_->setDelegate(std::static_pointer_cast<ui::TextViewDelegate>(self));
  shareContentView_->setDelegate(std::static_pointer_cast<ui::TextViewDelegate>(self));
  addSubview(shareTitleView_);
  addSubview(shareContentView_);

  cancelBtn_ = editorButton("Cancel");
  cancelBtn_->addAction(ui::ControlEventTouchUpInside, on(&WeChatStringView::cancelBtnClicked));
  doneBtn_ = editorButton("Done");
  // The dimmer disabled title shows when textViewDidChange turns Done off.
  doneBtn_->setTitleColor(gfx::Color::white().withAlpha(0.6), ui::ControlStateDisabled);
  doneBtn_->addAction(ui::ControlEventTouchUpInside, on(&WeChatStringView::doneBtnClicked));
  addSubview(cancelBtn_);
  addSubview(doneBtn_);
}

void WeChatStringView::layoutSubviews() {
  const double w = bounds().width();
  backgroundBtn_->setFrame(bounds());
  shareTitleLabel_->setFrame({10, 10, 200, 20});
  shareTitleView_->setFrame({10, 31, w - 20, 60});
  shareContentLabel_->setFrame({10, 101, 200, 20});
  shareContentView_->setFrame({10, 122, w - 20, 60});
  // Both buttons share the width left after three 20-point gaps. With w 320, b is 130, Cancel
  // spans 20–150 and Done spans 170–300.
  const double b = (w - 60) / 2;
  cancelBtn_->setFrame({20, 190, b, 30});
  doneBtn_->setFrame({20 + b + 20, 190, b, 30});
}

void WeChatStringView::showInView(ui::View& view, const std::optional<std::string>& title,
                                  const std::optional<std::string>& content) {
  // A missing text leaves the field as it is, while an empty string clears it.
  if (title) shareTitleView_->setText(*title);
  if (content) shareContentView_->setText(*content);
  // The superview now holds the panel. layoutIfNeeded places the subviews before the fade starts,
  // so they do not animate into place.
  view.addSubview(shared());
  layoutIfNeeded();
  setAlpha(0);
  std::weak_ptr<WeChatStringView> weak = std::static_pointer_cast<WeChatStringView>(shared());
  ui::View::animate(
      kFadeDuration, [this] { setAlpha(1); },
      [weak](bool) {
        if (auto v = weak.lock()) v->setNeedsLayout();
      });
}

// Moves only from the expected spot. Up needs a top of exactly 0 and goes to −70, so a second up
// does nothing. Down needs a top above 0 and returns it to 0.
void WeChatStringView::adjustFrameToUp(bool up) {
  gfx::Rect f = frame();
  if (up) {
    if (f.origin.y != 0) return;
    f.origin.y = -kMoveUp;
  } else {
    if (f.origin.y >= 0) return;
    f.origin.y = 0;
  }
  ui::View::animate(kFadeDuration, [this, f] { setFrame(f); });
}

bool WeChatStringView::textViewShouldBeginEditing(ui::TextView& textView) {
  // The content field raises the panel by 70, and the title field brings it back down.
  adjustFrameToUp(textView.tag() != kTitleTag);
  return true;
}

bool WeChatStringView::textViewShouldEndEditing(ui::TextView&) { return true; }

void WeChatStringView::textViewDidChange(ui::TextView&) {
  // Re-checked after each edit of either field, so clearing either text disables Done.
  doneBtn_->setEnabled(!shareTitleView_->text().empty() && !shareContentView_->text().empty());
}

void WeChatStringView::backBtnClicked() {
  // Both fields resign, since either may hold the keyboard.
  shareTitleView_->resignFirstResponder();
  shareContentView_->resignFirstResponder();
  adjustFrameToUp(false);
}

void WeChatStringView::doDismiss() {
  auto keep = shared();  // the superview may hold the last reference
  removeFromSuperview();
  // The delegate is told only after the panel has left its superview.
  if (auto d = delegate()) d->wechatStringViewDismiss();
}

void WeChatStringView::cancelBtnClicked() { doDismiss(); }

void WeChatStringView::doneBtnClicked() {
  // Kept alive as in doDismiss. The texts are read after removal, while the view still owns its
  // fields.
  auto keep = shared();
  removeFromSuperview();
  if (auto d = delegate()) d->wechatStringViewDismissWithTitle(shareTitleView_->text(), shareContentView_->text());
}
