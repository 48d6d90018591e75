#pragma once
// The drawer edition's left menu. Today an empty dark page.
#include "ui/ViewController.h"

class XRMenuViewController : public ui::ViewController {
 public:
  void viewDidLoad() override { view()->setBackgroundColor(gfx::Color::fromRGBA8(0x23, 0x27, 0x2e)); }
};
