// Built into every test binary of src/ (tests/CMakeLists.txt): each test ends with every slot that
// registerImplementations() fills empty again, as a fresh process has it. A fixture or a test
// that registers the program's implementations, or puts a substitute into one of their slots,
// leaves nothing to the tests after it when the whole binary runs as one process.
#include "Shell/Registration.h"
#include "base/testing/TestEnvironment.h"

namespace program_registrations {

const bool kEmptiedAfterEveryTest = [] {
  base::testing::addTearDownHook(unregisterImplementations);
  return true;
}();

}  // namespace program_registrations
