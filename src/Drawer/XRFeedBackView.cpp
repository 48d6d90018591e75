/*
 * Builds and lays out the feedback form: a word-wrapped title, a framed text box with a
 * remaining-count label, and a framed e-mail field, with a clear full-size button underneath that
 * hides the keyboard. build must run after the view is owned by a shared_ptr, because it takes a
 * weak reference through shared(). setDelegate makes the controller the delegate of the inputs and
 * forwards text-field change notifications to it; the controller then calls updateCount and reads
 * getText and isAllFieldHaveText. XRWishBookView reuses the base build and layout, hides the text
 * box, count and e-mail, and places a labelled book-name field in the first frame.
 */
#include "Drawer/XRFeedBackView.h"

#include <algorithm>
#include <cmath>

#include "Drawer/XRFeedBackViewController.h"
#include "Utilites/UIColorEx.h"
#include "Utilites/UIImageEx.h"
#include "base/Bundle.h"
#include "gfx/Font.h"

namespace {

const gfx::Color kGrey = gfx::Color::fromRGBA8(0x66, 0x66, 0x66);

// Measures the label's text word-wrapped at the given width inside a box 100 high, rounds up, and
// caps the result at 100. A measured 37.2 gives 38, and a very long title never pushes the form
// more than 100 points down.
double wrappedHeight(const ui::Label& label, double width) {
  gfx::TextStyle style;
  style.lineBreakMode = gfx::LineBreakMode::WordWrap;
  return std::min(100.0, std::ceil(label.font().measure(label.text(), {width, 100}, style).height));
}

// The e-mail and book-name fields share this look; the placeholder is looked up by its
// localization key.
std::shared_ptr<ui::TextField> makeField(const std::string& placeholderKey) {
  auto field = std::make_shared<ui::TextField>();
  field->setBackgroundColor(gfx::Color::clear());
  field->setPlaceholder(base::Bundle::localizedString(placeholderKey));
  field->setFont(gfx::Font::systemFont(15));
  field->setTextAlignment(gfx::TextAlignment::Left);
  field->setTextColor(gfx::Color::black());
  field->setClearButtonMode(ui::TextFieldViewMode::WhileEditing);
  return field;
}

}  // namespace

XRFeedBackView::XRFeedBackView(const gfx::Rect& frame) : ui::View(frame) {}

void XRFeedBackView::build() {
  setBackgroundColor(UIColorManage::getTableBackColor());
  _titleLabel = std::make_shared<ui::Label>();
  _titleLabel->setBackgroundColor(gfx::Color::clear());
  _titleLabel->setText(
      base::Bundle::localizedString("Your suggestion is important to us. Thanks for your feedback! other"));
  _titleLabel->setTextColor(kGrey);
  _titleLabel->setFont(gfx::Font::systemFont(14));
  _titleLabel->setTextAlignment(gfx::TextAlignment::Center);
  // Zero lines means no line limit, and word wrapping matches how wrappedHeight measures the
  // title.
  _titleLabel->setNumberOfLines(0);
  _titleLabel->setLineBreakMode(gfx::LineBreakMode::WordWrap);
  addSubview(_titleLabel);
  // A single image with 2-point caps is stretched for both frames: 283 wide by 130 (or 84) for the
  // text box, and 36 high for the e-mail.
  auto frameImage = UIImageEx::imageNamed("input_bg").resizable({2, 2, 2, 2});
  _textBGView = std::make_shared<ui::ImageView>(frameImage);
  addSubview(_textBGView);
  _feedBackView = std::make_shared<ui::TextView>();
  _feedBackView->setBackgroundColor(gfx::Color::clear());
  _feedBackView->setTextColor(gfx::Color::black());
  _feedBackView->setFont(gfx::Font::systemFont(15));
  _feedBackView->setTextAlignment(gfx::TextAlignment::Left);
  _feedBackView->setEditable(true);
  addSubview(_feedBackView);
  _countLabel = std::make_shared<ui::Label>();
  _countLabel->setBackgroundColor(gfx::Color::clear());
  // Shows the full 200 remaining until the controller's first updateCount.
  _countLabel->setText("200/200");
  _countLabel->setTextColor(kGrey);
  _countLabel->setFont(gfx::Font::systemFont(14));
  _countLabel->setTextAlignment(gfx::TextAlignment::Right);
  addSubview(_countLabel);
  _emailBGView = std::make_shared<ui::ImageView>(frameImage);
  addSubview(_emailBGView);
  _emailField = makeField("Enter your email");
  _emailField->setKeyboardType(ui::KeyboardType::ASCIICapable);
  addSubview(_emailField);
  _backBtn = std::make_shared<ui::Button>();
  _backBtn->setBackgroundColor(gfx::Color::clear());
  // The button's action holds the view only weakly, so the view, its button and the action do not
  // keep one another alive.
  std::weak_ptr<XRFeedBackView> weak = std::static_pointer_cast<XRFeedBackView>(shared());
  _backBtn->addAction(ui::ControlEventTouchUpInside, [weak](ui::Control&, const ui::Event*) {
    if (auto v = weak.lock()) v->backBtnClicked();
  });
  // Inserted at index 0, the button lies beneath every other subview. It only gets taps that miss
  // the inputs, and those hide the keyboard.
  insertSubview(_backBtn, 0);
}

void XRFeedBackView::layoutSubviews() {
  const double W = bounds().width(), H = bounds().height();
  // Screens under 480 points tall get tighter margins and an 84-point box instead of 130.
  const bool shortScreen = H < 480;
  _titleLabel->setFrame({10, shortScreen ? 10.0 : 15.0, W - 20, wrappedHeight(*_titleLabel, W - 20)});
  const double frameY = _titleLabel->frame().maxY() + (shortScreen ? 10 : 30);
  const double frameH = shortScreen ? 84 : 130;
  // The box is centred. For W = 320 it starts at x 18.5, and the text view inside it starts 5
  // points in at 23.5 and is 273 wide. The text view is 25 points shorter than the box, which
  // leaves room for the count label.
  _textBGView->setFrame({(W - 283) / 2, frameY, 283, frameH});
  const gfx::Rect box = _textBGView->frame();
  _feedBackView->setFrame({box.x() + 5, box.y() + 5, 273, frameH - 25});
  // The 55 by 16 count label sits 5 points inside the box's bottom-right corner: x is maxX minus
  // 60 and y is maxY minus 21.
  _countLabel->setFrame({box.maxX() - 60, box.maxY() - 5 - 16, 55, 16});
  _emailBGView->setFrame({box.x(), box.maxY() + 6, 283, 36});
  // The e-mail frame starts 6 points below the box, and its field is inset 6 points across and 4
  // down, giving 271 by 28 in the 283 by 36 frame.
  _emailField->setFrame({box.x() + 6, box.maxY() + 6 + 4, 271, 28});
  _backBtn->setFrame(bounds());
}

void XRFeedBackView::setDelegate(const std::shared_ptr<XRFeedBackViewController>& controller) {
  _delegate = controller;
  _feedBackView->setDelegate(controller);
  _emailField->setDelegate(controller);
  std::weak_ptr<XRFeedBackViewController> weak = controller;
  // With a null object this observer hears the change notification of any text field, not only
  // this form's. It casts the posted object to a TextField and passes it to the controller while
  // the controller is still alive.
  inputObservation_ = base::NotificationCenter::defaultCenter().addObserver(
      ui::kTextFieldTextDidChangeNotification, nullptr, [weak](const base::Notification& n) {
        auto c = weak.lock();
        auto* field = static_cast<ui::TextField*>(const_cast<void*>(n.object));
        if (c && field) c->inputDidChanged(*field);
      });
}

std::string XRFeedBackView::getText() const { return _feedBackView->text(); }

void XRFeedBackView::updateCount(int64_t n) {
  // A negative remaining count, after a paste past the limit, is shown as "0/200".
  _countLabel->setText(std::to_string(std::max<int64_t>(0, n)) + "/200");
  _countLabel->setNeedsDisplay();
}

void XRFeedBackView::hideKeyboard() {
  _feedBackView->resignFirstResponder();
  _emailField->resignFirstResponder();
}

// Both the e-mail and the text must be non-empty; the controller enables Send from this.
bool XRFeedBackView::isAllFieldHaveText() const {
  return !_emailField->text().empty() && !_feedBackView->text().empty();
}

// ------------------------------------------------------------------ the wish-book form

void XRWishBookView::build() {
  // The base build creates every shared control first; the wish form then retitles it, adds its
  // own field, and hides the unused parts.
  XRFeedBackView::build();
  _titleLabel->setText(
      base::Bundle::localizedString("Enter the book name you want, we will upload to bookshelf as soon as we can"));
  _nameLabel = std::make_shared<ui::Label>();
  _nameLabel->setBackgroundColor(gfx::Color::clear());
  _nameLabel->setText(base::Bundle::localizedString("Book name:"));
  _nameLabel->setTextColor(gfx::Color::black());
  _nameLabel->setFont(gfx::Font::boldSystemFont(16));
  _nameLabel->setTextAlignment(gfx::TextAlignment::Right);
  addSubview(_nameLabel);
  _bookNameField = makeField("Enter a book name exactly");
  _bookNameField->setReturnKeyType(ui::ReturnKeyType::Done);
  addSubview(_bookNameField);
  _feedBackView->setHidden(true);
  _countLabel->setHidden(true);
  _emailField->setHidden(true);
  _emailBGView->setHidden(true);
}

void XRWishBookView::layoutSubviews() {
  // The base layout runs first so every view, hidden or not, gets a frame. The title and box are
  // then moved: the title sits at y 30 and the box is 50 high.
  XRFeedBackView::layoutSubviews();
  const double W = bounds().width();
  _titleLabel->setFrame({10, 30, W - 20, wrappedHeight(*_titleLabel, W - 20)});
  _textBGView->setFrame({(W - 283) / 2, _titleLabel->frame().maxY() + 30, 283, 50});
  const gfx::Rect box = _textBGView->frame();
  // The label is as wide as its text, but never under 50, and the field takes the rest of 269. A
  // 72-point label leaves a 197-point field starting 87 points into the box.
  double labelWidth =
      std::max(50.0, std::ceil(_nameLabel->font().measure(_nameLabel->text(), {1000, 20}, gfx::TextStyle{}).width));
  _nameLabel->setFrame({box.x() + 10, box.y() + 15, labelWidth, 20});
  _bookNameField->setFrame({_nameLabel->frame().maxX() + 5, box.y() + 15, 269 - labelWidth, 20});
}

void XRWishBookView::setDelegate(const std::shared_ptr<XRFeedBackViewController>& controller) {
  _delegate = controller;
  _bookNameField->setDelegate(controller);
  std::weak_ptr<XRFeedBackViewController> weak = controller;
  // Unlike the base form, this form listens only to its book-name field's notifications.
  inputObservation_ = base::NotificationCenter::defaultCenter().addObserver(
      ui::kTextFieldTextDidChangeNotification, _bookNameField.get(), [weak](const base::Notification& n) {
        auto c = weak.lock();
        auto* field = static_cast<ui::TextField*>(const_cast<void*>(n.object));
        if (c && field) c->inputDidChanged(*field);
      });
}

std::string XRWishBookView::getText() const { return _bookNameField->text(); }

void XRWishBookView::hideKeyboard() { _bookNameField->resignFirstResponder(); }
