#pragma once
// The screen class of the device, which picks image variants and some layouts.
//   1 phone up to 480 pixels high (or no scale)   2 up to 960   3 up to 1136
//   6 up to 1334   7 taller   4 pad without scale   5 pad with scale
#include <cstdint>

#include "gfx/Geometry.h"

class UIDeviceResolutions {
 public:
  static int32_t currentResolution();
  static bool isRunningOniPhone5() { return currentResolution() == 3; }
  static bool isRunningOniPhone();
  // The class for a phone of `pointHeight` at `scale`, or a pad.
  static int32_t resolutionFor(bool pad, double pointHeight, double scale);
};

// Whether the device is a pad (its user-interface idiom), for the layouts that differ on one.
bool onPad();

// The main screen's size in points.
double mainScreenWidth();
double mainScreenHeight();
