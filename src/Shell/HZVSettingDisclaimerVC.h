#pragma once
// The disclaimer page: a fixed notice in a read-only text view under the plain title
// "免责声明"; the back button pops it.
#include <memory>
#include <string>

#include "ui/TextView.h"
#include "ui/ViewController.h"

class HZVSettingDisclaimerVC : public ui::ViewController {
 public:
  HZVSettingDisclaimerVC() = default;

  void viewDidLoad() override;
  // Pops the page, animated.
  void doBack();

  const std::shared_ptr<ui::TextView>& disclaimerView() const { return disclaimerView_; }
  // The notice with every placeholder filled with `appName`.
  static std::string disclaimerText(const std::string& appName);

 private:
  std::shared_ptr<ui::TextView> disclaimerView_;
};
