#pragma once
// The feedback page and the wish-book page: each sends one user report (type 10 with the
// text and e-mail in a format, type 0 with the wished name) and says how it went.
#include <memory>
#include <optional>
#include <string>

#include "Drawer/XRFeedBackView.h"
#include "Utilites/Network/JWRequest.h"
#include "base/Bundle.h"
#include "ui/BarButtonItem.h"
#include "ui/TextField.h"
#include "ui/TextView.h"
#include "ui/ViewController.h"

class VQFeedBackRequest;

class XRFeedBackViewController : public ui::ViewController,
                                 public ui::TextViewDelegate,
                                 public ui::TextFieldDelegate,
                                 public JWRequestDelegate {
 public:
  XRFeedBackViewController() = default;
  ~XRFeedBackViewController() override;

  void loadView() override;
  void viewDidLoad() override;

  void setRightButton();
  virtual void doDone();
  void doUpload(const std::string& content);
  void doBack();
  virtual std::string titleString() const { return base::Bundle::localizedString("Feedback"); }
  virtual int64_t getFeedbackType() const { return 10; }
  virtual std::string requestSuccessStr() const {
    return base::Bundle::localizedString("Thanks for your support and we will work hard to improve the product");
  }
  virtual void hideKeyboard();

  // Text view.
  bool textViewShouldEndEditing(ui::TextView&) override { return true; }
  bool textViewShouldChangeTextInRange(ui::TextView& textView, size_t location, size_t length,
                                       const std::string& replacement) override;
  void textViewDidChange(ui::TextView& textView) override;
  // Text fields (the e-mail; the name on the wish page).
  virtual void inputDidChanged(ui::TextField& field);
  bool textFieldShouldReturn(ui::TextField& field) override;

  void requestCompleted(const std::shared_ptr<JWRequest>& request) override;
  void requestFailed(const std::shared_ptr<JWRequest>& request) override;

  std::shared_ptr<XRFeedBackView> formView() const { return formView_; }
  const std::shared_ptr<ui::BarButtonItem>& sendItem() const { return sendItem_; }
  const std::shared_ptr<VQFeedBackRequest>& feedBackRequest() const { return _feedBackRequest; }

 protected:
  virtual std::shared_ptr<XRFeedBackView> makeFormView(const gfx::Rect& frame);
  // An alert with the text of `key`, or with `text` as it is.
  void showAlert(const std::string& key);
  void showMessage(const std::string& text);

  std::shared_ptr<VQFeedBackRequest> _feedBackRequest;
  std::string _email;
  std::shared_ptr<XRFeedBackView> formView_;
  std::shared_ptr<ui::BarButtonItem> sendItem_;
};

class XRWishBookViewController : public XRFeedBackViewController {
 public:
  std::string titleString() const override { return base::Bundle::localizedString("Wish Book"); }
  int64_t getFeedbackType() const override { return 0; }
  std::string requestSuccessStr() const override { return base::Bundle::localizedString("Upload successfully"); }
  void hideKeyboard() override;
  void doDone() override;
  void inputDidChanged(ui::TextField& field) override;
  bool textFieldShouldReturn(ui::TextField& field) override;

 protected:
  std::shared_ptr<XRFeedBackView> makeFormView(const gfx::Rect& frame) override;
};

// Characters (code points) of UTF-8 text.
int64_t feedbackCharacterCount(const std::string& text);
