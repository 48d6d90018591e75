#pragma once
// The store's product sheet stand-in: loads a product by its store id and answers on a later
// turn of the main loop. There is no store: a product id of decimal digits loads (its title is
// made from the id), anything else fails. The screen that shows it lives with the application.
// Main thread.
#include <functional>
#include <string>
#include <vector>

namespace svc {

struct StoreProduct {
  std::string identifier;
  std::string title;
};

class StoreProducts {
 public:
  using Completion = std::function<void(bool loaded, const StoreProduct& product, const std::string& error)>;
  static void loadProductWithIdentifier(const std::string& identifier, Completion completion);
  // The ids asked for so far, oldest first.
  static std::vector<std::string> requestedIdentifiers();
};

}  // namespace svc
