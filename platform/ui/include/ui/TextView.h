#pragma once
// Multi-line text in a scroll view: read-only (plain or attributed text, line spacing,
// container insets) or editable (first responder on a tap, after ShouldBeginEditing; typed
// text appends and DidChange follows). The content height follows the wrapped text plus
// the insets. Main thread only.
#include <memory>
#include <string>

#include "ui/Label.h"
#include "ui/ScrollView.h"

namespace ui {

class TextView;

class TextViewDelegate : public ScrollViewDelegate {
 public:
  virtual bool textViewShouldBeginEditing(TextView& /*textView*/) { return true; }
  virtual void textViewDidBeginEditing(TextView& /*textView*/) {}
  virtual bool textViewShouldEndEditing(TextView& /*textView*/) { return true; }
  virtual void textViewDidEndEditing(TextView& /*textView*/) {}
  virtual void textViewDidChange(TextView& /*textView*/) {}
  // Typing or pasting replaces `length` bytes at byte `location` of the UTF-8 text (input
  // goes at the end); refusing keeps the text.
  virtual bool textViewShouldChangeTextInRange(TextView& /*textView*/, size_t /*location*/, size_t /*length*/,
                                               const std::string& /*replacement*/) {
    return true;
  }
};

class TextView : public ScrollView {
 public:
  TextView();
  explicit TextView(const gfx::Rect& frame);

  const std::string& text() const { return label_->text(); }
  void setText(std::string text);
  void setAttributedText(std::optional<AttributedText> text);
  const std::optional<AttributedText>& attributedText() const { return label_->attributedText(); }
  const gfx::Font& font() const { return label_->font(); }
  void setFont(const gfx::Font& f);
  void setTextColor(const gfx::Color& c) { label_->setTextColor(c); }
  gfx::Color textColor() const { return label_->textColor(); }
  void setTextAlignment(gfx::TextAlignment a) { label_->setTextAlignment(a); }
  // Space between the bounds and the text (default 8, 0, 8, 0; the text has 5 points of
  // padding on each side besides).
  gfx::EdgeInsets textContainerInset() const { return containerInset_; }
  void setTextContainerInset(const gfx::EdgeInsets& e);
  bool isEditable() const { return editable_; }
  void setEditable(bool on);
  bool isEditing() const { return editing_; }
  void setDelegate(std::weak_ptr<TextViewDelegate> d);
  std::shared_ptr<TextViewDelegate> textViewDelegate() const { return textDelegate_.lock(); }
  // The label that draws the text (tests read its frame and lines).
  const std::shared_ptr<Label>& textLabel() const { return label_; }

  bool canBecomeFirstResponder() const override { return editable_; }
  bool becomeFirstResponder() override;
  bool resignFirstResponder() override;
  void insertText(const std::string& text) override;
  void deleteBackward() override;
  void touchesEnded(const TouchSet& touches, const Event& event) override;
  void layoutSubviews() override;
  void didMoveToSuperview() override;
  std::string accessibilityText() const override { return text(); }

  static constexpr double kPadding = 5;

 private:
  void relayoutText();
  std::shared_ptr<Label> label_;
  std::weak_ptr<TextViewDelegate> textDelegate_;
  gfx::EdgeInsets containerInset_{8, 0, 8, 0};
  bool editable_ = true;
  bool editing_ = false;
};

}  // namespace ui
