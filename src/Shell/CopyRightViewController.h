#pragma once
// The rights page: a web view over the bundled page "mianze.html".
#include <memory>
#include <string>

#include "ui/ViewController.h"
#include "ui/WebView.h"

class CopyRightViewController : public ui::ViewController {
 public:
  CopyRightViewController() = default;

  void loadView() override;
  void viewDidLoad() override;
  void viewWillAppear(bool animated) override;
  // Pops the page, animated.
  void doBack();
  // A fixed page with one centred heading.
  static std::string htmlString();

  std::shared_ptr<ui::WebView> webView() const;

 private:
  std::shared_ptr<ui::WebView> web_;
};
