#pragma once
// The store's search page (least form): a titled page with the standard back button.
#include "ui/ViewController.h"

class HVZBookStoreSearchVC : public ui::ViewController {
 public:
  void viewDidLoad() override;
};
