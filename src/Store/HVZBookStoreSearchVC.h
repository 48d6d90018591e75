#pragma once
// The store's search page. Today: a titled empty page with the standard back button; the
// search itself comes with the store.
#include "ui/ViewController.h"

class HVZBookStoreSearchVC : public ui::ViewController {
 public:
  void viewDidLoad() override;
};
