/*
 * Fills the two screen-class flags from the "ip4" and "ip5" keys.
 */
#include "Drawer/Stores/Records/OLWebBanner.h"

void OLWebBanner::initWithDictionary(const Json& dict) {
  readBool(dict, "ip4", ip4Show_);
  readBool(dict, "ip5", ip5Show_);
}
