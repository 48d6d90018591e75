#pragma once
// Laying a button's image above its title. Main thread only.
#include "ui/Button.h"

class UIButtonExt {
 public:
  // Places the image above the title, `spacing` points apart, through the button's edge
  // insets (the image and title frames must be laid out: call layoutIfNeeded first). The
  // title's own width is used when the label is narrower than its text.
  static void verticalImageAndTitle(ui::Button& button, double spacing);
};
