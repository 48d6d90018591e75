#pragma once
// The drawer edition's centre screen (least form: an empty page). Start-up of the tab
// edition never installs it.
#include "ui/ViewController.h"

class RootViewController : public ui::ViewController {
 public:
  void viewDidLoad() override { view()->setBackgroundColor(gfx::Color::white()); }
};
