#pragma once
// The ad mix of the online parameter "ad_percent": "gdt_interstitial" (ad network A's
// interstitials), "vaquel" (house natives) and "gdt_native" (network A's natives shown as
// interstitials), integer percentages, 0 by default. Only read, never written.
#include <cstdint>

#include "Utilites/JWBaseDataObject.h"

class XRAdPercent : public JWBaseDataObject {
 public:
  XRAdPercent() = default;
  void initWithDictionary(const Json& dict) override;

  int64_t screenAdPercent() const { return screenAdPercent_; }
  int64_t vqNativePercent() const { return vqNativePercent_; }
  int64_t gdtNativePercent() const { return gdtNativePercent_; }

 private:
  int64_t screenAdPercent_ = 0;
  int64_t vqNativePercent_ = 0;
  int64_t gdtNativePercent_ = 0;
};
