#include "Ads/XRTailAdView.h"

void XRTailAdView::doClick() {
  if (auto delegate = delegate_.lock()) delegate->tailAdViewClickApp(*this, app_);
}
