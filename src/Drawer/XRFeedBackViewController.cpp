/*
 * Runs the feedback and wish-book pages. loadView builds the form through the virtual makeFormView
 * and makes this controller its delegate, and viewDidLoad adds a back item and a Send button that
 * stays disabled until the form has text. Send checks the length in characters, then doUpload
 * shows the busy indicator, cancels any earlier request, and starts a VQFeedBackRequest built from
 * the feedback type and the stored "openudid" id. Completion shows a message; failure offers
 * Retry, which runs doDone again. XRWishBookViewController swaps in XRWishBookView and its own
 * checks.
 */
#include "Drawer/XRFeedBackViewController.h"

#include "Drawer/DrawerLook.h"
#include "Utilites/ToolUtility.h"
#include "Utilites/UIImageEx.h"
#include "Utilites/Network/VQFeedBackRequest.h"
#include "Utilites/Widgets/JWAnimationView.h"
#include "Utilites/Widgets/PageLook.h"
#include "base/Bundle.h"
#include "base/UserDefaults.h"
#include "ui/AlertView.h"
#include "ui/Button.h"
#include "ui/NavigationController.h"
#include "ui/NavigationItem.h"

// Counts UTF-8 characters by skipping continuation bytes (10xxxxxx). "héllo" is 6 bytes and counts
// as 5.
int64_t feedbackCharacterCount(const std::string& text) {
  int64_t n = 0;
  for (unsigned char c : text) n += (c & 0xC0) != 0x80;
  return n;
}

XRFeedBackViewController::~XRFeedBackViewController() {
  // Leaving the page: no answer arrives any more.
  if (_feedBackRequest) _feedBackRequest->cancel();
}

std::shared_ptr<XRFeedBackView> XRFeedBackViewController::makeFormView(const gfx::Rect& frame) {
  // build runs only after make_shared, because the form takes a weak reference to itself through
  // shared().
  auto form = std::make_shared<XRFeedBackView>(frame);
  form->build();
  return form;
}

void XRFeedBackViewController::loadView() {
  ui::ViewController::loadView();
  auto root = view();
  root->setBackgroundColor(gfx::Color::fromRGBA8(0xf3, 0xed, 0xf5));
  // The form fills the page's content area and resizes with the root view.
  formView_ = makeFormView(pageContentFrame(root->bounds()));
  formView_->setAutoresizingMask(ui::AutoresizingFlexibleWidth | ui::AutoresizingFlexibleHeight);
  root->addSubview(formView_);
  formView_->setDelegate(std::static_pointer_cast<XRFeedBackViewController>(sharedController()));
}

void XRFeedBackViewController::viewDidLoad() {
  setPageTitle(*this, titleString(), {.width = 280});
  std::weak_ptr<XRFeedBackViewController> weak = std::static_pointer_cast<XRFeedBackViewController>(sharedController());
  // The back item and the Send button hold the page only weakly, so neither keeps it alive.
  ToolUtility::setLeftBackNavItem(*this, [weak] {
    if (auto page = weak.lock()) page->doBack();
  });
  setRightButton();
  setPageNavBarBackground(*this, kDrawerNavBar);
}

void XRFeedBackViewController::setRightButton() {
  auto button = std::make_shared<ui::Button>(gfx::Rect{0, 0, 30, 30});
  button->setBackgroundColor(gfx::Color::clear());
  button->setBackgroundImage(UIImageEx::imageNamed("send_n"));
  button->setBackgroundImage(UIImageEx::imageNamed("send_p"), ui::ControlStateHighlighted);
  button->setBackgroundImage(UIImageEx::imageNamed("send_d"), ui::ControlStateDisabled);
  button->setAccessibilityLabel(base::Bundle::localizedString("Send"));
  std::weak_ptr<XRFeedBackViewController> weak = std::static_pointer_cast<XRFeedBackViewController>(sharedController());
  button->addAction(ui::ControlEventTouchUpInside, [weak](ui::Control&, const ui::Event*) {
    if (auto page = weak.lock()) page->doDone();
  });
  sendItem_ = ui::BarButtonItem::withCustomView(button);
  // Send starts disabled; textViewDidChange and inputDidChanged enable it once the inputs have
  // text.
  sendItem_->setEnabled(false);
  navigationItem().setRightBarButtonItem(sendItem_);
}

void XRFeedBackViewController::showAlert(const std::string& key) { showMessage(base::Bundle::localizedString(key)); }

void XRFeedBackViewController::showMessage(const std::string& text) {
  auto alert = std::make_shared<ui::AlertView>(appDisplayName(), text, base::Bundle::localizedString("OK"),
                                               std::vector<std::string>{});
  alert->show();
}

void XRFeedBackViewController::doDone() {
  const std::string text = formView_->getText();
  // Only 1 to 200 characters are sent, as "[app name]:text \n [EMAIL: e-mail]" using the last
  // e-mail recorded. An empty text or 201 characters shows the range alert instead. The keyboard
  // is hidden either way.
  const int64_t n = feedbackCharacterCount(text);
  if (n >= 1 && n <= XRFeedBackView::kMaxLength) {
    doUpload("[" + appDisplayName() + "]:" + text + " \n [EMAIL: " + _email + "]");
  } else {
    showAlert("Word is out of range");
  }
  hideKeyboard();
}

void XRFeedBackViewController::doUpload(const std::string& content) {
  if (auto nav = navigationController()) {
    JWAnimationView::animationWithMessage(base::Bundle::localizedString("Uploading..."), *nav->view(), true, false, 0);
  }
  // Any earlier request is cancelled before the new one starts, so only the latest can answer.
  if (_feedBackRequest) _feedBackRequest->cancel();
  _feedBackRequest.reset();
  auto userId = base::UserDefaults::standard().stringForKey("openudid");
  _feedBackRequest = VQFeedBackRequest::create(getFeedbackType(), content, userId);
  _feedBackRequest->setDelegate(std::static_pointer_cast<XRFeedBackViewController>(sharedController()));
  _feedBackRequest->start();
}

void XRFeedBackViewController::doBack() {
  if (auto nav = navigationController()) nav->popViewControllerAnimated(true);
}

void XRFeedBackViewController::hideKeyboard() { formView_->hideKeyboard(); }

bool XRFeedBackViewController::textViewShouldChangeTextInRange(ui::TextView& textView, size_t location, size_t,
                                                               const std::string&) {
  // Typing at position 200 or later is refused; a paste before it may still go past.
  return feedbackCharacterCount(textView.text().substr(0, location)) < XRFeedBackView::kMaxLength;
}

void XRFeedBackViewController::textViewDidChange(ui::TextView& textView) {
  sendItem_->setEnabled(formView_->isAllFieldHaveText());
  // The label shows what is left: 185 characters give "15/200", and a 230-character paste gives
  // -30, shown as 0.
  formView_->updateCount(XRFeedBackView::kMaxLength - feedbackCharacterCount(textView.text()));
}

void XRFeedBackViewController::inputDidChanged(ui::TextField& field) {
  // Each change copies the field's text into _email, which doDone puts into the message.
  _email = field.text();
  sendItem_->setEnabled(formView_->isAllFieldHaveText());
}

bool XRFeedBackViewController::textFieldShouldReturn(ui::TextField& field) {
  _email = field.text();
  hideKeyboard();
  return true;
}

void XRFeedBackViewController::requestCompleted(const std::shared_ptr<JWRequest>&) {
  JWAnimationView::stopAnimation();
  showMessage(requestSuccessStr());
}

void XRFeedBackViewController::requestFailed(const std::shared_ptr<JWRequest>&) {
  JWAnimationView::stopAnimation();
  auto alert = std::make_shared<ui::AlertView>(
      appDisplayName(), base::Bundle::localizedString("Upload failed, please retry"),
      base::Bundle::localizedString("Cancel"), std::vector<std::string>{base::Bundle::localizedString("Retry")});
  std::weak_ptr<XRFeedBackViewController> weak = std::static_pointer_cast<XRFeedBackViewController>(sharedController());
  // Retry runs doDone again, which rereads and rechecks the form instead of resending the earlier
  // content.
  alert->otherAction = [weak](int) {
    if (auto page = weak.lock()) page->doDone();
  };
  alert->show();
}

// ------------------------------------------------------------------ the wish-book page

std::shared_ptr<XRFeedBackView> XRWishBookViewController::makeFormView(const gfx::Rect& frame) {
  auto form = std::make_shared<XRWishBookView>(frame);
  form->build();
  return form;
}

void XRWishBookViewController::hideKeyboard() { formView_->hideKeyboard(); }

void XRWishBookViewController::doDone() {
  const std::string name = formView_->getText();
  const int64_t n = feedbackCharacterCount(name);
  // A name of 1 to 200 characters is sent as it is; anything else is dropped without an alert.
  if (n >= 1 && n <= XRFeedBackView::kMaxLength) doUpload(name);
  hideKeyboard();
}

// Send depends only on the book-name field being non-empty.
void XRWishBookViewController::inputDidChanged(ui::TextField& field) { sendItem_->setEnabled(!field.text().empty()); }

bool XRWishBookViewController::textFieldShouldReturn(ui::TextField& field) {
  const int64_t n = feedbackCharacterCount(field.text());
  // The Return key is stricter than Send: it accepts only 1 to 19 characters. A 25-character name
  // is refused here, with an alert and a cleared field, but Send accepts it.
  if (n >= 1 && n < 20) {
    doUpload(field.text());
    hideKeyboard();
    return true;
  }
  showAlert("Enter the correct name");
  field.setText("");
  return false;
}
