#include "svc/AdNetworks.h"

#include <memory>

#include "base/Shared.h"

namespace svc {
namespace {
struct State {
  AdNetworkAConfig a;
  AdNetworkBConfig b;
  bool aSet = false;
  bool bSet = false;
};
base::SharedSlot<State> slot;
State& state() {
  return *slot.get([] { return std::make_shared<State>(); });
}
}  // namespace

void AdNetworks::configureNetworkA(const AdNetworkAConfig& config) {
  state().a = config;
  state().aSet = true;
}
void AdNetworks::configureNetworkB(const AdNetworkBConfig& config) {
  state().b = config;
  state().bSet = true;
}
const AdNetworkAConfig& AdNetworks::networkA() { return state().a; }
const AdNetworkBConfig& AdNetworks::networkB() { return state().b; }
bool AdNetworks::isNetworkAConfigured() { return state().aSet; }
bool AdNetworks::isNetworkBConfigured() { return state().bSet; }

}  // namespace svc
