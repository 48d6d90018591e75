/*
 * Maps the device's idiom and the main screen's height in pixels to the numbered screen class, and
 * offers idiom and screen-size shortcuts.
 */
#include "Utilites/UIDeviceResolutions.h"

#include "ui/Device.h"
#include "ui/Screen.h"

int32_t UIDeviceResolutions::resolutionFor(bool pad, double pointHeight, double scale) {
  // A pad is classed by scale alone, before any height check.
  if (pad) return scale > 1 ? 5 : 4;
  if (scale <= 0) return 1;
  // The bands compare physical pixels: 568 points at scale 2 gives 1136, class 3; 667 at 2 gives
  // 1334, class 6; 736 at 3 gives 2208, class 7.
  const double pixels = pointHeight * scale;
  if (pixels <= 480) return 1;
  if (pixels <= 960) return 2;
  if (pixels <= 1136) return 3;
  if (pixels <= 1334) return 6;
  return 7;
}

int32_t UIDeviceResolutions::currentResolution() {
  const auto& screen = ui::Screen::main();
  return resolutionFor(ui::Device::current().userInterfaceIdiom() == ui::UserInterfaceIdiom::Pad, screen.size().height,
                       screen.scale());
}

bool UIDeviceResolutions::isRunningOniPhone() {
  return ui::Device::current().userInterfaceIdiom() == ui::UserInterfaceIdiom::Phone;
}

bool onPad() { return ui::Device::current().userInterfaceIdiom() == ui::UserInterfaceIdiom::Pad; }

double mainScreenWidth() { return ui::Screen::main().size().width; }
double mainScreenHeight() { return ui::Screen::main().size().height; }
