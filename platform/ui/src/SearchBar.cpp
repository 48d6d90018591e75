/*
 * Builds a search bar from a text field and a Cancel button that starts hidden, and passes the
 * field's events on to the bar's delegate. Construction is split so that build() runs only after a
 * shared_ptr owns the bar, because build() calls shared_from_this. FieldDelegate turns the field's
 * delegate calls into search bar calls. Text changes and Cancel taps reach the delegate through
 * actions that hold only a weak pointer to the bar. Text, placeholder and keyboard type live in
 * the field; the bar only forwards them.
 */
#include "ui/SearchBar.h"

#include "gfx/Canvas.h"
#include "ui/Button.h"

namespace ui {

// Passes the field's calls on to the bar's delegate.
struct SearchBar::FieldDelegate : TextFieldDelegate {
  SearchBar* bar = nullptr;  // the bar owns this object and outlives it
  bool textFieldShouldBeginEditing(TextField&) override {
    auto d = bar->delegate();
    // With no delegate, editing may begin; otherwise the delegate decides.
    return !d || d->searchBarShouldBeginEditing(*bar);
  }
  void textFieldDidBeginEditing(TextField&) override {
    if (auto d = bar->delegate()) d->searchBarTextDidBeginEditing(*bar);
  }
  void textFieldDidEndEditing(TextField&) override {
    if (auto d = bar->delegate()) d->searchBarTextDidEndEditing(*bar);
  }
  bool textFieldShouldReturn(TextField&) override {
    if (auto d = bar->delegate()) d->searchBarSearchButtonClicked(*bar);
    // The Return key is reported to the delegate as a search button click, and false is returned
    // whether or not a delegate exists.
    return false;
  }
};

SearchBar::SearchBar(const gfx::Rect& frame) : View(frame) {}

std::shared_ptr<SearchBar> SearchBar::create(const gfx::Rect& frame) {
  // build() must come after this line: shared_from_this needs an existing owning shared_ptr, and
  // it throws std::bad_weak_ptr without one.
  std::shared_ptr<SearchBar> bar(new SearchBar(frame));
  bar->build();
  return bar;
}

SearchBar::~SearchBar() {
  // The field is held by shared_ptr and may be kept by others. Clearing its delegate stops later
  // calls from reaching FieldDelegate, whose bar pointer dangles once this destructor ends.
  if (field_) field_->setDelegate({});
}

void SearchBar::build() {
  setBackgroundColor(gfx::Color(0.79, 0.79, 0.81, 1));
  field_ = std::make_shared<TextField>();
  field_->setBorderStyle(TextBorderStyle::RoundedRect);
  field_->setBackgroundColor(gfx::Color::white());
  field_->setFont(gfx::Font::systemFont(14));
  field_->setClearButtonMode(TextFieldViewMode::WhileEditing);
  field_->setReturnKeyType(ReturnKeyType::Search);
  field_->setPlaceholderColor(gfx::Color(0.56, 0.56, 0.58, 1));
  fieldDelegate_ = std::make_shared<FieldDelegate>();
  // This is a raw back-pointer. It stays valid because the destructor detaches the delegate before
  // the bar goes.
  fieldDelegate_->bar = this;
  field_->setDelegate(fieldDelegate_);
  // The actions capture a weak pointer, not this. A strong capture would form a cycle from bar to
  // field to action and back to bar, and the actions would also run on a destroyed bar.
  std::weak_ptr<SearchBar> weak = std::static_pointer_cast<SearchBar>(shared_from_this());
  field_->addAction(ControlEventEditingChanged, [weak](Control&, const Event*) {
    auto bar = weak.lock();
    if (!bar) return;
    if (auto d = bar->delegate()) d->searchBarTextDidChange(*bar, bar->text());
  });
  addSubview(field_);

  cancel_ = std::make_shared<Button>();
  cancel_->setTitle("Cancel");
  cancel_->setTitleColor(gfx::Color(0, 0.48, 1));
  cancel_->setTitleFont(gfx::Font::systemFont(16));
  cancel_->setHidden(true);
  cancel_->addAction(ControlEventTouchUpInside, [weak](Control&, const Event*) {
    auto bar = weak.lock();
    if (!bar) return;
    if (auto d = bar->delegate()) d->searchBarCancelButtonClicked(*bar);
  });
  addSubview(cancel_);
}

const std::string& SearchBar::text() const { return field_->text(); }
void SearchBar::setText(std::string text) { field_->setText(std::move(text)); }
const std::string& SearchBar::placeholder() const { return field_->placeholder(); }
void SearchBar::setPlaceholder(std::string text) { field_->setPlaceholder(std::move(text)); }
KeyboardType SearchBar::keyboardType() const { return field_->keyboardType(); }
void SearchBar::setKeyboardType(KeyboardType type) { field_->setKeyboardType(type); }

void SearchBar::setTranslucent(bool on) {
  translucent_ = on;
  setNeedsDisplay();
}

void SearchBar::setBarStyle(BarStyle style) {
  barStyle_ = style;
  // The style only changes the background. Any style other than Black gets the same grey that
  // build() sets.
  setBackgroundColor(style == BarStyle::Black ? gfx::Color(0.2, 0.2, 0.2, 1) : gfx::Color(0.79, 0.79, 0.81, 1));
}

void SearchBar::setShowsCancelButton(bool shows, bool animated) {
  // Repeating the current state returns early, so no layout or animation is started.
  if (shows == showsCancel_) return;
  showsCancel_ = shows;
  cancel_->setHidden(!shows);
  if (!animated) {
    setNeedsLayout();
    return;
  }
  // layoutSubviews runs inside the animation block, so the field's width change to or from the
  // cancel slot is animated.
  View::animate(0.25, [this] { layoutSubviews(); });
}

bool SearchBar::isEditing() const { return field_->isEditing(); }
bool SearchBar::beginEditing() { return field_->becomeFirstResponder(); }
void SearchBar::endEditing() { field_->resignFirstResponder(); }

void SearchBar::layoutSubviews() {
  View::layoutSubviews();
  const gfx::Rect b = bounds();
  // The field gets an 8-point margin on the left and, on the right, either the cancel slot or 8
  // points. In a 320 × 44 bar with Cancel hidden, the field is 304 wide and min(28, 36) = 28 high,
  // at y = 8.
  const double right = showsCancel_ ? kCancelWidth : 8;
  const double fieldHeight = std::min(28.0, std::max(0.0, b.height() - 8));
  field_->setFrame({8, (b.height() - fieldHeight) / 2, std::max(0.0, b.width() - 8 - right), fieldHeight});
  // The button keeps its frame at the right edge even while hidden, so showing it needs only the
  // hidden flag and a relayout.
  cancel_->setFrame({b.width() - kCancelWidth, 0, kCancelWidth, b.height()});
}

void SearchBar::draw(gfx::Canvas& canvas, const gfx::Rect& rect) {
  View::draw(canvas, rect);
  // The hairline under the bar.
  canvas.setFillColor(gfx::Color(0.7, 0.7, 0.72, translucent_ ? 0.6 : 1));
  // The line is a 0.5-point strip along the bottom edge. Translucency only lowers its alpha, from
  // 1 to 0.6.
  canvas.fillRect({0, bounds().height() - 0.5, bounds().width(), 0.5});
}

}  // namespace ui
