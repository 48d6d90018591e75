#pragma once
// The points counter (least form): the start-up switch of the mobile ads.
class XRPointsManager {
 public:
  static XRPointsManager& shareManager();
  // When the user default "bShouldShow" exists, sets it to YES; otherwise does nothing.
  void initShowMobAd();
};
