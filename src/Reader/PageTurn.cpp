#include "Reader/PageTurn.h"

#include "Reader/XRReadingViewController.h"

std::unique_ptr<PageTurn> PageTurn::forMode(int64_t mode, XRReadingViewController& screen) {
  switch (mode) {
    case XRTurnPageScroll:
      return std::make_unique<ScrollTurn>(screen);
    case XRTurnPageSlide:
      return std::make_unique<SlideTurn>(screen);
    case XRTurnPageCurl:
      return std::make_unique<CurlTurn>(screen);
    default:
      return nullptr;
  }
}

void PageTurn::redraw() { screen_.updateView(); }

int64_t SlideTurn::mode() const { return XRTurnPageSlide; }
