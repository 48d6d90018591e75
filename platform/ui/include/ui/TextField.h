#pragma once
// A one-line text input. A tap makes it first responder (after the delegate's
// ShouldBeginEditing); typed text arrives through insertText/deleteBackward (hosts and the
// harness's type()). Each change of the text sends EditingChanged and posts
// kTextFieldTextDidChangeNotification with the field as object. An input method's
// composition is marked text: it is part of text() while markedTextRange() is set, and
// each step sends EditingChanged; unmarkText() (or typing) commits it. "\n" is the return
// key: ShouldReturn is asked and EditingDidEndOnExit sent; the field stays first responder
// unless the delegate resigns it. The clear button shows while editing a non-empty text.
// Main thread only.
#include <memory>
#include <optional>
#include <string>

#include "gfx/Font.h"
#include "ui/Control.h"
#include "ui/Label.h"

namespace ui {

class TextField;
class Button;

inline constexpr const char* kTextFieldTextDidChangeNotification = "TextFieldTextDidChangeNotification";

enum class TextFieldViewMode { Never, WhileEditing, UnlessEditing, Always };
enum class ReturnKeyType { Default, Go, Search, Done, Next, Send };
enum class KeyboardType { Default, ASCIICapable, NumberPad, URL, EmailAddress };
enum class TextBorderStyle { None, Line, Bezel, RoundedRect };

// Optional calls; the Should... answers default to yes.
class TextFieldDelegate {
 public:
  virtual ~TextFieldDelegate() = default;
  virtual bool textFieldShouldBeginEditing(TextField& /*field*/) { return true; }
  virtual void textFieldDidBeginEditing(TextField& /*field*/) {}
  virtual bool textFieldShouldEndEditing(TextField& /*field*/) { return true; }
  virtual void textFieldDidEndEditing(TextField& /*field*/) {}
  // `location`/`length` in bytes of the UTF-8 text; refusing keeps the text.
  virtual bool textFieldShouldChangeCharactersInRangeReplacementString(TextField& /*field*/, size_t /*location*/,
                                                                       size_t /*length*/,
                                                                       const std::string& /*replacement*/) {
    return true;
  }
  virtual bool textFieldShouldClear(TextField& /*field*/) { return true; }
  virtual bool textFieldShouldReturn(TextField& /*field*/) { return true; }
};

// A range of the text in UTF-8 bytes.
struct TextRange {
  size_t location = 0;
  size_t length = 0;
  friend bool operator==(const TextRange&, const TextRange&) = default;
};

class TextField : public Control {
 public:
  TextField();
  explicit TextField(const gfx::Rect& frame);

  const std::string& text() const { return text_; }
  // Sets the text (no EditingChanged: that is for the user's edits); drops marked text.
  void setText(std::string text);
  const std::string& placeholder() const { return placeholder_; }
  void setPlaceholder(std::string text);
  gfx::Color placeholderColor() const { return placeholderColor_; }
  void setPlaceholderColor(const gfx::Color& c);
  const gfx::Font& font() const { return font_; }
  void setFont(const gfx::Font& f);
  gfx::Color textColor() const { return textColor_; }
  void setTextColor(const gfx::Color& c);
  gfx::Color tintColor() const { return tintColor_; }
  void setTintColor(const gfx::Color& c);
  gfx::TextAlignment textAlignment() const { return alignment_; }
  void setTextAlignment(gfx::TextAlignment a);
  TextFieldViewMode clearButtonMode() const { return clearMode_; }
  void setClearButtonMode(TextFieldViewMode m);
  ReturnKeyType returnKeyType() const { return returnKey_; }
  void setReturnKeyType(ReturnKeyType k) { returnKey_ = k; }
  KeyboardType keyboardType() const { return keyboard_; }
  void setKeyboardType(KeyboardType k) { keyboard_ = k; }
  TextBorderStyle borderStyle() const { return border_; }
  void setBorderStyle(TextBorderStyle s);
  void setDelegate(std::weak_ptr<TextFieldDelegate> d) { delegate_ = std::move(d); }
  std::shared_ptr<TextFieldDelegate> delegate() const { return delegate_.lock(); }

  bool isEditing() const { return editing_; }
  // The composition of an input method, or nullopt.
  std::optional<TextRange> markedTextRange() const { return marked_; }
  // Replaces the current composition (or inserts one at the end) with `marked`.
  void setMarkedText(const std::string& marked);
  // Commits the composition as typed text.
  void unmarkText();
  // Whether the clear button shows now.
  bool isClearButtonVisible() const;
  // Taps the clear button (tests; the button does this).
  void clearButtonTapped();

  // Resigns the first responder when it is `root` or inside it. With `force`, the
  // delegate's ShouldEndEditing is not asked. False when it refused.
  static bool endEditing(View& root, bool force);

  bool canBecomeFirstResponder() const override { return isEnabled(); }
  bool becomeFirstResponder() override;
  bool resignFirstResponder() override;
  void insertText(const std::string& text) override;
  void deleteBackward() override;
  void touchesEnded(const TouchSet& touches, const Event& event) override;
  void layoutSubviews() override;
  void didMoveToSuperview() override;
  void draw(gfx::Canvas& canvas, const gfx::Rect& rect) override;
  bool drawsContent() const override { return true; }
  std::string accessibilityText() const override { return text_.empty() ? placeholder_ : text_; }
  gfx::Rect textRect() const;

 private:
  bool replace(size_t location, size_t length, const std::string& with);
  void changed();
  void updateClearButton();
  std::string text_;
  std::string placeholder_;
  gfx::Font font_;
  gfx::Color textColor_ = gfx::Color::black();
  gfx::Color placeholderColor_ = gfx::Color::white(0.7);
  gfx::Color tintColor_ = gfx::Color(0, 0.48, 1);
  gfx::TextAlignment alignment_ = gfx::TextAlignment::Left;
  TextFieldViewMode clearMode_ = TextFieldViewMode::Never;
  ReturnKeyType returnKey_ = ReturnKeyType::Default;
  KeyboardType keyboard_ = KeyboardType::Default;
  TextBorderStyle border_ = TextBorderStyle::None;
  std::weak_ptr<TextFieldDelegate> delegate_;
  std::optional<TextRange> marked_;
  std::shared_ptr<Button> clearButton_;
  bool editing_ = false;
};

}  // namespace ui
