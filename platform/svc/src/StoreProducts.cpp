#include "svc/StoreProducts.h"

#include <memory>

#include "base/RunLoop.h"
#include "base/Shared.h"

namespace svc {
namespace {
struct State {
  std::vector<std::string> requested;
};
base::SharedSlot<State> slot;
State& state() {
  return *slot.get([] { return std::make_shared<State>(); });
}
bool allDigits(const std::string& text) {
  if (text.empty() || text.size() > 20) return false;
  for (char c : text)
    if (c < '0' || c > '9') return false;
  return true;
}
}  // namespace

void StoreProducts::loadProductWithIdentifier(const std::string& identifier, Completion completion) {
  state().requested.push_back(identifier);
  base::RunLoop::main().post([identifier, completion = std::move(completion)] {
    if (!completion) return;
    if (allDigits(identifier))
      completion(true, {identifier, "App " + identifier}, {});
    else
      completion(false, {identifier, {}}, "unknown product");
  });
}

std::vector<std::string> StoreProducts::requestedIdentifiers() { return state().requested; }

}  // namespace svc
