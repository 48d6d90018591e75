// Every gfx test runs with an isolated font set (the system font file only), so layout and
// measurements do not depend on the fonts installed on the machine.
#include "base/testing/TestEnvironment.h"
#include "gfx/FontRegistry.h"

namespace {

const bool kRegistered = [] {
  base::testing::addSetUpHook([] { gfx::FontRegistry::useIsolatedFontSet(); });
  return true;
}();

}  // namespace
