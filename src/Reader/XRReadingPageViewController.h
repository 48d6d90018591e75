#pragma once
// The curl mode's page: a plain container controller around one page view. Its view is
// transparent and holds the page view; the page controller of the curl turns these.
#include <memory>

#include "Reader/XRReadingView.h"
#include "ui/ViewController.h"

class XRReadingPageViewController : public ui::ViewController {
 public:
  // initWithContentView:
  explicit XRReadingPageViewController(std::shared_ptr<XRReadingView> contentView);

  void loadView() override;
  const std::shared_ptr<XRReadingView>& contentView() const { return mView_; }

 private:
  std::shared_ptr<XRReadingView> mView_;
};
