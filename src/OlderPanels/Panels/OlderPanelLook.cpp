/*
 * Gives the older panels a night-dependent text colour, read at each call, and a hairline width by
 * resolution class.
 */
#include "OlderPanels/Panels/OlderPanelLook.h"

#include "Utilites/UIDeviceResolutions.h"

namespace olderpanels {

gfx::Color textColor() { return readerpanel::hexColor(readerpanel::isNight() ? "d8d8d8" : "59493f"); }

double hairline() {
  const int32_t cls = UIDeviceResolutions::currentResolution();
  return cls == 1 || cls == 4 ? 1 : 0.5;
}

}  // namespace olderpanels
