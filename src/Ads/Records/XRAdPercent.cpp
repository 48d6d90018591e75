#include "Ads/Records/XRAdPercent.h"

// Missing keys or a non-object dictionary leave the percentages at their defaults of 0.
void XRAdPercent::initWithDictionary(const Json& dict) {
  JWBaseDataObject::initWithDictionary(dict);
  if (!dict.is_object()) return;
  readInt(dict, "gdt_interstitial", screenAdPercent_);
  readInt(dict, "vaquel", vqNativePercent_);
  readInt(dict, "gdt_native", gdtNativePercent_);
}
