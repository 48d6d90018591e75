#pragma once
// The drawer edition's left menu (least form: an empty page).
#include "ui/ViewController.h"

class XRMenuViewController : public ui::ViewController {
 public:
  void viewDidLoad() override { view()->setBackgroundColor(gfx::Color::fromRGBA8(0x23, 0x27, 0x2e)); }
};
