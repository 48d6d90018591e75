// Every test of a binary that includes this header starts with the isolated font set (the
// committed test fonts alone), so that what it lays out and draws is the same on every machine.
// The hook is registered once for the binary, however many of its files include the header.
#pragma once

#include "base/testing/TestEnvironment.h"
#include "gfx/FontRegistry.h"

namespace testsupport {

inline const bool kIsolatedFontSet = [] {
  base::testing::addSetUpHook([] { gfx::FontRegistry::useIsolatedFontSet(); });
  return true;
}();

}  // namespace testsupport
