/*
 * A scroll view that shows its text through a single label subview, set up for any number of
 * word-wrapped lines. Each text, font or inset setter passes the value on and then calls
 * relayoutText, which fits the label to the width left inside the insets and padding and takes the
 * content size from its height. Editing needs first-responder status, which becomeFirstResponder
 * grants only after the delegate and the responder base both agree. While editing, insertText only
 * appends at the end and deleteBackward only removes the last code point, each asking the delegate
 * first and telling it afterwards.
 */
#include "ui/TextView.h"

#include <cmath>

#include "ui/Host.h"
#include "ui/Touch.h"

namespace ui {

TextView::TextView() {
  label_ = std::make_shared<Label>();
  label_->setNumberOfLines(0);
  label_->setLineBreakMode(gfx::LineBreakMode::WordWrap);
  label_->setFont(gfx::Font::systemFont(12));
  setBackgroundColor(gfx::Color::white());
}

TextView::TextView(const gfx::Rect& frame) : TextView() { setFrame(frame); }

void TextView::didMoveToSuperview() {
  ScrollView::didMoveToSuperview();
  // The label is added only when this view is owned by a shared_ptr (weak_from_this locks) and the
  // label has no superview yet, so moving the view again does not add it twice.
  if (!label_->superview() && weak_from_this().lock()) addSubview(label_);
  relayoutText();
}

void TextView::setDelegate(std::weak_ptr<TextViewDelegate> d) {
  textDelegate_ = d;
  // The same object is given to the scroll view as its delegate. If it is already gone, the scroll
  // view gets an empty pointer.
  ScrollView::setDelegate(std::weak_ptr<ScrollViewDelegate>(d.lock()));
}

void TextView::setText(std::string text) {
  label_->setText(std::move(text));
  relayoutText();
}

void TextView::setAttributedText(std::optional<AttributedText> text) {
  label_->setAttributedText(std::move(text));
  relayoutText();
}

void TextView::setFont(const gfx::Font& f) {
  label_->setFont(f);
  relayoutText();
}

void TextView::setTextContainerInset(const gfx::EdgeInsets& e) {
  containerInset_ = e;
  relayoutText();
}

void TextView::setEditable(bool on) {
  editable_ = on;
  // Resigning can be refused by the delegate, so the view may stay first responder with editable_
  // off.
  if (!on && isFirstResponder()) resignFirstResponder();
}

void TextView::relayoutText() {
  // The width is clamped at 0, so insets wider than the view never give the label a negative
  // width.
  const double width = std::max(0.0, bounds().width() - containerInset_.left - containerInset_.right - 2 * kPadding);
  const gfx::Size s = label_->sizeThatFits({width, 0});
  label_->setFrame({containerInset_.left + kPadding, containerInset_.top, width, s.height});
  // Rounding up keeps a fractional label height from cutting off the last line: 57.3 high with
  // insets of 8 and 8 gives a content height of 74.
  setContentSize({bounds().width(), std::ceil(s.height + containerInset_.top + containerInset_.bottom)});
}

void TextView::layoutSubviews() {
  ScrollView::layoutSubviews();
  relayoutText();
}

bool TextView::becomeFirstResponder() {
  if (isFirstResponder()) return true;
  if (!editable_) return false;
  auto d = textViewDelegate();
  if (d && !d->textViewShouldBeginEditing(*this)) return false;
  // The delegate may veto before the responder base is asked. editing_, the keyboard notice and
  // didBeginEditing follow only if the base accepts.
  if (!Responder::becomeFirstResponder()) return false;
  editing_ = true;
  host().keyboardVisibilityChanged(true);
  if (d) d->textViewDidBeginEditing(*this);
  return true;
}

bool TextView::resignFirstResponder() {
  if (!isFirstResponder()) return true;
  auto d = textViewDelegate();
  if (d && !d->textViewShouldEndEditing(*this)) return false;
  if (!Responder::resignFirstResponder()) return false;
  editing_ = false;
  host().keyboardVisibilityChanged(false);
  if (d) d->textViewDidEndEditing(*this);
  return true;
}

void TextView::insertText(const std::string& text) {
  if (!editing_) return;
  if (auto d = textViewDelegate()) {
    // The change is proposed as an insertion at the end: the range starts at the current byte
    // length and has length 0.
    if (!d->textViewShouldChangeTextInRange(*this, label_->text().size(), 0, text)) return;
  }
  std::string t = label_->text();
  t += text;
  auto attributed = label_->attributedText();
  // With attributed text set, only its string is replaced and it is set back, so the label keeps
  // the attributed form.
  if (attributed) {
    attributed->text = t;
    label_->setAttributedText(attributed);
  } else {
    label_->setText(t);
  }
  relayoutText();
  if (auto d = textViewDelegate()) d->textViewDidChange(*this);
}

void TextView::deleteBackward() {
  if (!editing_ || label_->text().empty()) return;
  std::string t = label_->text();
  size_t i = t.size() - 1;
  while (i > 0 && (static_cast<unsigned char>(t[i]) & 0xC0) == 0x80) --i;
  if (auto d = textViewDelegate()) {
    if (!d->textViewShouldChangeTextInRange(*this, i, t.size() - i, "")) return;
  }
  t.erase(i);
  auto attributed = label_->attributedText();
  if (attributed) {
    attributed->text = t;
    label_->setAttributedText(attributed);
  } else {
    label_->setText(t);
  }
  relayoutText();
  if (auto d = textViewDelegate()) d->textViewDidChange(*this);
}

void TextView::touchesEnded(const TouchSet& touches, const Event& event) {
  auto t = anyTouch(touches);
  // Within the bounds, the touch starts editing and never reaches the scroll view, even when
  // becomeFirstResponder refuses.
  if (editable_ && t && bounds().contains(t->locationInView(this))) {
    becomeFirstResponder();
    return;
  }
  ScrollView::touchesEnded(touches, event);
}

}  // namespace ui
