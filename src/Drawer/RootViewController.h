#pragma once
// The drawer edition's centre screen. Today an empty white page. Start-up of the tab
// edition never installs it.
#include "ui/ViewController.h"

class RootViewController : public ui::ViewController {
 public:
  void viewDidLoad() override { view()->setBackgroundColor(gfx::Color::white()); }
};
