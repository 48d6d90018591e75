#pragma once
// The forms of the feedback page (a text of at most 200 characters and a contact e-mail) and
// of the wish-book page (one book name).
#include <memory>
#include <string>

#include "base/Notifications.h"
#include "ui/Button.h"
#include "ui/ImageView.h"
#include "ui/Label.h"
#include "ui/TextField.h"
#include "ui/TextView.h"

class XRFeedBackViewController;

class XRFeedBackView : public ui::View {
 public:
  static constexpr int kMaxLength = 200;

  explicit XRFeedBackView(const gfx::Rect& frame);
  // Builds the form (after construction: the views need this one shared).
  virtual void build();
  void layoutSubviews() override;

  // Makes the controller the delegate of the inputs and has it hear the field changes.
  virtual void setDelegate(const std::shared_ptr<XRFeedBackViewController>& controller);
  virtual std::string getText() const;
  // The count label reads "n/200" (0 at least: a paste can go past the limit).
  void updateCount(int64_t n);
  virtual void hideKeyboard();
  bool isAllFieldHaveText() const;
  void backBtnClicked() { hideKeyboard(); }

  const std::shared_ptr<ui::TextView>& feedBackView() const { return _feedBackView; }
  const std::shared_ptr<ui::TextField>& emailField() const { return _emailField; }
  const std::shared_ptr<ui::Label>& countLabel() const { return _countLabel; }
  const std::shared_ptr<ui::Label>& titleLabel() const { return _titleLabel; }

 protected:
  std::shared_ptr<ui::ImageView> _textBGView;
  std::shared_ptr<ui::Label> _titleLabel;
  std::shared_ptr<ui::TextView> _feedBackView;
  std::shared_ptr<ui::Label> _countLabel;
  std::shared_ptr<ui::TextField> _emailField;
  std::shared_ptr<ui::ImageView> _emailBGView;
  std::weak_ptr<XRFeedBackViewController> _delegate;
  std::shared_ptr<ui::Button> _backBtn;
  base::Observation inputObservation_;
};

class XRWishBookView : public XRFeedBackView {
 public:
  using XRFeedBackView::XRFeedBackView;
  void build() override;
  void layoutSubviews() override;
  void setDelegate(const std::shared_ptr<XRFeedBackViewController>& controller) override;
  std::string getText() const override;
  void hideKeyboard() override;
  const std::shared_ptr<ui::TextField>& bookNameField() const { return _bookNameField; }

 private:
  std::shared_ptr<ui::TextField> _bookNameField;
  std::shared_ptr<ui::Label> _nameLabel;
};
