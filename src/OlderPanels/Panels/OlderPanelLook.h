#pragma once
// What the older reader panels add to the reading screen's panel look (night-aware artwork,
// colours from hex text, the device kind: Reader/ReaderPanelLook.h): their text colour and the
// hairline width of the screen class.
#include "Reader/ReaderPanelLook.h"
#include "gfx/Color.h"

namespace olderpanels {

// Texts of the older panels: "d8d8d8" at night, "59493f" by day, read when asked.
gfx::Color textColor();
// 1 point on screen classes 1 and 4, half a point on the others.
double hairline();

}  // namespace olderpanels
