/*
 * Records each requested id and answers on a later turn: an id of 1 to 20 decimal digits loads
 * with the title "App " plus the id, and anything else fails with "unknown product".
 */
#include "svc/StoreProducts.h"

#include <memory>

#include "base/RunLoop.h"
#include "base/Shared.h"

namespace svc {
namespace {
struct ProductsState {
  std::vector<std::string> requested;
};
base::SharedSlot<ProductsState> productsSlot;
ProductsState& productsState() {
  return *productsSlot.get([] { return std::make_shared<ProductsState>(); });
}
bool allDigits(const std::string& text) {
  // Example: "123" gives the title "App 123"; "" and "12a" fail.
  if (text.empty() || text.size() > 20) return false;
  for (char c : text)
    if (c < '0' || c > '9') return false;
  return true;
}
}  // namespace

void StoreProducts::loadProductWithIdentifier(const std::string& identifier, Completion completion) {
  // Recorded even when the completion is empty.
  productsState().requested.push_back(identifier);
  base::RunLoop::main().post([identifier, completion = std::move(completion)] {
    if (!completion) return;
    if (allDigits(identifier))
      completion(true, {identifier, "App " + identifier}, {});
    else
      completion(false, {identifier, {}}, "unknown product");
  });
}

std::vector<std::string> StoreProducts::requestedIdentifiers() { return productsState().requested; }

}  // namespace svc
