/*
 * Keeps process-wide request defaults (a timeout and a user agent behind one mutex) and the shared
 * HttpQueue, and passes flight counting and shutdown on to the engine. Each setter first registers
 * a reset with base's shared-state hooks, so the defaults return to their starting values between
 * tests; the getters only lock and read.
 */
#include "net/HttpClient.h"

#include <mutex>

#include <base/Shared.h>

#include "HttpInternal.h"

namespace net {
namespace {

struct Defaults {
  std::mutex mutex;
  double timeout = 30;
  std::string userAgent = "Pelmaro/1.0 (Linux)";
};

Defaults& defaults() {
  static Defaults d;
  return d;
}

base::SharedSlot<HttpQueue>& sharedQueueSlot() {
  static base::SharedSlot<HttpQueue> slot;
  return slot;
}

}  // namespace

// The reset is keyed on the address of the defaults object and takes the same mutex as the
// setters.
static void registerDefaultsReset() {
  // A fresh test starts from the default settings.
  base::registerSharedReset(&defaults(), [] {
    std::lock_guard<std::mutex> lock(defaults().mutex);
    defaults().timeout = 30;
    defaults().userAgent = "Pelmaro/1.0 (Linux)";
  });
}

void HttpClient::setDefaultTimeout(double seconds) {
  registerDefaultsReset();
  std::lock_guard<std::mutex> lock(defaults().mutex);
  // Zero or negative input falls back to 30 seconds: setDefaultTimeout(-5) leaves 30.
  defaults().timeout = seconds > 0 ? seconds : 30;
}
double HttpClient::defaultTimeout() {
  std::lock_guard<std::mutex> lock(defaults().mutex);
  return defaults().timeout;
}
void HttpClient::setDefaultUserAgent(std::string userAgent) {
  registerDefaultsReset();
  std::lock_guard<std::mutex> lock(defaults().mutex);
  defaults().userAgent = std::move(userAgent);
}
std::string HttpClient::defaultUserAgent() {
  std::lock_guard<std::mutex> lock(defaults().mutex);
  return defaults().userAgent;
}

std::shared_ptr<HttpQueue> HttpClient::sharedQueue() {
  // Made on first use with a concurrency of 4, and go() is called at once so requests put on it
  // can start without a further call.
  return sharedQueueSlot().get([] {
    auto q = HttpQueue::create(4);
    q->go();
    return q;
  });
}

int HttpClient::inFlight() { return engine::inFlight(); }

void HttpClient::shutdown() { engine::shutdown(); }

}  // namespace net
