#pragma once
// The page-turn mode, as the reader settings store it (the number under "turnPageAnimation")
// and as the reading screen, its panels and its turns pass it on.

enum XRTurnPageAnimation : int {
  XRTurnPageAnimationScroll = 0,  // vertical scrolling
  XRTurnPageAnimationSlide = 1,   // sliding
  XRTurnPageAnimationCurl = 2,    // page curl
};
