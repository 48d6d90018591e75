#pragma once
// The bar above the page that offers the chapter's original web page, 30 points high: the
// chapter's web address on the left and the button "原网页阅读" on the right, on black at
// alpha 0.9. It shows the address last given to it. Main thread only.
#include <memory>
#include <string>

#include "ui/Button.h"
#include "ui/Label.h"
#include "ui/View.h"

// What the web-address bar tells the reading screen.
class OldReadingOriginalUrlReadViewDelegate {
 public:
  virtual ~OldReadingOriginalUrlReadViewDelegate() = default;
  // The button was tapped.
  virtual void oldReadingOriginalUrlReadViewClicked() = 0;
};

class OldReadingOriginalUrlReadView : public ui::View {
 public:
  static constexpr const char* kReadButtonTitle = "原网页阅读";
  static constexpr const char* kTextColor = "686760";

  explicit OldReadingOriginalUrlReadView(const gfx::Rect& frame);

  void setDelegate(std::weak_ptr<OldReadingOriginalUrlReadViewDelegate> delegate) { delegate_ = std::move(delegate); }
  std::shared_ptr<OldReadingOriginalUrlReadViewDelegate> delegate() const { return delegate_.lock(); }
  // Shows `address` in the label.
  void configOriginalUrlLabel(const std::string& address);
  // The button's action: tells the delegate.
  void originalUrlReadBtnClick(ui::Control& sender);

  void layoutSubviews() override;
  void didMoveToSuperview() override;

  const std::shared_ptr<ui::Label>& originalUrlLabel() const { return originalUrlLabel_; }
  const std::shared_ptr<ui::Button>& originalUrlReadBtn() const { return originalUrlReadBtn_; }

 private:
  void build();
  // The label and the button join the bar once it is held (views gain subviews only then).
  void ensureSubviews();

  std::shared_ptr<ui::Label> originalUrlLabel_;
  std::shared_ptr<ui::Button> originalUrlReadBtn_;
  std::weak_ptr<OldReadingOriginalUrlReadViewDelegate> delegate_;
};
