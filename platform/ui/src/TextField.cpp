/*
 * Implements a single-line text input that holds UTF-8 text, an optional marked composition range
 * and an editing flag that is set while it is first responder. Keyboard input arrives through
 * insertText, setMarkedText, unmarkText and deleteBackward. Committed edits pass through replace,
 * where the delegate can veto them, and every change ends in changed, which refreshes the clear
 * button, redraws, fires EditingChanged and posts the text-did-change notification. Gaining or
 * resigning first responder toggles editing, informs the host's keyboard and notifies the delegate
 * and targets. Drawing shows the text or placeholder, an underline under the composition and a
 * caret at the end.
 */
#include "ui/TextField.h"

#include "base/Notifications.h"
#include "gfx/Canvas.h"
#include "Internal.h"
#include "ui/Button.h"
#include "ui/Host.h"
#include "ui/Touch.h"

namespace ui {

namespace {
constexpr double kClearButtonSize = 19;
constexpr double kPadding = 7;

size_t previousCodePoint(const std::string& s, size_t end) {
  // Steps back over UTF-8 continuation bytes (10xxxxxx) to the lead byte. For bytes 61 C3 A9 and
  // end 3 it returns 1, so the two-byte character goes whole. An end of 0 returns 0.
  if (end == 0) return 0;
  size_t i = end - 1;
  while (i > 0 && (static_cast<unsigned char>(s[i]) & 0xC0) == 0x80) --i;
  return i;
}
}  // namespace

TextField::TextField() : font_(gfx::Font::systemFont(17)) {
  setOpaque(false);
  clearButton_ = std::make_shared<Button>();
  clearButton_->setTitle("\xE2\x9C\x95");  // the cross
  clearButton_->setTitleColor(gfx::Color::white(0.55));
  clearButton_->setAccessibilityLabel("Clear text");
  clearButton_->setHidden(true);
}

TextField::TextField(const gfx::Rect& frame) : TextField() { setFrame(frame); }

void TextField::didMoveToSuperview() {
  // Runs once, after the field is shared-owned. The weak capture avoids a cycle, since the field
  // owns the button and the button owns the closure.
  if (clearButton_->superview() || !weak_from_this().lock()) return;
  addSubview(clearButton_);
  std::weak_ptr<View> weak = shared();
  clearButton_->addAction(ControlEventTouchUpInside, [weak](Control&, const Event*) {
    if (auto self = std::static_pointer_cast<TextField>(weak.lock())) self->clearButtonTapped();
  });
  updateClearButton();
}

void TextField::setText(std::string text) {
  text_ = std::move(text);
  // Setting text directly drops any composition, consults no delegate and sends no change events.
  marked_.reset();
  updateClearButton();
  setNeedsDisplay();
}

void TextField::setPlaceholder(std::string text) {
  placeholder_ = std::move(text);
  setNeedsDisplay();
}
void TextField::setPlaceholderColor(const gfx::Color& c) {
  placeholderColor_ = c;
  setNeedsDisplay();
}
void TextField::setFont(const gfx::Font& f) {
  font_ = f;
  setNeedsDisplay();
}
void TextField::setTextColor(const gfx::Color& c) {
  textColor_ = c;
  setNeedsDisplay();
}
void TextField::setTintColor(const gfx::Color& c) {
  tintColor_ = c;
  setNeedsDisplay();
}
void TextField::setTextAlignment(gfx::TextAlignment a) {
  alignment_ = a;
  setNeedsDisplay();
}
void TextField::setClearButtonMode(TextFieldViewMode m) {
  clearMode_ = m;
  updateClearButton();
}
void TextField::setBorderStyle(TextBorderStyle s) {
  border_ = s;
  setNeedsDisplay();
}

bool TextField::isClearButtonVisible() const {
  // Visibility depends on the text, the mode and editing_, so it must be refreshed whenever any of
  // them changes.
  if (text_.empty()) return false;
  switch (clearMode_) {
    case TextFieldViewMode::Never:
      return false;
    case TextFieldViewMode::WhileEditing:
      return editing_;
    case TextFieldViewMode::UnlessEditing:
      return !editing_;
    case TextFieldViewMode::Always:
      return true;
  }
  return false;
}

void TextField::updateClearButton() {
  clearButton_->setHidden(!isClearButtonVisible());
  setNeedsLayout();
}

void TextField::clearButtonTapped() {
  // The delegate can veto clearing, and events fire only if there was text to remove.
  if (auto d = delegate(); d && !d->textFieldShouldClear(*this)) return;
  if (text_.empty()) return;
  text_.clear();
  marked_.reset();
  changed();
}

void TextField::changed() {
  updateClearButton();
  setNeedsDisplay();
  sendActionsForControlEvents(ControlEventEditingChanged);
  base::NotificationCenter::defaultCenter().post(kTextFieldTextDidChangeNotification, this);
}

bool TextField::replace(size_t location, size_t length, const std::string& with) {
  // The range is clamped before the delegate sees it: location 10 on 4-byte text becomes 4 with
  // length 0, an append.
  location = std::min(location, text_.size());
  length = std::min(length, text_.size() - location);
  if (auto d = delegate();
      d && !d->textFieldShouldChangeCharactersInRangeReplacementString(*this, location, length, with))
    return false;
  text_.replace(location, length, with);
  return true;
}

bool TextField::becomeFirstResponder() {
  detail::checkMainThread("TextField::becomeFirstResponder");
  if (isFirstResponder()) return true;
  if (!canBecomeFirstResponder()) return false;
  // The delegate is asked before the responder changes, and editing_ is set only after success, so
  // a veto leaves the field untouched.
  if (auto d = delegate(); d && !d->textFieldShouldBeginEditing(*this)) return false;
  if (!Responder::becomeFirstResponder()) return false;
  editing_ = true;
  updateClearButton();
  host().keyboardVisibilityChanged(true);
  if (auto d = delegate()) d->textFieldDidBeginEditing(*this);
  sendActionsForControlEvents(ControlEventEditingDidBegin);
  return true;
}

bool TextField::resignFirstResponder() {
  if (!isFirstResponder()) return true;
  if (auto d = delegate(); d && !d->textFieldShouldEndEditing(*this)) return false;
  // An unfinished composition stays in the text but loses its marking.
  if (marked_) marked_.reset();
  if (!Responder::resignFirstResponder()) return false;
  editing_ = false;
  updateClearButton();
  host().keyboardVisibilityChanged(false);
  if (auto d = delegate()) d->textFieldDidEndEditing(*this);
  sendActionsForControlEvents(ControlEventEditingDidEnd);
  return true;
}

bool TextField::endEditing(View& root, bool force) {
  auto fr = Responder::firstResponder();
  auto* view = dynamic_cast<View*>(fr.get());
  // Returns true when nothing under root is first responder. With force, the delegate is detached
  // so textFieldShouldEndEditing cannot refuse, then it is restored and sent
  // textFieldDidEndEditing directly.
  if (!view || (view != &root && !view->isDescendantOf(&root))) return true;
  if (force) {
    if (auto* field = dynamic_cast<TextField*>(view)) {
      auto keep = field->delegate_;
      field->delegate_.reset();  // not asked whether it may end
      const bool ok = field->resignFirstResponder();
      field->delegate_ = keep;
      if (auto d = keep.lock()) d->textFieldDidEndEditing(*field);
      return ok;
    }
  }
  return fr->resignFirstResponder();
}

void TextField::setMarkedText(const std::string& marked) {
  if (!editing_) return;
  // Replaces the previous composition, or appends at the end if there is none. With "ab", marking
  // "x" gives "abx" marked {2,1}, then marking "xy" gives "abxy" marked {2,2}. An empty string
  // removes the mark. No delegate is asked.
  const TextRange old = marked_.value_or(TextRange{text_.size(), 0});
  text_.replace(old.location, old.length, marked);
  marked_ = TextRange{old.location, marked.size()};
  if (marked.empty()) marked_.reset();
  changed();
}

void TextField::unmarkText() {
  if (!marked_) return;
  marked_.reset();
  changed();
}

void TextField::insertText(const std::string& text) {
  if (!editing_) return;
  // Return commits the composition, notifies the delegate and fires EditingDidEndOnExit without
  // inserting a newline.
  if (text == "\n") {
    // The return key.
    if (marked_) {
      marked_.reset();
      changed();
    }
    if (auto d = delegate()) d->textFieldShouldReturn(*this);
    sendActionsForControlEvents(ControlEventEditingDidEndOnExit);
    return;
  }
  // Inserted text replaces the composition, committing it, or is appended. A veto leaves both the
  // text and the mark unchanged.
  const TextRange at = marked_.value_or(TextRange{text_.size(), 0});
  const bool wasMarked = marked_.has_value();
  if (!replace(at.location, at.length, text)) return;
  if (wasMarked) marked_.reset();
  changed();
}

void TextField::deleteBackward() {
  if (!editing_ || text_.empty()) return;
  if (marked_) {
    // Deleting within a composition shortens it.
    const size_t end = marked_->location + marked_->length;
    const size_t start = previousCodePoint(text_, end);
    text_.erase(start, end - start);
    marked_->length -= end - start;
    if (marked_->length == 0) marked_.reset();
    changed();
    return;
  }
  const size_t start = previousCodePoint(text_, text_.size());
  if (!replace(start, text_.size() - start, "")) return;
  changed();
}

void TextField::touchesEnded(const TouchSet& touches, const Event& event) {
  Control::touchesEnded(touches, event);
  auto t = anyTouch(touches);
  if (t && bounds().contains(t->locationInView(this)) && !isFirstResponder()) becomeFirstResponder();
}

gfx::Rect TextField::textRect() const {
  const gfx::Rect b = bounds();
  const double left = border_ == TextBorderStyle::None ? 0 : kPadding;
  double right = border_ == TextBorderStyle::None ? 0 : kPadding;
  // Reserves 25 points for a visible clear button: a 200-wide rounded field leaves 200 − 7 − 32 =
  // 161.
  if (isClearButtonVisible()) right += kClearButtonSize + 6;
  return {b.x() + left, b.y(), std::max(0.0, b.width() - left - right), b.height()};
}

void TextField::layoutSubviews() {
  const gfx::Rect b = bounds();
  const double right = border_ == TextBorderStyle::None ? 0 : kPadding;
  // Right-aligned inside the padding and vertically centred: in a 30-point-tall field the button
  // sits at y = 5.5.
  clearButton_->setFrame(
      {b.maxX() - right - kClearButtonSize, (b.height() - kClearButtonSize) / 2, kClearButtonSize, kClearButtonSize});
}

void TextField::draw(gfx::Canvas& canvas, const gfx::Rect&) {
  const gfx::Rect b = bounds();
  if (border_ == TextBorderStyle::RoundedRect) {
    canvas.setFillColor(gfx::Color::white());
    canvas.fillRoundedRect(b, 5);
    canvas.setStrokeColor(gfx::Color::white(0.8));
    canvas.setLineWidth(0.5);
    canvas.strokeRoundedRect(b.insetBy(0.25, 0.25), 5);
  } else if (border_ == TextBorderStyle::Line || border_ == TextBorderStyle::Bezel) {
    canvas.setStrokeColor(gfx::Color::black());
    canvas.setLineWidth(1);
    canvas.strokeRect(b.insetBy(0.5, 0.5));
  }
  const gfx::Rect r = textRect();
  const bool empty = text_.empty();
  const std::string& shown = empty ? placeholder_ : text_;
  gfx::TextStyle style;
  style.alignment = alignment_;
  style.maxLines = 1;
  style.lineBreakMode = gfx::LineBreakMode::Clip;
  const double lh = font_.lineHeight();
  const gfx::Rect line{r.x(), r.y() + (r.height() - lh) / 2, r.width(), lh + 1};
  canvas.save();
  canvas.setFillColor(empty ? placeholderColor_ : textColor_);
  if (!shown.empty()) canvas.drawText(shown, line, font_, style);
  if (marked_) {
    // The composition is underlined.
    const double x0 = line.x() + font_.advance(std::string_view(text_).substr(0, marked_->location));
    const double x1 = x0 + font_.advance(std::string_view(text_).substr(marked_->location, marked_->length));
    canvas.setStrokeColor(tintColor_);
    canvas.setLineWidth(1);
    canvas.strokeLine({x0, line.maxY()}, {x1, line.maxY()});
  }
  if (editing_) {
    // The caret at the end of the text.
    const double x = std::min(r.maxX() - 1, line.x() + (empty ? 0 : font_.advance(text_)));
    canvas.setFillColor(tintColor_);
    canvas.fillRect({x, line.y(), 2, lh});
  }
  canvas.restore();
}

}  // namespace ui
