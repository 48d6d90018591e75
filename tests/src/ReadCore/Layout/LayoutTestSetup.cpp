// The reading core's layout tests run with an isolated font set (the system font file and the
// shared fixture font), so line breaks and page boundaries do not depend on the machine's fonts.
// Only the suites of the layout folder switch: the other reading-core tests keep the system set.
#include <gtest/gtest.h>

#include <string>

#include "base/testing/TestEnvironment.h"
#include "gfx/FontRegistry.h"

namespace {

bool isLayoutSuite() {
  const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
  if (!info) return false;
  const std::string suite = info->test_suite_name();
  return suite.rfind("TextLayout", 0) == 0 || suite.rfind("TextReader", 0) == 0 ||
         suite.rfind("CustomTextView", 0) == 0;
}

const bool kRegistered = [] {
  base::testing::addSetUpHook([] {
    if (!isLayoutSuite()) return;
    gfx::FontRegistry::useIsolatedFontSet(
        {std::string(PELMARO_SOURCE_DIR) + "/tests/fixtures/fonts/SmileySans-Oblique.ttf"});
  });
  return true;
}();

}  // namespace
