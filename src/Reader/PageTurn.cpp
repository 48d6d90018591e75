#include "Reader/PageTurn.h"

#include "Reader/XRReadingView.h"

std::unique_ptr<PageTurn> PageTurn::forMode(XRTurnPageAnimation mode, Host& host) {
  switch (mode) {
    case XRTurnPageAnimationScroll:
      return std::make_unique<ScrollTurn>(host);
    case XRTurnPageAnimationSlide:
      return std::make_unique<SlideTurn>(host);
    case XRTurnPageAnimationCurl:
      return std::make_unique<CurlTurn>(host);
  }
  return nullptr;
}

void PageTurn::redraw() { host_.rebuild(); }

void PageTurn::placeOnScreen(const std::shared_ptr<XRReadingView>& page) {
  host_.view()->insertSubviewBelow(page, host_.pagesBelow());
}
