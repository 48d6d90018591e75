#pragma once
// The recommended-apps page (the software centre). Today: an empty page with its title and a
// back item that closes it; the list of the house ads of its slot comes with later work.
#include "ui/ViewController.h"

class AppCenterViewController : public ui::ViewController {
 public:
  static constexpr const char* kTitle = "精品推荐";
  void viewDidLoad() override;
};
